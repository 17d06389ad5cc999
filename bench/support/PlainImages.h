#pragma once
// The limit a frame of drawn objects is measured against: `count` plain images of one square
// region (32 x 32 unless asked otherwise) of one texture, bouncing around the 1024 x 768 stage of
// a HeadlessEngineScene, moved by one animatable on the engine's juggler. Everything the engine
// can batch is batched (one draw), so a frame of these is the least a frame of that many objects
// of that size costs the engine.
//
// The walk of each image (Walker) is exposed so that a hand-written baseline can move its quads
// the same way.

#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/display/Image.h"
#include "lang/Object.h"
#include "support/HeadlessEngineScene.h"

namespace bench::support {

// Position and velocity of one moving image.
struct Walker {
    static constexpr double kSide = 32;  // image size in points, unless asked otherwise
    double x, y, vx, vy;
    double side = kSide;
    void step(double dt);
};

// `n` walkers of `side` points at seeded random places of the stage with seeded random speeds.
std::vector<Walker> makeWalkers(int n, double side = Walker::kSide);

class PlainImages {
public:
    PlainImages() = default;
    ~PlainImages();
    PlainImages(const PlainImages&) = delete;
    PlainImages& operator=(const PlainImages&) = delete;

    // Builds the engine (null device or GL, see HeadlessEngineScene::init) with `count` images of
    // `side` x `side` points (1 to 1024) and starts it. False when it got no context.
    bool init(bool withGl, int count, int side = static_cast<int>(Walker::kSide));
    HeadlessEngineScene& scene() { return headless_; }
    // One frame (HeadlessEngineScene::frame).
    void frame() { headless_.frame(); }

private:
    // Moves every image each advanceTime, as a scene's animation would.
    class Mover : public lang::Object, public engine::animation::IAnimatable {
    public:
        void advanceTime(double time) override;
        std::vector<Walker> walkers;
        std::vector<lang::Ref<engine::display::Image>> images;
    };
    HeadlessEngineScene headless_;
    lang::Ref<Mover> mover_;
};

}  // namespace bench::support

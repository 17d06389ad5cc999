/*
 * Builds the batched-images limit scene and moves its images. Walkers carry position and velocity
 * and bounce off the stage edges. init makes one texture region and one Image per walker, and adds
 * a Mover to the engine's juggler that writes each walker's position to the image at the same
 * index. Images and walkers are pushed in the same order and number, which Mover relies on.
 */
#include "support/PlainImages.h"

#include <algorithm>
#include <random>

#include "engine/animation/Juggler.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "host/display/BitmapData.h"
#include "host/geom/Rectangle.h"

namespace bench::support {

// The velocity flips once the walker passes an edge, where the right edge is the stage width minus
// the image side.
void Walker::step(double dt) {
    x += vx * dt;
    y += vy * dt;
    if (x < 0 || x > HeadlessEngineScene::kWidth - side) vx = -vx;
    if (y < 0 || y > HeadlessEngineScene::kHeight - side) vy = -vy;
}

std::vector<Walker> makeWalkers(int n, double side) {
    // A fixed seed gives the same walkers in every run, so rows can be compared.
    std::mt19937 rng(7);
    // The maximum of 1 keeps each range non-empty when side reaches the stage size: side 1024 on
    // width 1024 draws x from 0 to 1.
    std::uniform_real_distribution<double> px(0, std::max(1.0, HeadlessEngineScene::kWidth - side)),
        py(0, std::max(1.0, HeadlessEngineScene::kHeight - side)), v(-200, 200);
    std::vector<Walker> walkers(static_cast<std::size_t>(n));
    for (Walker& w : walkers) w = {px(rng), py(rng), v(rng), v(rng), side};
    return walkers;
}

void PlainImages::Mover::advanceTime(double time) {
    // Index i of walkers matches index i of images, since init fills both from the same count.
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        walkers[i].step(time);
        images[i]->setX(walkers[i].x);
        images[i]->setY(walkers[i].y);
    }
}

PlainImages::~PlainImages() {
    // The engine goes first, while the mover it holds on its juggler is still alive.
    headless_.disposeEngine();
    mover_ = nullptr;
}

bool PlainImages::init(bool withGl, int count, int side) {
    side = std::clamp(side, 1, 1024);
    if (!headless_.init(withGl)) return false;
    // The region is a quarter of its atlas, as an image in a level's atlas is a part of it.
    lang::Ref<host::display::BitmapData> bitmap =
        lang::make<host::display::BitmapData>(2 * side, 2 * side, true, 0xC0FF8040);
    lang::Ref<engine::textures::Texture> atlas = engine::textures::Texture::fromBitmapData(bitmap, false);
    const host::geom::Rectangle region(0, 0, side, side);
    lang::Ref<engine::textures::Texture> texture = engine::textures::Texture::fromTexture(atlas, &region);
    mover_ = lang::make<Mover>();
    mover_->walkers = makeWalkers(count, side);
    engine::display::Sprite& root = headless_.root();
    for (int i = 0; i < count; ++i) {
        lang::Ref<engine::display::Image> image = lang::make<engine::display::Image>(texture);
        root.addChild(image);
        mover_->images.push_back(image);
    }
    // The mover is on the juggler before start, so the first frame already moves the images.
    headless_.engine().juggler()->add(mover_);
    headless_.engine().start();
    return true;
}

}  // namespace bench::support

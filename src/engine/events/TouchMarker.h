#pragma once
// The visual aid of the multitouch simulation: two translucent circles, one at the pointer and
// one mirrored through a centre point, standing for a second finger. The touch processor adds
// it (invisible) on top of the stage while the simulation is on; nothing moves or shows it
// there. The circles never receive touches.

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "host/geom/Point.h"
#include "lang/Object.h"

namespace engine::events {

class TouchMarker : public display::Sprite {
public:
    // Needs a GPU context for the circle texture.
    TouchMarker();
    ~TouchMarker() override;

    // Disposes the texture, then the sprite.
    void dispose() override;

    // With withCenter, the centre first moves by the real marker's displacement; then the real
    // marker goes to (x, y) and the mock marker to its mirror image through the centre.
    void moveMarker(double x, double y, bool withCenter = false);
    // A new centre; the mock marker is mirrored again, the real one stays.
    void moveCenter(double x, double y);

    double realX() const { return realMarker().x(); }
    double realY() const { return realMarker().y(); }
    double mockX() const { return mockMarker().x(); }
    double mockY() const { return mockMarker().y(); }
    const host::geom::Point& center() const noexcept { return mCenter; }
    textures::Texture* texture() const noexcept { return mTexture.get(); }

protected:
    // A dark 30 % outline around a white ring over a 40 % white disc, 32 x 32 points at the
    // engine's content scale factor.
    static lang::Ref<textures::Texture> createTexture();
    display::Image& realMarker() const;
    display::Image& mockMarker() const;

private:
    host::geom::Point mCenter;
    lang::Ref<textures::Texture> mTexture;
};

}  // namespace engine::events

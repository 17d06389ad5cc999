#pragma once
// A GPU post-processing filter as the display tree uses it: a node that has a filter is drawn
// by the filter's `render` instead of its own, and the node releases the filter when it drops
// it or takes another one.
//
// For now this is the interface only; the filter implementation (pass textures, programs,
// cache) fills it in. The members stay virtual so that the traversal can be checked against a
// recording stand-in.

#include "lang/Object.h"

namespace engine::core {
class RenderSupport;
}
namespace engine::display {
class DisplayObject;
}

namespace engine::filters {

class FragmentFilter : public lang::Object {
public:
    FragmentFilter() = default;
    ~FragmentFilter() override = default;

    // Gives up what the filter holds for its current object (its owner no longer uses it).
    virtual void release() = 0;
    // Draws the object through the filter into the render target current before the call.
    virtual void render(display::DisplayObject* object, core::RenderSupport& support, double parentAlpha) = 0;
};

}  // namespace engine::filters

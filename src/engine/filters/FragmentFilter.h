#pragma once
// A GPU post-processing filter as the display tree uses it: a node that has a filter is drawn
// by the filter's `render` instead of its own, and the node releases the filter when it drops
// it or takes another one. Flattening a sprite asks the filter for its output as a quad batch
// (`compile`) and places it by the filter's `mode`: "above" the object, "below" it, or in its
// place ("replace").
//
// For now this is the interface only; the filter implementation (pass textures, programs,
// cache) fills it in. The members stay virtual so that the traversal can be checked against a
// recording stand-in.

#include <string>

#include "lang/Object.h"

namespace engine::core {
class RenderSupport;
}
namespace engine::display {
class DisplayObject;
class QuadBatch;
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

    // Where the filtered picture goes relative to the object: "above", "below" or "replace".
    virtual const std::string& mode() const;
    // The filtered picture of the object as a quad batch in the object's parent space. A filter
    // that cannot do this raises AbstractMethodError.
    virtual lang::Ref<display::QuadBatch> compile(display::DisplayObject* object);
};

}  // namespace engine::filters

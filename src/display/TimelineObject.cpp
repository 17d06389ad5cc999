/*
 * Holds the interpreter parts that movies and sprites share. Reader makes every operand read check
 * the definition's tail and throw OutOfBytes instead of reading past it. readPlacement turns the
 * operands of a place or move operation into a Placement. makeChild and applyPlacement turn a
 * Placement into a configured child, and sBuilding, filled by Building guards, lets makeChild
 * refuse definitions that are already being built. The tint methods keep a requested tint
 * (tintR/G/B) apart from the real one (tintRealR/G/B), which is multiplied with ancestors' tints
 * and pushed down the subtree.
 */
#include "display/TimelineObject.h"

#include <algorithm>

#include "core/Assets.h"
#include "engine/display/Quad.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/utils/memory/Memory.h"
#include "lang/Error.h"

namespace display {

using engine::display::DisplayObject;
using engine::utils::memory::Memory;
using lang::Ref;

host::geom::Matrix TimelineObject::sPlaceMatrix;
std::vector<std::uint32_t> TimelineObject::sBuilding;

TimelineObject::TimelineObject() {
    // A new object neither dispatches events nor takes touches until a caller turns these on.
    setDispatching(false);
    setTouchable(false);
}

TimelineObject::~TimelineObject() = default;

// --- reads ---

std::uint32_t TimelineObject::Reader::u8() {
    // pos equal to tail is already past the last readable byte, so it throws.
    if (pos >= tail) throw OutOfBytes{};
    return static_cast<std::uint32_t>(Memory::li8(pos++));
}

std::uint32_t TimelineObject::Reader::u16() {
    // The bound is written as pos > tail - 2 after checking tail >= 2, so the unsigned subtraction
    // cannot wrap. With tail 10, pos 9 throws, and pos 8 reads bytes 8 and 9.
    if (tail < 2 || pos > tail - 2) throw OutOfBytes{};
    const auto v = static_cast<std::uint32_t>(Memory::li16(pos));
    pos += 2;
    return v;
}

double TimelineObject::Reader::f32() {
    if (tail < 4 || pos > tail - 4) throw OutOfBytes{};
    const double v = Memory::lf32(pos);
    pos += 4;
    return v;
}

void TimelineObject::Reader::skip(std::uint32_t n) {
    // The room left is counted as 0 when pos is already past tail. Then any n > 0 throws and n = 0
    // passes.
    if (n > tail - std::min(pos, tail)) throw OutOfBytes{};
    pos += n;
}

// The fields are read in a fixed order: id, depth, flags, then translate, scale and rotate/skew
// pairs, then eight colour floats or one alpha byte. Parts left out are reset to identity, so a
// reused Placement carries no old matrix. An alpha byte of 128 gives 128 / 255 ≈ 0.502.
void TimelineObject::readPlacement(Reader& r, Placement& p, bool withId) {
    if (withId) p.id = r.u16();
    p.depth = r.u16();
    p.flags = r.u8();
    if (p.flags & kFlagTranslate) {
        p.tx = r.f32();
        p.ty = r.f32();
    } else {
        p.tx = p.ty = 0;
    }
    if (p.flags & kFlagScale) {
        p.a = r.f32();
        p.d = r.f32();
    } else {
        p.a = p.d = 1;
    }
    if (p.flags & kFlagRotateSkew) {
        p.b = r.f32();
        p.c = r.f32();
    } else {
        p.b = p.c = 0;
    }
    if (p.flags & kFlagColor) {
        for (double& v : p.color) v = r.f32();
    } else if (p.flags & kFlagAlpha) {
        p.alpha = r.u8() / 255.0;
    }
}

// --- children ---

TimelineObject::Building::Building(std::uint32_t head) { sBuilding.push_back(head); }
// Each push is paired with a pop in the destructor, so the stack stays balanced even when a build
// throws OutOfBytes or "UNKNOWN OBJ".
TimelineObject::Building::~Building() { sBuilding.pop_back(); }

Ref<DisplayObject> TimelineObject::makeChild(const Placement& p, bool touchable) {
    Ref<DisplayObject> child;
    switch (p.kind()) {
        case kKindImage: child = core::Assets::getTimelineImageByID(p.id, touchable); break;
        case kKindTimeline: {
            // A definition whose byte code runs further up would build itself without end.
            const auto& definitions = core::Assets::spriteDefinitions;
            // The id is bounds- and null-checked before its head is looked up. If that head is on
            // the stack, the break leaves child null, and the check below refuses it.
            if (p.id < definitions.size() && definitions[p.id] &&
                std::find(sBuilding.begin(), sBuilding.end(), definitions[p.id]->head()) != sBuilding.end())
                break;
            child = core::Assets::getTimelineObjectByID(p.id, touchable);
            break;
        }
        case kKindShape: child = core::Assets::getTimelineShapeByID(p.id); break;
        default: break;
    }
    // This also covers kinds 3 to 7 and a registry lookup that returns nothing.
    if (!child) throw lang::Error("UNKNOWN OBJ");
    return child;
}

void TimelineObject::applyPlacement(DisplayObject& child, const Placement& p) {
    sPlaceMatrix.setTo(p.a, p.b, p.c, p.d, p.tx, p.ty);
    child.setTransformationMatrix(sPlaceMatrix);
    // A colour placement installs a filter and leaves alpha as it is. Without colour or alpha
    // bits, alpha goes back to 1, so a reused child does not keep an old alpha.
    if (p.flags & kFlagColor) {
        Ref<engine::filters::ColorMatrixFilter> filter = engine::filters::ColorMatrixFilter::fromPool();
        filter->setShaderColorMatrix(p.color[0], p.color[1], p.color[2], p.color[3], p.color[4], p.color[5],
                                     p.color[6], p.color[7]);
        child.setFilter(filter);
    } else if (p.flags & kFlagAlpha) {
        child.setAlpha(p.alpha);
    } else {
        child.setAlpha(1.0);
    }
}

std::uint32_t TimelineObject::tintColor() const {
    // Each real channel is multiplied by 255 and truncated, then packed as 0xRRGGBB. For example,
    // 1, 0.5, 0 gives 255, 127, 0, which is 0xFF7F00.
    return (static_cast<std::uint32_t>(static_cast<std::int32_t>(255 * tintRealR)) << 16) +
           (static_cast<std::uint32_t>(static_cast<std::int32_t>(255 * tintRealG)) << 8) +
           static_cast<std::uint32_t>(static_cast<std::int32_t>(255 * tintRealB));
}

void TimelineObject::tintChild(DisplayObject& child) const {
    // Children that are neither timelines nor quads are left untouched.
    if (auto* timeline = dynamic_cast<TimelineObject*>(&child)) {
        timeline->setColorTransform(tintRealR, tintRealG, tintRealB, false);
    } else if (auto* quad = dynamic_cast<engine::display::Quad*>(&child)) {
        quad->setColor(tintColor());
    }
}

// --- tint ---

void TimelineObject::clearTint() {
    tintR = tintG = tintB = 1;
    tintRealR = tintRealG = tintRealB = 1;
    hasTint = false;
}

void TimelineObject::setColorTransform(double r, double g, double b, bool skipParent) {
    // If the parent is a tinted timeline, the real tint is the product. Setting 0.5 under a parent
    // with real 0.8 gives real 0.4.
    tintR = tintRealR = r;
    tintG = tintRealG = g;
    tintB = tintRealB = b;
    hasTint = true;
    if (!skipParent) {
        if (auto* parentTimeline = dynamic_cast<TimelineObject*>(parent()); parentTimeline && parentTimeline->hasTint) {
            tintRealR *= parentTimeline->tintRealR;
            tintRealG *= parentTimeline->tintRealG;
            tintRealB *= parentTimeline->tintRealB;
        }
    }
    // The index is checked again on each pass because the child list may shrink while children are
    // being updated. Children get skipParent so the parent's factor is not applied twice.
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        DisplayObject& child = *mChildren[i];
        if (auto* timeline = dynamic_cast<TimelineObject*>(&child))
            timeline->setColorTransform(tintRealR, tintRealG, tintRealB, true);
        else if (auto* quad = dynamic_cast<engine::display::Quad*>(&child))
            quad->setColor(tintColor());
    }
}

// Only the real tint changes. Each child then multiplies its own real tint by this new product.
void TimelineObject::updateTint(double r, double g, double b) {
    tintRealR *= r;
    tintRealG *= g;
    tintRealB *= b;
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        DisplayObject& child = *mChildren[i];
        if (auto* timeline = dynamic_cast<TimelineObject*>(&child))
            timeline->updateTint(tintRealR, tintRealG, tintRealB);
        else if (auto* quad = dynamic_cast<engine::display::Quad*>(&child))
            quad->setColor(tintColor());
    }
}

void TimelineObject::removeTint() {
    // The reset runs through setColorTransform so that children are reset too. hasTint is cleared
    // afterwards because setColorTransform sets it.
    if (hasTint)
        setColorTransform(1, 1, 1, true);
    else
        clearTint();
    hasTint = false;
}

void TimelineObject::setCursor(const lang::String& value) {
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        DisplayObject& child = *mChildren[i];
        if (auto* timeline = dynamic_cast<TimelineObject*>(&child))
            timeline->setCursor(value);
        else
            child.engine::events::EventDispatcher::setCursor(value);
    }
}

void TimelineObject::dispose() {
    // The object is kept alive until the call ends, in case removing children or listeners drops
    // the last reference to it.
    lang::KeepAlive keep(this);
    if (mFilter) {
        mFilter->release();
        mFilter = nullptr;
    }
    setName(lang::String());
    if (hasTint) clearTint();
    removeAllChildren();
    // Listeners are removed only when dispatching is on, and the constructor turns dispatching
    // off.
    if (dispatching()) removeEventListeners();
}

}  // namespace display

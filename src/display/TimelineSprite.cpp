/*
 * Builds a static display container from the first frame of a timeline definition lying between a
 * head and tail offset, and pools such sprites for reuse. Construction and reset both set the
 * offsets and then run init, which clears the display state and runs the builder over the frame's
 * operations until the frame boundary or the end of the bytes. A place operation makes a child
 * from the placement read, sets it at a clamped depth and, when named, reports it to the current
 * shell. The sprite keeps no clock; only its movie children play, and stopAll and playAll pass on
 * to them.
 */
#include "display/TimelineSprite.h"

#include "display/ITimelineShell.h"
#include "display/TimelineMovie.h"
#include "core/Assets.h"

namespace display {

using engine::display::DisplayObject;
using lang::Ref;

std::vector<Ref<TimelineSprite>> TimelineSprite::sPool;

TimelineSprite::TimelineSprite(const TimelineMemoryBlock& memoryBlock)
    : mPointerHead(memoryBlock.head()), mPointerTail(memoryBlock.tail()), mPointer(memoryBlock.head()) {
    init();
}

TimelineSprite::~TimelineSprite() = default;

TimelineSprite& TimelineSprite::reset(const TimelineMemoryBlock& memoryBlock) {
    mPointerHead = memoryBlock.head();
    mPointer = memoryBlock.head();
    mPointerTail = memoryBlock.tail();
    // A sprite taken from the pool publishes its pool flag as cleared before it is built again.
    _inPool = false;
    init();
    return *this;
}

void TimelineSprite::init() {
    // Keeps the sprite alive through the build, since children are added and removed while it
    // runs.
    lang::KeepAlive keep(this);
    resetBase();
    setTouchable(false);
    setDispatching(false);
    clearTint();
    // A read past the tail throws out of the middle of an operation; catching it here keeps every
    // child placed before it.
    try {
        build();
    } catch (const OutOfBytes&) {
        // The definition ended inside an operation: the build ends there.
    }
}

void TimelineSprite::build() {
    Building building(mPointerHead);
    // The operations start two bytes after the head; a definition shorter than that builds
    // nothing.
    Reader r{mPointerHead + 2, mPointerTail};
    if (mPointerTail < mPointerHead + 2) return;
    Placement p;
    for (;;) {
        const std::uint32_t op = r.u8();
        switch (op) {
            case cmdRemoveDepth: removeChildAt(static_cast<std::int32_t>(r.u16()), true); break;
            case cmdLabel: r.skip(1); break;
            case cmdPlaceObject:
            case cmdReplaceObject:
            case cmdPlaceNamed: {
                lang::String name;
                // The name index comes before the placement bytes, so it must be read first.
                if (op == cmdPlaceNamed) name = core::Assets::getString(r.u8());
                readPlacement(r, p, true);
                Ref<DisplayObject> child = makeChild(p, touchable());
                applyPlacement(*child, p);
                // A depth past the children appends.
                const auto depth = static_cast<std::int32_t>(std::min<std::uint32_t>(p.depth, numChildren()));
                if (op == cmdReplaceObject) removeChildAt(depth, true);
                // Clamped again because a replace has just removed one child; with 3 children and
                // a replace at depth 2, the removal leaves 2 and the new child goes to index 2.
                addChildAt(child, std::min(depth, numChildren()));
                if (op == cmdPlaceNamed) {
                    child->setName(name);
                    // Named and added before the shell is told, so the shell sees it in place.
                    ITimelineShell::current().onAddNamedObject(child.get());
                }
                break;
            }
            case cmdTouchable: setTouchable(true); break;
            case cmdHide: setVisible(false); break;
            case cmdShow: setVisible(true); break;
            case cmdShowFrame: return;
            default: break;
        }
    }
}

void TimelineSprite::stopAll() {
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        // A movie's stopAll may remove children of this sprite, so an index past the shrunken list
        // is skipped rather than read.
        if (i >= mChildren.size()) continue;
        if (auto* movie = dynamic_cast<TimelineMovie*>(mChildren[i].get())) movie->stopAll();
    }
}

void TimelineSprite::playAll() {
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        if (auto* movie = dynamic_cast<TimelineMovie*>(mChildren[i].get())) movie->playAll();
    }
}

void TimelineSprite::dispose() {
    lang::KeepAlive keep(this);
    removeAllChildren();
    TimelineObject::dispose();
}

Ref<TimelineSprite> TimelineSprite::fromPool(const TimelineMemoryBlock& memoryBlock) {
    if (!sPool.empty()) {
        Ref<TimelineSprite> sprite = std::move(sPool.back());
        sPool.pop_back();
        sprite->reset(memoryBlock);
        return sprite;
    }
    return lang::make<TimelineSprite>(memoryBlock);
}

void TimelineSprite::toPool(const Ref<TimelineSprite>& sprite) {
    if (!sprite) return;
    // Disposed even when the pool is full; such a sprite is simply not kept.
    sprite->removeAndDispose();
    if (static_cast<std::int32_t>(sPool.size()) >= kPoolSize) return;
    sprite->_inPool = true;
    sPool.push_back(sprite);
}

void TimelineSprite::resetPool() {
    sPool.clear();
    sPool.shrink_to_fit();
}

}  // namespace display

#include "engine/animation/Juggler.h"

#include <string>
#include <utility>

#include "engine/animation/DelayedCall.h"
#include "engine/animation/Tween.h"
#include "engine/core/GameHooks.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Error.h"
#include "lang/Properties.h"

namespace engine::animation {

namespace {

// Made once: a listener is a lang::Function, and wrapping a function allocates.
const lang::Function& pooledTweenListener() {
    static const lang::Function listener(&Juggler::onPooledTweenComplete);
    return listener;
}

const lang::Function& pooledDelayedCallListener() {
    static const lang::Function listener(&Juggler::onPooledDelayedCallComplete);
    return listener;
}

// The runtime's text form of an object.
std::string textOf(const lang::Object* object) { return lang::Value(object).toString(); }

// The value of an "_inPool" property (pooled display objects publish one), false without one.
bool inPoolFlag(const lang::Object* object) {
    if (!object) return false;
    const lang::PropertyTable* table = object->propertyTable();
    const lang::PropertyAccessor* accessor = table ? table->find("_inPool") : nullptr;
    if (!accessor) return false;
    const double value = accessor->get(const_cast<lang::Object*>(object));
    return value != 0.0 && value == value;
}

}  // namespace

Juggler::Juggler() : mOnRemove(lang::Function::bind(this, &Juggler::onRemove)) {}

Juggler::~Juggler() {
    // The listener points at this juggler: objects that outlive it must not call it.
    for (const Entry& entry : mObjects) {
        if (events::EventDispatcher* dispatcher = dispatcherOf(entry.object)) {
            dispatcher->removeEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
        }
    }
}

events::EventDispatcher* Juggler::dispatcherOf(IAnimatable* object) {
    return object ? dynamic_cast<events::EventDispatcher*>(object) : nullptr;
}

std::ptrdiff_t Juggler::indexOf(const IAnimatable* object) const {
    const std::size_t n = mObjects.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (mObjects[i].object == object) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

void Juggler::add(IAnimatable* object) {
    if (!object || indexOf(object) >= 0) return;
    mObjects.push_back(Entry{object, lang::Ref<lang::Object>(dynamic_cast<lang::Object*>(object))});
    if (events::EventDispatcher* dispatcher = dispatcherOf(object)) {
        dispatcher->addEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
    }
}

bool Juggler::contains(const IAnimatable* object) const { return object && indexOf(object) >= 0; }

void Juggler::remove(IAnimatable* object) {
    if (!object) return;
    if (events::EventDispatcher* dispatcher = dispatcherOf(object)) {
        dispatcher->removeEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
    }
    const std::ptrdiff_t index = indexOf(object);
    if (index >= 0) mObjects[static_cast<std::size_t>(index)] = Entry{};
}

void Juggler::removeTweens(const lang::Object* target) {
    if (!target) return;
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        IAnimatable* object = mObjects[i].object;
        if (!object || object->animationTarget() != target) continue;
        // Every dropped dispatcher loses the listener (for a tween as it always did; for the
        // others so that none keeps a listener into a juggler that may be gone when it ends).
        if (events::EventDispatcher* dispatcher = dispatcherOf(object)) {
            dispatcher->removeEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
        }
        const lang::Ref<lang::Object> keep = std::move(mObjects[i].keep);
        mObjects[i] = Entry{};
        if (!dynamic_cast<Tween*>(object)) object->droppedByJuggler();
    }
}

void Juggler::removeTweens(const lang::Function& target) {
    if (!target) return;
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        IAnimatable* object = mObjects[i].object;
        if (!object) continue;
        const lang::Function* function = object->animationTargetFunction();
        if (!function || !(*function == target)) continue;
        if (events::EventDispatcher* dispatcher = dispatcherOf(object)) {
            dispatcher->removeEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
        }
        mObjects[i] = Entry{};
    }
}

bool Juggler::containsTweens(const lang::Object* target) const {
    if (!target) return false;
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        const auto* tween = dynamic_cast<const Tween*>(mObjects[i].object);
        if (tween && tween->target().get() == target) return true;
    }
    return false;
}

void Juggler::purge() {
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        if (events::EventDispatcher* dispatcher = dispatcherOf(mObjects[i].object)) {
            dispatcher->removeEventListener(events::Event::REMOVE_FROM_JUGGLER, mOnRemove);
        }
        mObjects[i] = Entry{};
    }
}

void Juggler::debugTweens() const {
    core::GameHooks& hooks = core::GameHooks::current();
    hooks.log("[JUGGLER] DebugTweens " + std::to_string(mObjects.size()));
    for (std::size_t i = mObjects.size(); i-- > 0;) {
        IAnimatable* object = mObjects[i].object;
        if (!object) continue;
        const lang::Object* self = mObjects[i].keep.get();
        const bool inPool = inPoolFlag(self);
        if (const auto* tween = dynamic_cast<const Tween*>(object)) {
            if (tween->target()) hooks.log("[JUGGLER][TWEEN target: " + textOf(tween->target().get()));
        } else {
            hooks.log("[JUGGLER][TWEEN] " + textOf(self) + " " + (inPool ? "true" : "false"));
        }
        if (inPool) hooks.log("[WARNING] ############################### tween in pool found! " + textOf(self));
    }
}

lang::Ref<DelayedCall> Juggler::delayCall(const lang::Function& call, double delay,
                                          std::span<const lang::Value> args) {
    if (!call) return nullptr;
    lang::Ref<DelayedCall> delayedCall = DelayedCall::fromPool(call, delay, args);
    delayedCall->addEventListener(events::Event::REMOVE_FROM_JUGGLER, pooledDelayedCallListener());
    add(delayedCall);
    return delayedCall;
}

lang::Ref<DelayedCall> Juggler::repeatCall(const lang::Function& call, double interval, std::int32_t repeatCount,
                                           std::span<const lang::Value> args) {
    if (!call) return nullptr;
    lang::Ref<DelayedCall> delayedCall = DelayedCall::fromPool(call, interval, args);
    delayedCall->setRepeatCount(repeatCount);
    delayedCall->addEventListener(events::Event::REMOVE_FROM_JUGGLER, pooledDelayedCallListener());
    add(delayedCall);
    return delayedCall;
}

lang::Ref<Tween> Juggler::tween(const lang::Ref<lang::Object>& target, double time,
                                std::span<const TweenProperty> properties) {
    lang::Ref<Tween> tween = Tween::fromPool(target, time, "linear");
    for (const TweenProperty& property : properties) {
        if (tween->setMember(property)) continue;
        if (!target) lang::throwNullReference();
        const lang::PropertyTable* table = target->propertyTable();
        if (!table || !table->has(property.name())) {
            throw lang::ArgumentError("Invalid property: " + std::string(property.name()));
        }
        const lang::Value& value = property.value();
        tween->animate(property.name(), !property.isFunction() && value.isNumber() ? value.toNumber() : 0.0);
    }
    // Pooling first, then the juggler's own listener: a completed tween is back in the pool before
    // onRemove brings in its next tween, and both before its onComplete runs.
    tween->addEventListener(events::Event::REMOVE_FROM_JUGGLER, pooledTweenListener());
    add(tween);
    return tween;
}

void Juggler::onPooledTweenComplete(events::Event* event) {
    if (!event) lang::throwNullReference();
    if (auto* tween = dynamic_cast<Tween*>(event->target())) Tween::toPool(tween);
}

void Juggler::onPooledDelayedCallComplete(events::Event* event) {
    if (!event) lang::throwNullReference();
    if (auto* delayedCall = dynamic_cast<DelayedCall*>(event->target())) DelayedCall::toPool(delayedCall);
}

void Juggler::onRemove(events::Event* event) {
    if (!event) lang::throwNullReference();
    auto* object = dynamic_cast<IAnimatable*>(event->target());
    if (!object) return;
    // The sender stays alive to the end of this handler even when its entry held the last Ref.
    const lang::Ref<lang::Object> keep(dynamic_cast<lang::Object*>(object));
    remove(object);
    auto* tween = dynamic_cast<Tween*>(object);
    if (tween && tween->isComplete()) {
        add(tween->nextTween().get());
    } else if (!tween) {
        object->droppedByJuggler();
    }
}

void Juggler::advanceTime(double time) {
    // A Ref-owned juggler may be dropped by one of its own objects during the pass.
    const lang::Ref<Juggler> self(refCount() > 0 ? this : nullptr);

    const std::size_t numObjects = mObjects.size();
    mElapsedTime += time;
    if (numObjects == 0) return;

    std::size_t currentIndex = 0;
    std::size_t i = 0;
    for (; i < numObjects; ++i) {
        if (!mObjects[i].object) continue;
        // Compact by moving the object down into the first free slot.
        if (currentIndex != i) {
            mObjects[currentIndex] = std::move(mObjects[i]);
            mObjects[i] = Entry{};
        }
        // Held for the call: the object may remove itself, and its entry may hold the last Ref.
        const Entry& entry = mObjects[currentIndex];
        IAnimatable* object = entry.object;
        const lang::Ref<lang::Object> keep = entry.keep;
        object->advanceTime(time);
        ++currentIndex;
    }

    if (currentIndex != i) {
        // Objects added during the pass lie behind the old end: move them down too.
        const std::size_t numAll = mObjects.size();
        while (i < numAll) {
            mObjects[currentIndex++] = std::move(mObjects[i++]);
        }
        mObjects.resize(currentIndex);
    }
}

}  // namespace engine::animation

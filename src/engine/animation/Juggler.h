#pragma once
// The engine's animation clock: an ordered list of animatables, all advanced by the same time.
//
// Objects leave by having their entry nulled (remove, removeTweens, purge, their own
// "removeFromJuggler" event), never by shortening the list, so any of this may happen from inside
// an object's advanceTime; the next pass compacts the list. Objects added during a pass are first
// advanced in the next pass, behind the older ones.
//
// Lifetime: the list holds each animatable that is a lang::Object by Ref, and a pass holds the
// object it advances for the length of that call (and the juggler itself when it is Ref-owned), so
// removing or dropping anything during advanceTime never leaves a dangling pointer. The juggler
// registers one "removeFromJuggler" listener on each animatable that is an event dispatcher and
// takes it off again when the object leaves and when the juggler goes.
//
// Factories: tween (a pooled Tween from a property list), delayCall and repeatCall (pooled
// DelayedCalls); their objects go back to their pools when they end.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/animation/DelayedCall.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Tween.h"
#include "engine/animation/TweenProperty.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/Value.h"

namespace engine::events {
class Event;
class EventDispatcher;
}  // namespace engine::events

namespace engine::animation {

class Juggler : public lang::Object, public IAnimatable {
public:
    // One list slot; `object` is null for a removed object awaiting compaction.
    struct Entry {
        IAnimatable* object = nullptr;
        lang::Ref<lang::Object> keep;  // holds the object when it is a lang::Object
    };

    Juggler();
    ~Juggler() override;
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;

    // Appends the object unless it is null or listed already.
    void add(IAnimatable* object);
    template <class T>
        requires std::is_convertible_v<T*, IAnimatable*>
    void add(const lang::Ref<T>& object) { add(static_cast<IAnimatable*>(object.get())); }
    bool contains(const IAnimatable* object) const;
    template <class T>
        requires std::is_convertible_v<T*, IAnimatable*>
    bool contains(const lang::Ref<T>& object) const { return contains(static_cast<const IAnimatable*>(object.get())); }
    // Takes the juggler's listener off the object and nulls its entry (if listed).
    void remove(IAnimatable* object);
    template <class T>
        requires std::is_convertible_v<T*, IAnimatable*>
    void remove(const lang::Ref<T>& object) { remove(static_cast<IAnimatable*>(object.get())); }

    // Drops every tween of the target (a sound tween goes back to its pool; a tween is neither
    // reset nor pooled). The second form drops the function tweens of that function.
    void removeTweens(const lang::Object* target);
    void removeTweens(const lang::Function& target);
    // Whether a Tween of the target is listed.
    bool containsTweens(const lang::Object* target) const;
    // Drops every object; safe inside a pass.
    void purge();
    // Writes a report of the list through the game's log.
    void debugTweens() const;

    // Calls `call` with the arguments after `delay` seconds, through a pooled DelayedCall.
    // Returns it, or null when the call is null.
    lang::Ref<DelayedCall> delayCall(const lang::Function& call, double delay, std::span<const lang::Value> args = {});
    template <class... Args>
        requires(sizeof...(Args) > 0 && (std::is_constructible_v<lang::Value, Args &&> && ...))
    lang::Ref<DelayedCall> delayCall(const lang::Function& call, double delay, Args&&... args) {
        const lang::Value values[] = {lang::Value(std::forward<Args>(args))...};
        return delayCall(call, delay, std::span<const lang::Value>(values, sizeof...(Args)));
    }
    // As delayCall, every `interval` seconds, `repeatCount` times (0: until removed).
    lang::Ref<DelayedCall> repeatCall(const lang::Function& call, double interval, std::int32_t repeatCount = 0,
                                      std::span<const lang::Value> args = {});
    template <class... Args>
        requires(sizeof...(Args) > 0 && (std::is_constructible_v<lang::Value, Args &&> && ...))
    lang::Ref<DelayedCall> repeatCall(const lang::Function& call, double interval, std::int32_t repeatCount,
                                      Args&&... args) {
        const lang::Value values[] = {lang::Value(std::forward<Args>(args))...};
        return repeatCall(call, interval, repeatCount, std::span<const lang::Value>(values, sizeof...(Args)));
    }

    // A pooled tween of the target over `time` seconds ("linear" unless the list says otherwise).
    // Each entry either sets the tween member of that name (delay, repeatCount, transition,
    // onComplete, onCompleteArgs, nextTween, ...) or animates the target's property of that name
    // to the entry's number (0 when it is not a number). Any other name is the argument error
    // "Invalid property: " + name (the null-reference error with a null target).
    lang::Ref<Tween> tween(const lang::Ref<lang::Object>& target, double time,
                           std::span<const TweenProperty> properties);
    lang::Ref<Tween> tween(const lang::Ref<lang::Object>& target, double time,
                           std::initializer_list<TweenProperty> properties) {
        return tween(target, time, std::span<const TweenProperty>(properties.begin(), properties.size()));
    }

    // Listeners of the factories: return a finished object to its pool.
    static void onPooledTweenComplete(events::Event* event);
    static void onPooledDelayedCallComplete(events::Event* event);

    // Advances every listed object by the time (seconds) and compacts the list.
    void advanceTime(double time) override;

    // Total seconds advanced.
    double elapsedTime() const noexcept { return mElapsedTime; }
    // The list itself, removed (null) entries included.
    const std::vector<Entry>& objects() const noexcept { return mObjects; }

    // The main juggler of the current engine instance, null while there is none. The engine sets
    // it when it becomes current and clears it when it goes; TweenFunction::dispose uses it.
    static Juggler* engineJuggler() noexcept { return sEngineJuggler; }
    static void setEngineJuggler(Juggler* juggler) noexcept { sEngineJuggler = juggler; }

private:
    // "removeFromJuggler": drops the sender; a completed tween brings in its next tween.
    void onRemove(events::Event* event);
    std::ptrdiff_t indexOf(const IAnimatable* object) const;
    static events::EventDispatcher* dispatcherOf(IAnimatable* object);

    std::vector<Entry> mObjects;
    double mElapsedTime = 0.0;
    lang::Function mOnRemove;  // onRemove bound to this juggler, made once

    static inline Juggler* sEngineJuggler = nullptr;
};

}  // namespace engine::animation

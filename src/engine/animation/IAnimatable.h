#pragma once
// Anything a Juggler can drive: it is advanced by a number of seconds once per juggler pass.
//
// An animatable given to a juggler should also be a lang::Object (held by Refs): the juggler then
// keeps it alive while it is listed and for the length of its own advanceTime call, so an
// animatable that drops or disposes itself inside that call never dangles. One that is an
// engine::events::EventDispatcher can ask its juggler to drop it by dispatching
// "removeFromJuggler".

namespace lang {
class Function;
class Object;
}  // namespace lang

namespace engine::animation {

class Juggler;

class IAnimatable {
public:
    virtual ~IAnimatable() = default;

    // Moves the animation on by `time` seconds.
    virtual void advanceTime(double time) = 0;

protected:
    friend class Juggler;

    // The object whose properties this animatable drives (its "target"), for
    // Juggler::removeTweens; null when it has none.
    virtual lang::Object* animationTarget() const { return nullptr; }
    // The function that this animatable drives, for Juggler::removeTweens; null when it has none.
    virtual const lang::Function* animationTargetFunction() const { return nullptr; }
    // Called when a juggler drops this animatable for good without it being a completed tween:
    // on its "removeFromJuggler" event and in removeTweens. Pooled animatables whose pool the
    // juggler manages (the sound tween) return themselves to their pool here.
    virtual void droppedByJuggler() {}
};

}  // namespace engine::animation

#pragma once
// The runtime's sound transform: a volume, a pan and the four gains of a channel matrix that
// routes the left and right input to the left and right output.
//
//   out.left  = (leftToLeft  * in.left + rightToLeft  * in.right) * volume * (1 - max(pan, 0))
//   out.right = (leftToRight * in.left + rightToRight * in.right) * volume * (1 + min(pan, 0))
//
// Pan is a balance applied after the matrix: -1 silences the right output, 1 the left one, 0
// (the default) leaves both. The five values are independent of each other. A transform is a
// plain value: channels and the mixer copy it when it is assigned, so one object can serve every
// assignment in turn.

#include "lang/Object.h"

namespace host::media {

// A transform reduced to the 2x2 matrix the mixer applies to each input frame.
struct Gains {
    float leftToLeft = 1.0f;
    float leftToRight = 0.0f;
    float rightToLeft = 0.0f;
    float rightToRight = 1.0f;

    // `outer` applied after `inner` (the master transform after a channel's own).
    static Gains combine(const Gains& outer, const Gains& inner) noexcept {
        return Gains{outer.leftToLeft * inner.leftToLeft + outer.rightToLeft * inner.leftToRight,
                     outer.leftToRight * inner.leftToLeft + outer.rightToRight * inner.leftToRight,
                     outer.leftToLeft * inner.rightToLeft + outer.rightToLeft * inner.rightToRight,
                     outer.leftToRight * inner.rightToLeft + outer.rightToRight * inner.rightToRight};
    }
    bool operator==(const Gains&) const = default;
};

class SoundTransform : public lang::Object {
public:
    explicit SoundTransform(double volume = 1.0, double panning = 0.0) : volume_(volume), pan_(panning) {}

    double volume() const noexcept { return volume_; }
    void setVolume(double v) noexcept { volume_ = v; }
    double pan() const noexcept { return pan_; }
    void setPan(double v) noexcept { pan_ = v; }
    double leftToLeft() const noexcept { return leftToLeft_; }
    void setLeftToLeft(double v) noexcept { leftToLeft_ = v; }
    double leftToRight() const noexcept { return leftToRight_; }
    void setLeftToRight(double v) noexcept { leftToRight_ = v; }
    double rightToLeft() const noexcept { return rightToLeft_; }
    void setRightToLeft(double v) noexcept { rightToLeft_ = v; }
    double rightToRight() const noexcept { return rightToRight_; }
    void setRightToRight(double v) noexcept { rightToRight_ = v; }

    // Copies all five values of another transform.
    void assign(const SoundTransform& o) noexcept {
        volume_ = o.volume_;
        pan_ = o.pan_;
        leftToLeft_ = o.leftToLeft_;
        leftToRight_ = o.leftToRight_;
        rightToLeft_ = o.rightToLeft_;
        rightToRight_ = o.rightToRight_;
    }
    lang::Ref<SoundTransform> clone() const {
        lang::Ref<SoundTransform> copy = lang::make<SoundTransform>();
        copy->assign(*this);
        return copy;
    }

    // The matrix the mixer applies. NaN and infinite values count as 0, a pan beyond ±1 as ±1.
    Gains gains() const noexcept;

private:
    double volume_;
    double pan_;
    double leftToLeft_ = 1.0;
    double leftToRight_ = 0.0;
    double rightToLeft_ = 0.0;
    double rightToRight_ = 1.0;
};

// Anything whose sound a transform controls (a sound channel; later also a movie clip with an
// event sound): the sound tween and the sound service fade such objects.
class SoundTransformTarget {
public:
    virtual ~SoundTransformTarget() = default;
    // A new transform holding the current values; changing it changes nothing until assigned.
    virtual lang::Ref<SoundTransform> soundTransform() const = 0;
    // Copies the values and applies them at once. Null is the runtime's TypeError (id 2007).
    virtual void setSoundTransform(const lang::Ref<SoundTransform>& transform) = 0;
};

}  // namespace host::media

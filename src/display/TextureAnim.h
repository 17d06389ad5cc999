#pragma once
// A flip-book animation: an image that shows one texture after another at a fixed frame rate,
// with frame labels, a label callback and a "complete" event, driven by the current engine's
// juggler while it plays.
//
// Clock: frames are 1-based; frame k runs from (k - 1) x d to k x d seconds, d = 1 / fps. Each
// advance moves the time on once and steps through every frame it has passed; the label callback
// runs for each frame entered that has a label, and the time is never counted a second time
// after a callback. The callback may stop, seek or dispose the animation: the step goes on only
// while the animation still plays.
//
// The label tables may be shared between an animation and its clones (setLabels, clone), so a
// label added to one is seen by all of them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace display {

class TextureAnim : public engine::display::Image, public engine::animation::IAnimatable {
public:
    using Textures = std::vector<lang::Ref<engine::textures::Texture>>;
    using LabelNames = std::map<std::int32_t, std::string>;
    using LabelNumbers = std::map<std::string, std::int32_t>;

    // ArgumentError "Empty texture array" without textures; "Invalid fps: " + fps for fps <= 0.
    TextureAnim(const lang::String& id, const Textures& textures, double fps = 12);
    ~TextureAnim() override;

    // New frames and rate: looping, stopped, at time 0 before frame 1; the labels stay.
    void init(const Textures& textures, double fps);
    // Same id, textures and whole frame rate, sharing the label tables; no name.
    lang::Ref<TextureAnim> clone() const;
    void addLabel(std::int32_t number, const std::string& name);
    // Takes both tables as they are (shared with whoever else holds them).
    void setLabels(std::shared_ptr<LabelNames> labelNames, std::shared_ptr<LabelNumbers> labelNumbers);
    // Empties the (shared) label tables.
    void clearLabels() {
        mLabelNames->clear();
        mLabelNumbers->clear();
    }
    // New frames for an animation that may be showing: the frame rate, the labels, the clock and
    // the play state stay; a current frame beyond the new count moves to the last frame.
    void replaceTextures(const Textures& textures);

    const Textures& textures() const noexcept { return mTextures; }
    const lang::String& id() const noexcept { return mId; }
    // 0-based frame ids; ArgumentError "Invalid frame id" outside the frames.
    const lang::Ref<engine::textures::Texture>& getFrameTexture(std::int32_t frameID) const;
    void setFrameTexture(std::int32_t frameID, const lang::Ref<engine::textures::Texture>& texture);
    // Per-frame sounds; null where none was set.
    lang::Ref<lang::Object> getFrameSound(std::int32_t frameID) const;
    void setFrameSound(std::int32_t frameID, const lang::Ref<lang::Object>& sound);

    // A label's frame (0 for an unknown label), a number as it is, anything else 0.
    std::uint32_t getFrameNumber(const lang::Value& frame) const;
    // Frame 0 (unknown label) does nothing; a frame beyond the last is an ArgumentError
    // "Invalid frame id".
    void gotoAndPlay(const lang::Value& frame);
    void gotoAndStop(const lang::Value& frame);
    // Joins the current engine's juggler unless playing.
    void play();
    // Stops the clock but stays on the juggler.
    void pause();
    // Leaves the juggler; the frame stays.
    void stop();
    // Shows the texture of the current frame when it changed.
    void updateFrame();
    // Calls the label callback for the current frame's label; true when it did.
    bool processFrameEvents();
    void advanceTime(double passedTime) override;

    bool isComplete() const noexcept { return !mLoop && mCurrentTime >= mTotalTime; }
    bool isPlaying() const noexcept { return mPlaying && (mLoop || mCurrentTime < mTotalTime); }
    double totalTime() const noexcept { return mTotalTime; }
    std::int32_t numFrames() const noexcept { return static_cast<std::int32_t>(mTextures.size()); }
    bool loop() const noexcept { return mLoop; }
    void setLoop(bool value) noexcept { mLoop = value; }
    std::int32_t currentFrame() const noexcept { return mCurrentFrame; }
    // Frame `value` from its start; ArgumentError "Invalid frame id" outside 1..numFrames.
    void setCurrentFrame(std::int32_t value);
    double fps() const noexcept { return 1.0 / mFrameDuration; }
    // ArgumentError "Invalid fps: " + value for value <= 0.
    void setFps(double value);
    double currentTime() const noexcept { return mCurrentTime; }
    const lang::String& previousLabel() const noexcept { return mPreviousLabel; }
    const lang::String& currentLabel() const noexcept { return mCurrentLabel; }

    // Stops, drops the label callback, leaves the parent (not disposed), back to the base display
    // state, and available to the registry again. Image and textures stay.
    void dispose() override;

    // Called with (animation, label) for every labelled frame entered; empty for none.
    lang::Function onFrameLabel;
    // The registry may hand this animation out.
    bool bAvailable = true;

private:
    void checkFrameId(std::int32_t frameID) const;
    // Places the clock at the start of frame n (1..numFrames).
    void seek(std::uint32_t n);

    Textures mTextures;
    std::vector<lang::Ref<lang::Object>> mSounds;
    std::uint32_t mFps = 0;
    double mFrameDuration = 0;
    double mTotalTime = 0;
    double mCurrentTime = 0;
    std::int32_t mCurrentFrame = 0;
    std::int32_t mPreviousFrame = 0;
    bool mLoop = true;
    bool mPlaying = false;
    std::shared_ptr<LabelNames> mLabelNames;
    std::shared_ptr<LabelNumbers> mLabelNumbers;
    lang::String mCurrentLabel;
    lang::String mPreviousLabel;
    lang::String mId;
};

}  // namespace display

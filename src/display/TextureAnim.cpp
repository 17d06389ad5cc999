/*
 * Plays a flip-book image over a vector of textures. The constructor and init set up a 1-based
 * clock; play and stop put the animation on or take it off the current engine's juggler.
 * advanceTime moves the clock and steps through frames, firing label callbacks and the complete
 * event. seek, the goto methods and setCurrentFrame place the clock at a frame's start.
 * updateFrame is the one place that swaps the shown texture, keyed on mPreviousFrame. Label tables
 * are held through shared pointers, so clones see each other's labels; per-frame sounds are only
 * stored and returned.
 */
#include "display/TextureAnim.h"

#include <cmath>

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/events/Event.h"
#include "engine/textures/TextureSmoothing.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace display {

using lang::Ref;

namespace {

// Used by the constructor and replaceTextures, since front() and the frame clock need at least one
// texture.
const TextureAnim::Textures& requireFrames(const TextureAnim::Textures& textures) {
    if (textures.empty()) throw lang::ArgumentError("Empty texture array");
    return textures;
}

}  // namespace

TextureAnim::TextureAnim(const lang::String& id, const Textures& textures, double fps)
    : Image(requireFrames(textures).front()), mId(id) {
    init(textures, fps);
    setSmoothing(engine::textures::TextureSmoothing::TRILINEAR);
    // Fresh, unshared tables; clone and setLabels may later replace them with tables shared with
    // other animations.
    mLabelNames = std::make_shared<LabelNames>();
    mLabelNumbers = std::make_shared<LabelNumbers>();
}

TextureAnim::~TextureAnim() = default;

void TextureAnim::init(const Textures& textures, double fps) {
    // Written as !(fps > 0) so NaN is rejected too, because every comparison with NaN is false.
    if (!(fps > 0)) throw lang::ArgumentError("Invalid fps: " + lang::str(fps));
    // mFps keeps the converted rate used by clone and by setFps's comparison, while the frame
    // duration uses the exact value passed in.
    mFps = lang::toUint32(fps);
    mFrameDuration = 1.0 / fps;
    mLoop = true;
    mPlaying = false;
    mCurrentTime = 0;
    mCurrentFrame = 0;
    // For example, 24 textures at 12 fps give d = 1/12 and a total of 2 seconds.
    mTotalTime = static_cast<double>(textures.size()) * mFrameDuration;
    mTextures = textures;
    setSmoothing(engine::textures::TextureSmoothing::TRILINEAR);
}

Ref<TextureAnim> TextureAnim::clone() const {
    Ref<TextureAnim> copy = lang::make<TextureAnim>(mId, mTextures, static_cast<double>(mFps));
    // clone shares the tables rather than copying them, so later labels reach the original as
    // well.
    copy->setLabels(mLabelNames, mLabelNumbers);
    return copy;
}

void TextureAnim::addLabel(std::int32_t number, const std::string& name) {
    (*mLabelNames)[number] = name;
    (*mLabelNumbers)[name] = number;
}

void TextureAnim::setLabels(std::shared_ptr<LabelNames> labelNames, std::shared_ptr<LabelNumbers> labelNumbers) {
    // A null pointer becomes a fresh empty table, so lookups never go through null.
    mLabelNames = labelNames ? std::move(labelNames) : std::make_shared<LabelNames>();
    mLabelNumbers = labelNumbers ? std::move(labelNumbers) : std::make_shared<LabelNumbers>();
}

void TextureAnim::replaceTextures(const Textures& textures) {
    requireFrames(textures);
    mTextures = textures;
    mTotalTime = static_cast<double>(mTextures.size()) * mFrameDuration;
    // Sounds are resized only once any were set; shrinking drops the sounds of frames that are
    // gone.
    if (!mSounds.empty()) mSounds.resize(mTextures.size());
    // For example, at frame 10 with 6 new textures, the frame becomes 6 and the time 5 × d, the
    // start of frame 6.
    if (mCurrentFrame > numFrames()) {
        mCurrentFrame = numFrames();
        mCurrentTime = (mCurrentFrame - 1) * mFrameDuration;
    }
    // Show the new texture of the frame even when the frame number stays.
    mPreviousFrame = 0;
    if (mCurrentFrame > 0) {
        updateFrame();
    } else {
        // At frame 0 (before the first advance) updateFrame shows nothing, so the first texture is
        // set directly.
        setTexture(mTextures.front());
    }
}

void TextureAnim::checkFrameId(std::int32_t frameID) const {
    if (frameID < 0 || frameID >= numFrames()) throw lang::ArgumentError("Invalid frame id");
}

const Ref<engine::textures::Texture>& TextureAnim::getFrameTexture(std::int32_t frameID) const {
    checkFrameId(frameID);
    return mTextures[static_cast<std::size_t>(frameID)];
}

void TextureAnim::setFrameTexture(std::int32_t frameID, const Ref<engine::textures::Texture>& texture) {
    checkFrameId(frameID);
    mTextures[static_cast<std::size_t>(frameID)] = texture;
}

Ref<lang::Object> TextureAnim::getFrameSound(std::int32_t frameID) const {
    checkFrameId(frameID);
    const auto k = static_cast<std::size_t>(frameID);
    // mSounds stays empty until the first setFrameSound, so a valid id past its end yields null.
    return k < mSounds.size() ? mSounds[k] : nullptr;
}

void TextureAnim::setFrameSound(std::int32_t frameID, const Ref<lang::Object>& sound) {
    checkFrameId(frameID);
    // The sound vector grows to the frame count on first use, so later ids index safely.
    if (mSounds.size() < mTextures.size()) mSounds.resize(mTextures.size());
    mSounds[static_cast<std::size_t>(frameID)] = sound;
}

std::uint32_t TextureAnim::getFrameNumber(const lang::Value& frame) const {
    if (frame.isString()) {
        auto it = mLabelNumbers->find(frame.toString());
        // Labels map through toUint32; the caller treats 0 as "nowhere to go".
        return it == mLabelNumbers->end() ? 0 : lang::toUint32(it->second);
    }
    if (frame.isNumber()) return frame.toUint32();
    return 0;
}

void TextureAnim::seek(std::uint32_t n) {
    if (n > static_cast<std::uint32_t>(numFrames())) throw lang::ArgumentError("Invalid frame id");
    // Precondition n >= 1: both goto methods return on 0 and setCurrentFrame rejects it, and n - 1
    // is unsigned. For example, n = 3 at 12 fps gives time 2/12 s, the start of frame 3.
    mCurrentTime = (n - 1) * mFrameDuration;
    mCurrentFrame = static_cast<std::int32_t>(n);
    updateFrame();
}

void TextureAnim::gotoAndStop(const lang::Value& frame) {
    const std::uint32_t n = getFrameNumber(frame);
    // 0 stands for an unknown label or a value that is neither string nor number.
    if (n == 0) return;
    seek(n);
    stop();
}

void TextureAnim::gotoAndPlay(const lang::Value& frame) {
    const std::uint32_t n = getFrameNumber(frame);
    if (n == 0) return;
    seek(n);
    if (!mPlaying) play();
}

void TextureAnim::play() {
    if (mPlaying) return;
    mPlaying = true;
    // With no current juggler the flag is set but nothing will call advanceTime.
    if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->add(this);
}

void TextureAnim::pause() { mPlaying = false; }

void TextureAnim::stop() {
    // Also after pause, which leaves the animation on the juggler.
    mPlaying = false;
    if (auto* juggler = engine::core::Engine::currentJuggler()) juggler->remove(this);
}

void TextureAnim::updateFrame() {
    // Avoids setting the same texture again on every advance.
    if (mCurrentFrame == mPreviousFrame) return;
    if (mCurrentFrame < 1 || mCurrentFrame > numFrames()) return;  // nothing to show before frame 1
    mPreviousFrame = mCurrentFrame;
    setTexture(mTextures[static_cast<std::size_t>(mCurrentFrame - 1)]);
}

bool TextureAnim::processFrameEvents() {
    if (!onFrameLabel) return false;
    auto it = mLabelNames->find(mCurrentFrame);
    // An unlabelled frame yields a null String, which the next check catches.
    mCurrentLabel = it == mLabelNames->end() ? lang::String() : lang::String(it->second);
    if (mCurrentLabel.isNull()) return false;
    // previousLabel keeps the last label seen, while currentLabel is cleared on unlabelled frames.
    mPreviousLabel = mCurrentLabel;
    const lang::Function callback = onFrameLabel;  // the callback may replace itself
    callback(this, mCurrentLabel);
    return true;
}

void TextureAnim::advanceTime(double passedTime) {
    lang::KeepAlive keep(this);  // a callback or listener may let go of this animation
    const std::int32_t n = numFrames();
    // A looping animation left on its last frame, by a previous step or a seek, is rewound to time
    // 0 before frame 1, so the loop below enters frame 1 again.
    if (mLoop && mCurrentFrame == n) {
        mCurrentTime = 0;
        mCurrentFrame = 0;
    }
    // A frame beyond the count leaves the clock untouched.
    if (passedTime == 0 || !mPlaying || mCurrentFrame > n) return;
    mCurrentTime += passedTime;
    // Frame k ends at k × d. With d = 0.1, frame 2 and time 0.15, an advance of 0.1 gives 0.25 ≥
    // 0.2, so frame 3 is entered; then 0.25 < 0.3 ends the loop. From frame 0, any positive
    // advance enters frame 1 at once, because 0 ≥ 0.
    while (mPlaying && mCurrentTime >= mCurrentFrame * mFrameDuration) {
        if (mCurrentFrame == n) {
            // With a listener, the time is first pinned to the total and a loop then subtracts it,
            // giving 0, so the overshoot is dropped. Without a listener, for example total 2 and
            // time 2.05, the loop keeps 0.05.
            if (hasEventListener(engine::events::Event::COMPLETE)) {
                mCurrentTime = mTotalTime;
                dispatchEventWith(engine::events::Event::COMPLETE);
            }
            if (mLoop) {
                mCurrentTime -= mTotalTime;
                mCurrentFrame = 1;
            } else {
                mCurrentTime = mTotalTime;
                // Stops on the last frame with the time at the total, so isComplete then reports
                // true.
                stop();
                break;
            }
        } else {
            ++mCurrentFrame;
            // The time of this advance has been added once; after the callback the loop goes on
            // with the clock as it stands (the callback may have moved or stopped it).
            processFrameEvents();
        }
        if (mCurrentFrame > n || mCurrentFrame < 0) break;  // a callback replaced the frames
    }
    // One texture change per advance, however many frames were passed.
    updateFrame();
}

void TextureAnim::setCurrentFrame(std::int32_t value) {
    // The public setter is 1-based, unlike the 0-based per-frame texture and sound ids.
    if (value < 1 || value > numFrames()) throw lang::ArgumentError("Invalid frame id");
    seek(static_cast<std::uint32_t>(value));
}

void TextureAnim::setFps(double value) {
    if (!(value > 0)) throw lang::ArgumentError("Invalid fps: " + lang::str(value));
    // Compared with the converted mFps, so asking for the rate already held changes nothing.
    if (value != static_cast<double>(mFps)) {
        mFps = lang::toUint32(value);
        mFrameDuration = 1.0 / value;
        mTotalTime = static_cast<double>(mTextures.size()) * mFrameDuration;
        // The clock stays at the start of the current frame (at 0 before the first advance).
        mCurrentTime = mCurrentFrame > 0 ? mFrameDuration * (mCurrentFrame - 1) : 0;
    }
}

void TextureAnim::dispose() {
    // Leaves the juggler before the callback is dropped and the display state is reset.
    stop();
    onFrameLabel = nullptr;
    removeFromParent(false);
    resetBase();
    // The flag marks the animation as ready to be handed out again.
    bAvailable = true;
}

}  // namespace display

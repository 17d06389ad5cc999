#pragma once
// The animated timeline object: plays a timeline definition frame by frame on the engine's main
// juggler, with labels (reported one frame late through the label callback), named children,
// sounds, seeking by frame number or label, stepping, and speed controls.
//
// Clock: with d the frame duration and n the frames shown in this run, frame n + 1 runs as soon
// as the movie time passes n x d. Placing the movie on a frame sets the time to (n - 1) x d.
//
// Robustness (definitions are outside input, callbacks are scene code):
// - Operands are read only within the definition's bytes; a read at or past its tail acts as the
//   end of the run. A run without a frame boundary, and a movie without a positive total time
//   (header frame count 0), stop with a log line at the end of the run instead of looping for
//   ever. After a finished run the read position lies at the end of the definition, so a later
//   play, step or forward seek runs no byte beyond it.
// - The label callback, the named-child report and the "complete" listeners may stop, seek,
//   remove or dispose this movie or an ancestor. The movie holds itself for the whole step.
//   The label callback runs before the step reads anything: a stop there ends the step, a seek
//   lets it go on from the seek's frame (gotoAndPlay runs the frame after the target at once),
//   and only a restart or a disposal (also the one of a return to the class pool) ends it, as
//   the definition, children and read position are then no longer the step's. The other two
//   call out in the middle of a frame, so there any restart, seek or disposal ends the step.
// - A movie given back to the class pool loses its event listeners.

#include <cstdint>
#include <map>
#include <vector>

#include "display/TimelineMemoryBlock.h"
#include "display/TimelineObject.h"
#include "engine/animation/DelayedCall.h"
#include "engine/animation/IAnimatable.h"
#include "host/media/SoundTransform.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace display {

class TimelineMovie : public TimelineObject, public engine::animation::IAnimatable {
public:
    static constexpr std::int32_t kPoolSize = 2048;

    // A new movie, started (init). The movie is made first and started afterwards, because a
    // started movie is held by the juggler, which may let it go again while frame 1 is built.
    // A movie whose first frame fails is stopped before the error goes on.
    static lang::Ref<TimelineMovie> create(const TimelineMemoryBlock& memoryBlock, double fps = 24);
    ~TimelineMovie() override;

    // Re-targets a pooled movie, looping again, and restarts it; returns this.
    TimelineMovie& reset(const TimelineMemoryBlock& memoryBlock, double fps = 25);
    // Restart: original fps, no children, display defaults, no tint, playing from frame 1, which
    // is built at once. Keeps the pending label, the label callback and the loop flag.
    void init() override;

    void gotoAndPlay(const lang::Value& frame);
    void gotoAndStop(const lang::Value& frame);
    // The next frame, also while stopped (stays stopped); nothing at the last frame.
    void nextFrame();
    void prevFrame();
    // Resumes one frame duration later, dropping a pending label; nothing while playing.
    // play, stop, gotoAndPlay, gotoAndStop and nextFrame of a named movie are reported to the
    // shell probe (the scenes' calls; the movie's own stops and resumes are not).
    void play();
    // play() on this movie and every movie below it.
    void playAll();
    // Resumes after `delay` seconds (a delayed call on the main juggler).
    void pause(double delay = 0);
    void stop();
    // stop() on this movie and every movie below it, last child first.
    void stopAll();
    void stopChildAt(std::int32_t index);
    void playChildAt(std::int32_t index);
    // Extra movie time per tick: 1 / peakFps at first, shrinking to 0 over duration x 60 ticks;
    // a targetFps > 0 sets the fps first.
    void speedUp(double peakFps, double duration, double targetFps = 0);

    // The clock tick from the juggler.
    void advanceTime(double passedTime) override;

    bool loop() const noexcept { return mLoop; }
    void setLoop(bool value) noexcept { mLoop = value; }
    std::int32_t currentFrame() const noexcept { return mCurrentFrame; }
    // gotoAndPlay when playing, else gotoAndStop.
    void setCurrentFrame(std::int32_t value);
    std::int32_t totalFrames() const noexcept { return static_cast<std::int32_t>(mTotalFrames); }
    // The integer part of the fps in effect.
    std::int32_t fps() const noexcept;
    // Puts the time at the end of the frame shown. 0 (or less) holds the movie on its frame.
    void setFps(std::int32_t value);
    bool isPlaying() const noexcept { return mPlaying; }

    // Stops, clears name, tint, filter, delayed resume and children, leaves the parent, and drops
    // the label callback, the jump cache and the pending label. Keeps the listeners.
    void dispose() override;

    // Shows `frame` by running only that frame's operations on an empty container.
    void jumpToFrame(std::int32_t frame, bool force = false);
    // Where the operations of a frame (number or label) begin; see jumpToFrame.
    std::uint32_t getFramesPointer(const lang::Value& frame);

    static lang::Ref<TimelineMovie> fromPool(const TimelineMemoryBlock& memoryBlock, double fps = 25);
    // Removes and disposes the movie, drops its listeners, and keeps it unless 2048 are pooled.
    static void toPool(const lang::Ref<TimelineMovie>& movie);
    static std::int32_t poolSize() noexcept { return static_cast<std::int32_t>(sPool.size()); }
    // Empties the pool and drops the shared scratch objects (tests).
    static void resetPool();

    // The label callback, called as onFrameLabel(movie, label).
    lang::Function onFrameLabel;
    // What the label-callback operation installs: the shell's onGlobalAnimLabel.
    static const lang::Function& globalAnimLabel();

    // --- state (read by tests and the scenes' helpers) ---
    bool mPlaying = false;
    bool mLoop = true;
    std::int32_t mCurrentFrame = 0;
    lang::String mCurrentLabel;
    double mCurrentTime = 0;
    double mTotalTime = 0;
    double mTotalFrames = 0;
    double mFrameDuration = 0;
    double mFPS = 0;
    double mFPSoriginal = 0;
    bool mReuseChildren = false;
    double mSpeedUp = 0;
    double mSpeedUpSlowDown = 0;
    lang::Ref<engine::animation::DelayedCall> dcResume;
    std::uint32_t mPointerHead = 0;
    std::uint32_t mPointerTail = 0;
    std::uint32_t mPointer = 0;

    static inline lang::String sHelperString;
    // Uniform in [0, 1): the random part of the speed and sound-variant operations.
    static inline double (*sRandom)() = nullptr;

private:
    TimelineMovie(const TimelineMemoryBlock& memoryBlock, double fps);
    // init, stopping the movie when it fails.
    void start();
    void setDefinition(const TimelineMemoryBlock& memoryBlock, double fps);
    void updateFrame();
    void seekToFrame(const lang::Value& frame);
    // Runs the frame's operations from mPointer; false when the step must end at once because
    // the movie changed under it.
    void runFrame(std::uint32_t generation);
    // End of the run (cmdEnd or the definition's tail) at read position `after`; true when the
    // run starts again and the same step goes on.
    bool endOfRun(std::uint32_t after, std::uint32_t generation, bool& loopedThisStep);
    void place(std::uint32_t op, TimelineObject::Reader& r, std::uint32_t generation, bool seeking);
    // The operations that act alike whether the movie plays or seeks: depth moves and removals,
    // labels, frame rates, touchability and visibility. False for any other operation.
    bool applySharedOp(std::uint32_t op, TimelineObject::Reader& r);
    void moveDepth(TimelineObject::Reader& r);
    void startSound(TimelineObject::Reader& r, bool play);
    void soundByName(std::uint32_t op, TimelineObject::Reader& r, bool play);
    bool frameMatches(const lang::Value& frame) const;
    void addToJuggler();
    void removeFromJuggler();
    void stopWithLog(const char* why);
    // play / stop without the report: the movie's own resumes and stops.
    void resume();
    void halt();
    void stopAllQuietly();
    bool hasName() const { return !name().isNull() && !name().value().empty(); }

    // Grows whenever the movie is restarted, seeked, jumped or disposed: a step that called out
    // in the middle of a frame compares it to end when its state is no longer its own.
    std::uint32_t mGeneration = 0;
    // Grows only when the movie is restarted or disposed: what ends a step whose label callback
    // seeked the movie.
    std::uint32_t mLifetime = 0;
    std::map<std::int32_t, std::uint32_t> mFrameToPointerCache;

    static lang::Ref<host::media::SoundTransform> sSoundTrans;
    static std::vector<lang::Ref<TimelineMovie>> sPool;
};

}  // namespace display

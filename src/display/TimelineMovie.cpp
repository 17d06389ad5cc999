/*
 * Plays a byte-coded timeline definition held in engine memory. Each frame step reads operations
 * from mPointer until a show-frame operation: it places, moves or removes children by depth, plays
 * sounds, and sets labels and frame rate. advanceTime on the engine juggler calls updateFrame once
 * per frame boundary passed. updateFrame first hands any pending label to onFrameLabel, then runs
 * one frame. Seeking reads the definition forward without running label callbacks, stops or
 * release, while jumpToFrame starts from a cached frame-start offset. mGeneration counts restarts
 * and seeks and mLifetime counts init and dispose, so a step can tell when a callback or listener
 * changed the movie under it; finished movies are recycled through a static pool.
 */
#include "display/TimelineMovie.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "core/Assets.h"
#include "core/ShellProbe.h"
#include "display/ITimelineShell.h"
#include "engine/animation/Juggler.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/utils/memory/Memory.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "lang/Error.h"
#include "lang/Number.h"
#include "log.h"

namespace display {

using engine::animation::Juggler;
using engine::display::DisplayObject;
using engine::display::DisplayObjectContainer;
using lang::Ref;

// A single shared transform, made on the first startSound, rewritten for every sound and dropped
// by resetPool.
Ref<host::media::SoundTransform> TimelineMovie::sSoundTrans;
std::vector<Ref<TimelineMovie>> TimelineMovie::sPool;

namespace {

// The fallback source when sRandom is not set, seeded once per process.
double defaultRandom() {
    static std::minstd_rand engine(std::random_device{}());
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// When sRandom is set, every random choice (frame-rate ranges, sound variants) comes from it.
double random01() { return TimelineMovie::sRandom ? TimelineMovie::sRandom() : defaultRandom(); }

// 1 / fps; a frame rate of 0 or less (or none) holds the movie on its frame.
double durationOf(double fps) { return fps > 0 ? 1.0 / fps : std::numeric_limits<double>::infinity(); }

// The runtime's loose equality of a frame argument with a frame number.
bool looseEquals(const lang::Value& frame, double number) {
    // A string frame is compared by its numeric value, so "3" equals frame 3.
    if (frame.isNumber()) return frame.toNumber() == number;
    if (frame.isString()) return frame.toNumber() == number;
    return false;
}

// ... and with a label.
bool looseEquals(const lang::Value& frame, const lang::String& label) {
    // A movie with no current label never matches a label request.
    if (label.isNull()) return false;
    if (frame.isString()) return frame.stringRef() == label.value();
    // A numeric request against a label converts the label, so a label "2" matches a request for
    // 2.
    if (frame.isNumber()) return lang::Value(label).toNumber() == frame.toNumber();
    return false;
}

}  // namespace

TimelineMovie::TimelineMovie(const TimelineMemoryBlock& memoryBlock, double fps) {
    mLoop = true;
    // The constructor only loads the definition; create and reset start it.
    setDefinition(memoryBlock, fps);
}

Ref<TimelineMovie> TimelineMovie::create(const TimelineMemoryBlock& memoryBlock, double fps) {
    Ref<TimelineMovie> movie(new TimelineMovie(memoryBlock, fps));
    // start runs init, which puts the movie on the juggler and runs its first frame at once.
    movie->start();
    return movie;
}

void TimelineMovie::start() {
    try {
        init();
    } catch (...) {
        // Not left on the juggler to fail again every frame.
        halt();
        // Rethrows after halting, so the caller still sees the failure.
        throw;
    }
}

TimelineMovie::~TimelineMovie() = default;

void TimelineMovie::setDefinition(const TimelineMemoryBlock& memoryBlock, double fps) {
    mPointerHead = memoryBlock.head();
    mPointerTail = memoryBlock.tail();
    // The first two bytes hold the frame count read by li16; operations start right after them.
    mPointer = mPointerHead + 2;
    mFPSoriginal = fps;
    // A block shorter than two bytes gives 0 frames and hence a total time that is not above 0,
    // which endOfRun stops as "has no frame count".
    mTotalFrames = memoryBlock.length() >= 2 ? engine::utils::memory::Memory::li16(mPointerHead) : 0;
}

TimelineMovie& TimelineMovie::reset(const TimelineMemoryBlock& memoryBlock, double fps) {
    setDefinition(memoryBlock, fps);
    // A reused movie is no longer marked as pooled.
    _inPool = false;
    mLoop = true;
    start();
    return *this;
}

const lang::Function& TimelineMovie::globalAnimLabel() {
    // One callback shared by every movie and installed by cmdLabelCallback; it looks up the
    // current shell at the time of each call.
    static const lang::Function callback = [](TimelineMovie* movie, const lang::String& label) {
        ITimelineShell::current().onGlobalAnimLabel(movie, label);
    };
    return callback;
}

void TimelineMovie::init() {
    lang::KeepAlive keep(this);
    // Both counters move, so any step, place or callback still running from the previous run sees
    // that the movie was restarted and returns.
    ++mGeneration;
    ++mLifetime;
    mFPS = mFPSoriginal;
    removeAllChildren();
    resetBase();
    setTouchable(false);
    setDispatching(false);
    clearTint();
    mPointer = mPointerHead + 2;
    mCurrentFrame = 0;
    mCurrentTime = 0;
    mSpeedUp = 0;
    mSpeedUpSlowDown = 0;
    // fps() converts mFPS to an int, so the duration follows the whole-number rate.
    mFrameDuration = durationOf(fps());
    // For example, 30 frames at 15 fps give a total of 2 seconds.
    mTotalTime = mTotalFrames * mFrameDuration;
    mReuseChildren = false;
    mPlaying = true;
    addToJuggler();
    // Runs frame 1 now, so it shows before the first advance; its show-frame operation takes
    // mCurrentFrame from 0 to 1.
    updateFrame();
}

// --- juggler ---

void TimelineMovie::addToJuggler() {
    // The explicit cast selects the IAnimatable base that the juggler stores.
    if (Juggler* juggler = Juggler::engineJuggler()) juggler->add(static_cast<engine::animation::IAnimatable*>(this));
}

void TimelineMovie::removeFromJuggler() {
    if (Juggler* juggler = Juggler::engineJuggler()) juggler->remove(static_cast<engine::animation::IAnimatable*>(this));
}

void TimelineMovie::stopWithLog(const char* why) {
    game::log("[movie] " + name().str() + " " + why + ": stopped");
    halt();
}

// --- playback ---

void TimelineMovie::play() {
    // Only named movies are reported to the probe.
    if (hasName()) core::ShellProbe::note("play", name());
    resume();
}

void TimelineMovie::resume() {
    if (mPlaying) return;
    mPlaying = true;
    // The pending label is cleared, so resuming does not fire the label of the frame it stopped
    // on.
    mCurrentLabel = nullptr;
    // For example, stopped on frame 4 at 10 fps, the time becomes 0.3; the next boundary at 0.4
    // runs frame 5.
    mCurrentTime = mFrameDuration * (mCurrentFrame - 1);
    addToJuggler();
}

void TimelineMovie::stop() {
    if (hasName()) core::ShellProbe::note("stop", name(), mCurrentFrame);
    halt();
}

void TimelineMovie::halt() {
    mPlaying = false;
    removeFromJuggler();
}

void TimelineMovie::playAll() {
    resume();
    // Walks from the end and re-checks each index against the current size, so children removed
    // during the walk are skipped rather than read past the end.
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        if (auto* movie = dynamic_cast<TimelineMovie*>(mChildren[i].get())) movie->playAll();
    }
}

void TimelineMovie::stopAll() {
    if (hasName()) core::ShellProbe::note("stopAll", name());
    halt();
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        // Descendants are halted through stopAllQuietly, so only the top movie is noted to the
        // probe.
        if (auto* movie = dynamic_cast<TimelineMovie*>(mChildren[i].get())) movie->stopAllQuietly();
    }
}

void TimelineMovie::stopAllQuietly() {
    halt();
    for (std::size_t i = mChildren.size(); i-- > 0;) {
        if (i >= mChildren.size()) continue;
        if (auto* movie = dynamic_cast<TimelineMovie*>(mChildren[i].get())) movie->stopAllQuietly();
    }
}

void TimelineMovie::stopChildAt(std::int32_t index) {
    // Indices outside the children and children that are not movies are ignored.
    if (index < 0 || index >= numChildren()) return;
    if (auto* movie = dynamic_cast<TimelineMovie*>(getChildAt(index))) movie->stop();
}

void TimelineMovie::playChildAt(std::int32_t index) {
    if (index < 0 || index >= numChildren()) return;
    if (auto* movie = dynamic_cast<TimelineMovie*>(getChildAt(index))) movie->play();
}

void TimelineMovie::pause(double delay) {
    halt();
    Juggler* juggler = Juggler::engineJuggler();
    if (!juggler) return;
    // At most one pending resume: a new pause replaces the earlier delayed call.
    if (dcResume) juggler->remove(dcResume);
    dcResume = juggler->delayCall(lang::Function::bind(this, &TimelineMovie::resume), delay);
}

void TimelineMovie::gotoAndPlay(const lang::Value& frame) {
    if (hasName()) core::ShellProbe::note("gotoAndPlay", name(), frame);
    lang::KeepAlive keep(this);
    if (!mPlaying) {
        mPlaying = true;
        addToJuggler();
    }
    // Clears the label of the frame being left, so it does not fire on the next step.
    mCurrentLabel = nullptr;
    // The seek may halt the movie again if the target lies beyond the definition's end.
    seekToFrame(frame);
}

void TimelineMovie::gotoAndStop(const lang::Value& frame) {
    if (hasName()) core::ShellProbe::note("gotoAndStop", name(), frame);
    lang::KeepAlive keep(this);
    if (mPlaying) {
        mPlaying = false;
        removeFromJuggler();
    }
    seekToFrame(frame);
}

void TimelineMovie::nextFrame() {
    if (hasName()) core::ShellProbe::note("nextFrame", name(), mCurrentFrame);
    // Nothing happens on or past the last frame.
    if (!(mTotalFrames > mCurrentFrame)) return;
    lang::KeepAlive keep(this);
    const std::uint32_t generation = mGeneration;
    const bool wasPlaying = mPlaying;
    // updateFrame runs a frame only while playing, so the flag is raised for this one step.
    mPlaying = true;
    updateFrame();
    // Left alone when a callback restarted, seeked or disposed the movie meanwhile.
    if (generation != mGeneration) return;
    if (!wasPlaying) mPlaying = false;
    // The clock goes to the start of the new frame, as resume would place it.
    mCurrentTime = mFrameDuration * (mCurrentFrame - 1);
}

// Asking for a lower frame makes seekToFrame re-read the definition from its start.
void TimelineMovie::prevFrame() { gotoAndStop(lang::Value(mCurrentFrame - 1)); }

void TimelineMovie::setCurrentFrame(std::int32_t value) {
    if (mPlaying)
        gotoAndPlay(lang::Value(value));
    else
        gotoAndStop(lang::Value(value));
}

// The stored rate may be fractional; the int conversion is what the duration uses.
std::int32_t TimelineMovie::fps() const noexcept { return lang::toInt32(mFPS); }

void TimelineMovie::setFps(std::int32_t value) {
    // 0 or less gives an infinite duration, which holds the movie on its frame.
    mFrameDuration = durationOf(value);
    mFPS = value;
    // Puts the clock at the end of the current frame; for example, frame 3 at 20 fps gives 0.15,
    // so any positive advance crosses the next boundary.
    mCurrentTime = mFrameDuration * mCurrentFrame;
    mTotalTime = mTotalFrames * mFrameDuration;
}

void TimelineMovie::speedUp(double peakFps, double duration, double targetFps) {
    // A positive target is truncated to a whole rate first.
    if (targetFps > 0) setFps(lang::toInt32(std::trunc(targetFps)));
    // mSpeedUp is extra time added on each advance; a peak of 30 fps adds 1/30 s per advance.
    mSpeedUp = peakFps > 0 ? 1.0 / peakFps : 0.0;
    // Spread over duration × 60 advances: a peak of 30 and a duration of 2 drop by (1/30)/120 per
    // advance and reach 0 after 120.
    if (duration > 0) mSpeedUpSlowDown = mSpeedUp / (duration * 60);
}

void TimelineMovie::advanceTime(double passedTime) {
    if (!mPlaying || passedTime == 0) return;
    lang::KeepAlive keep(this);
    if (mSpeedUp > 0) {
        // The extra time comes on top of the real passed time and shrinks on each advance.
        mCurrentTime += mSpeedUp + passedTime;
        mSpeedUp -= mSpeedUpSlowDown;
        if (mSpeedUp < 0) mSpeedUp = 0;
    } else {
        mCurrentTime += passedTime;
    }
    while (mPlaying && mCurrentTime > mCurrentFrame * mFrameDuration) updateFrame();
}

// --- disposal and pool ---

void TimelineMovie::dispose() {
    lang::KeepAlive keep(this);
    // Steps or callbacks still running on this movie see the change and return.
    ++mGeneration;
    ++mLifetime;
    if (mPlaying) {
        mPlaying = false;
        removeFromJuggler();
    }
    setName(lang::String());
    if (hasTint) clearTint();
    if (mFilter) {
        // The filter is released before the reference to it is dropped.
        mFilter->release();
        mFilter = nullptr;
    }
    if (dcResume) {
        if (Juggler* juggler = Juggler::engineJuggler()) juggler->remove(dcResume);
        dcResume = nullptr;
    }
    if (DisplayObjectContainer* p = parent()) p->removeChild(this, false);
    removeAllChildren();
    onFrameLabel = nullptr;
    // The cached offsets belong to this definition, and reset may bring a different one.
    mFrameToPointerCache.clear();
    mCurrentLabel = nullptr;
}

Ref<TimelineMovie> TimelineMovie::fromPool(const TimelineMemoryBlock& memoryBlock, double fps) {
    if (!sPool.empty()) {
        // The pool is used last in, first out.
        Ref<TimelineMovie> movie = std::move(sPool.back());
        sPool.pop_back();
        // reset runs init, so a pooled movie is back on the juggler playing from frame 1.
        movie->reset(memoryBlock, fps);
        return movie;
    }
    return create(memoryBlock, fps);
}

void TimelineMovie::toPool(const Ref<TimelineMovie>& movie) {
    if (!movie) return;
    movie->removeAndDispose();
    // A listener of whoever used the movie before must never hear its next user's movie.
    movie->removeEventListeners();
    // When the pool is full, the movie stays disposed and free of listeners but is not kept.
    if (static_cast<std::int32_t>(sPool.size()) >= kPoolSize) return;
    movie->_inPool = true;
    sPool.push_back(movie);
}

void TimelineMovie::resetPool() {
    // shrink_to_fit also gives back the vector's capacity.
    sPool.clear();
    sPool.shrink_to_fit();
    sSoundTrans = nullptr;
    sHelperString = nullptr;
    // Random choices fall back to the built-in source.
    sRandom = nullptr;
}

// --- the frame step ---

void TimelineMovie::updateFrame() {
    lang::KeepAlive keep(this);
    // A label read by cmdLabel during frame N's run is delivered here at the start of the step
    // into frame N + 1, before that frame's operations.
    if (!mCurrentLabel.isNull() && onFrameLabel) {
        const std::uint32_t lifetime = mLifetime;
        // The static string holds the label during the call; the label is cleared first, so a
        // nested updateFrame from the callback does not fire it again.
        sHelperString = mCurrentLabel;
        mCurrentLabel = nullptr;
        // A copy: the callback may drop the movie's own reference to it.
        const lang::Function callback = onFrameLabel;
        callback(this, sHelperString);
        // Disposed or restarted (maybe handed out again): nothing of this step is left.
        if (lifetime != mLifetime) return;
        // A seek left the movie whole on its target frame; the flag and the read position are
        // read afresh below, so a gotoAndPlay runs the frame after the target now.
    }
    // The callback may have stopped the movie, and then no frame runs.
    if (!mPlaying) return;
    runFrame(mGeneration);
}

void TimelineMovie::runFrame(std::uint32_t generation) {
    Building building(mPointerHead);
    Reader r{mPointer, mPointerTail};
    // Set by the first loop back to the start in this step; a second end within the same step
    // means the definition has no frame boundary.
    bool loopedThisStep = false;
    for (;;) {
        try {
            const std::uint32_t op = r.u8();
            switch (op) {
                case cmdPlaceObject:
                case cmdReplaceObject:
                case cmdPlaceNamed:
                    place(op, r, generation, false);
                    // Making a child can run code that restarts or seeks this movie; the old run
                    // then stops reading.
                    if (generation != mGeneration) return;
                    break;
                case cmdStartSound: startSound(r, true); break;
                case cmdLabelCallback:
                    // Only installs the shared callback when the movie has none of its own.
                    if (!onFrameLabel) onFrameLabel = globalAnimLabel();
                    break;
                case cmdSoundVBR:
                case cmdSoundLNG: soundByName(op, r, true); break;
                case cmdStop: halt(); break;
                // Releasing ends the run without saving a read position.
                case cmdRelease: removeAndDispose(); return;
                case cmdShowFrame:
                    // Children are reused only within the first frame after a loop back.
                    mReuseChildren = false;
                    ++mCurrentFrame;
                    // Saves the read position; the next step continues from here.
                    mPointer = r.pos;
                    return;
                case cmdEnd:
                    // true means the run looped back: reading goes on from the rewound mPointer in
                    // the same step, so the first frame of the next round runs now.
                    if (!endOfRun(r.pos, generation, loopedThisStep)) return;
                    r.pos = mPointer;
                    break;
                default:
                    // Operations shared with seeking; anything else is an error.
                    if (applySharedOp(op, r)) break;
                    throw lang::Error("[movie/update] " + name().str() + " UNKNOWN opcode: " + std::to_string(op));
            }
        } catch (const OutOfBytes&) {
            // The definition ends inside an operation (or has no end operation): the run ends here.
            if (!endOfRun(mPointerTail, generation, loopedThisStep)) return;
            r.pos = mPointer;
        }
    }
}

bool TimelineMovie::applySharedOp(std::uint32_t op, Reader& r) {
    switch (op) {
        case cmdMoveDepth: moveDepth(r); return true;
        case cmdRemoveDepth: removeChildAt(static_cast<std::int32_t>(r.u16()), true); return true;
        // Labels are stored as a one-byte index into the asset strings.
        case cmdLabel: mCurrentLabel = core::Assets::getString(r.u8()); return true;
        case cmdFPS: setFps(static_cast<std::int32_t>(r.u8())); return true;
        case cmdFPSRange: {
            // For example, base 10, span 5 and a random value of 0.5 give trunc(12.5) = 12 fps.
            const double base = r.u8(), span = r.u8();
            setFps(lang::toInt32(std::trunc(base + random01() * span)));
            return true;
        }
        case cmdSlowFPS: {
            const double span = r.u8();
            // The new rate lies between 1 and 1 + span, truncated.
            setFps(lang::toInt32(std::trunc(1 + random01() * span)));
            return true;
        }
        case cmdTouchable: setTouchable(true); return true;
        case cmdHide: setVisible(false); return true;
        case cmdShow: setVisible(true); return true;
        default: return false;
    }
}

bool TimelineMovie::endOfRun(std::uint32_t after, std::uint32_t generation, bool& loopedThisStep) {
    // Remembers the clock, to tell whether a complete listener moved it.
    const double t = mCurrentTime;
    if (hasEventListener("complete")) {
        dispatchEventWith("complete");
        // A listener that seeked, restarted or disposed the movie ends this run.
        if (generation != mGeneration) return false;
    }
    // Loops only when no listener moved the clock; otherwise, or when not looping, the run halts
    // at the end.
    if (mLoop && mCurrentTime == t) {
        if (loopedThisStep) {
            // Round the whole run without a frame boundary.
            stopWithLog("has no frame");
            mPointer = after;
            return false;
        }
        if (!(mTotalTime > 0)) {
            // A run of no time would loop for ever within one tick.
            stopWithLog("has no frame count");
            mPointer = after;
            return false;
        }
        loopedThisStep = true;
        // On the replay, a placement whose id matches the child already at that depth keeps that
        // child instead of making a new one.
        mReuseChildren = true;
        mPointer = mPointerHead + 2;
        mCurrentFrame = 0;
        // Keeps the overshoot; for example, a total of 2 s and a time of 2.05 leave 0.05.
        mCurrentTime -= mTotalTime;
        return true;
    }
    // The read position is left after the end, so further steps read nothing new until a seek or
    // restart.
    halt();
    mPointer = after;
    return false;
}

void TimelineMovie::place(std::uint32_t op, Reader& r, std::uint32_t generation, bool seeking) {
    lang::String name;
    // A named placement carries an extra string-index byte before the placement itself.
    if (op == cmdPlaceNamed) name = core::Assets::getString(r.u8());
    Placement p;
    readPlacement(r, p, true);

    Ref<DisplayObject> child;
    if (mReuseChildren && !seeking) {
        if (static_cast<std::int32_t>(p.depth) >= numChildren()) {
            mReuseChildren = false;
        } else {
            DisplayObject* candidate = getChildAt(static_cast<std::int32_t>(p.depth));
            // The depth holds a different id, so the old child is removed and a new one is made
            // below. If no children remain past that depth, reuse stops for the rest of the frame.
            if (static_cast<std::uint32_t>(candidate->numId()) != p.id) {
                candidate->removeFromParent(true);
                if (static_cast<std::int32_t>(p.depth) == numChildren()) mReuseChildren = false;
            } else {
                child = candidate;
            }
        }
    }
    const bool isNew = !child;
    if (isNew) {
        child = makeChild(p, touchable());
        // makeChild may run code that restarts this movie; the stale placement is then dropped.
        if (generation != mGeneration) return;
        // This movie or one of its ancestors, handed out because it had no parent: a cycle.
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(child.get()); container && container->contains(this))
            throw lang::Error("UNKNOWN OBJ");
    }
    // numId stores the placement id, which the reuse path compares on the next loop.
    child->setNumId(static_cast<std::int32_t>(p.id));
    applyPlacement(*child, p);
    // A reused child only gets the new placement; it is not added again or re-tinted.
    if (!isNew) return;

    // Tint is applied to new children only during playback, not while seeking.
    if (hasTint && !seeking) tintChild(*child);
    // A depth past the children appends.
    const std::int32_t depth = std::min(static_cast<std::int32_t>(std::min<std::uint32_t>(p.depth, 0x7FFFFFFF)), numChildren());
    switch (op) {
        case cmdReplaceObject: replaceChildAt(child, depth, true); break;
        case cmdPlaceNamed:
            addChildAt(child, depth);
            child->setName(name);
            // The shell hears of the named child only after it is in the list and named.
            ITimelineShell::current().onAddNamedObject(child.get());
            break;
        default: addChildAt(child, depth); break;
    }
}

void TimelineMovie::moveDepth(Reader& r) {
    Placement p;
    readPlacement(r, p, false);
    // Nothing at that depth: nothing to move.
    if (static_cast<std::int32_t>(p.depth) >= numChildren() || p.depth > 0x7FFFFFFF) return;
    DisplayObject* child = getChildAt(static_cast<std::int32_t>(p.depth));
    // Only the flagged parts of the matrix are written; the others keep their values.
    if (p.flags & (kFlagTranslate | kFlagScale | kFlagRotateSkew)) {
        host::geom::Matrix& m = child->transformationMatrixForUpdate();
        if (p.flags & kFlagTranslate) {
            m.tx = p.tx;
            m.ty = p.ty;
        }
        if (p.flags & kFlagScale) {
            m.a = p.a;
            m.d = p.d;
        }
        if (p.flags & kFlagRotateSkew) {
            m.b = p.b;
            m.c = p.c;
        }
    }
    if (p.flags & kFlagColor) {
        // Reuses the child's colour matrix filter, or takes one from the pool when it has none.
        auto* filter = dynamic_cast<engine::filters::ColorMatrixFilter*>(child->filter());
        if (!filter) {
            Ref<engine::filters::ColorMatrixFilter> fresh = engine::filters::ColorMatrixFilter::fromPool();
            child->setFilter(fresh);
            filter = fresh.get();
        }
        filter->setShaderColorMatrix(p.color[0], p.color[1], p.color[2], p.color[3], p.color[4], p.color[5],
                                     p.color[6], p.color[7]);
    } else if (p.flags & kFlagAlpha) {
        child->setAlpha(p.alpha);
    }
}

void TimelineMovie::startSound(Reader& r, bool play) {
    // Every field is read before the play check, so the reader stays aligned when the sound is
    // skipped.
    const std::uint32_t id = r.u16();
    const std::uint32_t loops = r.u16();
    const std::uint32_t group = r.u8();
    const std::uint32_t leftToLeft = r.u16();
    const std::uint32_t rightToRight = r.u16();
    if (!play) return;
    const auto& sounds = core::Assets::mSounds;
    // An id outside the asset list, or an asset that is not a Sound, plays nothing.
    Ref<host::media::Sound> sound = id < sounds.size() ? lang::as<host::media::Sound>(sounds[id]) : nullptr;
    if (!sound) return;
    if (!sSoundTrans) sSoundTrans = lang::make<host::media::SoundTransform>(1.0, 0.0);
    // Pan fields are in units of 1/32768; for example, 16384 gives 0.5.
    sSoundTrans->setLeftToLeft(leftToLeft / 32768.0);
    sSoundTrans->setRightToRight(rightToRight / 32768.0);
    const auto& volumes = core::Assets::mSoundGroupVolumes;
    // Group 0 and groups outside the volume table play at full group volume.
    const double groupVolume = group >= 1 && group < volumes.size() ? volumes[group] : 1.0;
    sSoundTrans->setVolume(ITimelineShell::current().globalVolume() * groupVolume);
    sound->play(0, static_cast<std::int32_t>(loops), sSoundTrans);
}

void TimelineMovie::soundByName(std::uint32_t op, Reader& r, bool play) {
    const lang::String soundName = core::Assets::getString(r.u8());
    // Only the variant form carries a variant-count byte.
    const std::uint32_t variants = op == cmdSoundVBR ? r.u8() : 0;
    const std::uint32_t hasGroup = r.u8();
    lang::String groupName;
    if (hasGroup) groupName = core::Assets::getString(r.u8());
    if (!play || soundName.isNull()) return;
    double volume = 1.0;
    if (hasGroup && !groupName.isNull()) {
        auto it = core::Assets::mSoundGroups.find(groupName.value());
        const auto& volumes = core::Assets::mSoundGroupVolumes;
        if (it != core::Assets::mSoundGroups.end() && it->second < volumes.size()) volume = volumes[it->second];
    }
    if (op == cmdSoundVBR) {
        // Rounds random × variants, giving 0 to variants inclusive; for example, 3 variants and a
        // random value of 0.9 give floor(3.2) = 3, so the name gets "3" appended.
        const auto variant = static_cast<std::int32_t>(std::floor(random01() * variants + 0.5));
        ITimelineShell::current().playSound(soundName.value() + std::to_string(variant), volume);
    } else {
        ITimelineShell::current().playSound(soundName.value(), volume);
    }
}

// --- seeking ---

bool TimelineMovie::frameMatches(const lang::Value& frame) const {
    // Matches either the current frame number or the current label.
    return looseEquals(frame, static_cast<double>(mCurrentFrame)) || looseEquals(frame, mCurrentLabel);
}

void TimelineMovie::seekToFrame(const lang::Value& frame) {
    // Already there: nothing runs, not even the frame's sounds.
    if (frameMatches(frame)) return;
    lang::KeepAlive keep(this);
    const std::uint32_t generation = ++mGeneration;
    mReuseChildren = false;
    // A string, an earlier frame or a non-number restarts from the definition's start on an empty
    // movie; a later number reads on from the current position.
    if (frame.isString() || frame.toNumber() < mCurrentFrame || !frame.isNumber()) {
        removeAllChildren();
        mPointer = mPointerHead + 2;
        mCurrentFrame = 0;
        mCurrentTime = 0;
    }
    Building building(mPointerHead);
    Reader r{mPointer, mPointerTail};
    // Sounds play only in the target frame, and only while the movie plays.
    const auto soundsNow = [&] {
        // mCurrentFrame + 1 because the operations being read belong to the frame that the next
        // show-frame operation enters.
        return mPlaying && (looseEquals(frame, static_cast<double>(mCurrentFrame + 1)) ||
                            looseEquals(frame, mCurrentLabel));
    };
    try {
        for (bool done = false; !done;) {
            const std::uint32_t op = r.u8();
            switch (op) {
                case cmdPlaceObject:
                case cmdReplaceObject:
                case cmdPlaceNamed:
                    place(op, r, generation, true);
                    if (generation != mGeneration) return;
                    break;
                case cmdStartSound: startSound(r, soundsNow()); break;
                case cmdSoundVBR:
                case cmdSoundLNG: soundByName(op, r, soundsNow()); break;
                case cmdLabelCallback:
                case cmdStop:
                // Seeking skips callbacks, stops and release; none of these carries operands.
                case cmdRelease: break;
                case cmdShowFrame:
                    ++mCurrentFrame;
                    // Stops right after the show-frame operation that makes the frame number or
                    // the label match.
                    done = frameMatches(frame);
                    break;
                case cmdEnd:
                    // The target was never reached, so the movie stops at the definition's end.
                    halt();
                    done = true;
                    break;
                default:
                    if (applySharedOp(op, r)) break;
                    throw lang::Error("[movie/seek] UNKNOWN opcode: " + std::to_string(op));
            }
        }
    } catch (const OutOfBytes&) {
        // The definition ends inside an operation: as at its end.
        halt();
        r.pos = mPointerTail;
    }
    mPointer = r.pos;
    // The clock is put at the start of the frame reached; for example, frame 5 at 10 fps gives
    // 0.4.
    mCurrentTime = (mCurrentFrame - 1) * mFrameDuration;
}

std::uint32_t TimelineMovie::getFramesPointer(const lang::Value& frame) {
    // Only scans operand sizes to find offsets; nothing is run or placed.
    Reader r{mPointerHead + 2, mPointerTail};
    std::int32_t count = 0;
    lang::String label;
    std::uint32_t frameStart = r.pos;
    Placement p;
    try {
        for (;;) {
            const std::uint32_t op = r.u8();
            switch (op) {
                // The name byte is skipped, then the rest reads like any other placement.
                case cmdPlaceNamed: r.skip(1); [[fallthrough]];
                case cmdPlaceObject:
                case cmdReplaceObject: readPlacement(r, p, true); break;
                case cmdMoveDepth: readPlacement(r, p, false); break;
                case cmdRemoveDepth: r.skip(2); break;
                case cmdLabel: label = core::Assets::getString(r.u8()); break;
                // 9 bytes: id 2, loops 2, group 1 and two pan fields of 2 each, as startSound
                // reads them.
                case cmdStartSound: r.skip(9); break;
                case cmdSoundVBR: {
                    // Name and variant count, then the group flag and an optional group name, as
                    // soundByName reads them.
                    r.skip(2);
                    if (r.u8()) r.skip(1);
                    break;
                }
                case cmdSoundLNG: {
                    r.skip(1);
                    if (r.u8()) r.skip(1);
                    break;
                }
                case cmdFPS:
                case cmdSlowFPS: r.skip(1); break;
                case cmdFPSRange: r.skip(2); break;
                case cmdLabelCallback:
                case cmdStop:
                case cmdRelease:
                case cmdTouchable:
                case cmdHide:
                case cmdShow: break;
                case cmdShowFrame:
                    // count is the number of show-frame operations already passed, so frames count
                    // from 0 here, and jumpToFrame passes frame - 1. A label matches by the last
                    // label seen.
                    if (looseEquals(frame, static_cast<double>(count)) || looseEquals(frame, label)) return frameStart;
                    ++count;
                    frameStart = r.pos;
                    break;
                // A frame not found resolves to the start of the last frame read.
                case cmdEnd: return frameStart;
                default: throw lang::Error("[jump] UNKNOWN opcode: " + std::to_string(op));
            }
        }
    } catch (const OutOfBytes&) {
        return frameStart;
    }
}

void TimelineMovie::jumpToFrame(std::int32_t frame, bool force) {
    // force re-runs the current frame.
    if (!force && frame == mCurrentFrame) return;
    lang::KeepAlive keep(this);
    ++mGeneration;
    auto it = mFrameToPointerCache.find(frame);
    if (it == mFrameToPointerCache.end())
        it = mFrameToPointerCache.emplace(frame, getFramesPointer(lang::Value(frame - 1))).first;
    mPointer = it->second;
    mCurrentLabel = nullptr;
    // One below, so the step's show-frame operation brings the movie onto the requested frame.
    mCurrentFrame = frame - 1;
    mCurrentTime = frame * mFrameDuration;
    // Only the target frame's own operations run after the jump, on a movie with no children.
    removeAllChildren();
    mReuseChildren = false;
    const std::uint32_t generation = mGeneration;
    const bool wasPlaying = mPlaying;
    mPlaying = true;
    updateFrame();
    // The stopped state comes back only if no callback restarted or seeked the movie during the
    // step.
    if (generation == mGeneration && !wasPlaying) mPlaying = false;
}

}  // namespace display

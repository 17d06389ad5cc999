/*
 * Implements the queue-driven touch pipeline: enqueue appends samples, advanceTime drains them in
 * passes, createOrUpdateTouch folds each sample into the lasting Touch of its id, and
 * processTouches hit-tests, reports hovers and dispatches one TouchEvent per pass. The static
 * stacks sUpdatedTouches and sHoveringTouchData are shared by every processor and by nested
 * passes; StackMark cuts each back to the length it had on entry, so a pass started from a hook or
 * listener works above the outer one. cancelTouches, and the deactivate listener through it, reuse
 * processTouches for their single pass.
 */
#include "engine/events/TouchProcessor.h"

#include <algorithm>

#include "engine/core/GameHooks.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchMarker.h"
#include "engine/events/TouchPhase.h"
#include "host/desktop/NativeApplication.h"
#include "host/events/Event.h"
#include "host/geom/Point.h"
#include "lang/Error.h"
#include "lang/Function.h"

namespace engine::events {

using lang::Ref;

std::vector<Ref<Touch>> TouchProcessor::sUpdatedTouches;
std::vector<TouchProcessor::HoverRecord> TouchProcessor::sHoveringTouchData;

namespace {

// Cuts a scratch stack back to its length at construction, also when a hook or listener throws,
// so that no Ref lingers in it.
template <class T>
class StackMark {
public:
    explicit StackMark(std::vector<T>& stack) noexcept : mStack(stack), mStart(stack.size()) {}
    ~StackMark() { cut(); }
    void cut() {
        // Entries below mStart belong to an outer pass and are kept.
        if (mStack.size() > mStart) mStack.erase(mStack.begin() + static_cast<std::ptrdiff_t>(mStart), mStack.end());
    }
    std::size_t start() const noexcept { return mStart; }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;

private:
    std::vector<T>& mStack;
    std::size_t mStart;
};

using lang::KeepAlive;

constexpr const char* kKeyDown = "keyDown";
constexpr const char* kKeyUp = "keyUp";
constexpr const char* kDeactivate = "deactivate";

}  // namespace

TouchProcessor::TouchProcessor(display::Stage* stage)
    : mStage(stage), mRoot(stage), mCurrentTouches(lang::make<TouchList>()) {
    if (!stage) lang::throwNullReference();
    mStage->addEventListener(kKeyDown, lang::Function::bind(this, &TouchProcessor::onKey));
    mStage->addEventListener(kKeyUp, lang::Function::bind(this, &TouchProcessor::onKey));
    monitorInterruptions(true);
}

TouchProcessor::~TouchProcessor() {
    // The stage and the application must not keep calling into a processor that is gone.
    if (!mDisposed) {
        monitorInterruptions(false);
        mStage->removeEventListener(kKeyDown, lang::Function::bind(this, &TouchProcessor::onKey));
        mStage->removeEventListener(kKeyUp, lang::Function::bind(this, &TouchProcessor::onKey));
    }
}

void TouchProcessor::dispose() {
    KeepAlive keep(this);
    // Set first, so the destructor does not unregister a second time.
    mDisposed = true;
    monitorInterruptions(false);
    mStage->removeEventListener(kKeyDown, lang::Function::bind(this, &TouchProcessor::onKey));
    mStage->removeEventListener(kKeyUp, lang::Function::bind(this, &TouchProcessor::onKey));
    if (mTouchMarker) mTouchMarker->dispose();
}

display::DisplayObject* TouchProcessor::root() const noexcept { return mRoot.get(); }

void TouchProcessor::setRoot(display::DisplayObject* value) { mRoot = value; }

display::Stage* TouchProcessor::stage() const noexcept { return mStage.get(); }

// --- queue ---

void TouchProcessor::enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    // With the head at the end (say head 3 of 3), the storage is emptied before the push, so the
    // vector does not grow across frames.
    if (queueEmpty()) clearQueue();
    mQueue.push_back(Sample{touchID, std::string(phase), globalX, globalY, pressure, width, height});
}

void TouchProcessor::clearQueue() noexcept {
    mQueue.clear();
    mQueueHead = 0;
}

void TouchProcessor::enqueueMouseLeftStage() {
    Touch* mouse = getCurrentTouch(0);
    // Only a hovering mouse counts; a pressed mouse or no mouse queues nothing.
    if (!mouse || mouse->phase() != TouchPhase::HOVER) return;

    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    const double left = mouse->globalX();
    const double right = stageWidth - left;
    const double top = mouse->globalY();
    const double bottom = stageHeight - top;
    // Stage 800 x 600, mouse at (790, 300): left 790, right 10, top 300, bottom 300, so right wins
    // and the sample goes to (801, 300).
    const double nearest = std::min(std::min(left, right), std::min(top, bottom));

    double exitX = mouse->globalX();
    double exitY = mouse->globalY();
    if (nearest == left) {
        exitX = -1.0;
    } else if (nearest == right) {
        exitX = stageWidth + 1.0;
    } else if (nearest == top) {
        exitY = -1.0;
    } else {
        exitY = stageHeight + 1.0;
    }
    enqueue(0, TouchPhase::HOVER, exitX, exitY, 1.0, 1.0, 1.0);
}

// --- frame processing ---

void TouchProcessor::advanceTime(double passedTime) {
    KeepAlive keep(this);
    // The clock moves first, so both tap expiry and the timestamps of this call's samples use the
    // new time.
    mElapsedTime += passedTime;
    StackMark<Ref<Touch>> updated(sUpdatedTouches);

    // Runs backwards so an erase does not skip the next entry; with multitapTime 0.3, a tap at 1.0
    // is dropped at 1.35.
    for (std::size_t i = mLastTaps.size(); i-- > 0;) {
        if (mElapsedTime - mLastTaps[i]->timestamp() > mMultitapTime) {
            mLastTaps.erase(mLastTaps.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    while (!queueEmpty()) {
        // Demoted before samples are taken; a touch that gets a sample in this pass has the phase
        // overwritten again.
        for (const Ref<Touch>& touch : mCurrentTouches->items) {
            if (touch->phase() == TouchPhase::BEGAN || touch->phase() == TouchPhase::MOVED) {
                touch->setPhase(TouchPhase::STATIONARY);
            }
        }

        // At most one sample per touch in a pass.
        const std::size_t begin = updated.start();
        // Stops at the first sample whose id this pass already holds: queue [0 began, 0 ended]
        // gives two passes.
        while (!queueEmpty() &&
               !containsTouchWithID(sUpdatedTouches, begin, sUpdatedTouches.size(), mQueue[mQueueHead].id)) {
            const Sample sample = std::move(mQueue[mQueueHead]);
            ++mQueueHead;
            // The sample is a local copy, so clearing the drained storage here does not touch it.
            if (queueEmpty()) clearQueue();
            sUpdatedTouches.push_back(createOrUpdateTouch(sample.id, sample.phase, sample.globalX, sample.globalY,
                                                          sample.pressure, sample.width, sample.height));
        }

        // Only this pass's slice is processed; entries below begin belong to an outer call.
        processTouches(sUpdatedTouches, begin, sUpdatedTouches.size(), mShiftDown, mCtrlDown);

        // Ended touches leave the list only after dispatch, so this pass's listeners still find
        // them in the event.
        std::vector<Ref<Touch>>& current = mCurrentTouches->items;
        for (std::size_t i = current.size(); i-- > 0;) {
            if (current[i]->phase() == TouchPhase::ENDED) current.erase(current.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Emptying the slice lets the next pass start again at updated.start().
        updated.cut();
    }
}

void TouchProcessor::processTouches(const std::vector<Ref<Touch>>& touches, std::size_t begin, std::size_t end,
                                    bool shiftDown, bool ctrlDown) {
    KeepAlive keep(this);
    // This call's hover records lie above hovering.start().
    StackMark<HoverRecord> hovering(sHoveringTouchData);
    // The event carries mCurrentTouches itself, so changes made during dispatch show in it.
    const Ref<TouchEvent> event = lang::make<TouchEvent>(TouchEvent::TOUCH, mCurrentTouches, shiftDown, ctrlDown);

    // The entries [begin, end) stay in place: nested passes append above them and cut back.
    for (std::size_t i = begin; i < end; ++i) {
        // A copy, not a reference: a nested pass may grow sUpdatedTouches and move its storage.
        const Ref<Touch> touch = touches[i];
        if (touch->phase() == TouchPhase::BEGAN) {
            core::GameHooks::current().onMouseDown();
        } else if (touch->phase() == TouchPhase::ENDED) {
            core::GameHooks::current().onMouseUp(touch->target());
        }

        const bool hover = touch->phase() == TouchPhase::HOVER;
        if (hover && touch->target()) {
            // Captured before setTarget below gives the touch a new target and chain; the record
            // keeps the old chain object.
            sHoveringTouchData.push_back(HoverRecord{touch, touch->target(), touch->sharedBubbleChain()});
        }
        if (hover || touch->phase() == TouchPhase::BEGAN) {
            const host::geom::Point point(touch->globalX(), touch->globalY());
            // Only hovering and beginning touches are re-targeted; moved, stationary and ended
            // touches keep the target set when they began.
            touch->setTarget(mRoot->hitTest(point, true));
        }
    }

    // Fixed here, so records appended by nested passes are left to those passes.
    const std::size_t hoverEnd = sHoveringTouchData.size();
    for (std::size_t i = hovering.start(); i < hoverEnd; ++i) {
        // Copies: a nested pass may grow (and move) the records meanwhile.
        const HoverRecord record = sHoveringTouchData[i];
        display::DisplayObject* newTarget = record.touch->target();
        // Called for every hovering touch with a target, whether or not it changed.
        if (newTarget) core::GameHooks::current().onHover(*newTarget);
        // Only on a change: moving from A to B sends the event along A's old chain here and along
        // B's chain in the loop below.
        if (newTarget != record.target.get()) event->dispatch(record.bubbleChain->items);
    }

    for (std::size_t i = begin; i < end; ++i) {
        const Ref<Touch> touch = touches[i];
        // Dispatchers already reached through a hover exit are skipped by the event's visited
        // list.
        touch->dispatchEvent(event.get());
    }
}

void TouchProcessor::cancelTouches() {
    KeepAlive keep(this);
    std::vector<Ref<Touch>>& current = mCurrentTouches->items;
    // Hovering and already ended touches keep their phase but still take part in the pass below.
    if (!current.empty()) {
        for (const Ref<Touch>& touch : current) {
            const std::string& phase = touch->phase();
            if (phase == TouchPhase::BEGAN || phase == TouchPhase::MOVED || phase == TouchPhase::STATIONARY) {
                // A began touch becomes ended and cancelled; a hover touch stays hover.
                touch->setPhase(TouchPhase::ENDED);
                touch->setCancelled(true);
            }
        }
        // The pass works on its own copy of the list: listeners may cancel again meanwhile.
        StackMark<Ref<Touch>> cancelled(sUpdatedTouches);
        sUpdatedTouches.insert(sUpdatedTouches.end(), current.begin(), current.end());
        processTouches(sUpdatedTouches, cancelled.start(), sUpdatedTouches.size(), mShiftDown, mCtrlDown);
    }
    // Runs after the pass, dropping touches of every phase and any samples queued while it ran.
    mCurrentTouches->items.clear();
    clearQueue();
}

// --- touches ---

Ref<Touch> TouchProcessor::createOrUpdateTouch(std::int32_t touchID, std::string_view phase, double globalX,
                                               double globalY, double pressure, double width, double height) {
    // Wrapped in a Ref at once so the touch stays held while its fields change.
    Ref<Touch> touch(getCurrentTouch(touchID));
    if (!touch) {
        touch = lang::make<Touch>(touchID);
        addCurrentTouch(touch);
    }
    touch->setGlobalX(globalX);
    touch->setGlobalY(globalY);
    touch->setPhase(phase);
    // The timestamp is the processor clock, not a native time.
    touch->setTimestamp(mElapsedTime);
    touch->setPressure(pressure);
    touch->setWidth(width);
    touch->setHeight(height);
    // Runs after the new position is stored, since the tap distance is measured from it.
    if (phase == TouchPhase::BEGAN) updateTapCount(touch.get());
    return touch;
}

void TouchProcessor::updateTapCount(Touch* touch) {
    // Squared distances avoid a square root: with 25, a tap at dx 15, dy 20 gives 625 and still
    // counts.
    const double maxSqDist = mMultitapDistance * mMultitapDistance;
    std::size_t found = mLastTaps.size();
    for (std::size_t i = 0; i < mLastTaps.size(); ++i) {
        const double dx = mLastTaps[i]->globalX() - touch->globalX();
        const double dy = mLastTaps[i]->globalY() - touch->globalY();
        if (dx * dx + dy * dy <= maxSqDist) {
            // The first close tap in list order wins.
            found = i;
            break;
        }
    }
    if (found < mLastTaps.size()) {
        touch->setTapCount(mLastTaps[found]->tapCount() + 1);
        // The matched tap is replaced by this one, so the series continues from the newest
        // position.
        mLastTaps.erase(mLastTaps.begin() + static_cast<std::ptrdiff_t>(found));
    } else {
        touch->setTapCount(1);
    }
    // A clone freezes position and timestamp, so later movement of the live touch neither shifts
    // the tap nor delays its expiry.
    mLastTaps.push_back(touch->clone());
}

void TouchProcessor::addCurrentTouch(const Ref<Touch>& touch) {
    // Held by its own Ref in case the argument refers to an entry erased below.
    const Ref<Touch> keep = touch;
    std::vector<Ref<Touch>>& current = mCurrentTouches->items;
    // Removes every entry with the same id, so each id appears once.
    for (std::size_t i = current.size(); i-- > 0;) {
        if (current[i]->id() == keep->id()) current.erase(current.begin() + static_cast<std::ptrdiff_t>(i));
    }
    current.push_back(keep);
}

// A raw pointer, valid only while the list or another Ref holds the touch.
Touch* TouchProcessor::getCurrentTouch(std::int32_t touchID) const {
    for (const Ref<Touch>& touch : mCurrentTouches->items) {
        if (touch->id() == touchID) return touch.get();
    }
    return nullptr;
}

bool TouchProcessor::containsTouchWithID(const std::vector<Ref<Touch>>& touches, std::size_t begin,
                                         std::size_t end, std::int32_t touchID) {
    for (std::size_t i = begin; i < end; ++i) {
        if (touches[i]->id() == touchID) return true;
    }
    return false;
}

// --- marker, keys, interruptions ---

void TouchProcessor::setSimulateMultitouch(bool value) {
    // Asking for the current state does nothing.
    if (value == simulateMultitouch()) return;
    if (value) {
        mTouchMarker = lang::make<TouchMarker>();
        // Added last, so it sits above every child already on the stage.
        mTouchMarker->setVisible(false);
        mStage->addChild(mTouchMarker);
    } else {
        // Moved out first, so simulateMultitouch reads false while the marker is removed.
        const Ref<TouchMarker> marker = std::move(mTouchMarker);
        marker->removeFromParent(true);
    }
}

void TouchProcessor::onKey(Event*) {
    // Modifier keys are not tracked: every touch event reports shift and control as up.
}

void TouchProcessor::monitorInterruptions(bool enable) {
    // Any exception from the application object is swallowed below.
    try {
        const Ref<host::desktop::NativeApplication>& application = host::desktop::NativeApplication::nativeApplication();
        // The same binding is used to add and to remove.
        const lang::Function listener = lang::Function::bind(this, &TouchProcessor::onInterruption);
        if (enable) {
            application->addEventListener(kDeactivate, listener, false, 0, true);
        } else {
            application->removeEventListener(kDeactivate, listener);
        }
    } catch (...) {
        // Without the application object there is simply no watch.
    }
}

// Deactivation ends every touch that is down, as a cancel.
void TouchProcessor::onInterruption(host::events::Event*) { cancelTouches(); }

}  // namespace engine::events

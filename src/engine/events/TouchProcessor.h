#pragma once
// Turns native touch and mouse samples into Touch records and delivers them to the display tree
// as "touch" events, once per frame.
//
// - enqueue stores a sample only; advanceTime (first thing in a frame's update) processes the
//   queue in passes that hold at most one sample per touch, so a "began" and an "ended" of one
//   touch queued in the same frame reach the listeners one after the other. Samples queued by
//   hooks or listeners during a pass are handled in a later pass of the same call.
// - Each pass: touches that got no sample go from "began"/"moved" to "stationary"; hovering and
//   beginning touches are hit-tested against the root; the object a hovering pointer left gets
//   the event along its old chain; then every updated touch's chain gets the one event of the
//   pass. The game shell hears of every touch that begins or ends (GameHooks), and the native
//   cursor follows the `cursor` name of the object under a hovering pointer.
// - Quick taps (within multitapTime seconds and multitapDistance points of the previous tap of
//   a series) count up tapCount.
// - cancelTouches ends every touch that is down (cancelled), runs one pass over all current
//   touches, and forgets them and every queued sample. Deactivation of the application cancels.
// - Re-entrancy: hooks and listeners may enqueue, cancel touches, change the tree or drop the
//   objects involved; the pass holds what it works on by Ref, so nothing dangles.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/Touch.h"
#include "engine/events/TouchList.h"
#include "lang/Object.h"

namespace host::events {
class Event;
}
namespace engine::display {
class DisplayObject;
class Stage;
}  // namespace engine::display

namespace engine::events {

class Event;
class TouchMarker;

class TouchProcessor : public lang::Object {
public:
    explicit TouchProcessor(display::Stage* stage);
    ~TouchProcessor() override;
    TouchProcessor(const TouchProcessor&) = delete;
    TouchProcessor& operator=(const TouchProcessor&) = delete;

    // Stops watching for deactivation, leaves the stage's key events, disposes the marker.
    virtual void dispose();
    // Advances the processor clock and processes every queued sample.
    virtual void advanceTime(double passedTime);
    // Queues a sample (processed after every sample queued before it).
    void enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY, double pressure = 1.0,
                 double width = 1.0, double height = 1.0);
    // When the mouse (touch 0) hovers, queues a hover sample one point beyond the nearest stage
    // edge (ties: left, right, top, bottom).
    void enqueueMouseLeftStage();
    void cancelTouches();

    double multitapTime() const noexcept { return mMultitapTime; }
    void setMultitapTime(double value) noexcept { mMultitapTime = value; }
    double multitapDistance() const noexcept { return mMultitapDistance; }
    void setMultitapDistance(double value) noexcept { mMultitapDistance = value; }

    bool simulateMultitouch() const noexcept { return static_cast<bool>(mTouchMarker); }
    // True adds an invisible marker on top of the stage's children; false removes and disposes it.
    void setSimulateMultitouch(bool value);

    // The object hit-tested for new touches (the stage by default).
    display::DisplayObject* root() const noexcept;
    void setRoot(display::DisplayObject* value);
    display::Stage* stage() const noexcept;
    std::int32_t numCurrentTouches() const noexcept { return static_cast<std::int32_t>(mCurrentTouches->items.size()); }
    // The current touch with that id, or null.
    Touch* getCurrentTouch(std::int32_t touchID) const;

protected:
    // One pass over touches[begin, end): hooks, hit tests, cursor, hover exits, dispatch.
    void processTouches(const std::vector<lang::Ref<Touch>>& touches, std::size_t begin, std::size_t end,
                        bool shiftDown, bool ctrlDown);
    lang::Ref<Touch> createOrUpdateTouch(std::int32_t touchID, std::string_view phase, double globalX,
                                         double globalY, double pressure, double width, double height);
    void updateTapCount(Touch* touch);
    void addCurrentTouch(const lang::Ref<Touch>& touch);
    static bool containsTouchWithID(const std::vector<lang::Ref<Touch>>& touches, std::size_t begin,
                                    std::size_t end, std::int32_t touchID);

private:
    struct Sample {
        std::int32_t id;
        std::string phase;
        double globalX, globalY, pressure, width, height;
    };
    struct HoverRecord {
        lang::Ref<Touch> touch;
        lang::Ref<display::DisplayObject> target;
        lang::Ref<Touch::BubbleChain> bubbleChain;
    };

    void onKey(Event* event);
    void monitorInterruptions(bool enable);
    void onInterruption(host::events::Event* event);
    bool queueEmpty() const noexcept { return mQueueHead >= mQueue.size(); }
    void clearQueue() noexcept;

    double mMultitapTime = 0.3;
    double mMultitapDistance = 25.0;
    std::vector<lang::Ref<Touch>> mLastTaps;
    lang::Ref<display::Stage> mStage;
    lang::Ref<display::DisplayObject> mRoot;
    double mElapsedTime = 0.0;
    lang::Ref<TouchMarker> mTouchMarker;
    bool mShiftDown = false;
    bool mCtrlDown = false;
    // Oldest first from mQueueHead on; the storage is reused once drained.
    std::vector<Sample> mQueue;
    std::size_t mQueueHead = 0;
    lang::Ref<TouchList> mCurrentTouches;
    bool mDisposed = false;

    // Both used as stacks: a pass started from inside another appends above it and cuts back.
    static std::vector<lang::Ref<Touch>> sUpdatedTouches;
    static std::vector<HoverRecord> sHoveringTouchData;
};

}  // namespace engine::events

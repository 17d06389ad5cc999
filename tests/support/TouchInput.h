#pragma once
// Touch-sample builders for the engine's touch processor, the engine-side twin of Input.h: the
// samples of a gesture, queued as the engine queues native input, for the next advanceTime.
//
//   tap(processor, id, x, y)                 "began" then "ended" at one point
//   drag(processor, id, x0, y0, x1, y1, n)   "began" at the start, n "moved" in equal steps,
//                                            "ended" at the end
//   hover(processor, x, y)                   a "hover" of the mouse (touch 0)

#include <cstdint>

#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"

namespace km2test {

inline void tap(engine::events::TouchProcessor& processor, std::int32_t id, double x, double y) {
    processor.enqueue(id, engine::events::TouchPhase::BEGAN, x, y);
    processor.enqueue(id, engine::events::TouchPhase::ENDED, x, y);
}

inline void drag(engine::events::TouchProcessor& processor, std::int32_t id, double x0, double y0, double x1,
                 double y1, int moves = 1) {
    processor.enqueue(id, engine::events::TouchPhase::BEGAN, x0, y0);
    for (int i = 1; i <= moves; ++i) {
        const double t = static_cast<double>(i) / moves;
        processor.enqueue(id, engine::events::TouchPhase::MOVED, i == moves ? x1 : x0 + (x1 - x0) * t,
                          i == moves ? y1 : y0 + (y1 - y0) * t);
    }
    processor.enqueue(id, engine::events::TouchPhase::ENDED, x1, y1);
}

inline void hover(engine::events::TouchProcessor& processor, double x, double y) {
    processor.enqueue(0, engine::events::TouchPhase::HOVER, x, y);
}

}  // namespace km2test

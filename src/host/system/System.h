#pragma once
// The runtime's system controls that the application calls: pausing and resuming the whole
// application (frames, timers and sound output of the current runtime stop; see
// Runtime::setPaused), and the garbage-collection hints, which have nothing to do here since
// memory is freed when its last reference goes.

namespace host::system {

class System {
public:
    System() = delete;

    // Pauses the current runtime; nothing without one.
    static void pause();
    // Resumes it; nothing without one or when it is not paused.
    static void resume();
    // Hints that a collection may run now; no effect.
    static void pauseForGCIfCollectionImminent(double imminence = 0.75);
};

}  // namespace host::system

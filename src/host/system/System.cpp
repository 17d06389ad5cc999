/*
 * Forwards pause and resume to the current runtime and does nothing without one; the GC hint is
 * ignored.
 */
#include "host/system/System.h"

#include "host/Runtime.h"

namespace host::system {

void System::pause() {
    if (Runtime* runtime = Runtime::current()) runtime->setPaused(true);
}

void System::resume() {
    if (Runtime* runtime = Runtime::current()) runtime->setPaused(false);
}

void System::pauseForGCIfCollectionImminent(double) {}


}  // namespace host::system

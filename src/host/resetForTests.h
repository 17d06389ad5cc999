#pragma once
// Puts every static of this layer back to its start value: the trace sink, the current runtime, the
// default GPU device, the application object, pointer, touch and system settings, the font
// directory, the sound mixer's master, the registered extensions and script classes, the
// application and storage directories, the platform services and the system log sink. Test
// harnesses call each layer's resetForTests from lang up, before and after every test, and the
// benchmarks' support when it takes a game down.

namespace host {

void resetForTests();

}  // namespace host

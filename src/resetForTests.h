#pragma once
// Puts every static of the game layer back to its start value: the progress record, the
// shell's global state, the pictures that come with the application, the level data registry,
// the timeline pools and shell, the on-screen debug log and the log outputs. Test harnesses
// call each layer's resetForTests from lang up, before and after every test, and the
// benchmarks' support when it takes a game down.

namespace game {

void resetForTests();

}  // namespace game

#pragma once
// Puts every static of this layer back to its start value: the current instance and its stage and
// juggler, the game hooks, the object pools, the blend-mode and easing tables, the bitmap fonts,
// the bubble chains, the system state and the render-batch and touch-marker factories. Test
// harnesses call each layer's resetForTests from lang up, before and after every test, and the
// benchmarks' support when it takes a game down.

namespace engine {

void resetForTests();

}  // namespace engine

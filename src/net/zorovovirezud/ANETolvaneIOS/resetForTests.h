#pragma once
// Puts every static of the extension layer back to its start value: the facade's context and
// signals, and the native side's handler. Test harnesses call each layer's resetForTests from lang
// up, before and after every test, and the benchmarks' support when it takes a game down.

namespace net::zorovovirezud::ANETolvaneIOS {

void resetForTests();

}  // namespace net::zorovovirezud::ANETolvaneIOS

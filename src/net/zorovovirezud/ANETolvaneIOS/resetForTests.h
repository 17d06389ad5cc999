#pragma once
// Puts every static of the extension layer back to its start value: the facade's context and
// signals, and the native side's handler. Test harnesses call each layer's resetForTests from
// lang up, before and after every test; nothing else calls it.

namespace net::zorovovirezud::ANETolvaneIOS {

void resetForTests();

}  // namespace net::zorovovirezud::ANETolvaneIOS

#include "net/zorovovirezud/ANETolvaneIOS/resetForTests.h"

#include "native/GameCenterExtension.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"

namespace net::zorovovirezud::ANETolvaneIOS {

void resetForTests() {
    // The facade first: disposing its context is the last call the native side sees.
    GameCenter::reset();
    native::GameCenterExtension::reset();
}

}  // namespace net::zorovovirezud::ANETolvaneIOS

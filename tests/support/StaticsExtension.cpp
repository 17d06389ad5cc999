// resetStatics of the test binaries whose highest layer is extension: the resetForTests of every
// layer they link, from lang up (Statics.h).
#include "lang/resetForTests.h"
#include "host/resetForTests.h"
#include "net/zorovovirezud/ANETolvaneIOS/resetForTests.h"
#include "support/Statics.h"

namespace km2test {

void resetStatics() {
    lang::resetForTests();
    host::resetForTests();
    net::zorovovirezud::ANETolvaneIOS::resetForTests();
}

}  // namespace km2test

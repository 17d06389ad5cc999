// resetStatics of the test binaries whose highest layer is game: the resetForTests of every
// layer they link, from lang up (Statics.h).
#include "lang/resetForTests.h"
#include "host/resetForTests.h"
#include "engine/resetForTests.h"
#include "net/zorovovirezud/ANETolvaneIOS/resetForTests.h"
#include "resetForTests.h"
#include "support/Statics.h"

namespace km2test {

void resetStatics() {
    lang::resetForTests();
    host::resetForTests();
    engine::resetForTests();
    net::zorovovirezud::ANETolvaneIOS::resetForTests();
    game::resetForTests();
}

}  // namespace km2test

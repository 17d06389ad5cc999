// resetStatics of the test binaries whose highest layer is lang: the resetForTests of every
// layer they link, from lang up (Statics.h).
#include "lang/resetForTests.h"
#include "support/Statics.h"

namespace km2test {

void resetStatics() {
    lang::resetForTests();
}

}  // namespace km2test

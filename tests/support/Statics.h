#pragma once
// Clean statics for every test. Each layer's resetForTests puts that layer's statics back to
// their start values; resetStatics calls them from lang up to the highest layer this test binary
// links. The harness's main (TestMain.cpp) calls it before every test starts and after it ends,
// and fixtures that make and drop engines call it too. A few tests also reset one class's
// statics by hand in the middle of a test (docs/ARCHITECTURE.md lists them).

namespace km2test {

// Defined once per test binary, by the Statics file of its highest layer (StaticsLang.cpp ...).
void resetStatics();

}  // namespace km2test

#include "support/GameWalk.h"

#include <gtest/gtest.h>

namespace km2test {

void GameWalk::walkPantry1() { FAIL() << "walkPantry1: not walked yet"; }
void GameWalk::walkPantry2() { FAIL() << "walkPantry2: not walked yet"; }
void GameWalk::walkPantry3() { FAIL() << "walkPantry3: not walked yet"; }
void GameWalk::walkPantry4() { FAIL() << "walkPantry4: not walked yet"; }
void GameWalk::walkPantry5() { FAIL() << "walkPantry5: not walked yet"; }
void GameWalk::walkPantry6() { FAIL() << "walkPantry6: not walked yet"; }
void GameWalk::walkPantry7() { FAIL() << "walkPantry7: not walked yet"; }
void GameWalk::walkPantry8() { FAIL() << "walkPantry8: not walked yet"; }
void GameWalk::walkPantry9() { FAIL() << "walkPantry9: not walked yet"; }
void GameWalk::walkPantry10() { FAIL() << "walkPantry10: not walked yet"; }

}  // namespace km2test

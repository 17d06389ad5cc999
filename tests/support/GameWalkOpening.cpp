#include "support/GameWalk.h"

#include <gtest/gtest.h>

namespace km2test {

void GameWalk::walkLogo() { FAIL() << "walkLogo: not walked yet"; }
void GameWalk::walkIntro() { FAIL() << "walkIntro: not walked yet"; }
void GameWalk::walkPoklopFirst() { FAIL() << "walkPoklopFirst: not walked yet"; }
void GameWalk::walkSnekoun() { FAIL() << "walkSnekoun: not walked yet"; }
void GameWalk::walkPoklopBack() { FAIL() << "walkPoklopBack: not walked yet"; }
void GameWalk::walkSopouch() { FAIL() << "walkSopouch: not walked yet"; }

}  // namespace km2test

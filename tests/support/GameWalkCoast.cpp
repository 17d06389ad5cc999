#include "support/GameWalk.h"

#include <gtest/gtest.h>

namespace km2test {

void GameWalk::walkBudoar() { FAIL() << "walkBudoar: not walked yet"; }
void GameWalk::walkPoklopDeparture() { FAIL() << "walkPoklopDeparture: not walked yet"; }
void GameWalk::walkPlanina() { FAIL() << "walkPlanina: not walked yet"; }
void GameWalk::walkLesFirst() { FAIL() << "walkLesFirst: not walked yet"; }
void GameWalk::walkNora() { FAIL() << "walkNora: not walked yet"; }
void GameWalk::walkLesBack() { FAIL() << "walkLesBack: not walked yet"; }
void GameWalk::walkMajakFirst() { FAIL() << "walkMajakFirst: not walked yet"; }
void GameWalk::walkTuleni() { FAIL() << "walkTuleni: not walked yet"; }
void GameWalk::walkMajakBack() { FAIL() << "walkMajakBack: not walked yet"; }
void GameWalk::walkKonec() { FAIL() << "walkKonec: not walked yet"; }

}  // namespace km2test

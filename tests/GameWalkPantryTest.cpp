// Part of the whole-game walk played from its own start, with the tables it expects.

#include <gtest/gtest.h>

#include "support/GameWalk.h"

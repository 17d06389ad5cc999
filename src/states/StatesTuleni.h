#pragma once
// Puzzle state of the seals that outlives a visit (shared with the lighthouse).

#include <cstdint>

#include "lang/Object.h"

namespace states {

class StatesTuleni : public lang::Object {
public:
    StatesTuleni() { reset(); }

    void reset() {
        balonek = 1;
        vidle = 1;
        fukNavic = 0;
    }

    std::int32_t balonek;
    std::int32_t vidle;
    std::int32_t fukNavic;
};

}  // namespace states

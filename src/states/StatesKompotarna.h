#pragma once
// Puzzle state shared by the pantry, the sewer and the machine room.

#include <cstdint>

#include "lang/Object.h"

namespace states {

class StatesKompotarna : public lang::Object {
public:
    StatesKompotarna() { reset(); }

    void reset() {
        poklop = false;
        rozdvojka = 0;
        baterka = false;
        vodaZavrena = false;
        poklop2 = false;
        ufonOpravuje = false;
    }

    bool poklop;
    std::int32_t rozdvojka;
    bool baterka;
    bool vodaZavrena;
    bool poklop2;
    bool ufonOpravuje;
};

}  // namespace states

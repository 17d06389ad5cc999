#pragma once
// Puzzle state of the lighthouse that outlives a visit: shared by the lighthouse and the seals,
// between which the gnome walks. Reset by the scenes on entries from elsewhere.

#include <cstdint>

#include "lang/Object.h"

namespace states {

class StatesMajak : public lang::Object {
public:
    StatesMajak() { reset(); }

    void reset() {
        balonek = 1;
        natankoval = false;
        napity = false;
        nasaty = 0;
        konev = 1;
    }

    std::int32_t balonek;
    bool natankoval;
    bool napity;
    std::int32_t nasaty;
    std::int32_t konev;
};

}  // namespace states

#pragma once
// A copy of `str` that shares no storage with a larger string it was cut from; the font and atlas
// parsers apply it to names read from their XML. A null string gives "null", as the language's
// "_" + str did.

#include <string>

#include "lang/String.h"

namespace engine::utils {

std::string cleanMasterString(const lang::String& str);

}  // namespace engine::utils

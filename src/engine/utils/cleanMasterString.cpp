#include "engine/utils/cleanMasterString.h"

namespace engine::utils {

// std::string never shares storage, so a copy is already detached.
std::string cleanMasterString(const lang::String& str) { return str.str(); }

}  // namespace engine::utils

#pragma once
// Byte order names of the runtime. The constants are named after their values because glibc's
// <endian.h> defines BIG_ENDIAN and LITTLE_ENDIAN as macros.

#include <string_view>

namespace host::utils {

struct Endian {
    static constexpr std::string_view bigEndian = "bigEndian";
    static constexpr std::string_view littleEndian = "littleEndian";
};

}  // namespace host::utils

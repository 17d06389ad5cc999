#pragma once
// Names of the compression formats ByteArray::compress and uncompress accept: "zlib" (the zlib
// stream format with header and checksum) and "deflate" (raw deflate data without either).

#include <string_view>

namespace host::utils {

struct CompressionAlgorithm {
    static constexpr std::string_view zlib = "zlib";
    static constexpr std::string_view deflate = "deflate";
};

}  // namespace host::utils

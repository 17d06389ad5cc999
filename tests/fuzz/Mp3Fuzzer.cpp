// Fuzz target: the MPEG audio decoder, as the loader hands it a level's compressed sounds. Bytes
// with no frame give a reason and no data; nothing reads past the input or expands without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/media/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto sound = host::media::Mp3Decoder::decode(data, size, &error);
    (void)sound;
    return 0;
}

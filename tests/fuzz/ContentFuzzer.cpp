// Fuzz target: the platform decoder of images and movie files (PNG, JPEG, the movie container
// plain or compressed), as a level's texture and movie commands hand it their bytes. Damage must
// end in a lang::Error, never in a read past the input or a hang.

#include <cstddef>
#include <cstdint>

#include "host/display/ContentDecoder.h"
#include "host/trace.h"
#include "lang/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (host::setTraceSink([](const std::string&) {}), true);
    (void)quiet;
    try {
        auto content = host::display::ContentDecoder::decode({data, size});
        (void)content;
    } catch (const lang::Error&) {
    }
    return 0;
}

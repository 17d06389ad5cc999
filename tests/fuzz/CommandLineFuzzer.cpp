// Fuzz target: the command line of kelpmoor2. The input is the argument list after the program
// name, the arguments separated by NUL bytes. Whatever it holds, the parser either refuses it
// with a reason or gives options within their bounds: a window of 32 to 8192 on each side, frame
// counts from 1 (or none), the platform services "local" or "none", not full screen and headless
// at once.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

void check(bool ok) {
    if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\0') {
            if (i > start || i < size) args.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }

    app::CommandLine::Options options;
    std::string error;
    const bool accepted = app::CommandLine::parse(args, options, error);
    if (!accepted) {
        check(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    check(options.width >= 32 && options.width <= 8192 && options.height >= 32 && options.height <= 8192);
    check(options.frames == -1 || options.frames >= 1);
    check(options.loseContextAfter == -1 || options.loseContextAfter >= 1);
    check(options.services == "local" || options.services == "none");
    check(!(options.fullscreen && options.headless));
    return 0;
}

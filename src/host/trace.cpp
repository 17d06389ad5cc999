#include "host/trace.h"

#include <cstdio>
#include <utility>

namespace host {

namespace {
TraceSink& sink() {
    static TraceSink s;
    return s;
}
}  // namespace

void trace(const std::string& line) {
    TraceSink& s = sink();
    if (s) {
        try {
            s(line);
        } catch (...) {
            // A broken sink must not turn a diagnostic into a failure of the caller.
        }
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

TraceSink setTraceSink(TraceSink s) {
    return std::exchange(sink(), std::move(s));
}

}  // namespace host

/*
 * Sends each log line to a replaceable sink held in a function-local static, or to standard error
 * when the sink is empty.
 */
#include "host/platform/systemLog.h"

#include <cstdio>
#include <utility>

namespace host::platform {

namespace {
SystemLogSink& sink() {
    static SystemLogSink s;
    return s;
}
}  // namespace

void systemLog(const std::string& line) {
    if (sink()) {
        // An exception from the sink is swallowed, so logging never throws and that line is lost.
        try {
            sink()(line);
        } catch (...) {
        }
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

SystemLogSink setSystemLogSink(SystemLogSink s) {
    return std::exchange(sink(), std::move(s));
}

}  // namespace host::platform

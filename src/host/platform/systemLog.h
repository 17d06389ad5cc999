#pragma once
// The platform's system log, where native code writes its diagnostics: one line per call, to
// the standard error stream unless a sink has been set (tests).

#include <functional>
#include <string>

namespace host::platform {

using SystemLogSink = std::function<void(const std::string& line)>;

void systemLog(const std::string& line);
// Replaces the sink and returns the previous one; an empty sink means standard error.
SystemLogSink setSystemLogSink(SystemLogSink sink);

}  // namespace host::platform

#pragma once
// Captured log output of the game's log function: what reaches the on-screen debug log (a clear
// shows as "<clear>") and the bytes written to the debug log file, while it lives; then the
// previous outputs are put back. The trace lines of log are captured by TraceCapture.

#include <string>
#include <vector>

#include "log.h"

namespace km2test {

class LogCapture {
public:
    LogCapture()
        : previous_(game::setLogOutputs({
              [this](const std::string& text) { screen.push_back(text); },
              [this] { screen.push_back("<clear>"); },
              [this](const std::string& bytes) { file += bytes; },
          })) {}
    ~LogCapture() { game::setLogOutputs(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> screen;
    std::string file;

private:
    game::LogOutputs previous_;
};

}  // namespace km2test

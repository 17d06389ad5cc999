#pragma once
// Captured trace output: collects the lines written with host::trace while it lives, then puts
// the previous sink back. Captures nest; the headless fixtures hold one.

#include <string>
#include <vector>

#include "host/trace.h"

namespace km2test {

class TraceCapture {
public:
    TraceCapture() : previous_(host::setTraceSink([this](const std::string& line) { lines_.push_back(line); })) {}
    ~TraceCapture() { host::setTraceSink(std::move(previous_)); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::vector<std::string>& lines() const noexcept { return lines_; }
    // All lines, each followed by a line feed.
    std::string text() const {
        std::string t;
        for (const auto& l : lines_) t += l + '\n';
        return t;
    }
    void clear() { lines_.clear(); }
    // Captures again after something (a reset of the statics) replaced the sink.
    void attach() { host::setTraceSink([this](const std::string& line) { lines_.push_back(line); }); }

private:
    std::vector<std::string> lines_;
    host::TraceSink previous_;
};

}  // namespace km2test

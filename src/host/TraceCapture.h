#pragma once
// Collects the trace output while it lives (tests), then puts the previous sink back.

#include <string>
#include <vector>

#include "host/trace.h"

namespace host {

class TraceCapture {
public:
    TraceCapture() : previous_(setTraceSink([this](const std::string& line) { lines_.push_back(line); })) {}
    ~TraceCapture() { setTraceSink(std::move(previous_)); }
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

private:
    std::vector<std::string> lines_;
    TraceSink previous_;
};

}  // namespace host

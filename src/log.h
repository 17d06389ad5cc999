#pragma once
// The game's logging function. A non-empty text becomes the line "[" + milliseconds since start +
// "] " + text (only "]" without the blank when the text itself begins with "["); "[LOG]" and that
// line go to the trace output, the line and "\r\n" in ISO-8859-1 to the debug log file when one is
// open, and the text to the on-screen debug log when it exists. A null or empty text clears the
// on-screen debug log instead. It raises nothing.

#include <functional>
#include <string>

#include "lang/String.h"

namespace game {

void log(const lang::String& messages = nullptr);

// Where log lines go besides the trace output. The debug log installs these when its on-screen
// text and its log file exist; an empty function means "does not exist".
struct LogOutputs {
    // Adds a text to the on-screen debug log.
    std::function<void(const std::string& text)> screenLine;
    // Clears the on-screen debug log.
    std::function<void()> screenClear;
    // Appends bytes (a line with "\r\n", ISO-8859-1) to the open debug log file.
    std::function<void(const std::string& bytes)> file;
};

// Replaces the outputs and returns the previous ones.
LogOutputs setLogOutputs(LogOutputs outputs);

}  // namespace game

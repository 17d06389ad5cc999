#pragma once
// The game's debug log behind `log`: the on-screen text (newest line on top, never trimmed) and
// the optional log file. `log` formats each line and writes the trace output itself; the outputs
// it hands the line to afterwards are the ones installed here.
//
// The on-screen text field is made by the first clear (an empty log) and nothing adds it to the
// display tree; messages logged before it exists never reach it. Nothing opens a log file.

#include <string>

#include "engine/text/TextField.h"
#include "host/filesystem/FileStream.h"
#include "lang/Object.h"

namespace display {

class Debug : public lang::Object {
public:
    // Opens no file: the game never writes a log file.
    static void enableFileLog() {}
    // The on-screen text, made on first use: 400 x 60, empty, font "mini" at its own size, red,
    // at x 55, aligned left and top, 100 high, not touchable.
    static engine::text::TextField& getMainTextInstance();
    // Empties the on-screen text (making it first when needed).
    static void clear();
    // Makes these the outputs of `log`.
    static void install();

    static inline lang::Ref<engine::text::TextField> debugText;
    static inline lang::Ref<host::filesystem::FileStream> debugFileStream;

    // Drops the text field and the outputs (tests).
    static void resetForTests();

private:
    // Puts the message above the present text.
    static void logMessage(const std::string& message);
};

}  // namespace display

/*
 * Turns an argument list into Options and supplies the usage text and the default services mode.
 * parse walks the arguments once, accepting "--name value", "--name=value" and bare flags, and
 * checks each value as it goes. It fills a fresh Options that replaces the caller's only on
 * success, so a failed parse leaves options untouched and puts one line in error. A later repeat
 * of an option overwrites the earlier one.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace app {

namespace {

// Whole-string base-10 parse: leading spaces, a plus sign, trailing text or an out-of-range value
// all fail, so "12x" and " 5" are rejected.
bool parseInt(const std::string& text, std::int64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool parseSize(const std::string& text, int& width, int& height) {
    // The first x or X splits the text: "800x600" gives 800 and 600, while "800x600x2" fails
    // because "600x2" is not a whole number.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::int64_t w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    // Both sides must lie in 32..8192; checking the 64-bit values before narrowing keeps a huge
    // number from wrapping into range.
    if (w < 32 || w > 8192 || h < 32 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// An argument as the error shows it, in quotes: control characters (a line feed, an escape that
// a terminal would act on) as \xNN, so the reason stays one plain line.
std::string quoted(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "'";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes below 0x20 and DEL become \xNN, so a line feed shows as \x0A; bytes from
        // 0x80 up pass through, which keeps UTF-8 text readable.
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out + "'";
}

}  // namespace

const char* CommandLine::usage() noexcept {
    return "usage: kelpmoor2 [--data DIR] [--storage DIR] [--window WxH] [--fullscreen]\n"
           "                 [--headless --frames N --screenshot FILE] [--services local|none]\n"
           "                 [--lose-context-after N]\n"
           "  --data DIR         data root holding Data/\n"
           "  --storage DIR      storage directory (default $XDG_DATA_HOME/kelpmoor2)\n"
           "  --window WxH       window size, or the stage size when headless (default 1024x768)\n"
           "  --fullscreen       full screen\n"
           "  --headless         no window; frames run as fast as they can\n"
           "  --frames N         stop after N frames\n"
           "  --screenshot FILE  write the last frame as a PNG file when the run ends\n"
           "  --services MODE    platform services: local (game service and cloud store kept in the\n"
           "                     storage directory) or none\n"
           "  --lose-context-after N\n"
           "                     lose the GPU device after N frames (the game restores its textures)\n";
}

const char* CommandLine::defaultServices() noexcept {
#ifdef KM2_DEFAULT_PLATFORM_SERVICES
    return KM2_DEFAULT_PLATFORM_SERVICES;
#else
    return "local";
#endif
}

bool CommandLine::parse(const std::vector<std::string>& args, Options& options, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only long options may carry =value; the split happens at the first =, so "--data=a=b"
        // sets the data directory to "a=b".
        if (name.rfind("--", 0) == 0) {
            if (const auto eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasValue = true;
            }
        } else if (name != "-h") {
            error = "unexpected argument " + quoted(name);
            return false;
        }
        const bool takesValue = name == "--data" || name == "--storage" || name == "--window" || name == "--frames" ||
                                name == "--screenshot" || name == "--services" || name == "--lose-context-after";
        const bool isFlag = name == "--fullscreen" || name == "--headless" || name == "--help" || name == "-h";
        if (!takesValue && !isFlag) {
            error = "unknown option " + quoted(name);
            return false;
        }
        // Flags reject an attached value: "--headless=1" fails instead of being read as true.
        if (isFlag && hasValue) {
            error = name + " takes no value";
            return false;
        }
        if (takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it begins with --, so "--data
            // --headless" sets the data directory to "--headless".
            value = args[++i];
        }
        // An explicitly empty value, as in "--data=" or an empty next argument, counts as missing.
        if (takesValue && value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--data") {
            o.dataDirectory = value;
        } else if (name == "--storage") {
            o.storageDirectory = value;
        } else if (name == "--window") {
            if (!parseSize(value, o.width, o.height)) {
                error = "--window expects WIDTHxHEIGHT with sides from 32 to 8192, not " + quoted(value);
                return false;
            }
        } else if (name == "--frames") {
            std::int64_t n = 0;
            // Counts from 1 to 1000000000 only; 0 is refused here, so Application treats a count
            // above 0 as given.
            if (!parseInt(value, n) || n < 1 || n > 1000000000) {
                error = "--frames expects a whole number of frames from 1, not " + quoted(value);
                return false;
            }
            o.frames = n;
        } else if (name == "--lose-context-after") {
            std::int64_t n = 0;
            if (!parseInt(value, n) || n < 1 || n > 1000000000) {
                error = "--lose-context-after expects a whole number of frames from 1, not " + quoted(value);
                return false;
            }
            o.loseContextAfter = n;
        } else if (name == "--services") {
            if (value != "local" && value != "none") {
                error = "--services expects local or none, not " + quoted(value);
                return false;
            }
            o.services = value;
        } else if (name == "--screenshot") {
            o.screenshot = value;
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else {
            o.help = true;
        }
    }
    // Checked after the loop, so the order of the two flags does not matter.
    if (o.fullscreen && o.headless) {
        error = "--fullscreen needs a window and cannot be used with --headless";
        return false;
    }
    options = std::move(o);
    return true;
}

}  // namespace app

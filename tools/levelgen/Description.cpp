/*
 * Reads a level description text into a LevelDesc, line by line. words splits each line into
 * words, honouring quotes and comments. Top-level statements fill the sounds, images, groups and
 * timelines. A timeline statement makes that timeline current, and the step and frame lines after
 * it go into its frames, until the next top-level statement ends it. Every error is a
 * DescriptionError that starts with the file name and line number.
 */
#include "levelgen/Description.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

namespace levelgen {

namespace {

std::vector<std::string> words(std::string_view line, const std::string& where) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' && (i + 1 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i + 1])))) {
            break;  // a comment ("#2a3d66" is a colour)
        } else if (c == '"') {
            // Quotes are only recognised at the start of a word. The quoted text, which may be
            // empty, becomes one word without the quotes.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw DescriptionError(where + "unclosed quote");
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.emplace_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

double number(const std::string& text, const std::string& where) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole word must be consumed: "12px" is rejected instead of being read as 12.
    if (ec != std::errc() || end != text.data() + text.size()) throw DescriptionError(where + "not a number: " + text);
    return v;
}

int integer(const std::string& text, const std::string& where) {
    const double v = number(text, where);
    // Any fraction is rejected: "2.5" fails, while "3" and "3.0" both give 3.
    if (v != static_cast<int>(v)) throw DescriptionError(where + "not a whole number: " + text);
    return static_cast<int>(v);
}

// Operand counts of the steps inside a timeline: least and most.
const std::map<std::string, std::pair<std::size_t, std::size_t>>& stepArity() {
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> arity = {
        {"callback", {0, 0}}, {"stop", {0, 0}},  {"show", {0, 0}},  {"hide", {0, 0}},  {"label", {1, 1}}, {"remove", {1, 1}},
        {"move", {3, 3}},     {"pic", {6, 7}},   {"box", {6, 6}},   {"text", {4, 4}},
        {"backdrop", {6, 7}}, {"title", {7, 7}},
        {"place", {2, 4}},    {"named", {3, 5}},
        {"touchable", {0, 0}},
    };
    return arity;
}

}  // namespace

std::uint32_t parseColor(const std::string& text, const std::string& where) {
    std::uint32_t v = 0;
    if (text.size() != 7 || text[0] != '#') throw DescriptionError(where + "not a colour #rrggbb: " + text);
    // Exactly six hex digits after '#': "#12345g" fails because parsing stops before the end.
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, v, 16);
    if (ec != std::errc() || end != text.data() + 7) throw DescriptionError(where + "not a colour #rrggbb: " + text);
    return v;
}

LevelDesc parseLevel(std::string_view text, const std::string& file) {
    LevelDesc level;
    level.file = file;
    TimelineDesc* timeline = nullptr;
    std::map<std::string, int> timelineLines;
    std::map<std::string, int> soundLines;
    int lineNo = 0;
    std::size_t pos = 0;
    // Using <= also handles the last line when the text does not end in a newline. Text that does
    // end in one yields a final empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        const std::string where = file + ":" + std::to_string(lineNo) + ": ";
        std::vector<std::string> w = words(line, where);
        if (w.empty()) continue;
        const std::string head = w[0];
        auto need = [&](std::size_t least, std::size_t most) {
            // w is never empty here, so the operand count w.size() - 1 cannot underflow.
            if (w.size() - 1 < least || w.size() - 1 > most)
                throw DescriptionError(where + "'" + head + "' takes " + std::to_string(least) +
                                       (most != least ? " to " + std::to_string(most) : std::string()) + " operands");
        };
        // Every line before the 'level' statement is rejected, so 'level' must come first.
        if (level.level.empty() && head != "level") throw DescriptionError(where + "the file must start with 'level'");

        if (head == "level") {
            need(1, 1);
            if (!level.level.empty()) throw DescriptionError(where + "a second 'level'");
            level.level = w[1];
        } else if (head == "sound") {
            need(3, 4);
            static const std::vector<std::string> kinds = {"tone", "noise", "voice", "loop", "melody"};
            if (std::find(kinds.begin(), kinds.end(), w[2]) == kinds.end())
                throw DescriptionError(where + "unknown sound kind: " + w[2]);
            // Sound and timeline names are checked for duplicates through maps that record the
            // line of each first definition.
            if (!soundLines.emplace(w[1], lineNo).second)
                throw DescriptionError(where + "sound " + w[1] + " is defined twice");
            // The frequency defaults to 440 Hz when the fourth operand is missing.
            SoundDesc s{w[1], w[2], number(w[3], where), w.size() > 4 ? number(w[4], where) : 440.0, lineNo};
            if (!(s.ms > 0 && s.ms <= 60000)) throw DescriptionError(where + "a sound lasts 1 ms to 60 s");
            level.sounds.push_back(s);
            // Any top-level statement other than timeline closes the current timeline, so a step
            // that follows it is an error.
            timeline = nullptr;
        } else if (head == "image") {
            need(4, 4);
            ImageDesc image{w[1], integer(w[2], where), integer(w[3], where), parseColor(w[4], where), lineNo};
            if (image.width < 1 || image.height < 1 || image.width > 1024 || image.height > 1024)
                throw DescriptionError(where + "an image is 1 to 1024 pixels wide and high");
            level.images.push_back(image);
            timeline = nullptr;
        } else if (head == "group") {
            need(2, 2);
            const int n = integer(w[1], where);
            if (n < 1 || n > 255) throw DescriptionError(where + "sound groups are numbered 1 to 255");
            level.groups.emplace_back(n, w[2]);
            timeline = nullptr;
        } else if (head == "stars") {
            need(0, 0);
            level.stars = true;
            timeline = nullptr;
        } else if (head == "timeline") {
            if (w.size() != 2 && !(w.size() == 4 && w[2] == "fps")) throw DescriptionError(where + "timeline NAME [fps N]");
            if (!timelineLines.emplace(w[1], lineNo).second)
                throw DescriptionError(where + "timeline " + w[1] + " is defined twice");
            level.timelines.push_back({w[1], lineNo, w.size() == 4 ? integer(w[3], where) : 0, {}});
            // The pointer is taken after push_back, so it points at the new element even if the
            // vector reallocated.
            timeline = &level.timelines.back();
            if (timeline->fps < 0 || timeline->fps > 255) throw DescriptionError(where + "fps is 1 to 255");
        } else if (!timeline) {
            throw DescriptionError(where + "'" + head + "' outside a timeline");
        } else if (head == "frame" || head == "frames") {
            need(1, 1);
            const int n = integer(w[1], where);
            if (n < 1 || n > 10000) throw DescriptionError(where + "frame numbers run from 1 to 10000");
            // Frame n makes the timeline n frames long. Repeating the current number keeps adding
            // to the same frame; a smaller number is rejected. For example, after 'frame 3' steps
            // go into frames[2], and 'frame 2' throws.
            if (static_cast<std::size_t>(n) < timeline->frames.size())
                throw DescriptionError(where + "frames go forward only (frame " + std::to_string(n) + " after " +
                                       std::to_string(timeline->frames.size()) + ")");
            timeline->frames.resize(static_cast<std::size_t>(n));
        } else {
            const auto arity = stepArity().find(head);
            if (arity == stepArity().end()) throw DescriptionError(where + "unknown statement: " + head);
            need(arity->second.first, arity->second.second);
            // Steps before any frame statement go into frame 1.
            if (timeline->frames.empty()) timeline->frames.resize(1);
            timeline->frames.back().push_back({head, {w.begin() + 1, w.end()}, lineNo});
        }
    }
    // Only reached for a file with no statement at all, since every other line before 'level' has
    // already thrown.
    if (level.level.empty()) throw DescriptionError(file + ":1: no 'level' statement");
    return level;
}

}  // namespace levelgen

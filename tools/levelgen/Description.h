#pragma once
// The readable description of one level, as written in levels/<Level>.level: a line per
// statement, '#' starts a comment, words are separated by blanks ("..." keeps blanks in a word).
//
//   level Logo                       the level the file describes (first statement)
//   sound K2Intro loop 6000 220      a sound: name, kind, length in ms, base frequency in Hz
//   image Gui/RohTL 96 96 #2a3d66    a named picture of its own size (name without the level)
//   stars                            the star field's mesh and star texture
//   group N NAME                     a sound group (1 to 255) of the timeline data
//   timeline SceneLogo [fps N]       a timeline definition; the lines after it fill its frames
//
// Inside a timeline:
//   frame N                          go on in frame N (frames in between stay empty)
//   frames N                         the definition has N frames (empty frames at the end)
//   callback | stop | show | hide | label NAME | remove DEPTH | move DEPTH X Y
//   touchable                        the timeline object takes touches (for touch spots inside it)
//   pic DEPTH TEXT X Y W H [#rgb]    a flat-colour picture labelled TEXT, over the rectangle
//   box DEPTH X Y W H #rgb           a flat-colour image (an image child of its own)
//   backdrop DEPTH X Y W H #rgb [A]  a flat-colour background image, drawn with alpha A (0 to 1,
//                                    default 1); its picture is named "<Level>/Pozadi/rrggbb"
//   title DEPTH TEXT X Y W H #rgb    a title card: TEXT centred on the colour in a light frame;
//                                    the frame's picture is named "<Level>/Titulek"
//   text DEPTH TEXT X Y              a label image
//   place DEPTH TIMELINE [X Y]       a child timeline
//   named DEPTH NAME TIMELINE [X Y]  a child timeline placed under a name
//
// Timelines whose name starts with "_" are helpers of this file: they get no entry in the name
// table, so that no scene can find them and no two levels share them by accident.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace levelgen {

// A statement that cannot be read; the message starts with "file:line: ".
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Step {
    std::string op;
    std::vector<std::string> args;
    int line = 0;
};

struct TimelineDesc {
    std::string name;
    int line = 0;
    int fps = 0;                            // 0: the movie default
    std::vector<std::vector<Step>> frames;  // frames[k] holds the steps of frame k + 1
};

struct SoundDesc {
    std::string name;
    std::string kind;  // tone, noise, voice, loop, melody
    double ms = 0;
    double hz = 0;
    int line = 0;
};

struct ImageDesc {
    std::string name;
    int width = 0, height = 0;
    std::uint32_t rgb = 0;
    int line = 0;
};

struct LevelDesc {
    std::string file;
    std::string level;
    bool stars = false;
    std::vector<SoundDesc> sounds;
    std::vector<ImageDesc> images;
    std::vector<TimelineDesc> timelines;
    std::vector<std::pair<int, std::string>> groups;
};

LevelDesc parseLevel(std::string_view text, const std::string& file);

// "#rrggbb" as 0xRRGGBB; anything else is a DescriptionError naming `where`.
std::uint32_t parseColor(const std::string& text, const std::string& where);

}  // namespace levelgen

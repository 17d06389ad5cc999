// The level descriptions: what a statement means, and a clear error with file and line for what
// cannot be built. Also the placeholder sounds: loops that start and end in silence.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "levelgen/Audio.h"
#include "levelgen/Description.h"
#include "levelgen/LevelBuilder.h"

namespace {

using levelgen::DescriptionError;
using levelgen::parseLevel;

// One description with a sound, an image, the stars flag and two timelines; the expectations read
// back how the parser split it up.
TEST(LevelDescription, ReadsSoundsImagesAndTimelineFrames) {
    const levelgen::LevelDesc d = parseLevel(R"(
# a comment
level Test
sound Loop loop 1000 220
image Gui/X 32 16 #ff8000
stars
timeline Scene fps 30
pic 0 "Big picture" 0 0 1700 1200 #102030   # trailing comment
named 1 Child _Child 10 20
stop
frames 3
timeline _Child
callback
show
frame 4
hide
label Done
)",
                                             "Test.level");
    EXPECT_EQ(d.level, "Test");
    EXPECT_TRUE(d.stars);
    ASSERT_EQ(d.sounds.size(), 1u);
    EXPECT_EQ(d.sounds[0].kind, "loop");
    EXPECT_EQ(d.sounds[0].hz, 220);
    ASSERT_EQ(d.images.size(), 1u);
    // The #rrggbb text is read as a 24-bit number.
    EXPECT_EQ(d.images[0].rgb, 0xff8000u);
    ASSERT_EQ(d.timelines.size(), 2u);
    EXPECT_EQ(d.timelines[0].fps, 30);
    // "frames 3" gives Scene three frames; the pic, named and stop statements all land in the
    // first one, index 0.
    ASSERT_EQ(d.timelines[0].frames.size(), 3u);
    ASSERT_EQ(d.timelines[0].frames[0].size(), 3u);
    // The quoted operand arrives as one argument without its quotes, the trailing comment is gone,
    // and the colour stays text.
    EXPECT_EQ(d.timelines[0].frames[0][0].args, (std::vector<std::string>{"0", "Big picture", "0", "0", "1700", "1200", "#102030"}));
    // In _Child, "frame 4" jumps ahead, so frames 2 and 3 stay empty, and hide and label fall in
    // frame 4, index 3.
    ASSERT_EQ(d.timelines[1].frames.size(), 4u);
    EXPECT_TRUE(d.timelines[1].frames[1].empty());
    // callback is the first statement of frame 1 and show the second.
    EXPECT_EQ(d.timelines[1].frames[0][1].op, "show");
    EXPECT_EQ(d.timelines[1].frames[3][0].op, "hide");
    EXPECT_EQ(d.timelines[1].frames[3][1].op, "label");
}

// Each case is text that parseLevel itself must reject; line numbers count from 1 at the text's
// first line, as the "T.level:2" of the second case shows.
TEST(LevelDescription, NamesFileAndLineOfWhatCannotBeBuilt) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"sound A tone 100", "T.level:1: the file must start with 'level'"},
        {"level T\nlevel U", "T.level:2: a second 'level'"},
        {"level T\nsound A hum 100", "T.level:2: unknown sound kind: hum"},
        {"level T\nsound A tone 0", "T.level:2: a sound lasts"},
        {"level T\nstop", "T.level:2: 'stop' outside a timeline"},
        {"level T\ntimeline A\nframe 3\nframe 2", "T.level:4: frames go forward only"},
        {"level T\ntimeline A\nlabel", "T.level:3: 'label' takes 1 operands"},
        {"level T\ntimeline A\nwobble 3", "T.level:3: unknown statement: wobble"},
        {"level T\ntimeline A\ntimeline A", "T.level:3: timeline A is defined twice"},
        {"level T\nimage X 10 10 red", "T.level:2: not a colour"},
        {"level T\ntimeline A\npic 0 \"open 0 0 1 1", "T.level:3: unclosed quote"},
        {"level T\ntimeline A\ntitle 0 Name 0 0 100 40", "T.level:3: 'title' takes 7 operands"},
    };
    for (const Case& c : cases) {
        try {
            parseLevel(c.text, "T.level");
            // Reached only when parsing succeeded, which is itself the failure.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const DescriptionError& e) {
            // rfind at position 0 is a prefix test, so a message may go on after the expected
            // text, as "a sound lasts" does.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

// These descriptions parse without error; only buildLevel rejects them, still naming file and
// line.
TEST(LevelDescription, ReferencesAndIdRangesAreCheckedWhenTheLevelIsBuilt) {
    const std::pair<const char*, const char*> cases[] = {
        {"level T\ntimeline A\nplace 0 Missing", "T.level:3: no timeline Missing in this level"},
        {"level T\ntimeline A\npic 0 P 0 0 0 10", "T.level:3: a picture needs a size"},
        {"level T\ntimeline A\nremove -1", "T.level:3: not a depth: -1"},
        {"level T\ntimeline A\nbackdrop 0 0 0 10 10 #000000 0", "T.level:3: a backdrop's alpha is above 0 and at most 1"},
        {"level T\ntimeline A\nbackdrop 0 0 0 10 10 #000000 1.5", "T.level:3: a backdrop's alpha is above 0"},
        {"level T\ntimeline A\ntitle 0 \"A long title\" 0 0 40 20 #000000",
         "T.level:3: the title card is too small for its text: A long title"},
    };
    for (const auto& [text, error] : cases) {
        try {
            levelgen::buildLevel(parseLevel(text, "T.level"));
            ADD_FAILURE() << "no error for: " << text;
        } catch (const DescriptionError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(error, 0), 0u) << e.what();
        }
    }
    // More labels and names than the string pool leaves a level.
    std::string many = "level T\ntimeline A\n";
    // 224 distinct labels, L0 to L223, in one timeline: parsing accepts them and building throws.
    for (int i = 0; i < 224; ++i) many += "label L" + std::to_string(i) + "\n";
    EXPECT_THROW(levelgen::buildLevel(parseLevel(many, "T.level")), DescriptionError);
    // Univerzal's timeline ids end one below where Poklop's begin, so the two ranges touch with no
    // gap.
    EXPECT_EQ(levelgen::idRangesFor("Univerzal").timelines.last + 1, levelgen::idRangesFor("Poklop").timelines.first);
}

TEST(LevelSounds, LoopsStartAndEndInSilenceAndEveryKindIsAudible) {
    for (const char* kind : {"tone", "noise", "voice", "loop", "melody"}) {
        SCOPED_TRACE(kind);
        const std::vector<float> s = levelgen::synthesize("Test/Sound", kind, 1000, 220);
        // 1000 ms gives two values for each of 44100, so 88200 in all.
        ASSERT_EQ(s.size(), 44100u * 2);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // Every kind must be audible, with a peak above 0.1, and no sample may exceed 1.0 in size.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        if (std::string(kind) == "loop") {
            // The seam: both ends near zero and no step between the last sample and the first.
            EXPECT_LT(std::fabs(s.front()), 1e-3f);
            EXPECT_LT(std::fabs(s[s.size() - 2]), 1e-3f);
        }
    }
    // Noise is seeded by the sound's name: the same name gives the same samples.
    EXPECT_EQ(levelgen::synthesize("A", "noise", 50, 0), levelgen::synthesize("A", "noise", 50, 0));
    EXPECT_NE(levelgen::synthesize("A", "noise", 50, 0), levelgen::synthesize("B", "noise", 50, 0));
}

}  // namespace

#pragma once
// Movie files as embedded in level packs, in the subset that the host's loader reads: the
// standard container (plain "FWS" or zlib-compressed "CWS"), the stage rectangle, frame rate and
// frame count, and tags: MP3 sound definitions, clip definitions whose frames start or stop
// event sounds, named placements of clips on the root timeline, and any raw tag (code, for
// instance, which readers must pass over).
//
//   lvl::MovieWriter m;
//   const auto tone = m.sound(lvl::encodeMp3Tone(440, 500), 22050);
//   const auto clip = m.clip({{}, {{{tone, 9999}}}});  // frame 2 starts the tone looped
//   m.place(clip, 1, "AtmoLoop");
//   level.loadSWF("movie", m.finish());

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lvl/ByteWriter.h"

namespace lvl {

namespace movieTag {
inline constexpr std::uint16_t End = 0;
inline constexpr std::uint16_t ShowFrame = 1;
inline constexpr std::uint16_t DoAction = 12;
inline constexpr std::uint16_t DefineSound = 14;
inline constexpr std::uint16_t StartSound = 15;
inline constexpr std::uint16_t PlaceObject2 = 26;
inline constexpr std::uint16_t DefineSprite = 39;
inline constexpr std::uint16_t FrameLabel = 43;
inline constexpr std::uint16_t DoAbc = 82;
}  // namespace movieTag

class MovieWriter {
public:
    struct SoundStart {
        std::uint16_t sound = 0;
        std::uint16_t loops = 0;  // extra plays; 0 plays once
        bool stop = false;        // stops the sound instead of starting it
    };
    struct Frame {
        std::vector<SoundStart> sounds;
    };

    explicit MovieWriter(std::uint16_t frameRate = 25, std::uint16_t width = 100, std::uint16_t height = 100);

    // An MP3 sound (44.1 kHz stereo); returns its character id.
    std::uint16_t sound(std::span<const std::uint8_t> mp3, std::uint32_t sampleCount);
    // A clip of these frames (at least one); returns its character id.
    std::uint16_t clip(const std::vector<Frame>& frames);
    // Places a character on the root timeline's first frame; an empty name places it unnamed.
    MovieWriter& place(std::uint16_t character, std::uint16_t depth, std::string_view name);
    // Any tag on the root timeline, with its body as given.
    MovieWriter& tag(std::uint16_t code, std::span<const std::uint8_t> body);

    // The file, with `rootFrames` frames on the root timeline.
    std::vector<std::uint8_t> finish(bool compressed = true, std::uint16_t rootFrames = 1) const;

    // One tag: the short header, or the long one for 63 bytes and more.
    static void writeTag(ByteWriter& out, std::uint16_t code, std::span<const std::uint8_t> body);

private:
    std::uint16_t frameRate_, width_, height_;
    std::uint16_t nextId_ = 1;
    ByteWriter definitions_;
    ByteWriter root_;
};

}  // namespace lvl

/*
 * Builds the two sample packs with the level writer. mixedPack shares one payload, sound, code
 * block, movie file and 4 x 4 texture across every repetition of the same command sequence, with
 * ids offset by the copy's index. menuPack builds one fixed level whose atlas, slot timelines and
 * names match its pictures and pages. Both finish with end() and return the writer.
 */
#include "support/LevelSamples.h"

#include <string>

#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/MovieWriter.h"
#include "lvl/TimelineWriter.h"

namespace km2test {

lvl::LevelWriter mixedPack(int repeat, std::size_t payloadBytes, bool shapeBuffers) {
    // At least 8 bytes, so the four-byte length written into the sound copy always fits.
    std::vector<std::uint8_t> payload(std::max<std::size_t>(payloadBytes, 8));
    // The byte pattern wraps mod 256: index 20 gives 267, stored as 11.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 13 + 7);
    // A sound payload begins with its length in ms (1 s).
    std::vector<std::uint8_t> sound = payload;
    // Only the copy's first four bytes are overwritten; the raw sound keeps the unaltered payload.
    sound[0] = 0xE8;
    sound[1] = 0x03;
    sound[2] = sound[3] = 0;
    const std::vector<std::uint8_t> code = {2, 0, 1, 2, 3, 4, 5, 6, 0};
    // A movie file with one named clip, filled up to the payload size with a tag readers skip.
    lvl::MovieWriter movie;
    movie.place(movie.clip({{}, {}}), 1, "Clip");
    movie.tag(77, payload);
    const std::vector<std::uint8_t> movieFile = movie.finish(false);
    const std::vector<std::uint8_t> atf = lvl::encodeAtfBgra(4, 4, std::vector<std::uint32_t>(16, 0xFF336699u));

    lvl::LevelWriter w;
    for (int r = 0; r < repeat; ++r) {
        // k cycles through 0 to 199, so from the 201st copy on ids repeat: r 205 reuses the ids of
        // r 5.
        const auto k = static_cast<std::uint16_t>(r % 200);
        const std::string n = std::to_string(r);
        // k % 255 leaves k unchanged here because k never reaches 200, so the string id stays
        // apart from the fixed id 254.
        w.useLevel("Mix")
            .stringPool({{static_cast<std::int16_t>(k % 255), "label" + n}, {254, "end"}})
            .imageNames({{"Mix/Image" + n, static_cast<std::int16_t>(1300 + k)}})
            .timelineData(lvl::TimelineBlock()
                              .object(static_cast<std::uint16_t>(600 + k), code)
                              .object(static_cast<std::uint16_t>(k), std::vector<std::uint8_t>(payload.begin(), payload.end()))
                              .shape2(static_cast<std::uint16_t>(100 + k), 1, 3, 1)
                              .name(static_cast<std::uint16_t>(600 + k), "Mix/Anim" + n)
                              .soundGroup(2, "group" + n))
            .defineSoundRAW("Raw" + n, payload)
            .defineSound("Sound" + n, static_cast<std::int16_t>(400 + k), sound)
            .defineSoundLoop("Loop" + n, sound);
        // Shape buffers and the texture are written only when a GPU context will exist; the atlas
        // below then cuts image 1300 + k, the same id imageNames gives Mix/Image.
        if (shapeBuffers)
            w.shapeBuffers({lvl::ShapeBuffer{std::vector<float>(18, 0.25f), {0, 1, 2}},
                            lvl::ShapeBuffer{std::vector<float>(24, 0.5f), {0, 1, 2, 2, 3, 0}}});
        lvl::AtlasWriter atlas;
        if (shapeBuffers) {
            w.textureData("Mix_A" + n, 1, atf);
            atlas.image(static_cast<std::uint16_t>(1300 + k), 0, 0, 2, 2)
                .startMovie("Mix/Anim" + n)
                .frame(2, 0, 2, 2)
                .frame(0, 2, 2, 2, -1, -1, 4, 4)
                .endMovie({{1, "start" + n}});
        } else {
            // Without a texture the atlas still gets one block, defining an animation with no
            // frames.
            atlas.startMovie("Mix/Empty" + n).endMovie();
        }
        w.packedAssets("Mix_A" + n, atlas.finish())
            .useTexture("Mix_A" + n)
            .loadSWF("Movie" + n, movieFile)
            .walkData()
            .pathData()
            .timelineData2(lvl::TimelineBlock());
    }
    w.end();
    return w;
}

lvl::LevelWriter menuPack() {
    std::vector<std::uint32_t> pixels(128 * 128, 0xFF808080u);
    lvl::AtlasWriter atlas;
    // Seven images cut from the 128 x 128 texture, each inside it: the star at 0,32 reaches 80,112
    // and the credits' picture ends at 16,128.
    atlas.image(1, 0, 0, 32, 32)      // I
        .image(2, 32, 0, 32, 32)     // X
        .image(3, 64, 0, 32, 32)     // Exit
        .image(6, 96, 0, 32, 32)     // a slot's picture
        .image(4, 0, 32, 80, 80)     // the star
        .image(5, 80, 32, 48, 48)    // its glow
        .image(7, 0, 112, 16, 16);   // the credits' picture
    lvl::TimelineWriter slot;
    slot.touchable().place(6, 0).stop().showFrame().showFrame().end();
    lvl::TimelineWriter slots;
    // Twelve copies of object 10 at x = 40k - 240, from -240 for k 0 to 200 for k 11.
    for (std::uint16_t k = 0; k < 12; ++k) slots.placeTimeline(10, k, lvl::At(k * 40.0f - 240.0f, 0));
    slots.showFrame().end();
    lvl::TimelineWriter credits;
    credits.place(7, 0).showFrame().end();
    lvl::LevelWriter w;
    w.useLevel("Univerzal")
        .textureData("Univerzal/gui", 1, lvl::encodeAtfBgra(128, 128, pixels))
        .packedAssets("Univerzal/gui", atlas.finish())
        .imageNames({{"Univerzal/Gui/I", 1},
                     {"Univerzal/Gui/X", 2},
                     {"Univerzal/Gui/Exit", 3},
                     {"Univerzal/Gui/Hvezda1", 4},
                     {"Univerzal/Gui/Hvezda2", 5}})
        .timelineData(lvl::TimelineBlock()
                          .object(10, slot.bytes())
                          .object(20, slots.bytes())
                          .object(21, credits.bytes())
                          .name(20, "SaveSlots")
                          .name(21, "Credits"))
        .end();
    return w;
}

}  // namespace km2test

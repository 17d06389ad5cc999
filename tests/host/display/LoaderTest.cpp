// The loader: PNG and JPEG images and movie files decoded from bytes on a later runtime turn,
// movie clips with their frames and event sounds, unloading, and damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/TraceCapture.h"
#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display/Loader.h"
#include "host/display/MovieClip.h"
#include "host/events/Event.h"
#include "host/events/IOErrorEvent.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/media/Mixer.h"
#include "host/media/SoundTransform.h"
#include "host/system/LoaderContext.h"
#include "host/utils/ByteArray.h"
#include "lang/Function.h"
#include "lvl/ImageWriter.h"
#include "lvl/MovieWriter.h"
#include "lvl/SoundWriter.h"

namespace {

using host::display::Bitmap;
using host::display::Loader;
using host::display::MovieClip;
using host::utils::ByteArray;
using lang::Ref;

// A loader with its events recorded.
struct Probe {
    Ref<Loader> loader = lang::make<Loader>();
    std::vector<std::string> events;
    std::string errorText;

    Probe() {
        auto& info = *loader->contentLoaderInfo();
        info.addEventListener(host::events::Event::INIT, lang::Function([this] { events.push_back("init"); }));
        info.addEventListener(host::events::Event::COMPLETE, lang::Function([this] { events.push_back("complete"); }));
        info.addEventListener(host::events::IOErrorEvent::IO_ERROR,
                              lang::Function([this](host::events::Event* e) {
                                  events.push_back("ioError");
                                  errorText = static_cast<host::events::IOErrorEvent*>(e)->text();
                              }));
    }
    void load(const std::vector<std::uint8_t>& bytes, Ref<host::system::LoaderContext> context = nullptr) {
        ByteArray array(bytes);
        loader->loadBytes(array, context);
    }
};

class LoaderTest : public testing::Test {
protected:
    host::headless::HeadlessRuntime runtime;
    km2test::TraceCapture trace;
};

// 3 x 2 pixels: opaque red, green, blue; half-transparent white, transparent, opaque grey.
const std::vector<std::uint32_t> kPixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                            0x80FFFFFFu, 0x00000000u, 0xFF808080u};

TEST_F(LoaderTest, PngDecodesOnALaterTurnIntoPremultipliedPixelsWithTheContextsParameters) {
    Probe probe;
    auto context = lang::make<host::system::LoaderContext>();
    context->parameters = {{"id", "Poklop/atlas"}};
    // The source pixels are given as straight ARGB words; the checks below read the decoded data
    // back premultiplied.
    std::vector<std::uint8_t> png = lvl::encodePng(3, 2, kPixels);
    ByteArray array(png);
    probe.loader->loadBytes(array, context);
    // The bytes were copied at the call: changing them afterwards changes nothing.
    std::fill(array.data(), array.data() + array.length(), 0);
    // Nothing is delivered synchronously, because loadBytes only schedules the decode.
    EXPECT_TRUE(probe.events.empty());
    EXPECT_FALSE(probe.loader->content());

    // Running the pending completions performs the decode and dispatches INIT before COMPLETE.
    runtime.runCompletions();
    ASSERT_EQ(probe.events, (std::vector<std::string>{"init", "complete"}));
    auto bitmap = lang::as<Bitmap>(probe.loader->content());
    ASSERT_TRUE(bitmap);
    // The decoded Bitmap becomes the Loader's single child, the same object content() returns.
    EXPECT_EQ(probe.loader->numChildren(), 1);
    // Parameters set on the context before loadBytes are exposed through contentLoaderInfo once
    // the load completes.
    EXPECT_EQ(probe.loader->contentLoaderInfo()->parameters().at("id"), "Poklop/atlas");
    const auto& data = *bitmap->bitmapData();
    ASSERT_EQ(data.width(), 3);
    ASSERT_EQ(data.height(), 2);
    // Opaque pixels pass through premultiplication unchanged.
    EXPECT_EQ(data.premultipliedPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(data.premultipliedPixels()[2], 0xFF0000FFu);
    EXPECT_EQ(data.premultipliedPixels()[3], 0x80808080u);  // white at half alpha, premultiplied
    EXPECT_EQ(data.premultipliedPixels()[4], 0u);
    // getPixel32 returns the unpremultiplied value, so the opaque grey reads back exactly as
    // written.
    EXPECT_EQ(data.getPixel32(2, 1), 0xFF808080u);
}

TEST_F(LoaderTest, JpegDecodesOpaqueWithColoursCloseToTheSource) {
    // A 16 x 16 fill of one colour; the loop below overwrites the first 128 entries (rows 0 to 7)
    // with a second colour, giving two flat halves that JPEG reproduces with little error.
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF2060C0u);
    for (int i = 0; i < 16 * 8; ++i) pixels[static_cast<std::size_t>(i)] = 0xFFE0A020u;
    Probe probe;
    // Quality 95 keeps the lossy error inside the tolerance of 12 per channel used below.
    probe.load(lvl::encodeJpeg(16, 16, pixels, 95));
    runtime.runCompletions();
    ASSERT_EQ(probe.events.back(), "complete");
    const auto& data = *lang::as<Bitmap>(probe.loader->content())->bitmapData();
    // JPEG carries no alpha, so the bitmap data reports itself as not transparent.
    EXPECT_FALSE(data.transparent());
    // Compares all four bytes of two ARGB words, alpha included, by shifting 0, 8, 16 and 24; any
    // channel off by more than 12 fails.
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 12) return false;
        return true;
    };
    // (4, 2) lies in rows 0 to 7 and so in the first colour; (10, 13) lies in rows 8 to 15 and so
    // in the second. The actual value is printed in hex on failure.
    EXPECT_TRUE(near(data.getPixel32(4, 2), 0xFFE0A020u)) << std::hex << data.getPixel32(4, 2);
    EXPECT_TRUE(near(data.getPixel32(10, 13), 0xFF2060C0u)) << std::hex << data.getPixel32(10, 13);
}

TEST_F(LoaderTest, ANewLoadOrAnUnloadCancelsTheDecodingInFlight) {
    Probe probe;
    probe.load(lvl::encodePng(3, 2, kPixels));
    // Unloading before the completion runs cancels it, so no event is ever sent.
    probe.loader->unload();
    runtime.runCompletions();
    EXPECT_TRUE(probe.events.empty());

    probe.load(lvl::encodePng(3, 2, kPixels));
    // The second loadBytes replaces the PNG decode that is still pending.
    probe.load(lvl::encodeJpeg(8, 8, std::vector<std::uint32_t>(64, 0xFF000000u)));
    runtime.runCompletions();
    EXPECT_EQ(probe.events, (std::vector<std::string>{"init", "complete"}));  // only the second
    // A width of 8 shows that the content is the JPEG's result, not the 3-wide PNG's.
    EXPECT_EQ(lang::as<Bitmap>(probe.loader->content())->bitmapData()->width(), 8);
}

TEST_F(LoaderTest, BytesThatAreNoImageOrMovieAndDamagedImagesSendIoError) {
    const std::vector<std::uint8_t> png = lvl::encodePng(3, 2, kPixels);
    const std::vector<std::uint8_t> jpeg = lvl::encodeJpeg(8, 8, std::vector<std::uint32_t>(64, 0xFF102030u));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Each case gives its bytes and a substring that the error text must contain, not the whole
    // message.
    std::vector<Case> cases = {
        {"empty", {}, "Error #2124: Loaded file is an unknown type."},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "Error #2124: Loaded file is an unknown type."},
        {"PNG cut after its header", std::vector<std::uint8_t>(png.begin(), png.begin() + 20), "Invalid PNG image"},
        {"PNG cut in its data", std::vector<std::uint8_t>(png.begin(), png.end() - 20), "Invalid PNG image"},
        {"JPEG cut short", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 40), "damaged JPEG image"},
        {"movie header only", {'F', 'W', 'S', 10}, "movie header is cut short"},
        {"movie of a huge stated length", {'C', 'W', 'S', 10, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, "out of range"},
    };
    // A PNG that claims 100000 x 1 pixels.
    std::vector<std::uint8_t> wide = png;
    // Bytes 16 to 19 hold the big-endian width in the PNG's IHDR chunk (after the 8-byte
    // signature, 4-byte length and 4-byte type); 0x000186A0 is 100000.
    wide[16] = 0;
    wide[17] = 1;
    wide[18] = 0x86;
    wide[19] = 0xA0;
    cases.push_back({"PNG too wide", wide, "Invalid PNG image"});
    // A fresh Probe per case keeps one case's events out of the next, and SCOPED_TRACE names the
    // case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        probe.load(c.bytes);
        runtime.runCompletions();
        // Exactly one event is allowed: an ioError must be neither preceded nor followed by init
        // or complete.
        ASSERT_EQ(probe.events, std::vector<std::string>{"ioError"});
        EXPECT_NE(probe.errorText.find(c.text), std::string::npos) << probe.errorText;
        EXPECT_FALSE(probe.loader->content());
    }
    // Nobody listening: the error is traced, nothing else happens.
    auto silent = lang::make<Loader>();
    // Three bytes match no known format, so this load gets the unknown-type error.
    ByteArray junk(std::vector<std::uint8_t>{1, 2, 3});
    silent->loadBytes(junk);
    runtime.runCompletions();
    // With no IO_ERROR listener, the only trace of the failure is this message in the captured
    // trace output.
    EXPECT_NE(trace.text().find("Unhandled ioError: Error #2124"), std::string::npos);
}

// A movie with a looped tone on frame 2 of "AtmoLoop" (stopped again on its frame 1), an
// unnamed clip, and a code tag that must be passed over.
std::vector<std::uint8_t> atmoMovie(bool compressed) {
    // The writer collects sounds, clips, a tag and placements, and finish serialises them with or
    // without compression.
    lvl::MovieWriter m;
    const auto tone = m.sound(lvl::encodeMp3Tone(440, 200), 8820);
    const auto loop = m.clip({{{{tone, 0, true}}}, {{{tone, 999}}}, {}});
    const auto other = m.clip({{}});
    m.tag(lvl::movieTag::DoAction, std::vector<std::uint8_t>{0x96, 0x02, 0x00, 0x08, 0x00, 0x00});
    // The tests below expect the clip placed here as child 0 of the root and the next placement as
    // child 1.
    m.place(loop, 1, "AtmoLoop");
    m.place(other, 2, "");
    return m.finish(compressed);
}

TEST_F(LoaderTest, MovieFilesGiveTheirNamedClipsWithFramesAndEventSounds) {
    // Both encodings of the same movie must decode to the same display tree.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        Probe probe;
        probe.load(atmoMovie(compressed));
        runtime.runCompletions();
        // errorText is printed if the load failed instead of completing.
        ASSERT_EQ(probe.events.back(), "complete") << probe.errorText;
        auto root = lang::as<MovieClip>(probe.loader->content());
        ASSERT_TRUE(root);
        ASSERT_EQ(root->numChildren(), 2);
        auto loop = lang::as<MovieClip>(root->getChildAt(0));
        ASSERT_TRUE(loop);
        EXPECT_EQ(loop->name(), "AtmoLoop");
        EXPECT_EQ(loop->totalFrames(), 3);
        EXPECT_EQ(loop->currentFrame(), 1);
        EXPECT_EQ(lang::as<MovieClip>(root->getChildAt(1))->name(), "");

        // Frame 2 starts the tone at the clip's volume; a new transform re-volumes it at once.
        auto quiet = lang::make<host::media::SoundTransform>(0.25);
        // The transform is set before frame 2 is entered, so the sound started there must already
        // take volume 0.25.
        loop->setSoundTransform(quiet);
        loop->gotoAndStop(2);
        EXPECT_EQ(loop->currentFrame(), 2);
        EXPECT_EQ(loop->playingSounds(), 1u);
        // The mixer shows one voice in use, so the sound reached the mixer and is not only counted
        // on the clip.
        EXPECT_EQ(runtime.mixer()->voicesInUse(), 1u);
        EXPECT_DOUBLE_EQ(loop->soundTransform()->volume(), 0.25);
        loop->gotoAndStop(2);  // the frame shown already: nothing starts again
        EXPECT_EQ(loop->playingSounds(), 1u);
        // Frame 1 stops it.
        loop->gotoAndStop(1);
        EXPECT_EQ(loop->playingSounds(), 0u);
        // 7 exceeds totalFrames (3), so the playhead lands on frame 3.
        loop->gotoAndStop(7);  // clamped to the last frame
        EXPECT_EQ(loop->currentFrame(), 3);
        // Drives two frames with the clip stopped on its last frame, before the next iteration's
        // Probe replaces this Loader.
        runtime.runFrames(2);
    }
}

TEST_F(LoaderTest, StoppingClipsLeavesTheirSoundsAndUnloadAndStopSilencesThem) {
    Probe probe;
    probe.load(atmoMovie(true));
    runtime.runCompletions();
    auto root = lang::as<MovieClip>(probe.loader->content());
    auto loop = lang::as<MovieClip>(root->getChildAt(0));
    loop->gotoAndStop(2);
    ASSERT_EQ(loop->playingSounds(), 1u);
    runtime.runFrames(3);
    EXPECT_EQ(loop->currentFrame(), 2);  // a clip does not advance by itself

    // Called on the root, stopAllMovieClips reaches the nested clip as well.
    root->stopAllMovieClips();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(loop->playingSounds(), 1u);  // stopping the timeline leaves the sound

    // The test still holds its own reference to loop, so the clip can be queried after the Loader
    // drops its content.
    probe.loader->unloadAndStop();
    EXPECT_EQ(loop->playingSounds(), 0u);
    EXPECT_FALSE(probe.loader->content());
    EXPECT_EQ(probe.loader->numChildren(), 0);
}

TEST_F(LoaderTest, DamagedMovieFilesAndImagesNeverCrash) {
    // Four valid inputs: both movie encodings, a PNG and a JPEG.
    const std::vector<std::vector<std::uint8_t>> valid = {atmoMovie(false), atmoMovie(true),
                                                          lvl::encodePng(3, 2, kPixels),
                                                          lvl::encodeJpeg(8, 8, std::vector<std::uint32_t>(64, 0xFF445566u))};
    // A fixed seed makes the 240 mutated inputs identical on every run.
    std::mt19937 rng(17);
    int completed = 0, failed = 0;
    for (const auto& source : valid) {
        for (int i = 0; i < 60; ++i) {
            std::vector<std::uint8_t> bytes = source;
            // i % 3 cycles through three kinds of damage, 20 of each per source.
            switch (i % 3) {
                // Flips one bit at offset 3 or later, leaving the first three bytes intact so the
                // format is still recognised and the decoder itself meets the damage.
                case 0: bytes[3 + rng() % (bytes.size() - 3)] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                // Truncates to a random length below the original size, possibly zero.
                case 1: bytes.resize(rng() % bytes.size()); break;
                default:
                    // Overwrites four bytes at offset 8 or later with 0xFF.
                    for (int k = 0; k < 4; ++k) bytes[8 + rng() % (bytes.size() - 8)] = 0xFF;
            }
            Probe probe;
            probe.load(bytes);
            runtime.runCompletions();
            // A success may be any sequence that ends in complete, but a failure must be exactly
            // one ioError.
            if (!probe.events.empty() && probe.events.back() == "complete") ++completed;
            else if (probe.events == std::vector<std::string>{"ioError"}) ++failed;
            else ADD_FAILURE() << "neither complete nor ioError";
            // Damage must surface as an ioError event and never as an error reported to the
            // runtime.
            EXPECT_TRUE(runtime.reportedErrors().empty());
            // One frame per input, so whatever was loaded is also driven through a frame while its
            // Probe is alive.
            runtime.runFrames(1);
        }
    }
    // Both outcomes must occur, so the mutations neither break every input nor spare every input.
    EXPECT_GT(failed, 0);
    EXPECT_GT(completed, 0);
}

}  // namespace

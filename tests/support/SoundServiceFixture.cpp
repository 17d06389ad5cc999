/*
 * Runs the game's sound service inside a started headless engine with a null GPU, with a
 * RecordingScene named "Les" as the current scene. addSound encodes a generated tone with
 * encodeMp3 once per (ms, hz) pair, loads it into a Sound and files it in the asset registry under
 * a fresh id. It also keeps the Sound, so released can later tell whether the registry entry was
 * replaced. play advances the engine in frames of at most kFrameMs. mixedLevel wraps play in a
 * capture of the sink and returns the RMS of channel 0.
 */
#include "support/SoundServiceFixture.h"

#include <cmath>
#include <map>
#include <utility>

#include "core/Assets.h"
#include "core/Global.h"
#include "engine/utils/memory/MemoryBlock.h"
#include "host/utils/ByteArray.h"
#include "support/AudioFixtures.h"

namespace km2test {

namespace {

// Encoding is the slow part: each tone is encoded once per run.
const std::vector<std::uint8_t>& encodedTone(double ms, double hz) {
    // Lives for the whole process and is keyed by the exact pair of doubles, so 250.0 and 250.4
    // are encoded separately.
    static std::map<std::pair<double, double>, std::vector<std::uint8_t>> cache;
    auto it = cache.find({ms, hz});
    if (it == cache.end()) {
        // 44.1 frames per millisecond: 250 ms gives 11025.
        const auto frames = static_cast<std::size_t>(ms * 44.1);
        it = cache.emplace(std::make_pair(ms, hz), encodeMp3(tone(hz, frames), 32)).first;
    }
    return it->second;
}

}  // namespace

SoundServiceTest::SoundServiceTest() : HeadlessEngine(Options{.gpu = Gpu::Null}) {
    core::Global::installHooks();
    engine->start();
    scene = lang::make<RecordingScene>("Les", record);
    core::Global::currentScene = scene;
    // The scene's fade from black ends at once, so that only the sound service speaks to it.
    core::Global::instance().zatmeni(false, 0);
    // Drops whatever the scene recorded while the engine started, so each test's record begins
    // empty.
    record.clear();
}

SoundServiceTest::~SoundServiceTest() {
    core::Global::currentScene = nullptr;
    scene = nullptr;
}

lang::Ref<host::media::Sound> SoundServiceTest::addSound(const std::string& name, double ms, double hz) {
    auto sound = lang::make<host::media::Sound>();
    const std::vector<std::uint8_t>& mp3 = encodedTone(ms, hz);
    sound->loadCompressedDataFromByteArray(bytesOf(mp3), static_cast<std::uint32_t>(mp3.size()));
    EXPECT_GT(sound->length(), 0) << name;
    // Each call takes the next id from 400 upward, even for a name used before; the name then maps
    // to the newest id, while the older Sound stays under its own id.
    const std::uint32_t id = nextId_++;
    core::Assets::mSoundNameIDs[name] = id;
    core::Assets::mSounds[id] = sound;
    registered_.push_back({name, id, sound});
    return sound;
}

void SoundServiceTest::markBig(const std::string& name) {
    const std::uint32_t id = core::Assets::mSoundNameIDs.at(name);
    core::Assets::mSoundSources[id] = lang::make<engine::utils::memory::MemoryBlock>(0u, 0u);
}

bool SoundServiceTest::released(const std::string& name) const {
    for (const Registered& r : registered_) {
        // With a name registered twice, the first registration decides.
        if (r.name == name) return core::Assets::mSounds[r.id] != r.sound;
    }
    ADD_FAILURE() << name << " is not registered";
    return false;
}

void SoundServiceTest::play(double ms) {
    // Whole milliseconds, so that the engine's millisecond clock and the fades agree exactly.
    const double total = std::round(ms);
    // For 40 ms this runs frames of 16, 16 and 8; anything that rounds to 0 runs none.
    for (double done = 0; done < total; done += kFrameMs) frame(std::min(kFrameMs, total - done));
}

double SoundServiceTest::volume(const lang::Ref<host::media::SoundChannel>& channel) {
    // A null channel gives NaN, which equals no number, so any equality check against it fails.
    return channel ? channel->soundTransform()->volume() : std::nan("");
}

double SoundServiceTest::mixedLevel(double ms) {
    host::media::CaptureSink& sink = runtime->audio();
    sink.clearCaptured();
    sink.setCapturing(true);
    play(ms);
    sink.setCapturing(false);
    return rms(channelOf(sink.captured(), 0));
}

bool SoundServiceTest::traced(const std::string& text) const {
    for (const std::string& line : trace.lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace km2test

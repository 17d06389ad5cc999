#pragma once
// The game's sound service on a running headless engine: generated tones registered in the asset
// registry under "level/name", a running scene that records the music notices it hears, and a
// clock that moves the engine's juggler (fades), the mixer (positions, ends) and the sound
// events together. The null sink mixes what plays; tests may capture it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "lang/Object.h"
#include "support/HeadlessEngine.h"
#include "support/ShellFixture.h"

namespace km2test {

class SoundServiceTest : public testing::Test, public HeadlessEngine {
public:
    static constexpr double kFrameMs = 16;

protected:
    SoundServiceTest();
    ~SoundServiceTest() override;

    // A tone of about `ms` milliseconds (the encoder adds a few) registered under `name`.
    lang::Ref<host::media::Sound> addSound(const std::string& name, double ms, double hz = 440);
    // Marks a registered sound as one kept compressed in the heap, which releasing gives back
    // (Assets::releaseSoundIfPossible replaces its registry entry): released(name) then tells.
    void markBig(const std::string& name);
    bool released(const std::string& name) const;
    // Runs engine frames of kFrameMs until `ms` (rounded to whole milliseconds) have passed.
    void play(double ms);
    // The channel's own volume (before the master transform).
    static double volume(const lang::Ref<host::media::SoundChannel>& channel);
    // Root mean square of what the sink mixes over the next `ms`.
    double mixedLevel(double ms);
    // Whether a trace or log line contains `text`.
    bool traced(const std::string& text) const;

    // What the running scene heard: "Les.musicEnded:Hudba/A", ...
    std::vector<std::string> record;
    lang::Ref<RecordingScene> scene;

private:
    struct Registered {
        std::string name;
        std::uint32_t id;
        lang::Ref<lang::Object> sound;
    };
    std::vector<Registered> registered_;
    std::uint32_t nextId_ = 400;
};

}  // namespace km2test

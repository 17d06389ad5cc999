#pragma once
// Our own mixer: a fixed number of voices summed into one 44.1 kHz stereo float output.
//
// Two sides, two threads:
//   - the main thread starts, stops and re-gains voices, reads their positions, and once per
//     runtime turn calls update(), which refills streamed voices (by "sampleData" events on
//     their sounds), retires voices that have ended and queues their "soundComplete" events on
//     the runtime;
//   - an output (the SDL audio device on its own thread, or a sink driven by a clock on the main
//     thread) calls render(), which never allocates, frees or waits for the main thread: it holds
//     the table's lock only to copy the voice table in and to write the voices' progress back.
// Samples of a voice are shared with their sound (SharedSoundData) and released by the main
// thread only after every render that may have copied the voice has finished.
//
// Gains: each voice has its channel's transform, and the master transform (SoundMixer) applies
// after it. The sum is clipped to [-1, 1]. While paused, render() gives silence and no voice moves.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/media/SoundData.h"
#include "host/media/SoundTransform.h"
#include "lang/Object.h"

namespace host {
class Runtime;
namespace utils {
class ByteArray;
}
}  // namespace host

namespace host::media {

class Sound;
class SoundChannel;
class StreamBuffer;

class Mixer {
public:
    static constexpr std::uint32_t kVoices = 32;
    static constexpr std::uint32_t kSampleRate = SoundData::kSampleRate;
    // A "sampleData" event may give at most this many frames (more are ignored); fewer than
    // kMinEventFrames end the stream after they have played.
    static constexpr std::uint32_t kMaxEventFrames = 8192;
    static constexpr std::uint32_t kMinEventFrames = 2048;
    // Streams are topped up while they hold fewer frames than this.
    static constexpr std::uint32_t kStreamLowWater = 16384;
    static constexpr std::uint32_t kStreamCapacity = kStreamLowWater + kMaxEventFrames;

    // Identifies one playing voice; 0 is none.
    using VoiceId = std::uint64_t;

    // `runtime` receives the "soundComplete" deliveries (Runtime::post); it outlives the mixer's
    // use from the main thread.
    explicit Mixer(Runtime& runtime);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- main thread ---

    // Plays decoded samples from `startFrame`, then `loops` more times from `startFrame` again.
    // 0 when every voice is taken. A start at or beyond the end ends at once.
    VoiceId play(SharedSoundData data, std::uint64_t startFrame, std::uint32_t loops, const Gains& gains,
                 SoundChannel* channel);
    // Plays what `source` supplies through "sampleData" events. 0 when every voice is taken.
    VoiceId playStream(Sound* source, const Gains& gains, SoundChannel* channel);
    // Ends the voice without "soundComplete". Returns its position in frames, none when the id is
    // not (or no longer) a voice.
    std::optional<std::uint64_t> stop(VoiceId voice);
    void setGains(VoiceId voice, const Gains& gains);
    // Frames played of the voice's sound (for a stream: frames consumed); none when retired.
    std::optional<std::uint64_t> position(VoiceId voice) const;
    // Stops every voice and drops every reference at once; for the runtime going away, after its
    // output no longer renders.
    void shutdown();

    void setMaster(const Gains& gains);
    Gains master() const;
    void setPaused(bool paused);
    bool paused() const;

    // Voices in use (playing, or ended and not yet retired by update()).
    std::uint32_t voicesInUse() const;

    // Once per runtime turn: fillStreams(), then retires ended voices: their channels take their
    // final positions and "soundComplete" is posted to the runtime.
    void update();
    // Asks streamed voices' sounds for samples until each holds kStreamLowWater frames or has
    // ended. Outputs driven on the main thread call it before each render.
    void fillStreams();

    // --- output side (any one thread) ---

    // Writes `frames` stereo frames (interleaved) of the mix into `out`.
    void render(float* out, std::uint32_t frames) noexcept;

private:
    // What render() works on: copied from the table under the lock.
    struct Voice {
        VoiceId id = 0;  // 0: free
        bool ended = false;
        const float* samples = nullptr;
        std::uint64_t frames = 0;
        std::uint64_t loopStart = 0;
        std::uint64_t cursor = 0;  // frames played (sound) or consumed (stream)
        std::uint32_t loopsLeft = 0;
        StreamBuffer* stream = nullptr;
        Gains gains;
    };
    // Main-thread side of a voice: what keeps its data and listeners alive.
    // Its members are made and destroyed in Mixer.cpp, where the classes they hold are complete.
    struct Owner {
        Owner();
        Owner(SharedSoundData data, lang::Ref<SoundChannel> channel);
        ~Owner();
        Owner(Owner&&) noexcept;
        Owner& operator=(Owner&&) noexcept;

        SharedSoundData data;
        std::unique_ptr<StreamBuffer> stream;
        lang::Ref<Sound> source;
        lang::Ref<utils::ByteArray> scratch;  // the "sampleData" event's data, reused
        lang::Ref<SoundChannel> channel;
    };
    struct Retired {
        Owner owner;
        std::uint64_t epoch;  // renders started when it was retired
    };

    static std::uint32_t indexOf(VoiceId id) noexcept { return static_cast<std::uint32_t>(id % kVoices); }
    // A free slot (empty in the table and on the main side), or kVoices.
    std::uint32_t freeSlot() const;
    VoiceId nextId(std::uint32_t index);
    // Moves the owner of slot `index` to the retired list (lock held by the caller for `epoch`).
    void retire(std::uint32_t index, std::uint64_t epoch);
    void releaseRetired();
    static void mixVoice(Voice& v, const Gains& g, float* out, std::uint32_t frames) noexcept;

    Runtime& runtime_;
    mutable std::mutex lock_;
    std::array<Voice, kVoices> table_{};
    Gains master_{};
    bool paused_ = false;
    std::uint64_t rendersStarted_ = 0;
    std::uint64_t rendersCompleted_ = 0;

    // Main thread only.
    std::array<Owner, kVoices> owners_{};
    std::vector<Retired> retired_;
    std::uint64_t nextSerial_ = 1;
    bool updating_ = false;

    // Render side only.
    std::array<Voice, kVoices> work_{};
};

}  // namespace host::media

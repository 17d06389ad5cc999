#pragma once
// The window runtime's sound output: an SDL audio device (44.1 kHz, stereo, float) whose callback
// renders the mixer on SDL's audio thread. The callback only calls Mixer::render, which neither
// allocates nor waits on the main thread beyond copying the voice table.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/media/Mixer.h"

namespace host::sdl {

class AudioOutput {
public:
    // Frames the device asks for at a time (about 23 ms).
    static constexpr std::uint16_t kDeviceFrames = 1024;

    // Opens the default device (or the one SDL_AUDIODRIVER / SDL's settings select) and starts it.
    // Null with the reason in `error` when SDL audio cannot start or no device opens.
    static std::unique_ptr<AudioOutput> open(std::shared_ptr<media::Mixer> mixer, std::string* error);
    // Stops and closes the device; no callback runs after it returns.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    std::string driverName() const;
    // Frames rendered by the callback so far.
    std::uint64_t framesRendered() const noexcept;

private:
    explicit AudioOutput(std::shared_ptr<media::Mixer> mixer) : mixer_(std::move(mixer)) {}
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::shared_ptr<media::Mixer> mixer_;
    std::uint32_t device_ = 0;
    bool audioInitialised_ = false;
    std::atomic<std::uint64_t> rendered_{0};
};

}  // namespace host::sdl

/*
 * Opens an SDL audio device that pulls interleaved stereo float frames from a shared Mixer on
 * SDL's audio thread. The frames delivered are counted in an atomic that other threads can read.
 */
#include "host/sdl/AudioOutput.h"

#include <SDL.h>

namespace host::sdl {

std::unique_ptr<AudioOutput> AudioOutput::open(std::shared_ptr<media::Mixer> mixer, std::string* error) {
    // The object exists before the device opens because its address is the callback's user data.
    // On failure, the destructor undoes only what the two state fields say was started.
    std::unique_ptr<AudioOutput> output(new AudioOutput(std::move(mixer)));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio cannot start: ") + SDL_GetError();
        return nullptr;
    }
    output->audioInitialised_ = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(media::Mixer::kSampleRate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &AudioOutput::callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device needs.
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device_ == 0) {
        if (error) *error = std::string("no audio device: ") + SDL_GetError();
        return nullptr;
    }
    // SDL opens devices paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    // The device is closed before the audio subsystem is shut down.
    if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioOutput::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

std::uint64_t AudioOutput::framesRendered() const noexcept { return rendered_.load(std::memory_order_relaxed); }

void AudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    // Frames are pairs of floats, 8 bytes each: 8192 bytes give 1024 frames.
    const auto frames = static_cast<std::uint32_t>(bytes / static_cast<int>(2 * sizeof(float)));
    output->mixer_->render(reinterpret_cast<float*>(stream), frames);
    // Relaxed order is enough: the counter publishes no other data, and framesRendered only reads
    // its value.
    output->rendered_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace host::sdl

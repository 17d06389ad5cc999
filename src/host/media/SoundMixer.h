#pragma once
// The runtime's global sound controls: the master transform, applied after every channel's own,
// stopping every channel, and the audio playback mode (kept, as desktop audio has no modes).
// The master transform belongs to the process: a runtime made later starts with it.

#include <string>

#include "host/media/SoundTransform.h"
#include "lang/Object.h"

namespace host::media {

class SoundMixer {
public:
    SoundMixer() = delete;

    // A copy of the master transform.
    static lang::Ref<SoundTransform> soundTransform();
    // Copies the values and applies them to every channel at once. Null is the TypeError (id 2007).
    static void setSoundTransform(const lang::Ref<SoundTransform>& transform);
    // The master transform as the mixer applies it.
    static Gains masterGains();

    // "media" (the default), "voice", "ambient"; anything else is the ArgumentError (id 2008).
    static void setAudioPlaybackMode(const std::string& mode);

    // Back to volume 1, no pan, mode "media".
    static void resetForTests();
};

}  // namespace host::media

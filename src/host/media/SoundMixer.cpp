/*
 * Keeps the master transform and the playback mode in function-local statics, so they belong to
 * the process and outlive any runtime. Setting the transform stores a copy and, when a runtime is
 * current, pushes its gains to that runtime's mixer at once.
 */
#include "host/media/SoundMixer.h"

#include "host/Runtime.h"
#include "host/media/Mixer.h"
#include "lang/Error.h"

namespace host::media {

namespace {

SoundTransform& master() {
    static SoundTransform transform;
    return transform;
}

std::string& mode() {
    static std::string value = "media";
    return value;
}

}  // namespace

lang::Ref<SoundTransform> SoundMixer::soundTransform() { return master().clone(); }

void SoundMixer::setSoundTransform(const lang::Ref<SoundTransform>& transform) {
    if (!transform) throw lang::TypeError("Error #2007: Parameter soundTransform must be non-null.", 2007);
    master().assign(*transform);
    if (Runtime* runtime = Runtime::current()) runtime->mixer()->setMaster(master().gains());
}

Gains SoundMixer::masterGains() { return master().gains(); }

void SoundMixer::setAudioPlaybackMode(const std::string& value) {
    if (value != "media" && value != "voice" && value != "ambient") {
        throw lang::ArgumentError("Error #2008: Parameter audioPlaybackMode must be one of the accepted values.", 2008);
    }
    mode() = value;
}

void SoundMixer::resetForTests() {
    master().assign(SoundTransform());
    mode() = "media";
    // Default-constructed Gains are the identity matrix, the same gains a default transform
    // (volume 1, pan 0) produces.
    if (Runtime* runtime = Runtime::current()) runtime->mixer()->setMaster(Gains{});
}

}  // namespace host::media

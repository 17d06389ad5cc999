// The sound service of Global: effects and their slot table, the global factor, voice lines,
// ambience loops and music, on the runtime's mixer.

#include <algorithm>
#include <cmath>
#include <string>

#include "States.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "core/ShellProbe.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/TweenSound.h"
#include "engine/core/Engine.h"
#include "host/display/MovieClip.h"
#include "host/events/Event.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/SoundTransform.h"
#include "host/trace.h"
#include "host/utils/timers.h"
#include "lang/Random.h"
#include "lang/Value.h"
#include "log.h"
#include "scenes/Scene.h"

namespace core {

using engine::animation::Juggler;
using engine::animation::TweenSound;
using host::media::Sound;
using host::media::SoundChannel;
using host::media::SoundTransformTarget;
using lang::Ref;

namespace {

// Repetitions of an ambience loop: the largest signed 32-bit count, endless in practice.
constexpr std::int32_t kEndlessLoops = 2147483647;

// This is null while no engine runs. Callers then skip fades and throttled voice lines, or finish
// at once.
Juggler* juggler() { return engine::core::Engine::currentJuggler(); }

// The decoded sound of the name, or null when the registry gives none that can play.
Ref<Sound> soundOf(const std::string& name) {
    return lang::as<Sound>(Assets::getSoundByName(name));
}

void removeTweensOf(const lang::Object* target) {
    // Cancels any fade still running on the object, so that an older tween cannot overwrite the
    // volume set next.
    if (Juggler* j = juggler()) j->removeTweens(target);
}

SoundTransformTarget* transformTarget(const Ref<lang::Object>& object) {
    // Channels and movie clips both expose their volume through this interface. For any other
    // object this is null, and volume changes are skipped.
    return dynamic_cast<SoundTransformTarget*>(object.get());
}

double volumeOf(const Ref<lang::Object>& object) {
    SoundTransformTarget* target = transformTarget(object);
    return target ? target->soundTransform()->volume() : 0.0;
}

// Stops what carries a long sound: a channel, or the timeline of a movie clip.
void stopObject(const Ref<lang::Object>& object) {
    if (auto* channel = dynamic_cast<SoundChannel*>(object.get())) {
        channel->stop();
    } else if (auto* clip = dynamic_cast<host::display::MovieClip*>(object.get())) {
        clip->stop();
    }
}

// A linear fade of the object's volume to `volume`, calling `onComplete` with `args` at its end.
// Without the engine's juggler nothing can advance it: the volume is set and the completion
// runs at once.
void fade(const Ref<lang::Object>& object, double fadeTime, double volume, const lang::Function& onComplete = nullptr,
          std::vector<lang::Value> args = {}) {
    Juggler* j = juggler();
    if (!j) {
        if (SoundTransformTarget* target = transformTarget(object)) {
            target->setSoundTransform(lang::make<host::media::SoundTransform>(volume));
        }
        if (onComplete) onComplete.call(std::span<const lang::Value>(args));
        return;
    }
    // The arguments are wrapped in an Array and handed to the completion. For example, {channel,
    // name} becomes the two parameters of onStopAtmoLoop.
    Ref<TweenSound> tween = TweenSound::fromPool(object, fadeTime, "linear");
    tween->fadeTo(volume);
    if (onComplete) {
        tween->setOnComplete(onComplete);
        tween->setOnCompleteArgs(lang::make<lang::Array>(std::move(args)));
    }
    j->add(tween);
}

// The completion arguments of a music fade-out: [channel, name, callBack].
lang::Value completionArg(const TweenSound& tween, std::size_t index) {
    // The index follows the fade-out layout, so 0 is the channel and 1 is the name. A tween
    // without arguments yields a null Value.
    const Ref<lang::Array>& args = tween.onCompleteArgs();
    return args ? args->get(index) : lang::Value();
}

bool isFadeOutOf(const TweenSound& tween, const lang::String& name) {
    // A pooled tween has lost its arguments and may serve someone else by now.
    if (tween.inPool() || !tween.onCompleteArgs() || tween.onCompleteArgs()->size() < 2) return false;
    const lang::Value second = tween.onCompleteArgs()->get(1);
    // A null name never matches, so a fade-out of an unnamed piece is never found or taken back.
    return !second.isNull() && !name.isNull() && second.toStringValue() == name;
}

void noticeMusicEnded(const lang::String& name) {
    if (Global::currentScene) Global::currentScene->onMusicEnded(name);
}

}  // namespace

// =============================================================================================
// Effects
// =============================================================================================

Global::SoundChannelRef Global::playSound(const std::string& name, double volume) {
    ShellProbe::note("playSound", name, volume);
    const Ref<Sound> sound = soundOf(name);
    if (!sound) return nullptr;
    // Scans slots from the last down to 1 for one that is empty or played out. When all are busy,
    // slot 0 is overwritten. For example, with slots 3 and 2 busy and slot 1 empty, slot 1 is
    // used.
    std::size_t slot = 0;
    for (std::size_t i = kSoundSlots - 1; i >= 1; --i) {
        const SoundChannelRef& held = sLastSoundChannels[i];
        if (!held || held->position() >= sLastSoundLengths[i]) {
            slot = i;
            break;
        }
    }
    SoundChannelRef channel;
    // The one shared transform is set just before play. Volume 0.5 with a global factor of 0.8
    // plays at 0.4. At full volume with factor 1, no transform is passed.
    if (volume != 1.0 || sGlobalVolume != 1.0) {
        sVolumeTransform->setVolume(sGlobalVolume * volume);
        channel = sound->play(0, 0, sVolumeTransform);
    } else {
        channel = sound->play(0, 0, nullptr);
    }
    // The unscaled volume is stored so that setGlobalVolume can rescale the channel later.
    sLastSoundVolumes[slot] = volume;
    // A slot counts as free once its position is within 1000 of the sound's length. A length of
    // 3500, for example, frees it from position 2500 on.
    sLastSoundLengths[slot] = sound->length() - 1000.0;
    sLastSoundChannels[slot] = channel;
    return channel;
}

void Global::playSoundLong(const std::string& name, double volume) {
    playSound(name, volume);
}

Global::SoundChannelRef Global::playSoundVariation(const std::string& name, std::int32_t variants, double volume) {
    // Rounds a scaled random value to the nearest variant. With variants 3 and a random value of
    // 0.7, 2.1 + 0.5 = 2.6 floors to 2, so name + "2" is played.
    const auto variant = static_cast<std::int64_t>(std::floor(lang::random() * variants + 0.5));
    return playSound(name + std::to_string(variant), volume);
}

Global::SoundChannelRef Global::playSoundVariationLinear(const std::string& name, std::int32_t variants,
                                                         double volume) {
    ++sSoundVariantCounter;
    // Cycles through 0 to variants. With variants 3 the modulus is 4, and successive calls give 1,
    // 2, 3, 0, 1 and so on. A modulus of 0 always gives variant 0.
    const std::int64_t modulus = static_cast<std::int64_t>(variants) + 1;
    const std::int64_t variant = modulus != 0 ? sSoundVariantCounter % modulus : 0;
    return playSound(name + std::to_string(variant), volume);
}

// Uses no slot and no global factor, so setGlobalVolume and stopLastLongChanels never reach this
// channel.
Global::SoundChannelRef Global::playMenuSound(const std::string& name) {
    const Ref<Sound> sound = soundOf(name);
    return sound ? sound->play(0, 0, nullptr) : nullptr;
}

// Takes the final volume, already scaled by any global factor. With no fade, the volume is set at
// once through the shared transform.
void Global::_volumeChannel(const Ref<lang::Object>& channel, double volume, double fadeTime) {
    removeTweensOf(channel.get());
    if (fadeTime > 0) {
        fade(channel, fadeTime, volume);
        return;
    }
    sVolumeTransform->setVolume(volume);
    if (SoundTransformTarget* target = transformTarget(channel)) target->setSoundTransform(sVolumeTransform);
}

void Global::volumeChannel(const Ref<lang::Object>& channel, double volume, double fadeTime) {
    if (!channel) return;
    // Only the channel's volume is scaled. The slot, found from the last one down, keeps the
    // unscaled value for later rescaling.
    _volumeChannel(channel, sGlobalVolume * volume, fadeTime);
    for (std::size_t i = kSoundSlots; i-- > 0;) {
        if (sLastSoundChannels[i].get() == channel.get()) {
            sLastSoundVolumes[i] = volume;
            break;
        }
    }
}

void Global::stopChannel(const Ref<lang::Object>& channel, double fadeTime) {
    if (!channel) return;
    // The slot is dropped first, so that a global volume change during the fade-out cannot raise
    // this channel again.
    for (std::size_t i = kSoundSlots; i-- > 0;) {
        if (sLastSoundChannels[i].get() == channel.get()) {
            sLastSoundChannels[i] = nullptr;
            break;
        }
    }
    removeTweensOf(channel.get());
    if (fadeTime > 0) {
        // With a fade, the stop happens in onStopChannel when the fade ends; without one, the stop
        // happens at once.
        fade(channel, fadeTime, 0.0, lang::Function(&Global::onStopChannel), {lang::Value(channel)});
    } else {
        stopObject(channel);
    }
}

void Global::onStopChannel(const Ref<lang::Object>& channel) {
    stopObject(channel);
}

void Global::stopLastLongChanels(double fadeTime) {
    // Every held slot is cleared, whether its channel fades out or stops at once.
    for (std::size_t i = kSoundSlots; i-- > 0;) {
        const SoundChannelRef channel = sLastSoundChannels[i];
        if (!channel) continue;
        removeTweensOf(channel.get());
        if (fadeTime > 0) {
            fade(channel, fadeTime, 0.0, lang::Function(&Global::onStopChannel), {lang::Value(channel)});
        } else {
            channel->stop();
        }
        sLastSoundChannels[i] = nullptr;
    }
}

void Global::setGlobalVolume(double volume, double fadeTime) {
    if (volume == sGlobalVolume) return;
    sGlobalVolume = volume;
    // Stores the inverse of the factor, so a factor of 0.5 gives 2. A factor of 0 gives 1 to avoid
    // dividing by zero.
    sMenuVolume = volume == 0 ? 1.0 : 1.0 / volume;
    for (std::size_t i = kSoundSlots; i-- > 0;) {
        const SoundChannelRef channel = sLastSoundChannels[i];
        if (!channel) continue;
        // Played-out slots are emptied. The others are set to their stored volume times the new
        // factor.
        if (channel->position() >= sLastSoundLengths[i]) {
            sLastSoundChannels[i] = nullptr;
        } else {
            _volumeChannel(channel, sLastSoundVolumes[i] * volume, fadeTime);
        }
    }
    // The loops go through volumeChannel, which applies the factor once more.
    for (const auto& [name, channel] : std::map<std::string, Ref<lang::Object>>(sPlayingAtmoLoop)) {
        if (sStopingAtmoLoop.count(name)) continue;
        volumeChannel(channel, sPlayingAtmoLoopVolume[name] * volume, fadeTime);
    }
}

double Global::getCurrentGameTime() {
    // Adds the running timer to the stored game time, minus gameTimeSinceLoad. For example, 50000
    // - 2000 + 5000 gives 53000.
    return game::States::gameTime - game::States::gameTimeSinceLoad + host::utils::getTimer();
}

// =============================================================================================
// Voice lines
// =============================================================================================

void Global::rekniNevim(std::int32_t v) {
    ShellProbe::note("rekniNevim", v);
    Juggler* j = juggler();
    // Throttled by numNevim: a line plays only when more than 0.5 of the juggler's elapsed time
    // has passed since the last one. Nothing plays when no juggler exists.
    if (!j || !(j->elapsedTime() - numNevim > 0.5)) return;
    // v = 2 and v = 3 pick their own prefixes, and any other value picks the third prefix.
    const char* base = v == 2 ? "Univerzal/SkretNevim1_" : v == 3 ? "Univerzal/SkretNevim2_" : "Univerzal/SkretNe_";
    // The same rounding as playSoundVariation gives 0 to 3. A random value of 0.9 gives 2.7 + 0.5
    // = 3.2, which floors to 3.
    const auto digit = static_cast<std::int32_t>(std::floor(lang::random() * 3 + 0.5));
    playSound(base + std::to_string(digit), 1.0);
    numNevim = j->elapsedTime();
}

void Global::rekniNe() {
    rekniNevim(0);
}

void Global::rekniSound(const std::string& snd, double volume) {
    ShellProbe::note("rekniSound", snd, volume);
    Juggler* j = juggler();
    // Shares the numNevim timestamp with rekniNevim, so a line from either blocks both for the
    // next 0.5.
    if (!j || !(j->elapsedTime() - numNevim > 0.5)) return;
    // Raises the volume by a random amount scaled by 0.2.
    playSound(snd, volume + 0.2 * lang::random());
    numNevim = j->elapsedTime();
}

// =============================================================================================
// Ambience loops
// =============================================================================================

void Global::playAtmoLoop(const std::string& name, double volume, double fadeTime) {
    ShellProbe::note("playAtmoLoop", name, volume, fadeTime);
    Ref<lang::Object> channel;
    // There are three cases. A loop still playing only changes volume, a loop fading out is taken
    // back, and an unknown name starts a new channel.
    if (auto playing = sPlayingAtmoLoop.find(name); playing != sPlayingAtmoLoop.end()) {
        channel = playing->second;
    } else if (auto stopping = sStopingAtmoLoop.find(name); stopping != sStopingAtmoLoop.end()) {
        // Taken back: its fade-out and the stop at its end are cancelled.
        channel = stopping->second;
        removeTweensOf(channel.get());
        sStopingAtmoLoop.erase(stopping);
        sPlayingAtmoLoop[name] = channel;
    }
    // The unscaled volume is kept for setGlobalVolume and resetAtmoLoopVolumes. The channel itself
    // gets volume times the global factor.
    sPlayingAtmoLoopVolume[name] = volume;
    const double target = sGlobalVolume * volume;
    if (channel) {
        _volumeChannel(channel, target, fadeTime);
        return;
    }
    if (!Assets::existsSoundByName(name)) return;
    const Ref<Sound> sound = soundOf(name);
    if (!sound) return;
    const SoundChannelRef started = sound->play(0, kEndlessLoops, nullptr);
    if (!started) {
        game::log("[GLOBAL][ASSERT] No atmo channel available!");
        return;
    }
    sPlayingAtmoLoop[name] = started;
    // With a fade, the loop starts at 0 and rises to its target. Starting at 0 matters because it
    // was started without a transform.
    if (fadeTime > 0) {
        _volumeChannel(started, 0.0, 0.0);
        _volumeChannel(started, target, fadeTime);
    } else {
        _volumeChannel(started, target, 0.0);
    }
}

void Global::stopAtmoLoop(const std::string& name, double fadeTime) {
    ShellProbe::note("stopAtmoLoop", name, fadeTime);
    auto playing = sPlayingAtmoLoop.find(name);
    // Acts only on a loop that is playing and not already fading out. The entry is removed from
    // sPlayingAtmoLoop in every case.
    if (playing != sPlayingAtmoLoop.end() && playing->second && !sStopingAtmoLoop.count(name)) {
        const Ref<lang::Object> channel = playing->second;
        removeTweensOf(channel.get());
        if (fadeTime > 0) {
            // A fading loop moves to sStopingAtmoLoop, so that playAtmoLoop can still take it back
            // before onStopAtmoLoop runs.
            sStopingAtmoLoop[name] = channel;
            fade(channel, fadeTime, 0.0, lang::Function(&Global::onStopAtmoLoop),
                 {lang::Value(channel), lang::Value(name)});
        } else {
            stopObject(channel);
            Assets::releaseSoundIfPossible(name);
        }
    }
    sPlayingAtmoLoop.erase(name);
}

void Global::onStopAtmoLoop(const Ref<lang::Object>& sound, const std::string& name) {
    // Clears both maps and releases the sound once the fade-out has finished.
    removeTweensOf(sound.get());
    stopObject(sound);
    sPlayingAtmoLoop.erase(name);
    sStopingAtmoLoop.erase(name);
    Assets::releaseSoundIfPossible(name);
}

void Global::stopAllAtmoLoop(double fadeTime) {
    std::vector<std::string> names;
    names.reserve(sPlayingAtmoLoop.size());
    // Collects the names first, because stopAtmoLoop erases entries from the map being walked.
    for (const auto& entry : sPlayingAtmoLoop) names.push_back(entry.first);
    for (const std::string& name : names) stopAtmoLoop(name, fadeTime);
}

void Global::volumeAtmoLoop(const std::string& name, double volume, double fadeTime) {
    ShellProbe::note("volumeAtmoLoop", name, volume, fadeTime);
    auto playing = sPlayingAtmoLoop.find(name);
    if (playing == sPlayingAtmoLoop.end() || !playing->second) return;
    const Ref<lang::Object> channel = playing->second;
    // Skips the change when the channel's current volume already equals the request. The volume is
    // passed on without the global factor.
    if (volumeOf(channel) == volume) return;
    _volumeChannel(channel, volume, fadeTime);
    sPlayingAtmoLoopVolume[name] = volume;
}

Ref<lang::Object> Global::getAtmoLoop(const std::string& name) {
    auto playing = sPlayingAtmoLoop.find(name);
    // Returns null for an unknown name and for a loop that is only fading out, since stopping
    // removes it from this map.
    return playing != sPlayingAtmoLoop.end() ? playing->second : nullptr;
}

bool Global::isAtmoLoop(const std::string& name) {
    return static_cast<bool>(getAtmoLoop(name));
}

void Global::resetAtmoLoopVolumes(double fadeTime) {
    for (const auto& [name, channel] : std::map<std::string, Ref<lang::Object>>(sPlayingAtmoLoop)) {
        // Reapplies the stored volume of each loop that is still playing, with the fade given.
        if (sStopingAtmoLoop.count(name)) continue;
        volumeAtmoLoop(name, sPlayingAtmoLoopVolume[name], fadeTime);
    }
}

void Global::volumeAtmoMusic(const std::string& name, double volume, double fadeTime) {
    auto playing = sPlayingAtmoMusic.find(name);
    // Does nothing when the name is absent or holds a null channel.
    if (playing == sPlayingAtmoMusic.end() || !playing->second) return;
    _volumeChannel(playing->second, volume, fadeTime);
}

void Global::onStopAtmoMusic(const Ref<lang::Object>& channel, const std::string& name) {
    removeTweensOf(channel.get());
    // Any gapless entry keyed by this channel is disposed and removed. The name stays in
    // sPlayingAtmoMusic with a null value.
    if (auto gapless = sGaplessSounds.find(channel.get()); gapless != sGaplessSounds.end()) {
        if (gapless->second) gapless->second->dispose();
        sGaplessSounds.erase(gapless);
    }
    stopObject(channel);
    sPlayingAtmoMusic[name] = nullptr;
}

void Global::playMovieLoop(const std::string& name, double volume, double fadeTime) {
    // Movie loops share sPlayingAtmoLoop with sound loops. A name already present only has its
    // volume changed.
    if (auto playing = sPlayingAtmoLoop.find(name); playing != sPlayingAtmoLoop.end() && playing->second) {
        _volumeChannel(playing->second, volume, fadeTime);
        return;
    }
    // Looks up the clip stored under the name plus "Loop". While playing, the clip is held on
    // frame 2; stopping returns it to frame 1.
    const Ref<host::display::MovieClip> clip = lang::as<host::display::MovieClip>(Assets::getFlashMovie(name + "Loop"));
    if (!clip) return;
    // Starts silent when fading in, and at the given volume otherwise. The global factor is not
    // applied.
    _volumeChannel(clip, fadeTime > 0 ? 0.0 : volume, 0.0);
    clip->gotoAndStop(2);
    sPlayingAtmoLoop[name] = clip;
    if (fadeTime > 0) _volumeChannel(clip, volume, fadeTime);
}

void Global::stopMovieLoop(const std::string& name, double fadeTime) {
    auto playing = sPlayingAtmoLoop.find(name);
    if (playing == sPlayingAtmoLoop.end() || !playing->second) return;
    const Ref<lang::Object> movie = playing->second;
    removeTweensOf(movie.get());
    // With a fade, the entry stays in the map until onStopMovieLoop removes it.
    if (fadeTime > 0) {
        fade(movie, fadeTime, 0.0, lang::Function(&Global::onStopMovieLoop), {lang::Value(movie), lang::Value(name)});
        return;
    }
    _volumeChannel(movie, 0.0, 0.0);
    if (auto* clip = dynamic_cast<host::display::MovieClip*>(movie.get())) clip->gotoAndStop(1);
    sPlayingAtmoLoop.erase(name);
}

void Global::stopAllMovieLoop(double fadeTime) {
    std::vector<std::string> names;
    // Covers every entry of sPlayingAtmoLoop, sound loops included. The names are collected first
    // because stopMovieLoop erases entries.
    for (const auto& entry : sPlayingAtmoLoop) names.push_back(entry.first);
    for (const std::string& name : names) stopMovieLoop(name, fadeTime);
}

void Global::onStopMovieLoop(const Ref<lang::Object>& movie, const std::string& name) {
    removeTweensOf(movie.get());
    if (auto* clip = dynamic_cast<host::display::MovieClip*>(movie.get())) clip->gotoAndStop(1);
    sPlayingAtmoLoop.erase(name);
}

// =============================================================================================
// Music
// =============================================================================================

void Global::playMusic(const std::string& name, double fadeTime, double volume, double startTime,
                       double fadeOutRatio) {
    ShellProbe::note("playMusic", name, fadeTime, volume, startTime, fadeOutRatio);
    if (!Assets::existsSoundByName(name)) return;
    const lang::String musicName(name);

    // A fade-out of this piece after stopMusic is taken back where it stands.
    Ref<TweenSound> takenBack;
    // Searches fade-outs from the newest down, and handles only the first one that matches this
    // name.
    for (std::size_t i = sStoppingSounds.size(); i-- > 0;) {
        const Ref<TweenSound> tween = sStoppingSounds[i];
        if (!isFadeOutOf(*tween, musicName)) continue;
        const SoundChannelRef channel = completionArg(*tween, 0).as<SoundChannel>();
        if (Juggler* j = juggler()) j->remove(tween);
        sStoppingSounds.erase(sStoppingSounds.begin() + static_cast<std::ptrdiff_t>(i));
        if (!channel || !channel->playing()) {
            // It played out while fading: nothing to take back (it would stay current and
            // silent for good), so it ends as its fade would have, and the piece starts anew.
            if (channel) {
                game::States::musicEndPositions[name] = channel->position();
                releaseMusicChannel(channel.get());
            }
            break;
        }
        // The fading channel becomes current again, and its tween is reused below to fade it back
        // up.
        currentMusic = channel;
        currentMusicName = musicName;
        takenBack = tween;
        break;
    }

    if (currentMusic) {
        // The tween lasts fadeTime times fadeOutRatio. For example, 15 times 4 gives 60. A
        // taken-back tween is reset onto the channel instead of taking one from the pool.
        const Ref<TweenSound> tween = takenBack ? Ref<TweenSound>(takenBack->reset(currentMusic, fadeTime * fadeOutRatio, "linear"))
                                                : TweenSound::fromPool(currentMusic, fadeTime * fadeOutRatio, "linear");
        // The same piece keeps playing. Its end listener is reattached if missing, and it fades to
        // the new volume.
        if (currentMusicName == musicName) {
            removeTweensOf(currentMusic.get());
            const lang::Function ended(&Global::onMusicEnded);
            if (!currentMusic->hasEventListener(host::events::Event::SOUND_COMPLETE)) {
                currentMusic->addEventListener(host::events::Event::SOUND_COMPLETE, ended);
            }
            tween->fadeTo(volume);
            if (Juggler* j = juggler()) j->add(tween);
            return;
        }
        // The listener is detached so that the old piece ending during its fade does not reach
        // onMusicEnded.
        currentMusic->removeEventListener(host::events::Event::SOUND_COMPLETE, lang::Function(&Global::onMusicEnded));
        tween->fadeTo(0.0);
        // onMusicSwitched receives [channel, name]. Without a juggler it runs at once.
        tween->setOnCompleteArgs(lang::make<lang::Array>(
            std::vector<lang::Value>{lang::Value(currentMusic), lang::Value(currentMusicName)}));
        tween->setOnComplete(lang::Function(&Global::onMusicSwitched));
        if (Juggler* j = juggler()) {
            j->add(tween);
        } else {
            onMusicSwitched(currentMusic, currentMusicName);
        }
        currentMusic = nullptr;
    }

    // A nonzero start time resets the stored end position of this piece to 0.
    if (startTime != 0) game::States::musicEndPositions[name] = 0;

    const Ref<Sound> sound = soundOf(name);
    // A fade-in starts the channel at volume 0 and registers it before fading up. If it fails to
    // start, startTime is reset to 0 for the plain attempt below.
    if (fadeTime > 0) {
        SoundChannelRef channel;
        if (sound) {
            sVolumeTransform->setVolume(0.0);
            channel = sound->play(startTime, 0, sVolumeTransform);
        }
        if (channel) {
            currentMusic = channel;
            registerMusicChannel(channel, musicName);
            _volumeChannel(channel, volume, fadeTime);
        } else {
            startTime = 0;
        }
    }
    // This plain start is reached without a fade, or when the fade-in start failed. Only a volume
    // other than 1 is applied, and it is stored.
    if (!currentMusic) {
        const SoundChannelRef channel = sound ? sound->play(startTime, 0, nullptr) : nullptr;
        if (!channel) {
            game::log("[GLOBAL][ASSERT] No music channel available!");
            return;
        }
        currentMusic = channel;
        registerMusicChannel(channel, musicName);
        if (volume != 1.0) volumeMusic(volume, fadeTime, true);
    }
    currentMusicVolume = volume;
    currentMusicName = musicName;
    // Every new piece gets the end listener here; the same-piece case returned earlier.
    currentMusic->addEventListener(host::events::Event::SOUND_COMPLETE, lang::Function(&Global::onMusicEnded));
}

void Global::onMusicSwitched(const SoundChannelRef& channel, const lang::String& name) {
    releaseMusicChannel(channel.get());
    // Stops and unregisters the old piece, then informs the scene.
    if (channel) channel->stop();
    // The name goes only when it is stale, left by a piece that could not start; a new piece of
    // the same name that plays keeps it.
    if (!name.isNull() && name == currentMusicName && !currentMusic) currentMusicName = nullptr;
    noticeMusicEnded(name);
}

void Global::stopMusic(double fadeTime, bool callBack) {
    ShellProbe::note("stopMusic", fadeTime, callBack);
    if (!currentMusic) return;
    // Cancels any delayed music sound, which would be tied to the piece being stopped.
    cancelDelayMusicSound();
    removeTweensOf(currentMusic.get());
    currentMusic->removeEventListener(host::events::Event::SOUND_COMPLETE, lang::Function(&Global::onMusicEnded));
    if (fadeTime != 0) {
        const Ref<TweenSound> tween = TweenSound::fromPool(currentMusic, fadeTime, "linear");
        // The fade-out is listed so that playMusic can take it back. Its completion gets [channel,
        // name, callBack].
        sStoppingSounds.push_back(tween);
        host::trace(std::to_string(sStoppingSounds.size()));
        tween->fadeTo(0.0);
        tween->setOnCompleteArgs(lang::make<lang::Array>(std::vector<lang::Value>{
            lang::Value(currentMusic), lang::Value(currentMusicName), lang::Value(callBack)}));
        tween->setOnComplete(lang::Function(&Global::onMusicStopped));
        const SoundChannelRef channel = currentMusic;
        const lang::String name = currentMusicName;
        // The current piece is cleared at once, so a later playMusic starts a new one instead of
        // fading this one.
        currentMusic = nullptr;
        currentMusicName = nullptr;
        if (Juggler* j = juggler()) {
            j->add(tween);
        } else {
            onMusicStopped(channel, name, callBack);
        }
        return;
    }
    // Without a fade, the position is saved under the name, any older fade-out of the same name is
    // dropped, and the channel stops and is unregistered.
    game::States::musicEndPositions[currentMusicName.value()] = currentMusic->position();
    releaseStoppingSound(currentMusicName);
    currentMusic->stop();
    releaseMusicChannel(currentMusic.get());
    currentMusic = nullptr;
    currentMusicName = nullptr;
}

void Global::onMusicStopped(const SoundChannelRef& channel, const lang::String& name, bool callBack) {
    // Saves where the piece stopped and drops its entry from sStoppingSounds. The scene is told
    // only if callBack was set and no new piece started meanwhile.
    if (channel) game::States::musicEndPositions[name.value()] = channel->position();
    releaseStoppingSound(name);
    if (channel) channel->stop();
    releaseMusicChannel(channel.get());
    if (callBack && !currentMusic) noticeMusicEnded(name);
}

void Global::onMusicEnded(host::events::Event* e) {
    // The piece that ended is the channel that says so: usually the current one, but a piece
    // left playing when another was taken back ends on its own, and the current one stays.
    auto* ended = e ? dynamic_cast<SoundChannel*>(e->target()) : nullptr;
    if (!ended) return;
    // Holds a reference for the rest of the call, since clearing currentMusic and
    // releaseMusicChannel drop the ones held here.
    const Ref<SoundChannel> keep(ended);
    ended->removeEventListener(host::events::Event::SOUND_COMPLETE, lang::Function(&Global::onMusicEnded));
    lang::String name;
    if (ended == currentMusic.get()) {
        name = currentMusicName;
        currentMusic = nullptr;
        currentMusicName = nullptr;
    } else {
        const auto it = std::find_if(sMusicChannels.begin(), sMusicChannels.end(),
                                     [ended](const SoundChannelRef& c) { return c.get() == ended; });
        // A channel that is neither current nor registered is ignored.
        if (it == sMusicChannels.end()) return;
        name = sMusicChannelNames[static_cast<std::size_t>(it - sMusicChannels.begin())];
    }
    releaseMusicChannel(ended);
    // Its samples go back unless another channel still plays the same piece.
    const bool stillPlayed = std::find(sMusicChannelNames.begin(), sMusicChannelNames.end(), name) != sMusicChannelNames.end();
    if (!name.isNull() && !stillPlayed) Assets::releaseSoundIfPossible(name.value());
    noticeMusicEnded(name);
}

void Global::volumeMusic(double volume, double fadeTime, bool store) {
    // Applies the volume as given, without the global factor. Only when store is set does
    // resetVolumeMusic come back to it.
    if (currentMusic) _volumeChannel(currentMusic, volume, fadeTime);
    if (store) currentMusicVolume = volume;
}

void Global::resetVolumeMusic(double fadeTime) {
    if (currentMusic) _volumeChannel(currentMusic, currentMusicVolume, fadeTime);
}

void Global::releaseStoppingSound(const lang::String& name) {
    // Removes only the newest matching fade-out, from the list and from the juggler, so its
    // completion never runs.
    for (std::size_t i = sStoppingSounds.size(); i-- > 0;) {
        const Ref<TweenSound> tween = sStoppingSounds[i];
        if (!isFadeOutOf(*tween, name)) continue;
        if (Juggler* j = juggler()) j->remove(tween);
        sStoppingSounds.erase(sStoppingSounds.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool Global::isStoppingSound(const std::string& name) {
    const lang::String musicName(name);
    return std::any_of(sStoppingSounds.begin(), sStoppingSounds.end(),
                       [&](const Ref<TweenSound>& t) { return isFadeOutOf(*t, musicName); });
}

void Global::registerMusicChannel(const SoundChannelRef& channel, const lang::String& name) {
    // The two vectors are parallel: a channel and its name share one index. They are always added
    // and removed together.
    sMusicChannels.push_back(channel);
    sMusicChannelNames.push_back(name);
}

void Global::releaseMusicChannel(const SoundChannel* channel) {
    // Removes only the last entry holding this channel.
    for (std::size_t i = sMusicChannels.size(); i-- > 0;) {
        if (sMusicChannels[i].get() != channel) continue;
        sMusicChannels.erase(sMusicChannels.begin() + static_cast<std::ptrdiff_t>(i));
        sMusicChannelNames.erase(sMusicChannelNames.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Global::delayMusic(std::int32_t time) {
    // Only one delay is pending at a time: a new call replaces the old timer. The silence end is
    // now plus time, for the current level. The timer is set only while a runtime exists.
    host::utils::clearTimeout(mDelayMusic);
    mDelayMusic = 0;
    if (!currentLevel.isNull()) {
        game::States::silenceEnding[currentLevel.value()] = time + host::utils::getTimer();
    }
    if (host::Runtime::current()) mDelayMusic = host::utils::setTimeout(lang::Function(&Global::onContinueMusic), time);
}

void Global::playDelayMusicSound(const std::string& name, std::int32_t delay) {
    // A delay of 0 or less is ignored. The current music name is captured now, so the sound plays
    // only if the same piece is still current when the timer fires.
    if (delay <= 0) return;
    cancelDelayMusicSound();
    if (!host::Runtime::current()) return;
    iDelaySound = host::utils::setTimeout(
        lang::Function([](const std::string& sound, const lang::String& music) { playMusicSound(sound, music); }),
        delay, name, currentMusicName);
}

void Global::cancelDelayMusicSound() {
    host::utils::clearTimeout(iDelaySound);
    iDelaySound = 0;
}

Global::SoundChannelRef Global::playMusicSound(const std::string& name, const lang::String& music) {
    // Returns null, playing nothing, unless music is playing under the name captured earlier and
    // the sound exists.
    if (!currentMusic || currentMusicName.isNull() || currentMusicName != music || !Assets::existsSoundByName(name)) {
        return nullptr;
    }
    // For this one piece, the sound replaces the music through playMusic: it fades in over 15
    // while the old piece fades out over 15 times 4, which is 60.
    if (currentMusicName == "PlanetaMnisi/Finale") {
        playMusic(name, 15, currentMusicVolume, 0, 4);
        return nullptr;
    }
    const Ref<Sound> sound = soundOf(name);
    if (!sound) return nullptr;
    sVolumeTransform->setVolume(currentMusicVolume);
    // Plays at the stored music volume through the shared transform, outside the slot table.
    return sound->play(0, 0, sVolumeTransform);
}

void Global::playFletna(const std::string& name) {
    // Only one such channel is kept; the previous one stops first.
    if (chFletna) chFletna->stop();
    const Ref<Sound> sound = soundOf(name);
    chFletna = sound ? sound->play() : nullptr;
}

// =============================================================================================

void Global::resetSound() {
    // Drops every reference and resets counters and factors to their start values; nothing here
    // stops a channel. currentMusicVolume stays NaN until playMusic sets it.
    sPlayingAtmoMusic.clear();
    sPlayingAtmoLoop.clear();
    sStopingAtmoLoop.clear();
    sPlayingAtmoLoopVolume.clear();
    sVolumeTransform = lang::make<host::media::SoundTransform>();
    sStoppingSounds.clear();
    sMusicChannels.clear();
    sMusicChannelNames.clear();
    sGaplessSounds.clear();
    currentMusic = nullptr;
    currentMusicName = nullptr;
    currentMusicVolume = std::numeric_limits<double>::quiet_NaN();
    chFletna = nullptr;
    mDelayMusic = 0;
    iDelaySound = 0;
    sSoundVariantCounter = 0;
    sGlobalVolume = 1.0;
    sMenuVolume = 1.0;
    sLastSoundChannels.fill(nullptr);
    sLastSoundVolumes.fill(0.0);
    sLastSoundLengths.fill(0.0);
    sLastSoundChannelNum = -1;
}

}  // namespace core

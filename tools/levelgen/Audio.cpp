/*
 * Synthesizes a short placeholder sound from a kind, a length and a base frequency, as stereo
 * float samples at 44.1 kHz. The lvl library then encodes the samples to MP3. The noise generator
 * is seeded from the sound's name, so every output depends only on its arguments.
 */
#include "levelgen/Audio.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "lvl/SoundWriter.h"

namespace levelgen {

namespace {

constexpr double kRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A small deterministic generator (xorshift), seeded from the name.
struct Noise {
    std::uint32_t state;
    // Seeds the state with the same byte hash that colorOf uses. A zero state would stay zero
    // under xorshift, so it is replaced by 1.
    explicit Noise(const std::string& seed) : state(2166136261u) {
        for (unsigned char c : seed) state = (state ^ c) * 16777619u;
        if (state == 0) state = 1;
    }
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto the range -1 to 1.
        return state / 4294967295.0 * 2 - 1;
    }
};

}  // namespace

std::vector<float> synthesize(const std::string& name, const std::string& kind, double ms, double hz) {
    // For example, 6000 ms gives 264600 frames. The buffer holds twice that, with each frame's
    // left and right samples side by side and equal.
    const std::size_t frames = static_cast<std::size_t>(std::lround(ms / 1000 * kRate));
    std::vector<float> out(frames * 2);
    Noise noise(name);
    const double length = static_cast<double>(frames) / kRate;
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        if (kind == "tone") {
            // Linear attack over the first 5 ms, then an exponential decay that is down to e^-3 at
            // the end.
            const double env = std::min(1.0, t / 0.005) * std::exp(-3.0 * t / length);
            v = 0.45 * env * std::sin(kTwoPi * hz * t);
        } else if (kind == "noise") {
            const double env = std::min(1.0, t / 0.002) * std::exp(-5.0 * t / length);
            v = 0.35 * env * noise.next();
        } else if (kind == "voice") {
            // The pitch rises by a quarter and falls back over the sound, with a 7 Hz vibrato on
            // top.
            const double f = hz * (1 + 0.25 * std::sin(std::numbers::pi * t / length)) * (1 + 0.03 * std::sin(kTwoPi * 7 * t));
            // The phase is accumulated frame by frame because the frequency keeps changing; hz * t
            // would jump whenever f changed.
            phase += kTwoPi * f / kRate;
            const double env = std::sin(std::numbers::pi * t / length);
            v = 0.4 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase));
        } else if (kind == "loop") {
            // Two swells per loop: the envelope is 0 at both ends and has no kink at the seam.
            const double env = std::pow(std::sin(2 * std::numbers::pi * t / length), 2);
            v = 0.25 * env * (std::sin(kTwoPi * hz * t) + 0.6 * std::sin(kTwoPi * hz * 1.5 * t) +
                              0.4 * std::sin(kTwoPi * hz * 2 * t));
        } else if (kind == "melody") {
            static constexpr double kScale[] = {1.0, 9.0 / 8, 5.0 / 4, 3.0 / 2, 5.0 / 3, 2.0, 5.0 / 3, 3.0 / 2};
            constexpr double note = 0.25;
            // Notes last 0.25 s; n counts notes and local is the time into the current note.
            const auto n = static_cast<std::size_t>(t / note);
            const double local = t - static_cast<double>(n) * note;
            const double env = std::min(1.0, local / 0.01) * std::exp(-4.0 * local / note) *
                               std::min(1.0, (length - t) / 0.05);
            // The scale index wraps every 8 notes, so the tune climbs and falls back. Each note
            // has a 10 ms attack and a decay, and the last 50 ms of the sound fade out.
            v = 0.35 * env * std::sin(kTwoPi * hz * kScale[n % 8] * local);
        } else {
            // Unknown kinds are rejected here as well as when a description is parsed.
            throw std::invalid_argument("unknown sound kind " + kind);
        }
        out[i * 2] = out[i * 2 + 1] = static_cast<float>(v);
    }
    return out;
}

std::vector<std::uint8_t> encodeSound(const std::string& name, const std::string& kind, double ms, double hz) {
    return lvl::encodeMp3(synthesize(name, kind, ms, hz), 64);
}

}  // namespace levelgen

#pragma once
// Placeholder sounds, generated and encoded to MP3 (44.1 kHz stereo, through tools/lvl):
//   tone    a sine blip at hz with a short attack and a decay (effects, clicks)
//   noise   a noise burst that decays (splashes, knocks)
//   voice   a warbling tone rising and falling around hz (the gnome's lines)
//   loop    an ambience loop: a soft chord on hz in two swells that start and end in silence, so
//           that playing it again and again never clicks at the seam
//   melody  a row of notes of a pentatonic scale on hz (music)
// Noise is drawn from a generator seeded with the sound's name: the output is the same on every run.

#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

std::vector<float> synthesize(const std::string& name, const std::string& kind, double ms, double hz);
std::vector<std::uint8_t> encodeSound(const std::string& name, const std::string& kind, double ms, double hz);

}  // namespace levelgen

#pragma once
// A listener to what the scenes ask of the game: sounds, ambience and voice lines, fades and scene
// exits, achievements, scene loads, camera moves and the play, stop and seek calls on named
// timeline movies. Nothing listens in the game; the playthrough tests install one and assert on
// what it heard. Each call is one line of text, "name(arg, arg, ...)", with numbers written as
// the language writes them and strings in double quotes:
//   zatmeni(true, 0.9, "Intro", "Logo", false)      playAtmoLoop("Logo/K2Intro", 1, 6)
//   focusTo(0, 0.5, 0.254, false, true, false)      play("Logo")   nextFrame("ufouni", 3)
// A call made with no probe installed costs one test of a pointer.

#include <string>
#include <utility>
#include <vector>

#include "lang/Value.h"

namespace core {

class ShellProbe {
public:
    virtual ~ShellProbe() = default;
    virtual void record(const std::string& line) = 0;

    static void install(ShellProbe* probe) noexcept { sProbe = probe; }
    static ShellProbe* current() noexcept { return sProbe; }

    template <class... Args>
    static void note(const char* call, Args&&... args) {
        if (!sProbe) return;
        sProbe->record(format(call, {lang::Value(std::forward<Args>(args))...}));
    }
    // "call(arg, ...)": strings quoted, null as null, everything else as its text.
    static std::string format(const char* call, const std::vector<lang::Value>& args);

private:
    static inline ShellProbe* sProbe = nullptr;
};

}  // namespace core

#pragma once
// The calls that timeline animation makes up into the game shell: the default label callback,
// the report of every named child a timeline places, the sound service's playSound and its global
// volume factor. The shell implements it and installs it at start-up; until then (and in tests
// that install nothing) a stand-in drops labels and reports, plays nothing and has volume 1.

#include <string>

#include "lang/String.h"

namespace engine::display {
class DisplayObject;
}

namespace display {

class TimelineMovie;

class ITimelineShell {
public:
    ITimelineShell() = default;
    ITimelineShell(const ITimelineShell&) = delete;
    ITimelineShell& operator=(const ITimelineShell&) = delete;
    virtual ~ITimelineShell() = default;

    // The label callback that a definition's label-callback operation installs on its movie: the
    // movie passed a frame carrying `label`. The callback may stop, seek, remove or dispose the
    // movie (or any ancestor of it).
    virtual void onGlobalAnimLabel(TimelineMovie* movie, const lang::String& label) = 0;
    // A timeline placed `child` under a name (already set on the child).
    virtual void onAddNamedObject(engine::display::DisplayObject* child) = 0;
    // Plays the sound "level/name" at the global volume times `volume`.
    virtual void playSound(const std::string& name, double volume) = 0;
    // The factor by which timeline sound effects are scaled (the sound service's global volume).
    virtual double globalVolume() const = 0;

    // The shell in force: the installed one, or the stand-in.
    static ITimelineShell& current() noexcept;
    // Installs a shell that the caller keeps alive; null puts the stand-in back.
    static void install(ITimelineShell* shell) noexcept;

private:
    static inline ITimelineShell* sCurrent = nullptr;
};

}  // namespace display

#include "display/ITimelineShell.h"

namespace display {

namespace {

// Before the shell is installed: labels and named children go nowhere, no sound plays.
class NoShell final : public ITimelineShell {
public:
    void onGlobalAnimLabel(TimelineMovie*, const lang::String&) override {}
    void onAddNamedObject(engine::display::DisplayObject*) override {}
    void playSound(const std::string&, double) override {}
    double globalVolume() const override { return 1.0; }
};

}  // namespace

ITimelineShell& ITimelineShell::current() noexcept {
    static NoShell none;
    return sCurrent ? *sCurrent : none;
}

void ITimelineShell::install(ITimelineShell* shell) noexcept { sCurrent = shell; }

}  // namespace display

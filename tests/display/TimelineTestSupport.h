#pragma once
// Timeline tests: definitions written with tools/lvl into one pack of level "Test" and loaded
// through the real loader, an engine on the null device (its main juggler drives the movies), and
// a recording game shell for labels, named children and sounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/AssetsTestSupport.h"
#include "display/ITimelineShell.h"
#include "display/TimelineMovie.h"
#include "display/TimelineSprite.h"
#include "engine/display/Sprite.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"

namespace km2test {

// Records what the timelines report to the game shell.
class RecordingShell : public display::ITimelineShell {
public:
    struct Label {
        display::TimelineMovie* movie;
        std::string label;
    };
    struct SoundCall {
        std::string name;
        double volume;
    };
    void onGlobalAnimLabel(display::TimelineMovie* movie, const lang::String& label) override {
        labels.push_back({movie, label.str()});
        if (onLabel) onLabel(movie, label.str());
    }
    void onAddNamedObject(engine::display::DisplayObject* child) override {
        named.push_back(child);
        if (onNamed) onNamed(child);
    }
    void playSound(const std::string& name, double volume) override { sounds.push_back({name, volume}); }
    double globalVolume() const override { return volume; }

    std::vector<std::string> labelTexts() const {
        std::vector<std::string> out;
        for (const Label& l : labels) out.push_back(l.label);
        return out;
    }

    std::vector<Label> labels;
    std::vector<engine::display::DisplayObject*> named;
    std::vector<SoundCall> sounds;
    double volume = 1.0;
    std::function<void(display::TimelineMovie*, const std::string&)> onLabel;
    std::function<void(engine::display::DisplayObject*)> onNamed;
};

class TimelineTest : public AssetsTest {
protected:
    // Starts an engine on the null GPU device unless told not to (pixel tests make their own).
    explicit TimelineTest(bool nullEngine = true);
    ~TimelineTest() override;

    // Adds a definition (a movie when it has other than 1 frame, else a sprite).
    void define(std::uint16_t id, const lvl::TimelineWriter& timeline) { block.object(id, timeline.bytes()); }
    void defineRaw(std::uint16_t id, std::vector<std::uint8_t> bytes) { block.object(id, std::move(bytes)); }
    // String-pool entries, by index.
    void strings(std::vector<std::pair<std::int16_t, std::string>> entries);
    // Writes and loads the pack with everything defined so far (once per test).
    void load();

    // A timeline object of the registry, added to the root so that the registry does not hand it
    // out again.
    lang::Ref<display::TimelineMovie> movie(std::uint16_t id);
    lang::Ref<display::TimelineSprite> sprite(std::uint16_t id);
    // Advances the engine's main juggler by `seconds` (in steps of at most `step`).
    void tick(double seconds);

    lvl::TimelineBlock block;
    lvl::ShapeBufferWriter shapes;
    std::vector<std::pair<std::int16_t, std::string>> pool;
    RecordingShell shell;
    lang::Ref<engine::display::Sprite> root = lang::make<engine::display::Sprite>();
};

}  // namespace km2test

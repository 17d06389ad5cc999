// One frame of a scene in the running game on the null GPU device: the camera spring and the
// parallax placement, the star field, 40 touch sensors and 200 looping timeline movies, with the
// menu and the rest of the shell around them. Reports the main-thread CPU time of one frame
// ("cpu_ms_per_frame", target under 1 ms in a Release build, and its ratio to that target) and
// the heap allocations per frame in steady state ("allocs", target 0).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Kelpmoor2.h"
#include "Main.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameHooks.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EnterFrameEvent.h"
#include "host/display/Stage.h"
#include "host/filesystem/File.h"
#include "host/headless/HeadlessRuntime.h"
#include "host/trace.h"
#include "lang/Gcc12Quirks.h"
#include "support/HeadlessGame.h"
#include "lvl/AtfWriter.h"
#include "lvl/AtlasWriter.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"
#include "scenes/Scene.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessEngineScene.h"

namespace {

using bench::support::AllocationCounter;
using lang::Ref;

constexpr int kSensors = 40;
constexpr int kMovies = 200;
constexpr int kStars = 400;

std::vector<std::uint32_t> atlasPixels() {
    std::vector<std::uint32_t> p(32 * 32, 0xFFFFFFFF);
    for (int i = 0; i < 32 * 32; i += 3) p[static_cast<std::size_t>(i)] = 0xFF8080FF;
    return p;
}

// The star mesh: kStars quads spread over the field, each running down its own path.
void starMesh(std::vector<std::uint8_t>& vertices, std::vector<std::uint8_t>& indices) {
    auto putFloat = [&](float f) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        vertices.insert(vertices.end(), b, b + 4);
    };
    for (int s = 0; s < kStars; ++s) {
        const float x = static_cast<float>((s * 37) % 3000), y = static_cast<float>((s * 53) % 3000);
        for (int c = 0; c < 4; ++c) {
            const float dx = (c & 1) ? 6.0f : 0.0f, dy = (c & 2) ? 6.0f : 0.0f;
            for (float f : {x + dx, y + dy, dx / 12, dy / 12, y + dy, y + dy + 200, (s % 10) / 10.0f, 0.5f}) putFloat(f);
        }
        const auto first = static_cast<std::uint16_t>(s * 4);
        for (std::uint16_t i : {0, 1, 2, 1, 3, 2}) {
            const auto v = static_cast<std::uint16_t>(first + i);
            indices.push_back(static_cast<std::uint8_t>(v & 0xFF));
            indices.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    }
}

void writeLevels(const std::filesystem::path& data) {
    for (const std::string& level : {std::string("Univerzal"), std::string("Logo")}) {
        for (const std::string& pack : {"rgba/" + level + "_A", "rgba/" + level + "_B", level + "_B"})
            lvl::LevelWriter().useLevel(level).end().save(data / (pack + ".lvl"));
    }
    std::vector<std::uint8_t> vertices, indices;
    starMesh(vertices, indices);
    lvl::LevelWriter u;
    u.useLevel("Univerzal")
        .textureData("Univerzal/atlas", 1, lvl::encodeAtfBgra(32, 32, atlasPixels()))
        .imageNames({{"Univerzal/Hvezdy/H0", 7}})
        .packedAssets("Univerzal/atlas", lvl::AtlasWriter().image(7, 0, 0, 16, 16).image(8, 16, 0, 16, 16).finish())
        .defineSoundRAW("HvezdyVB", vertices)
        .defineSoundRAW("HvezdyIB", indices);
    u.end().save(data / "Univerzal_A.lvl");
    // A movie of three images moved, scaled and faded in each of its 10 frames, looping.
    lvl::TimelineWriter movie;
    for (int i = 0; i < 3; ++i)
        movie.place(8, static_cast<std::uint16_t>(i), lvl::At(i * 12.0f, 0).withAlpha(220));
    movie.showFrame();
    for (int f = 1; f < 10; ++f) {
        for (int i = 0; i < 3; ++i)
            movie.move(static_cast<std::uint16_t>(i),
                       lvl::At(i * 12.0f + f, f * 0.5f).scale(1 + f * 0.02f, 1).withAlpha(static_cast<std::uint8_t>(220 - f)));
        movie.showFrame();
    }
    movie.end();
    lvl::LevelWriter l;
    l.useLevel("Logo").timelineData(lvl::TimelineBlock().object(1, movie.bytes()));
    l.end().save(data / "Logo_A.lvl");
}

// A scene as the real ones are built: an artwork layer with the movies and the sensors, the
// star field behind, the side bars, and the camera spring with the parallax every frame.
class BenchScene : public scenes::Scene {
public:
    BenchScene() : Scene("Logo") {}

    void onInit() override {
        Scene::onInit();
        layer = lang::make<engine::display::Sprite>();
        addChild(layer);
        for (int i = 0; i < kMovies; ++i) {
            Ref<engine::display::DisplayObject> movie = core::Assets::getTimelineObjectByID(1);
            movie->setX(-800 + (i % 20) * 80);
            movie->setY(-550 + (i / 20) * 110);
            layer->addChild(movie);
        }
        // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
        KM2_GCC12_QUIET_RESTRICT_BEGIN
        for (int i = 0; i < kSensors; ++i)
            addQuadSensor(layer.get(), "S" + std::to_string(i), -800 + (i % 10) * 160, -500 + (i / 10) * 250, 120, 90);
        KM2_GCC12_QUIET_END
        stars = lang::as<display::Hvezdy>(core::Assets::getHvezdy());
        static_cast<engine::display::DisplayObjectContainer*>(parent())->addChildAt(stars, 0);
        _layerHvezdy = stars;
        stars->center(1200, 740);
        display::Hvezdy::speed = display::Hvezdy::defaultSpeed() * 4;
        addBoky();
        onResize();
        focusTo(0.3, 0.2, 0.2);
    }

    void onEnterFrame(engine::events::EnterFrameEvent* e) override {
        updateFocus(e->passedTime());
        updateParalax(e->passedTime());
    }

    void updateParalax(double passedTime) override {
        layer->setScaleX(1 + scalePercent);
        layer->setScaleY(1 + scalePercent);
        layer->setX(positionX);
        layer->setY(positionY);
        _layerBoky->setX(positionX);
        _layerBoky->setY(positionY);
        _layerBoky->setScaleX(layer->scaleX());
        _layerBoky->setScaleY(layer->scaleY());
        const double over = (1 + scalePercent) * minScale;
        stars->update(passedTime, positionX / stageCenterX * 0.5, positionY / stageCenterY * 0.5,
                      1700 * over - stageWidth, 1200 * over - stageHeight, scalePercent);
        Scene::updateParalax(passedTime);
    }

    void dispose() override {
        _layerHvezdy = nullptr;
        stars = nullptr;
        Scene::dispose();
    }

    Ref<engine::display::Sprite> layer;
    Ref<display::Hvezdy> stars;
};

struct Game {
    Game() {
        host::setTraceSink([](const std::string&) {});
        root = km2bench::temporaryDirectory();
        writeLevels(root / "Data");
        host::filesystem::File::setApplicationDirectory(root);
        host::Runtime::setCurrent(&runtime);
        core::Global::installHooks();
        game::Kelpmoor2::registerScene("Logo", [] { return lang::make<BenchScene>(); });
        main = lang::make<game::Main>();
        runtime.stage().addChild(main);
    }
    ~Game() {
        km2bench::tearDownGame(main, runtime);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        host::setTraceSink(nullptr);
    }

    std::filesystem::path root;
    host::headless::HeadlessRuntime runtime;
    lang::Ref<game::Main> main;
};

void BM_SceneFrameWithCameraStarsSensorsAndMovies(benchmark::State& state) {
    Game game;
    for (int i = 0; i < 600 && !core::Global::currentScene; ++i) game.runtime.runFrames(1);
    auto* scene = dynamic_cast<BenchScene*>(core::Global::currentScene.get());
    if (!scene) {
        state.SkipWithError("no scene");
        return;
    }
    // Past the fade, the menu's arrival, the scripted camera move and the first runs of the movies.
    for (int i = 0; i < 600; ++i) game.runtime.runFrames(1);
    const long before = AllocationCounter::count();
    const bench::support::FrameCost cost = bench::support::measure(state, [&] { game.runtime.runFrames(1); });
    AllocationCounter::report(state, before);
    state.counters["cpu_ms_per_frame"] = cost.cpu * 1000;
    state.counters["cpu_ratio_to_1ms"] = cost.cpu / 0.001;
    state.counters["sensors"] = static_cast<double>(core::Global::mSensors.size());
    state.counters["movies"] = scene->layer->numChildren() - kSensors;
}
BENCHMARK(BM_SceneFrameWithCameraStarsSensorsAndMovies)->Unit(benchmark::kMicrosecond);

}  // namespace

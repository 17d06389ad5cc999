// Bitmap-font text: laying out and filling a 2,000-character text into a quad batch, and a text
// field redrawing that text after each change, per call, with the heap allocations per call as
// the counter "allocs" (0 once the layout pools have grown). The font is the built-in one's
// description over a texture without GPU object, so only the engine's own work is measured.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/EngineContext.h"
#include "engine/display/QuadBatch.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/Texture.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using engine::text::BitmapFont;
using lang::Ref;

class SheetTexture : public engine::textures::Texture {
public:
    double width() const override { return 128; }
    double height() const override { return 64; }
};

// 2,000 characters of words and line breaks.
std::string sampleText() {
    const std::string words[] = {"gnome ", "kelp ", "lighthouse ", "tide ", "seal ", "brass ", "compass, ", "moor\n"};
    std::string text;
    for (int i = 0; text.size() < 2000; ++i) text += words[i % 8];
    text.resize(2000);
    return text;
}

Ref<BitmapFont> makeFont() {
    return lang::make<BitmapFont>(lang::make<SheetTexture>(), std::string(engine::text::MiniBitmapFont::XML_TEXT));
}

void BM_LayOutAndFill2000Characters(benchmark::State& state) {
    const Ref<BitmapFont> font = makeFont();
    const Ref<engine::display::QuadBatch> batch = lang::make<engine::display::QuadBatch>();
    const std::string text = sampleText();
    font->fillQuadBatch(*batch, 600, 2000, text, -1, 0xFFFFFF, "left", "top", false, true);
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        batch->reset();
        font->fillQuadBatch(*batch, 600, 2000, text, -1, 0xFFFFFF, "left", "top", false, true);
        benchmark::DoNotOptimize(batch->numQuads());
    }
    AllocationCounter::report(state, before);
    state.counters["quads"] = batch->numQuads();
    batch->dispose();
}
BENCHMARK(BM_LayOutAndFill2000Characters);

void BM_TextFieldRedraw2000Characters(benchmark::State& state) {
    const Ref<engine::core::EngineContext> context = lang::make<engine::core::EngineContext>();
    context->createContextData();
    engine::core::EngineContext::setCurrent(context.get());
    engine::text::TextField::registerBitmapFont(makeFont(), lang::String(std::string("bench")));
    const Ref<engine::text::TextField> field = lang::make<engine::text::TextField>(600, 2000, "", "bench", -1);
    const std::string texts[2] = {sampleText(), sampleText().substr(1) + "."};
    for (const std::string& text : texts) {  // both layouts grow the pools once
        field->setText(text);
        field->redraw();
    }
    int i = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        field->setText(texts[i++ & 1]);
        field->redraw();
    }
    AllocationCounter::report(state, before);
    field->dispose();
    engine::text::TextField::unregisterBitmapFont("bench");
    engine::core::EngineContext::setCurrent(nullptr);
}
BENCHMARK(BM_TextFieldRedraw2000Characters);

}  // namespace

/*
 * Test support for the texture tests. RecordingDevice stands in for a GPU: it stores each texture
 * upload and returns all-zero pixels on read-back. makeAtf builds ATF byte arrays with an old or
 * new header and filler level data. GpuTestEngine joins a headless runtime, a Stage3D whose device
 * factory makes RecordingDevices, and an EngineContext. Its constructor registers a
 * CONTEXT3D_CREATE listener before it requests a context, so running the runtime's completions
 * sets up the engine, and loseAndRestoreDevice depends on that same listener.
 */
#include "GpuTestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/events/Event.h"
#include "engine/textures/SubTexture.h"
#include "host/display3D/DxtDecoder.h"
#include "host/events/Event.h"

namespace km2test {

void RecordingDevice::readBackBuffer(std::uint32_t* pixels, int width, int height) {
    // The size is computed in ptrdiff_t so that width * height does not overflow int.
    std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height, 0u);
}

void RecordingDevice::uploadTexture(Handle texture, int level, int width, int height, const std::uint32_t* pixels,
                                    int rowPixels) {
    Upload upload{texture, level, width, height, {}};
    upload.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Source rows are rowPixels apart, but only width pixels of each are kept, so the record is
    // packed. Width 2 with rowPixels 4 keeps pixels 0–1 and 4–5.
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rowPixels;
        upload.pixels.insert(upload.pixels.end(), row, row + width);
    }
    uploads.push_back(std::move(upload));
}

// Returns pointers to the matching records, in the order they were recorded.
std::vector<const RecordingDevice::Upload*> RecordingDevice::uploadsOf(Handle texture) const {
    std::vector<const Upload*> result;
    for (const Upload& u : uploads) {
        if (u.texture == texture) result.push_back(&u);
    }
    return result;
}

std::vector<std::uint8_t> makeAtf(bool newHeader, std::uint8_t formatByte, std::uint8_t log2Width,
                                  std::uint8_t log2Height, std::uint8_t count, std::uint8_t mipInfo, int levels) {
    std::vector<std::uint8_t> bytes = {'A', 'T', 'F', 0, 0, 0};
    if (newHeader) {
        bytes[5] = mipInfo;
        // New header: mipInfo at byte 5, the 0xFF marker at byte 6, then 3 and four zeros. This
        // puts the format at byte 12 and makes 16 bytes in all; the old header is 10 bytes with
        // the format at byte 6.
        bytes.insert(bytes.end(), {0xFF, 3, 0, 0, 0, 0, formatByte, log2Width, log2Height, count});
    } else {
        bytes.insert(bytes.end(), {formatByte, log2Width, log2Height, count});
    }
    // A negative levels writes one level per texture; 0 writes the header only.
    if (levels < 0) levels = count;
    const bool dxt1 = formatByte == 2 || formatByte == 3 || formatByte == 12;
    const bool dxt5 = formatByte == 4 || formatByte == 5 || formatByte == 13;
    for (int level = 0; level < levels; ++level) {
        // Each level halves both sides, down to 1. With exponents 3 and 3 and format 0, level 0 is
        // 8 x 8 x 4 = 256 bytes and level 1 is 64.
        const int w = std::max(1, (1 << log2Width) >> level);
        const int h = std::max(1, (1 << log2Height) >> level);
        const std::size_t length = dxt1 || dxt5 ? host::display3D::DxtDecoder::levelSize(w, h, dxt5)
                                                : static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        // The length comes first as four little-endian bytes, so 256 is 00 01 00 00. That many
        // bytes of 0x40 + level follow, which tells the levels apart.
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(0x40 + level));
    }
    return bytes;
}

GpuTestEngine::GpuTestEngine(const std::string& profile)
    : runtime(std::make_unique<host::headless::HeadlessRuntime>()),
      stage3D(lang::make<host::display::Stage3D>()),
      engine(lang::make<engine::core::EngineContext>()) {
    host::Runtime::setCurrent(runtime.get());
    // Stage3D takes ownership of each device, and devices keeps a plain pointer so tests can
    // inspect what was recorded.
    stage3D->setDeviceFactory([this](std::string*) {
        auto device = std::make_unique<RecordingDevice>();
        devices.push_back(device.get());
        return std::unique_ptr<host::display3D::Device>(std::move(device));
    });
    engine->setStage3D(stage3D.get());
    engine->createContextData();
    // Registered before the request so that the first context is seen. The handler hands the
    // engine the new context, resets its programs, sets an 800 x 600 back buffer and re-announces
    // the event on the engine.
    stage3D->addEventListener(host::events::Event::CONTEXT3D_CREATE, lang::Function([this] {
        engine->setContext(stage3D->context3D());
        engine->resetPrograms();
        engine->context()->configureBackBuffer(800, 600, 0, false);
        engine->setBackBufferSize(800, 600);
        ++contextsAnnounced;
        engine->dispatchEventWith(engine::events::Event::CONTEXT3D_CREATE, false, lang::Value(engine->context()));
    }), false, 10);
    engine->setProfile(profile);
    engine::core::EngineContext::setCurrent(engine.get());
    stage3D->requestContext3D("auto", profile);
    // The context request completes only when the runtime runs its pending completions.
    runtime->runCompletions();
    EXPECT_TRUE(engine->context()) << "no context for the profile " << profile;
}

GpuTestEngine::~GpuTestEngine() {
    // Pooled sub-textures and the current engine are global, so they are cleared before the engine
    // and stage are released and the runtime stops being current.
    engine::textures::SubTexture::resetPool();
    engine::core::EngineContext::reset();
    engine->removeEventListeners();
    stage3D = nullptr;
    engine = nullptr;
    host::Runtime::setCurrent(nullptr);
}

void GpuTestEngine::loseAndRestoreDevice() {
    // Running completions lets the CONTEXT3D_CREATE handler set up the restored context; errors
    // reported on the way become failures and are then cleared.
    stage3D->restoreDevice();
    runtime->runCompletions();
    for (const std::string& error : runtime->reportedErrors()) ADD_FAILURE() << "uncaught while restoring: " << error;
    runtime->clearReportedErrors();
}

}  // namespace km2test

/*
 * Assets is one shared registry that reads .lvl packs from the application's Data directory and
 * registers what they hold: ATF and platform-decoded textures, atlas subtextures and texture
 * movies, timeline and shape definitions, shape vertex and index buffers, sounds, names and
 * strings. Pack names wait in sAssetsPacksToPreload. preloadFile opens the front one on a frame,
 * and processSlice reads its commands in time slices, pausing for each ATF upload and counting
 * platform decodings. Once nothing is open, queued or in flight, onPreloadFinished calls the
 * completion callback. A new GPU context starts a restore that reads the texture packs again
 * through the same path. The getters hand out pooled display objects, and unloadLevel releases a
 * level.
 */
#include "core/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>

#include "Kelpmoor2.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/TextureAnim.h"
#include "display/TimelineMovie.h"
#include "display/TimelineObject.h"
#include "display/TimelineShape2.h"
#include "display/TimelineSprite.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/memory/Memory.h"
#include "host/Runtime.h"
#include "host/display/Bitmap.h"
#include "host/display/DisplayObject.h"
#include "host/display/MovieClip.h"
#include "host/display/Stage.h"
#include "host/display/Stage3D.h"
#include "host/display3D/Context3D.h"
#include "host/events/Event.h"
#include "host/events/IOErrorEvent.h"
#include "host/media/Sound.h"
#include "host/system/LoaderContext.h"
#include "host/filesystem/File.h"
#include "host/filesystem/FileMode.h"
#include "host/trace.h"
#include "host/display3D/IndexBuffer3D.h"
#include "host/display3D/VertexBuffer3D.h"
#include "host/utils/Endian.h"
#include "host/utils/timers.h"
#include "lang/Error.h"
#include "lang/Number.h"
#include "log.h"

namespace core {

using engine::display::DisplayObject;
using engine::utils::memory::Memory;
using engine::utils::memory::MemoryBlock;
using lang::Ref;

namespace {

constexpr const char* kInvalidFile = "Invalid LVL file!";

// "Invalid LVL file!" with what was wrong where ("texture length 5427 in rgba/Logo_A at 30"),
// for the fatal-error display.
class InvalidFile : public lang::Error {
public:
    // The message is always the fixed text with error code 0; the detail travels apart, so report
    // can add it in parentheses after the message.
    explicit InvalidFile(std::string detail) : lang::Error(kInvalidFile, 0), detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

// Thrown as a RangeError with code 1125; for example, index 7 in a table of 5 gives "The index 7
// is out of range 5.".
[[noreturn]] void outOfRange(std::uint32_t index, std::size_t size) {
    throw lang::RangeError("Error #1125: The index " + std::to_string(index) + " is out of range " +
                               std::to_string(size) + ".",
                           1125);
}

// Bounds-checked access to a per-id table: an index equal to the size also fails. The reference it
// returns lets callers change a pool in place.
template <class V>
auto& at(V& table, std::uint32_t index) {
    if (index >= table.size()) outOfRange(index, table.size());
    return table[index];
}

}  // namespace

// Each listener is bound once and kept, so a removeEventListener call later gets the very Function
// object that was added.
Assets::Assets() {
    preloadFileListener_ = lang::Function::bind(this, &Assets::preloadFile);
    processListener_ = lang::Function::bind(this, &Assets::onProcessCommands);
    loaderCompleteListener_ = lang::Function::bind(this, &Assets::onLoaderComplete);
    loaderErrorListener_ = lang::Function::bind(this, &Assets::onLoaderError);
    uploadFinished_ = lang::Function::bind(this, &Assets::onUploadFinished);
    contextCreated_ = lang::Function::bind(this, &Assets::onContext3DCreate);
    // New contexts of the stage the engine draws on start a restore. Heard after the engine has
    // set itself up on the new context (it listens with a higher priority).
    if (host::Runtime* runtime = host::Runtime::current()) {
        // Only the first Stage3D is watched, and only when a runtime and that surface exist.
        const auto& surfaces = runtime->stage().stage3Ds();
        if (!surfaces.empty() && surfaces.front()) {
            contextSource_ = surfaces.front();
            // The engine's first context is no restore. A context that is still there is the
            // engine's own (no create to come for it); a disposed one, which an engine before
            // this one left on the stage, is none: the engine asks for a new one, the first.
            const auto& context = surfaces.front()->context3D();
            contextsToIgnore_ = context && !context->isDisposed() ? 0 : 1;
            contextSource_->addEventListener(host::events::Event::CONTEXT3D_CREATE, contextCreated_, false, 5);
        }
    }
}

Assets::~Assets() = default;

// Made on first use. An empty mSubTextures means the static tables were never sized, so
// resetForTests runs first to size them and install the default sound codec and display factories.
Assets& Assets::instance() {
    if (!_instance) {
        if (mSubTextures.empty()) resetForTests();
        _instance = lang::make<Assets>();
    }
    return *_instance;
}

namespace {

// Empties a fixed-size table in place: the fuzz targets reset the registry for every input, and
// handing back and reallocating tables of thousands of entries each time dominated their runs.
template <class Table>
void emptyTable(Table& table, std::size_t size) {
    // After the call the table always holds exactly `size` default entries: it is reallocated only
    // when its size differs.
    if (table.size() != size) {
        table.assign(size, {});
        return;
    }
    std::fill(table.begin(), table.end(), typename Table::value_type{});
}

}  // namespace

// Any live instance is detached before it is dropped. Its frame listeners are removed only when
// their flags say they were added, its timers are cleared, its stream closed, its context listener
// removed and its pending loaders unloaded, so no callback reaches it afterwards. Then every
// static table and setting returns to its start state.
void Assets::resetForTests() {
    if (_instance) {
        Assets& a = *_instance;
        if (a.bPreloadWaiting) a.stopListening(a.preloadFileListener_);
        if (a.bProcessingCommands) a.stopListening(a.processListener_);
        if (a.tmProcess) host::utils::clearTimeout(a.tmProcess);
        if (a.tmCreateContext) host::utils::clearTimeout(a.tmCreateContext);
        if (a.tmRestore) host::utils::clearTimeout(a.tmRestore);
        if (a.fs) a.fs->close();
        if (a.contextSource_) a.contextSource_->removeEventListener(host::events::Event::CONTEXT3D_CREATE, a.contextCreated_);
        a.contextSource_ = nullptr;
        for (auto& [info, loader] : a.pendingLoaders_) {
            info->removeEventListener(host::events::Event::COMPLETE, a.loaderCompleteListener_);
            info->removeEventListener(host::events::IOErrorEvent::IO_ERROR, a.loaderErrorListener_);
            loader->unload();
        }
        a.pendingLoaders_.clear();
    }
    _instance = nullptr;
    sAssetsPacksToPreload.clear();
    currentFile = nullptr;
    sAchSounds = true;
    sLoaderHooks = {};
    sSoundCodec = &mediaSoundCodec();
    sDisplayFactories = builtInDisplayFactories();
    sSilentTraced.clear();

    mLevels.clear();
    mBaseTextures.clear();
    // The fixed-size tables keep their sizes (kNumImages and the others) and are only emptied,
    // while the maps are cleared outright.
    emptyTable(mSubTextures, kNumImages);
    mTextureAnims.clear();
    mFlashMovies.clear();
    mImageNameIDs.clear();
    mSoundNameIDs.clear();
    mSoundSources.clear();
    mSoundSourceLevel.clear();
    emptyTable(mPoolTimelineShapes, kNumShapes);
    emptyTable(mPoolTimelineObjects, kNumTimelineObjects);
    emptyTable(mPoolImages, kNumImages);
    emptyTable(mSounds, kNumSounds);
    emptyTable(mPoolStrings, kNumStrings);
    mSoundLoopByteArrays.clear();
    mDataBlocks.clear();
    mNamesByIDs.clear();
    mIDsByNames.clear();
    mSoundGroups.clear();
    mSoundGroupVolumes.clear();
    emptyTable(spriteDefinitions, kNumTimelineObjects);
    emptyTable(shapeDefinitions, kNumShapes);
    emptyTable(shape2Definitions, kNumShapes);
    mHvezdy = nullptr;
    mPoolTextureAnims.clear();
}

// ============================================================================================
// Queue and packs
// ============================================================================================

void Assets::addAssetFileToPreload(const std::string& name) {
    // A level with a live record is loaded already and is not queued again.
    if (auto it = mLevels.find(name); it != mLevels.end() && it->second) return;
    host::trace("CONFIG::osdir =rgba/ desktop:false");
    // The packs are queued in this order and are read in it: for the name "Intro" that is
    // rgba/Intro_A, rgba/Intro_B, Intro_A, Intro_B.
    addAssetFileToPreloadQue("rgba/" + name + "_A");
    addAssetFileToPreloadQue("rgba/" + name + "_B");
    addAssetFileToPreloadQue(name + "_A");
    addAssetFileToPreloadQue(name + "_B");
}

// A name already in the queue keeps its place, even when `head` asks for the front.
// onContextCreated passes head = true so that an interrupted pack is read again first.
void Assets::addAssetFileToPreloadQue(const std::string& name, bool head) {
    auto& q = sAssetsPacksToPreload;
    if (std::find(q.begin(), q.end(), name) != q.end()) {
        host::trace("file already in QUE");
        return;
    }
    if (head)
        q.push_front(name);
    else
        q.push_back(name);
}

void Assets::preloadFiles(std::function<void()> onPreloaded) {
    // An empty callback keeps the one stored before.
    if (onPreloaded) fOnPreloaded = std::move(onPreloaded);
    std::string list;
    for (const std::string& name : sAssetsPacksToPreload) {
        if (!list.empty()) list += ',';
        list += name;
    }
    game::log("Preload assets: " + list);
    // A new load starts with no failure recorded, and the time is taken for the "ALL PRELOADED"
    // log.
    bLoadFailed = false;
    started = host::utils::getTimer();
    nextPreloadFile();
}

// An open stream that no slice is reading is not counted here; loading() and onPreloadFinished
// check fs on their own.
bool Assets::isNotPreloading() const {
    return loadersCounter == 0 && mNumATFUploads == 0 && !bProcessingCommands && sAssetsPacksToPreload.empty();
}

bool Assets::isFileLoaded(const std::string& name) const {
    auto it = mLevels.find(name);
    return it != mLevels.end() && it->second;
}

void Assets::listenForFrames(lang::Function listener) {
    // Loading needs Global::main, since every frame listener of the loader goes on it.
    if (!Global::main) throw lang::IllegalOperationError("The document object (Global.main) is not set");
    Global::main->addEventListener(host::events::Event::ENTER_FRAME, listener);
}

void Assets::stopListening(lang::Function listener) {
    if (Global::main) Global::main->removeEventListener(host::events::Event::ENTER_FRAME, listener);
}

// Nothing is opened here: the next pack is opened on the next ENTER_FRAME. The flag keeps this to
// one listener, however often it is called within a frame.
void Assets::nextPreloadFile() {
    if (bPreloadWaiting) return;
    listenForFrames(preloadFileListener_);
    bPreloadWaiting = true;
}

void Assets::preloadFile() {
    if (bPreloadWaiting) {
        bPreloadWaiting = false;
        stopListening(preloadFileListener_);
    }
    // A pack that is still open (paused for an upload) finishes first; its end schedules the next.
    if (fs) return;
    // Made lazily; onPreloadFinished releases it.
    if (!inBuffer) inBuffer = lang::make<host::utils::ByteArray>();

    // An empty queue with work still in flight waits here; the decoding or upload that ends last
    // calls nextPreloadFile again.
    if (sAssetsPacksToPreload.empty()) {
        currentFile = nullptr;
        if (isNotPreloading()) onPreloadFinished();
        // Otherwise the last decoding or upload to finish calls nextPreloadFile again.
        return;
    }

    // currentFile is set before the open, so the error report can name the pack even when the open
    // fails.
    currentFile = sAssetsPacksToPreload.front();
    sAssetsPacksToPreload.pop_front();
    try {
        // Pack names come from the game, but a name must still not lead outside Data/.
        const Ref<host::filesystem::File> data = host::filesystem::File::applicationDirectory()->resolvePath("Data");
        const std::string& name = currentFile.value();
        const Ref<host::filesystem::File> file = data->resolvePath(name + ".lvl");
        // The file is refused when the name is empty, holds a NUL, resolves outside Data, or
        // resolves to Data itself.
        if (name.empty() || name.find('\0') != std::string::npos || !file->isInside(*data) ||
            file->path() == data->path()) {
            game::log("[ASSETS] Invalid pack name: " + name);
            throw lang::ArgumentError("Invalid pack name: " + name);
        }
        auto stream = lang::make<host::filesystem::FileStream>();
        stream->open(*file, host::filesystem::FileMode::READ);
        // All numbers in a pack are little endian.
        stream->setEndian(host::utils::Endian::littleEndian);
        fs = std::move(stream);
        // Progress is (position - fsProgessOffset) / fsProgessBytes: a 1000-byte pack read to
        // position 250 shows 0.25.
        fsProgessBytes = file->size();
        fsProgessOffset = 0;
        // The header is checked by the first slice, not here.
        bValidateStream = true;
    } catch (const lang::Error& e) {
        game::log("[ASSETS] Cannot open pack " + currentFile.value());
        bLoadFailed = true;
        report(e, wherePack());
        throw;
    }
    // The first slice runs in the same frame as the open.
    onProcessCommands();
}

// The context counts as lost only when the engine has one whose driver info is empty or
// "Disposed"; with no engine or no context this returns false.
bool Assets::contextLost() const {
    engine::core::Engine* engine = engine::core::Engine::current();
    if (!engine || !engine->context()) return false;
    const std::string& info = engine->context()->driverInfo();
    return info.empty() || info == "Disposed";
}

void Assets::onContext3DCreate(host::events::Event*) {
    // Events counted in contextsToIgnore_ are dropped without starting a restore.
    if (contextsToIgnore_ > 0) {
        --contextsToIgnore_;
        return;
    }
    onContextCreated();
}

// Wider than isNotPreloading: an open stream, a frame waited for and a scheduled slice also count
// as loading.
bool Assets::loading() const {
    return fs || bPreloadWaiting || bProcessingCommands || tmProcess || loadersCounter > 0 || mNumATFUploads > 0 ||
           !sAssetsPacksToPreload.empty();
}

// It can be called again safely: it ends the stream, the slice's frame listener and its resume
// timer, but leaves the queue and currentFile as they are.
void Assets::closePack() {
    if (fs) fs->close();
    fs = nullptr;
    if (bProcessingCommands) {
        bProcessingCommands = false;
        stopListening(processListener_);
    }
    if (tmProcess) host::utils::clearTimeout(tmProcess);
    tmProcess = 0;
}

void Assets::onContextCreated() {
    // At most one retry is pending: a new context that arrives first takes its place.
    if (tmCreateContext) host::utils::clearTimeout(tmCreateContext);
    tmCreateContext = 0;
    engine::core::Engine* engine = engine::core::Engine::current();
    if (!mRestoring) {
        // A load that the loss interrupted is finished by the restore, completion and all.
        mRestoring = true;
        // Set once per restore. A texture reload that is already running is not a load of the
        // game's own, so it owes no completion.
        mLoadInterruptedByRestore = !mReloadingTextures && loading();
    }
    // The engine stops drawing until finishRestore starts it again.
    if (engine && engine->isStarted()) {
        Global::setCursor("auto");
        engine->stop(false);
        // Hidden, the root takes no touches while the textures come back.
        if (Global::hasInstance() && Global::instance().kelpmoorRoot) Global::instance().kelpmoorRoot->setVisible(false);
        if (sLoaderHooks.addLoadedLogo) sLoaderHooks.addLoadedLogo();
    }
    // The restore starts only when no ATF upload and no platform decoding is in flight. Otherwise
    // mReloadingTexturesCanceled is set, and a later slice or onPreloadFinished schedules this
    // method again.
    if (mNumATFUploads == 0 && loadersCounter == 0) {
        host::trace("will restoreContext");
        if (tmRestore) host::utils::clearTimeout(tmRestore);
        tmRestore = 0;
        // The pack that was open is read again from its start: closed here, so that its own
        // listener does not go on reading it beside the queue.
        closePack();
        // The interrupted pack goes to the front of the queue, to be read from its start.
        if (!currentFile.isNull() && !currentFile.value().empty()) {
            addAssetFileToPreloadQue(currentFile.value(), true);
            currentFile = nullptr;
        }
        engine::display::Stage* stage = engine ? engine->stage() : nullptr;
        // On a portrait stage the restore waits 250 ms, so 720 by 1280 is delayed and 1280 by 720
        // is not. Without a runtime it runs at once.
        if (stage && stage->stageWidth() < stage->stageHeight()) {
            if (host::Runtime* runtime = host::Runtime::current()) {
                tmRestore = runtime->schedule([this] {
                    tmRestore = 0;
                    restoreContext();
                }, 250);
                return;
            }
        }
        restoreContext();
    } else {
        host::trace("??????????????? " + currentFile.str() + " isNotPreloading: " +
                    (isNotPreloading() ? "true" : "false"));
        host::trace("mNumATFUploads: " + std::to_string(mNumATFUploads) + " sAssetsPacksToPreload.length: " +
                    std::to_string(sAssetsPacksToPreload.size()) + " loadersCounter: " + std::to_string(loadersCounter));
        mReloadingTexturesCanceled = true;
    }
}

// mReloadingTextures makes processCmdTextureData upload again into the textures that already exist
// instead of skipping them.
void Assets::restoreContext() {
    mReloadingTextures = true;
    mReloadingTexturesCanceled = false;
    display::TimelineShape2::registerPrograms();
    for (auto& [name, record] : mLevels) {
        if (!record) continue;
        auto& indexBuffers = record->indexBuffers;
        auto& vertexBuffers = record->vertexBuffers;
        // Buffers are disposed from the last index down; a vertex buffer is disposed only where
        // the vertex list reaches that index.
        for (std::size_t k = indexBuffers.size(); k-- > 0;) {
            if (indexBuffers[k]) indexBuffers[k]->dispose();
            if (k < vertexBuffers.size() && vertexBuffers[k]) vertexBuffers[k]->dispose();
        }
        indexBuffers.clear();
        vertexBuffers.clear();
        // Only each level's two rgba packs are queued again.
        addAssetFileToPreloadQue("rgba/" + name + "_A");
        addAssetFileToPreloadQue("rgba/" + name + "_B");
    }
    // Packs taken off the queue by a decoding that finished on a disposed context come after the
    // texture packs.
    for (const std::string& pack : mPacksAfterRestore) addAssetFileToPreloadQue(pack);
    mPacksAfterRestore.clear();
    std::string list;
    for (const std::string& pack : sAssetsPacksToPreload) list += (list.empty() ? "" : ",") + pack;
    host::trace("sAssetsPacksToPreload: " + list);
    bLoadFailed = false;
    started = host::utils::getTimer();
    nextPreloadFile();
}

// Rebuilds the GPU buffers of every pooled TimelineShape2, starts the engine, shows the root and
// clears the restore flags. It returns whether a load of the game's own was interrupted, so that
// its completion is called only once.
bool Assets::finishRestore() {
    for (auto list = mPoolTimelineShapes.rbegin(); list != mPoolTimelineShapes.rend(); ++list) {
        for (auto shape = list->rbegin(); shape != list->rend(); ++shape) {
            if (auto* s = dynamic_cast<display::TimelineShape2*>(shape->get())) s->updateBuffers();
        }
    }
    if (engine::core::Engine* engine = engine::core::Engine::current()) engine->start();
    if (Global::hasInstance() && Global::instance().kelpmoorRoot) Global::instance().kelpmoorRoot->setVisible(true);
    if (sLoaderHooks.removeLoaderVerov) sLoaderHooks.removeLoaderVerov();
    mReloadingTextures = false;
    mRestoring = false;
    const bool owed = mLoadInterruptedByRestore;
    mLoadInterruptedByRestore = false;
    return owed;
}

void Assets::onProcessCommands() {
    try {
        processSlice();
    } catch (const InvalidFile& e) {
        failPack();
        report(e, e.detail());
        throw;
    } catch (const lang::Error& e) {
        // Taken before failPack, which closes the stream and would lose the position.
        const std::string where = wherePack();
        failPack();
        report(e, where);
        throw;
    } catch (const std::exception& e) {
        // Other exceptions have no stack trace: the text is reported plainly with the place added.
        const std::string where = wherePack();
        failPack();
        report(std::string(e.what()) + " (" + where + ")");
        throw;
    }
}

// For example "in Intro_A at 512"; with no stream open it is only "in Intro_A".
std::string Assets::wherePack() const {
    std::string where = "in " + currentFile.str();
    if (fs) where += " at " + std::to_string(fs->position());
    return where;
}

void Assets::report(const lang::Error& error, const std::string& detail) {
    const std::string message = detail.empty() ? error.message() : error.message() + " (" + detail + ")";
    // The log keeps every frame, addresses and all; the box shows those with names.
    game::log("[ASSETS] " + message + " " + error.getStackTrace());
    if (engine::core::Engine* engine = engine::core::Engine::current())
        engine->showFatalError(message + " " + error.getNamedStackTrace());
}

void Assets::report(const std::string& text) {
    game::log("[ASSETS] " + text);
    if (engine::core::Engine* engine = engine::core::Engine::current()) engine->showFatalError(text);
}

void Assets::failPack() {
    bLoadFailed = true;
    closePack();
}

// It does nothing unless the setCoverLogoProgress hook is installed.
void Assets::setProgress(double fraction) const {
    if (sLoaderHooks.setCoverLogoProgress) sLoaderHooks.setCoverLogoProgress(fraction);
}

void Assets::processSlice() {
    // This call is the resume, so any pending resume timer is dropped.
    if (tmProcess) host::utils::clearTimeout(tmProcess);
    tmProcess = 0;

    // While a restore waits for in-flight work, the slice reads nothing. It checks again through
    // onContextCreated after 10 ms, and only one such timer is pending at a time.
    if (mReloadingTexturesCanceled) {
        if (!tmCreateContext)
            tmCreateContext = host::Runtime::current()->schedule([this] { onContextCreated(); }, 10);
        return;
    }
    // A lost context clears the reload flags and schedules a new restore, but this slice still
    // goes on reading.
    if (contextLost()) {
        mReloadingTextures = false;
        mReloadingTexturesCanceled = false;
        if (!tmCreateContext)
            tmCreateContext = host::Runtime::current()->schedule([this] { onContextCreated(); }, 10);
    }

    // Resumed with no pack open (an upload finished after its pack ended): go on with the queue.
    if (!fs) {
        // Once a load has failed, the queue is not resumed from here.
        if (bLoadFailed) return;
        if (!sAssetsPacksToPreload.empty()) {
            nextPreloadFile();
        } else {
            currentFile = nullptr;
            if (isNotPreloading()) onPreloadFinished();
        }
        return;
    }

    // The pack must start with a fixed three-byte signature. A wrong one fails with the bytes in
    // hex, for example "header 00 00 00 in Intro_A at 3".
    if (bValidateStream) {
        const std::int32_t a = fs->readByte(), b = fs->readByte(), c = fs->readByte();
        if (a != 0x4C || b != 0x56 || c != 0x4C) {
            char header[16];
            std::snprintf(header, sizeof header, "%02X %02X %02X", a & 0xFF, b & 0xFF, c & 0xFF);
            invalid("header", header);
        }
        bValidateStream = false;
    }

    setProgress((static_cast<double>(fs->position()) - fsProgessOffset) / fsProgessBytes);
    const std::int32_t sliceStart = host::utils::getTimer();

    // Each command starts with a code byte, and code 0 ends the pack. runCommand returns false
    // when an ATF upload has started: the slice then ends with no frame listener, and
    // onUploadFinished schedules the resume. After kSliceMs the loop breaks, and reading goes on
    // next frame.
    for (;;) {
        const std::uint32_t code = fs->readUnsignedByte();
        if (code == 0) {
            endOfFile();
            return;
        }
        if (!runCommand(code)) return;
        if (host::utils::getTimer() - sliceStart > kSliceMs) break;
    }

    // Subscribed once; closePack and endOfFile remove it.
    if (!bProcessingCommands) {
        listenForFrames(processListener_);
        bProcessingCommands = true;
    }
    setProgress((static_cast<double>(fs->position()) - fsProgessOffset) / fsProgessBytes);
}

void Assets::endOfFile() {
    setProgress(1.0);
    fs->close();
    fs = nullptr;
    if (bProcessingCommands) {
        bProcessingCommands = false;
        stopListening(processListener_);
    }
    // While decodings are pending, the next pack is not opened here.
    if (loadersCounter == 0) nextPreloadFile();
    // Otherwise the last platform decoding to finish does it.
}

void Assets::onPreloadFinished() {
    // Only when nothing is open, pending or in flight.
    if (fs || bProcessingCommands || tmProcess || !isNotPreloading()) return;
    game::log("ALL PRELOADED (preloadFile) " + lang::str(host::utils::getTimer() - started) + "ms");
    if (bPreloadWaiting) {
        bPreloadWaiting = false;
        stopListening(preloadFileListener_);
    }
    // The scratch buffer is released until the next pack is opened.
    inBuffer = nullptr;
    if (Memory::length() > 0) Memory::info();

    // A context lost during the load starts the restore over: any pending retry is replaced by one
    // a millisecond later, and no completion is called now.
    if (mReloadingTexturesCanceled || contextLost()) {
        // The context went (again) while this load ran: the restore starts over, and a load of
        // the game's own still owes its completion.
        if (!mReloadingTextures && !mRestoring) {
            mRestoring = true;
            mLoadInterruptedByRestore = true;
        }
        mReloadingTextures = false;
        mReloadingTexturesCanceled = false;
        if (host::Runtime* runtime = host::Runtime::current()) {
            if (tmCreateContext) runtime->clearTimeout(tmCreateContext);
            tmCreateContext = runtime->schedule([this] { onContextCreated(); }, 1);
        }
        return;
    }
    // Without a completion callback, finishRestore does not run and the onEngineReady hook is not
    // called.
    if (!fOnPreloaded) return;
    if (mReloadingTextures) {
        // The load that the loss interrupted completes once, after the restore.
        if (finishRestore()) fOnPreloaded();
    } else {
        fOnPreloaded();
    }
    // Called after the completion, even on a restore that owed none.
    if (sLoaderHooks.onEngineReady) sLoaderHooks.onEngineReady();
}

// ============================================================================================
// Commands
// ============================================================================================

void Assets::invalid(const std::string& field, const std::string& value) const {
    // It never returns. The detail reads as "<field> <value> in <pack> at <position>", for example
    // "texture length 5427 in Intro_A at 30".
    std::string detail = field + " " + value + " " + wherePack();
    game::log("[ASSETS] Invalid LVL file: " + detail);
    throw InvalidFile(std::move(detail));
}

void Assets::requireLevel(std::uint32_t code) const {
    // Commands that attach data to a level need a use-level command before them in the pack.
    if (activeLevel.isNull()) invalid("command before any level", std::to_string(code));
}

// A 32-bit length must not exceed the bytes left in the pack; for example 5427 with 5000 left is
// invalid.
std::uint32_t Assets::readLength(const char* field) {
    const std::uint32_t n = fs->readUnsignedInt();
    if (n > fs->bytesAvailable()) invalid(field, std::to_string(n));
    return n;
}

// The count times the smallest size of an entry must fit in the bytes left, so a damaged count
// cannot drive a loop far past the data. Counts from signed reads, such as -1, fail too.
std::uint32_t Assets::checkCount(const char* field, std::int64_t count, std::uint32_t minEntryBytes) {
    if (count < 0 || static_cast<std::uint64_t>(count) * minEntryBytes > fs->bytesAvailable())
        invalid(field, std::to_string(count));
    return static_cast<std::uint32_t>(count);
}

// Valid ids are 0 up to tableSize - 1.
std::uint32_t Assets::checkId(const char* field, std::int64_t id, std::size_t tableSize) const {
    if (id < 0 || static_cast<std::uint64_t>(id) >= tableSize) invalid(field, std::to_string(id));
    return static_cast<std::uint32_t>(id);
}

// If the read fails the block goes back to the heap; on success the caller owns it.
Ref<MemoryBlock> Assets::readIntoHeap(std::uint32_t n, bool tail) {
    Ref<MemoryBlock> block = tail ? Memory::allocateTail(n) : Memory::allocate(n);
    try {
        fs->readInto(Memory::range(block->mHead, n).data(), n);
    } catch (...) {
        Memory::free(block);
        throw;
    }
    return block;
}

// Returns false only when a texture-data command has started an ATF upload, which must end the
// slice.
bool Assets::runCommand(std::uint32_t code) {
    switch (code) {
        case cmdUseLevel: processCmdUseLevel(); return true;
        case cmdTextureData: return processCmdTextureData();
        case cmdLoadSWF: processCmdLoadSWF(); return true;
        case cmdTimelineData:
        case cmdTimelineData2: processCmdTimelineData(); return true;
        case cmdDefineSound: processCmdDefineSound(); return true;
        case cmdDefineSoundLoop: processCmdDefineSoundLoop(); return true;
        case cmdDefineSoundRAW: processCmdDefineSoundRaw(); return true;
        case cmdWalkData:
        case cmdPathData: return true;
        case cmdImageNames: processCmdImageNames(); return true;
        case cmdStringPool: processCmdStringPool(); return true;
        case cmdShapeBuffers: processCmdShapeBuffers(); return true;
        case cmdPackedAssets: processCmdPackedAssets(); return true;
        case cmdUseTexture: processCmdUseTexture(); return true;
        default:
            // The pack cannot be read on from an unknown code: fail it rather than stall the load.
            game::log("Invalid command " + std::to_string(code));
            throw InvalidFile("command " + std::to_string(code) + " " + wherePack());
    }
}

// A level name seen for the first time gets a new record; the commands after it add their data to
// activeLevelData.
void Assets::processCmdUseLevel() {
    const std::string level = fs->readUTF();
    activeLevel = level;
    Ref<AssetsPerLevel>& record = mLevels[level];
    if (!record) record = lang::make<AssetsPerLevel>(activeLevel);
    activeLevelData = record;
}

// ============================================================================================
// Texture packs: base textures, movie files and atlas definitions
// ============================================================================================

namespace {

constexpr const char* kInvalidDefinition = "Invalid texture data definition command";

}  // namespace

// The bytes in inBuffer go to a platform Loader. Its parameters identify the result in
// onLoaderComplete: "id" always, and "level" only for movies, so its absence marks an image. The
// loader stays in pendingLoaders_ under its LoaderInfo until it completes or fails, and
// loadersCounter counts it.
Ref<host::display::Loader> Assets::startDecoding(std::map<std::string, std::string> parameters, bool allowCode) {
    auto loader = lang::make<host::display::Loader>();
    auto context = lang::make<host::system::LoaderContext>();
    context->allowCodeImport = allowCode;
    context->imageDecodingPolicy = "onLoad";
    context->parameters = std::move(parameters);
    const Ref<host::display::LoaderInfo>& info = loader->contentLoaderInfo();
    info->addEventListener(host::events::Event::COMPLETE, loaderCompleteListener_);
    info->addEventListener(host::events::IOErrorEvent::IO_ERROR, loaderErrorListener_);
    loader->loadBytes(*inBuffer, context);
    pendingLoaders_[info.get()] = loader;
    ++loadersCounter;
    return loader;
}

// A texture entry is its name, a kind byte and a length. Kind 1 is ATF data uploaded here. Any
// other kind is an image that the platform decodes, counted in pendingImages_ by name so that
// atlas definitions for it can wait.
bool Assets::processCmdTextureData() {
    requireLevel(cmdTextureData);
    const std::string name = fs->readUTF();
    activeTextureName = name;
    const std::uint32_t kind = fs->readUnsignedByte();
    const std::uint32_t n = readLength("texture length");

    if (kind != 1) {
        // An image file, decoded by the platform; its texture exists once the decoding completes.
        inBuffer->clear();
        fs->readBytes(*inBuffer, 0, n);
        startDecoding({{"id", name}}, false);
        ++pendingImages_[name];
        inBuffer->clear();
        return true;
    }

    auto it = mBaseTextures.find(name);
    Ref<engine::textures::Texture> existing = it != mBaseTextures.end() ? it->second : nullptr;
    activeAtlasTexture = existing;
    // Outside a restore, a texture already loaded is skipped by its length.
    if (existing && !mReloadingTextures) {
        fs->skip(n);  // loaded already
        return true;
    }
    // The bytes go to the GPU from inBuffer: the texture code reads ATF data from a byte array,
    // and the upload copies them at the call, so the buffer is free again at once.
    inBuffer->clear();
    fs->readBytes(*inBuffer, 0, n);
    inBuffer->setPosition(0);
    // Counted before the upload, so that a completion reported during the call still finds it
    // counted.
    ++mNumATFUploads;
    try {
        if (!existing) {
            Ref<engine::textures::Texture> texture = engine::textures::Texture::fromAtfData(inBuffer, 1.0, false,
                                                                                            uploadFinished_, false);
            // After a lost context the packs are read again into the texture.
            texture->root()->setOnRestore(nullptr);
            mBaseTextures[name] = texture;
            // Recorded with the level, so that unloadLevel disposes it.
            activeLevelData->textureNames.push_back(name);
            activeAtlasTexture = texture;
        } else {
            game::log("ATF textureAtlas " + name + " " + std::to_string(n));
            // During a restore the same texture object gets a new base and its data again, so the
            // subtextures and movies made from it keep pointing at it.
            engine::textures::ConcreteTexture* root = existing->root();
            root->createBase();
            root->uploadAtfData(*inBuffer, 0, uploadFinished_);
        }
    } catch (...) {
        // A failed upload undoes its count before the error goes on.
        --mNumATFUploads;
        inBuffer->clear();
        throw;
    }
    inBuffer->clear();
    return false;  // the slice ends; the upload's completion or the next frame resumes it
}

// A movie file is decoded with code import allowed and tagged with its level; the level record
// keeps its loader.
void Assets::processCmdLoadSWF() {
    requireLevel(cmdLoadSWF);
    const std::string id = fs->readUTF();
    const std::uint32_t n = readLength("movie length");
    inBuffer->clear();
    fs->readBytes(*inBuffer, 0, n);
    Ref<host::display::Loader> loader = startDecoding({{"id", id}, {"level", activeLevel.value()}}, true);
    activeLevelData->loaders.push_back(loader);
    inBuffer->clear();
}

// The atlas definitions are read into the heap tail. They wait only when their texture does not
// exist yet and an image of that name is still decoding; otherwise they run now, with a null atlas
// if there is none.
void Assets::processCmdPackedAssets() {
    requireLevel(cmdPackedAssets);
    const std::string name = fs->readUTF();
    activeTextureName = name;
    auto it = mBaseTextures.find(name);
    activeAtlasTexture = it != mBaseTextures.end() ? it->second : nullptr;
    const std::uint32_t n = readLength("atlas definitions length");
    Ref<MemoryBlock> block = readIntoHeap(n, true);
    if (!activeAtlasTexture && pendingImages_.count(name)) {
        // The image is still being decoded: its definitions run when its texture exists.
        deferredAtlases_.emplace_back(name, block);
        return;
    }
    processTextureAssets(activeAtlasTexture, name, block);
}

void Assets::processCmdUseTexture() {
    requireLevel(cmdUseTexture);
    const std::string name = fs->readUTF();
    activeTextureName = name;
    auto it = mBaseTextures.find(name);
    activeAtlasTexture = it != mBaseTextures.end() ? it->second : nullptr;
}

// Walks the sub-commands in the block up to a 0 byte. The block's ownership passes here: it is
// freed at the end and also on every failure, which is an Error with the fixed message. Layouts:
// define image is the code, a u16 id and four u16 region values (11 bytes); add texture is the
// code and the region (9); add texture with frame adds two i32 and two u16 frame values (21).
void Assets::processTextureAssets(const Ref<engine::textures::Texture>& atlas, const lang::String&,
                                  const Ref<MemoryBlock>& data) {
    const std::uint32_t tail = data->mTail;
    std::uint32_t p = data->mHead;
    auto fail = [&]() {
        Memory::free(data);
        throw lang::Error(kInvalidDefinition, 0);
    };
    // Whether `n` bytes from the position lie within the block.
    auto fits = [&](std::uint32_t n) { return n <= tail - p; };
    auto u16 = [](std::uint32_t at) { return static_cast<double>(Memory::li16(at)); };
    host::geom::Rectangle region;
    host::geom::Rectangle frame;
    auto readRegion = [&](std::uint32_t at) { region.setTo(u16(at), u16(at + 2), u16(at + 4), u16(at + 6)); };
    auto utf = [&](std::uint32_t at, std::string& out) {
        // Both the string's two length bytes and its length bytes must lie within the block.
        if (!fits(at - p + 2)) return false;
        const std::uint32_t length = static_cast<std::uint32_t>(Memory::li16(at));
        if (length > tail - (at + 2)) return false;
        const auto bytes = Memory::range(at + 2, length);
        out.assign(bytes.begin(), bytes.end());
        return true;
    };

    for (;;) {
        if (p >= tail) fail();  // no terminator within the block
        const std::uint32_t sub = static_cast<std::uint32_t>(Memory::li8(p));
        if (sub == 0) break;
        switch (sub) {
            case cmdDefineImage: {
                if (!fits(11) || !atlas) fail();
                const std::uint32_t id = static_cast<std::uint32_t>(Memory::li16(p + 1));
                if (id >= mSubTextures.size()) fail();
                readRegion(p + 3);
                mSubTextures[id] = engine::textures::Texture::fromTexture(atlas, &region, nullptr, false);
                p += 11;
                break;
            }
            case cmdStartMovie: {
                std::string name;
                if (!utf(p + 1, name)) fail();
                activeMovieTextures = std::make_unique<std::vector<Ref<engine::textures::Texture>>>();
                activeMovieName = name;
                // The code, two length bytes, then the name: "Fly" takes 6 bytes.
                p += 3 + static_cast<std::uint32_t>(name.size());
                break;
            }
            case cmdEndMovie: {
                if (!fits(3) || !activeMovieTextures) fail();
                // After the count, each label is a u16 frame, a u16 length and the label's bytes,
                // 4 bytes plus its text.
                const std::uint32_t count = static_cast<std::uint32_t>(Memory::li16(p + 1));
                std::uint32_t q = p + 3;
                std::vector<std::pair<std::uint32_t, std::string>> labels;
                for (std::uint32_t i = 0; i < count; ++i) {
                    std::string label;
                    if (tail - q < 2 || !utf(q + 2, label)) fail();
                    labels.emplace_back(static_cast<std::uint32_t>(Memory::li16(q)), std::move(label));
                    q += 4 + static_cast<std::uint32_t>(labels.back().second.size());
                }
                addTextureAnim(activeMovieName.str(), *activeMovieTextures, labels);
                // Cleared, so that an add or end-movie without a new start-movie fails.
                activeMovieTextures = nullptr;
                p = q;
                break;
            }
            case cmdAddMovieTexture: {
                if (!fits(9) || !activeMovieTextures || !atlas) fail();
                readRegion(p + 1);
                activeMovieTextures->push_back(engine::textures::Texture::fromTexture(atlas, &region, nullptr, false));
                p += 9;
                break;
            }
            case cmdAddMovieTextureWithFrame: {
                if (!fits(21) || !activeMovieTextures || !atlas) fail();
                readRegion(p + 1);
                // The frame's x and y are signed 32-bit values, and its width and height are u16.
                frame.setTo(Memory::li32(p + 9), Memory::li32(p + 13), u16(p + 17), u16(p + 19));
                activeMovieTextures->push_back(engine::textures::Texture::fromTexture(atlas, &region, &frame, false));
                p += 21;
                break;
            }
            default: fail();
        }
    }
    Memory::free(data);
}

// At most one resume is scheduled, a millisecond later; processSlice clears it when it runs.
void Assets::onUploadFinished() {
    --mNumATFUploads;
    if (tmProcess == 0) {
        if (host::Runtime* runtime = host::Runtime::current())
            tmProcess = runtime->schedule([this] { onProcessCommands(); }, 1);
    }
}

// When the last decoding ends, the queue goes on, unless a slice is still reading the pack or the
// load has failed.
void Assets::decodingDone() {
    --loadersCounter;
    if (loadersCounter == 0 && !bProcessingCommands && !bLoadFailed) nextPreloadFile();
}

// Frees the heap blocks of every atlas definition waiting for `name` and drops them.
void Assets::dropDeferredAtlases(const std::string& name) {
    std::erase_if(deferredAtlases_, [&](auto& entry) {
        if (entry.first != name) return false;
        Memory::free(entry.second);
        return true;
    });
}

void Assets::onLoaderComplete(host::events::Event* e) {
    auto* info = dynamic_cast<host::display::LoaderInfo*>(e ? e->target() : nullptr);
    if (!info) return;
    info->removeEventListener(host::events::Event::COMPLETE, loaderCompleteListener_);
    info->removeEventListener(host::events::IOErrorEvent::IO_ERROR, loaderErrorListener_);
    // The loader is held here, so it survives its removal from the map until the end of the call.
    const Ref<host::display::Loader> loader = pendingLoaders_[info];
    pendingLoaders_.erase(info);
    const auto& parameters = info->parameters();
    const auto idIt = parameters.find("id");
    const auto levelIt = parameters.find("level");
    const std::string id = idIt != parameters.end() ? idIt->second : std::string();
    const bool image = levelIt == parameters.end();
    // At zero the name leaves pendingImages_, so later atlas definitions for it run at once.
    if (image && pendingImages_.count(id) && --pendingImages_[id] == 0) pendingImages_.erase(id);

    engine::core::Engine* engine = engine::core::Engine::current();
    // A decoding that finishes on a disposed context does not count: the rest of the queue is
    // moved behind the restore's texture packs, the atlases waiting for this image are dropped,
    // and the restore is scheduled only when nothing else is in flight.
    if (engine && engine->context() && engine->context()->driverInfo() == "Disposed") {
        mReloadingTexturesCanceled = true;
        --loadersCounter;
        // The queue goes; what a load still had to read comes back behind the texture packs.
        if (!mReloadingTextures && !mRestoring) {
            mRestoring = true;
            mLoadInterruptedByRestore = true;
        }
        for (const std::string& pack : sAssetsPacksToPreload) mPacksAfterRestore.push_back(pack);
        sAssetsPacksToPreload.clear();
        dropDeferredAtlases(id);
        if (mNumATFUploads == 0 && loadersCounter == 0 && tmCreateContext == 0) {
            if (host::Runtime* runtime = host::Runtime::current())
                tmCreateContext = runtime->schedule([this] { onContextCreated(); }, 1);
        }
        if (loader) loader->unload();
        return;
    }

    const Ref<host::display::DisplayObject> content = info->content();
    if (const auto bitmap = lang::as<host::display::Bitmap>(content)) {
        const Ref<host::display::BitmapData>& data = bitmap->bitmapData();
        // operator[] adds a null entry for a new id, and a failed creation erases it again.
        Ref<engine::textures::Texture>& texture = mBaseTextures[id];
        try {
            // An existing texture, as during a restore, gets a new base and the decoded bitmap.
            if (texture) {
                texture->root()->createBase();
                texture->root()->uploadBitmapData(*data);
            } else {
                texture = engine::textures::Texture::fromBitmapData(data, false, false, 1, "bgra", false);
                texture->root()->setOnRestore(nullptr);
            }
        } catch (const lang::Error& error) {
            // A texture that fails is reported, its waiting atlases are dropped and the decoding
            // still counts as done.
            if (!texture) mBaseTextures.erase(id);
            data->dispose();
            dropDeferredAtlases(id);
            report(error, "texture " + id);
            decodingDone();
            return;
        }
        data->dispose();
        if (loader) loader->unload();
        // Atlas definitions that waited for this texture run now, in file order.
        std::vector<Ref<MemoryBlock>> blocks;
        std::erase_if(deferredAtlases_, [&](auto& entry) {
            if (entry.first != id) return false;
            blocks.push_back(entry.second);
            return true;
        });
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            try {
                processTextureAssets(texture, id, blocks[i]);
            } catch (const lang::Error& error) {
                // The block that failed was freed inside processTextureAssets; the ones after it
                // are freed here, unprocessed.
                for (std::size_t j = i + 1; j < blocks.size(); ++j) Memory::free(blocks[j]);
                report(error, "texture " + id);
                break;
            }
        }
    } else if (auto* container = dynamic_cast<host::display::DisplayObjectContainer*>(content.get())) {
        container->stopAllMovieClips();
        const std::string level = levelIt != parameters.end() ? levelIt->second : std::string();
        auto record = mLevels.find(level);
        if (record == mLevels.end() || !record->second) {
            // The level was unloaded while its movie decoded: nothing to register it with.
            game::log("[ASSETS] Movie " + id + " of a level that is not loaded: " + level);
            if (loader) loader->unloadAndStop();
        } else {
            // Children are visited from last to first, so for two clips with the same name the
            // first child is the one left in mFlashMovies.
            for (std::int32_t i = container->numChildren() - 1; i >= 0; --i) {
                const Ref<host::display::DisplayObject> child = container->getChildAt(i);
                auto clip = lang::as<host::display::MovieClip>(child);
                if (!clip || clip->name().empty()) continue;
                mFlashMovies[clip->name()] = clip;
                record->second->flashMovies.push_back(clip->name());
            }
        }
    }
    decodingDone();
}

void Assets::onLoaderError(host::events::Event* e) {
    auto* info = dynamic_cast<host::display::LoaderInfo*>(e ? e->target() : nullptr);
    if (!info) return;
    info->removeEventListener(host::events::Event::COMPLETE, loaderCompleteListener_);
    info->removeEventListener(host::events::IOErrorEvent::IO_ERROR, loaderErrorListener_);
    pendingLoaders_.erase(info);
    const auto& parameters = info->parameters();
    const auto idIt = parameters.find("id");
    const std::string id = idIt != parameters.end() ? idIt->second : std::string();
    const bool image = parameters.find("level") == parameters.end();
    std::string text;
    if (auto* error = dynamic_cast<host::events::ErrorEvent*>(e)) text = error->text();
    // A damaged image or movie loses only itself: the load goes on without it.
    game::log("[ASSETS] Cannot decode " + std::string(image ? "texture " : "movie ") + id + ": " + text);
    if (image) {
        if (pendingImages_.count(id) && --pendingImages_[id] == 0) pendingImages_.erase(id);
        // The waiting atlases go only when no other decoding of the same name is still pending.
        if (!pendingImages_.count(id)) dropDeferredAtlases(id);
    }
    decodingDone();
}

void Assets::processCmdTimelineData() {
    requireLevel(cmdTimelineData);
    // The leading 32-bit value is read and not used.
    fs->readUnsignedInt();
    for (;;) {
        const std::uint32_t sub = fs->readUnsignedByte();
        if (sub == 0) break;
        // A timeline object is a u16 id and a length-prefixed definition; a shape is a u16 id, a
        // buffer byte, a u32 first index and a u32 triangle count. Any other sub-code is a plain
        // Error, which onProcessCommands reports with the pack's place.
        if (sub == cmdTimelineObject) {
            const std::uint32_t id = checkId("timeline definition id", fs->readUnsignedShort(), kNumTimelineObjects);
            const std::uint32_t n = readLength("timeline definition length");
            // A definition starts with its 16-bit frame count.
            if (n < 2) invalid("timeline definition length", std::to_string(n));
            Ref<MemoryBlock> block = readIntoHeap(n, false);
            block->level = activeLevel;
            mDataBlocks.push_back(block);
            // The definition points into the heap block, which mDataBlocks keeps and tags with its
            // level for unloadLevel.
            spriteDefinitions[id] = lang::make<display::TimelineMemoryBlock>(block->mHead, n);
        } else if (sub == cmdTimelineShape2) {
            const std::uint32_t id = checkId("shape id", fs->readUnsignedShort(), kNumShapes);
            const std::uint32_t buffer = fs->readUnsignedByte();
            const std::uint32_t first = fs->readUnsignedInt();
            const std::uint32_t triangles = fs->readUnsignedInt();
            // The triangle range must fit the 32-bit index space of the shape's buffer.
            if (std::uint64_t(first) + std::uint64_t(triangles) * 3 > std::numeric_limits<std::uint32_t>::max())
                invalid("shape triangle range", std::to_string(first) + "+" + std::to_string(triangles));
            shape2Definitions[id] = lang::make<display::TimelineShape2Definition>(activeLevel, buffer, first, triangles);
        } else {
            throw lang::Error("Invalid Timeline command", 0);
        }
    }
    // Each entry is a u16 id and a string of at least its two length bytes, 4 bytes in all.
    const std::uint32_t names = checkCount("name count", fs->readUnsignedInt(), 4);
    for (std::uint32_t i = 0; i < names; ++i) {
        const std::uint32_t id = fs->readUnsignedShort();
        std::string name = fs->readUTF();
        mNamesByIDs[id] = name;
        mIDsByNames[std::move(name)] = id;
    }
    // Group 0 always exists, and each pack read sets its volume back to 1.
    if (mSoundGroupVolumes.empty()) mSoundGroupVolumes.resize(1);
    mSoundGroupVolumes[0] = 1.0;
    const std::uint32_t groups = checkCount("sound group count", fs->readUnsignedInt(), 3);
    for (std::uint32_t i = 0; i < groups; ++i) {
        const std::uint32_t group = fs->readUnsignedByte();
        std::string name = fs->readUTF();
        mSoundGroups[std::move(name)] = group;
        // A group number past the end grows the list; groups in between get the neutral volume.
        if (group >= mSoundGroupVolumes.size()) mSoundGroupVolumes.resize(group + 1, 1.0);
        mSoundGroupVolumes[group] = 1.0;
    }
}

void Assets::processCmdDefineSound() {
    requireLevel(cmdDefineSound);
    const std::string name = fs->readUTF();
    // The id is read as signed 16 bits, so a negative value fails the check.
    const std::uint32_t id = checkId("sound id", fs->readShort(), kNumSounds);
    const std::uint32_t n = readLength("sound length");
    // Sounds are named "<level>/<name>".
    mSoundNameIDs[activeLevel.value() + "/" + name] = id;
    Ref<lang::Object> sound = sSoundCodec ? sSoundCodec->createSound() : nullptr;
    Ref<MemoryBlock> block = readIntoHeap(n, true);
    // Sounds larger than kMaxDecodedSoundBytes stay compressed in the heap and are decoded on
    // first use in getSoundByName; smaller ones are decoded now, and their block is freed.
    if (n > kMaxDecodedSoundBytes) {
        // Kept compressed until first use. A pack read again (after a lost context) defines the
        // sound again: the block it had goes back to the heap.
        block->level = activeLevel;
        Ref<MemoryBlock>& source = mSoundSources[id];
        if (source) Memory::free(source);
        source = block;
        mSoundSourceLevel[id] = activeLevel;
    } else {
        try {
            if (sound) sSoundCodec->loadCompressed(*sound, Memory::range(block->mHead, n));
        } catch (...) {
            Memory::free(block);
            throw;
        }
        Memory::free(block);
    }
    // The slot always gets the new sound object, which is null when no codec is installed.
    mSounds[id] = sound;
}

std::int64_t Assets::loopSampleCount(double lengthMs) {
    // Zero, negative and NaN lengths all give no samples.
    if (!(lengthMs > 0)) return 0;
    // A length beyond what 64 bits of samples hold is no real sound; cap it instead of overflowing.
    const double samples = std::floor(std::min(lengthMs, 1e15) / 1000.0 * 44100.0);
    // Samples at 44100 per second, less the lead and the tail; for example 1000 ms gives 44100 -
    // kLoopLeadSamples - kLoopTailSamples, and never less than 0.
    const std::int64_t count = static_cast<std::int64_t>(samples) - kLoopLeadSamples - kLoopTailSamples;
    return std::max<std::int64_t>(count, 0);
}

void Assets::processCmdDefineSoundLoop() {
    // Unlike the other sound commands this one needs no level, and the loop is stored under its
    // bare name.
    const std::string name = fs->readUTF();
    fs->readUnsignedInt();
    const std::uint32_t n = readLength("sound loop length");
    inBuffer->clear();
    fs->readBytes(*inBuffer, 0, n);
    if (sSoundCodec) {
        Ref<lang::Object> sound = sSoundCodec->createSound();
        sSoundCodec->loadCompressed(*sound, std::span<const std::uint8_t>(inBuffer->data(), inBuffer->size()));
        auto samples = lang::make<host::utils::ByteArray>();
        const std::int64_t count = loopSampleCount(sSoundCodec->length(*sound));
        // Extraction starts kLoopLeadSamples into the decoded sound.
        if (count > 0) sSoundCodec->extract(*sound, *samples, count, kLoopLeadSamples);
        mSoundLoopByteArrays[name] = samples;
    }
    inBuffer->clear();
}

void Assets::processCmdDefineSoundRaw() {
    requireLevel(cmdDefineSoundRAW);
    const std::string name = fs->readUTF();
    const std::uint32_t n = readLength("raw sound length");
    // With sAchSounds off, large raw sounds of the "Univerzal" level are skipped by their length.
    if (!sAchSounds && activeLevel == "Univerzal" && n > kMaxUniversalRawSoundBytes) {
        fs->skip(n);
        return;
    }
    Ref<MemoryBlock> block = readIntoHeap(n, false);
    block->level = activeLevel;
    mDataBlocks.push_back(block);
    // Stored as a view of the heap block under "<level>/<name>"; the block stays in mDataBlocks
    // for unloadLevel.
    mSoundLoopByteArrays[activeLevel.value() + "/" + name] = lang::make<display::TimelineMemoryBlock>(block->mHead, n);
}

void Assets::processCmdImageNames() {
    // An entry is at least a 2-byte string length and a 2-byte id.
    const std::uint32_t count = checkCount("image name count", fs->readShort(), 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = fs->readUTF();
        const std::uint32_t id = checkId("image id", fs->readShort(), kNumImages);
        game::log("NAMED IMAGE: " + std::to_string(id) + " " + name);
        mImageNameIDs[std::move(name)] = id;
    }
}

void Assets::processCmdStringPool() {
    const std::uint32_t count = checkCount("string count", fs->readShort(), 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry is a u16 index and a string; the index must lie within the string table.
        const std::uint32_t index = checkId("string index", fs->readShort(), kNumStrings);
        mPoolStrings[index] = fs->readUTF();
    }
}

// A count byte, then that many vertex arrays (a u32 count, then 6 floats or 24 bytes per vertex),
// then that many index arrays (a u32 count, then u16 indices). Buffer k of each list belongs
// together, and a GPU context is required.
void Assets::processCmdShapeBuffers() {
    requireLevel(cmdShapeBuffers);
    const std::uint32_t n = fs->readUnsignedByte();
    if (n == 0) return;
    engine::core::Engine* engine = engine::core::Engine::current();
    host::display3D::Context3D* context = engine ? engine->context().get() : nullptr;
    if (!context) throw engine::errors::MissingContextError();
    activeLevelData->vertexBuffers.resize(n);
    activeLevelData->indexBuffers.resize(n);
    std::vector<float> vertices;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t v = fs->readUnsignedInt();
        // For example 100 vertices need 2400 bytes left; the count must also fit in an int for the
        // buffer calls.
        if (std::uint64_t(v) * 24 > fs->bytesAvailable() || v > std::uint32_t(std::numeric_limits<int>::max()))
            invalid("shape vertex count", std::to_string(v));
        vertices.resize(std::size_t(v) * 6);
        fs->readInto(vertices.data(), std::size_t(v) * 24);  // little-endian floats, as the host is
        auto buffer = context->createVertexBuffer(static_cast<int>(v), 6, "staticDraw");
        activeLevelData->vertexBuffers[k] = buffer;
        buffer->uploadFromFloats(vertices, 0, static_cast<int>(v));
    }
    std::vector<std::uint16_t> raw;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t i = fs->readUnsignedInt();
        if (std::uint64_t(i) * 2 > fs->bytesAvailable() || i > std::uint32_t(std::numeric_limits<int>::max()))
            invalid("shape index count", std::to_string(i));
        raw.resize(i);
        fs->readInto(raw.data(), std::size_t(i) * 2);
        // An index past its vertex buffer would make the GPU read outside it: such a pair is left
        // out, and the shapes that use it draw nothing (and say so).
        const int vertices = activeLevelData->vertexBuffers[k] ? activeLevelData->vertexBuffers[k]->numVertices() : 0;
        // For example, a buffer of 4 vertices with index 4 in its list loses both its buffers.
        const auto bad = std::find_if(raw.begin(), raw.end(), [&](std::uint16_t index) { return index >= vertices; });
        if (bad != raw.end()) {
            game::log("[ASSETS] Shape buffer " + std::to_string(k) + " of " + activeLevel.str() + ": index " +
                      std::to_string(*bad) + " past its " + std::to_string(vertices) + " vertices; buffer left out");
            activeLevelData->vertexBuffers[k] = nullptr;
            activeLevelData->indexBuffers[k] = nullptr;
            continue;
        }
        indices.assign(raw.begin(), raw.end());
        auto buffer = context->createIndexBuffer(static_cast<int>(i), "staticDraw");
        activeLevelData->indexBuffers[k] = buffer;
        buffer->uploadFromVector(indices, 0, static_cast<int>(i));
    }
}

// ============================================================================================
// Getters
// ============================================================================================

Ref<DisplayObject> Assets::getTimelineObjectByID(std::uint32_t id, bool touchable) {
    // A free instance, one with no parent, is reused, searching from the most recently added.
    // Otherwise a new one is built from the definition: a frame count of 1 gives a sprite, more
    // give a movie at 25 frames per second. An id outside the table throws RangeError, and one
    // with no definition throws Error.
    auto& pool = at(mPoolTimelineObjects, id);
    Ref<DisplayObject> result;
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        if (!(*it)->parent()) {
            result = *it;
            if (auto* timeline = dynamic_cast<display::TimelineObject*>(result.get())) timeline->init();
            break;
        }
    }
    if (!result) {
        auto nameIt = mNamesByIDs.find(id);
        const lang::String name = nameIt != mNamesByIDs.end() ? lang::String(nameIt->second) : lang::String();
        const Ref<display::TimelineMemoryBlock>& definition = spriteDefinitions[id];
        if (!definition) throw lang::Error("Unknown TimelineObject: " + std::to_string(id));
        const std::int32_t frames = Memory::li16(definition->head());
        if (frames == 1)
            result = display::TimelineSprite::fromPool(*definition);
        else
            result = display::TimelineMovie::fromPool(*definition, 25);
        result->setNumId(static_cast<std::int32_t>(id));
        result->setName(name);
        pool.push_back(result);
    }
    // Applied to reused and new objects alike.
    result->setTouchable(touchable);
    return result;
}

Ref<DisplayObject> Assets::getTimelineObject(const std::string& name, bool touchable) {
    auto it = mIDsByNames.find(name);
    // An unknown name falls back to id 0.
    return getTimelineObjectByID(it != mIDsByNames.end() ? it->second : 0, touchable);
}

Ref<DisplayObject> Assets::getTimelineImageByID(std::uint32_t id, bool touchable) {
    auto& pool = at(mPoolImages, id);
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        if (!(*it)->parent()) {
            (*it)->setCursor(nullptr);
            return *it;
        }
    }
    // mSubTextures has the same size as mPoolImages (kNumImages), so the check above covers this
    // index.
    if (const Ref<engine::textures::Texture>& texture = mSubTextures[id]) {
        Ref<engine::display::Image> image = engine::display::Image::fromPool(texture);
        if (texture->mipMapping()) image->setSmoothing("bilinear");
        image->setTouchable(touchable);
        pool.push_back(image);
        return image;
    }
    // With no subtexture, a 10 by 10 green Quad stands in; it is not pooled.
    return lang::make<engine::display::Quad>(10, 10, 0x00FF00u, true);
}

Ref<engine::display::Image> Assets::getImage(const std::string& name) {
    auto it = mImageNameIDs.find(name);
    return lang::as<engine::display::Image>(getTimelineImageByID(it != mImageNameIDs.end() ? it->second : 0));
}

Ref<engine::display::Image> Assets::getImageById(std::int32_t id) {
    return lang::as<engine::display::Image>(getTimelineImageByID(static_cast<std::uint32_t>(id)));
}

Ref<DisplayObject> Assets::getTimelineShapeByID(std::uint32_t id) {
    auto& pool = at(mPoolTimelineShapes, id);
    // Free shapes are searched from the first added.
    for (const Ref<DisplayObject>& shape : pool)
        if (!shape->parent()) return shape;
    const Ref<display::TimelineShape2Definition>& definition = shape2Definitions[id];
    if (!definition) throw lang::Error("Unknown shape definition! " + std::to_string(id));
    auto level = mLevels.find(definition->levelName.value());
    Ref<DisplayObject> shape = display::TimelineShape2::fromPool(
        level != mLevels.end() ? level->second.get() : nullptr, static_cast<std::int32_t>(definition->bufferNumber),
        definition->firstIndex, definition->numTriangles);
    pool.push_back(shape);
    return shape;
}

Ref<DisplayObject> Assets::getTimelineShape(const std::string& name) {
    auto it = mIDsByNames.find(name);
    return getTimelineShapeByID(it != mIDsByNames.end() ? it->second : 0);
}

// Ids past the table give a null string.
lang::String Assets::getString(std::uint32_t id) { return id < mPoolStrings.size() ? mPoolStrings[id] : nullptr; }

Ref<engine::textures::SubTexture> Assets::getSubTexture(const std::string& name) {
    auto it = mImageNameIDs.find(name);
    return lang::as<engine::textures::SubTexture>(at(mSubTextures, it != mImageNameIDs.end() ? it->second : 0));
}

Ref<engine::textures::Texture> Assets::getTexture(const std::string& name) {
    auto it = mBaseTextures.find(name);
    return it != mBaseTextures.end() ? it->second : nullptr;
}

Ref<lang::Object> Assets::getFlashMovie(const std::string& name) {
    auto it = mFlashMovies.find(name);
    if (it == mFlashMovies.end() || !it->second) throw lang::Error("Unknown FlashMovie with name: " + name);
    return it->second;
}

Ref<engine::display::Sprite> Assets::getTimelineObjectInSprite(const std::string& name, bool touchable) {
    auto sprite = lang::make<engine::display::Sprite>();
    sprite->setName(name);
    sprite->addChild(getTimelineObject(name, touchable));
    return sprite;
}

// The given object becomes the only pooled instance of the name. The other instances go back to
// their class pools or are removed from their parents. Id 0, which is also what an unknown name
// gives, is refused.
bool Assets::overrideTimelineObject(const std::string& name, const Ref<DisplayObject>& object) {
    auto it = mIDsByNames.find(name);
    const std::uint32_t id = it != mIDsByNames.end() ? it->second : 0;
    if (id == 0) return false;
    auto& pool = at(mPoolTimelineObjects, id);
    for (const Ref<DisplayObject>& entry : pool) {
        if (entry == object) continue;
        if (auto movie = lang::as<display::TimelineMovie>(entry))
            display::TimelineMovie::toPool(movie);
        else if (auto sprite = lang::as<display::TimelineSprite>(entry))
            display::TimelineSprite::toPool(sprite);
        else
            entry->removeFromParent(true);
    }
    pool.clear();
    pool.push_back(object);
    return true;
}

Assets::DisplayFactories Assets::builtInDisplayFactories() {
    DisplayFactories factories;
    factories.starField = [] { return Ref<DisplayObject>(lang::make<display::Hvezdy>()); };
    factories.textureAnim = [](const std::string& name, const std::vector<Ref<engine::textures::Texture>>& textures,
                               double fps,
                               const std::vector<std::pair<std::uint32_t, std::string>>& labels) -> Ref<lang::Object> {
        if (textures.empty()) {
            // Nothing to show: a movie without frames is passed over rather than failing its pack.
            game::log("[ASSETS] Movie without frames: " + name);
            return nullptr;
        }
        // The frame rate comes from the caller; addTextureAnim passes 25.
        Ref<display::TextureAnim> anim = lang::make<display::TextureAnim>(name, textures, fps);
        for (const auto& [frame, label] : labels) anim->addLabel(static_cast<std::int32_t>(frame), label);
        anim->setName(name);
        return anim;
    };
    return factories;
}

// A name already pooled (a pack read again) makes nothing new. The first anim found gets the new
// labels, and every anim of the name gets the new textures when there are any.
void Assets::addTextureAnim(const std::string& name, const std::vector<Ref<engine::textures::Texture>>& textures,
                            const std::vector<std::pair<std::uint32_t, std::string>>& labels) {
    if (!sDisplayFactories.textureAnim) return;
    bool known = false;
    for (const Ref<lang::Object>& entry : mPoolTextureAnims) {
        auto anim = lang::as<display::TextureAnim>(entry);
        if (!anim || anim->id() != name) continue;
        if (!known) {  // the loaded one: its label tables are shared with its clones
            anim->clearLabels();
            for (const auto& [frame, label] : labels) anim->addLabel(static_cast<std::int32_t>(frame), label);
        }
        known = true;
        if (!textures.empty()) anim->replaceTextures(textures);
    }
    if (known) return;
    if (Ref<lang::Object> anim = sDisplayFactories.textureAnim(name, textures, 25, labels))
        mPoolTextureAnims.push_back(std::move(anim));
}

// Searching from the end, the first available anim of the name is handed out and marked taken. If
// all are taken, the one nearest the start is cloned, and the clone is pooled and handed out.
Ref<display::TextureAnim> Assets::getEngineMovie(const std::string& name) {
    Ref<display::TextureAnim> first;
    for (auto it = mPoolTextureAnims.rbegin(); it != mPoolTextureAnims.rend(); ++it) {
        auto anim = lang::as<display::TextureAnim>(*it);
        if (!anim || anim->id() != name) continue;
        if (anim->bAvailable) {
            anim->bAvailable = false;
            anim->setAlpha(1.0);
            return anim;
        }
        first = anim;  // ends as the one nearest the start
    }
    if (!first) throw lang::Error("Unknown movie with name: " + name);
    Ref<display::TextureAnim> copy = first->clone();
    copy->bAvailable = false;
    mPoolTextureAnims.push_back(copy);
    return copy;
}

// Made once by the installed factory, and centred on the engine's stage on every call.
Ref<DisplayObject> Assets::getHvezdy() {
    if (!mHvezdy) {
        if (!sDisplayFactories.starField) throw lang::IllegalOperationError("No star field type is installed");
        mHvezdy = sDisplayFactories.starField();
    }
    if (engine::core::Engine* engine = engine::core::Engine::current()) {
        mHvezdy->setX(engine->stage()->stageWidth() / 2.0);
        mHvezdy->setY(engine->stage()->stageHeight() / 2.0);
    }
    return mHvezdy;
}

void Assets::info() {
    std::size_t subTextures = 0, sounds = 0;
    // The fixed tables count their non-null entries, while the maps report their sizes.
    for (const auto& t : mSubTextures) subTextures += t ? 1 : 0;
    for (const auto& s : mSounds) sounds += s ? 1 : 0;
    game::log("[Assets] BaseTextures: " + std::to_string(mBaseTextures.size()));
    game::log("[Assets] SubTextures: " + std::to_string(subTextures));
    game::log("[Assets] TextureAnims: " + std::to_string(mTextureAnims.size()));
    game::log("[Assets] FlashMovies: " + std::to_string(mFlashMovies.size()));
    game::log("[Assets] ImageNameIDs: " + std::to_string(mImageNameIDs.size()));
    game::log("[Assets] Sounds: " + std::to_string(sounds));
    game::log("[Assets] DataBlocks: " + std::to_string(mDataBlocks.size()));
    game::log("[Assets] NamesByIDs: " + std::to_string(mNamesByIDs.size()));
    game::log("[Assets] IDsByNames: " + std::to_string(mIDsByNames.size()));
}

// ============================================================================================
// Sounds
// ============================================================================================

namespace {

// host::media::Sound behind the loader's codec interface.
class MediaSoundCodec final : public Assets::SoundCodec {
public:
    Ref<lang::Object> createSound() override { return lang::make<host::media::Sound>(); }
    void loadCompressed(lang::Object& sound, std::span<const std::uint8_t> bytes) override {
        auto array = lang::make<host::utils::ByteArray>(bytes.data(), bytes.size());
        // The sound must be one that createSound made, since it is cast to host::media::Sound.
        static_cast<host::media::Sound&>(sound).loadCompressedDataFromByteArray(
            array, static_cast<std::uint32_t>(bytes.size()));
    }
    double length(lang::Object& sound) override { return static_cast<host::media::Sound&>(sound).length(); }
    void extract(lang::Object& sound, host::utils::ByteArray& target, std::int64_t samples,
                 std::int64_t start) override {
        Ref<host::utils::ByteArray> out(&target);
        static_cast<host::media::Sound&>(sound).extract(out, static_cast<double>(samples), static_cast<double>(start));
    }
    // A sound counts as decoded once it has loaded any bytes.
    bool decoded(lang::Object& sound) override { return static_cast<host::media::Sound&>(sound).bytesLoaded() > 0; }
};

std::int32_t soundId(const std::string& name) {
    auto it = Assets::mSoundNameIDs.find(name);
    // An unknown name gives id 0.
    return it != Assets::mSoundNameIDs.end() ? static_cast<std::int32_t>(it->second) : 0;
}

}  // namespace

Assets::SoundCodec& Assets::mediaSoundCodec() {
    static MediaSoundCodec codec;
    return codec;
}

// One shared empty Sound, made on first use.
const Ref<lang::Object>& Assets::silentSound() {
    static Ref<lang::Object> silent;
    if (!silent) silent = lang::make<host::media::Sound>();
    return silent;
}

bool Assets::existsSoundByName(const std::string& name) { return mSoundNameIDs.count(name) != 0; }

// A missing sound gives the kFallbackSound sound when that exists, else the silent one. A sound
// not yet decoded is decoded from its kept compressed block. One that still has no data is
// returned anyway and traced once per name.
Ref<lang::Object> Assets::getSoundByName(const std::string& name) {
    const std::int32_t id = soundId(name);
    Ref<lang::Object> sound = static_cast<std::size_t>(id) < mSounds.size() ? mSounds[id] : nullptr;
    if (!sound) {
        host::trace("!!!!!!!!!!!!!!!!!!!!!!! NO sound for: " + name);
        auto fallback = mSoundNameIDs.find(kFallbackSound);
        if (fallback != mSoundNameIDs.end() && fallback->second < mSounds.size() && mSounds[fallback->second])
            return mSounds[fallback->second];
        return silentSound();
    }
    if (!sSoundCodec || sSoundCodec->decoded(*sound)) return sound;
    auto source = mSoundSources.find(static_cast<std::uint32_t>(id));
    if (source != mSoundSources.end() && source->second) {
        const Ref<MemoryBlock>& block = source->second;
        sSoundCodec->loadCompressed(*sound, Memory::range(block->mHead, block->length()));
        if (sSoundCodec->decoded(*sound)) return sound;
    }
    // No data behind it: it plays as silence.
    if (sSilentTraced.insert(name).second) host::trace("[ASSETS] No sound data for: " + name + ", it stays silent");
    return sound;
}

// A decoded sound whose compressed block is kept is swapped for a new empty object, so the next
// getSoundByName decodes it again from the block.
void Assets::releaseSoundIfPossible(const std::string& name) {
    const std::int32_t id = soundId(name);
    if (static_cast<std::size_t>(id) >= mSounds.size() || !sSoundCodec) return;
    const Ref<lang::Object>& sound = mSounds[id];
    if (!sound || !sSoundCodec->decoded(*sound)) return;
    auto source = mSoundSources.find(static_cast<std::uint32_t>(id));
    if (source == mSoundSources.end() || !source->second) return;
    mSounds[id] = sSoundCodec->createSound();
}

Ref<display::TimelineMemoryBlock> Assets::getSoundRAWMemory(const std::string& name) {
    auto it = mSoundLoopByteArrays.find(name);
    return it != mSoundLoopByteArrays.end() ? lang::as<display::TimelineMemoryBlock>(it->second) : nullptr;
}

void Assets::setSoundGroupVolume(const std::string& name, double volume) {
    auto it = mSoundGroups.find(name);
    if (it == mSoundGroups.end()) return;
    const std::uint32_t group = it->second;
    // Group 0 keeps its volume, and group numbers past the list are ignored.
    if (group > 0 && group < mSoundGroupVolumes.size()) mSoundGroupVolumes[group] = volume;
}

double Assets::getSoundGroupVolume(std::int32_t id) {
    // NaN marks an unknown group.
    if (id < 0 || static_cast<std::size_t>(id) >= mSoundGroupVolumes.size())
        return std::numeric_limits<double>::quiet_NaN();
    return mSoundGroupVolumes[static_cast<std::size_t>(id)];
}

double Assets::getSoundGroupVolumeByName(const std::string& name) {
    auto it = mSoundGroups.find(name);
    return getSoundGroupVolume(it != mSoundGroups.end() ? static_cast<std::int32_t>(it->second) : 0);
}

Ref<lang::Object> Assets::getSound(std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < mSounds.size() ? mSounds[static_cast<std::size_t>(id)] : nullptr;
}

void Assets::swapSoundVersion(const std::string& name1, const std::string& name2) {
    const std::int32_t a = soundId(name1), b = soundId(name2);
    // The two names also trade ids, so each one then finds the sound the other had.
    std::swap(mSounds[static_cast<std::size_t>(a)], mSounds[static_cast<std::size_t>(b)]);
    mSoundNameIDs[name1] = static_cast<std::uint32_t>(b);
    mSoundNameIDs[name2] = static_cast<std::uint32_t>(a);
}

// ============================================================================================
// Per-level release
// ============================================================================================

void Assets::unloadLevel(const std::string& levelName) {
    // Level records outside the table are not released again. Pools and tables are released by
    // fixed id ranges, whatever level their entries came from.
    game::log("[ASSETS] unloadLevel(" + levelName + ")");
    auto recordIt = mLevels.find(levelName);
    if (recordIt == mLevels.end() || !recordIt->second) return;
    const Ref<AssetsPerLevel> record = recordIt->second;
    // These two levels keep their heap blocks, and their sounds are released from
    // kFirstReleasedSoundSpecial on.
    const bool special = levelName == "PlanetaMnisi" || levelName == "PlanetaTermiti";
    if (Memory::length() > 0) Memory::info();

    // Big sounds of the level.
    for (auto it = mSoundSources.begin(); it != mSoundSources.end();) {
        auto level = mSoundSourceLevel.find(it->first);
        if (level == mSoundSourceLevel.end() || level->second != levelName) {
            ++it;
            continue;
        }
        if (it->second) Memory::free(it->second);
        mSoundSourceLevel.erase(level);
        it = mSoundSources.erase(it);
    }

    // Pooled instances of the released ids go back to their class pools. They leave their
    // parents first: a pooled object still on display would be shown twice once handed out again.
    for (std::size_t id = mPoolImages.size(); id-- > kFirstReleasedImage;) {
        auto& pool = mPoolImages[id];
        for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
            (*it)->removeFromParent(false);
            if (auto image = lang::as<engine::display::Image>(*it)) engine::display::Image::toPool(image);
        }
        pool.clear();
    }
    for (std::size_t id = mPoolTimelineObjects.size(); id-- > kFirstReleasedTimelineObject;) {
        auto& pool = mPoolTimelineObjects[id];
        for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
            if (auto movie = lang::as<display::TimelineMovie>(*it)) {
                movie->removeFromParent(false);
                display::TimelineMovie::toPool(movie);
            } else if (auto sprite = lang::as<display::TimelineSprite>(*it)) {
                sprite->removeFromParent(false);
                display::TimelineSprite::toPool(sprite);
            } else {
                (*it)->removeFromParent(true);
            }
        }
        pool.clear();
    }
    for (std::size_t id = mPoolTimelineShapes.size(); id-- > kFirstReleasedShape;) {
        auto& pool = mPoolTimelineShapes[id];
        for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
            if (auto shape = lang::as<display::TimelineShape2>(*it)) display::TimelineShape2::toPool(shape);
        }
        pool.clear();
    }
    // Subtextures go back to their pool and their slots are cleared, so getTimelineImageByID shows
    // the placeholder for them.
    for (std::size_t id = mSubTextures.size(); id-- > kFirstReleasedImage;) {
        Ref<engine::textures::Texture>& texture = mSubTextures[id];
        if (auto* sub = dynamic_cast<engine::textures::SubTexture*>(texture.get())) engine::textures::SubTexture::toPool(sub);
        texture = nullptr;
    }

    // Embedded movies.
    for (auto it = record->flashMovies.rbegin(); it != record->flashMovies.rend(); ++it) {
        auto movie = mFlashMovies.find(*it);
        if (movie == mFlashMovies.end()) continue;
        if (auto* clip = dynamic_cast<host::display::MovieClip*>(movie->second.get())) {
            clip->stopAllMovieClips();
            if (clip->parent()) clip->parent()->removeChild(Ref<host::display::DisplayObject>(clip));
        }
        mFlashMovies.erase(movie);
    }

    // Heap blocks of the level.
    if (!special) {
        for (auto it = mDataBlocks.rbegin(); it != mDataBlocks.rend(); ++it) {
            if (*it && (*it)->level == levelName) {
                Memory::free(*it);
                *it = nullptr;
            }
        }
        mDataBlocks.clear();
    }

    // Definitions and sounds by id range.
    for (std::size_t id = kFirstReleasedTimelineObject; id < spriteDefinitions.size(); ++id) spriteDefinitions[id] = nullptr;
    for (std::size_t id = kFirstReleasedShape; id < shapeDefinitions.size(); ++id) shapeDefinitions[id] = nullptr;
    for (std::size_t id = kFirstReleasedShape; id < shape2Definitions.size(); ++id) shape2Definitions[id] = nullptr;
    for (std::size_t id = special ? kFirstReleasedSoundSpecial : kFirstReleasedSound; id < mSounds.size(); ++id)
        mSounds[id] = nullptr;
    mTextureAnims.clear();

    // Base textures of the level.
    for (auto it = record->textureNames.rbegin(); it != record->textureNames.rend(); ++it) {
        auto texture = mBaseTextures.find(*it);
        if (texture == mBaseTextures.end()) continue;
        if (texture->second) texture->second->dispose();
        // The active atlas is cleared, so a later atlas command does not use the disposed texture.
        if (instance().activeAtlasTexture == texture->second) instance().activeAtlasTexture = nullptr;
        mBaseTextures.erase(texture);
    }

    record->dispose();
    // The key stays with a null record, so isFileLoaded returns false and addAssetFileToPreload
    // queues the level again.
    recordIt->second = nullptr;
    // With the level's blocks freed, the heap's free space is compacted.
    if (Memory::length() > 0) Memory::compactFree();
}

}  // namespace core

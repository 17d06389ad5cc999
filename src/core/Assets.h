#pragma once
// The asset registry and the level-file loader.
//
// Registry: static tables of everything the level files define, by 16-bit id or by name, and
// the getters that turn definitions into display objects. Objects handed out are pooled per id:
// the registry keeps every instance it made for an id and hands out again any that has no parent.
//
// Loader: a queue of packs ("Data/" + pack + ".lvl" in the application directory), read one after
// the other on the single Assets object. A pack is opened on a native frame, and read command by
// command in slices: a slice yields after the first command that ends more than 68 ms after it
// began, and goes on at the next native "enterFrame" of Global::main. When the queue is empty and
// nothing is pending, the caller's completion function runs, then the engine-ready hook.
//
// Level files are outside input. Every id, index, count and length read from one is checked
// against its table and against the bytes left in the file before anything is allocated or
// written; a bad field is logged ("[ASSETS] Invalid LVL file: " + field, value, pack and offset)
// and the pack fails with the error "Invalid LVL file!". A failing pack (damaged, missing or
// unreadable) is closed and reported through the engine's fatal-error display, its message
// followed by the pack and the fault ("Invalid LVL file! (texture length 5427 in rgba/Logo_A at
// 30)") and the named frames of its stack trace; the log ("[ASSETS]") gets the same with every
// frame, with an engine or without. The error then goes on to whoever started the slice.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/AssetsPerLevel.h"
#include "display/TimelineMemoryBlock.h"
#include "display/TimelineShape2Definition.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/memory/MemoryBlock.h"
#include "host/display/Loader.h"
#include "host/display/LoaderInfo.h"
#include "host/events/Event.h"
#include "host/events/EventDispatcher.h"
#include "host/filesystem/FileStream.h"
#include "host/utils/ByteArray.h"
#include "lang/Function.h"
#include "lang/Object.h"
#include "lang/String.h"


namespace display {
class TextureAnim;
}

namespace core {

class Assets : public lang::Object {
public:
    // --- level-file command codes ---
    // The codes that runCommand and processCmdTimelineData read are those of the level file's table
    // beside the writer (tools/lvl/LevelFormat.h), which the fuzz seeds are cut by; a loader test
    // holds the two to each other. 3 to 7 are sub-commands of the atlas definitions; 16, 42 and 43
    // are named but not read (a pack with them fails).
    static constexpr std::uint8_t cmdUseLevel = 1;
    static constexpr std::uint8_t cmdTextureData = 2;
    static constexpr std::uint8_t cmdDefineImage = 3;
    static constexpr std::uint8_t cmdStartMovie = 4;
    static constexpr std::uint8_t cmdEndMovie = 5;
    static constexpr std::uint8_t cmdAddMovieTexture = 6;
    static constexpr std::uint8_t cmdAddMovieTextureWithFrame = 7;
    static constexpr std::uint8_t cmdLoadSWF = 8;
    static constexpr std::uint8_t cmdTimelineData = 10;
    static constexpr std::uint8_t cmdTimelineObject = 11;
    static constexpr std::uint8_t cmdTimelineShape = 12;
    static constexpr std::uint8_t cmdTimelineShape2 = 13;
    static constexpr std::uint8_t cmdDefineSound = 15;
    static constexpr std::uint8_t cmdDefineSoundOgg = 16;
    static constexpr std::uint8_t cmdDefineSoundLoop = 17;
    static constexpr std::uint8_t cmdDefineSoundRAW = 18;
    static constexpr std::uint8_t cmdWalkData = 20;
    static constexpr std::uint8_t cmdPathData = 25;
    static constexpr std::uint8_t cmdImageNames = 30;
    static constexpr std::uint8_t cmdStringPool = 31;
    static constexpr std::uint8_t cmdTimelineData2 = 40;
    static constexpr std::uint8_t cmdShapeBuffers = 41;
    static constexpr std::uint8_t cmdShapeVertexBuffer = 42;
    static constexpr std::uint8_t cmdShapeIndexBuffer = 43;
    static constexpr std::uint8_t cmdPackedAssets = 102;
    static constexpr std::uint8_t cmdUseTexture = 103;

    // --- table sizes (the level files keep every id below them) ---
    static constexpr std::size_t kNumImages = 12384;
    static constexpr std::size_t kNumTimelineObjects = 2968;
    static constexpr std::size_t kNumShapes = 3662;
    static constexpr std::size_t kNumSounds = 893;
    static constexpr std::size_t kNumStrings = 255;

    // A slice yields after the first command that ends more than this many ms after it began.
    static constexpr std::int32_t kSliceMs = 68;
    // Sounds larger than this stay compressed in the heap until first use.
    static constexpr std::uint32_t kMaxDecodedSoundBytes = 1000000;
    // Raw sounds of "Univerzal" larger than this are skipped unless sAchSounds is set.
    static constexpr std::uint32_t kMaxUniversalRawSoundBytes = 700000;
    // Samples cut from the front and the back of a looped sound (encoder delay and padding).
    static constexpr std::int64_t kLoopLeadSamples = 1728;
    static constexpr std::int64_t kLoopTailSamples = 576;

    // What the loader and the sound lookups need of a sound object: the media layer's sound
    // (mediaSoundCodec, the default), or a stand-in that tests install. Set to null, compressed
    // sounds are checked and passed over without a sound object.
    class SoundCodec {
    public:
        virtual ~SoundCodec() = default;
        // An empty sound object.
        virtual lang::Ref<lang::Object> createSound() = 0;
        // Decodes compressed bytes into the sound.
        virtual void loadCompressed(lang::Object& sound, std::span<const std::uint8_t> bytes) = 0;
        // Its length in ms.
        virtual double length(lang::Object& sound) = 0;
        // Appends `samples` stereo float32 samples from sample `start` to `target` (fewer at the end).
        virtual void extract(lang::Object& sound, host::utils::ByteArray& target, std::int64_t samples,
                             std::int64_t start) = 0;
        // Whether the sound holds decoded data.
        virtual bool decoded(lang::Object& sound) = 0;
    };
    // The codec of the media layer: sounds are host::media::Sound objects decoding MP3. The
    // default after resetForTests.
    static SoundCodec& mediaSoundCodec();

    // The star field's type, which plugs in here. A missing maker is an IllegalOperationError
    // when the getter needs it.
    struct DisplayFactories {
        // new Hvezdy().
        std::function<lang::Ref<engine::display::DisplayObject>()> starField;
        // new TextureAnim(name, textures, fps) with its labels (frame, label) added in order.
        // Without it the animations of the atlas definitions are read and dropped.
        std::function<lang::Ref<lang::Object>(const std::string&,
                                              const std::vector<lang::Ref<engine::textures::Texture>>&, double,
                                              const std::vector<std::pair<std::uint32_t, std::string>>&)>
            textureAnim;
    };

    // Hooks on the document object that shows the loader cover.
    struct LoaderHooks {
        std::function<void(double fraction)> setCoverLogoProgress;
        std::function<void()> onEngineReady;
        // The loader animation comes back while a lost context is restored, and goes after.
        std::function<void()> addLoadedLogo;
        std::function<void()> removeLoaderVerov;
    };

    // The single instance, made on first use.
    static Assets& instance();

    // ===================== loader =====================
    // Queues the four packs of `name` unless the level is known (loaded or being loaded).
    static void addAssetFileToPreload(const std::string& name);
    // Queues one pack at the back (or at the front with `head`) unless it is queued already.
    static void addAssetFileToPreloadQue(const std::string& name, bool head = false);
    // Starts reading the queue; a non-empty `onPreloaded` replaces the completion function.
    void preloadFiles(std::function<void()> onPreloaded = nullptr);
    // No decoding, upload or slice in flight and the queue is empty.
    bool isNotPreloading() const;
    bool isFileLoaded(const std::string& name) const;

    // Steps of the loader (public for the hooks that resume it).
    void nextPreloadFile();
    void preloadFile();
    void onProcessCommands();
    void onPreloadFinished();

    // ===================== graphics-context restore =====================
    // A new GPU context (the Stage3D's "context3DCreate" after a loss, or a retry by timer):
    // stops a running engine, hides the root and brings the loader animation back; once no
    // upload or decoding is in flight, the pack that was being read is closed and queued again
    // at the front, and restoreContext runs (250 ms later in portrait). With work in flight the
    // reader pauses and this is tried again.
    void onContextCreated();
    // Drops every loaded level's shape buffers and queues its two "rgba/" packs, whose commands
    // then refill the existing textures and make new buffers; the completion of that load
    // rebuilds the pooled shapes' buffers, restarts the engine, shows the root and takes the
    // loader animation down. A level load that the loss interrupted is completed with it: its
    // packs stay (or are put back) in the queue and its completion function runs once.
    void restoreContext();

    // A movie definition of an atlas block, made with DisplayFactories::textureAnim. When the
    // level is read again (reloaded, or its textures restored) the animations of that name take
    // the new frames and labels in place, so the pool does not grow with every reading.
    static void addTextureAnim(const std::string& name, const std::vector<lang::Ref<engine::textures::Texture>>& textures,
                               const std::vector<std::pair<std::uint32_t, std::string>>& labels);
    // Runs the atlas definitions in the heap block `data` against `atlas` and frees the block.
    // Definitions are read only within the block: an undefined sub-command, a missing
    // terminator, an entry that crosses the block's end, an id beyond its table, a movie frame or
    // end without a started movie, or an image or frame with no atlas raise the Error "Invalid
    // texture data definition command"; the block is freed and the entries before stay.
    void processTextureAssets(const lang::Ref<engine::textures::Texture>& atlas, const lang::String& name,
                              const lang::Ref<engine::utils::memory::MemoryBlock>& data);
    // "complete" and "ioError" of every platform decoding (images of command 2, movies of 8).
    void onLoaderComplete(host::events::Event* e);
    void onLoaderError(host::events::Event* e);
    // The completion of every ATF upload.
    void onUploadFinished();

    // Samples kept of a looped sound of `lengthMs`: lengthMs / 1000 x 44100 less the encoder's
    // lead and tail, in 64 bits, never below 0.
    static std::int64_t loopSampleCount(double lengthMs);

    // The loader's state (read by tests and by the texture and restore code).
    lang::Ref<host::filesystem::FileStream> fs;
    double fsProgessBytes = 0;
    double fsProgessOffset = 0;
    std::function<void()> fOnPreloaded;
    double started = 0;
    lang::Ref<host::utils::ByteArray> inBuffer;
    bool bValidateStream = false;
    lang::String activeLevel;
    lang::Ref<AssetsPerLevel> activeLevelData;
    lang::String activeTextureName;
    lang::Ref<engine::textures::Texture> activeAtlasTexture;
    lang::String activeMovieName;
    // The animation being defined: from a movie start to its end; null otherwise.
    std::unique_ptr<std::vector<lang::Ref<engine::textures::Texture>>> activeMovieTextures;
    std::int32_t loadersCounter = 0;
    std::uint32_t tmProcess = 0;
    std::int32_t mNumATFUploads = 0;
    bool mReloadingTextures = false;
    bool mReloadingTexturesCanceled = false;
    std::uint32_t tmRestore = 0;
    std::uint32_t tmCreateContext = 0;
    // A restore runs (from the first new context until its load completes), and whether it
    // interrupted a load whose completion is still owed.
    bool mRestoring = false;
    bool mLoadInterruptedByRestore = false;
    // Packs of an interrupted load that a decoding on the lost context took from the queue; they
    // are queued again behind the texture packs.
    std::vector<std::string> mPacksAfterRestore;
    bool bPreloadWaiting = false;
    bool bProcessingCommands = false;
    // A pack of the present load failed: decodings and uploads that finish afterwards do not go
    // on with the queue (until the next preloadFiles).
    bool bLoadFailed = false;

    // The queue of pack names.
    static inline std::deque<std::string> sAssetsPacksToPreload;
    // Pack being read; null when none (keeps a finished pack's name until the next is opened).
    static inline lang::String currentFile;
    // Whether big raw sounds of "Univerzal" are kept (the game root sets it; true from the start).
    static inline bool sAchSounds = true;
    static inline LoaderHooks sLoaderHooks;
    // Not owned; the media layer's codec unless a test installs another; null: compressed sounds
    // are passed over.
    static inline SoundCodec* sSoundCodec = nullptr;
    // The game's own types; tests may install others.
    static DisplayFactories builtInDisplayFactories();
    static inline DisplayFactories sDisplayFactories = builtInDisplayFactories();

    // ===================== registry =====================
    static inline std::map<std::string, lang::Ref<AssetsPerLevel>> mLevels;
    static inline std::map<std::string, lang::Ref<engine::textures::Texture>> mBaseTextures;
    static inline std::vector<lang::Ref<engine::textures::Texture>> mSubTextures;
    static inline std::map<std::string, lang::Ref<lang::Object>> mTextureAnims;
    static inline std::map<std::string, lang::Ref<lang::Object>> mFlashMovies;
    static inline std::unordered_map<std::string, std::uint32_t> mImageNameIDs;
    static inline std::unordered_map<std::string, std::uint32_t> mSoundNameIDs;
    static inline std::map<std::uint32_t, lang::Ref<engine::utils::memory::MemoryBlock>> mSoundSources;
    static inline std::map<std::uint32_t, lang::String> mSoundSourceLevel;
    static inline std::vector<std::vector<lang::Ref<engine::display::DisplayObject>>> mPoolTimelineShapes;
    static inline std::vector<std::vector<lang::Ref<engine::display::DisplayObject>>> mPoolTimelineObjects;
    static inline std::vector<std::vector<lang::Ref<engine::display::DisplayObject>>> mPoolImages;
    static inline std::vector<lang::Ref<lang::Object>> mSounds;
    static inline std::vector<lang::String> mPoolStrings;
    // Raw data blocks (display::TimelineMemoryBlock) and extracted loops (ByteArray) by name.
    static inline std::unordered_map<std::string, lang::Ref<lang::Object>> mSoundLoopByteArrays;
    static inline std::vector<lang::Ref<engine::utils::memory::MemoryBlock>> mDataBlocks;
    static inline std::map<std::uint32_t, std::string> mNamesByIDs;
    static inline std::unordered_map<std::string, std::uint32_t> mIDsByNames;
    static inline std::map<std::string, std::uint32_t> mSoundGroups;
    static inline std::vector<double> mSoundGroupVolumes;
    static inline std::vector<lang::Ref<display::TimelineMemoryBlock>> spriteDefinitions;
    static inline std::vector<lang::Ref<display::TimelineMemoryBlock>> shapeDefinitions;
    static inline std::vector<lang::Ref<display::TimelineShape2Definition>> shape2Definitions;
    static inline lang::Ref<engine::display::DisplayObject> mHvezdy;
    // Texture animations of the atlas definitions (made by DisplayFactories::textureAnim).
    static inline std::vector<lang::Ref<lang::Object>> mPoolTextureAnims;

    // ===================== sounds =====================
    // The sound of "Univerzal/SkretLek01v0" stands in for missing names.
    static constexpr const char* kFallbackSound = "Univerzal/SkretLek01v0";
    static bool existsSoundByName(const std::string& name);
    // The sound of the name, decoded from its heap block on first use when it is big. A name
    // without sound: the trace "!!!!!!!!!!!!!!!!!!!!!!! NO sound for: " + name and the fallback
    // sound, or a shared silent sound when there is none (never null). A sound with no data and
    // no block behind it (its decoding failed, or its level was unloaded) is returned silent,
    // with one trace line per name.
    static lang::Ref<lang::Object> getSoundByName(const std::string& name);
    // A big sound that is decoded goes back to an empty sound object (its block stays).
    static void releaseSoundIfPossible(const std::string& name);
    // The raw data block of command 18 by level/name; null for anything else.
    static lang::Ref<display::TimelineMemoryBlock> getSoundRAWMemory(const std::string& name);
    static void setSoundGroupVolume(const std::string& name, double volume);
    // NaN for a group without volume.
    static double getSoundGroupVolume(std::int32_t id);
    static double getSoundGroupVolumeByName(const std::string& name);
    static lang::Ref<lang::Object> getSound(std::int32_t id);
    static void swapSoundVersion(const std::string& name1, const std::string& name2);
    // The shared sound without data.
    static const lang::Ref<lang::Object>& silentSound();

    // ===================== release =====================
    // Gives back what the level loaded (see AssetsPerLevel and the id thresholds below).
    static void unloadLevel(const std::string& levelName);
    // The first id released in each id-indexed table.
    static constexpr std::uint32_t kFirstReleasedImage = 1300;
    static constexpr std::uint32_t kFirstReleasedTimelineObject = 600;
    static constexpr std::uint32_t kFirstReleasedShape = 100;
    static constexpr std::uint32_t kFirstReleasedSound = 400;
    static constexpr std::uint32_t kFirstReleasedSoundSpecial = 390;

    // Pooled timeline sprite or movie of definition `id` (25 fps for movies). No definition:
    // Error "Unknown TimelineObject: " + id. An id beyond the table: RangeError.
    static lang::Ref<engine::display::DisplayObject> getTimelineObjectByID(std::uint32_t id, bool touchable = false);
    // By name; an unknown name is id 0.
    static lang::Ref<engine::display::DisplayObject> getTimelineObject(const std::string& name, bool touchable = false);
    // Pooled image of sub-texture `id`; without a sub-texture a green 10 x 10 quad (not pooled).
    static lang::Ref<engine::display::DisplayObject> getTimelineImageByID(std::uint32_t id, bool touchable = false);
    // The image of a named sub-texture; null when that is not an image (the green quad).
    static lang::Ref<engine::display::Image> getImage(const std::string& name);
    static lang::Ref<engine::display::Image> getImageById(std::int32_t id);
    // Pooled vector shape `id`. No definition: Error "Unknown shape definition! " + id.
    static lang::Ref<engine::display::DisplayObject> getTimelineShapeByID(std::uint32_t id);
    static lang::Ref<engine::display::DisplayObject> getTimelineShape(const std::string& name);
    // The pooled string `id`; null beyond the pool.
    static lang::String getString(std::uint32_t id);
    static lang::Ref<engine::textures::SubTexture> getSubTexture(const std::string& name);
    static lang::Ref<engine::textures::Texture> getTexture(const std::string& name);
    // Error "Unknown FlashMovie with name: " + name when absent.
    static lang::Ref<lang::Object> getFlashMovie(const std::string& name);
    // A new sprite named `name` holding getTimelineObject(name, touchable).
    static lang::Ref<engine::display::Sprite> getTimelineObjectInSprite(const std::string& name, bool touchable = false);
    // Makes `object` the only pooled instance of the named definition; false for id 0.
    static bool overrideTimelineObject(const std::string& name, const lang::Ref<engine::display::DisplayObject>& object);
    // An available texture animation of that name (the one loaded first, then clones made as
    // earlier ones are in use); Error "Unknown movie with name: " + name when none has it.
    static lang::Ref<display::TextureAnim> getEngineMovie(const std::string& name);
    // The single star field, centred on the current engine's stage.
    static lang::Ref<engine::display::DisplayObject> getHvezdy();
    // Logs the table sizes.
    static void info();

    // Empties every table and the queue and drops the instance (tests).
    static void resetForTests();

    Assets();
    ~Assets() override;

private:
    // One slice, inside the guard of onProcessCommands.
    void processSlice();
    // Runs one command; false when the slice must end at once.
    bool runCommand(std::uint32_t code);
    void endOfFile();
    // Closes the failed pack and stops its frame listener, so nothing reads it again.
    void failPack();
    // Closes the pack being read and stops its frame listener and resume timer.
    void closePack();
    // "context3DCreate" of the Stage3D; the first context of a stage that had none when the
    // registry was made is the start-up's own, not a new one.
    void onContext3DCreate(host::events::Event* e);
    // The completion step's own restore part; false when the completion must stop there.
    bool finishRestore();
    // Whether a load is under way (pack open, queued or waiting, or work in flight).
    bool loading() const;
    // Shows a failure on the engine's fatal-error display: the error's message with `detail` (what
    // was wrong where, when known) and the named frames of its stack trace. The log gets the
    // message, the detail and the whole trace, with an engine or without.
    static void report(const lang::Error& error, const std::string& detail = {});
    static void report(const std::string& text);
    // "in " + the open pack + " at " + the file position (just the pack without an open file).
    std::string wherePack() const;
    void setProgress(double fraction) const;
    bool contextLost() const;
    void listenForFrames(lang::Function listener);
    void stopListening(lang::Function listener);

    void processCmdUseLevel();
    // False when the slice must end (an ATF upload started).
    bool processCmdTextureData();
    void processCmdLoadSWF();
    void processCmdTimelineData();
    void processCmdDefineSound();
    void processCmdDefineSoundLoop();
    void processCmdDefineSoundRaw();
    void processCmdImageNames();
    void processCmdStringPool();
    void processCmdShapeBuffers();
    void processCmdPackedAssets();
    void processCmdUseTexture();

    // Checked reads: a failed check logs the field and throws "Invalid LVL file!".
    [[noreturn]] void invalid(const std::string& field, const std::string& value) const;
    void requireLevel(std::uint32_t code) const;
    // A u32 payload length that must not exceed the bytes left.
    std::uint32_t readLength(const char* field);
    // A count of entries of at least `minEntryBytes` each that must fit in the bytes left.
    std::uint32_t checkCount(const char* field, std::int64_t count, std::uint32_t minEntryBytes);
    std::uint32_t checkId(const char* field, std::int64_t id, std::size_t tableSize) const;
    // Reads n bytes of the file into a fresh heap block (allocateTail when `tail`).
    lang::Ref<engine::utils::memory::MemoryBlock> readIntoHeap(std::uint32_t n, bool tail);

    // Starts a platform decoding of inBuffer's bytes.
    lang::Ref<host::display::Loader> startDecoding(std::map<std::string, std::string> parameters, bool allowCode);
    // The pack reader goes on after the last decoding.
    void decodingDone();
    // Frees the atlas blocks waiting for the image texture `name`.
    void dropDeferredAtlases(const std::string& name);

    lang::Function preloadFileListener_;
    lang::Function processListener_;
    lang::Function loaderCompleteListener_;
    lang::Function loaderErrorListener_;
    lang::Function uploadFinished_;
    lang::Function contextCreated_;
    // The Stage3D whose new contexts start a restore (the runtime stage's first).
    lang::Ref<host::events::EventDispatcher> contextSource_;
    int contextsToIgnore_ = 0;
    // Image decodings in flight (by texture name) and the loaders of those with no level record.
    std::map<host::display::LoaderInfo*, lang::Ref<host::display::Loader>> pendingLoaders_;
    std::map<std::string, int> pendingImages_;
    // Atlas blocks read while their image texture was still being decoded, in file order.
    std::vector<std::pair<std::string, lang::Ref<engine::utils::memory::MemoryBlock>>> deferredAtlases_;
    // Names whose missing sound data was traced once.
    static inline std::set<std::string> sSilentTraced;
    static inline lang::Ref<Assets> _instance;
};

}  // namespace core

#include "gui/Menu.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "States.h"
#include "com/pexwick/util/Base64.h"
#include "core/Global.h"
#include "display/TimelineMovie.h"
#include "host/platform/StorageFile.h"
#include "host/trace.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"
#include "lang/Number.h"
#include "net/zorovovirezud/ANETolvaneIOS/GameCenter.h"
#include "scenes/Scene.h"

namespace gui {

namespace {

using net::zorovovirezud::ANETolvaneIOS::GameCenter;
using host::platform::StorageFile;

constexpr std::size_t kSaveFileSize = 8;

std::int32_t clampMaxLevel(std::int32_t value) {
    return std::clamp(value, -1, Menu::kFinished);
}

std::int32_t clampResumeLevel(std::int32_t value) {
    return std::clamp(value, 0, Menu::kFinished);
}

std::int32_t bigEndianInt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return static_cast<std::int32_t>(v);
}

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string describe(const std::exception& e) {
    return e.what();
}

}  // namespace

Menu::Menu() = default;
Menu::~Menu() = default;

void Menu::addToTarget(engine::display::DisplayObjectContainer* target, double scale) {
    setScaleX(scale);
    setScaleY(scale);
    target->addChild(lang::Ref<engine::display::DisplayObject>(this));
    if (!savesRead_) {
        savesRead_ = true;
        initSaves();
    }
}

void Menu::open(bool, bool) {
    mOpenState = kOpen;
}

void Menu::close(bool) {
    mOpenState = kClosed;
}

// ===================== the save file and its cloud copy =====================

std::string Menu::saveFileBytes(std::int32_t maxLevel, std::int32_t resumeLevel) {
    host::utils::ByteArray bytes;  // big endian
    bytes.writeInt(maxLevel);
    bytes.writeInt(resumeLevel);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length());
}

std::string Menu::cloudText(std::int32_t maxLevel, std::int32_t resumeLevel) {
    host::utils::ByteArray bytes;
    bytes.setEndian("littleEndian");
    bytes.writeInt(maxLevel);
    bytes.writeInt(resumeLevel);
    bytes.setPosition(0);
    return com::pexwick::util::Base64::encodeByteArray(bytes);
}

std::int32_t Menu::cloudMaxLevel(const std::string& text) {
    // Eight bytes are exactly eleven characters and one "=", the last character carrying two
    // unused bits that must be zero. Checked before decoding, so no other text is ever decoded.
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() != 12) throw lang::Error("cloud value of " + std::to_string(text.size()) + " characters, not 12");
    for (std::size_t i = 0; i < 11; ++i)
        if (!isBase64Character(text[i])) throw lang::Error("cloud value is not Base64");
    if (text[11] != '=' || (kAlphabet.find(text[10]) & 3u) != 0)
        throw lang::Error("cloud value is not the Base64 of 8 bytes");
    const lang::Ref<host::utils::ByteArray> bytes = com::pexwick::util::Base64::decodeToByteArray(text);
    if (bytes->length() != kSaveFileSize) throw lang::Error("cloud value is not the Base64 of 8 bytes");
    bytes->setEndian("littleEndian");
    bytes->setPosition(0);
    return clampMaxLevel(bytes->readInt());
}

lang::Ref<host::filesystem::File> Menu::saveFile() {
    try {
        if (!saveDirectory) saveDirectory = host::filesystem::File::applicationStorageDirectory();
        return saveDirectory->resolvePath(core::Global::saveFileName);
    } catch (const std::exception& e) {
        host::trace("[SAVE] No storage directory for the save file: " + describe(e));
        return nullptr;
    }
}

bool Menu::writeSaveFile(std::int32_t maxLevel, std::int32_t resumeLevel) {
    const lang::Ref<host::filesystem::File> file = saveFile();
    if (!file) return false;
    std::string error;
    try {
        if (StorageFile::writeAtomically(file->nativePath(), saveFileBytes(maxLevel, resumeLevel), error)) return true;
    } catch (const std::exception& e) {
        error = describe(e);
    }
    host::trace("[SAVE] The save file was not written, the previous one is kept: " + error);
    return false;
}

void Menu::removeStaleTemporaries() {
    if (!saveDirectory) return;
    // A crash between writing and renaming leaves "k2save.bin.XXXXXX" behind; only those go.
    const std::string prefix = std::string(core::Global::saveFileName) + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(saveDirectory->path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}

void Menu::initSaves() {
    using game::States;
    std::int32_t max = -1;

    // The file. Whatever goes wrong here is traced and counts as no progress: start-up goes on,
    // and a file that could not be read is left alone until there is progress to write.
    if (const lang::Ref<host::filesystem::File> file = saveFile()) {
        removeStaleTemporaries();
        std::string bytes;
        std::string error;
        StorageFile::Read read = StorageFile::Read::Failed;
        try {
            read = StorageFile::read(file->nativePath(), bytes, error);
        } catch (const std::exception& e) {
            error = describe(e);
        }
        switch (read) {
            case StorageFile::Read::Ok:
                if (bytes.size() == kSaveFileSize) {
                    max = clampMaxLevel(bigEndianInt(bytes, 0));
                    States::resumeLevel = clampResumeLevel(bigEndianInt(bytes, 4));
                } else {
                    host::trace("[SAVE] The save file holds " + std::to_string(bytes.size()) +
                                " bytes, not 8: no progress read, the file is kept until there is progress");
                }
                break;
            case StorageFile::Read::Missing:
                writeSaveFile(States::maxLevel, States::resumeLevel);
                max = States::maxLevel;
                break;
            case StorageFile::Read::Failed:
                host::trace("[SAVE] The save file cannot be read: " + error +
                            "; no progress read, the file is kept until there is progress");
                break;
        }
    }

    // The cloud copy. Only its slot count is used, and only to raise the file's.
    try {
        if (GameCenter::isCloudSupported()) {
            const lang::String value = GameCenter::iCloudGetValue(core::Global::saveFileName);
            if (!value.value().empty()) {
                const std::int32_t cloud = cloudMaxLevel(value.value());
                host::trace("CLOUD SLOT LOADED:", cloud);
                if (cloud < max) {
                    host::trace("[SAVE] The cloud copy (" + std::to_string(cloud) + ") is behind the file (" +
                                std::to_string(max) + "); the file's progress is kept");
                }
                max = std::max(max, cloud);
            }
        }
    } catch (const std::exception& e) {
        host::trace("Failed to read from cloud!");
        host::trace(describe(e));
    }

    enableSaveSlots(max);
}

void Menu::doSave() {
    using game::States;
    host::trace("SAVING " + lang::str(States::maxLevel) + " " + lang::str(States::resumeLevel));
    writeSaveFile(States::maxLevel, States::resumeLevel);
    try {
        if (GameCenter::isCloudSupported()) {
            GameCenter::iCloudStore(core::Global::saveFileName, cloudText(States::maxLevel, States::resumeLevel));
            GameCenter::iCloudSync();
        }
    } catch (const std::exception& e) {
        host::trace("[SAVE] The cloud copy was not written: " + describe(e));
    }
}

// ===================== slots =====================

void Menu::enableSaveSlots(std::int32_t slots) {
    using game::States;
    host::trace("!!!!!! enableSaveSlots: " + lang::str(slots) + "max:" + lang::str(States::maxLevel) +
                " gameTime: " + lang::str(States::gameTime));
    // Bounded whatever the caller passes: slots above 11 have no button anyway.
    slots = std::min(std::max(slots, States::maxLevel), kFinished);
    if (slots < 0) return;
    enableSlot(slots, true);
    for (std::int32_t k = slots - 1; k >= 0; --k) enableSlot(k, false);
}

void Menu::enableSlot(std::int32_t num, bool save) {
    using game::States;
    if (num > kLastSlot || num < 0) return;
    host::trace("enableSlot: " + lang::str(num) + " max: " + lang::str(States::maxLevel));
    if (menuSlots && num < menuSlots->numChildren()) {
        if (auto* button = dynamic_cast<display::TimelineMovie*>(menuSlots->getChildAt(num))) {
            button->gotoAndStop(lang::Value(2));
            button->setTouchable(true);
            button->setTouchableRecursive(true);
            button->setName("Slot" + lang::str(num));
            button->setCursor("button");
        }
    }
    if (States::maxLevel < num) {
        States::maxLevel = num;
        doSave();
    } else if (save) {
        doSave();
    }
}

bool Menu::loadFromSlot(std::int32_t num, bool zatmeni) {
    using core::Global;
    if (Global::isLoadingScene || num < 0 || num > kLastSlot) return false;
    if (zatmeni) {
        Global::instance().zatmeni(true, 0.5, nullptr, "Load", false);
        Global::stopAllAtmoLoop(0.4);
        // The music fades with the ambience once the music service is there (stopMusic(0.4, false)).
        slotToLoad = num;
        return true;
    }
    close(true);
    Global::instance().lastScenePosition = nullptr;
    if (Global::currentScene) Global::currentScene->_focusZoom = 0;
    // The shared star field starts over here once it exists (Assets::getHvezdy().reset()).
    // `num` is the checked slot (the fade's end passes slotToLoad).
    Global::instance().loadScene(Global::levelNames[static_cast<std::size_t>(num)]);
    game::States::levelName = nullptr;
    return true;
}

void Menu::showSavesMenu(bool state) {
    if (menuSlots) {
        menuSlots->setTouchableRecursive(state);
        menuSlots->setAlpha(state ? 1.0 : 0.0);
    }
    if (menuCredits) menuCredits->setAlpha(state ? 0.0 : 1.0);
}

void Menu::resetForTests() {
    saveDirectory = nullptr;
}

}  // namespace gui

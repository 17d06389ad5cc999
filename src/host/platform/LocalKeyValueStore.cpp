/*
 * Keeps a key-value store in one text file that several processes share. Values load lazily into
 * values_ on the first setString or stringForKey. Edits go only into values_, and their keys go
 * into changed_. synchronize merges those edits over a fresh read of the file and writes the
 * result back atomically through StorageFile. readShared turns a missing file into an empty map
 * and sets an undecodable one aside, so callers get either entries or a read failure. encode and
 * decode are inverses: a fixed header line, then length-prefixed entries, so keys and values may
 * hold any bytes, line feeds included.
 */
#include "host/platform/LocalKeyValueStore.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/platform/StorageFile.h"
#include "host/platform/systemLog.h"

namespace host::platform {

namespace {
constexpr const char* kHeader = "kelpmoor2 key-value store 1\n";
}

LocalKeyValueStore::LocalKeyValueStore(std::string storageDirectory) : storageDirectory_(std::move(storageDirectory)) {}

std::string LocalKeyValueStore::path() const {
    return StorageFile::join(storageDirectory_, kFileName);
}

std::string LocalKeyValueStore::encode(const std::map<std::string, std::string>& entries) {
    std::string text = kHeader;
    for (const auto& [key, value] : entries) {
        // Sizes are byte counts. Key "ab" with value "x\ny" becomes the line "2 3", then "abx\ny"
        // and a line feed. Iterating the map writes the entries sorted by key.
        text += std::to_string(key.size()) + " " + std::to_string(value.size()) + "\n";
        text += key;
        text += value;
        text += '\n';
    }
    return text;
}

bool LocalKeyValueStore::decode(const std::string& text, std::map<std::string, std::string>& entries) {
    entries.clear();
    const std::string header = kHeader;
    // Comparing a text shorter than the header uses only the bytes that are there and reports a
    // mismatch, so short input returns false rather than throwing.
    if (text.compare(0, header.size(), header) != 0) return false;
    std::size_t pos = header.size();
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) return false;
        const std::string sizes = text.substr(pos, eol - pos);
        unsigned long long keySize = 0, valueSize = 0;
        int consumed = 0;
        // %n records how many characters the two numbers used. Requiring that to equal the line
        // length rejects trailing text such as "2 3 x".
        if (std::sscanf(sizes.c_str(), "%llu %llu%n", &keySize, &valueSize, &consumed) != 2 ||
            static_cast<std::size_t>(consumed) != sizes.size()) {
            return false;
        }
        pos = eol + 1;
        // Each bound is checked by subtracting from the remaining length, so huge sizes cannot
        // overflow a sum. The byte right after the value must be the entry's closing line feed.
        if (keySize > text.size() - pos || valueSize > text.size() - pos - keySize ||
            pos + keySize + valueSize >= text.size() || text[pos + keySize + valueSize] != '\n') {
            return false;
        }
        // A key that appears twice keeps its later value.
        entries[text.substr(pos, keySize)] = text.substr(pos + keySize, valueSize);
        pos += keySize + valueSize + 1;
    }
    return true;
}

bool LocalKeyValueStore::readShared(std::map<std::string, std::string>& entries) {
    std::string text, error;
    switch (StorageFile::read(path(), text, error)) {
        case StorageFile::Read::Missing:
            entries.clear();
            return true;
        case StorageFile::Read::Failed:
            systemLog("[cloud] " + error);
            return false;
        case StorageFile::Read::Ok:
            break;
    }
    if (decode(text, entries)) return true;
    // If the rename below fails, the read counts as failed. loadOnce then leaves values_ empty,
    // and synchronize writes nothing over the damaged file.
    const std::string aside = path() + ".damaged";
    systemLog("[cloud] " + path() + " is damaged; it is kept as " + aside);
    if (std::rename(path().c_str(), aside.c_str()) != 0) {
        systemLog("[cloud] cannot set the damaged file aside");
        return false;
    }
    entries.clear();
    return true;
}

void LocalKeyValueStore::loadOnce() {
    if (loaded_) return;
    // loaded_ is set before the read, so a failed read is not retried here. Only synchronize reads
    // the file again.
    loaded_ = true;
    std::map<std::string, std::string> shared;
    if (readShared(shared)) values_ = std::move(shared);
}

void LocalKeyValueStore::setString(const lang::String& key, const lang::String& value) {
    if (key.isNull()) return;
    loadOnce();
    values_[key.value()] = value.value();
    // Marking the key makes the next synchronize keep this value over the file's.
    changed_.insert(key.value());
}

lang::String LocalKeyValueStore::stringForKey(const lang::String& key) {
    if (key.isNull()) return nullptr;
    loadOnce();
    auto it = values_.find(key.value());
    // Both a null key and an absent key give a null string.
    if (it == values_.end()) return nullptr;
    return lang::String(it->second);
}

bool LocalKeyValueStore::synchronize() {
    loadOnce();
    std::map<std::string, std::string> merged;
    // A failed read leaves values_ and changed_ untouched, so the local edits stay pending for a
    // later call.
    if (!readShared(merged)) return false;
    // Keys changed locally win; every other key takes the file's value. Example: local {a:1
    // changed, b:2} and file {b:3, c:4} merge to {a:1, b:3, c:4}.
    for (const std::string& key : changed_) merged[key] = values_[key];
    // With no local changes nothing is written, but the fresh read still replaces values_.
    if (!changed_.empty()) {
        std::string error;
        if (!StorageFile::writeAtomically(path(), encode(merged), error)) {
            systemLog("[cloud] " + error);
            return false;
        }
    }
    values_ = std::move(merged);
    changed_.clear();
    return true;
}

}  // namespace host::platform

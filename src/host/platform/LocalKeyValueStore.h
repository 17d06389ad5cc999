#pragma once
// The desktop's cloud key-value store: the shared copy is the file "cloud-store.txt" in the
// storage directory, which every process of the game on this account sees.
//
// The local copy is read from the file on first use. setString changes only the local copy;
// synchronize reads the file again, takes its values for the keys not changed locally since the
// last exchange (so another process's writes show up), keeps the local changes for the others,
// and writes the merged copy back atomically. A damaged file is set aside as
// "cloud-store.txt.damaged" (so nothing is silently overwritten) and counts as empty.
//
// File format: the line "kelpmoor2 key-value store 1", then per entry the line
// "<key bytes> <value bytes>" followed by the key, the value and a line feed.

#include <map>
#include <set>
#include <string>

#include "host/platform/KeyValueStore.h"

namespace host::platform {

class LocalKeyValueStore : public KeyValueStore {
public:
    static constexpr const char* kFileName = "cloud-store.txt";

    explicit LocalKeyValueStore(std::string storageDirectory);

    void setString(const lang::String& key, const lang::String& value) override;
    lang::String stringForKey(const lang::String& key) override;
    bool synchronize() override;

    std::string path() const;

    static std::string encode(const std::map<std::string, std::string>& entries);
    // False when the text is not a store file.
    static bool decode(const std::string& text, std::map<std::string, std::string>& entries);

private:
    void loadOnce();
    // Reads the shared copy; false when it could not be read at all.
    bool readShared(std::map<std::string, std::string>& entries);

    std::string storageDirectory_;
    bool loaded_ = false;
    std::map<std::string, std::string> values_;
    std::set<std::string> changed_;
};

}  // namespace host::platform

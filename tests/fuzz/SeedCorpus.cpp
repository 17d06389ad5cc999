#include "SeedCorpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

#include "core/Global.h"
#include "gui/Menu.h"
#include "host/platform/LocalKeyValueStore.h"
#include "lang/Gcc12Quirks.h"

namespace km2fuzz {

namespace {

// Reads a pack command by command (the loader's own format, little endian) and hands out the
// payloads the targets want. Stops quietly at the end command or at anything it cannot follow.
class PackScanner {
public:
    explicit PackScanner(const Input& bytes) : b_(bytes) {}

    void scan(std::vector<Input>& content, std::vector<Input>& sounds, std::vector<Input>& timelines) {
        if (b_.size() < 3 || b_[0] != 'L' || b_[1] != 'V' || b_[2] != 'L') return;
        at_ = 3;
        try {
            while (at_ < b_.size()) {
                const std::uint8_t code = u8();
                switch (code) {
                    case 0: return;
                    case 1: case 103: utf(); break;
                    case 2: {
                        utf();
                        u8();
                        Input data = sized();
                        if (isImage(data)) content.push_back(std::move(data));
                        break;
                    }
                    case 8: utf(); content.push_back(sized()); break;
                    case 10: case 40: timelineBlock(timelines); break;
                    case 15: utf(); u16(); sounds.push_back(sized()); break;
                    case 17: utf(); u32(); sounds.push_back(sized()); break;
                    case 18: utf(); sized(); break;
                    case 20: case 25: break;
                    case 30: for (int n = i16(); n > 0; --n) { utf(); u16(); } break;
                    case 31: for (int n = i16(); n > 0; --n) { u16(); utf(); } break;
                    case 41: shapeBuffers(); break;
                    case 102: utf(); sized(); break;
                    default: return;
                }
            }
        } catch (const std::out_of_range&) {
        }
    }

private:
    static bool isImage(const Input& d) {
        return (d.size() > 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') ||
               (d.size() > 3 && d[0] == 0xFF && d[1] == 0xD8);
    }
    void need(std::size_t n) const {
        if (n > b_.size() - at_) throw std::out_of_range("pack");
    }
    std::uint8_t u8() {
        need(1);
        return b_[at_++];
    }
    std::uint16_t u16() {
        need(2);
        const std::uint16_t v = static_cast<std::uint16_t>(b_[at_] | (b_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    int i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | b_[at_ + i];
        at_ += 4;
        return v;
    }
    void skip(std::size_t n) {
        need(n);
        at_ += n;
    }
    void utf() { skip(u16()); }
    Input sized() {
        const std::uint32_t n = u32();
        need(n);
        Input out(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return out;
    }
    void timelineBlock(std::vector<Input>& timelines) {
        u32();
        for (;;) {
            const std::uint8_t sub = u8();
            if (sub == 0) break;
            if (sub == 11) {
                u16();
                timelines.push_back(sized());
            } else if (sub == 13) {
                u16();
                u8();
                u32();
                u32();
            } else {
                throw std::out_of_range("timeline");
            }
        }
        for (std::uint32_t n = u32(); n > 0; --n) {
            u16();
            utf();
        }
        for (std::uint32_t n = u32(); n > 0; --n) {
            u8();
            utf();
        }
    }
    void shapeBuffers() {
        const std::uint8_t n = u8();
        for (int k = 0; k < n; ++k) skip(std::size_t(u32()) * 24);
        for (int k = 0; k < n; ++k) skip(std::size_t(u32()) * 2);
    }

    const Input& b_;
    std::size_t at_ = 0;
};

Input readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), {});
}

Input withSelector(std::uint8_t selector, std::string_view bytes) {
    Input out{selector};
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
    out.insert(out.end(), bytes.begin(), bytes.end());
    KM2_GCC12_QUIET_END
    return out;
}

std::vector<Input> saveSeeds() {
    std::vector<Input> out;
    for (std::int32_t slot = -1; slot <= gui::Menu::kFinished; ++slot) {
        const std::int32_t resume = std::max(0, slot);
        out.push_back(withSelector(0, gui::Menu::saveFileBytes(slot, resume)));
        const std::string store = host::platform::LocalKeyValueStore::encode(
            {{"k2save.bin", gui::Menu::cloudText(slot, resume)}, {"other", "value"}});
        out.push_back(withSelector(1, store));
    }
    out.push_back(withSelector(0, ""));
    out.push_back(withSelector(1, ""));
    return out;
}

// Achievements files as the local game service writes them (one "percent<TAB>identifier" line
// per level reached), and a few it would skip or read in part.
std::vector<Input> achievementSeeds() {
    std::vector<Input> out;
    std::string file;
    for (const std::string& level : core::Global::levelNames) {
        file += "100\t" + level + "\n";
        out.emplace_back(file.begin(), file.end());
    }
    for (std::string_view text : {"", "1\tIntro\n50\tLes\n", "100\tPoklop", "not a line\n100\tNora\n",
                                  "1e400\tKonec\n-1\tMajak\nnan\tTuleni\n", "100\tBud\x01oar\n\n100\t\n",
                                  "100\tIntro\r\n100\tIntro\n"})
        out.emplace_back(text.begin(), text.end());
    return out;
}

// Argument lists of kelpmoor2, NUL between the arguments: what scripts/run and a player type,
// and a few it refuses.
std::vector<Input> commandLineSeeds() {
    using namespace std::string_literals;
    std::vector<Input> out;
    for (const std::string& text :
         {""s, "--help"s, "-h"s, "--data\0build/release/levelset\0--headless\0--frames\0" "300\0--screenshot\0x.png"s,
          "--window=1600x900\0--fullscreen"s, "--window\0" "32x8192\0--services\0none"s,
          "--storage=/tmp/km2\0--lose-context-after=120\0--services=local"s, "--frames\0" "0"s,
          "--window\0" "8193x600"s, "--fullscreen\0--headless"s, "--data"s, "stray\0--headless=1"s})
        out.emplace_back(text.begin(), text.end());
    return out;
}

}  // namespace

const std::vector<std::string>& targetNames() {
    static const std::vector<std::string> names = {"levelfile", "content",      "mp3",        "timeline",
                                                   "save",      "achievements", "commandline"};
    return names;
}

std::vector<Input> seeds(const std::string& target, const std::filesystem::path& dataDir, std::size_t limit) {
    std::vector<Input> out;
    if (target == "save") {
        out = saveSeeds();
    } else if (target == "achievements") {
        out = achievementSeeds();
    } else if (target == "commandline") {
        out = commandLineSeeds();
    } else {
        std::vector<std::filesystem::path> packs;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".lvl") packs.push_back(it->path());
        }
        std::sort(packs.begin(), packs.end());
        for (const auto& path : packs) {
            Input bytes = readFile(path);
            if (target == "levelfile") {
                out.push_back(std::move(bytes));
                continue;
            }
            std::vector<Input> content, sounds, timelines;
            PackScanner(bytes).scan(content, sounds, timelines);
            auto& chosen = target == "content" ? content : target == "mp3" ? sounds : timelines;
            if (target == "content" || target == "mp3" || target == "timeline")
                for (auto& input : chosen) out.push_back(std::move(input));
        }
    }
    // Small inputs first: the fuzzer mutates them fastest, and a limit keeps the variety.
    std::stable_sort(out.begin(), out.end(), [](const Input& a, const Input& b) { return a.size() < b.size(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace km2fuzz

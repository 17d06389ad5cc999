/*
 * Builds every level described in a directory, spreading the levels over worker threads, then
 * writes their packs. Each pack is written only when its bytes differ from the file already on
 * disk. buildAll reads and parses all descriptions on the calling thread first, so description
 * errors surface before any building starts. generate then writes every pack as Data/<pack>.lvl
 * under the output directory and returns one summary per level.
 */
#include "levelgen/Generator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lvl/ByteWriter.h"

namespace levelgen {

std::vector<LevelPacks> buildAll(const std::filesystem::path& descriptions, unsigned workers) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(descriptions))
        if (entry.is_regular_file() && entry.path().extension() == ".level") files.push_back(entry.path());
    // Sorting fixes the level order, and with it the order of results and of reported errors.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no level descriptions in " + descriptions.string());

    std::vector<LevelDesc> levels;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file.string());
        std::ostringstream text;
        text << in.rdbuf();
        levels.push_back(parseLevel(text.str(), file.filename().string()));
    }

    std::vector<LevelPacks> out(levels.size());
    std::vector<std::exception_ptr> errors(levels.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Workers take level indices from the shared atomic counter. Each index goes to exactly
        // one thread, so out and errors need no locking.
        for (std::size_t i; (i = next++) < levels.size();) {
            try {
                out[i] = buildLevel(levels[i]);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    // With workers 0, uses the hardware thread count limited to 1 to 4; a reported count of 0
    // becomes 1.
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    workers = std::min<unsigned>(workers, static_cast<unsigned>(levels.size()));
    std::vector<std::thread> threads;
    // The calling thread works too, so only workers - 1 threads are started.
    for (unsigned k = 1; k < workers; ++k) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    // After all threads have joined, the first failing level in file order is rethrown, and
    // nothing is returned.
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
    return out;
}

std::vector<LevelSummary> generate(const std::filesystem::path& descriptions, const std::filesystem::path& out,
                                   unsigned workers) {
    std::vector<LevelSummary> summaries;
    for (LevelPacks& level : buildAll(descriptions, workers)) {
        LevelSummary s{level.level, 0, level.images, level.timelines, level.sounds, level.strings};
        for (const auto& [pack, bytes] : level.packs) {
            const std::filesystem::path path = out / "Data" / (pack + ".lvl");
            std::filesystem::create_directories(path.parent_path());
            // Files whose bytes have not changed are left alone (their time stamps too).
            std::ifstream old(path, std::ios::binary);
            if (old) {
                // Reads the existing file whole and compares it byte for byte with the new pack.
                const std::vector<std::uint8_t> have{std::istreambuf_iterator<char>(old), {}};
                if (have == bytes) {
                    // Unchanged packs still count towards the level's byte total.
                    s.bytes += bytes.size();
                    continue;
                }
            }
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!file) throw std::runtime_error("cannot write " + path.string());
            s.bytes += bytes.size();
        }
        summaries.push_back(s);
    }
    return summaries;
}

}  // namespace levelgen

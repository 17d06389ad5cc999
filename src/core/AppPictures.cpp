/*
 * Looks up the application's built-in pictures by name in the table that all() returns, and
 * decodes each PNG only once. A process-wide cache keyed by name keeps the decoded BitmapData, so
 * every later call for the same name returns the same object. resetForTests empties that cache.
 */
#include "core/AppPictures.h"

#include <map>
#include <string>

#include "host/display/PngReader.h"
#include "lang/Error.h"

namespace core {

namespace {

std::map<std::string, lang::Ref<host::display::BitmapData>, std::less<>>& decoded() {
    static std::map<std::string, lang::Ref<host::display::BitmapData>, std::less<>> cache;
    return cache;
}

}  // namespace

std::span<const std::uint8_t> AppPictures::bytes(std::string_view name) {
    for (const Entry& e : all()) {
        if (name == e.name) return {e.bytes, e.size};
    }
    return {};
}

lang::Ref<host::display::BitmapData> AppPictures::bitmapData(std::string_view name) {
    auto& cache = decoded();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const auto png = bytes(name);
    // An unknown name gives empty bytes, which ends here as an ArgumentError; nothing is put into
    // the cache for it.
    if (png.empty()) throw lang::ArgumentError("Unknown application picture: " + std::string(name));
    auto data = host::display::PngReader::decode(png);
    cache.emplace(std::string(name), data);
    return data;
}

lang::Ref<host::display::Bitmap> AppPictures::bitmap(std::string_view name, bool smoothing) {
    return lang::make<host::display::Bitmap>(bitmapData(name), "auto", smoothing);
}

void AppPictures::resetForTests() {
    decoded().clear();
}

}  // namespace core

/*
 * A TextureAtlas keeps SubTextures of one atlas texture, keyed by name. They come from an XML
 * description, where each SubTexture element with pixel attributes is converted to points by the
 * texture's scale, or from direct addRegion calls. Lookups by name return the texture, region,
 * frame or rotation. Name listings come from a case-insensitively sorted cache that is rebuilt
 * after any addRegion or removeRegion. dispose acts on the atlas texture only.
 */
#include "engine/textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/utils/cleanMasterString.h"
#include "host/trace.h"
#include "lang/Error.h"
#include "lang/Gcc12Quirks.h"
#include "lang/Number.h"

namespace engine::textures {

using host::geom::Rectangle;

// Scratch list shared by all atlases. getTextures fills it and clears it after use.
std::vector<std::string> TextureAtlas::sNames;

namespace {

// A missing attribute yields NaN, and NaN stays NaN after division by the scale.
double numberAttribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? lang::parseFloat(attribute.value()) : std::numeric_limits<double>::quiet_NaN();
}

// Only ASCII letters are lowered; other bytes pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Upper and lower case letters compare equal; equal names fall back to their bytes so that
// the order is the same on every run.
bool lessCaseInsensitive(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]);
        const char y = lower(b[i]);
        // "b" against "Ab" compares 'b' with 'a', so "Ab" sorts first.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // "Apple" and "apple" tie case-insensitively. The byte compare then puts "Apple" first,
    // because 'A' is 65 and 'a' is 97.
    return a < b;
}

std::string describe(const Rectangle& r) {
    // GCC 12 warns falsely about the standard library here (lang/Gcc12Quirks.h).
    KM2_GCC12_QUIET_RESTRICT_BEGIN
    return "(" + lang::str(r.x) + ", " + lang::str(r.y) + ", " + lang::str(r.width) + ", " + lang::str(r.height) + ")";
    KM2_GCC12_QUIET_END
}

}  // namespace

TextureAtlas::TextureAtlas(lang::Ref<Texture> texture, const pugi::xml_node& atlasXml)
    : mAtlasTexture(std::move(texture)) {
    // A null node gives an atlas with no regions.
    if (atlasXml) parseAtlasXml(atlasXml);
}

TextureAtlas::TextureAtlas(lang::Ref<Texture> texture, const lang::String& atlasXml)
    : mAtlasTexture(std::move(texture)) {
    // A null string gives an atlas with no regions.
    if (atlasXml.isNull()) return;
    pugi::xml_document document;
    // No DOCTYPE processing: the description is plain elements and attributes.
    const pugi::xml_parse_result result =
        document.load_buffer(atlasXml.value().data(), atlasXml.value().size(), pugi::parse_default);
    if (!result) {
        // A malformed document throws TypeError with code 1090, naming the parser's description
        // and byte offset.
        throw lang::TypeError("Error #1090: XML parser failure: " + std::string(result.description()) + " at offset " +
                                  std::to_string(result.offset) + ".",
                              1090);
    }
    parseAtlasXml(document.document_element());
}

void TextureAtlas::parseAtlasXml(const pugi::xml_node& atlasXml) {
    // Attributes are pixels. Dividing by the texture's scale gives points, so x = 64 at scale 2
    // becomes 32.
    const double scale = mAtlasTexture->scale();
    Rectangle region;
    Rectangle frame;
    for (const pugi::xml_node subTexture : atlasXml.children("SubTexture")) {
        const pugi::xml_attribute nameAttribute = subTexture.attribute("name");
        const std::string name =
            utils::cleanMasterString(nameAttribute ? lang::String(nameAttribute.value()) : lang::String());
        const double x = numberAttribute(subTexture, "x") / scale;
        const double y = numberAttribute(subTexture, "y") / scale;
        const double width = numberAttribute(subTexture, "width") / scale;
        const double height = numberAttribute(subTexture, "height") / scale;
        const double frameX = numberAttribute(subTexture, "frameX") / scale;
        const double frameY = numberAttribute(subTexture, "frameY") / scale;
        const double frameWidth = numberAttribute(subTexture, "frameWidth") / scale;
        const double frameHeight = numberAttribute(subTexture, "frameHeight") / scale;
        const pugi::xml_attribute rotatedAttribute = subTexture.attribute("rotated");
        // Only "true" in any letter case counts. A missing attribute means not rotated.
        const bool rotated = rotatedAttribute && parseBool(rotatedAttribute.value());

        region.setTo(x, y, width, height);
        frame.setTo(frameX, frameY, frameWidth, frameHeight);
        // A frame is passed only when both its sizes are positive, and NaN fails that test. The
        // region and frame locals are reused across iterations because SubTexture copies them.
        addRegion(name, region, frameWidth > 0 && frameHeight > 0 ? &frame : nullptr, rotated);
    }
}

Texture* TextureAtlas::getTexture(const std::string& name) const {
    const auto it = mSubTextures.find(name);
    return it == mSubTextures.end() ? nullptr : it->second.get();
}

std::vector<lang::Ref<Texture>>& TextureAtlas::getTextures(const std::string& prefix,
                                                           std::vector<lang::Ref<Texture>>& result) {
    getNames(prefix, sNames);
    // Results are appended to result, which is not cleared first, in the sorted order of the
    // names.
    for (const std::string& name : sNames) result.emplace_back(getTexture(name));
    sNames.clear();
    return result;
}

std::vector<lang::Ref<Texture>> TextureAtlas::getTextures(const std::string& prefix) {
    std::vector<lang::Ref<Texture>> result;
    getTextures(prefix, result);
    return result;
}

std::vector<std::string>& TextureAtlas::getNames(const std::string& prefix, std::vector<std::string>& result) {
    // The sorted list is built lazily on first use and reused until addRegion or removeRegion
    // resets it.
    if (!mSubTextureNames) {
        std::vector<std::string> names;
        names.reserve(mSubTextures.size());
        for (const auto& entry : mSubTextures) names.push_back(entry.first);
        std::sort(names.begin(), names.end(), lessCaseInsensitive);
        mSubTextureNames = std::move(names);
    }
    for (const std::string& name : *mSubTextureNames) {
        // The test is true when name starts with prefix. An empty prefix matches every name.
        if (name.compare(0, prefix.size(), prefix) == 0) result.push_back(name);
    }
    return result;
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) {
    std::vector<std::string> result;
    getNames(prefix, result);
    return result;
}

const Rectangle* TextureAtlas::getRegion(const std::string& name) const {
    const auto it = mSubTextures.find(name);
    // The region is in the atlas texture's points and not rotated.
    return it == mSubTextures.end() ? nullptr : &it->second->region();
}

const Rectangle* TextureAtlas::getFrame(const std::string& name) const {
    const auto it = mSubTextures.find(name);
    return it == mSubTextures.end() ? nullptr : it->second->frame();
}

bool TextureAtlas::getRotation(const std::string& name) const {
    const auto it = mSubTextures.find(name);
    // An unknown name yields false.
    return it != mSubTextures.end() && it->second->rotated();
}

void TextureAtlas::addRegion(const std::string& name, const Rectangle& region, const Rectangle* frame, bool rotated) {
    // Registered either way; a region outside the texture maps its images beyond the atlas, which
    // the trace output names so that the description can be mended.
    const double textureWidth = mAtlasTexture->width();
    const double textureHeight = mAtlasTexture->height();
    const double tolerance = 1e-6;
    // The tolerance absorbs rounding from the division by scale, so a region ending exactly at the
    // edge counts as inside.
    const bool inside = region.x >= 0 && region.y >= 0 && region.width >= 0 && region.height >= 0 &&
                        region.x + region.width <= textureWidth + tolerance &&
                        region.y + region.height <= textureHeight + tolerance;
    if (!inside) {
        host::trace("[Engine] Texture atlas region \"" + name + "\" " + describe(region) + " lies outside its texture of " +
                    lang::str(textureWidth) + "x" + lang::str(textureHeight) + " points");
    }
    // A name already present is overwritten by the new sub-texture. ownsParent is false, so the
    // atlas texture is shared, not owned.
    mSubTextures[name] = lang::make<SubTexture>(mAtlasTexture, &region, false, frame, rotated);
    mSubTextureNames.reset();
}

void TextureAtlas::removeRegion(const std::string& name) {
    const auto it = mSubTextures.find(name);
    if (it != mSubTextures.end()) {
        // The sub-texture does not own the atlas texture, so dispose only pools it and leaves the
        // atlas texture alone.
        it->second->dispose();
        mSubTextures.erase(it);
    }
    mSubTextureNames.reset();
}

// The sub-textures stay in the map, but they share the atlas texture disposed here.
void TextureAtlas::dispose() { mAtlasTexture->dispose(); }

bool TextureAtlas::parseBool(const std::string& value) {
    std::string lowered = value;
    for (char& c : lowered) c = lower(c);
    // Only "true" ignoring case gives true. "1" or "yes" give false.
    return lowered == "true";
}

}  // namespace engine::textures

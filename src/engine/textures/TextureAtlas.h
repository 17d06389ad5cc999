#pragma once
// Many named images out of one texture: each name maps to a sub-texture covering a rectangle of
// the atlas texture, optionally with a frame (the untrimmed size and the trimmed image's offset
// in it) and a rotation flag. Regions come from an atlas description in XML or one by one.
//
// Atlas XML: the root element's direct children named "SubTexture", with the attributes "name",
// "x", "y", "width", "height", "frameX", "frameY", "frameWidth", "frameHeight" (numbers in
// atlas pixels, divided by the texture's scale) and "rotated" ("true" in any case).
//
// A region that does not lie within the atlas texture (or has no numeric position and size) is
// registered all the same, so that one bad entry does not cost a description its good regions;
// it is reported on the trace output.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace engine::textures {

class TextureAtlas : public lang::Object {
public:
    // Parses the description when the node is not empty.
    TextureAtlas(lang::Ref<Texture> texture, const pugi::xml_node& atlasXml);
    // The description as XML text (null: none). Text that is not well-formed XML is a TypeError.
    explicit TextureAtlas(lang::Ref<Texture> texture, const lang::String& atlasXml = lang::String());

    const lang::Ref<Texture>& texture() const noexcept { return mAtlasTexture; }

    // The sub-texture registered under the name, or null.
    Texture* getTexture(const std::string& name) const;
    // Appends the sub-textures whose names begin with the prefix, in name order.
    std::vector<lang::Ref<Texture>>& getTextures(const std::string& prefix, std::vector<lang::Ref<Texture>>& result);
    std::vector<lang::Ref<Texture>> getTextures(const std::string& prefix = "");
    // Appends the names that begin with the prefix (case-sensitive), sorted case-insensitively.
    std::vector<std::string>& getNames(const std::string& prefix, std::vector<std::string>& result);
    std::vector<std::string> getNames(const std::string& prefix = "");

    // The named sub-texture's own region and frame (null for an unknown name or no frame) and
    // rotation flag (false for an unknown name).
    const host::geom::Rectangle* getRegion(const std::string& name) const;
    const host::geom::Rectangle* getFrame(const std::string& name) const;
    bool getRotation(const std::string& name) const;

    // Stores a new sub-texture (not from the pool, not owning the atlas texture) under the name,
    // replacing an earlier one. Throws ArgumentError when the region lies outside the texture.
    void addRegion(const std::string& name, const host::geom::Rectangle& region,
                   const host::geom::Rectangle* frame = nullptr, bool rotated = false);
    // Disposes and forgets the named sub-texture, if any.
    void removeRegion(const std::string& name);
    // Disposes the atlas texture; the sub-textures are left alone.
    void dispose();

private:
    void parseAtlasXml(const pugi::xml_node& atlasXml);
    static bool parseBool(const std::string& value);

    lang::Ref<Texture> mAtlasTexture;
    std::unordered_map<std::string, lang::Ref<SubTexture>> mSubTextures;
    std::optional<std::vector<std::string>> mSubTextureNames;

    static std::vector<std::string> sNames;
};

}  // namespace engine::textures

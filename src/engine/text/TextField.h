#pragma once
// A display object that shows a string inside a box, in one of two ways chosen anew at each
// redraw:
//   composed  a bitmap font is registered under the field's font name: the glyphs become quads
//             of one QuadBatch child (the statistics display and debug text use "mini", which
//             the first field asking for it registers);
//   rendered  otherwise the host's text engine (FreeType with DejaVu) draws the text into a
//             bitmap, uploaded as a texture and shown by one Image child.
// Changes of the text, box and look only mark the field; the content is rebuilt at most once,
// just before the field is rendered, measured (bounds, textBounds) or flattened.
//
// The box (hit area) starts at (0, 0): setting width or height changes it, not the scale, and
// the whole box is hit, not only the glyphs. Auto-size modes (TextFieldAutoSize) let the text
// set the box's width and/or height; the border (four 1-point lines inside the box, in the
// text colour) follows the box.
//
// Font registry: per engine instance (its per-context data), names compared in lower case.
// Lifetime: dispose releases the content (and the rendered text's texture); a second dispose,
// or a content batch disposed both as a child and directly, is harmless.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "host/filters/BitmapFilter.h"
#include "host/geom/Matrix.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "lang/Object.h"

namespace host::display {
class BitmapData;
}
namespace host::text {
class TextField;
class TextFormat;
}  // namespace host::text
namespace engine::display {
class Image;
class QuadBatch;
}  // namespace engine::display

namespace engine::text {

class BitmapFont;

class TextField : public display::DisplayObjectContainer {
public:
    static constexpr const char* BITMAP_FONT_DATA_NAME = "engine.display.TextField.BitmapFonts";

    TextField(std::int32_t width, std::int32_t height, const std::string& text, const std::string& fontName = "Verdana",
              double fontSize = 12, std::uint32_t color = 0x000000, bool bold = false);
    ~TextField() override;

    void dispose() override;
    using DisplayObject::getBounds;
    host::geom::Rectangle& getBounds(DisplayObject* targetSpace, host::geom::Rectangle& resultRect) override;
    DisplayObject* hitTest(const host::geom::Point& localPoint, bool forTouch = false) override;
    void render(core::RenderSupport& support, double parentAlpha) override;
    // The box grows or shrinks; the text keeps its size.
    void setWidth(double value) override;
    void setHeight(double value) override;

    // Rebuilds the content when it is out of date.
    void redraw();
    // Bounds of the drawn text in the field's space (a copy).
    host::geom::Rectangle textBounds();

    const std::string& text() const noexcept { return mText; }
    void setText(const std::string& value);
    const std::string& fontName() const noexcept { return mFontName; }
    void setFontName(const std::string& value);
    double fontSize() const noexcept { return mFontSize; }
    void setFontSize(double value);
    std::uint32_t color() const noexcept { return mColor; }
    void setColor(std::uint32_t value);
    // ArgumentError "Invalid horizontal align: " + value for names HAlign does not know.
    const std::string& hAlign() const noexcept { return mHAlign; }
    void setHAlign(const std::string& value);
    // ArgumentError "Invalid vertical align: " + value for names VAlign does not know.
    const std::string& vAlign() const noexcept { return mVAlign; }
    void setVAlign(const std::string& value);
    bool border() const noexcept { return static_cast<bool>(mBorder); }
    void setBorder(bool value);
    bool bold() const noexcept { return mBold; }
    void setBold(bool value);
    bool italic() const noexcept { return mItalic; }
    void setItalic(bool value);
    bool underline() const noexcept { return mUnderline; }
    void setUnderline(bool value);
    bool kerning() const noexcept { return mKerning; }
    void setKerning(bool value);
    bool autoScale() const noexcept { return mAutoScale; }
    void setAutoScale(bool value);
    // Not validated: an unknown name keeps the box like "none" but keeps the text bounds.
    const std::string& autoSize() const noexcept { return mAutoSize; }
    void setAutoSize(const std::string& value);
    bool batchable() const noexcept { return mBatchable; }
    void setBatchable(bool value);
    // Filters of the rendered path (a copy of the list is kept; every write marks the field).
    const std::vector<lang::Ref<host::filters::BitmapFilter>>& nativeFilters() const noexcept { return mNativeFilters; }
    void setNativeFilters(const std::vector<lang::Ref<host::filters::BitmapFilter>>& value);

    bool isHorizontalAutoSize() const;
    bool isVerticalAutoSize() const;
    // For tests and the statistics display.
    bool requiresRedraw() const noexcept { return mRequiresRedraw; }
    const host::geom::Rectangle& hitArea() const noexcept { return mHitArea; }
    display::QuadBatch* quadBatch() const noexcept { return mQuadBatch.get(); }
    display::Image* image() const noexcept { return mImage.get(); }
    display::DisplayObjectContainer* borderSprite() const noexcept { return mBorder.get(); }

    // --- statics ---
    // The texture format of rendered text ("bgra": the host has no packed 4-bit format).
    static const std::string& defaultTextureFormat() noexcept { return sDefaultTextureFormat; }
    static void setDefaultTextureFormat(const std::string& value) { sDefaultTextureFormat = value; }
    // Stores the font under the lower-case name (its own name when null), replacing an earlier
    // one without disposing it; returns the name as given. Needs a current engine instance.
    static std::string registerBitmapFont(const lang::Ref<BitmapFont>& bitmapFont, const lang::String& name = lang::String());
    // Forgets the font of that name (disposing it when asked); a missing name is no error.
    static void unregisterBitmapFont(const std::string& name, bool dispose = true);
    static BitmapFont* getBitmapFont(const std::string& name);
    static const std::string& convertToLowerCase(const std::string& value);
    // Forgets the shared native field and the name cache (tests).
    static void resetStatics();

private:
    using FontMap = std::unordered_map<std::string, lang::Ref<BitmapFont>>;
    class FontRegistry;
    static FontMap& bitmapFonts();

    void onFlatten();
    void createRenderedContents();
    void formatText(host::text::TextField& textField, host::text::TextFormat& textFormat);
    lang::Ref<host::display::BitmapData> renderText(double scale, host::geom::Rectangle& resultTextBounds);
    void autoScaleNativeTextField(host::text::TextField& textField);
    host::geom::Point calculateFilterOffset(host::text::TextField& textField, const std::string& hAlign,
                                           const std::string& vAlign);
    void createComposedContents();
    void updateBorder();
    void disposeImage();
    void disposeQuadBatch();

    double mFontSize;
    std::uint32_t mColor;
    std::string mText;
    std::string mFontName;
    std::string mHAlign = "center";
    std::string mVAlign = "center";
    bool mBold;
    bool mItalic = false;
    bool mUnderline = false;
    bool mAutoScale = false;
    std::string mAutoSize = "none";
    bool mKerning = true;
    std::vector<lang::Ref<host::filters::BitmapFilter>> mNativeFilters;
    bool mRequiresRedraw = false;
    [[maybe_unused]] bool mIsHtmlText = false;  // always false: the text is always plain
    std::optional<host::geom::Rectangle> mTextBounds;
    bool mBatchable = false;
    host::geom::Rectangle mHitArea;
    lang::Ref<display::DisplayObjectContainer> mBorder;
    lang::Ref<display::Image> mImage;
    lang::Ref<display::QuadBatch> mQuadBatch;
    lang::Function mFlattenListener;

    static std::string sDefaultTextureFormat;
    static host::geom::Matrix sHelperMatrix;
    static lang::Ref<host::text::TextField> sNativeTextField;
    static std::unordered_map<std::string, std::string> sStringCache;
};

}  // namespace engine::text

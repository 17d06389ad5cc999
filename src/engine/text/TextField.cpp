/*
 * A display object that shows a string in one of two ways. When a bitmap font is registered under
 * its font name, it lays out glyph quads in a QuadBatch; otherwise it draws through one shared
 * native text field into a texture shown by an Image. Setters only set mRequiresRedraw, and redraw
 * does the rebuild later, when render, getBounds, textBounds or the flatten event need it. Bitmap
 * fonts live in a registry in the current engine context's data, keyed by lower-cased name. A
 * rendered texture's restore callback points back at this field, so the destructor and texture
 * replacement clear it.
 */
#include "engine/text/TextField.h"

#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/VAlign.h"
#include "engine/utils/deg2rad.h"
#include "host/display/BitmapData.h"
#include "host/text/TextField.h"
#include "host/text/TextFormat.h"
#include "lang/Error.h"
#include "lang/Number.h"

namespace engine::text {

using host::geom::Rectangle;
using lang::Ref;

std::string TextField::sDefaultTextureFormat = "bgra";
host::geom::Matrix TextField::sHelperMatrix;
// One native field serves every instance. It is created on first use and emptied after each
// render.
Ref<host::text::TextField> TextField::sNativeTextField;
// Holds every distinct name ever looked up, until resetStatics clears it.
std::unordered_map<std::string, std::string> TextField::sStringCache;

// The font dictionary kept in the engine's per-context data.
class TextField::FontRegistry : public lang::Object {
public:
    FontMap fonts;
};

namespace {

// The int32 maximum, used as the layout box size when auto size lifts the limit in a direction.
constexpr double kUnlimited = 2147483647.0;

host::text::TextField& nativeTextField(Ref<host::text::TextField>& field) {
    if (!field) field = lang::make<host::text::TextField>();
    return *field;
}

}  // namespace

// The hit area, not the content, defines the field's size. setFontName runs in the body so that
// asking for "mini" registers that font; this needs a current engine context, because bitmapFonts
// throws without one. The listener is kept so that dispose can remove the same function object.
TextField::TextField(std::int32_t width, std::int32_t height, const std::string& text, const std::string& fontName,
                     double fontSize, std::uint32_t color, bool bold)
    : mFontSize(fontSize), mColor(color), mText(text), mBold(bold), mHitArea(0, 0, width, height) {
    setFontName(fontName);
    mFlattenListener = lang::Function::bind(this, &TextField::onFlatten);
    addEventListener(events::Event::FLATTEN, mFlattenListener);
}

TextField::~TextField() {
    // The rendered text's restore function refers to this field.
    if (mImage && mImage->texture() && mImage->texture()->root()) {
        mImage->texture()->root()->setOnRestore(lang::Function());
    }
}

// --- properties ---

void TextField::setText(const std::string& value) {
    // Assigning equal text keeps the cached content and causes no redraw.
    if (value != mText) {
        mText = value;
        mRequiresRedraw = true;
    }
}

void TextField::setFontName(const std::string& value) {
    if (value == mFontName) return;
    // The mini font is registered in the current context on first use. The key "mini" is already
    // lower case, so a direct find matches the registry's keys.
    if (value == BitmapFont::MINI && bitmapFonts().find(BitmapFont::MINI) == bitmapFonts().end()) {
        registerBitmapFont(lang::make<BitmapFont>());
    }
    mFontName = value;
    mRequiresRedraw = true;
}

// Each generated setter compares first and flags a redraw only on a real change. Changing
// mAutoSize does not restore a hit area that an earlier auto size overwrote.
#define KM2_TEXTFIELD_SETTER(Name, Type, field) \
    void TextField::Name(Type value) {          \
        if (value != field) {                   \
            field = value;                      \
            mRequiresRedraw = true;             \
        }                                       \
    }

KM2_TEXTFIELD_SETTER(setFontSize, double, mFontSize)
KM2_TEXTFIELD_SETTER(setColor, std::uint32_t, mColor)
KM2_TEXTFIELD_SETTER(setBold, bool, mBold)
KM2_TEXTFIELD_SETTER(setItalic, bool, mItalic)
KM2_TEXTFIELD_SETTER(setUnderline, bool, mUnderline)
KM2_TEXTFIELD_SETTER(setKerning, bool, mKerning)
KM2_TEXTFIELD_SETTER(setAutoScale, bool, mAutoScale)
KM2_TEXTFIELD_SETTER(setAutoSize, const std::string&, mAutoSize)

#undef KM2_TEXTFIELD_SETTER

void TextField::setHAlign(const std::string& value) {
    // Validation comes before the comparison, so an invalid name throws even when nothing would
    // change.
    if (!utils::HAlign::isValid(value)) throw lang::ArgumentError("Invalid horizontal align: " + value);
    if (value != mHAlign) {
        mHAlign = value;
        mRequiresRedraw = true;
    }
}

void TextField::setVAlign(const std::string& value) {
    if (!utils::VAlign::isValid(value)) throw lang::ArgumentError("Invalid vertical align: " + value);
    if (value != mVAlign) {
        mVAlign = value;
        mRequiresRedraw = true;
    }
}

// The border is a sprite of four 1 x 1 quads. Their order (top, right, bottom, left) is what
// updateBorder's getChildAt indices rely on. On removal, the local reference keeps the sprite
// alive while it is removed and disposed.
void TextField::setBorder(bool value) {
    if (value && !mBorder) {
        mBorder = lang::make<display::Sprite>();
        addChild(mBorder);
        for (int i = 0; i < 4; ++i) mBorder->addChild(lang::make<display::Quad>(1.0, 1.0, 0xFFFFFF, true));
        updateBorder();
    } else if (!value && mBorder) {
        const Ref<display::DisplayObjectContainer> border = mBorder;
        mBorder = nullptr;
        border->removeFromParent(true);
    }
}

// This causes no redraw: the value goes straight to an existing batch and is applied again after
// each composed fill.
void TextField::setBatchable(bool value) {
    mBatchable = value;
    if (mQuadBatch) mQuadBatch->setBatchable(value);
}

// No equality check, so any assignment triggers a redraw.
void TextField::setNativeFilters(const std::vector<Ref<host::filters::BitmapFilter>>& value) {
    mNativeFilters = value;
    mRequiresRedraw = true;
}

// Under horizontal auto size, the next redraw replaces this width with the measured one.
void TextField::setWidth(double value) {
    mHitArea.width = value;
    mRequiresRedraw = true;
}

void TextField::setHeight(double value) {
    mHitArea.height = value;
    mRequiresRedraw = true;
}

bool TextField::isHorizontalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::HORIZONTAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

bool TextField::isVerticalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::VERTICAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

// After a composed redraw without auto size, mTextBounds is empty. It is then computed here from
// the batch's own bounds and cached; without a batch the result is an empty rectangle.
Rectangle TextField::textBounds() {
    if (mRequiresRedraw) redraw();
    if (!mTextBounds) {
        Rectangle bounds;
        if (mQuadBatch) mQuadBatch->getBounds(mQuadBatch.get(), bounds);
        mTextBounds = bounds;
    }
    return *mTextBounds;
}

// --- display object ---

void TextField::dispose() {
    removeEventListener(events::Event::FLATTEN, mFlattenListener);
    disposeImage();
    disposeQuadBatch();
    mBorder = nullptr;
    display::DisplayObjectContainer::dispose();
}

// The bounds come from the hit area, not the drawn glyphs, transformed into targetSpace through
// the shared static matrix.
Rectangle& TextField::getBounds(DisplayObject* targetSpace, Rectangle& resultRect) {
    if (mRequiresRedraw) redraw();
    getTransformationMatrix(targetSpace, sHelperMatrix);
    return resultRect = utils::RectangleUtil::getBounds(mHitArea, sHelperMatrix);
}

// Only the hit area counts; the content children are created untouchable, so touches land on the
// field itself.
display::DisplayObject* TextField::hitTest(const host::geom::Point& localPoint, bool forTouch) {
    if (forTouch && (!visible() || !touchable())) return nullptr;
    return mHitArea.containsPoint(localPoint) ? this : nullptr;
}

void TextField::render(core::RenderSupport& support, double parentAlpha) {
    if (mRequiresRedraw) redraw();
    display::DisplayObjectContainer::render(support, parentAlpha);
}

// Brings the content up to date before a flatten captures it.
void TextField::onFlatten() {
    if (mRequiresRedraw) redraw();
}

// --- content ---

void TextField::redraw() {
    if (!mRequiresRedraw) return;
    // The registry lookup picks the path: a registered bitmap font means quads; otherwise the name
    // goes to the native field as a system or embedded font.
    if (getBitmapFont(mFontName)) {
        createComposedContents();
    } else {
        createRenderedContents();
    }
    // The border follows content creation because auto size may have just changed the hit area.
    updateBorder();
    mRequiresRedraw = false;
}

void TextField::disposeImage() {
    if (!mImage) return;
    // The local reference keeps the image alive while it is removed and disposed; its texture is
    // disposed separately.
    const Ref<display::Image> image = mImage;
    mImage = nullptr;
    image->removeFromParent(true);
    if (image->texture()) image->texture()->dispose();
}

void TextField::disposeQuadBatch() {
    if (!mQuadBatch) return;
    const Ref<display::QuadBatch> batch = mQuadBatch;
    mQuadBatch = nullptr;
    batch->removeFromParent(true);
}

void TextField::createComposedContents() {
    disposeImage();
    // fillQuadBatch appends without resetting, so a reused batch must be reset here first.
    if (!mQuadBatch) {
        mQuadBatch = lang::make<display::QuadBatch>();
        mQuadBatch->setTouchable(false);
        addChild(mQuadBatch);
    } else {
        mQuadBatch->reset();
    }

    BitmapFont* font = getBitmapFont(mFontName);
    if (!font) throw lang::Error("Bitmap font not registered: " + mFontName);

    double width = mHitArea.width;
    double height = mHitArea.height;
    const char* hAlign = mHAlign.c_str();
    const char* vAlign = mVAlign.c_str();
    // Auto size lays text out from the origin in an unlimited box, so the measured glyph bounds
    // can become the new size.
    if (isHorizontalAutoSize()) {
        width = kUnlimited;
        hAlign = utils::HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = kUnlimited;
        vAlign = utils::VAlign::TOP;
    }
    font->fillQuadBatch(*mQuadBatch, width, height, mText, mFontSize, mColor, hAlign, vAlign, mAutoScale, mKerning);
    mQuadBatch->setBatchable(mBatchable);

    // The hit area reaches the right and bottom edges of the glyph bounds, so any leading offset
    // stays as a margin. For example, bounds at x 2 with width 50 give a width of 52.
    if (mAutoSize != TextFieldAutoSize::NONE) {
        Rectangle bounds = mTextBounds.value_or(Rectangle());
        mQuadBatch->getBounds(mQuadBatch.get(), bounds);
        mTextBounds = bounds;
        if (isHorizontalAutoSize()) mHitArea.width = bounds.x + bounds.width;
        if (isVerticalAutoSize()) mHitArea.height = bounds.y + bounds.height;
    } else {
        // Clearing the bounds lets textBounds compute them lazily from the batch.
        mTextBounds.reset();
    }
}

void TextField::createRenderedContents() {
    disposeQuadBatch();
    if (!mTextBounds) mTextBounds = Rectangle();

    // The bitmap is in pixels, while the hit area is in points. For example, a 200-pixel-wide
    // bitmap at scale 2 gives a width of 100.
    const double scale = core::EngineContext::currentContentScaleFactor();
    const Ref<host::display::BitmapData> bitmap = renderText(scale, *mTextBounds);
    const std::string formatName = sDefaultTextureFormat;

    mHitArea.width = bitmap->width() / scale;
    mHitArea.height = bitmap->height() / scale;

    const Ref<textures::Texture> texture = textures::Texture::fromBitmapData(bitmap, false, false, scale, formatName, false);
    textures::ConcreteTexture* root = texture->root();
    // The callback re-renders with the field's state at restore time and the scale captured now,
    // then uploads into the same root. It captures this, which is why the destructor clears it.
    root->setOnRestore(lang::Function([this, root, scale] {
        if (!mTextBounds) mTextBounds = Rectangle();
        const Ref<host::display::BitmapData> restored = renderText(scale, *mTextBounds);
        root->uploadBitmapData(*restored);
        restored->dispose();
    }));
    bitmap->dispose();

    // The first render creates the image. Later renders swap in the new texture: they first clear
    // the old texture's restore callback so it cannot fire, then dispose it. readjustSize then
    // matches the image to the new texture's size.
    if (!mImage) {
        mImage = lang::make<display::Image>(texture);
        mImage->setTouchable(false);
        addChild(mImage);
    } else {
        if (mImage->texture()) {
            if (textures::ConcreteTexture* old = mImage->texture()->root()) old->setOnRestore(lang::Function());
            mImage->texture()->dispose();
        }
        mImage->setTexture(texture);
        mImage->readjustSize();
    }
}

// A hook for subclasses that does nothing by default. It runs after the text is set and before
// auto scaling.
void TextField::formatText(host::text::TextField&, host::text::TextFormat&) {}

Ref<host::display::BitmapData> TextField::renderText(double scale, Rectangle& resultTextBounds) {
    // Box and font size are scaled to pixels, so the native field measures in pixels.
    double width = mHitArea.width * scale;
    double height = mHitArea.height * scale;
    std::string hAlign = mHAlign;
    std::string vAlign = mVAlign;
    if (isHorizontalAutoSize()) {
        width = kUnlimited;
        hAlign = utils::HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = kUnlimited;
        vAlign = utils::VAlign::TOP;
    }

    const Ref<host::text::TextFormat> textFormat = lang::make<host::text::TextFormat>(
        mFontName, mFontSize * scale, mColor, mBold, mItalic, mUnderline, std::nullopt, std::nullopt, hAlign);
    textFormat->setKerning(mKerning);

    host::text::TextField& field = nativeTextField(sNativeTextField);
    field.setDefaultTextFormat(textFormat);
    field.setWidth(width);
    field.setHeight(height);
    field.setAntiAliasType("advanced");
    field.setSelectable(false);
    field.setMultiline(true);
    field.setWordWrap(true);
    field.setText(mText);
    field.setEmbedFonts(true);
    field.setFilters(mNativeFilters);

    // Without glyphs of an embedded font the runtime falls back to device fonts.
    if (field.textWidth() == 0.0 || field.textHeight() == 0.0) field.setEmbedFonts(false);

    formatText(field, *textFormat);
    // Shrinking happens before measuring, so the sizes below describe the final font size.
    if (mAutoScale) autoScaleNativeTextField(field);

    const double textWidth = field.textWidth();
    const double textHeight = field.textHeight();

    // The auto-size box is the text size plus 5 horizontally or 4 vertically, rounded up. For
    // example, a text width of 97.3 gives ceil(102.3) = 103.
    if (isHorizontalAutoSize()) {
        width = std::ceil(textWidth + 5);
        field.setWidth(width);
    }
    if (isVerticalAutoSize()) {
        height = std::ceil(textHeight + 4);
        field.setHeight(height);
    }
    // Keeps the bitmap at least 1 x 1 pixel.
    if (width < 1) width = 1;
    if (height < 1) height = 1;

    // Top and left leave a 2-pixel gutter, bottom and right mirror it, and center splits the
    // leftover. For example, height 100 and text height 40 centered give 30. Unknown names leave a
    // shift of 0.
    double shiftX = 0.0;
    double shiftY = 0.0;
    if (hAlign == utils::HAlign::LEFT) {
        shiftX = 2;
    } else if (hAlign == utils::HAlign::CENTER) {
        shiftX = (width - textWidth) * 0.5;
    } else if (hAlign == utils::HAlign::RIGHT) {
        shiftX = width - textWidth - 2;
    }
    if (vAlign == utils::VAlign::TOP) {
        shiftY = 2;
    } else if (vAlign == utils::VAlign::CENTER) {
        shiftY = (height - textHeight) * 0.5;
    } else if (vAlign == utils::VAlign::BOTTOM) {
        shiftY = height - textHeight - 2;
    }

    const host::geom::Point filterShift = calculateFilterOffset(field, hAlign, vAlign);

    const Ref<host::display::BitmapData> bitmap =
        lang::make<host::display::BitmapData>(lang::toInt32(width), lang::toInt32(height), true, 0x00000000u);
    // The paragraph alignment places the text horizontally; only the vertical shift is applied.
    const host::geom::Matrix drawMatrix(1, 0, 0, 1, filterShift.x, filterShift.y + lang::toInt32(shiftY) - 2);
    bitmap->draw(field, &drawMatrix);
    // The shared field keeps no text.
    field.setText("");

    // The bounds are in points and include the filter shift.
    resultTextBounds = Rectangle((shiftX + filterShift.x) / scale, (shiftY + filterShift.y) / scale,
                                 textWidth / scale, textHeight / scale);
    return bitmap;
}

// The limits are the field size minus 4, truncated. Each pass applies the size from before its
// decrement, so the first pass reapplies the current size. Starting at 12, the applied sizes are
// 12, 11, and so on down to 5, after which size 4 ends the loop. A format without a size counts as
// 12.
void TextField::autoScaleNativeTextField(host::text::TextField& textField) {
    double size = textField.defaultTextFormat()->size().value_or(12.0);
    const std::int32_t limitWidth = lang::toInt32(textField.width() - 4);
    const std::int32_t limitHeight = lang::toInt32(textField.height() - 4);
    while ((textField.textWidth() > limitWidth || textField.textHeight() > limitHeight) && size > 4) {
        const Ref<host::text::TextFormat> format = textField.defaultTextFormat();
        format->setSize(size);
        size -= 1;
        textField.setTextFormat(format, -1, -1);
    }
}

// Estimates each filter's reach: blur grows the text rectangle by 1.33 times the blur, centred,
// and distance at angle offsets it; missing properties count as 0. The union of these rectangles
// then decides a shift only for left, right, top and bottom alignment, so center is never shifted.
// For example, blurX 6 at distance 0 reaches 3.99 left of the text, so left alignment gives x
// 3.99.
host::geom::Point TextField::calculateFilterOffset(host::text::TextField& textField, const std::string& hAlign,
                                                   const std::string& vAlign) {
    host::geom::Point result(0, 0);
    const auto& filters = textField.filters();
    if (filters.empty()) return result;

    const double textWidth = textField.textWidth();
    const double textHeight = textField.textHeight();
    Rectangle allBounds;
    for (const auto& filter : filters) {
        if (!filter) continue;
        const double blurX = filter->numberProperty("blurX").value_or(0.0);
        const double blurY = filter->numberProperty("blurY").value_or(0.0);
        const double angle = utils::deg2rad(filter->numberProperty("angle").value_or(0.0));
        const double distance = filter->numberProperty("distance").value_or(0.0);
        const double growX = blurX * 1.33;
        const double growY = blurY * 1.33;
        const Rectangle bounds(distance * std::cos(angle) - growX * 0.5, distance * std::sin(angle) - growY * 0.5,
                               textWidth + growX, textHeight + growY);
        allBounds = allBounds.unionWith(bounds);
    }

    if (hAlign == utils::HAlign::LEFT && allBounds.x < 0) {
        result.x = -allBounds.x;
    } else if (hAlign == utils::HAlign::RIGHT && allBounds.x > 0) {
        result.x = -(allBounds.right() - textWidth);
    }
    if (vAlign == utils::VAlign::TOP && allBounds.y < 0) {
        result.y = -allBounds.y;
    } else if (vAlign == utils::VAlign::BOTTOM && allBounds.y > 0) {
        result.y = -(allBounds.bottom() - textHeight);
    }
    return result;
}

// Lays 1-point lines along the hit area's edges in the text color. The right and bottom quads are
// moved in by 1 so they lie inside the area.
void TextField::updateBorder() {
    if (!mBorder) return;
    const double width = mHitArea.width;
    const double height = mHitArea.height;
    auto* top = static_cast<display::Quad*>(mBorder->getChildAt(0));
    auto* right = static_cast<display::Quad*>(mBorder->getChildAt(1));
    auto* bottom = static_cast<display::Quad*>(mBorder->getChildAt(2));
    auto* left = static_cast<display::Quad*>(mBorder->getChildAt(3));
    top->setWidth(width);
    top->setHeight(1);
    bottom->setWidth(width);
    bottom->setHeight(1);
    left->setWidth(1);
    left->setHeight(height);
    right->setWidth(1);
    right->setHeight(height);
    right->setX(width - 1);
    bottom->setY(height - 1);
    top->setColor(mColor);
    right->setColor(mColor);
    bottom->setColor(mColor);
    left->setColor(mColor);
}

// --- font registry ---

TextField::FontMap& TextField::bitmapFonts() {
    // The registry is stored per engine context under BITMAP_FONT_DATA_NAME and created on first
    // access. Without a current context or its data, this throws a null-reference error.
    core::EngineContext* engine = core::EngineContext::current();
    if (!engine || !engine->contextData()) lang::throwNullReference();
    core::EngineContext::ContextData& data = *engine->contextData();
    // An entry of another type under that name is replaced by a new registry.
    auto* registry = dynamic_cast<FontRegistry*>(data.get(BITMAP_FONT_DATA_NAME));
    if (!registry) {
        const Ref<FontRegistry> created = lang::make<FontRegistry>();
        data.set(BITMAP_FONT_DATA_NAME, created);
        registry = created.get();
    }
    return registry->fonts;
}

// Only A to Z are lowered. The returned reference points into the cache; unordered_map keeps
// element references valid across rehashing, but resetStatics invalidates them.
const std::string& TextField::convertToLowerCase(const std::string& value) {
    const auto it = sStringCache.find(value);
    if (it != sStringCache.end()) return it->second;
    std::string lower = value;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return sStringCache.emplace(value, std::move(lower)).first->second;
}

std::string TextField::registerBitmapFont(const Ref<BitmapFont>& bitmapFont, const lang::String& name) {
    // A null name falls back to the font's own name. The returned name keeps its original case,
    // while the key is lower case. A font already under that key is replaced without being
    // disposed.
    const std::string fontName = name.isNull() ? bitmapFont->name() : name.str();
    bitmapFonts()[convertToLowerCase(fontName)] = bitmapFont;
    return fontName;
}

void TextField::unregisterBitmapFont(const std::string& name, bool dispose) {
    FontMap& fonts = bitmapFonts();
    const auto it = fonts.find(convertToLowerCase(name));
    // Unknown names are ignored. The font is disposed only when asked.
    if (it == fonts.end()) return;
    if (dispose && it->second) it->second->dispose();
    fonts.erase(it);
}

BitmapFont* TextField::getBitmapFont(const std::string& name) {
    FontMap& fonts = bitmapFonts();
    const auto it = fonts.find(convertToLowerCase(name));
    // The lookup ignores case. The returned pointer belongs to the registry and is valid while the
    // font stays registered.
    return it == fonts.end() ? nullptr : it->second.get();
}

void TextField::resetStatics() {
    sNativeTextField = nullptr;
    sStringCache.clear();
    sDefaultTextureFormat = "bgra";
}

}  // namespace engine::text

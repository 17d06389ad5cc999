#pragma once
// Common base of the display containers built from timeline definitions (TimelineMovie,
// TimelineSprite): the tint it hands down to its subtree, the cursor it hands to its children,
// its own disposal, the opcodes of the byte code, and the parts of the interpreter that movies and
// sprites share: bounded operand reads, the place operations' operands, making a child by kind
// and giving it its matrix and colour.
//
// Definitions are outside input. Every operand is read within the definition's bytes (a read at
// or past its tail raises OutOfBytes, which the interpreters take as the end of the run or build),
// and a definition that places itself, directly or through a cycle of definitions, is refused
// with "UNKNOWN OBJ" instead of recursing until the stack overflows.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/display/DisplayObjectContainer.h"
#include "host/geom/Matrix.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace display {

class TimelineObject : public engine::display::DisplayObjectContainer {
public:
    // --- opcodes ---
    static constexpr std::uint8_t cmdMoveDepth = 2;
    static constexpr std::uint8_t cmdShowFrame = 128;
    static constexpr std::uint8_t cmdPlaceObject = 1;
    static constexpr std::uint8_t cmdPlaceNamed = 10;
    static constexpr std::uint8_t cmdReplaceObject = 5;
    static constexpr std::uint8_t cmdRemoveDepth = 3;
    static constexpr std::uint8_t cmdLabel = 4;
    static constexpr std::uint8_t cmdStartSound = 6;
    static constexpr std::uint8_t cmdLabelCallback = 7;
    static constexpr std::uint8_t cmdSoundVBR = 8;
    static constexpr std::uint8_t cmdSoundLNG = 9;
    static constexpr std::uint8_t cmdEnd = 0;
    static constexpr std::uint8_t cmdFPS = 30;
    static constexpr std::uint8_t cmdFPSRange = 31;
    static constexpr std::uint8_t cmdSlowFPS = 32;
    static constexpr std::uint8_t cmdStop = 33;
    static constexpr std::uint8_t cmdRelease = 34;
    static constexpr std::uint8_t cmdTouchable = 35;
    static constexpr std::uint8_t cmdHide = 36;
    static constexpr std::uint8_t cmdShow = 37;

    // Bits of the flags byte of the place and move operations.
    static constexpr std::uint8_t kKindMask = 0x07;
    static constexpr std::uint8_t kFlagTranslate = 0x08;
    static constexpr std::uint8_t kFlagScale = 0x10;
    static constexpr std::uint8_t kFlagRotateSkew = 0x20;
    static constexpr std::uint8_t kFlagColor = 0x40;
    static constexpr std::uint8_t kFlagAlpha = 0x80;
    // Object kinds of the place operations.
    static constexpr std::uint8_t kKindImage = 0;
    static constexpr std::uint8_t kKindTimeline = 1;
    static constexpr std::uint8_t kKindShape = 2;

    TimelineObject();
    ~TimelineObject() override;

    // Builds or restarts the content; nothing in the base.
    virtual void init() {}
    // Clears the tint of the subtree.
    virtual void removeTint();
    // Multiplies the tint in effect by r, g, b and hands it down.
    virtual void updateTint(double r, double g, double b);
    // Sets a tint (multiplied by a tinted timeline parent's unless skipParent) and hands it down.
    virtual void setColorTransform(double r, double g, double b, bool skipParent = false);
    // Hands the cursor name to every child present (last to first); stores nothing itself.
    void setCursor(const lang::String& value);
    // Releases the filter, clears the name and the tint, disposes every child; removes the
    // listeners only when the dispatching flag is set.
    void dispose() override;

    double tintR = 1, tintG = 1, tintB = 1;
    double tintRealR = 1, tintRealG = 1, tintRealB = 1;
    bool hasTint = false;

    // A read at or past the tail of a definition.
    struct OutOfBytes {};

    // Bounded little-endian reads of a definition in the heap.
    struct Reader {
        std::uint32_t pos;
        std::uint32_t tail;
        std::uint32_t u8();
        std::uint32_t u16();
        double f32();
        void skip(std::uint32_t n);
    };

    // The operands of a place or move operation.
    struct Placement {
        std::uint32_t id = 0;
        std::uint32_t depth = 0;
        std::uint32_t flags = 0;
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        std::array<double, 8> color{};
        double alpha = 1;
        std::uint32_t kind() const noexcept { return flags & kKindMask; }
    };
    // Reads id (unless a move), depth, flags and the optional part.
    static void readPlacement(Reader& r, Placement& p, bool withId);

protected:
    // The child of kind and id from the registry, with `touchable` for images and timeline
    // objects. Kinds 3 to 7, and a timeline definition being built further up (a cycle), give
    // Error("UNKNOWN OBJ").
    static lang::Ref<engine::display::DisplayObject> makeChild(const Placement& p, bool touchable);
    // The placement's matrix (absent parts: identity) and colour (a pooled colour-matrix filter,
    // or the alpha byte, or alpha 1).
    static void applyPlacement(engine::display::DisplayObject& child, const Placement& p);
    // Gives a new child the tint in effect.
    void tintChild(engine::display::DisplayObject& child) const;
    // The packed colour of the tint in effect, for image children.
    std::uint32_t tintColor() const;
    void clearTint();

    // The heads of the definitions whose byte code runs now, innermost last.
    class Building {
    public:
        explicit Building(std::uint32_t head);
        ~Building();
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
    };

    static host::geom::Matrix sPlaceMatrix;

private:
    static std::vector<std::uint32_t> sBuilding;
};

}  // namespace display

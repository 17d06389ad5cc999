#pragma once
// Blend-mode names and the GPU blend factors each stands for: one table for straight alpha and
// one for premultiplied alpha, looked up whenever the render state applies a mode. Further modes
// can be registered at run time. Static members only.

#include <array>
#include <deque>
#include <string>
#include <string_view>

namespace engine::display {

class BlendMode {
public:
    static constexpr const char* AUTO = "auto";  // no factors: the render state keeps its mode
    static constexpr const char* NONE = "none";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* ADD = "add";
    static constexpr const char* MULTIPLY = "multiply";
    static constexpr const char* SCREEN = "screen";
    static constexpr const char* ERASE = "erase";
    static constexpr const char* MASK = "mask";
    static constexpr const char* BELOW = "below";

    // Source and destination factor, as the GPU context names them ("one", "sourceAlpha", ...).
    using Factors = std::array<std::string, 2>;

    // Static-only: constructing one throws AbstractClassError.
    BlendMode();

    // The stored pair of the table for premultiplied (true) or straight alpha. A name the table
    // does not hold ("auto" included) throws ArgumentError "Invalid blend mode".
    static const Factors& getBlendFactors(std::string_view mode, bool premultipliedAlpha = true);
    // Stores a new pair under `name` in the chosen table (replacing an earlier one) and, when the
    // other table has no entry of that name, there too. A pair returned earlier keeps its factors.
    // (`register` is a keyword in C++.)
    static void registerBlendMode(const std::string& name, const std::string& sourceFactor,
                                  const std::string& destFactor, bool premultipliedAlpha = true);

    // Tests: both tables back to the built-in modes only.
    static void reset();

private:
    struct Entry {
        std::string name;
        const Factors* factors;
    };
    using Table = std::deque<Entry>;

    static Entry* find(Table& table, std::string_view name) noexcept;
    static std::array<Table, 2>& tables();
    // Every pair ever stored, never changed or removed (registering is rare): a pair handed out
    // stays valid and keeps its factors when its name gets a new pair.
    static std::deque<Factors>& pairs();
    static const Factors* store(const Factors& factors);
};

}  // namespace engine::display

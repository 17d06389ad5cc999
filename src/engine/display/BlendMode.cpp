/*
 * Keeps two name-to-factor tables, one for straight alpha and one for premultiplied alpha. Both
 * are built lazily from the built-in modes and can grow through registerBlendMode. Each table
 * entry points into a deque of stored pairs that only grows. Replacing or resetting an entry
 * therefore never changes, and never invalidates, a pair that getBlendFactors has already handed
 * out.
 */
#include "engine/display/BlendMode.h"

#include "engine/errors/AbstractClassError.h"
#include "lang/Error.h"

namespace engine::display {

namespace {

// The built-in modes: straight alpha (index 0) and premultiplied alpha (index 1).
std::array<std::deque<std::pair<const char*, BlendMode::Factors>>, 2> builtIn() {
    return {{
        {
            {BlendMode::NONE, {"one", "zero"}},
            {BlendMode::NORMAL, {"sourceAlpha", "oneMinusSourceAlpha"}},
            {BlendMode::ADD, {"sourceAlpha", "destinationAlpha"}},
            {BlendMode::MULTIPLY, {"destinationColor", "oneMinusSourceAlpha"}},
            {BlendMode::SCREEN, {"sourceAlpha", "one"}},
            {BlendMode::ERASE, {"zero", "oneMinusSourceAlpha"}},
            {BlendMode::MASK, {"zero", "sourceAlpha"}},
            {BlendMode::BELOW, {"oneMinusDestinationAlpha", "destinationAlpha"}},
        },
        {
            {BlendMode::NONE, {"one", "zero"}},
            {BlendMode::NORMAL, {"one", "oneMinusSourceAlpha"}},
            {BlendMode::ADD, {"one", "one"}},
            {BlendMode::MULTIPLY, {"destinationColor", "oneMinusSourceAlpha"}},
            {BlendMode::SCREEN, {"one", "oneMinusSourceColor"}},
            {BlendMode::ERASE, {"zero", "oneMinusSourceAlpha"}},
            {BlendMode::MASK, {"zero", "sourceAlpha"}},
            {BlendMode::BELOW, {"oneMinusDestinationAlpha", "destinationAlpha"}},
        },
    }};
}

}  // namespace

// Every construction throws; the class is used only through its static members.
BlendMode::BlendMode() { throw errors::AbstractClassError(); }

std::deque<BlendMode::Factors>& BlendMode::pairs() {
    // A deque, because push_back never moves existing elements, so every pointer returned by store
    // stays valid for the life of the program.
    static std::deque<Factors> sPairs;
    return sPairs;
}

const BlendMode::Factors* BlendMode::store(const Factors& factors) {
    pairs().push_back(factors);
    return &pairs().back();
}

std::array<BlendMode::Table, 2>& BlendMode::tables() {
    // A function-local static, filled from builtIn on the first call of any lookup, registration
    // or reset.
    static std::array<Table, 2> sBlendFactors = [] {
        std::array<Table, 2> t;
        const auto modes = builtIn();
        for (std::size_t k = 0; k < 2; ++k) {
            // Each built-in pair is stored separately per table, so the two tables never share a
            // Factors object.
            for (const auto& [name, factors] : modes[k]) t[k].push_back({name, store(factors)});
        }
        return t;
    }();
    return sBlendFactors;
}

// A linear search by exact name that returns the first match. registerBlendMode replaces an
// existing entry instead of adding one, so each name occurs at most once in a table.
BlendMode::Entry* BlendMode::find(Table& table, std::string_view name) noexcept {
    for (Entry& e : table) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const BlendMode::Factors& BlendMode::getBlendFactors(std::string_view mode, bool premultipliedAlpha) {
    // Index 1 is the premultiplied table and index 0 the straight one.
    const Entry* entry = find(tables()[premultipliedAlpha ? 1 : 0], mode);
    if (!entry) throw lang::ArgumentError("Invalid blend mode");
    return *entry->factors;
}

void BlendMode::registerBlendMode(const std::string& name, const std::string& sourceFactor,
                                  const std::string& destFactor, bool premultipliedAlpha) {
    Table& chosen = tables()[premultipliedAlpha ? 1 : 0];
    Table& other = tables()[premultipliedAlpha ? 0 : 1];
    const Factors factors = {sourceFactor, destFactor};
    // For example, registerBlendMode("glow", "one", "one", true) adds "glow" to the premultiplied
    // table. The straight table has no "glow", so it gets its own copy of the pair. A later call
    // with false then replaces only the straight entry.
    if (Entry* entry = find(chosen, name)) entry->factors = store(factors);
    else chosen.push_back({name, store(factors)});
    if (!find(other, name)) other.push_back({name, store(factors)});
}

// Registered names disappear from both tables. Their stored pairs stay in pairs(), so references
// returned earlier remain usable.
void BlendMode::reset() {
    std::array<Table, 2>& t = tables();
    const auto modes = builtIn();
    for (std::size_t k = 0; k < 2; ++k) {
        t[k].clear();
        for (const auto& [name, factors] : modes[k]) t[k].push_back({name, store(factors)});
    }
}

}  // namespace engine::display

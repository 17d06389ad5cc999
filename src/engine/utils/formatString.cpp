/*
 * Replaces each numbered placeholder "{i}" with argument i's text, one index at a time, rebuilding
 * a copy of the format into a fresh buffer on each pass; text inserted for a lower index is
 * searched again by later passes.
 */
#include "engine/utils/formatString.h"

namespace engine::utils {

std::string formatString(std::string_view format, std::span<const lang::Value> args) {
    std::string out(format);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string placeholder = "{";
        placeholder += std::to_string(i);
        placeholder += '}';
        // An index whose placeholder is absent costs neither a toString call nor a rebuild.
        if (out.find(placeholder) == std::string::npos) continue;
        const std::string text = args[i].toString();
        // One global pass: replaced text is not searched again within the same pass.
        std::string next;
        next.reserve(out.size() + text.size());
        std::size_t from = 0;
        // Example: "{0}-{0}" with "ab" appends "", "ab", "-", "ab", and then the empty tail.
        for (std::size_t at; (at = out.find(placeholder, from)) != std::string::npos; from = at + placeholder.size()) {
            next.append(out, from, at - from);
            next += text;
        }
        next.append(out, from, std::string::npos);
        out = std::move(next);
    }
    return out;
}

}  // namespace engine::utils

#include "com/gpu/utils/AgalTokenizer.h"

namespace com::gpu::utils {

namespace {

constexpr std::size_t npos = std::string_view::npos;

inline unsigned char byteAt(std::string_view s, std::size_t i) noexcept {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

inline bool isLineBreak(unsigned char c) noexcept {
    return c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline bool isDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

inline unsigned char lower(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

inline bool isWordChar(unsigned char c) noexcept {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// [vof], case-insensitive.
inline bool isRegisterFirst(unsigned char c) noexcept {
    c = lower(c);
    return c == 'v' || c == 'o' || c == 'f';
}

// [acostdip], case-insensitive.
inline bool isRegisterSecond(unsigned char c) noexcept {
    switch (lower(c)) {
        case 'a': case 'c': case 'o': case 's': case 't': case 'd': case 'i': case 'p': return true;
        default: return false;
    }
}

// [xyzw], case-insensitive.
inline bool isComponent(unsigned char c) noexcept {
    c = lower(c);
    return c == 'x' || c == 'y' || c == 'z' || c == 'w';
}

// Byte length of the white-space character (ECMAScript \s) starting at i, 0 when there is none.
std::size_t spaceAt(std::string_view s, std::size_t i) noexcept {
    const unsigned char c = byteAt(s, i);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
    if (c < 0xC2 || i >= s.size()) return 0;
    const unsigned char c1 = byteAt(s, i + 1);
    if (c == 0xC2) return c1 == 0xA0 ? 2 : 0;  // U+00A0
    if (i + 2 >= s.size()) return 0;
    const unsigned char c2 = byteAt(s, i + 2);
    switch (c) {
        case 0xE1: return (c1 == 0x9A && c2 == 0x80) ? 3 : 0;  // U+1680
        case 0xE2:
            if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF))
                return 3;                                       // U+2000..200A, 2028, 2029, 202F
            return (c1 == 0x81 && c2 == 0x9F) ? 3 : 0;          // U+205F
        case 0xE3: return (c1 == 0x80 && c2 == 0x80) ? 3 : 0;  // U+3000
        case 0xEF: return (c1 == 0xBB && c2 == 0xBF) ? 3 : 0;  // U+FEFF
        default: return 0;
    }
}

// Byte length of the white-space character that ends just before `end`, 0 when there is none.
std::size_t spaceBefore(std::string_view s, std::size_t end) noexcept {
    if (end == 0) return 0;
    const unsigned char c = byteAt(s, end - 1);
    if (c < 0x80) return spaceAt(s, end - 1);
    if (end >= 2 && spaceAt(s, end - 2) == 2) return 2;
    if (end >= 3 && spaceAt(s, end - 3) == 3) return 3;
    return 0;
}

// U+2028 or U+2029 at i: the line terminators that "." does not match besides \n and \r.
inline bool isUnicodeLineTerminator(std::string_view s, std::size_t i) noexcept {
    return byteAt(s, i) == 0xE2 && byteAt(s, i + 1) == 0x80 &&
           (byteAt(s, i + 2) == 0xA8 || byteAt(s, i + 2) == 0xA9);
}

// ".[xyzw]{1,4}" (case-insensitive) at i: its length, 0 when it does not match there.
std::size_t componentSuffixAt(std::string_view s, std::size_t i) noexcept {
    if (byteAt(s, i) != '.' || !isComponent(byteAt(s, i + 1))) return 0;
    std::size_t k = 1;
    while (k < 4 && isComponent(byteAt(s, i + 1 + k))) ++k;
    return 1 + k;
}

// The first alternative of the operand pattern at p; returns the end of the match or npos.
// Only one way through the pattern can reach the closing bracket: \d* must take the whole digit
// run (a shorter run leaves a digit where "." or "]" is needed), an optional second register
// letter left out leaves a letter there, and "\+\d{1,3}" must take the whole digit run after the
// plus. So the backtracking search reduces to these straight checks.
std::size_t relativeOperandEnd(std::string_view s, std::size_t p, std::size_t& bracketEnd) noexcept {
    if (lower(byteAt(s, p)) != 'v' || lower(byteAt(s, p + 1)) != 'c' || byteAt(s, p + 2) != '[')
        return npos;
    std::size_t q = p + 3;
    if (!isRegisterFirst(byteAt(s, q))) return npos;
    ++q;
    if (isRegisterSecond(byteAt(s, q))) ++q;
    while (isDigit(byteAt(s, q))) ++q;
    std::size_t close = npos;
    if (byteAt(s, q) == '.' && isComponent(byteAt(s, q + 1))) {
        const std::size_t r = q + 2;
        if (byteAt(s, r) == '+') {
            std::size_t n = 0;
            while (isDigit(byteAt(s, r + 1 + n))) ++n;
            if (n >= 1 && n <= 3 && byteAt(s, r + 1 + n) == ']') close = r + 1 + n;
        } else if (byteAt(s, r) == ']') {
            close = r;
        }
    } else if (byteAt(s, q) == ']') {
        close = q;
    }
    if (close == npos) return npos;
    bracketEnd = close + 1;
    return bracketEnd + componentSuffixAt(s, bracketEnd);
}

// The second alternative at p; returns the end of the match or npos. Every part is greedy and
// nothing follows, so the longest form is the match.
std::size_t plainOperandEnd(std::string_view s, std::size_t p) noexcept {
    if (!isRegisterFirst(byteAt(s, p))) return npos;
    std::size_t q = p + 1;
    if (isRegisterSecond(byteAt(s, q))) ++q;
    while (isDigit(byteAt(s, q))) ++q;
    return q + componentSuffixAt(s, q);
}

}  // namespace

std::string_view AgalTokenizer::nextLine(std::string_view text, std::size_t& pos) noexcept {
    const std::size_t start = pos;
    std::size_t end = start;
    while (end < text.size() && !isLineBreak(static_cast<unsigned char>(text[end]))) ++end;
    if (end == text.size()) {
        pos = npos;
    } else {
        pos = end;
        while (pos < text.size() && isLineBreak(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    return text.substr(start, end - start);
}

std::string_view AgalTokenizer::trim(std::string_view line) noexcept {
    std::size_t b = 0;
    while (std::size_t n = spaceAt(line, b)) b += n;
    std::size_t e = line.size();
    while (e > b) {
        const std::size_t n = spaceBefore(line, e);
        if (n == 0) break;
        e -= n;
    }
    return line.substr(b, e - b);
}

std::size_t AgalTokenizer::findOptionsGroup(std::string_view line) noexcept {
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t open = i;
        while (open < line.size() && line[open] != '<') ++open;
        if (open == line.size()) return npos;
        // The group reaches from this "<" to a ">" before the next line terminator, if any.
        std::size_t j = open + 1;
        while (j < line.size() && !isUnicodeLineTerminator(line, j)) {
            if (line[j] == '>') return open;
            ++j;
        }
        // No ">" in this stretch, so no "<" in it can open a group either.
        i = j + 3;
    }
    return npos;
}

bool AgalTokenizer::nextOptionWord(std::string_view text, std::size_t& pos, std::string_view& word) noexcept {
    auto isOptionChar = [](unsigned char c) { return isWordChar(c) || c == '.' || c == '-' || c == '+'; };
    std::size_t b = pos;
    while (b < text.size() && !isOptionChar(static_cast<unsigned char>(text[b]))) ++b;
    if (b >= text.size()) {
        pos = text.size();
        return false;
    }
    std::size_t e = b + 1;
    while (e < text.size() && isOptionChar(static_cast<unsigned char>(text[e]))) ++e;
    word = text.substr(b, e - b);
    pos = e;
    return true;
}

bool AgalTokenizer::startsWithThreeWordChars(std::string_view line) noexcept {
    return line.size() >= 3 && isWordChar(static_cast<unsigned char>(line[0])) &&
           isWordChar(static_cast<unsigned char>(line[1])) && isWordChar(static_cast<unsigned char>(line[2]));
}

bool AgalTokenizer::nextOperand(std::string_view text, std::size_t& pos, Operand& operand) noexcept {
    for (std::size_t p = pos; p < text.size(); ++p) {
        if (!isRegisterFirst(static_cast<unsigned char>(text[p]))) continue;
        std::size_t bracketEnd = 0;
        std::size_t end = relativeOperandEnd(text, p, bracketEnd);
        if (end != npos) {
            operand.text = text.substr(p, end - p);
            operand.relative = true;
            operand.bracketBegin = 2;
            operand.bracketEnd = bracketEnd - p;
        } else {
            end = plainOperandEnd(text, p);
            operand.text = text.substr(p, end - p);
            operand.relative = false;
            operand.bracketBegin = operand.bracketEnd = 0;
        }
        pos = end;
        return true;
    }
    pos = text.size();
    return false;
}

std::size_t AgalTokenizer::utf16Length(std::string_view text) noexcept {
    std::size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;  // every character but continuation bytes
        if (c >= 0xF0) ++n;            // four-byte sequences are surrogate pairs
    }
    return n;
}

}  // namespace com::gpu::utils

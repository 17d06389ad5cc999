#pragma once
// The token scanners of the shader assembler (MiniAssembler).
//
// The assembler's grammar is defined by a handful of ECMAScript regular expressions. Running a
// regular-expression engine for every line would dominate assembly time, so each expression has
// a hand-written scanner here that finds exactly the same matches (same start, same end, same
// order), including the backtracking corner cases of the operand pattern. The patterns are quoted
// with each function; the tests check the scanners against a regular-expression engine.
//
// All functions work on byte views of UTF-8 text and allocate nothing.

#include <cstddef>
#include <string_view>

namespace com::gpu::utils {

class AgalTokenizer {
public:
    AgalTokenizer() = delete;

    // Line splitting, "[\f\n\r\v]+" replaced by a line feed, then split at line feeds: the line
    // starting at `pos` ends before the next break character (or at the end of the text).
    // Returns that line and moves `pos` past the whole run of break characters that follows
    // it, or to npos when the line was the last one. Start with pos = 0; a text always has at
    // least one line (the empty text has one empty line, a trailing break adds an empty line).
    static std::string_view nextLine(std::string_view text, std::size_t& pos) noexcept;

    // "^\s+|\s+$" (flags g) removed: leading and trailing white space, with the ECMAScript
    // meaning of \s (ASCII blanks and controls \t \n \v \f \r, no-break space, the Unicode space
    // separators, line and paragraph separators, and the byte-order mark).
    static std::string_view trim(std::string_view line) noexcept;

    // "<.*>" (first match): the position of the options group, or npos when the line has none.
    // The dot does not cross the line terminators U+2028 and U+2029.
    static std::size_t findOptionsGroup(std::string_view line) noexcept;

    // "([\w\.\-\+]+)" (flags gi), the next match at or after `pos`: stores it in `word`, moves
    // `pos` past it and returns true; false when there is none.
    static bool nextOptionWord(std::string_view text, std::size_t& pos, std::string_view& word) noexcept;

    // "^\w{3}": true when the line starts with three word characters [A-Za-z0-9_].
    static bool startsWithThreeWordChars(std::string_view line) noexcept;

    // The operand pattern (flags gi), the next match at or after `pos`:
    //   vc\[([vof][acostdip]?)(\d*)?(\.[xyzw](\+\d{1,3})?)?\](\.[xyzw]{1,4})?
    //   |([vof][acostdip]?)(\d*)?(\.[xyzw]{1,4})?
    // Stores the match in `operand` and moves `pos` past it; `relative` tells whether the first
    // alternative (a "vc[...]" operand) matched, in which case `bracketBegin` and `bracketEnd`
    // delimit the bracketed part "[...]" within `operand` (the match of "\[.*\]"). Returns false
    // when there is no further match.
    struct Operand {
        std::string_view text;
        bool relative = false;
        std::size_t bracketBegin = 0;
        std::size_t bracketEnd = 0;  // one past the closing bracket
    };
    static bool nextOperand(std::string_view text, std::size_t& pos, Operand& operand) noexcept;

    // The number of UTF-16 code units of a UTF-8 text: the length the original language gives.
    static std::size_t utf16Length(std::string_view text) noexcept;
};

}  // namespace com::gpu::utils

// The hand-written scanners must find exactly what the assembler's regular expressions find.
// Each scanner is run side by side with std::regex (ECMAScript grammar) on tricky inputs and on
// many random strings over the characters that matter to the pattern.

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "com/gpu/utils/AgalTokenizer.h"

using com::gpu::utils::AgalTokenizer;

namespace {

// One match as a byte offset into the text and a byte length; the defaulted == lets whole lists of
// matches be compared.
struct Span {
    std::size_t begin, length;
    bool operator==(const Span&) const = default;
};

// Lets gtest print spans as [begin+length] when two lists differ.
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "[" << s.begin << "+" << s.length << "]"; }

// Collects every match in order as std::sregex_iterator finds them, each search resuming where the
// previous match ended. The position and length are byte counts into the string.
std::vector<Span> regexMatches(const std::regex& re, const std::string& text) {
    std::vector<Span> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({static_cast<std::size_t>(it->position()), static_cast<std::size_t>(it->length())});
    return out;
}

std::vector<Span> scannerOperands(const std::string& text) {
    std::vector<Span> out;
    AgalTokenizer::Operand op;
    std::string_view view(text);
    for (std::size_t pos = 0; AgalTokenizer::nextOperand(view, pos, op);)
        out.push_back({static_cast<std::size_t>(op.text.data() - view.data()), op.text.size()});
    return out;
}

// The same loop for option words; the word's offset again comes from its position inside the view.
std::vector<Span> scannerOptionWords(const std::string& text) {
    std::vector<Span> out;
    std::string_view view(text), word;
    for (std::size_t pos = 0; AgalTokenizer::nextOptionWord(view, pos, word);)
        out.push_back({static_cast<std::size_t>(word.data() - view.data()), word.size()});
    return out;
}

// Built once and reused by every test. The first alternative is a vc[...] relative operand with an
// optional one-component select, an offset of one to three digits and an optional swizzle. The
// second is a plain register with optional digits and up to four components. icase makes both
// case-insensitive.
const std::regex& operandRegex() {
    static const std::regex re(
        R"(vc\[([vof][acostdip]?)(\d*)?(\.[xyzw](\+\d{1,3})?)?\](\.[xyzw]{1,4})?|([vof][acostdip]?)(\d*)?(\.[xyzw]{1,4})?)",
        std::regex::ECMAScript | std::regex::icase);
    return re;
}

// Length is uniform from 0 to maxLength and each character is drawn from the alphabet. The
// alphabet must not be empty, since pick's upper bound is its size minus one.
std::string randomText(std::mt19937& rng, std::string_view alphabet, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> len(0, maxLength), pick(0, alphabet.size() - 1);
    std::string s(len(rng), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

TEST(AgalTokenizer, OperandsMatchTheRegularExpressionOnTrickyCases) {
    const std::vector<std::string> cases = {
        " op, va0, vc1 ",
        "  oc, ft1,  v0       ",
        " ft1,  v1, fs0 ",
        " vt0, vc[va0.x+5].xy",
        " vt0, vc[va0.x+255].xyzwxy",
        " vt0, vc[va0.x+1234]",      // too many offset digits: not relative
        " vt0, vc[va0.x+]",          // plus without digits
        " vt0, vc[va0]",             // no component
        " vt0, vc[va0.xy]",          // two components are not allowed inside
        " vt0, vc[va.x]",            // no index
        " vt0, vc[v.x]",             // one-letter index register
        " vt0, vc[.x]",              // no index register
        " vt0, vc[vx0.x]",           // second letter outside [acostdip]
        " vt0, VC[VA0.X+12].XYZW",   // upper case
        " vt0, vC[Va3.W+9]",
        " ft1, fc[ft0.x]",           // brackets after another register
        " vcvc[vt1.w+255]",
        " vc[[va0.x]]",
        " vc[va0.x+12]]",
        " ovfo1.xyzwx",
        " f99999.w vc.x o.",
        "vc0vc1vc[",
        "fs0 <2d, clamp, linear, mipnone>",
        "",
        "no registers here: 123 ...",
    };
    // The scanner's list of spans must equal the regular expression's list exactly, both in count
    // and in position.
    for (const std::string& c : cases) EXPECT_EQ(scannerOperands(c), regexMatches(operandRegex(), c)) << "text: " << c;
}

TEST(AgalTokenizer, OperandsMatchTheRegularExpressionOnRandomText) {
    // A fixed seed makes the 20000 strings the same on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int n = 0; n < 20000; ++n) {
        // The alphabet holds the register letters, brackets, offset signs, components and digits
        // the operand pattern reacts to, in both cases, plus separators.
        const std::string text = randomText(rng, "vcofaspdiVCOF[]+.xyzwXW0129 ,", 24);
        // ASSERT stops at the first differing string so the log shows a single counterexample.
        ASSERT_EQ(scannerOperands(text), regexMatches(operandRegex(), text)) << "text: " << text;
    }
}

// bracketBegin and bracketEnd are offsets into op.text, so the substring between them is the
// bracket with its contents.
TEST(AgalTokenizer, RelativeOperandReportsItsBracket) {
    AgalTokenizer::Operand op;
    std::size_t pos = 0;
    ASSERT_TRUE(AgalTokenizer::nextOperand(" vc[va2.w+17].xy, vc3", pos, op));
    EXPECT_EQ(op.text, "vc[va2.w+17].xy");
    EXPECT_TRUE(op.relative);
    EXPECT_EQ(op.text.substr(op.bracketBegin, op.bracketEnd - op.bracketBegin), "[va2.w+17]");
    // The same pos continues after the first operand and finds the plain vc3 next.
    ASSERT_TRUE(AgalTokenizer::nextOperand(" vc[va2.w+17].xy, vc3", pos, op));
    EXPECT_EQ(op.text, "vc3");
    EXPECT_FALSE(op.relative);
    // With no operand left, the call returns false.
    EXPECT_FALSE(AgalTokenizer::nextOperand(" vc[va2.w+17].xy, vc3", pos, op));
}

// findOptionsGroup must return where the greedy "<.*>" search starts: the first "<" that has a ">"
// after it on the same line, or npos. For example, "a > b < c" gives npos and "x <a> <b" gives 2.
// The random strings also compare the option-word scanner with the word pattern.
TEST(AgalTokenizer, OptionsGroupAndWordsMatchTheRegularExpressions) {
    const std::regex group("<.*>");
    const std::regex words(R"(([\w\.\-\+]+))", std::regex::ECMAScript | std::regex::icase);
    const std::vector<std::string> cases = {
        "tex ft1, v1, fs0 <2d, clamp, linear, mipnone>",
        "tex ft1, v1, fs0 <2d,linear,-1.5e+2> trailing words",
        "tex ft1, v1, fs0 <2d, linear",  // no closing bracket: no group
        "a > b < c",
        "<<>>",
        "x <a> <b",
        "<2d,compressedAlpha,_x,0x10,+.5>",
    };
    std::mt19937 rng(777);
    std::vector<std::string> all = cases;
    for (int n = 0; n < 5000; ++n) all.push_back(randomText(rng, "<>ab2d,. -+_x", 16));
    for (const std::string& c : all) {
        std::smatch m;
        // npos stands for no group, matching what findOptionsGroup returns when nothing is found.
        const std::size_t expected = std::regex_search(c, m, group) ? static_cast<std::size_t>(m.position()) : std::string::npos;
        ASSERT_EQ(AgalTokenizer::findOptionsGroup(c), expected) << "text: " << c;
        ASSERT_EQ(scannerOptionWords(c), regexMatches(words, c)) << "text: " << c;
    }
}

// In the ECMAScript grammar "." does not match U+2028 or U+2029, so the scanner must stop at their
// UTF-8 bytes. In the second case "tex <2d" takes 7 bytes, U+2029 takes 3 more and a space 1, so
// the group starts at the second "<" at byte 11. An accented letter is not a line terminator, so
// the third case keeps its group at 4.
TEST(AgalTokenizer, OptionsGroupDoesNotCrossUnicodeLineTerminators) {
    EXPECT_EQ(AgalTokenizer::findOptionsGroup("tex <2d\u2028> x"), std::string_view::npos);
    EXPECT_EQ(AgalTokenizer::findOptionsGroup("tex <2d\u2029 <a>"), 11u);
    EXPECT_EQ(AgalTokenizer::findOptionsGroup("tex <2d \u00e9>"), 4u);
}

TEST(AgalTokenizer, TrimRemovesWhiteSpaceAsTheRegularExpression) {
    // Removes one leading and one trailing run of ASCII white space, the result trim must equal.
    const std::regex outer(R"(^\s+|\s+$)");
    std::mt19937 rng(99);
    for (int n = 0; n < 5000; ++n) {
        // Mixes space, tab, vertical tab and form feed with letters, so runs of white space appear
        // at both ends and in the middle.
        const std::string text = randomText(rng, " \t\v\fab c", 12);
        ASSERT_EQ(std::string(AgalTokenizer::trim(text)), std::regex_replace(text, outer, "")) << "text: [" << text << "]";
    }
    // Unicode white space counts too: no-break space, ideographic space, byte-order mark.
    EXPECT_EQ(AgalTokenizer::trim("\u00a0\u3000mov op, va0\ufeff\u2003 "), "mov op, va0");
    // Other non-ASCII characters are kept, also when their last byte looks like a space's.
    EXPECT_EQ(AgalTokenizer::trim(" \u00e9\u00a0x\u00e0"), "\u00e9\u00a0x\u00e0");
}

TEST(AgalTokenizer, LinesSplitAtRunsOfBreakCharacters) {
    // Collects nextLine results until pos becomes npos, so even empty text yields one empty line.
    auto split = [](std::string_view text) {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        while (pos != std::string_view::npos) lines.emplace_back(AgalTokenizer::nextLine(text, pos));
        return lines;
    };
    using V = std::vector<std::string>;
    // A run of break characters counts as one break, so "a\r\n\n\f\vb" gives two lines. A trailing
    // break leaves one empty last line, leading breaks give one empty first line, and a line of
    // blanks is kept as it is.
    EXPECT_EQ(split(""), V({""}));
    EXPECT_EQ(split("a"), V({"a"}));
    EXPECT_EQ(split("a\n"), V({"a", ""}));
    EXPECT_EQ(split("a\r\n\n\f\vb"), V({"a", "b"}));
    EXPECT_EQ(split("\n\na\n  \nb"), V({"", "a", "  ", "b"}));
}

// Counts UTF-16 code units, not bytes: "é" is two bytes but one unit, and a character beyond
// U+FFFF is four bytes and two units.
TEST(AgalTokenizer, Utf16LengthCountsCodeUnits) {
    EXPECT_EQ(AgalTokenizer::utf16Length("abc"), 3u);
    EXPECT_EQ(AgalTokenizer::utf16Length("\u00e9x"), 2u);
    EXPECT_EQ(AgalTokenizer::utf16Length("\U0001F600"), 2u);
}

}  // namespace

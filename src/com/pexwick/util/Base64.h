#pragma once
// Base64 text of bytes and of UTF-8 strings: the standard alphabet with "=" as the pad.
//
// Decoding validates nothing: a character outside the alphabet counts as the value -1 and still
// takes its place in a group of four (white space and line breaks included), and a "=" at the
// second, third or fourth place of a group ends that group. Characters are counted as the
// runtime's strings count them (UTF-16 code units), so one non-ASCII character takes one place
// (two beyond the basic plane). A last group shorter than four characters ends where the text
// ends: the places it lacks count as "=", so nothing is read or made up past the text.
//
// Static members only.

#include <string>
#include <string_view>

#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace com::pexwick::util {

class Base64 {
public:
    static constexpr const char* version = "1.0.0";

    // Static-only: constructing one throws Error "Base64 class is static container only".
    Base64();

    // The UTF-8 bytes of the text, encoded.
    static std::string encode(std::string_view data);
    // Every byte of the array from index 0, whatever its position; leaves the position at the end.
    static std::string encodeByteArray(host::utils::ByteArray& data);
    // The decoded bytes read as UTF-8 text.
    static std::string decode(std::string_view data);
    // A new array of the decoded bytes, at position 0.
    static lang::Ref<host::utils::ByteArray> decodeToByteArray(std::string_view data);

private:
    static constexpr std::string_view BASE64_CHARS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
};

}  // namespace com::pexwick::util

#pragma once
// Turns the bytes a Loader was given into display content: a PNG or JPEG image into a Bitmap
// (premultiplied BitmapData), a movie file into a MovieClip (the root timeline) holding its
// named clips. The kind is told by the first bytes. Anything else, damaged data and sizes beyond
// the limits are a lang::Error whose message says what is wrong; nothing reads past the input.
//
// Movie files are read in the standard container, plain ("FWS") or zlib-compressed ("CWS"), far
// enough for the clips and their event sounds: MP3 sound definitions, clip definitions with
// their frames' sound starts and stops, and placements on the root timeline (a placement with a
// name and a clip makes a child of that name). Every other tag, code included, is passed over;
// no code in a movie is ever run.

#include <cstdint>
#include <span>

#include "host/display/DisplayObject.h"

namespace host::display {

struct ContentDecoder {
    static constexpr std::uint32_t kMaxMovieBytes = 64u * 1024u * 1024u;

    static lang::Ref<DisplayObject> decode(std::span<const std::uint8_t> bytes);
    static lang::Ref<DisplayObject> decodePng(std::span<const std::uint8_t> bytes);
    static lang::Ref<DisplayObject> decodeJpeg(std::span<const std::uint8_t> bytes);
    static lang::Ref<DisplayObject> decodeMovie(std::span<const std::uint8_t> bytes);
};

}  // namespace host::display

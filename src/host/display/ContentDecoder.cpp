/*
 * Recognises loaded bytes by their leading signature and turns them into a display object. PNG
 * goes to PngReader, and JPEG to libjpeg decoding to BGRA then premultiplied into a Bitmap. A
 * movie is inflated with zlib when marked 'C' and walked tag by tag with MovieReader. Sound and
 * clip definitions collect in a Movie's maps, keyed by id, before placement tags turn clips into
 * named child MovieClips of the root. Every failure about content is a lang::Error with id 2124.
 */
#include "host/display/ContentDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "host/display/Bitmap.h"
#include "host/display/BitmapData.h"
#include "host/display/MovieClip.h"
#include "host/display/PngReader.h"
#include "host/media/Sound.h"
#include "host/trace.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display {

namespace {

// Never returns; a throw is the only way out, so callers need no code after it.
[[noreturn]] void damaged(const std::string& what) { throw lang::Error(what, 2124); }

// Takes 64-bit sizes so library values compare without narrowing.
void checkSize(std::uint64_t width, std::uint64_t height, const char* kind) {
    if (width == 0 || height == 0 || width > BitmapData::MAX_SIZE || height > BitmapData::MAX_SIZE)
        damaged(std::string(kind) + " image of " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels is outside 1..8191");
}

// Straight 0xAARRGGBB pixels (BGRA bytes) into a premultiplied bitmap.
lang::Ref<DisplayObject> toBitmap(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra,
                                  bool transparent) {
    // Fill 0 is overwritten below; each stored value is written straight through
    // premultipliedPixels().
    auto data = lang::make<BitmapData>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                       transparent, 0);
    std::uint32_t* out = data->premultipliedPixels();
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &bgra[i * 4];
        // Bytes are B, G, R, A in memory. Without transparency alpha is taken as 0xFF, so the
        // stored value equals the straight one.
        const std::uint32_t argb = (std::uint32_t(transparent ? p[3] : 0xFF) << 24) | (std::uint32_t(p[2]) << 16) |
                                   (std::uint32_t(p[1]) << 8) | p[0];
        out[i] = BitmapData::premultiply(argb);
    }
    return lang::make<Bitmap>(data);
}

// The libjpeg error manager comes first, so the err pointer libjpeg holds can be cast back to this
// struct in jpegFail.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default exit: it formats the message into the struct, then jumps back to
// decodeJpeg's setjmp.
void jpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings from libjpeg are dropped instead of printed.
void jpegQuiet(j_common_ptr, int) {}

// Reads within the bytes of a movie; running out is a damaged movie.
class MovieReader {
public:
    MovieReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return pos_; }
    std::size_t size() const { return size_; }
    // Compared as n against the bytes left; pos_ never passes size_, so this never wraps.
    void need(std::size_t n) const {
        if (n > size_ - pos_) damaged("movie data is cut short at byte " + std::to_string(pos_));
    }
    // Byte reads discard any partly used bit byte, so they resume at the next whole byte.
    std::uint8_t u8() {
        need(1);
        bits_ = 0;
        return data_[pos_++];
    }
    std::uint16_t u16() {
        need(2);
        bits_ = 0;
        // Little-endian: bytes 0x34, 0x12 give 0x1234.
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    void skip(std::size_t n) {
        need(n);
        bits_ = 0;
        pos_ += n;
    }
    // Unsigned bit field, most significant bit first.
    std::uint32_t ubits(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (bits_ == 0) {
                need(1);
                byte_ = data_[pos_++];
                bits_ = 8;
            }
            --bits_;
            v = (v << 1) | ((byte_ >> bits_) & 1u);
        }
        return v;
    }
    void align() { bits_ = 0; }
    // A zero-terminated string within `end`.
    std::string cstring(std::size_t end) {
        std::string s;
        while (true) {
            if (pos_ >= end) damaged("movie string runs past its tag");
            const char c = static_cast<char>(data_[pos_++]);
            if (c == 0) break;
            s += c;
        }
        bits_ = 0;
        return s;
    }
    // A view into the reader's buffer, valid only while that buffer lives.
    std::span<const std::uint8_t> bytes(std::size_t from, std::size_t to) const { return {data_ + from, to - from}; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint8_t byte_ = 0;
    int bits_ = 0;
};

struct Tag {
    std::uint16_t code;
    std::size_t begin, end;
};

// The low 6 bits hold the length and the rest the code; 0x3F means a 32-bit length follows.
// Example: header 0x0384 gives code 14 and length 4.
Tag readTag(MovieReader& in, std::size_t limit) {
    const std::uint16_t header = in.u16();
    std::size_t length = header & 0x3F;
    if (length == 0x3F) length = in.u32();
    const std::size_t begin = in.position();
    // The check tests the length against the room left before limit, so an oversized length is
    // rejected without computing begin + length first.
    if (length > limit - begin) damaged("movie tag " + std::to_string(header >> 6) + " runs past its end");
    return {static_cast<std::uint16_t>(header >> 6), begin, begin + length};
}

struct Movie {
    std::map<std::uint16_t, lang::Ref<media::Sound>> sounds;
    std::map<std::uint16_t, std::shared_ptr<const MovieClip::Timeline>> clips;
};

// Reads id, flags and sample count; format is the top 4 bits of flags.
void readSound(MovieReader& in, const Tag& tag, Movie& movie) {
    const std::uint16_t id = in.u16();
    const std::uint8_t flags = in.u8();
    in.u32();  // sample count
    auto sound = lang::make<media::Sound>();
    const std::uint32_t format = flags >> 4;
    // Format 2 with at least two bytes left: the two-byte seek value is skipped and the rest of
    // the tag goes to the Sound as compressed data.
    if (format == 2 && tag.end - in.position() >= 2) {
        in.skip(2);  // seek samples
        const auto mp3 = in.bytes(in.position(), tag.end);
        auto bytes = lang::make<utils::ByteArray>(mp3.data(), mp3.size());
        sound->loadCompressedDataFromByteArray(bytes, static_cast<std::uint32_t>(mp3.size()));
    } else {
        host::trace("Movie sound " + std::to_string(id) + " is not MP3 and stays silent");
    }
    // Stored even when silent, so clips that refer to this id still get their sound actions.
    movie.sounds[id] = sound;
}

// Inner tags build the timeline: code 1 closes the current frame, and code 15 adds a sound action
// to it. A zero code ends the clip early; the caller then skips to the tag's end.
void readClip(MovieReader& in, const Tag& tag, Movie& movie) {
    const std::uint16_t id = in.u16();
    const std::uint16_t frameCount = in.u16();
    auto timeline = std::make_shared<MovieClip::Timeline>();
    std::vector<MovieClip::SoundAction> frame;
    while (in.position() < tag.end) {
        const Tag inner = readTag(in, tag.end);
        if (inner.code == 0) break;
        if (inner.code == 1) {
            timeline->push_back(std::move(frame));
            frame.clear();
        } else if (inner.code == 15) {
            MovieClip::SoundAction action;
            // The id is looked up among sounds already read, so a sound must come before the clips
            // that use it; an unknown id drops the action.
            auto it = movie.sounds.find(in.u16());
            const std::uint8_t info = in.u8();
            if (info & 0x01) in.u32();  // in point
            if (info & 0x02) in.u32();  // out point
            if (info & 0x04) action.loops = in.u16();
            action.stop = (info & 0x20) != 0;
            if (it != movie.sounds.end()) {
                action.sound = it->second;
                frame.push_back(std::move(action));
            }
        }
        // Every inner tag, handled or not, ends with the reader at the tag's stated end; reading
        // beyond it is damage.
        if (inner.end < in.position()) damaged("movie tag " + std::to_string(inner.code) + " overruns its length");
        in.skip(inner.end - in.position());
    }
    // Actions after the last frame end form one more frame, and a clip with no frames still gets
    // one empty frame.
    if (!frame.empty() || timeline->empty()) timeline->push_back(std::move(frame));
    // A clip keeps the frame count it declares; frames it declares but does not hold are empty.
    while (timeline->size() < frameCount) timeline->emplace_back();
    movie.clips[id] = std::move(timeline);
}

void skipMatrix(MovieReader& in) {
    // Scale and rotate fields each appear only when their flag bit is set and hold two values of a
    // 5-bit-given width; the translate pair is always there.
    if (in.ubits(1)) in.ubits(static_cast<int>(in.ubits(5)) * 2);
    if (in.ubits(1)) in.ubits(static_cast<int>(in.ubits(5)) * 2);
    in.ubits(static_cast<int>(in.ubits(5)) * 2);
    in.align();
}

void skipColorTransform(MovieReader& in) {
    // Add and multiply terms are four values each, all of one 4-bit-given width.
    const bool add = in.ubits(1), mult = in.ubits(1);
    const int bits = static_cast<int>(in.ubits(4));
    in.ubits(bits * ((add ? 4 : 0) + (mult ? 4 : 0)));
    in.align();
}

}  // namespace

lang::Ref<DisplayObject> ContentDecoder::decode(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Checked in order: the 8-byte PNG signature, the 3-byte JPEG start, then 'F' or 'C' followed
    // by "WS" for a movie.
    if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) return decodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes);
    if (bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C') && bytes[1] == 'W' && bytes[2] == 'S')
        return decodeMovie(bytes);
    throw lang::Error("Error #2124: Loaded file is an unknown type.", 2124);
}

lang::Ref<DisplayObject> ContentDecoder::decodePng(std::span<const std::uint8_t> bytes) {
    return lang::make<Bitmap>(PngReader::decode(bytes));
}

lang::Ref<DisplayObject> ContentDecoder::decodeJpeg(std::span<const std::uint8_t> bytes) {
    // The pixel buffer is reached through the heap pointer below, because a longjmp into this
    // frame may leave locals changed after setjmp with indeterminate values.
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.emit_message = jpegQuiet;
    // Held through a pointer that does not change after setjmp, so the jump back leaves it valid.
    const auto holder = std::make_unique<std::vector<std::uint8_t>>();
    std::vector<std::uint8_t>& pixels = *holder;
    // Reached again through jpegFail: the decompressor is destroyed before the error is thrown.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        damaged(std::string("damaged JPEG image: ") + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Checked from the header before any pixel memory is reserved; checkSize throws here after the
    // decompressor is released.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > BitmapData::MAX_SIZE ||
        info.image_height > BitmapData::MAX_SIZE) {
        const std::uint64_t w = info.image_width, h = info.image_height;
        jpeg_destroy_decompress(&info);
        checkSize(w, h, "JPEG");
    }
    // Asks libjpeg for 4 bytes per pixel in the order toBitmap expects.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const std::uint32_t w = info.output_width, h = info.output_height;
    jpeg_destroy_decompress(&info);
    // JPEG has no alpha, so the bitmap is made opaque.
    return toBitmap(w, h, pixels, false);
}

lang::Ref<DisplayObject> ContentDecoder::decodeMovie(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) damaged("movie header is cut short");
    // Little-endian length of the whole file, including its 8-byte header.
    const std::uint32_t total = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (std::uint32_t(bytes[7]) << 24);
    if (total < 8 || total > kMaxMovieBytes) damaged("movie length " + std::to_string(total) + " is out of range");
    std::vector<std::uint8_t> body;
    if (bytes[0] == 'C') {
        body.resize(total - 8);
        uLongf produced = static_cast<uLongf>(body.size());
        uLong consumed = static_cast<uLong>(bytes.size() - 8);
        // uncompress2 returns Z_BUF_ERROR when the output fills before the stream ends, which is
        // accepted as a cut.
        const int rc = uncompress2(body.data(), &produced, bytes.data() + 8, &consumed);
        // A stream longer than the header says is cut at that length; a shorter one is damaged.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || produced != body.size())
            damaged("movie data does not inflate to its stated length");
    } else {
        body.assign(bytes.begin() + 8, bytes.end());
        // Bytes beyond the stated length are ignored; a shorter body fails only when the reader
        // runs out.
        if (body.size() > total - 8) body.resize(total - 8);
    }

    MovieReader in(body.data(), body.size());
    // The stage rectangle: a 5-bit field width, four fields of that width, then byte alignment.
    const int rectBits = static_cast<int>(in.ubits(5));
    in.ubits(rectBits * 4);
    in.align();
    in.u16();  // frame rate
    const std::uint16_t rootFrames = in.u16();

    Movie movie;
    // The root has as many empty frames as declared, at least one; movie-level tags add no actions
    // to it.
    auto rootTimeline = std::make_shared<MovieClip::Timeline>(std::max<std::size_t>(rootFrames, 1));
    auto root = lang::make<MovieClip>(rootTimeline);
    while (in.position() < in.size()) {
        const Tag tag = readTag(in, in.size());
        if (tag.code == 0) break;
        switch (tag.code) {
            case 14: readSound(in, tag, movie); break;
            case 39: readClip(in, tag, movie); break;
            case 26: {
                const std::uint8_t flags = in.u8();
                in.u16();  // depth
                // Without a character the tag only changes something already placed; the skip
                // after the switch passes its remaining bytes.
                if (!(flags & 0x02)) break;  // a move of something placed already
                const std::uint16_t character = in.u16();
                if (flags & 0x04) skipMatrix(in);
                if (flags & 0x08) skipColorTransform(in);
                if (flags & 0x10) in.u16();  // ratio
                std::string name;
                if (flags & 0x20) name = in.cstring(tag.end);
                auto clip = movie.clips.find(character);
                if (clip == movie.clips.end()) break;  // only clips become children
                // Each placement makes a new MovieClip sharing the clip's timeline, so one
                // definition placed twice gives two children added in tag order.
                auto child = lang::make<MovieClip>(clip->second);
                child->setName(name);
                root->addChild(child);
                break;
            }
            default: break;  // everything else, code included, is passed over
        }
        // The same end check as for inner tags: every top-level tag leaves the reader exactly at
        // its stated end.
        if (in.position() > tag.end) damaged("movie tag " + std::to_string(tag.code) + " overruns its length");
        in.skip(tag.end - in.position());
    }
    return root;
}

}  // namespace host::display

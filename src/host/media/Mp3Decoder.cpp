/*
 * Decodes an in-memory MPEG audio buffer with libmpg123 in feed mode: float32 output is enabled at
 * every rate the library lists, in mono and stereo, and frames are decoded until the input runs
 * out or the decoder stops. Frames already at 44.1 kHz stereo are appended directly; any other
 * format gathers per format run and appendConverted() turns it into 44.1 kHz stereo at each format
 * change and at the end. A running estimate of output frames enforces kMaxFrames, and the first
 * frame's header predicts a reservation for the whole result.
 */
#include "host/media/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace host::media {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* h) const noexcept { mpg123_delete(h); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

void initLibrary() {
    static std::once_flag once;
    // The library's global initialisation runs once per process, even with decoders on several
    // threads.
    std::call_once(once, [] { mpg123_init(); });
}

void fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Appends `native` (interleaved, `channels` per frame, at `rate`) to `out` as 44.1 kHz stereo.
void appendConverted(const std::vector<float>& native, long rate, int channels, std::vector<float>& out) {
    // Samples short of a whole trailing frame are ignored.
    const std::size_t inFrames = native.size() / static_cast<std::size_t>(channels);
    if (inFrames == 0) return;
    const auto sample = [&](std::size_t frame, int channel) {
        // Channel indices past the source's last channel read the last one, so mono is duplicated
        // into both outputs.
        return native[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(std::min(channel, channels - 1))];
    };
    if (rate == SoundData::kSampleRate) {
        if (channels == 2) {
            out.insert(out.end(), native.begin(), native.begin() + static_cast<std::ptrdiff_t>(inFrames * 2));
        } else {
            out.reserve(out.size() + inFrames * 2);
            for (std::size_t i = 0; i < inFrames; ++i) {
                out.push_back(sample(i, 0));
                out.push_back(sample(i, 1));
            }
        }
        return;
    }
    // Example: 22050 Hz gives step 0.5, so 1000 input frames become 2000 output frames, output
    // frame i interpolating at input position i / 2.
    const double step = static_cast<double>(rate) / SoundData::kSampleRate;
    const auto outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) / step));
    out.reserve(out.size() + outFrames * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        // Indices are clamped to the last input frame, so the final output frames repeat the last
        // sample instead of reading past the end.
        const auto i0 = std::min(static_cast<std::size_t>(pos), inFrames - 1);
        const std::size_t i1 = std::min(i0 + 1, inFrames - 1);
        const auto t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < 2; ++c) {
            const float a = sample(i0, c);
            out.push_back(a + (sample(i1, c) - a) * t);
        }
    }
}

}  // namespace

SharedSoundData Mp3Decoder::decode(const std::uint8_t* bytes, std::size_t count, std::string* error) {
    if (!bytes || count == 0) {
        fail(error, "no data");
        return nullptr;
    }
    initLibrary();
    int status = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &status));
    if (!handle) {
        fail(error, std::string("decoder unavailable: ") + mpg123_plain_strerror(status));
        return nullptr;
    }
    mpg123_handle* h = handle.get();
    // Quiet (damaged input is reported once, by the caller), and every sample of the stream.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // All formats are cleared and only float32 at the listed rates is enabled, so the decoder
    // converts to float but keeps the stream's own rate and channel count.
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t numRates = 0;
    mpg123_rates(&rates, &numRates);
    for (std::size_t i = 0; i < numRates; ++i) {
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_open_feed(h) != MPG123_OK || mpg123_feed(h, bytes, count) != MPG123_OK) {
        fail(error, std::string("decoder refused the data: ") + mpg123_strerror(h));
        return nullptr;
    }

    // Stereo at 44.1 kHz (the usual case) goes straight into `out`; other formats gather in
    // `native` and are converted when the format changes or the stream ends.
    std::vector<float> out;
    std::vector<float> native;
    long rate = 0;
    int channels = 0;
    std::uint64_t outFrames = 0;
    bool tooLong = false;
    bool reserved = false;
    for (;;) {
        unsigned char* audio = nullptr;
        std::size_t got = 0;
        off_t frameNum = 0;
        const int r = mpg123_decode_frame(h, &frameNum, &audio, &got);
        if (r == MPG123_NEW_FORMAT) {
            // Samples of the previous format are converted with that format's rate and channels
            // before they are overwritten.
            if (!native.empty()) appendConverted(native, rate, channels, out);
            native.clear();
            int encoding = 0;
            mpg123_getformat(h, &rate, &channels, &encoding);
            if (channels < 1 || channels > 2 || rate <= 0 || encoding != MPG123_ENC_FLOAT_32) {
                fail(error, "unsupported audio format");
                return nullptr;
            }
            continue;
        }
        if (r != MPG123_OK) break;  // MPG123_NEED_MORE: all input used up; anything else: damage
        if (got == 0 || channels == 0) continue;
        const std::size_t n = got / sizeof(float);
        // Estimates the output frames of each decoded frame, rounded up. Example: 1152 frames at
        // 22050 Hz count as 2304, at 48000 Hz as 1059.
        outFrames += static_cast<std::uint64_t>(
            std::ceil(static_cast<double>(n / static_cast<std::size_t>(channels)) * SoundData::kSampleRate /
                      static_cast<double>(rate)));
        if (outFrames > kMaxFrames) {
            tooLong = true;
            break;
        }
        if (!reserved) {
            // Room for the whole stream as its first frame's size and bit rate predict it, so
            // that a long sound is not copied over and over while it grows.
            reserved = true;
            mpg123_frameinfo info{};
            if (mpg123_info(h, &info) == MPG123_OK && info.framesize > 0) {
                // Frames in the input are estimated as bytes over (frame size + 4) times samples
                // per frame, scaled to 44.1 kHz; 2% and 4096 frames are added and the total capped
                // at kMaxFrames.
                const double frames = static_cast<double>(count) / (info.framesize + 4.0) *
                                      static_cast<double>(mpg123_spf(h)) * SoundData::kSampleRate /
                                      static_cast<double>(rate);
                const double bounded = std::min(frames * 1.02 + 4096.0, static_cast<double>(kMaxFrames));
                if (bounded > 0.0) out.reserve(static_cast<std::size_t>(bounded) * 2);
            }
        }
        // MPG123_ENC_FLOAT_32 gives native-order floats.
        const auto* f = reinterpret_cast<const float*>(audio);
        if (rate == SoundData::kSampleRate && channels == 2) {
            out.insert(out.end(), f, f + n);
        } else {
            native.insert(native.end(), f, f + n);
        }
    }
    if (tooLong) {
        fail(error, "the decoded sound would be longer than 30 minutes");
        return nullptr;
    }
    // The last gathered run, in whatever format came last, is converted here.
    if (!native.empty()) appendConverted(native, rate, channels, out);
    if (out.empty()) {
        fail(error, "no MPEG audio frames found");
        return nullptr;
    }
    // A prediction far above what came (audio followed by other bytes) gives the room back.
    if (out.capacity() > out.size() + out.size() / 4 + 8192) out.shrink_to_fit();
    return std::make_shared<const SoundData>(std::move(out));
}

}  // namespace host::media

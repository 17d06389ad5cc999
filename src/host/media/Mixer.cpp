/*
 * Implements the voice table shared by the main thread and render(): the main thread fills a
 * slot's Owner and then publishes its Voice under the lock, while render() copies the table, mixes
 * the copy and writes progress back only into slots whose id still matches. Stopped or ended slots
 * are cleared in the table at once, but their owners wait in retired_, tagged with
 * rendersStarted_, until rendersCompleted_ reaches that number, so a render that copied raw sample
 * or stream pointers never sees them freed. update() turns ended voices into channel calls and
 * posted completion events.
 */
#include "host/media/Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/Runtime.h"
#include "host/media/Sound.h"
#include "host/media/SoundChannel.h"
#include "host/media/StreamBuffer.h"
#include "host/utils/ByteArray.h"
#include "host/utils/Endian.h"

namespace host::media {

namespace {

// A little-endian float32 from the byte array's storage; NaN and infinities become silence.
float readSample(const std::uint8_t* p) noexcept {
    std::uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    // Samples are stored little-endian, so only big-endian hosts swap the bytes.
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

Mixer::Owner::Owner() = default;
Mixer::Owner::Owner(SharedSoundData data, lang::Ref<SoundChannel> channel)
    : data(std::move(data)), channel(std::move(channel)) {}
Mixer::Owner::~Owner() = default;
Mixer::Owner::Owner(Owner&&) noexcept = default;
Mixer::Owner& Mixer::Owner::operator=(Owner&&) noexcept = default;

Mixer::Mixer(Runtime& runtime) : runtime_(runtime) {}

Mixer::~Mixer() { shutdown(); }

std::uint32_t Mixer::freeSlot() const {
    // The id is written only by this (the main) thread, so it can be read without the lock.
    for (std::uint32_t i = 0; i < kVoices; ++i) {
        if (table_[i].id == 0) return i;
    }
    return kVoices;
}

// An id keeps its slot as the remainder by kVoices (see indexOf) and a serial above it, so a
// reused slot gets a new id and the id is never 0: with 32 voices, serial 1 in slot 5 gives 37 and
// serial 2 in slot 5 gives 69.
Mixer::VoiceId Mixer::nextId(std::uint32_t index) { return nextSerial_++ * kVoices + index; }

Mixer::VoiceId Mixer::play(SharedSoundData data, std::uint64_t startFrame, std::uint32_t loops, const Gains& gains,
                           SoundChannel* channel) {
    if (!data) return 0;
    const std::uint32_t index = freeSlot();
    if (index == kVoices) return 0;
    Voice v;
    v.id = nextId(index);
    v.samples = data->samples();
    v.frames = data->frames();
    v.loopStart = startFrame;
    // The cursor is clamped to the end while loopStart keeps the raw frame; mixVoice treats a
    // loopStart at or past the end as no further loops.
    v.cursor = std::min(startFrame, v.frames);
    v.loopsLeft = loops;
    v.ended = startFrame >= v.frames;
    v.gains = gains;
    // The owner takes its reference to the samples before the voice that points into them is
    // published under the lock.
    owners_[index] = Owner(std::move(data), lang::Ref<SoundChannel>(channel));
    const std::lock_guard<std::mutex> guard(lock_);
    table_[index] = v;
    return v.id;
}

Mixer::VoiceId Mixer::playStream(Sound* source, const Gains& gains, SoundChannel* channel) {
    if (!source) return 0;
    const std::uint32_t index = freeSlot();
    if (index == kVoices) return 0;
    Owner owner;
    // Each stream voice gets its own buffer of kStreamCapacity frames, owned by the Owner; the
    // Voice holds only the raw pointer.
    owner.stream = std::make_unique<StreamBuffer>(kStreamCapacity);
    owner.source = source;
    owner.scratch = lang::make<utils::ByteArray>();
    owner.scratch->setEndian(utils::Endian::littleEndian);
    owner.channel = channel;
    Voice v;
    v.id = nextId(index);
    v.stream = owner.stream.get();
    v.gains = gains;
    owners_[index] = std::move(owner);
    const std::lock_guard<std::mutex> guard(lock_);
    table_[index] = v;
    return v.id;
}

std::optional<std::uint64_t> Mixer::stop(VoiceId voice) {
    if (voice == 0) return std::nullopt;
    const std::uint32_t index = indexOf(voice);
    // A stale id (the slot freed or reused since) fails this check, so a second stop returns none.
    if (table_[index].id != voice) return std::nullopt;
    std::uint64_t position;
    std::uint64_t epoch;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        position = table_[index].cursor;
        table_[index] = Voice{};
        // The epoch is read in the same locked step that clears the slot, so every render that
        // copied this voice has a number at most this epoch.
        epoch = rendersStarted_;
    }
    // Released later (update): the caller may be the channel that the owner holds.
    retire(index, epoch);
    return position;
}

void Mixer::setGains(VoiceId voice, const Gains& gains) {
    if (voice == 0) return;
    const std::uint32_t index = indexOf(voice);
    const std::lock_guard<std::mutex> guard(lock_);
    if (table_[index].id == voice) table_[index].gains = gains;
}

std::optional<std::uint64_t> Mixer::position(VoiceId voice) const {
    if (voice == 0) return std::nullopt;
    const std::uint32_t index = indexOf(voice);
    const std::lock_guard<std::mutex> guard(lock_);
    if (table_[index].id != voice) return std::nullopt;
    return table_[index].cursor;
}

void Mixer::shutdown() {
    // Positions are taken before the slots are cleared, so each channel can be detached at the
    // frame its voice reached.
    std::array<std::uint64_t, kVoices> positions{};
    {
        const std::lock_guard<std::mutex> guard(lock_);
        for (std::uint32_t i = 0; i < kVoices; ++i) {
            positions[i] = table_[i].cursor;
            table_[i] = Voice{};
        }
        // No output renders any more, so every retired owner counts as released.
        rendersCompleted_ = rendersStarted_;
    }
    // Moved out first: dropping an owner may end a channel or sound whose destructor comes back.
    std::vector<Retired> drop = std::move(retired_);
    retired_.clear();
    // The moved-out owners and retired list are destroyed when these locals go out of scope, after
    // the channels are detached.
    std::array<Owner, kVoices> owners = std::move(owners_);
    for (Owner& o : owners_) o = Owner{};
    for (std::uint32_t i = 0; i < kVoices; ++i) {
        // Free slots have a null channel and are skipped.
        if (owners[i].channel) owners[i].channel->detach(positions[i]);
    }
}

void Mixer::setMaster(const Gains& gains) {
    const std::lock_guard<std::mutex> guard(lock_);
    master_ = gains;
}

Gains Mixer::master() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return master_;
}

void Mixer::setPaused(bool paused) {
    const std::lock_guard<std::mutex> guard(lock_);
    paused_ = paused;
}

bool Mixer::paused() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return paused_;
}

std::uint32_t Mixer::voicesInUse() const {
    std::uint32_t n = 0;
    // Read without the lock, as freeSlot() does: only the main thread writes ids.
    for (const Voice& v : table_) n += v.id != 0 ? 1 : 0;
    return n;
}

void Mixer::retire(std::uint32_t index, std::uint64_t epoch) {
    // The slot is reusable at once, since freeSlot() checks only the table's ids; the retired
    // owner keeps the data alive meanwhile.
    retired_.push_back(Retired{std::move(owners_[index]), epoch});
    owners_[index] = Owner{};
}

void Mixer::releaseRetired() {
    std::uint64_t completed;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        completed = rendersCompleted_;
    }
    // Moved out first: dropping an owner may end a channel or sound whose destructor comes back.
    std::vector<Retired> release;
    // Released owners are destroyed with `release` when the function returns, after the loop has
    // finished with retired_.
    for (auto it = retired_.begin(); it != retired_.end();) {
        // Example: an owner retired at epoch 7 stays until a render numbered 7 or later has
        // completed.
        if (it->epoch <= completed) {
            release.push_back(std::move(*it));
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

void Mixer::update() {
    if (updating_) return;  // a "sampleData" listener that pumps the runtime
    updating_ = true;
    fillStreams();

    struct Ended {
        std::uint32_t index;
        std::uint64_t position;
    };
    // Ended voices are collected under the lock and handled after it, so the channel calls below
    // run without the lock held.
    std::array<Ended, kVoices> ended;
    std::uint32_t numEnded = 0;
    std::uint64_t epoch;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        for (std::uint32_t i = 0; i < kVoices; ++i) {
            if (table_[i].id == 0 || !table_[i].ended) continue;
            ended[numEnded++] = Ended{i, table_[i].cursor};
            table_[i] = Voice{};
        }
        epoch = rendersStarted_;
    }
    for (std::uint32_t k = 0; k < numEnded; ++k) {
        // The channel reference is copied before retire() moves the owner away, keeping the
        // channel alive for the calls below.
        const lang::Ref<SoundChannel> channel = owners_[ended[k].index].channel;
        retire(ended[k].index, epoch);
        if (channel) {
            channel->voiceEnded(ended[k].position);
            // Completion reaches listeners through the runtime's queue, on a later turn, not from
            // inside update().
            runtime_.post([channel] { channel->deliverComplete(); });
        }
    }
    releaseRetired();
    updating_ = false;
}

void Mixer::fillStreams() {
    for (std::uint32_t i = 0; i < kVoices; ++i) {
        const VoiceId id = table_[i].id;
        // Only stream voices (those with a StreamBuffer) are refilled.
        if (id == 0 || !owners_[i].stream) continue;
        // Held for the loop: a listener may stop the voice, which retires its owner.
        const lang::Ref<Sound> source = owners_[i].source;
        const lang::Ref<utils::ByteArray> data = owners_[i].scratch;
        StreamBuffer* stream = owners_[i].stream.get();  // lives on in the retired list until update
        // Keeps asking while the slot holds the same voice, the stream was not ended, it holds
        // fewer than kStreamLowWater frames and has room for a full event.
        while (table_[i].id == id && !stream->endRequested() && stream->readable() < kStreamLowWater &&
               stream->writable() >= kMaxEventFrames) {
            data->setLength(0);
            data->setPosition(0);
            // The position given to the listener is the number of frames written to the stream so
            // far.
            const bool heard = source->requestSamples(static_cast<double>(stream->written()), data);
            // A listener that stopped the voice ends the refill; its buffer lives on in the
            // retired list but gets nothing more.
            if (table_[i].id != id) break;
            // Eight bytes per frame (two float32); a trailing partial frame is dropped. Example:
            // 20000 bytes give 2500 frames, 100000 bytes give 12500, cut to 8192.
            const std::uint32_t frames = std::min<std::uint32_t>(data->length() / 8, kMaxEventFrames);
            const std::uint8_t* bytes = data->data();
            stream->write(frames, [bytes](std::uint32_t f, float& left, float& right) {
                left = readSample(bytes + std::size_t(f) * 8);
                right = readSample(bytes + std::size_t(f) * 8 + 4);
            });
            // No listener, or fewer than kMinEventFrames frames, ends the stream; frames just
            // written still play. Example: an event of 2000 frames ends it.
            if (!heard || frames < kMinEventFrames) stream->end();
        }
    }
}

void Mixer::mixVoice(Voice& v, const Gains& g, float* out, std::uint32_t frames) noexcept {
    // Applies the 2x2 gain matrix per frame and adds into `out`, so voices sum.
    const auto mix = [&g](const float* in, float* o, std::uint32_t n) {
        for (std::uint32_t k = 0; k < n; ++k) {
            const float l = in[2 * k];
            const float r = in[2 * k + 1];
            o[2 * k] += g.leftToLeft * l + g.rightToLeft * r;
            o[2 * k + 1] += g.leftToRight * l + g.rightToRight * r;
        }
    };
    if (v.stream) {
        std::uint32_t done = 0;
        // The stream may hand out its frames in several contiguous runs; `done` places each run at
        // its offset in `out`, and the cursor advances by the total consumed.
        v.cursor += v.stream->consume(frames, [&](const float* in, std::uint32_t n) {
            mix(in, out + std::size_t(done) * 2, n);
            done += n;
        });
        // A stream voice ends only once its buffer is drained, not when end() is requested.
        if (v.stream->drained()) v.ended = true;
        return;
    }
    std::uint32_t done = 0;
    while (done < frames) {
        if (v.cursor >= v.frames) {
            // Example: 1000 frames, start 200, loops 1 plays 200 to 999, then 200 to 999 once
            // more, then stops with loopsLeft 0.
            if (v.loopsLeft == 0 || v.loopStart >= v.frames) break;
            --v.loopsLeft;
            v.cursor = v.loopStart;
        }
        // Each run stops at the sound's end so the loop check above can rewind.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames - done, v.frames - v.cursor));
        mix(v.samples + v.cursor * 2, out + std::size_t(done) * 2, n);
        v.cursor += n;
        done += n;
    }
    // Ended as soon as the last frame has played, not one render later.
    if (v.cursor >= v.frames && (v.loopsLeft == 0 || v.loopStart >= v.frames)) v.ended = true;
}

void Mixer::render(float* out, std::uint32_t frames) noexcept {
    std::fill(out, out + std::size_t(frames) * 2, 0.0f);
    Gains master;
    std::uint64_t number;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // While paused the zeroed buffer is returned without a render number, so no voice moves.
        if (paused_) return;
        // The whole table is copied under the lock into the preallocated work_, so mixing needs
        // neither allocation nor the lock.
        work_ = table_;
        master = master_;
        number = ++rendersStarted_;
    }
    for (Voice& v : work_) {
        if (v.id == 0 || v.ended) continue;
        // Master gains are combined with each voice's own gains before mixing.
        mixVoice(v, Gains::combine(master, v.gains), out, frames);
    }
    for (std::size_t i = 0, n = std::size_t(frames) * 2; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    const std::lock_guard<std::mutex> guard(lock_);
    for (std::uint32_t i = 0; i < kVoices; ++i) {
        const Voice& w = work_[i];
        Voice& t = table_[i];
        if (w.id == 0 || t.id != w.id) continue;  // stopped or replaced meanwhile
        t.cursor = w.cursor;
        t.loopsLeft = w.loopsLeft;
        t.ended = w.ended;
    }
    // Every voice this render copied is now out of use, letting releaseRetired() free owners
    // retired at or before this number.
    rendersCompleted_ = number;
}

}  // namespace host::media

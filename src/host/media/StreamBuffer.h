#pragma once
// A ring of stereo frames between the thread that produces them (the main thread, from
// "sampleData" events) and the one that mixes them (the audio thread): single producer, single
// consumer, lock-free. The capacity is fixed when it is made, so neither side allocates.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace host::media {

class StreamBuffer {
public:
    explicit StreamBuffer(std::uint32_t capacityFrames) : data_(std::size_t(capacityFrames) * 2), capacity_(capacityFrames) {}
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    std::uint32_t capacity() const noexcept { return capacity_; }

    // Producer side.
    // Frames that fit in now.
    std::uint32_t writable() const noexcept {
        return capacity_ - static_cast<std::uint32_t>(written_.load(std::memory_order_relaxed) -
                                                      read_.load(std::memory_order_acquire));
    }
    // Frames written so far: the stream position of the next frame to write.
    std::uint64_t written() const noexcept { return written_.load(std::memory_order_relaxed); }
    // Appends up to writable() frames; `frame(i, left, right)` gives frame i. Returns the count.
    template <class F>
    std::uint32_t write(std::uint32_t count, F&& frame) {
        count = std::min(count, writable());
        const std::uint64_t start = written_.load(std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = static_cast<std::size_t>((start + i) % capacity_) * 2;
            frame(i, data_[at], data_[at + 1]);
        }
        written_.store(start + count, std::memory_order_release);
        return count;
    }
    // No frames will follow the ones written.
    void end() noexcept { ended_.store(true, std::memory_order_release); }
    bool endRequested() const noexcept { return ended_.load(std::memory_order_relaxed); }

    // Consumer side.
    // Frames written and not yet consumed.
    std::uint32_t readable() const noexcept {
        return static_cast<std::uint32_t>(written_.load(std::memory_order_acquire) -
                                          read_.load(std::memory_order_relaxed));
    }
    // True once the producer ended the stream and every frame was consumed.
    bool drained() const noexcept { return ended_.load(std::memory_order_acquire) && readable() == 0; }
    // Hands up to `count` frames to `segment(const float* frames, uint32_t n)` (at most two calls,
    // around the ring's end) and consumes them. Returns the count.
    template <class F>
    std::uint32_t consume(std::uint32_t count, F&& segment) {
        count = std::min(count, readable());
        std::uint64_t at = read_.load(std::memory_order_relaxed);
        std::uint32_t left = count;
        while (left > 0) {
            const auto offset = static_cast<std::uint32_t>(at % capacity_);
            const std::uint32_t n = std::min(left, capacity_ - offset);
            segment(data_.data() + std::size_t(offset) * 2, n);
            at += n;
            left -= n;
        }
        read_.store(at, std::memory_order_release);
        return count;
    }

private:
    std::vector<float> data_;
    std::uint32_t capacity_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<bool> ended_{false};
};

}  // namespace host::media

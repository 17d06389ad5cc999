#pragma once
// The back buffer a headless GPU device presented last, for screenshots and tests: premultiplied
// 0xAARRGGBB, top row first, shown at (x, y) of the stage.
//
// A present only keeps the picture on the GPU (CapturingGlPlatform copies it there); it is read
// back the first time somebody asks for its pixels, so frames that nobody looks at cost no
// read-back. Reading again without a new present gives the pixels read before.

#include <cstdint>
#include <vector>

namespace host::display {
class BitmapData;
}

namespace host::headless {

class CapturedFrame {
public:
    // Where a kept picture waits until it is read.
    class Source {
    public:
        // Reads the kept width x height picture into `pixels`.
        virtual void readKept(std::uint32_t* pixels, int width, int height) = 0;

    protected:
        ~Source() = default;
    };

    bool armed = true;  // presents are kept only while armed

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    double x() const noexcept { return x_; }
    double y() const noexcept { return y_; }
    std::uint64_t presents() const noexcept { return presents_; }    // presents kept so far
    std::uint64_t readBacks() const noexcept { return readBacks_; }  // pictures read from the GPU so far

    // The last kept picture's pixels (width() x height()), read now when they were not read
    // since it was kept; empty when nothing was kept.
    const std::vector<std::uint32_t>& pixels();
    // Copies the picture (opaque) onto `target` at its position; nothing when none was kept.
    void paint(display::BitmapData& target);

    // For the source: a new picture of width x height is kept by `source`, to be shown at (x, y).
    void kept(Source* source, int width, int height, double x, double y);
    // For the source: it goes away; the picture it still holds unread is read first.
    void release(Source* source);

private:
    std::vector<std::uint32_t> pixels_;
    Source* source_ = nullptr;  // holds the picture while it is unread
    int width_ = 0;
    int height_ = 0;
    double x_ = 0.0;
    double y_ = 0.0;
    std::uint64_t presents_ = 0;
    std::uint64_t readBacks_ = 0;
};

}  // namespace host::headless

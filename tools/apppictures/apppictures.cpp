// Draws the placeholder pictures that come with the application (the start-up loader's
// pictures and the native cursors), encodes each as PNG and writes them as one C++ source that
// the game compiles in:
//
//   km2_apppictures OUT.cpp        the source (core/AppPicturesData)
//   km2_apppictures --png DIR      the pictures as DIR/<name>.png, to look at them
//
// The pictures are flat shapes with dark outlines, drawn with 4 x 4 samples per pixel; the
// same program always gives the same bytes. Names and sizes are the ones the game looks up:
// the loader's pictures are in the loader's picture pixels (it is scaled as a whole), the
// cursors are sized around their hot spots (set 1 normal, set 2 large, names ending in "B").

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    double r, g, b, a;
};

// A picture of straight RGBA values 0..1; shapes are composited over it.
class Picture {
public:
    Picture(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Fills the points where `inside(x, y)` holds, sampled 4 x 4 per pixel.
    void fill(const std::function<bool(double, double)>& inside, std::uint32_t rgb, double alpha = 1.0) {
        const Rgba c{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
                    }
                }
                if (hits) over(px_[static_cast<std::size_t>(y) * w_ + x], c, hits / 16.0);
            }
        }
    }

    std::vector<std::uint8_t> png() const {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(px_.size() * 4);
        for (const Rgba& p : px_) {
            for (double v : {p.r, p.g, p.b, p.a}) rgba.push_back(static_cast<std::uint8_t>(std::lround(v * 255.0)));
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w_);
        image.height = static_cast<png_uint_32>(h_);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
            throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
        }
        std::vector<std::uint8_t> out(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
            throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
        }
        out.resize(size);
        return out;
    }

private:
    static void over(Rgba& d, const Rgba& s, double coverage) {
        const double a = s.a * coverage;
        const double outA = a + d.a * (1.0 - a);
        if (outA <= 0.0) return;
        d.r = (s.r * a + d.r * d.a * (1.0 - a)) / outA;
        d.g = (s.g * a + d.g * d.a * (1.0 - a)) / outA;
        d.b = (s.b * a + d.b * d.a * (1.0 - a)) / outA;
        d.a = outA;
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- shapes (each a point test) ----

std::function<bool(double, double)> ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

std::function<bool(double, double)> roundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// A convex polygon, points in either turning direction.
std::function<bool(double, double)> polygon(std::vector<std::pair<double, double>> pts) {
    return [pts = std::move(pts)](double x, double y) {
        int sign = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto [ax, ay] = pts[i];
            const auto [bx, by] = pts[(i + 1) % pts.size()];
            const double c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
            if (s == 0) continue;
            if (sign == 0) sign = s;
            else if (s != sign) return false;
        }
        return true;
    };
}

// The shape grown by `by` pixels (for outlines): inside when any of 8 neighbours is.
std::function<bool(double, double)> grown(std::function<bool(double, double)> f, double by) {
    return [f = std::move(f), by](double x, double y) {
        if (f(x, y)) return true;
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4.0;
            if (f(x + by * std::cos(a), y + by * std::sin(a))) return true;
        }
        return false;
    };
}

void outlined(Picture& p, const std::function<bool(double, double)>& shape, std::uint32_t rgb, double outline) {
    p.fill(grown(shape, outline), 0x202020);
    p.fill(shape, rgb);
}

// ---- the loader ----

// One frame of the mushroom: the cap bobs and squashes with the phase.
Picture mushroomFrame(int frame) {
    const double phase = (frame - 1) * 2.0 * kPi / 8.0;
    Picture p(96, 112);
    const double squash = std::sin(phase);
    const double capRx = 40 + 4 * squash, capRy = 26 - 4 * squash;
    const double capY = 44 - 6 * std::cos(phase);
    outlined(p, roundRect(34, capY, 62, 106, 10), 0xEFE3C8, 2.5);  // stem
    outlined(p, [=](double x, double y) { return y <= capY + 8 && ellipse(48, capY + 8, capRx, capRy + 8)(x, y); },
             0xC0392B, 2.5);  // cap
    for (auto [dx, dy, r] : {std::tuple{-18.0, -4.0, 6.0}, {4.0, -16.0, 5.0}, {22.0, -2.0, 4.5}, {-2.0, -2.0, 3.5}}) {
        p.fill(ellipse(48 + dx, capY + 8 + dy, r, r * 0.8), 0xFFFFFF);
    }
    p.fill(ellipse(42, 84, 3, 4), 0x202020);  // eyes
    p.fill(ellipse(54, 84, 3, 4), 0x202020);
    return p;
}

// The progress bar: the empty base, or the full fill that the mask reveals from the left.
Picture bar(bool full, std::uint32_t fillRgb) {
    Picture p(264, 48);
    outlined(p, roundRect(4, 10, 260, 38, 14), full ? fillRgb : 0x5A5A5A, 3);
    if (full) {
        for (int i = 0; i < 6; ++i) p.fill(roundRect(18 + i * 40.0, 18, 38 + i * 40.0, 24, 3), 0xFFFFFF, 0.55);
    }
    return p;
}

Picture logo(bool second) {
    Picture p(512, 128);
    outlined(p, roundRect(8, 8, 504, 120, 28), second ? 0x2E86C1 : 0x27AE60, 4);
    for (int i = 0; i < 8; ++i) p.fill(ellipse(64 + i * 55.0, 64, 18, 24), 0xFFFFFF, 0.8);
    return p;
}

// ---- the cursors ----

// A pointing hand: the finger tip at the hot spot.
Picture hand(bool large, bool pressed) {
    const double s = large ? 1.4 : 1.0;
    const double hx = large ? 12 : 8, hy = large ? 11 : 8;
    Picture p(large ? 32 : 24, large ? 32 : 24);
    const std::uint32_t skin = pressed ? 0xD9A066 : 0xFFE0B0;
    auto finger = roundRect(hx - 2.5 * s, hy - 1, hx + 2.5 * s, hy + 9 * s, 2.5 * s);
    auto palm = roundRect(hx - 3 * s, hy + 6 * s, hx + 11 * s, hy + 14 * s, 3.5 * s);
    auto both = [=](double x, double y) { return finger(x, y) || palm(x, y); };
    outlined(p, both, skin, 1.2);
    if (pressed) p.fill(ellipse(hx, hy, 2 * s, 2 * s), 0xFFFFFF, 0.9);
    return p;
}

Picture crosshair(bool large) {
    const double hx = large ? 14 : 8, hy = large ? 15 : 9;
    Picture p(large ? 29 : 17, large ? 31 : 19);
    const double arm = large ? 12 : 7, t = large ? 1.6 : 1.1;
    auto cross = [=](double x, double y) {
        return (std::fabs(x - hx - 0.5) <= t && std::fabs(y - hy - 0.5) <= arm) ||
               (std::fabs(y - hy - 0.5) <= t && std::fabs(x - hx - 0.5) <= arm);
    };
    outlined(p, cross, 0xFFFFFF, 1.0);
    return p;
}

// Two feet stepping: frame 1..13 moves them through one stride.
Picture feet(bool large, int frame) {
    const double hx = large ? 17 : 14, hy = large ? 17 : 18;
    Picture p(large ? 34 : 28, large ? 34 : 36);
    const double s = large ? 1.15 : 1.0;
    const double step = std::sin((frame - 1) * 2.0 * kPi / 12.0) * 4 * s;
    outlined(p, ellipse(hx - 5 * s, hy + step, 3.6 * s, 6.5 * s), 0x8E5B3A, 1.2);
    outlined(p, ellipse(hx + 5 * s, hy - step, 3.6 * s, 6.5 * s), 0x8E5B3A, 1.2);
    return p;
}

// An arrow pointing away from its centre (the hot spot).
Picture arrow(bool large, double angle) {
    const double c = large ? 16 : 11, r = large ? 13 : 9;
    Picture p(large ? 32 : 22, large ? 32 : 22);
    auto at = [=](double a, double d) { return std::pair{c + d * std::cos(angle + a), c + d * std::sin(angle + a)}; };
    auto head = polygon({at(0, r), at(2.3, r * 0.8), at(-2.3, r * 0.8)});
    const double cs = std::cos(angle), sn = std::sin(angle);
    auto shaft = [=](double x, double y) {
        const double u = (x - c) * cs + (y - c) * sn, v = -(x - c) * sn + (y - c) * cs;
        return u >= -r && u <= 0 && std::fabs(v) <= r * 0.22;
    };
    outlined(p, [=](double x, double y) { return head(x, y) || shaft(x, y); }, 0xFFFFFF, 1.2);
    return p;
}

struct Named {
    std::string name;
    Picture picture;
};

std::vector<Named> allPictures() {
    std::vector<Named> out;
    out.push_back({"0A_png", bar(false, 0)});
    out.push_back({"0B_png", bar(true, 0xF39C12)});
    for (int i = 1; i <= 8; ++i) out.push_back({std::to_string(i) + "_png", mushroomFrame(i)});
    out.push_back({"loaderA_png", logo(false)});
    out.push_back({"loaderB_png", logo(true)});
    out.push_back({"0A-china_png", bar(false, 0)});
    out.push_back({"0B-china_png", bar(true, 0xE74C3C)});
    for (bool large : {false, true}) {
        const std::string b = large ? "B" : "";
        out.push_back({"packa" + b + "_png", hand(large, false)});
        out.push_back({"packa_klik" + b + "_png", hand(large, true)});
        out.push_back({"krizek" + b + "_png", crosshair(large)});
        for (int i = 1; i <= 13; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "nozky%04d%s_png", i, b.c_str());
            out.push_back({name, feet(large, i)});
        }
        out.push_back({"up" + b + "_png", arrow(large, -kPi / 2)});
        out.push_back({"down" + b + "_png", arrow(large, kPi / 2)});
        out.push_back({"right" + b + "_png", arrow(large, 0)});
        out.push_back({"left" + b + "_png", arrow(large, kPi)});
    }
    return out;
}

void writeSource(const std::string& path) {
    std::string text =
        "// Generated by tools/apppictures (km2_apppictures): the placeholder pictures that come with the\n"
        "// application, as PNG files. Do not edit.\n\n"
        "#include \"core/AppPictures.h\"\n\nnamespace core {\n\nnamespace {\n\n";
    const auto pictures = allPictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto bytes = pictures[i].picture.png();
        text += "const std::uint8_t kPicture" + std::to_string(i) + "[] = {";
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            if (k % 20 == 0) text += "\n   ";
            text += ' ';
            text += std::to_string(bytes[k]);
            text += ',';
        }
        text += "\n};\n";
    }
    text += "\nconst AppPictures::Entry kEntries[] = {\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string n = std::to_string(i);
        text += "    {\"" + pictures[i].name + "\", kPicture" + n + ", sizeof kPicture" + n + "},\n";
    }
    text += "};\n\n}  // namespace\n\nstd::span<const AppPictures::Entry> AppPictures::all() {\n    return kEntries;\n}\n\n}"
            "  // namespace core\n";
    // Written only when it changed, so that the game is not rebuilt for nothing.
    std::ifstream old(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before == text) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void writePngs(const std::string& dir) {
    for (const auto& [name, picture] : allPictures()) {
        const auto bytes = picture.png();
        const std::string file = dir + "/" + name.substr(0, name.size() - 4) + ".png";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--png") {
            writePngs(argv[2]);
        } else if (argc == 2) {
            writeSource(argv[1]);
        } else {
            std::cerr << "usage: km2_apppictures OUT.cpp | --png DIR\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "km2_apppictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

/*
 * Turns one level description into its four packs. A single-use Builder first reserves timeline
 * ids for every described timeline, so a step can place a timeline declared later. It then writes
 * each timeline's byte code into a shared block. The pic and title steps add one-frame timelines
 * that take ids from the same counter. They also register swatches and labels with the Art atlas,
 * which is packed only after every image, picture, card and star dot is registered. The texture,
 * atlas, string pool, timeline block, sounds and star data then go into the packs in a fixed
 * order.
 */
#include "levelgen/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "levelgen/Art.h"
#include "levelgen/Audio.h"
#include "lvl/LevelWriter.h"
#include "lvl/TimelineWriter.h"

namespace levelgen {

// The shared level takes the low end of each table (images, timelines, sounds, strings), and every
// other level takes ids above it. For example, images are 1..1299 against 1300..12383, so a level
// loaded next to the shared one never reuses its ids.
IdRanges idRangesFor(const std::string& level) {
    if (level == kSharedLevel) return {{1, 1299}, {1, 599}, {1, 399}, {1, 31}};
    return {{1300, 12383}, {600, 2967}, {400, 892}, {32, 254}};
}

namespace {

// The star field turns about the middle of a 3000 x 3000 tile; 3 x 3 tiles round it reach past
// every corner of the window (the field is drawn behind the whole stage, with the side bars hidden,
// on shapes from tall portrait to ultra-wide), at any turn.
constexpr float kStarTile = 3000;
// The tiles run from -1 to +1 on each axis round the middle tile.
constexpr int kStarTilesPerSide = 3;
// 3 x 3 x 360 = 3240 stars and 12960 vertices, which keeps every u16 index in range.
constexpr int kStarsPerTile = 360;
// The frame of every title card: light, so that a card reads on dark and on bright art alike.
constexpr std::uint32_t kTitleFrame = 0xe8dfc0;

// Six lowercase digits, filled from the lowest nibble at the right; bits above 24 are dropped. For
// example, 0x00ff08 gives "00ff08". This gives each backdrop colour its own swatch name.
std::string hex(std::uint32_t rgb) {
    static const char digits[] = "0123456789abcdef";
    std::string out(6, '0');
    for (int i = 5; i >= 0; --i, rgb >>= 4) out[static_cast<std::size_t>(i)] = digits[rgb & 0xf];
    return out;
}

// Built for one build() call per instance; it holds a reference to the description, which must
// outlive it.
class Builder {
public:
    // The initialisers read ranges_, which works only because ranges_ is declared before art_ and
    // nextTimeline_; reordering those fields would read it uninitialised.
    explicit Builder(const LevelDesc& desc)
        : desc_(desc), ranges_(idRangesFor(desc.level)),
          art_(static_cast<std::uint16_t>(ranges_.images.first), static_cast<std::uint16_t>(ranges_.images.last)),
          nextTimeline_(ranges_.timelines.first) {}

    LevelPacks build() {
        // Every id is reserved before any timeline is built, so place and named steps resolve in
        // any order. With three timelines in the shared level, they get 1, 2 and 3, and the first
        // picture timeline gets 4.
        for (const TimelineDesc& t : desc_.timelines) timelineIds_[t.name] = takeTimelineId(t.line);
        // Building a timeline may add picture and card timelines to the block and register
        // swatches with art_, so this must run before art_.pack().
        for (const TimelineDesc& t : desc_.timelines) block_.object(timelineIds_[t.name], timeline(t));
        for (const TimelineDesc& t : desc_.timelines)
            if (t.name[0] != '_') block_.name(static_cast<std::uint16_t>(timelineIds_[t.name]), t.name);
        for (const auto& [number, name] : desc_.groups) {
            block_.soundGroup(static_cast<std::uint8_t>(number), name);
            str(name, 0);
        }

        for (const ImageDesc& image : desc_.images) {
            // When the name has no '/', rfind returns npos, and npos + 1 wraps to 0, so the whole
            // name is the leaf.
            const std::string leaf = image.name.substr(image.name.rfind('/') + 1);
            imageNames_.emplace_back(desc_.level + "/" + image.name,
                                    static_cast<std::int16_t>(art_.tile(leaf, image.width, image.height, image.rgb)));
        }
        // Stays 0 without stars; it is read only when stars are on.
        std::uint16_t dot = 0;
        if (desc_.stars) {
            dot = art_.dot();
            imageNames_.emplace_back(desc_.level + "/Hvezdy/H0", static_cast<std::int16_t>(dot));
        }
        // Packing must follow every registration (images, the dot, pictures and title cards);
        // png(), region() and atlasDefinitions() below depend on it.
        art_.pack();

        LevelPacks out;
        out.level = desc_.level;
        const std::string& L = desc_.level;
        const std::string texture = L + "/Palette";

        lvl::LevelWriter rgbaA;
        rgbaA.useLevel(L).textureData(texture, 0, art_.png());
        if (!imageNames_.empty()) rgbaA.imageNames(imageNames_);
        // The key takes the form "rgba/Logo_A" for level Logo.
        out.packs["rgba/" + L + "_A"] = std::move(rgbaA.end().bytes());

        lvl::LevelWriter rgbaB;
        rgbaB.useLevel(L).packedAssets(texture, art_.atlasDefinitions());
        out.packs["rgba/" + L + "_B"] = std::move(rgbaB.end().bytes());

        lvl::LevelWriter a;
        a.useLevel(L);
        std::vector<std::pair<std::int16_t, std::string>> pool;
        // strings_ is ordered by text; the pool is re-sorted by index so it is written in id
        // order.
        for (const auto& [text, index] : strings_) pool.emplace_back(static_cast<std::int16_t>(index), text);
        std::sort(pool.begin(), pool.end());
        if (!pool.empty()) a.stringPool(pool);
        a.timelineData(block_);
        // Sounds take consecutive ids in description order from the start of the range.
        std::uint32_t soundId = ranges_.sounds.first;
        for (const SoundDesc& s : desc_.sounds) {
            // Checked before each id is used. The non-shared range 400..892 allows 493 sounds, and
            // the 494th fails.
            if (soundId > ranges_.sounds.last) fail(s.line, "too many sounds for the level's id range");
            a.defineSound(s.name, static_cast<std::int16_t>(soundId++), encodeSound(L + "/" + s.name, s.kind, s.ms, s.hz));
        }
        // Uses the dot's atlas region, which is known only after pack().
        if (desc_.stars) starField(a, art_.region(dot));
        out.packs[L + "_A"] = std::move(a.end().bytes());

        lvl::LevelWriter b;
        // This pack carries only the level selection.
        out.packs[L + "_B"] = std::move(b.useLevel(L).end().bytes());

        out.images = art_.imageCount();
        // The count includes the picture and title-card timelines, because they draw from the same
        // counter.
        out.timelines = nextTimeline_ - ranges_.timelines.first;
        out.sounds = soundId - ranges_.sounds.first;
        out.strings = strings_.size();
        return out;
    }

private:
    // Throws "file:line: what". Being noreturn lets value-returning callers end in fail() without
    // a return.
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw DescriptionError(desc_.file + ":" + std::to_string(line) + ": " + what);
    }

    // Checks, then post-increments. In the shared range 1..599, the 599th timeline gets 599 and
    // the next one fails.
    std::uint32_t takeTimelineId(int line) {
        if (nextTimeline_ > ranges_.timelines.last) fail(line, "too many timelines for the level's id range");
        return nextTimeline_++;
    }

    // Equal texts share one index. A new text gets the range start plus the number already pooled,
    // so in the shared level the third distinct text gets 3. The non-shared range 32..254 allows
    // 223 texts, all of which fit in a byte.
    std::uint8_t str(const std::string& text, int line) {
        const auto it = strings_.find(text);
        if (it != strings_.end()) return it->second;
        const std::uint32_t index = ranges_.strings.first + static_cast<std::uint32_t>(strings_.size());
        if (index > ranges_.strings.last) fail(line, "too many labels and names for the string pool");
        return strings_[text] = static_cast<std::uint8_t>(index);
    }

    // Only timelines of this level's own description are found.
    std::uint16_t timelineId(const std::string& name, int line) const {
        const auto it = timelineIds_.find(name);
        if (it == timelineIds_.end()) fail(line, "no timeline " + name + " in this level");
        return static_cast<std::uint16_t>(it->second);
    }

    // The whole text must parse: "12px" stops after 2 characters and fails. Errors thrown by stof
    // are caught and reported as the same description error.
    float num(const std::string& text, int line) const {
        try {
            std::size_t used = 0;
            const float v = std::stof(text, &used);
            if (used == text.size()) return v;
        } catch (const std::exception&) {
        }
        fail(line, "not a number: " + text);
    }

    // Only whole numbers 0..65535 are accepted; "2.5", "-1" and "70000" fail.
    std::uint16_t depth(const std::string& text, int line) const {
        const float d = num(text, line);
        if (d < 0 || d > 65535 || d != std::floor(d)) fail(line, "not a depth: " + text);
        return static_cast<std::uint16_t>(d);
    }

    // Fewer than two arguments from `from` onward give a default At; "move 3" moves depth 3 with a
    // default At.
    lvl::At at(const std::vector<std::string>& args, std::size_t from, int line) const {
        if (args.size() < from + 2) return {};
        return lvl::At(num(args[from], line), num(args[from + 1], line));
    }

    // A one-frame picture: a darker frame, the colour, and the text when there is room.
    std::uint16_t picture(const std::string& text, float x, float y, float w, float h, std::uint32_t rgb, int line) {
        // The same text, rectangle and colour reuse one timeline instead of adding a new one.
        const auto key = std::make_tuple(text, x, y, w, h, rgb);
        const auto it = pictures_.find(key);
        if (it != pictures_.end()) return it->second;
        // The border is the smallest of 4, w/4 and h/4; a 10 x 40 picture gets 2.5.
        const float border = std::min({4.0f, w / 4, h / 4});
        lvl::TimelineWriter t;
        // Shifting right by one halves each channel, and the mask clears the bit that slides in
        // from the next channel. For example, 0x80ff40 gives 0x407f20.
        const std::uint16_t edge = art_.swatch(((rgb >> 1) & 0x7f7f7f));
        // Swatches are scaled by size / 4 here, the same rule that box and backdrop use.
        t.place(edge, 0, lvl::At(x, y).scale(w / 4, h / 4));
        t.place(art_.swatch(rgb), 1, lvl::At(x + border, y + border).scale((w - 2 * border) / 4, (h - 2 * border) / 4));
        const Art::Label label = art_.label(text, inkOn(rgb));
        // Leaves 3 units of margin on each side and 2 above and below. For a 100 x 30 picture with
        // a 40 x 10 label: (100-8-6)/40 = 2.15 and (30-8-4)/10 = 1.8, so the scale is 1.8.
        const float room = std::min((w - 2 * border - 6) / static_cast<float>(label.width),
                                    (h - 2 * border - 4) / static_cast<float>(label.height));
        const float scale = std::min(2.0f, room);
        // Below 0.2 the text is left out; the frame and colour still show.
        if (scale >= 0.2f) t.place(label.id, 2, lvl::At(x + border + 3, y + border + 2).scale(scale, scale));
        t.showFrame().end();
        // The id is taken after the byte code is written, so picture ids always follow those of
        // the described timelines.
        const auto id = static_cast<std::uint16_t>(takeTimelineId(line));
        block_.object(id, t.bytes());
        return pictures_[key] = id;
    }

    // A picture that the image table names, so that a reader of the packs can tell it apart.
    std::uint16_t namedSwatch(const std::string& name, std::uint32_t rgb) {
        // Adds the name to the image table once, however many times the same named swatch is used.
        const std::uint16_t id = art_.ownSwatch(name, rgb);
        const std::string full = desc_.level + "/" + name;
        if (std::none_of(imageNames_.begin(), imageNames_.end(), [&](const auto& n) { return n.first == full; }))
            imageNames_.emplace_back(full, static_cast<std::int16_t>(id));
        return id;
    }

    // A one-frame title card: the light frame, the colour and the text centred, as large as fits
    // (at most twice the label size).
    std::uint16_t titleCard(const std::string& text, float x, float y, float w, float h, std::uint32_t rgb, int line) {
        // The "title:" prefix keeps a title card apart from a pic with the same text, rectangle
        // and colour.
        const auto key = std::make_tuple("title:" + text, x, y, w, h, rgb);
        const auto it = pictures_.find(key);
        if (it != pictures_.end()) return it->second;
        const float border = std::min({4.0f, w / 4, h / 4});
        lvl::TimelineWriter t;
        // Every card of the level shares one frame swatch, listed in the image table as "Titulek".
        t.place(namedSwatch("Titulek", kTitleFrame), 0, lvl::At(x, y).scale(w / 4, h / 4));
        t.place(art_.swatch(rgb), 1, lvl::At(x + border, y + border).scale((w - 2 * border) / 4, (h - 2 * border) / 4));
        const Art::Label label = art_.label(text, inkOn(rgb));
        // The horizontal margin is 8 here against 6 for pictures. Unlike a picture, a card fails
        // below half size rather than dropping its text.
        const float room = std::min((w - 2 * border - 8) / static_cast<float>(label.width),
                                    (h - 2 * border - 4) / static_cast<float>(label.height));
        const float scale = std::min(2.0f, room);
        if (scale < 0.5f) fail(line, "the title card is too small for its text: " + text);
        // The label is centred. For example, w = 200, scale 2 and a label width of 50 put it at x
        // + 50.
        t.place(label.id, 2,
                lvl::At(x + (w - scale * static_cast<float>(label.width)) / 2,
                        y + (h - scale * static_cast<float>(label.height)) / 2)
                    .scale(scale, scale));
        t.showFrame().end();
        const auto id = static_cast<std::uint16_t>(takeTimelineId(line));
        block_.object(id, t.bytes());
        return pictures_[key] = id;
    }

    // The fps is written only when positive. Each listed frame is closed by showFrame(), and a
    // timeline with no frames still gets one frame.
    std::vector<std::uint8_t> timeline(const TimelineDesc& desc) {
        lvl::TimelineWriter t;
        if (desc.fps > 0) t.fps(static_cast<std::uint8_t>(desc.fps));
        for (const std::vector<Step>& frame : desc.frames) {
            for (const Step& s : frame) step(t, s);
            t.showFrame();
        }
        if (desc.frames.empty()) t.showFrame();
        t.end();
        return t.bytes();
    }

    // Arguments are positional. The forms are: pic DEPTH TEXT X Y W H [COLOR], box DEPTH X Y W H
    // COLOR, backdrop DEPTH X Y W H COLOR [ALPHA], title DEPTH TEXT X Y W H COLOR, text DEPTH TEXT
    // [X Y], place DEPTH TIMELINE [X Y] and named DEPTH NAME TIMELINE [X Y].
    void step(lvl::TimelineWriter& t, const Step& s) {
        const auto& a = s.args;
        const int line = s.line;
        if (s.op == "callback") {
            t.labelCallback();
        } else if (s.op == "stop") {
            t.stop();
        } else if (s.op == "show") {
            t.show();
        } else if (s.op == "hide") {
            t.hide();
        } else if (s.op == "touchable") {
            t.touchable();
        } else if (s.op == "label") {
            // The label text goes through the string pool and takes a pool index.
            t.label(str(a[0], line));
        } else if (s.op == "remove") {
            t.remove(depth(a[0], line));
        } else if (s.op == "move") {
            t.move(depth(a[0], line), at(a, 1, line));
        } else if (s.op == "pic") {
            // Without an explicit colour, the colour is derived from the picture's text by
            // colorOf.
            const std::uint32_t rgb =
                a.size() > 6 ? parseColor(a[6], desc_.file + ":" + std::to_string(line) + ": ") : colorOf(a[1]);
            const float w = num(a[4], line), h = num(a[5], line);
            // Written as a negation so that a NaN size also fails.
            if (!(w > 0 && h > 0)) fail(line, "a picture needs a size");
            t.placeTimeline(picture(a[1], num(a[2], line), num(a[3], line), w, h, rgb, line), depth(a[0], line));
        } else if (s.op == "box") {
            const std::uint32_t rgb = parseColor(a[5], desc_.file + ":" + std::to_string(line) + ": ");
            t.place(art_.swatch(rgb), depth(a[0], line),
                    lvl::At(num(a[1], line), num(a[2], line)).scale(num(a[3], line) / 4, num(a[4], line) / 4));
        } else if (s.op == "backdrop") {
            const std::uint32_t rgb = parseColor(a[5], desc_.file + ":" + std::to_string(line) + ": ");
            lvl::At at = lvl::At(num(a[1], line), num(a[2], line)).scale(num(a[3], line) / 4, num(a[4], line) / 4);
            if (a.size() > 6) {
                const float alpha = num(a[6], line);
                if (!(alpha > 0 && alpha <= 1)) fail(line, "a backdrop's alpha is above 0 and at most 1");
                // An alpha of exactly 1 writes no alpha. For example, 0.5 becomes lround(127.5) =
                // 128.
                if (alpha < 1) at.withAlpha(static_cast<std::uint8_t>(std::lround(alpha * 255)));
            }
            // One named swatch per colour, for example "Pozadi/ff0000" for 0xff0000; every
            // backdrop of that colour reuses it.
            t.place(namedSwatch("Pozadi/" + hex(rgb), rgb), depth(a[0], line), at);
        } else if (s.op == "title") {
            const float w = num(a[4], line), h = num(a[5], line);
            if (!(w > 0 && h > 0)) fail(line, "a title card needs a size");
            t.placeTimeline(titleCard(a[1], num(a[2], line), num(a[3], line), w, h,
                                      parseColor(a[6], desc_.file + ":" + std::to_string(line) + ": "), line),
                            depth(a[0], line));
        } else if (s.op == "text") {
            t.place(art_.label(a[1], 0xffffff).id, depth(a[0], line), at(a, 2, line));
        } else if (s.op == "place") {
            // Three arguments means X was given without Y. Two or four arguments are accepted.
            if (a.size() == 3) fail(line, "place DEPTH TIMELINE [X Y]");
            t.placeTimeline(timelineId(a[1], line), depth(a[0], line), at(a, 2, line));
        } else if (s.op == "named") {
            if (a.size() == 4) fail(line, "named DEPTH NAME TIMELINE [X Y]");
            // The instance name goes into the string pool, and the placed object is marked as a
            // timeline.
            t.placeNamed(str(a[1], line), timelineId(a[2], line), depth(a[0], line), at(a, 3, line), lvl::Kind::Timeline);
        } else {
            fail(line, "unknown step " + s.op);
        }
    }

    // The star field: small quads spread over 3 x 3 tiles of 3000 x 3000 points centred on the
    // field's middle tile, each star running down its own column of its tile from yFrom to yTo (so
    // every tile has its share of stars at every moment); texture coordinates address the whole
    // texture.
    void starField(lvl::LevelWriter& a, const Art::Region& dot) const {
        // A fixed seed makes the star data the same bytes on every run.
        std::mt19937 random(20240611u);
        // random() / max lies in [0, 1] with both ends included, so a value can reach hi.
        auto uniform = [&](double lo, double hi) {
            return lo + (hi - lo) * (static_cast<double>(random()) / static_cast<double>(std::mt19937::max()));
        };
        // The dot's atlas rectangle is turned into texture coordinates by dividing by the atlas
        // size.
        const float u0 = static_cast<float>(dot.x) / static_cast<float>(art_.width());
        const float v0 = static_cast<float>(dot.y) / static_cast<float>(art_.height());
        const float u1 = static_cast<float>(dot.x + dot.width) / static_cast<float>(art_.width());
        const float v1 = static_cast<float>(dot.y + dot.height) / static_cast<float>(art_.height());
        lvl::ByteWriter vb, ib;
        // first = -1, so tile origins lie at -3000, 0 and 3000 on each axis.
        const int first = -(kStarTilesPerSide / 2);
        const int stars = kStarTilesPerSide * kStarTilesPerSide * kStarsPerTile;
        for (int i = 0; i < stars; ++i) {
            // Stars fill the tiles row by row. For i = 1000, tile = 2, so left = (-1 + 2) * 3000 =
            // 3000 and top = -3000.
            const int tile = i / kStarsPerTile;
            const float left = static_cast<float>(first + tile % kStarTilesPerSide) * kStarTile;
            const float top = static_cast<float>(first + tile / kStarTilesPerSide) * kStarTile;
            const auto x = left + static_cast<float>(uniform(0, kStarTile));
            const auto size = static_cast<float>(uniform(4, 14));
            const auto phase = static_cast<float>(uniform(0, 1));
            const auto rate = static_cast<float>(uniform(0.4, 1.6));
            // Each corner holds an x offset, a y offset, u and v.
            const float corners[4][4] = {{0, 0, u0, v0}, {size, 0, u1, v0}, {size, size, u1, v1}, {0, size, u0, v1}};
            for (const auto& c : corners) {
                // Each vertex is 8 floats: x, the y offset, u, v, yFrom, yTo, phase and rate.
                vb.f32(x + c[0]).f32(c[1]);
                vb.f32(c[2]).f32(c[3]);
                // The star starts wholly above its tile and ends wholly below it. With size 10 and
                // top 0, the upper corners run from -10 to 3000 and the lower ones from 0 to 3010.
                vb.f32(top + c[1] - size).f32(top + kStarTile + c[1]);
                vb.f32(phase).f32(rate);
            }
            // The largest base is 3239 * 4 = 12956, which fits in u16.
            const auto base = static_cast<std::uint16_t>(i * 4);
            // Two triangles, 0-1-2 and 0-2-3, make each quad.
            for (int k : {0, 1, 2, 0, 2, 3}) ib.u16(static_cast<std::uint16_t>(base + k));
        }
        // The vertex and index buffers are stored as raw data under these names.
        a.defineSoundRAW("HvezdyVB", vb.bytes());
        a.defineSoundRAW("HvezdyIB", ib.bytes());
    }

    const LevelDesc& desc_;
    IdRanges ranges_;
    Art art_;
    // The next free timeline id, shared by described timelines, pictures and title cards.
    std::uint32_t nextTimeline_;
    lvl::TimelineBlock block_;
    std::map<std::string, std::uint32_t> timelineIds_;
    // Text to string-pool index; an equal text is pooled once.
    std::map<std::string, std::uint8_t> strings_;
    // Cache of picture and title-card timelines by text, rectangle and colour.
    std::map<std::tuple<std::string, float, float, float, float, std::uint32_t>, std::uint16_t> pictures_;
    // Image-table entries with names that include the level prefix.
    std::vector<std::pair<std::string, std::int16_t>> imageNames_;
};

}  // namespace

// A fresh Builder per call, so no ids, strings or atlas state carry over between levels.
LevelPacks buildLevel(const LevelDesc& desc) { return Builder(desc).build(); }

}  // namespace levelgen

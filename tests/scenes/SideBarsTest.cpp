// The black frame round the artwork, on the synthetic level set: the shared bars cover everything
// of the stage outside the 1700 x 1200 artwork and nothing inside it, and the corner images hang
// inwards from its corners, for every window shape, after resizes, in and out of full screen and
// wherever the camera goes; drawn with OpenGL, the stage is black, the margins are black, the
// artwork's edges show what the level draws there, the stage's outermost pixels show what lies
// there, the closed menu shows nothing but its star, and the scene's title card shows.
// The space phases hide the frame (the logo, the intro's flights, the asteroid's flight, the
// ending until the arrival home): there the star field reaches every corner of the window, and
// the pictures show stars beyond the artwork and no edge of a sky at its border.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Kelpmoor2.h"
#include "core/Assets.h"
#include "core/Global.h"
#include "display/Hvezdy.h"
#include "display/ISensor.h"
#include "display/TimelineMemoryBlock.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/utils/memory/Memory.h"
#include "gui/Hvezda.h"
#include "gui/Menu.h"
#include "host/display/BitmapData.h"
#include "host/display/PngWriter.h"
#include "host/display/Stage.h"
#include "host/geom/Point.h"
#include "host/geom/Rectangle.h"
#include "levelgen/Art.h"
#include "levelgen/Description.h"
#include "scenes/Scene.h"
#include "support/Cells.h"
#include "support/Playthrough.h"

namespace {

using core::Global;
using host::display::BitmapData;
using host::geom::Rectangle;
using scenes::Scene;

// The window shapes a player may give the game. Pictures are drawn at these sizes; the geometry
// also at two and a half times them.
struct Shape {
    const char* name;
    int width, height;
};
const std::vector<Shape> kShapes = {
    {"4:3", 480, 360},    {"16:10", 512, 320},  {"16:9", 640, 360},
    {"2:1", 600, 300},    {"square", 400, 400}, {"portrait", 300, 520},
};
// The display that full screen fills.
constexpr int kDisplayWidth = 1920, kDisplayHeight = 1080;

std::string describe(const Rectangle& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ") - (" << r.right() << ", " << r.bottom() << ")";
    return s.str();
}

Rectangle onStage(engine::display::DisplayObject& object) {
    return object.getBounds(object.stage());
}

// The menu's star on the stage (empty when there is no menu): it lies over the stage's top right
// corner, margin or not.
Rectangle menuStar() {
    if (!Global::instance().guiMenu || !Global::instance().guiMenu->btnHvezda) return Rectangle();
    return onStage(*Global::instance().guiMenu->btnHvezda);
}

// The four corner images on the stage.
std::vector<Rectangle> cornersOnStage() {
    std::vector<Rectangle> corners;
    for (auto* corner : {Scene::sRohTL.get(), Scene::sRohTR.get(), Scene::sRohBL.get(), Scene::sRohBR.get()}) {
        corners.push_back(onStage(*corner));
    }
    return corners;
}

class SideBars : public km2test::Playthrough {
protected:
    void resize(int width, int height) {
        runtime.stage().setStageSize(width, height);
        advance(1 / 60.0);
    }

    // The artwork on the stage: the background sensor spans it in the scene's main layer.
    Rectangle artwork() {
        display::ISensor* bg = Global::instance().getSensor("BG");
        EXPECT_TRUE(bg) << "no background sensor";
        return bg ? onStage(bg->sensorObject()) : Rectangle();
    }

    // The bars cover exactly the stage outside the artwork, and the corners lie inside it, on its
    // corners. Exact: the stage is cut at every edge of the artwork and the bars into cells over
    // each of which both answers are constant, and the middle of each cell is asked.
    void expectFramed(const std::string& where) {
        SCOPED_TRACE(where);
        Scene& scene = *Global::currentScene;
        ASSERT_TRUE(Scene::_layerBoky && Scene::_layerBoky->parent() == &scene) << "the bars are not on the scene";
        ASSERT_TRUE(Scene::_layerBoky->visible());
        const double w = runtime.stage().stageWidth(), h = runtime.stage().stageHeight();
        const Rectangle art = artwork();
        std::vector<Rectangle> bars;
        for (auto* bar : {Scene::sKrytkaLeft.get(), Scene::sKrytkaRight.get(), Scene::sKrytkaTop.get(),
                          Scene::sKrytkaBottom.get()}) {
            ASSERT_TRUE(bar->visible() && bar->parent() == Scene::_layerBoky.get());
            bars.push_back(onStage(*bar));
        }
        std::vector<Rectangle> edges = bars;
        edges.push_back(art);
        int uncovered = 0, covered = 0;
        std::string first;
        for (const host::geom::Point& middle : km2test::cellMiddles(Rectangle(0, 0, w, h), edges, 1e-7)) {
            const double x = middle.x, y = middle.y;
            const bool inside = art.contains(x, y);
            const bool barred =
                std::any_of(bars.begin(), bars.end(), [&](const Rectangle& b) { return b.contains(x, y); });
            if (inside == barred && first.empty()) {
                first = std::string(inside ? "covered" : "open") + " at (" + std::to_string(x) + ", " +
                        std::to_string(y) + ")";
            }
            uncovered += !inside && !barred;
            covered += inside && barred;
        }
        EXPECT_EQ(uncovered, 0) << "stage outside the artwork " << describe(art) << " left open; " << first;
        EXPECT_EQ(covered, 0) << "artwork " << describe(art) << " under a bar; " << first;

        const double tolerance = 1e-6 * std::max(w, h);
        struct Corner {
            const char* name;
            engine::display::Image* image;
            bool right, bottom;
        };
        for (const auto& [name, image, right, bottom] :
             {Corner{"RohTL", Scene::sRohTL.get(), false, false}, Corner{"RohTR", Scene::sRohTR.get(), true, false},
              Corner{"RohBL", Scene::sRohBL.get(), false, true}, Corner{"RohBR", Scene::sRohBR.get(), true, true}}) {
            ASSERT_TRUE(image && image->parent() == &scene) << name;
            EXPECT_GT(scene.getChildIndex(image), scene.getChildIndex(Scene::_layerBoky.get()))
                << name << " under the bars";
            const Rectangle r = onStage(*image);
            EXPECT_NEAR(right ? r.right() : r.x, right ? art.right() : art.x, tolerance) << name;
            EXPECT_NEAR(bottom ? r.bottom() : r.y, bottom ? art.bottom() : art.y, tolerance) << name;
            EXPECT_LT(r.width, art.width) << name;
            EXPECT_LT(r.height, art.height) << name;
        }
    }

    // Both ends of the zoom and, on a stage wider than the artwork (where the camera pans), of the
    // pan, as the camera's output; then a scripted move there and back, frame by frame.
    void expectFramedWherever(const std::string& where) {
        Scene& scene = *Global::currentScene;
        std::vector<double> pans = {0};
        if (scene.bIsWide) pans = {scene._focusYMin, 0, scene._focusYMax};
        for (double zoom : {0.0, scene.zoomFactor}) {
            for (double pan : pans) {
                scene.scalePercent = zoom;
                scene.positionY = pan;
                scene.updateParalax(0);
                expectFramed(where + ", zoom " + std::to_string(zoom) + ", pan " + std::to_string(pan));
            }
        }
        for (const double to : {1.0, -1.0}) {
            scene.focusTo(0, to, to > 0 ? scene.zoomFactor : 0, true, false);
            for (int frame = 0; frame < 40 && !HasFatalFailure(); ++frame) {
                advance(1 / 60.0);
                expectFramed(where + ", camera moving to " + std::to_string(to) + ", frame " + std::to_string(frame));
            }
        }
    }
};

// The whole table, twice over in size, with full screen on and off after each shape; the scene
// started on a shape of its own.
TEST_F(SideBars, CoverExactlyTheOutsideOfTheArtworkOnEveryShapeAndZoom) {
    runtime.stage().setStageSize(kShapes[2].width, kShapes[2].height);
    runtime.stage().setFullScreenSize(kDisplayWidth, kDisplayHeight);
    boot("Nora", "Les");
    ASSERT_TRUE(until("PesStoji")) << dump();
    expectFramedWherever(std::string("started at ") + kShapes[2].name);
    for (double factor : {1.0, 2.5}) {
        for (const Shape& shape : kShapes) {
            const int w = static_cast<int>(shape.width * factor), h = static_cast<int>(shape.height * factor);
            const std::string name = std::string(shape.name) + " " + std::to_string(w) + "x" + std::to_string(h);
            resize(w, h);
            expectFramedWherever(name);
            runtime.stage().setDisplayState("fullScreenInteractive");
            resize(kDisplayWidth, kDisplayHeight);
            expectFramed(name + " -> full screen");
            runtime.stage().setDisplayState("normal");
            resize(w, h);
            expectFramed(name + " -> full screen -> back");
            if (HasFatalFailure()) return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

// The scene's title card as the level describes it: its first title statement,
// wherever the level puts it (in the main layer's coordinates).
struct TitleCard {
    bool found = false;
    Rectangle rect;
    std::uint32_t rgb = 0;
};

TitleCard titleCard(const std::string& level) {
    TitleCard card;
    std::ifstream in(std::string(KM2_LEVEL_DESCRIPTIONS) + "/" + level + ".level");
    std::stringstream text;
    text << in.rdbuf();
    const levelgen::LevelDesc desc = levelgen::parseLevel(text.str(), level + ".level");
    for (const levelgen::TimelineDesc& timeline : desc.timelines) {
        for (const std::vector<levelgen::Step>& frame : timeline.frames) {
            for (const levelgen::Step& step : frame) {
                const auto& a = step.args;
                // title DEPTH TEXT X Y W H #rgb
                if (step.op != "title" || a.size() < 7) continue;
                card.found = true;
                card.rect = Rectangle(std::stod(a[2]), std::stod(a[3]), std::stod(a[4]), std::stod(a[5]));
                card.rgb = levelgen::parseColor(a[6], level);
                return card;
            }
        }
    }
    return card;
}

bool black(std::uint32_t argb) {
    return (argb & 0xFFFFFFu) == 0;
}

bool near(std::uint32_t argb, std::uint32_t rgb, int tolerance) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

struct PictureCase {
    const char* scene;
    const char* arrival;
    const char* settledLabel;  // raised once the scene has settled after its arrival ("" for none)
    std::size_t firstShape;    // the shape the scene starts on; the others follow by resizing
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.scene;
}

class SideBarsOnScreen : public SideBars, public ::testing::WithParamInterface<PictureCase> {
protected:
    struct Totals {
        long edgeDrawn = 0;  // pixels of the artwork's edge rows on which the level draws
        int cardsSeen = 0;   // pictures in which the title card was on the stage
    };

    void checkPicture(const std::string& where, const TitleCard& card, Totals& totals) {
        SCOPED_TRACE(where);
        const bool failedBefore = HasFailure();
        // The stage colour is black, for the native stage and for the engine's, which clears with it.
        EXPECT_EQ(runtime.stage().color(), 0x000000u);
        EXPECT_EQ(engine::core::Engine::current()->stage()->color(), 0x000000u);

        gui::Menu* menu = Global::instance().guiMenu.get();
        ASSERT_TRUE(menu && menu->visible() && !menu->isOpen()) << "the menu is not on the stage, closed";

        // The star field moves on as it is drawn: it holds still for the pictures.
        const double starSpeed = display::Hvezdy::speed;
        display::Hvezdy::speed = 0;
        const lang::Ref<BitmapData> framed = drawnNow();
        menu->setVisible(false);
        const lang::Ref<BitmapData> bare = drawnNow();  // the same without the menu
        // ... and everything moved by two pixels each way
        game::Kelpmoor2& everything = *root();
        const double rootX = everything.x(), rootY = everything.y();
        std::vector<std::pair<int, lang::Ref<BitmapData>>> moved;
        for (const int shift : {2, -2}) {
            everything.setX(rootX + shift);
            everything.setY(rootY + shift);
            moved.emplace_back(shift, drawnNow());
        }
        everything.setX(rootX);
        everything.setY(rootY);
        menu->setVisible(true);
        Scene::_layerBoky->setVisible(false);
        const lang::Ref<BitmapData> open = drawnNow();  // what the scene draws under the bars
        Scene::_layerBoky->setVisible(true);
        display::Hvezdy::speed = starSpeed;
        const int w = framed->width(), h = framed->height();
        ASSERT_EQ(w, runtime.stage().stageWidth());
        ASSERT_EQ(h, runtime.stage().stageHeight());

        const Rectangle art = artwork();
        const Rectangle star = menuStar();
        int lightMargin = 0, coveredArt = 0, blackenedEdge = 0;
        std::string first;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                // Pixels that the artwork's edge cuts may go either way.
                const double inward = std::min({cx - art.x, art.right() - cx, cy - art.y, art.bottom() - cy});
                const std::uint32_t a = framed->getPixel32(x, y), b = open->getPixel32(x, y);
                if (inward < -1) {
                    if (!black(a) && !star.contains(cx, cy)) {
                        ++lightMargin;
                        if (first.empty()) first = "margin pixel " + std::to_string(x) + "," + std::to_string(y);
                    }
                } else if (inward > 1) {
                    if (a != b) {
                        ++coveredArt;
                        if (first.empty()) first = "artwork pixel " + std::to_string(x) + "," + std::to_string(y);
                    }
                    if (inward <= 3 && !black(b)) {
                        ++totals.edgeDrawn;
                        blackenedEdge += black(a);
                    }
                }
            }
        }
        EXPECT_EQ(lightMargin, 0) << "the margins outside the artwork " << describe(art) << " are not black; " << first;
        EXPECT_EQ(coveredArt, 0) << "something covers the artwork " << describe(art) << "; " << first;
        EXPECT_EQ(blackenedEdge, 0) << "the artwork's edge is black where the level draws";

        // The stage's outermost lines of pixels show what is there as any other line does: the
        // whole picture (without the menu, which the next check covers) drawn moved by two pixels
        // each way is the same picture moved, so nothing that the viewport, the back buffer or the
        // projection does at the stage's edges crops, shifts or darkens them. (Colours drawn at
        // other pixels may come out a step apart.)
        for (const auto& [shift, other] : moved) {
            int unlike = 0;
            std::string firstUnlike;
            for (int y = std::max(0, -shift); y < std::min(h, h - shift); ++y) {
                for (int x = std::max(0, -shift); x < std::min(w, w - shift); ++x) {
                    if (near(bare->getPixel32(x, y), other->getPixel32(x + shift, y + shift), 2)) continue;
                    if (unlike++ == 0) firstUnlike = std::to_string(x) + "," + std::to_string(y);
                }
            }
            EXPECT_EQ(unlike, 0) << "the picture drawn moved by " << shift << ", " << shift
                                 << " is not the picture moved; first unlike at pixel " << firstUnlike;
        }

        // The closed menu shows nothing but its star: its panel is hidden until the menu is
        // touched or opened. (Its translucent black sheet, a point larger than the stage each way
        // and hung from its point (1, 1) one stage height up, reaches a point onto the stage: shown,
        // it would darken the stage's top row to 12 %.)
        ASSERT_TRUE(menu->container);
        EXPECT_FALSE(menu->container->visible()) << "the closed menu's panel is shown";
        const Rectangle starArea(star.x - 1, star.y - 1, star.width + 2, star.height + 2);
        int menuShows = 0;
        std::string firstShown;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!star.isEmpty() && starArea.contains(x + 0.5, y + 0.5)) continue;
                if (framed->getPixel32(x, y) == bare->getPixel32(x, y)) continue;
                if (menuShows++ == 0) firstShown = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(menuShows, 0) << "the closed menu shows beside its star, first at pixel " << firstShown;

        // The title card: where it is on the stage, and not under a corner image, its colour shows.
        ASSERT_TRUE(card.found) << "no title card in the level's description";
        const host::geom::Point tl = stagePoint("BG", card.rect.x, card.rect.y);
        const host::geom::Point br = stagePoint("BG", card.rect.right(), card.rect.bottom());
        // Inside the card's border (4 of its points), whole pixels only.
        const double border = 4 * (br.x - tl.x) / card.rect.width + 1;
        const std::vector<Rectangle> corners = cornersOnStage();
        int cardPixels = 0, cardColoured = 0;
        for (int y = std::max(0, static_cast<int>(std::ceil(tl.y + border)));
             y < std::min(h, static_cast<int>(std::floor(br.y - border))); ++y) {
            for (int x = std::max(0, static_cast<int>(std::ceil(tl.x + border)));
                 x < std::min(w, static_cast<int>(std::floor(br.x - border))); ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                if (star.contains(cx, cy)) continue;
                const auto under = [&](const Rectangle& r) { return r.contains(cx, cy); };
                if (std::any_of(corners.begin(), corners.end(), under)) continue;
                ++cardPixels;
                cardColoured += near(framed->getPixel32(x, y), card.rgb, 3);
            }
        }
        if (cardPixels >= 20) {
            ++totals.cardsSeen;
            // The rest is its label.
            EXPECT_GE(cardColoured, cardPixels / 2)
                << "the title card at " << describe(Rectangle(tl.x, tl.y, br.x - tl.x, br.y - tl.y))
                << " does not show: " << cardColoured << " of " << cardPixels << " pixels in its colour";
        }
        if (!failedBefore && HasFailure()) {
            const std::string base = testing::TempDir() + "sidebars-" + GetParam().scene + "-" + std::to_string(w) +
                                     "x" + std::to_string(h);
            host::display::PngWriter::writeFile(*framed, base + ".png");
            host::display::PngWriter::writeFile(*open, base + ".open.png");
            host::display::PngWriter::writeFile(*bare, base + ".bare.png");
            ADD_FAILURE() << "pictures: " << base << ".png, .open.png (no bars), .bare.png (no menu)";
        }
    }
};

// The scene starts on one shape and is resized through the others; each picture is checked once
// the scene has had a moment on its new stage.
TEST_P(SideBarsOnScreen, TheMarginsAreBlackAndTheArtworkAndItsTitleCardShow) {
    const PictureCase& c = GetParam();
    std::string why;
    if (!useGl(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    const TitleCard card = titleCard(c.scene);
    const Shape& start = kShapes[c.firstShape];
    runtime.stage().setStageSize(start.width, start.height);
    boot(c.scene, c.arrival);
    ASSERT_TRUE(Global::currentScene) << dump();
    fadeEnd();
    if (*c.settledLabel) {
        ASSERT_TRUE(settled(c.settledLabel)) << dump();
    }
    Totals totals;
    for (std::size_t i = 0; i < kShapes.size() && !HasFatalFailure(); ++i) {
        const Shape& shape = kShapes[(c.firstShape + i) % kShapes.size()];
        if (i > 0) resize(shape.width, shape.height);
        advance(0.25);
        checkPicture(std::string(i == 0 ? "started on " : "resized to ") + shape.name, card, totals);
    }
    EXPECT_GT(totals.cardsSeen, 0) << "the title card was on none of the stages";
    // Every scene's art covers its whole 1700 x 1200.
    EXPECT_GT(totals.edgeDrawn, 1000) << "the level draws at the artwork's edges";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SideBarsOnScreen,
                         ::testing::Values(PictureCase{"Poklop", "Intro", "", 0},
                                           PictureCase{"Nora", "Les", "PesStoji", 2},
                                           PictureCase{"Planina", "Poklop", "", 3}),
                         [](const auto& info) { return std::string(info.param.scene); });

// ---------------------------------------------------------------------------------------------
// The space phases

// A moment of a scene: started with the arrival and progress, then run through the labels in
// order, each followed by the end of its fade to black and of the fade back in (a cut's label
// starts the first; the cut itself, at "onZatmeni", the second); "tap NAME" taps a sensor.
struct Phase {
    const char* name;
    const char* scene;
    const char* arrival;
    km2test::Progress progress;
    std::vector<std::string> labels;
    bool barsShown;
};

void PrintTo(const Phase& p, std::ostream* os) {
    *os << p.name;
}

// Every phase of the scenes that hide the bars for a while, on both sides of each change.
const std::vector<Phase>& phases() {
    static const std::vector<Phase> table = {
        {"Logo", "Logo", "", {}, {}, false},
        {"IntroOpening", "Intro", "Logo", {}, {}, false},
        {"IntroLanding", "Intro", "Logo", {}, {"PristaniStrih"}, true},
        {"IntroDomek", "Intro", "Logo", {}, {"PristaniStrih", "UfonTrha", "tap Bouda", "UfouniPryc"}, false},
        {"IntroLeti", "Intro", "Logo", {}, {"PristaniStrih", "UfonTrha", "tap Bouda", "UfouniPryc", "Leti"}, false},
        {"PoklopHub", "Poklop", "Intro", {1, 1}, {}, true},
        {"PoklopFlight", "Poklop", "Budoar", {6, 6}, {"Odlet"}, false},
        {"PoklopFall", "Poklop", "Budoar", {6, 6}, {"Odlet", "ZChorose", "Pad"}, false},
        {"KonecStart", "Konec", "Majak", {11, 11}, {}, false},
        {"KonecLet2", "Konec", "Majak", {11, 11}, {"Tma1", "Let1", "Usina"}, false},
        {"KonecHome", "Konec", "Majak", {11, 11}, {"Tma1", "Let1", "Usina", "PristavaDoma"}, true},
    };
    return table;
}

const Phase& phaseNamed(const std::string& name) {
    for (const Phase& phase : phases()) {
        if (phase.name == name) return phase;
    }
    throw std::invalid_argument("no phase " + name);
}

std::string phaseName(const testing::TestParamInfo<Phase>& info) {
    return info.param.name;
}

class SpacePhases : public SideBars, public ::testing::WithParamInterface<Phase> {
protected:
    // Starts the scene and runs it into the phase.
    void reach(const Phase& phase) {
        boot(phase.scene, phase.arrival, phase.progress);
        ASSERT_TRUE(Global::currentScene) << dump();
        fadeEnd();
        for (const std::string& label : phase.labels) {
            if (label.rfind("tap ", 0) == 0) {
                tap(label.substr(4));
                continue;
            }
            ASSERT_TRUE(until(label)) << label << "\n" << dump();
            fadeEnd();
            fadeEnd();
        }
    }

    // The star field reaches every corner of the stage, whatever its turn: its stars fill a
    // rectangle of the field's own space, and the largest circle about the point it turns round
    // that fits in that rectangle, on the stage, holds the stage's four corners.
    void expectStarsToTheCorners(const std::string& where) {
        SCOPED_TRACE(where);
        Scene& scene = *Global::currentScene;
        ASSERT_TRUE(scene._layerHvezdy) << "no star field";
        engine::display::DisplayObject& stars = *scene._layerHvezdy;
        ASSERT_TRUE(stars.visible() && stars.parent() && stars.stage()) << "the star field is not shown";
        EXPECT_EQ(stars.parent()->getChildIndex(&stars), 0) << "the star field is not behind everything";

        const auto mesh = core::Assets::getSoundRAWMemory(display::Hvezdy::VERTEX_DATA);
        ASSERT_TRUE(mesh && mesh->length() >= 32);
        using engine::utils::memory::Memory;
        double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
        for (std::uint32_t at = mesh->head(); at + 32 <= mesh->tail(); at += 32) {
            const double x = Memory::lf32(at), yFrom = Memory::lf32(at + 16), yTo = Memory::lf32(at + 20);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, yFrom);
            bottom = std::max(bottom, yTo);
        }
        const double px = stars.pivotX(), py = stars.pivotY();
        const double inField = std::min({px - left, right - px, py - top, bottom - py});
        host::geom::Point pivot, step;
        stars.localToGlobal({px, py}, pivot);
        stars.localToGlobal({px + 1, py}, step);
        const double reach = inField * std::hypot(step.x - pivot.x, step.y - pivot.y);
        const double w = runtime.stage().stageWidth(), h = runtime.stage().stageHeight();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
            EXPECT_LE(std::hypot(x - pivot.x, y - pivot.y), reach)
                << "the stage's corner (" << x << ", " << y << ") lies beyond the stars, which reach " << reach
                << " from (" << pivot.x << ", " << pivot.y << ")";
        }
    }

    void expectAsTheSceneShowsIt(const Phase& phase, const std::string& where) {
        ASSERT_TRUE(Scene::_layerBoky);
        EXPECT_EQ(Scene::_layerBoky->visible(), phase.barsShown) << where;
        if (phase.barsShown) {
            expectFramed(where);
        } else {
            expectStarsToTheCorners(where);
        }
    }
};

// The bars as each scene shows or hides them, on four shapes and after resizes between them;
// where they are hidden, stars to every corner of the window.
TEST_P(SpacePhases, BarsFrameTheArtworkOrTheStarsFillTheWindow) {
    const Phase& phase = GetParam();
    const std::vector<Shape> shapes = {kShapes[0], kShapes[2], kShapes[3], kShapes[5]};
    runtime.stage().setStageSize(shapes[0].width, shapes[0].height);
    reach(phase);
    if (HasFatalFailure()) return;
    for (std::size_t i = 0; i < shapes.size() && !HasFatalFailure(); ++i) {
        if (i > 0) resize(shapes[i].width, shapes[i].height);
        expectAsTheSceneShowsIt(phase, std::string(i == 0 ? "started on " : "resized to ") + shapes[i].name);
    }
    // And the big screens of the same shapes.
    for (const Shape& shape : shapes) {
        resize(shape.width * 4, shape.height * 4);
        expectAsTheSceneShowsIt(phase, std::string("resized to ") + shape.name + " x4");
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpacePhases, ::testing::ValuesIn(phases()), phaseName);

bool lit(std::uint32_t argb) {
    return !black(argb);
}

// Real pixels of the phases a player sees most of, at two common window sizes, the second after
// a resize: in space the margins beyond the artwork show stars, and the artwork's border is no
// edge of a sky (just inside it no more is lit than just outside, the star field being the same
// on both sides); the asteroid itself keeps black margins.
class SpacePhasesOnScreen : public SpacePhases {};

TEST_P(SpacePhasesOnScreen, StarsBeyondTheArtworkAndNoEdgeOfSkyAtItsBorder) {
    const Phase& phase = GetParam();
    std::string why;
    if (!useGl(&why)) GTEST_SKIP() << "no EGL/OpenGL 3.3 context: " << why;
    runtime.stage().setStageSize(1600, 900);
    reach(phase);
    if (HasFatalFailure()) return;
    for (const auto& [w, h] : {std::pair{1600, 900}, {1024, 768}}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(where);
        if (runtime.stage().stageWidth() != w) resize(w, h);
        // Pulled back all the way, as the space phases are: every shape then has margins.
        Scene& scene = *Global::currentScene;
        scene.scalePercent = scene._focusZoom = 0;
        scene._focusCam = 0;
        scene.updateParalax(0);
        const lang::Ref<BitmapData> picture = drawnNow();
        // The artwork where the bars' layer lies (on it, hidden or not): the asteroid's flight has
        // no background sensor.
        host::geom::Point from, to;
        Scene::_layerBoky->localToGlobal({-850, -600}, from);
        Scene::_layerBoky->localToGlobal({850, 600}, to);
        const Rectangle art(from.x, from.y, to.x - from.x, to.y - from.y);
        // What lies over the art's border on purpose: the corner pieces and the menu's star.
        std::vector<Rectangle> furniture = cornersOnStage();
        furniture.push_back(menuStar());
        const auto onFurniture = [&](double x, double y) {
            return std::any_of(furniture.begin(), furniture.end(),
                               [&](const Rectangle& r) { return r.contains(x, y); });
        };
        int margin = 0, litMargin = 0;
        int inner = 0, litInner = 0, outer = 0, litOuter = 0;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                if (onFurniture(cx, cy)) continue;
                // Signed distance to the border, positive inside the art.
                const double inward = std::min({cx - art.x, art.right() - cx, cy - art.y, art.bottom() - cy});
                const bool on = lit(picture->getPixel32(x, y));
                if (inward < -1) {
                    ++margin;
                    litMargin += on;
                }
                if (inward >= 2 && inward < 8) {
                    ++inner;
                    litInner += on;
                } else if (inward <= -2 && inward > -8) {
                    ++outer;
                    litOuter += on;
                }
            }
        }
        if (margin == 0) {
            ADD_FAILURE() << "no margin beyond the artwork " << describe(art) << " to look at";
            continue;
        }
        if (phase.barsShown) {
            EXPECT_EQ(litMargin, 0) << "the margins beyond the artwork " << describe(art) << " are not black";
            continue;
        }
        EXPECT_GE(litMargin, 20) << "no stars in the " << margin << " pixels beyond the artwork " << describe(art);
        // A sky over the art lights every pixel along the inside of its border.
        ASSERT_GT(inner, 0);
        ASSERT_GT(outer, 0);
        const double insideShare = static_cast<double>(litInner) / inner;
        const double outsideShare = static_cast<double>(litOuter) / outer;
        EXPECT_LT(insideShare, outsideShare + 0.2)
            << "an edge at the artwork's border " << describe(art) << ": " << litInner << " of " << inner
            << " pixels lit just inside, " << litOuter << " of " << outer << " just outside";
        EXPECT_LT(insideShare, 0.5) << litInner << " of " << inner << " pixels lit just inside the border";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpacePhasesOnScreen,
                         ::testing::Values(phaseNamed("Logo"), phaseNamed("IntroOpening"), phaseNamed("PoklopFlight"),
                                           phaseNamed("KonecLet2"), phaseNamed("PoklopHub")),
                         phaseName);

}  // namespace

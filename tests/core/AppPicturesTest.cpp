// The pictures that come with the application: every picture the start-up loader and the
// cursor sets look up exists, decodes, and is large enough for where it is used.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/AppPictures.h"
#include "lang/Error.h"

namespace {

using core::AppPictures;

struct Cursor {
    std::string picture;
    int hotX, hotY;
};

TEST(AppPictures, EveryLoaderAndCursorPictureExistsAndDecodes) {
    std::set<std::string> names;
    for (const auto& e : AppPictures::all()) EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    // The loader: base and fill (the fill's mask is the same picture), eight frames, and the
    // pictures that are carried but not shown.
    for (const char* n : {"0A_png", "0B_png", "loaderA_png", "loaderB_png", "0A-china_png", "0B-china_png"}) {
        EXPECT_TRUE(names.count(n)) << n;
    }
    const auto base = AppPictures::bitmapData("0A_png");
    const auto fill = AppPictures::bitmapData("0B_png");
    EXPECT_EQ(base->width(), fill->width());  // the fill covers the base exactly
    EXPECT_EQ(base->height(), fill->height());
    for (int i = 1; i <= 8; ++i) {
        const auto frame = AppPictures::bitmapData(std::to_string(i) + "_png");
        EXPECT_GT(frame->width(), 8);
        EXPECT_TRUE(frame->transparent());
    }
    // Cursors: each picture holds its hot spot, in both sets; the walk has thirteen pictures.
    std::vector<Cursor> cursors;
    for (bool large : {false, true}) {
        const std::string b = large ? "B" : "";
        cursors.push_back({"packa" + b + "_png", large ? 12 : 8, large ? 11 : 8});
        cursors.push_back({"packa_klik" + b + "_png", large ? 12 : 8, large ? 11 : 8});
        cursors.push_back({"krizek" + b + "_png", large ? 14 : 8, large ? 15 : 9});
        for (int i = 1; i <= 13; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "nozky%04d%s_png", i, b.c_str());
            cursors.push_back({name, large ? 17 : 14, large ? 17 : 18});
        }
        for (const char* dir : {"up", "down", "right", "left"}) {
            cursors.push_back({dir + b + "_png", large ? 16 : 11, large ? 16 : 11});
        }
    }
    ASSERT_EQ(cursors.size(), 40u);
    for (const Cursor& c : cursors) {
        const auto data = AppPictures::bitmapData(c.picture);
        EXPECT_LT(c.hotX, data->width()) << c.picture;
        EXPECT_LT(c.hotY, data->height()) << c.picture;
    }
    EXPECT_EQ(names.size(), 14u + 40u);

    // Decoded once: bitmaps share the picture.
    auto a = AppPictures::bitmap("1_png", true);
    auto b = AppPictures::bitmap("1_png");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->bitmapData().get(), b->bitmapData().get());
    EXPECT_TRUE(a->smoothing());
    EXPECT_FALSE(b->smoothing());

    EXPECT_TRUE(AppPictures::bytes("9_png").empty());
    EXPECT_THROW(AppPictures::bitmapData("9_png"), lang::ArgumentError);
}

}  // namespace

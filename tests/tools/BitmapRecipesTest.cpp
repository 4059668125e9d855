/*
 * Turns one-line catalogue texts into rows, checks them with BitmapRecipes::Check and draws them
 * with BitmapRecipes::Draw, then inspects the pixels as 0xRRGGBB words. The Brightness and
 * Saturation helpers average over full-width horizontal bands, so strip frames stacked vertically
 * can be compared. Painter is also driven directly through cairo to pin down how opaque and keyed
 * pictures treat the key colour. Tests that paint call Painter::ReleaseFonts at their end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BitmapCatalogue.h"
#include "BitmapRecipes.h"
#include "Painter.h"

namespace {

// Wraps the text in a heading and a trailing " | Test | purpose" so it parses as one catalogue
// row. A parse that yields no rows returns a default Row instead of indexing an empty vector; the
// failed EXPECT reports the catalogue's error.
BitmapCatalogue::Row RowOf(const std::string& text) {
  BitmapCatalogue catalogue;
  EXPECT_TRUE(catalogue.Parse("# Test\n" + text + " | Test | purpose\n", "test.txt")) << catalogue.Error();
  return catalogue.Rows().empty() ? BitmapCatalogue::Row{} : catalogue.Rows()[0];
}

// Mean of the three channels over rows top..top+height-1, in the range 0..255; the top byte of
// each word is ignored. For example, a band that is all 0x808080 gives 128.
double Brightness(const std::vector<uint32_t>& pixels, int32_t width, int32_t top, int32_t height) {
  double sum = 0;
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      sum += (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
    }
  return sum / (3.0 * width * height);
}

// Mean per-pixel spread between the largest and smallest channel: grey pixels add 0 and pure red
// adds 255. It measures how far the greyed frame has lost its colour.
double Saturation(const std::vector<uint32_t>& pixels, int32_t width, int32_t top, int32_t height) {
  double sum = 0;
  for (int32_t y = top; y < top + height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
      sum += std::max({r, g, b}) - std::min({r, g, b});
    }
  return sum / (width * height);
}

}  // namespace

// A keyed picture has hard edges: each pixel is exactly magenta or opaque art outside the
// key's cell, and both are there.
TEST(BitmapRecipesTest, KeyedPicturesAreMagentaOrArtWithNoBlend) {
  // An empty catalogue is enough for these recipes to draw from.
  const BitmapCatalogue catalogue;
  for (const char* text : {"7 32x32 2d key icon icon=tank", "8 64x20 2d key word label=\"Move\"",
                           "9 58x58 2d key portrait figure=3 army=us"}) {
    SCOPED_TRACE(text);
    const BitmapCatalogue::Row row = RowOf(text);
    std::string reason;
    ASSERT_TRUE(BitmapRecipes::Check(row, reason)) << reason;
    const std::vector<uint32_t> pixels = BitmapRecipes::Draw(row, catalogue);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(row.width * row.height));
    int32_t magenta = 0;
    for (uint32_t p : pixels) {
      if (p == 0xFF00FF) {
        ++magenta;
        continue;
      }
      // A pixel that is not exactly the key must not fall in the key's cell: red and blue 248 or
      // more with green below 8. Such a pixel could be read as the key.
      EXPECT_FALSE((p >> 16 & 255) >= 248 && (p & 255) >= 248 && (p >> 8 & 255) < 8) << std::hex << p;
    }
    // Requiring both counts to be nonzero rules out an all-art or all-key picture.
    EXPECT_GT(magenta, 0);
    EXPECT_LT(magenta, static_cast<int32_t>(pixels.size()));
  }
}

// An opaque colour that a 16-bit screen would take for the key is moved off it; a keyed
// picture's uncovered pixels become magenta.
TEST(BitmapRecipesTest, PixelsStayOutOfTheKeysCellUnlessKeyed) {
  Painter opaque(4, 1);
  cairo_set_source_rgb(opaque.Cr(), 1.0, 0.0, 1.0);
  cairo_paint(opaque.Cr());
  // Opaque magenta is moved out of the key's cell by raising green to 8.
  EXPECT_EQ(opaque.Pixels(false), std::vector<uint32_t>(4, 0xFF08FF));
  Painter keyed(4, 1);
  cairo_set_source_rgb(keyed.Cr(), 0.0, 0.5, 0.0);
  cairo_rectangle(keyed.Cr(), 0, 0, 2, 1);
  cairo_fill(keyed.Cr());
  // This pixel ends up with alpha 0.4, which is under half coverage, so the keyed read turns it
  // into the key. Pixel 3, never painted, becomes the key too.
  cairo_set_source_rgba(keyed.Cr(), 1.0, 1.0, 1.0, 0.4);  // less than half covered
  cairo_rectangle(keyed.Cr(), 2, 0, 1, 1);
  cairo_fill(keyed.Cr());
  const std::vector<uint32_t> pixels = keyed.Pixels(true);
  // Green 0.5 comes out as 0x80.
  EXPECT_EQ(pixels[0], 0x008000u);
  EXPECT_EQ(pixels[2], 0xFF00FFu);
  EXPECT_EQ(pixels[3], 0xFF00FFu);
  Painter::ReleaseFonts();
}

// The frames of a strip are drawn in the style's order: normal, pressed (darker), disabled
// (greyed), hover (lit); drawing is the same every time.
TEST(BitmapRecipesTest, StripButtonsDrawTheirStylesFramesInOrder) {
  const BitmapCatalogue catalogue;
  // A height of 120 split into four frames gives 30 rows each. Bands start at y 0, 30, 60 and 90
  // for normal, pressed, disabled and hover.
  const BitmapCatalogue::Row row = RowOf("7 80x120 2d strip:4 button label=\"OK\" tone=red");
  const std::vector<uint32_t> pixels = BitmapRecipes::Draw(row, catalogue);
  // Drawing must be deterministic, byte for byte.
  EXPECT_EQ(pixels, BitmapRecipes::Draw(row, catalogue));
  const double normal = Brightness(pixels, 80, 0, 30), pressed = Brightness(pixels, 80, 30, 30);
  const double hover = Brightness(pixels, 80, 90, 30);
  EXPECT_LT(pressed, normal);
  EXPECT_GT(hover, normal);
  // The disabled band at y 60 must keep less than half the normal frame's saturation.
  EXPECT_LT(Saturation(pixels, 80, 60, 30), Saturation(pixels, 80, 0, 30) / 2);
  // A one-frame style 6 strip is its pressed face (the grain differs with the place).
  const BitmapCatalogue::Row single = RowOf("8 80x30 2d strip:6 button label=\"OK\" tone=red");
  const std::vector<uint32_t> face = BitmapRecipes::Draw(single, catalogue);
  EXPECT_NEAR(Brightness(face, 80, 0, 30), pressed, 3.0);
  EXPECT_LT(Brightness(face, 80, 0, 30), normal - 5.0);
  Painter::ReleaseFonts();
}

TEST(BitmapRecipesTest, RecipesAcceptOnlyTheirOwnArgumentsAndValues) {
  const struct {
    const char* row;
    const char* reason;  // empty: accepted
  } cases[] = {
      {"7 20x20 2d panel style=camera tone=steel title=\"A\"", ""},
      {"7 20x20 2d panel style=round", "argument style='round' is not a value recipe 'panel' knows"},
      {"7 20x20 2d background style=main title=\"T\"", ""},
      {"7 20x20 2d button emblem=german label=\"AXIS\"", ""},
      {"7 20x20 2d button emblem=prussian", "argument emblem='prussian' is not a value recipe 'button' knows"},
      {"7 20x20 2d button state=glowing", "argument state='glowing' is not a value recipe 'button' knows"},
      {"7 20x20 2d icon icon=bars level=9", "argument level='9' is not a value recipe 'icon' knows"},
      {"7 20x20 2d icon tone=pink icon=man", "argument tone='pink' is not a value recipe 'icon' knows"},
      {"7 20x20 2d icon label=\"X\"", "an icon needs icon"},
      {"7 20x20 2d portrait figure=27 army=us", "argument figure='27' is not a value recipe 'portrait' knows"},
      {"7 20x20 2d portrait figure=26", "a portrait needs figure and army"},
      {"7 20x20 2d emblem", "an emblem needs army"},
      {"7 20x20 2d sheet tone=olive", "recipe 'sheet' has no argument 'tone'"},
      {"7 20x20 2d strip-icons set=ranks", "argument set='ranks' is not a value recipe 'strip-icons' knows"},
      {"7 20x20 2d word label=\"Move\" icon=man", "recipe 'word' has no argument 'icon'"},
      {"7 20x20 2d font-tool face=\"Liberation Mono\"", ""},
      {"7 20x20 2d panel style=save entry=35", "argument entry='35' is not a value recipe 'panel' knows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    std::string reason;
    // Check's result must match whether a reason is expected. The reason string is compared even
    // on success, so an accepted row must leave it empty.
    EXPECT_EQ(BitmapRecipes::Check(RowOf(c.row), reason), std::string(c.reason).empty());
    EXPECT_EQ(reason, c.reason);
  }
  // A font-tool row is not one Draw paints.
  EXPECT_FALSE(BitmapRecipes::Draws(RowOf("7 20x20 2d font-tool")));
}

// A save-style panel's dark well frames its name entry at (224, 41), 8 pixels a column and 8
// more wide, 18 high, with 4 pixels to spare all round: the landmark dialog's is wider.
TEST(BitmapRecipesTest, ASavePanelsWellFramesItsNameEntry) {
  const BitmapCatalogue catalogue;
  // For 27 columns the entry's right edge is 224 + 27·8 + 8 = 448, so the dark check sits at x 450
  // and the bright one at 456. For 31 columns the edge is 480.
  for (int32_t columns : {27, 31}) {
    SCOPED_TRACE(columns);
    const BitmapCatalogue::Row row =
        RowOf("7 640x100 2d panel tone=khaki style=save entry=" + std::to_string(columns));
    const std::vector<uint32_t> pixels = BitmapRecipes::Draw(row, catalogue);
    const auto brightness = [&](int32_t x, int32_t y) {
      const uint32_t p = pixels[static_cast<size_t>(y) * 640 + x];
      // Integer mean of the channels, compared against unsigned thresholds.
      return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3;
    };
    const int32_t right = 224 + columns * 8 + 8;
    for (int32_t y : {40, 50, 60}) EXPECT_LT(brightness(right + 2, y), 80u) << y;
    // x 222 lies left of the entry's start at 224, inside the well's margin.
    EXPECT_LT(brightness(222, 50), 80u);
    EXPECT_GT(brightness(right + 8, 50), 100u);
    // y 66 lies below the well, whose bottom is 41 + 18 + 4 = 63.
    EXPECT_GT(brightness(300, 66), 100u);
  }
  // Releases the fonts used for the panel's drawing.
  Painter::ReleaseFonts();
}

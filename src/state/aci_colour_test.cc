#include "state/aci_colour.h"

#include <gtest/gtest.h>

namespace obxtodxf {
namespace {

struct ColourCase {
  double Red;
  double Green;
  double Blue;
  int Aci;
};

TEST(AciColour, NearestAci) {
  const ColourCase cases[] = {
      // the default pens of HP-GL/2's palette
      {1, 1, 1, 7},  // white
      {0, 0, 0, 7},  // black
      {1, 0, 0, 1},  // red: 1, not the same red at 10
      {0, 1, 0, 3},
      {1, 1, 0, 2},  // yellow: 2, not 50
      {0, 0, 1, 5},
      {1, 0, 1, 6},
      {0, 1, 1, 4},
      // between the palette's colours
      {1, 0.5, 0, 30},         // orange: (255, 127.5, 0), 0.25 from 30
      {0.5, 0, 0, 14},         // (127.5, 0, 0)
      {1, 0.5, 0.5, 11},       // pink: (255, 127.5, 127.5)
      {0.5, 0.5, 0.5, 8},      // 127.5 grey: 0.75 from 8 (128), 18.75 from 253 (130)
      {0.75, 0.75, 0.75, 9},   // 191.25: nearer 192 than 190
      {0.2, 0.2, 0.2, 250},    // 51 grey exactly
      {0.02, 0.02, 0.02, 7},   // near black: 78 from black, 1134 from 18 (38, 0, 0)
      {0.95, 0.95, 0.95, 7},   // near white: 488 from white, 8190 from 254
      {0.3, 0.15, 0.15, 17},   // (76.5, 38.25, 38.25): 17 is (76, 38, 38)
      {0.1, 0.15, 0.075, 79},  // (25.5, 38.25, 19.125): 79 is (28, 38, 19)
      // outside 0 to 1
      {2, -1, 0, 1},
      {-0.5, 7, -3, 3},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(NearestAciColour(c.Red, c.Green, c.Blue), c.Aci)
        << c.Red << " " << c.Green << " " << c.Blue;
  }
}

// The palette's colours, from the hue wheel's shades, its hues and the
// greys: each one maps back to its own index.
TEST(AciColour, PaletteColoursMapToThemselves) {
  struct PaletteCase {
    int Red;
    int Green;
    int Blue;
    int Aci;
  };
  constexpr PaletteCase cases[] = {
      {128, 128, 128, 8}, {192, 192, 192, 9},   {255, 127, 127, 11},  {165, 0, 0, 12},
      {165, 82, 82, 13},  {127, 0, 0, 14},      {127, 63, 63, 15},    {76, 0, 0, 16},
      {76, 38, 38, 17},   {38, 0, 0, 18},       {38, 19, 19, 19},     {255, 63, 0, 20},
      {165, 103, 82, 23}, {255, 127, 0, 30},    {165, 124, 0, 42},    {165, 145, 82, 43},
      {191, 255, 0, 60},  {9, 38, 0, 88},       {19, 38, 23, 109},    {0, 191, 255, 140},
      {38, 66, 76, 147},  {0, 63, 127, 154},    {127, 127, 255, 171}, {159, 127, 255, 181},
      {255, 0, 191, 220}, {76, 38, 47, 247},    {38, 19, 23, 249},    {51, 51, 51, 250},
      {80, 80, 80, 251},  {105, 105, 105, 252}, {130, 130, 130, 253}, {190, 190, 190, 254},
  };
  for (const PaletteCase& c : cases) {
    EXPECT_EQ(NearestAciColour(c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0), c.Aci) << c.Aci;
  }
}

// On paper 7 is black (a pen of 7 draws black on white), 255 white.
TEST(AciColour, OnPaper) {
  EXPECT_EQ(AciColourOnPaper(7), 0x000000u);
  EXPECT_EQ(AciColourOnPaper(255), 0xFFFFFFu);
  EXPECT_EQ(AciColourOnPaper(1), 0xFF0000u);
  EXPECT_EQ(AciColourOnPaper(30), 0xFF7F00u);
  EXPECT_EQ(AciColourOnPaper(250), 0x333333u);
}

}  // namespace
}  // namespace obxtodxf

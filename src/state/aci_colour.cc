#include "state/aci_colour.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace obxtodxf {
namespace {

struct Rgb {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

// The colours 10 to 249 are a wheel of 24 hues, 15 degrees apart, each in
// 10 shades: 5 brightnesses, each full and half saturated. A channel
// climbs its shade's ramp over 60 degrees, stays at the top for 120, and
// falls over 60 degrees; red peaks at hue 0, green at 8, blue at 16.
constexpr std::uint8_t WheelRamps[10][5] = {{0, 63, 127, 191, 255}, {127, 159, 191, 223, 255},
                                            {0, 41, 82, 124, 165},  {82, 103, 124, 145, 165},
                                            {0, 31, 63, 95, 127},   {63, 79, 95, 111, 127},
                                            {0, 19, 38, 57, 76},    {38, 47, 57, 66, 76},
                                            {0, 9, 19, 28, 38},     {19, 23, 28, 33, 38}};

constexpr std::uint8_t WheelChannel(int shade, int hue, int peak) {
  int distance = hue > peak ? hue - peak : peak - hue;
  distance = std::min(distance, 24 - distance);
  return WheelRamps[shade][std::clamp(8 - distance, 0, 4)];
}

constexpr std::array<Rgb, 256> AciPalette = [] {
  std::array<Rgb, 256> palette{};
  // 0 is no colour of its own (the block's), and never chosen.
  constexpr Rgb Standard[10] = {
      {},          {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
      {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) palette[std::size_t(i)] = Standard[i];
  for (int hue = 0; hue < 24; ++hue) {
    for (int shade = 0; shade < 10; ++shade) {
      palette[std::size_t(10 + 10 * hue + shade)] = {
          WheelChannel(shade, hue, 0), WheelChannel(shade, hue, 8), WheelChannel(shade, hue, 16)};
    }
  }
  constexpr std::uint8_t Greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) palette[std::size_t(250 + i)] = {Greys[i], Greys[i], Greys[i]};
  return palette;
}();

// A component from 0 to 1 on the palette's scale; NaN counts as 0.
double PaletteScale(double component) {
  if (!(component > 0)) return 0;
  return std::min(component, 1.0) * 255;
}

constexpr Rgb Black{};

double SquaredDistance(const Rgb& colour, double red, double green, double blue) {
  double r = colour.Red - red, g = colour.Green - green, b = colour.Blue - blue;
  return r * r + g * g + b * b;
}

}  // namespace

// Colour 7 stands for black and white both, whichever is nearer; 255 is a
// white that stays white on a white background, so it is never chosen.
int NearestAciColour(double red, double green, double blue) {
  double r = PaletteScale(red), g = PaletteScale(green), b = PaletteScale(blue);
  int nearest = 0;
  double least = std::numeric_limits<double>::infinity();
  for (int index = 1; index <= 254; ++index) {
    double distance = SquaredDistance(AciPalette[std::size_t(index)], r, g, b);
    if (index == 7) distance = std::min(distance, SquaredDistance(Black, r, g, b));
    if (distance < least) {
      least = distance;
      nearest = index;
    }
  }
  return nearest;
}

void AciColourRgb(int colour, double (&rgb)[3]) {
  const Rgb& c = AciPalette[std::size_t(std::clamp(colour, 1, 255))];
  rgb[0] = c.Red / 255.0;
  rgb[1] = c.Green / 255.0;
  rgb[2] = c.Blue / 255.0;
}

int NearestShadeColour(double red, double green, double blue) {
  int nearest = NearestAciColour(red, green, blue);
  if (nearest != 7) return nearest;
  double r = PaletteScale(red), g = PaletteScale(green), b = PaletteScale(blue);
  return SquaredDistance(AciPalette[7], r, g, b) < SquaredDistance(Black, r, g, b) ? 255 : 7;
}

std::uint32_t AciColourOnPaper(int colour) {
  if (colour == 7) return 0;
  const Rgb& c = AciPalette[std::size_t(std::clamp(colour, 1, 255))];
  return std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
}

}  // namespace obxtodxf

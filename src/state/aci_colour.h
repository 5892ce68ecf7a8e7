#ifndef OBXTODXF_STATE_ACI_COLOUR_H_
#define OBXTODXF_STATE_ACI_COLOUR_H_

// The 255 colours of DXF's colour index (ACI), for the formats that write
// a colour as RGB and the DXF that writes the nearest index.

#include <cstdint>

namespace obxtodxf {

// The ACI colour (1 to 255) nearest to an RGB colour with components from 0
// to 1; black and white both give 7, which readers show in the contrast of
// their background.
int NearestAciColour(double red, double green, double blue);
// The colour an ACI colour (1 to 255) stands for, components from 0 to 1.
void AciColourRgb(int colour, double (&rgb)[3]);
// A shade of a fill on paper: the nearest ACI colour, but a light one that
// would come out as 7 (which readers show black on a white background) is
// 255, white, as the paper shows it.
int NearestShadeColour(double red, double green, double blue);

// The same as 0xRRGGBB; 7 as black, the pen of 7 on white paper.
std::uint32_t AciColourOnPaper(int colour);

}  // namespace obxtodxf

#endif  // OBXTODXF_STATE_ACI_COLOUR_H_

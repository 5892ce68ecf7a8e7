// Loads a DXF file with dxflib, the parser behind an open CAD program, and
// checks what it hands over against the converter's summary:
//
//   dxflib_reader FILE LINES ARCS TEXTS
//
// Every entity dxflib reports is listed on standard output, one a line, with
// its layer and values (the text of a TEXT entity in hexadecimal, as dxflib
// hands it over), so the reader matrix can compare the values with the file.
// The exit status is 0 when dxflib read the file, handed over exactly LINES,
// ARCS and TEXTS entities of those three types and nothing else, every one on
// layer "0" or "PEN1" to "PEN9", and found the layers PEN1 to PEN9 with the
// colours 1 to 9; otherwise 1, with the reasons on standard error.

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> EntityLayers = {"0",    "PEN1", "PEN2", "PEN3", "PEN4",
                                            "PEN5", "PEN6", "PEN7", "PEN8", "PEN9"};

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += Digits[c >> 4];
    out += Digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

// Counts and lists what dxflib hands over; every entity type that the
// converter never writes counts as an intruder.
class EntityCounter : public DL_CreationAdapter {
 public:
  long Lines = 0, Arcs = 0, Texts = 0;
  std::vector<std::string> Intruders;
  std::vector<std::string> StrayLayers;
  std::map<std::string, int> LayerColours;

  void addLayer(const DL_LayerData& data) override {
    LayerColours[data.name] = attributes.getColor();
  }
  void addLine(const DL_LineData& d) override {
    ++Lines;
    std::printf("LINE %s %.17g %.17g %.17g %.17g\n", Layer().c_str(), d.x1, d.y1, d.x2, d.y2);
  }
  void addArc(const DL_ArcData& d) override {
    ++Arcs;
    std::printf("ARC %s %.17g %.17g %.17g %.17g %.17g\n", Layer().c_str(), d.cx, d.cy, d.radius,
                d.angle1, d.angle2);
  }
  void addText(const DL_TextData& d) override {
    ++Texts;
    std::printf("TEXT %s %.17g %.17g %.17g %s\n", Layer().c_str(), d.ipx, d.ipy, d.height,
                Hex(d.text).c_str());
  }
  void addPoint(const DL_PointData&) override { Intruder("POINT"); }
  void addCircle(const DL_CircleData&) override { Intruder("CIRCLE"); }
  void addEllipse(const DL_EllipseData&) override { Intruder("ELLIPSE"); }
  void addPolyline(const DL_PolylineData&) override { Intruder("POLYLINE"); }
  void addSpline(const DL_SplineData&) override { Intruder("SPLINE"); }
  void addInsert(const DL_InsertData&) override { Intruder("INSERT"); }
  void addSolid(const DL_SolidData&) override { Intruder("SOLID"); }
  void addTrace(const DL_TraceData&) override { Intruder("TRACE"); }
  void add3dFace(const DL_3dFaceData&) override { Intruder("3DFACE"); }
  void addMText(const DL_MTextData&) override { Intruder("MTEXT"); }
  void addAttribute(const DL_AttributeData&) override { Intruder("ATTRIB"); }
  void addXLine(const DL_XLineData&) override { Intruder("XLINE"); }
  void addRay(const DL_RayData&) override { Intruder("RAY"); }
  void addHatch(const DL_HatchData&) override { Intruder("HATCH"); }
  void addImage(const DL_ImageData&) override { Intruder("IMAGE"); }
  void addBlock(const DL_BlockData& d) override { Intruder("BLOCK " + d.name); }

 private:
  std::string Layer() {
    std::string layer = attributes.getLayer();
    if (EntityLayers.count(layer) == 0) StrayLayers.push_back(layer);
    return layer;
  }
  void Intruder(const std::string& what) {
    Intruders.push_back(what);
    std::printf("OTHER %s\n", what.c_str());
  }
};

long Count(const char* text) { return std::strtol(text, nullptr, 10); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: dxflib_reader FILE LINES ARCS TEXTS\n");
    return 2;
  }
  const long expected[3] = {Count(argv[2]), Count(argv[3]), Count(argv[4])};
  EntityCounter counter;
  DL_Dxf dxf;
  bool read = dxf.in(argv[1], &counter);
  std::printf("dxflib %s: LINE %ld ARC %ld TEXT %ld\n", DL_VERSION, counter.Lines, counter.Arcs,
              counter.Texts);
  std::fflush(stdout);

  bool good = true;
  auto fail = [&good](const std::string& why) {
    std::fprintf(stderr, "dxflib: %s\n", why.c_str());
    good = false;
  };
  if (!read) fail("could not open the file");
  const char* names[3] = {"LINE", "ARC", "TEXT"};
  const long got[3] = {counter.Lines, counter.Arcs, counter.Texts};
  for (int i = 0; i < 3; ++i) {
    if (got[i] != expected[i]) {
      fail(std::string(names[i]) + ": handed over " + std::to_string(got[i]) +
           ", the summary says " + std::to_string(expected[i]));
    }
  }
  for (const std::string& what : counter.Intruders)
    fail("an entity the file does not hold: " + what);
  for (const std::string& layer : counter.StrayLayers) fail("an entity on layer \"" + layer + "\"");
  for (int pen = 1; pen <= 9; ++pen) {
    std::string name = "PEN" + std::to_string(pen);
    auto found = counter.LayerColours.find(name);
    if (found == counter.LayerColours.end()) {
      fail("no layer " + name + " in the LAYER table");
    } else if (found->second != pen) {
      fail("layer " + name + " has colour " + std::to_string(found->second));
    }
  }
  if (counter.LayerColours.size() != 9) {
    fail("the LAYER table holds " + std::to_string(counter.LayerColours.size()) + " layers");
  }
  return good ? 0 : 1;
}

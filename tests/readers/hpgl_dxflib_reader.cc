// Loads a DXF file of the HP-GL mode with dxflib, the parser behind an open
// CAD program, and lists what it hands over, one item a line, for
// hpgl_reader_matrix.py to compare with the file:
//
//   hpgl_dxflib_reader FILE
//
//   LAYER name colour
//   LTYPE name elements total element...
//   POLYLINE layer linetype closed vertices x y bulge ...
//   ARC layer linetype cx cy radius start end
//   CIRCLE layer linetype cx cy radius
//   POINT layer linetype x y
//   TEXT layer x y height rotation widthfactor hex
//   OTHER what            (an entity the HP-GL mode never writes)
//
// A missing line type is "-". The exit status is 1 when dxflib could not open
// the file, else 0: the comparison is the matrix's.

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += Digits[c >> 4];
    out += Digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

class Lister : public DL_CreationAdapter {
 public:
  void addLayer(const DL_LayerData& d) override {
    std::printf("LAYER %s %d\n", d.name.c_str(), attributes.getColor());
  }
  // dxflib hands over a line type's dashes as it reads them, and the line
  // type itself at its end.
  void addLinetype(const DL_LinetypeData& d) override {
    std::printf("LTYPE %s %zu %.17g", d.name.c_str(), dashes_.size(), d.patternLength);
    for (double dash : dashes_) std::printf(" %.17g", dash);
    std::printf("\n");
    dashes_.clear();
  }
  void addLinetypeDash(double length) override { dashes_.push_back(length); }
  void addPolyline(const DL_PolylineData& d) override {
    EndPolyline();
    polyline_ = "POLYLINE ";
    polyline_.append(Style()).append(d.flags & 1 ? " 1" : " 0");
    vertices_.clear();
    inPolyline_ = true;
  }
  void addVertex(const DL_VertexData& d) override {
    char text[96];
    std::snprintf(text, sizeof text, " %.17g %.17g %.17g", d.x, d.y, d.bulge);
    vertices_.push_back(text);
  }
  void endSequence() override { EndPolyline(); }
  void addArc(const DL_ArcData& d) override {
    Start();
    std::printf("ARC %s %.17g %.17g %.17g %.17g %.17g\n", Style().c_str(), d.cx, d.cy, d.radius,
                d.angle1, d.angle2);
  }
  void addCircle(const DL_CircleData& d) override {
    Start();
    std::printf("CIRCLE %s %.17g %.17g %.17g\n", Style().c_str(), d.cx, d.cy, d.radius);
  }
  void addText(const DL_TextData& d) override {
    Start();
    std::printf("TEXT %s %.17g %.17g %.17g %.17g %.17g %d %s\n", attributes.getLayer().c_str(),
                d.ipx, d.ipy, d.height, d.angle * 180 / M_PI, d.xScaleFactor, d.textGenerationFlags,
                Hex(d.text).c_str());
  }
  void addPoint(const DL_PointData& d) override {
    Start();
    std::printf("POINT %s %.17g %.17g\n", Style().c_str(), d.x, d.y);
  }
  void addLine(const DL_LineData& d) override {
    Start();
    std::printf("LINE %s %.17g %.17g %.17g %.17g\n", Style().c_str(), d.x1, d.y1, d.x2, d.y2);
  }
  void addEllipse(const DL_EllipseData&) override { Other("ELLIPSE"); }
  void addSpline(const DL_SplineData&) override { Other("SPLINE"); }
  void addInsert(const DL_InsertData&) override { Other("INSERT"); }
  // Its colour 0 where it has none of its own (dxflib's 256, by layer).
  void addSolid(const DL_SolidData& d) override {
    Start();
    int colour = attributes.getColor();
    std::printf("SOLID %s %d", Style().c_str(), colour == 256 ? 0 : colour);
    for (int k = 0; k < 4; ++k) std::printf(" %.17g %.17g", d.x[k], d.y[k]);
    std::printf("\n");
  }
  void addTrace(const DL_TraceData&) override { Other("TRACE"); }
  void add3dFace(const DL_3dFaceData&) override { Other("3DFACE"); }
  void addMText(const DL_MTextData&) override { Other("MTEXT"); }
  void addAttribute(const DL_AttributeData&) override { Other("ATTRIB"); }
  void addXLine(const DL_XLineData&) override { Other("XLINE"); }
  void addRay(const DL_RayData&) override { Other("RAY"); }
  void addHatch(const DL_HatchData&) override { Other("HATCH"); }
  void addImage(const DL_ImageData&) override { Other("IMAGE"); }
  void addBlock(const DL_BlockData&) override { Other("BLOCK"); }

  void Finish() { EndPolyline(); }

 private:
  // An entity's layer and line type; dxflib says BYLAYER where none is given.
  std::string Style() {
    const std::string linetype = attributes.getLinetype();
    const bool none = linetype.empty() || linetype == "BYLAYER";
    const std::string layer = attributes.getLayer();
    std::vector<char> text(layer.size() + linetype.size() + 3);
    std::snprintf(text.data(), text.size(), "%s %s", layer.c_str(), none ? "-" : linetype.c_str());
    return text.data();
  }
  void Start() { EndPolyline(); }
  void Other(const std::string& what) {
    Start();
    std::printf("OTHER %s\n", what.c_str());
  }
  void EndPolyline() {
    if (!inPolyline_) return;
    inPolyline_ = false;
    std::printf("%s %zu", polyline_.c_str(), vertices_.size());
    for (const std::string& vertex : vertices_) std::printf("%s", vertex.c_str());
    std::printf("\n");
  }

  std::vector<double> dashes_;
  bool inPolyline_ = false;
  std::string polyline_;
  std::vector<std::string> vertices_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hpgl_dxflib_reader FILE\n");
    return 2;
  }
  Lister lister;
  DL_Dxf dxf;
  bool read = dxf.in(argv[1], &lister);
  lister.Finish();
  std::printf("dxflib %s\n", DL_VERSION);
  if (!read) {
    std::fprintf(stderr, "dxflib: could not open the file\n");
    return 1;
  }
  return 0;
}

#ifndef OBXTODXF_PDF_PDF_OUTPUT_H_
#define OBXTODXF_PDF_PDF_OUTPUT_H_

// A drawing as a PDF 1.5 file, written front to back in one stream: the
// catalog with an optional content group for each pen's layer, the shared
// resources (the standard Helvetica, the groups), then each page as it
// comes, its content stream uncompressed and its /Length an object written
// after it, the page tree once the pages are known, and the cross-reference
// table. Nothing is held back but each object's offset. A page is the size
// of the head's PageBox (a side of more than 200 inches, PDF's largest page,
// scales the whole page down to it), page k's entities shifted k PageSteps
// back; its content is in drawing units through one scale to points.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_sink.h"
#include "state/drawing_output.h"
#include "state/paper_form.h"

namespace obxtodxf {

class PdfOutput final : public DrawingOutput {
 public:
  explicit PdfOutput(TextSink& out) : out_(out) {}

  void Begin(const DrawingHead& head) override;
  void End() override;
  void StartPage(std::int64_t page) override;
  void BeginPolyline(const EntityStyle& style, bool closed) override;
  void PutVertex(Point at, double bulge) override;
  void EndPolyline() override;
  void PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
              double endDegrees) override;
  void PutCircle(const EntityStyle& style, Point centre, double radius) override;
  void PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) override;
  void PutLine(const EntityStyle& style, Point from, Point to) override;
  void PutPoint(const EntityStyle& style, Point at) override;
  void PutText(const EntityStyle& style, const TextEntity& text) override;

  // The points of PDF's largest page side, and the tolerance of the Bézier
  // curves of arcs, in millimetres.
  static constexpr double MostPoints = 14400;
  static constexpr double CurveTolerance = 0.01;

 private:
  // Every byte goes through these, which count them for the offsets.
  void Put(std::string_view text);
  void PutNumber(double value, int decimals = 4);  // drawing units to 4 places
  void PutPair(Point at);
  void StartObject(std::int64_t number);

  void ClosePage();
  // The page's pen: its group, colours and the state of its strokes.
  void EnterPen(int pen);
  void SetStroke(const EntityStyle& style, bool dashed);
  void SetFill(std::uint32_t rgb);
  void PutColour(std::uint32_t rgb, std::string_view op);
  // Bézier curves from the current point round `centre`, `sweep` degrees
  // (negative: clockwise) from `startDegrees`, ending at `end`.
  void PutCurves(Point centre, double radius, double startDegrees, double sweep, Point end);
  void PutBulgeTo(Point from, Point to, double bulge);
  const PenLayer* LayerOf(int pen) const;

  TextSink& out_;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_;  // of object n at n - 1
  std::vector<PenLayer> layers_;
  std::vector<LineTypeEntry> lineTypes_;
  std::vector<PaperDashes> dashes_;
  Extents pageBox_;
  double pageStep_ = 0;
  double unit_ = 1;
  double scale_ = 1;  // points a drawing unit
  double penWidth_ = 0.35;
  double hairline_ = 0.0847;
  double tolerance_ = 0.01;     // in drawing units
  std::int64_t firstPage_ = 0;  // the object number of the first page
  std::int64_t pages_ = 0;
  bool pageOpen_ = false;
  std::uint64_t streamStart_ = 0;
  // The open page's drawing state.
  bool inGroup_ = false;
  int pen_ = 0;
  double width_ = -1;
  int dash_ = -1;  // index into dashes_, -1 solid
  std::uint32_t fill_ = 0;
  // The open polyline.
  bool polylineOpen_ = false;
  bool closed_ = false;
  std::int64_t vertices_ = 0;
  EntityStyle polylineStyle_;
  std::string polylineType_;
  Point first_;
  Point last_;
  double lastBulge_ = 0;
};

}  // namespace obxtodxf

#endif  // OBXTODXF_PDF_PDF_OUTPUT_H_

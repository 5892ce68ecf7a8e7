#ifndef OBXTODXF_SVG_SVG_OUTPUT_H_
#define OBXTODXF_SVG_SVG_OUTPUT_H_

// A drawing as an SVG 1.1 document: the paper in millimetres, its viewBox
// the sheet in drawing units with y turned down (each y written as -y, so
// that a place reads back as it was), every page on the sheet side by side
// as in the DXF.
// Pens are strokes of their colour on white paper and their width, round
// at the ends and joins; each run of entities of one pen is a group of
// class "PEN<n>", the first of the pen's with that id too, as a group per
// pen would put the drawing out of order where a white pen covers others.
// Arcs are true arcs, texts SVG text in Helvetica or a font of its metrics.
// Streamed: memory holds the layers, the dash patterns and one polyline's
// first vertex.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_sink.h"
#include "state/drawing_output.h"
#include "state/paper_form.h"

namespace obxtodxf {

class SvgOutput final : public DrawingOutput {
 public:
  explicit SvgOutput(TextSink& out) : out_(out) {}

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

 private:
  struct LineTypeText {
    std::string Name;
    std::string Attributes;  // ` stroke-dasharray="..."` and its offset, or ""
  };
  // Opens the group of the entity's pen unless it is the open one.
  void EnterPen(int pen);
  // The element's start (`<path`) with the style's width and dashes.
  void OpenElement(std::string_view element, const EntityStyle& style);
  void PutPlace(Point at);
  void PutBulgeTo(Point from, Point to, double bulge);
  std::uint32_t PenRgb(int pen) const;

  TextSink& out_;
  double penWidth_ = 0.35;
  double hairline_ = 0.0847;
  std::vector<PenLayer> layers_;
  std::vector<int> named_;  // the pens whose group has its id
  std::vector<LineTypeText> lineTypes_;
  bool inGroup_ = false;
  int groupPen_ = 0;
  // The open polyline: its style, first vertex, and the last with its bulge.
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

#endif  // OBXTODXF_SVG_SVG_OUTPUT_H_

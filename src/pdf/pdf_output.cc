/*
 * Turns drawing calls into PDF objects and page operators, appended to one sink as they come.
 * Begin must run first: it fixes the scale, the pen widths and the object numbers that the later
 * calls count from. StartPage opens a content stream, the drawing calls write paths and text into
 * it, and End closes the last page and writes the objects that need the page count. Each place
 * that appends bytes adds them to written_, from which object offsets and stream lengths are
 * taken. Pen, line width, dash and fill are remembered, so that operators are written only on a
 * change.
 */
#include "pdf/pdf_output.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "geometry/hpgl_geometry.h"
#include "state/aci_colour.h"

namespace obxtodxf {

namespace {

constexpr double PointsPerMillimetre = 72 / 25.4;
constexpr double HairlineMillimetres = 25.4 / 300;
// PutText clamps slants to this, since the tangent it shears by grows without bound towards 90
// degrees; at 85 it is about 11.4.
constexpr double MostObliqueDegrees = 85;
// The most curves an arc is split into: enough for a whole turn of the
// largest radius a number is written with (ShortRealLimit, 9e11 units, takes
// 218), so that no arc, however large, writes more than about 25 kB.
constexpr int MostCurves = 256;
// The radial error of a cubic curve through a circular arc of a quarter
// turn, per unit of radius (2.7e-4, rounded up); it goes with the sixth
// power of the arc's angle.
constexpr double QuarterCurveError = 3e-4;

}  // namespace

// written_ must grow by exactly the bytes appended: one byte missed would shift the
// cross-reference offsets of the objects after it.
void PdfOutput::Put(std::string_view text) {
  Append(out_, text);
  written_ += text.size();
}

// The number is formatted straight into the sink's reserved space; its length is known only
// afterwards, from the returned end.
void PdfOutput::PutNumber(double value, int decimals) {
  char* start = Reserve(out_, MaxShortReal);
  char* end = PutShortReal(start, value, decimals);
  Commit(out_, end);
  written_ += std::uint64_t(end - start);
}

void PdfOutput::PutPair(Point at) {
  PutNumber(at.X);
  Put(" ");
  PutNumber(at.Y);
  Put(" ");
}

// Numbers start at 1 and need not come in order: object 2, the page tree, is written last. Call
// this right before the object's first byte, as the offset is the count at that moment.
void PdfOutput::StartObject(std::int64_t number) {
  if (offsets_.size() < std::size_t(number)) offsets_.resize(std::size_t(number), 0);
  offsets_[std::size_t(number - 1)] = written_;
  PutNumber(double(number), 0);
  Put(" 0 obj\n");
}

// Objects 1 to 4 are the catalog, the page tree, the resources and the
// font; 5 on the layers' groups, then three for each page: the page, its
// content stream and that stream's length.
void PdfOutput::Begin(const DrawingHead& head) {
  // A scale that is zero, negative or NaN becomes 1, so the divisions by unit_ below hold.
  unit_ = head.UnitsPerMillimetre > 0 ? head.UnitsPerMillimetre : 1;
  pageBox_ = head.PageBox;
  // Written as a negated comparison so that a NaN bound collapses the box to 0 as well as a
  // reversed one.
  if (!(pageBox_.MaxX >= pageBox_.MinX)) pageBox_.MinX = pageBox_.MaxX = 0;
  if (!(pageBox_.MaxY >= pageBox_.MinY)) pageBox_.MinY = pageBox_.MaxY = 0;
  // Each side is at least one millimetre, which also keeps `longest` above 0 for the division.
  pageBox_.MaxX = std::max(pageBox_.MaxX, pageBox_.MinX + unit_);
  pageBox_.MaxY = std::max(pageBox_.MaxY, pageBox_.MinY + unit_);
  pageStep_ = head.PageStep;
  scale_ = PointsPerMillimetre / unit_;
  double longest = std::max(pageBox_.MaxX - pageBox_.MinX, pageBox_.MaxY - pageBox_.MinY);
  // A side of 10160 mm would be 28800 points, so the scale drops from 2.834646 to 14400 / 10160 =
  // 1.417323.
  if (longest * scale_ > MostPoints) scale_ = MostPoints / longest;
  hairline_ = HairlineMillimetres * unit_;
  penWidth_ = head.DefaultPenWidth > 0 ? head.DefaultPenWidth : hairline_;
  tolerance_ = CurveTolerance * unit_;
  layers_.assign(head.Layers.begin(), head.Layers.end());
  lineTypes_.assign(head.LineTypes.begin(), head.LineTypes.end());
  dashes_.clear();
  // dashes_ runs parallel to lineTypes_: SetStroke finds a name in one and uses the same index in
  // the other.
  for (const LineTypeEntry& type : lineTypes_) dashes_.push_back(PaperDashesOf(type));
  // With two layers, their groups are objects 5 and 6 and the first page is object 7.
  firstPage_ = 5 + std::int64_t(layers_.size());
  offsets_.assign(std::size_t(firstPage_ - 1), 0);

  // The comment of bytes above 127 marks the file as binary for tools that
  // guess.
  Put("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  StartObject(1);
  Put("<< /Type /Catalog /Pages 2 0 R");
  if (!layers_.empty()) {
    // The same references are written twice: first as the list of groups, then as the order in
    // which a viewer lists them.
    for (int list = 0; list < 2; ++list) {
      Put(list == 0 ? " /OCProperties << /OCGs [" : "] /D << /Order [");
      for (std::size_t k = 0; k < layers_.size(); ++k) {
        if (k > 0) Put(" ");
        PutNumber(double(5 + k), 0);
        Put(" 0 R");
      }
    }
    Put("] >> >>");
  }
  Put(" >>\nendobj\n");
  StartObject(3);
  Put("<< /Font << /F1 4 0 R >> /Properties <<");
  // These names tie a pen to its group: EnterPen writes the same /PEN and number in the page's
  // content.
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    Put(" /PEN");
    PutNumber(layers_[k].Pen, 0);
    Put(" ");
    PutNumber(double(5 + k), 0);
    Put(" 0 R");
  }
  Put(" >> >>\nendobj\n");
  StartObject(4);
  Put("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\n"
      "endobj\n");
  for (std::size_t k = 0; k < layers_.size(); ++k) {
    StartObject(std::int64_t(5 + k));
    Put("<< /Type /OCG /Name (PEN");
    PutNumber(layers_[k].Pen, 0);
    Put(") >>\nendobj\n");
  }
}

void PdfOutput::StartPage(std::int64_t page) {
  // The open path and page must be finished before pages_ is raised, because ClosePage works out
  // its length object's number from pages_.
  if (polylineOpen_) EndPolyline();
  ClosePage();
  // Object numbers follow the count of pages started, not `page`, which only sets how far the
  // content is shifted.
  std::int64_t number = firstPage_ + 3 * pages_;
  ++pages_;
  StartObject(number);
  Put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
  PutNumber((pageBox_.MaxX - pageBox_.MinX) * scale_);
  Put(" ");
  PutNumber((pageBox_.MaxY - pageBox_.MinY) * scale_);
  Put("] /Resources 3 0 R /Contents ");
  PutNumber(double(number + 1), 0);
  Put(" 0 R >>\nendobj\n");
  StartObject(number + 1);
  // The length is not known yet, so it is given as a reference to the object that ClosePage writes
  // after the stream.
  Put("<< /Length ");
  PutNumber(double(number + 2), 0);
  Put(" 0 R >>\nstream\n");
  streamStart_ = written_;
  pageOpen_ = true;
  // Drawing units to points, the page's own place at the origin.
  PutNumber(scale_, 6);
  Put(" 0 0 ");
  PutNumber(scale_, 6);
  Put(" ");
  // Page 1 of a 60 mm step, with the box at 0 and one unit a millimetre, is moved by -60 *
  // 2.834646 = -170.0787 points.
  PutNumber(-(pageBox_.MinX + double(page) * pageStep_) * scale_);
  Put(" ");
  PutNumber(-pageBox_.MinY * scale_);
  // Round caps and joins hold for the whole page; PutPoint's line of no length needs the round cap
  // to show.
  Put(" cm 1 J 1 j\n");
  inGroup_ = false;
  // A new content stream starts from PDF's default state. No real width equals -1, so the first
  // stroke writes its own, while dash -1 already matches the default solid line.
  width_ = -1;
  dash_ = -1;
}

void PdfOutput::ClosePage() {
  if (!pageOpen_) return;
  // The marked run has to end inside the stream that began it, so EMC counts towards the length.
  if (inGroup_) Put("EMC\n");
  inGroup_ = false;
  pageOpen_ = false;
  // Taken before the line feed in front of endstream, which is not part of the stream's data.
  std::uint64_t length = written_ - streamStart_;
  Put("\nendstream\nendobj\n");
  // pages_ already counts this page: with the first page at object 7 and one page started, the
  // length is object 7 + 3 - 1 = 9.
  StartObject(firstPage_ + 3 * pages_ - 1);
  PutNumber(double(length), 0);
  Put("\nendobj\n");
}

void PdfOutput::End() {
  if (polylineOpen_) EndPolyline();
  if (pages_ == 0) StartPage(0);  // a PDF shows at least one page
  ClosePage();
  StartObject(2);
  Put("<< /Type /Pages /Kids [");
  // Pages lie three objects apart, so with firstPage_ 7 the kids are 7, 10 and so on.
  for (std::int64_t k = 0; k < pages_; ++k) {
    if (k > 0) Put(" ");
    PutNumber(double(firstPage_ + 3 * k), 0);
    Put(" 0 R");
  }
  Put("] /Count ");
  PutNumber(double(pages_), 0);
  Put(" >>\nendobj\n");
  // startxref has to give the offset of the word xref itself, so the count is kept before it is
  // written.
  std::uint64_t table = written_;
  Put("xref\n0 ");
  // One more than the objects written, for the free entry of object 0.
  PutNumber(double(offsets_.size() + 1), 0);
  Put("\n0000000000 65535 f \n");
  for (std::uint64_t offset : offsets_) {
    // Readers find an entry by its place in the table, so each takes exactly 20 bytes: ten digits
    // filled in from the right with leading zeros (352 gives 0000000352), then ten fixed bytes.
    char* start = Reserve(out_, 20);
    char* at = start + 10;
    for (std::uint64_t rest = offset; at > start; rest /= 10) *--at = char('0' + rest % 10);
    std::memcpy(start + 10, " 00000 n \n", 10);
    Commit(out_, start + 20);
    written_ += 20;
  }
  Put("trailer\n<< /Size ");
  PutNumber(double(offsets_.size() + 1), 0);
  Put(" /Root 1 0 R >>\nstartxref\n");
  PutNumber(double(table), 0);
  Put("\n%%EOF\n");
}

// The binary search relies on the head's layers being in ascending order of pen. Null means that
// the pen has no layer, which callers draw in black.
const PenLayer* PdfOutput::LayerOf(int pen) const {
  auto layer = std::lower_bound(layers_.begin(), layers_.end(), pen,
                                [](const PenLayer& l, int p) { return l.Pen < p; });
  return layer != layers_.end() && layer->Pen == pen ? &*layer : nullptr;
}

// Red, green and blue are taken from the high byte down and scaled to 0..1: 0xFF0000 gives "1 0 0
// " before the operator.
void PdfOutput::PutColour(std::uint32_t rgb, std::string_view op) {
  for (int shift = 16; shift >= 0; shift -= 8) {
    PutNumber(double((rgb >> shift) & 255) / 255);
    Put(" ");
  }
  Put(op);
}

void PdfOutput::SetFill(std::uint32_t rgb) {
  if (rgb == fill_) return;
  fill_ = rgb;
  PutColour(rgb, "rg\n");
}

// A pen's run is marked as its layer's content; a pen with no layer as
// content of no group.
void PdfOutput::EnterPen(int pen) {
  // An entity drawn before any StartPage opens page 0 itself.
  if (!pageOpen_) StartPage(0);
  if (inGroup_ && pen_ == pen) return;
  // Runs do not nest: the former pen's run ends before the next begins.
  if (inGroup_) Put("EMC\n");
  pen_ = pen;
  inGroup_ = true;
  const PenLayer* layer = LayerOf(pen);
  if (layer != nullptr) {
    Put("/OC /PEN");
    PutNumber(pen, 0);
    Put(" BDC\n");
  } else {
    Put("/Pen BMC\n");
  }
  std::uint32_t rgb = layer != nullptr ? layer->Rgb : 0;
  PutColour(rgb, "RG ");
  // Both colours are written for each run, and fill_ follows, because a PutSolid with its own
  // colour may have left another fill behind.
  fill_ = rgb;
  PutColour(rgb, "rg\n");
}

void PdfOutput::SetStroke(const EntityStyle& style, bool dashed) {
  EnterPen(style.Pen);
  // A negative width means the drawing's default and 0 a hairline; a positive one is used as it
  // is.
  double width = style.Width < 0 ? penWidth_ : style.Width > 0 ? style.Width : hairline_;
  if (width != width_) {
    width_ = width;
    PutNumber(width);
    Put(" w\n");
  }
  // The line stays solid if the name is empty or unknown, or if its type has no dash lengths.
  int dash = -1;
  if (dashed && !style.LineType.empty()) {
    for (std::size_t k = 0; k < lineTypes_.size(); ++k) {
      if (lineTypes_[k].Name == style.LineType) {
        if (!dashes_[k].Lengths.empty()) dash = int(k);
        break;
      }
    }
  }
  if (dash == dash_) return;
  dash_ = dash;
  // For a solid line this writes an empty array, "[] 0 d", which switches an earlier pattern off.
  Put("[");
  if (dash >= 0) {
    const PaperDashes& d = dashes_[std::size_t(dash)];
    for (std::size_t k = 0; k < d.Lengths.size(); ++k) {
      if (k > 0) Put(" ");
      PutNumber(d.Lengths[k]);
    }
  }
  Put("] ");
  PutNumber(dash >= 0 ? dashes_[std::size_t(dash)].Offset : 0);
  Put(" d\n");
}

// Each curve spans the same angle, small enough that its radial error
// stays within the tolerance; the count is found by halving, without pow,
// so that it is the same on every machine.
void PdfOutput::PutCurves(Point centre, double radius, double startDegrees, double sweep,
                          Point end) {
  auto fits = [&](int count) {
    double quarters = std::fabs(sweep) / 90 / count;
    double cube = quarters * quarters * quarters;
    return QuarterCurveError * radius * cube * cube <= tolerance_;
  };
  // No curve spans more than a quarter turn, so a full circle starts from 4.
  int count = std::max(1, int(std::ceil(std::fabs(sweep) / 90)));
  int low = count;
  // Doubling finds a count that fits, with `low` the last that did not; the cap ends the search
  // even if 256 curves do not fit. For a full circle of radius 480 and a tolerance of 0.01, 4
  // fails and 8 fits; halving then rejects 6 and accepts 7.
  while (count < MostCurves && !fits(count)) {
    low = count;
    count = std::min(2 * count, MostCurves);
  }
  while (low + 1 < count) {
    int middle = (low + count) / 2;
    if (fits(middle)) {
      count = middle;
    } else {
      low = middle;
    }
  }
  if (low < count && fits(low)) count = low;
  double step = sweep / count;
  double sine, cosine, quarterSine, quarterCosine;
  SinCosDegrees(step / 4, quarterSine, quarterCosine);
  // The control points lie on the tangents, 4/3 * tan(step / 4) radii away, about 0.5523 for a
  // quarter turn. A negative sweep makes the handle negative, which turns the curves clockwise.
  double handle = 4.0 / 3 * quarterSine / quarterCosine * radius;
  SinCosDegrees(startDegrees, sine, cosine);
  for (int k = 1; k <= count; ++k) {
    Point from{centre.X + radius * cosine, centre.Y + radius * sine};
    Point first{from.X - handle * sine, from.Y + handle * cosine};
    // Each angle is worked out from the start rather than from the last one, so rounding does not
    // add up.
    SinCosDegrees(startDegrees + step * k, sine, cosine);
    // The last curve ends on the caller's own point, so rounding leaves no gap before the next
    // segment.
    Point to = k == count ? end : Point{centre.X + radius * cosine, centre.Y + radius * sine};
    Point second{to.X + handle * sine, to.Y - handle * cosine};
    PutPair(first);
    PutPair(second);
    PutPair(to);
    Put("c\n");
  }
}

void PdfOutput::PutBulgeTo(Point from, Point to, double bulge) {
  double dx = to.X - from.X, dy = to.Y - from.Y;
  // Points that coincide or hold a NaN, and a bulge that is not finite, give no usable circle; a
  // straight segment is drawn instead.
  if (!(dx * dx + dy * dy > 0) || !std::isfinite(bulge)) {
    PutPair(to);
    Put("l\n");
    return;
  }
  BulgeCircle circle = BulgeCircleOf(from, to, bulge);
  double start = AtanDegrees(from.Y - circle.Centre.Y, from.X - circle.Centre.X);
  // A bulge is the tangent of a quarter of the arc's angle: -1 gives 4 * -45 = -180 degrees, a
  // clockwise half turn.
  PutCurves(circle.Centre, circle.Radius, start, 4 * AtanDegrees(bulge, 1), to);
}

void PdfOutput::BeginPolyline(const EntityStyle& style, bool closed) {
  if (polylineOpen_) EndPolyline();
  polylineOpen_ = true;
  closed_ = closed;
  vertices_ = 0;
  polylineStyle_ = style;
  // The name is kept in a member because SetStroke looks it up only at the first vertex, after
  // this call has returned.
  polylineType_.assign(style.LineType);
  polylineStyle_.LineType = polylineType_;
}

// A bulge belongs to the segment that leaves its vertex, so it waits in lastBulge_ until the next
// vertex gives the end. From the first vertex to EndPolyline the path is open in the stream, and
// no other entity may be drawn in between.
void PdfOutput::PutVertex(Point at, double bulge) {
  if (!polylineOpen_) return;
  if (vertices_ == 0) {
    SetStroke(polylineStyle_, true);
    PutPair(at);
    Put("m\n");
    first_ = at;
  } else if (lastBulge_ == 0) {
    PutPair(at);
    Put("l\n");
  } else {
    PutBulgeTo(last_, at, lastBulge_);
  }
  ++vertices_;
  last_ = at;
  lastBulge_ = bulge;
}

// A polyline of one vertex draws nothing, as a DXF reader shows it: it is
// left unpainted.
void PdfOutput::EndPolyline() {
  if (!polylineOpen_) return;
  polylineOpen_ = false;
  // Without a vertex nothing has reached the stream, so there is no path to end.
  if (vertices_ == 0) return;
  if (vertices_ == 1) return Put("n\n");
  if (closed_) {
    // Only a curved closing side needs writing; the h operator draws a straight one itself.
    if (lastBulge_ != 0) PutBulgeTo(last_, first_, lastBulge_);
    Put("h ");
  }
  Put("S\n");
}

void PdfOutput::PutArc(const EntityStyle& style, Point centre, double radius, double startDegrees,
                       double endDegrees) {
  double turned = endDegrees - startDegrees;
  if (!(turned != 0) || !std::isfinite(turned) || !(radius > 0)) return;
  // The sweep is brought into (0, 360], counterclockwise: 350 to 10 gives -340, then 20, and 0 to
  // 720 gives 0, then a full turn. Equal angles have already returned.
  double sweep = std::fmod(turned, 360.0);
  if (sweep < 0) sweep += 360;
  if (sweep == 0) sweep = 360;
  SetStroke(style, true);
  double sine, cosine;
  SinCosDegrees(startDegrees, sine, cosine);
  PutPair({centre.X + radius * cosine, centre.Y + radius * sine});
  Put("m\n");
  SinCosDegrees(startDegrees + sweep, sine, cosine);
  PutCurves(centre, radius, startDegrees, sweep,
            {centre.X + radius * cosine, centre.Y + radius * sine});
  Put("S\n");
}

void PdfOutput::PutCircle(const EntityStyle& style, Point centre, double radius) {
  if (!(radius > 0)) return;  // a circle of no size draws nothing, as in DXF readers
  SetStroke(style, true);
  Point start{centre.X + radius, centre.Y};
  PutPair(start);
  Put("m\n");
  PutCurves(centre, radius, 0, 360, start);
  Put("h S\n");
}

void PdfOutput::PutSolid(const EntityStyle& style, const Point (&corners)[4], int colour) {
  EnterPen(style.Pen);
  const PenLayer* layer = LayerOf(style.Pen);
  // Colour 0 stands for the layer's own.
  SetFill(colour != 0 ? AciColourOnPaper(colour) : layer != nullptr ? layer->Rgb : 0);
  PutPair(corners[0]);
  Put("m ");
  // The corners come in zigzag order, the last two swapped against a walk round the edge; taking
  // them as 0, 1, 3, 2 keeps the outline from crossing itself.
  constexpr int Order[3] = {1, 3, 2};
  for (int k : Order) {
    PutPair(corners[k]);
    Put("l ");
  }
  Put("h f\n");
}

void PdfOutput::PutLine(const EntityStyle& style, Point from, Point to) {
  SetStroke(style, true);
  PutPair(from);
  Put("m ");
  PutPair(to);
  Put("l S\n");
}

// Two points at one place, which round caps paint as a dot.
void PdfOutput::PutPoint(const EntityStyle& style, Point at) {
  // The default width and no dashes, whatever the style says: only its pen is used.
  SetStroke({style.Pen, {}, -1}, false);
  PutPair(at);
  Put("m ");
  PutPair(at);
  Put("l S\n");
}

void PdfOutput::PutText(const EntityStyle& style, const TextEntity& text) {
  double sine, cosine, slantSine, slantCosine;
  SinCosDegrees(text.RotationDegrees, sine, cosine);
  SinCosDegrees(std::clamp(text.ObliqueDegrees, -MostObliqueDegrees, MostObliqueDegrees), slantSine,
                slantCosine);
  TextFrame frame = TextFrameOf(text, sine, cosine, slantSine / slantCosine);
  // Checked before EnterPen, so a text of no usable size writes nothing.
  if (!(frame.FontSize > 0) || !std::isfinite(frame.FontSize)) return;
  EnterPen(style.Pen);
  const PenLayer* layer = LayerOf(style.Pen);
  SetFill(layer != nullptr ? layer->Rgb : 0);
  if (text.Horizontal == 1 || text.Horizontal == 2) {
    // The frame's A and B hold the baseline's direction times the font size, so the shift is in
    // ems. "Ab" is 1.223 ems wide: at size 10, centring moves it back by 6.115 units and right
    // alignment by 12.23.
    double shift = -double(HelveticaAdvance(text.Bytes)) / 1000 * (text.Horizontal == 1 ? 0.5 : 1);
    frame.Origin.X += frame.A * shift;
    frame.Origin.Y += frame.B * shift;
  }
  Put("BT /F1 1 Tf ");
  const double terms[6] = {frame.A, frame.B, frame.C, frame.D, frame.Origin.X, frame.Origin.Y};
  for (double term : terms) {
    PutNumber(term);
    Put(" ");
  }
  Put("Tm (");
  ForEachLabelCharacter(text.Bytes, [this](char32_t c) {
    unsigned char byte = WinAnsiByte(c);
    // Four bytes are the most a character takes, a backslash and three octal digits: 0xE9 becomes
    // \351. Brackets and backslashes are escaped because they would otherwise be read as part of
    // the string's syntax.
    char* start = Reserve(out_, 4);
    char* at = start;
    if (byte == '(' || byte == ')' || byte == '\\') {
      *at++ = '\\';
      *at++ = char(byte);
    } else if (byte >= 128) {
      *at++ = '\\';
      *at++ = char('0' + (byte >> 6));
      *at++ = char('0' + ((byte >> 3) & 7));
      *at++ = char('0' + (byte & 7));
    } else {
      *at++ = char(byte);
    }
    Commit(out_, at);
    written_ += std::uint64_t(at - start);
  });
  Put(") Tj ET\n");
}

}  // namespace obxtodxf

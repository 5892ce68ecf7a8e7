// libFuzzer target of the HP-GL mode: converts the fuzzer's bytes as an
// HP-GL plot file in memory, in millimetres or, for an input of an odd
// length, in plotter units, and stops at the first run that breaks what every run
// leaves behind:
// - the status is 0 or 1;
// - with 0, the DXF starts with its HEADER section and ends with ENDSEC and
//   EOF; every line ends with CR LF and no other byte below 32 is in it;
// - every real of an entity is a plain finite number; every entity's layer
//   and line type are in the tables; every vertex, every text's corner,
//   every dot and every circle's box lie within the extents that pass 1
//   found;
// - the console's summary counts the entities of the DXF: "Polylines",
//   "Arcs", "Circles", "Text Strings", "Points", "Solids" and "Hatch Lines"
//   (none without the line), and "Lines", every segment of the polylines
//   (n - 1 for an open one of n vertices, n for a closed one);
// - every corner of a fill's SOLID and every end of its LINEs lies within
//   the extents;
// - pass 1 counts what the DXF holds, as the limit on a drawing's size
//   counts it (every VERTEX, ARC, CIRCLE, TEXT, POINT, SOLID and LINE): with
//   the limit one below that, the run stops after pass 1, with status 1,
//   naming the count.
// The sanitizers catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <string_view>

#include "hpgl/mode.h"
#include "io/byte_source.h"
#include "io/text_sink.h"

namespace {

constexpr std::string_view Head = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
constexpr std::string_view Tail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

struct Counts {
  std::int64_t Lines = 0, Polylines = 0, Arcs = 0, Circles = 0, Texts = 0, Points = 0;
  std::int64_t Solids = 0, HatchLines = 0;
  bool operator==(const Counts&) const = default;
};

std::string Describe(const Counts& c) {
  return "Lines " + std::to_string(c.Lines) + ", Polylines " + std::to_string(c.Polylines) +
         ", Arcs " + std::to_string(c.Arcs) + ", Circles " + std::to_string(c.Circles) +
         ", Text Strings " + std::to_string(c.Texts) + ", Points " + std::to_string(c.Points) +
         ", Solids " + std::to_string(c.Solids) + ", Hatch Lines " + std::to_string(c.HatchLines);
}

// The summary's count after `label`, or -1 when the console has none.
std::int64_t ConsoleCount(std::string_view console, std::string_view label) {
  std::size_t at = console.find(label);
  if (at == std::string_view::npos) return -1;
  return std::strtoll(std::string(console.substr(at + label.size(), 20)).c_str(), nullptr, 10);
}

bool IsRealGroup(std::string_view code) {
  return code == " 10" || code == " 20" || code == " 40" || code == " 41" || code == " 42" ||
         code == " 50" || code == " 51" || code == " 11" || code == " 21" || code == " 49" ||
         code == " 12" || code == " 22" || code == " 13" || code == " 23";
}

bool IsPlainReal(std::string_view value) {
  bool digit = false;
  for (char c : value) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ' ' && c != '-' && c != '.') {
      return false;
    }
  }
  return digit;
}

// One group of the DXF: its code and value lines, without their ends.
struct Group {
  std::string_view Code, Value;
};

// Takes the next group from `rest`; false when none is whole.
bool NextGroup(std::string_view& rest, Group& group) {
  std::size_t codeEnd = rest.find("\r\n");
  if (codeEnd == std::string_view::npos) return false;
  std::size_t valueEnd = rest.find("\r\n", codeEnd + 2);
  if (valueEnd == std::string_view::npos) return false;
  group = {rest.substr(0, codeEnd), rest.substr(codeEnd + 2, valueEnd - codeEnd - 2)};
  rest.remove_prefix(valueEnd + 2);
  return true;
}

double Real(std::string_view value) { return std::strtod(std::string(value).c_str(), nullptr); }

// What the DXF holds, read by group pairs: the extents of its HEADER, the
// names of its LAYER and LTYPE tables, and its entities.
struct DxfContents {
  double ExtMin[2] = {0, 0}, ExtMax[2] = {0, 0};
  std::set<std::string, std::less<>> Layers, LineTypes;
};

// A point of an entity that lies inside the drawing, which the extents of
// pass 1 must hold (to the DXF's rounding).
bool WithinExtents(const DxfContents& dxf, double x, double y) {
  auto within = [](double v, double low, double high) {
    double slack = 1e-3 + 1e-9 * std::max(std::fabs(low), std::fabs(high));
    return v >= low - slack && v <= high + slack;
  };
  return within(x, dxf.ExtMin[0], dxf.ExtMax[0]) && within(y, dxf.ExtMin[1], dxf.ExtMax[1]);
}

std::string ReadDxf(std::string_view rest, Counts& counts, std::int64_t& vertexRecords) {
  DxfContents dxf;
  Group g;
  std::string_view section, record, headerName, entity;
  std::int64_t vertices = 0;
  bool closed = false;
  double x = 0, y = 0;
  while (NextGroup(rest, g)) {
    if (g.Code == "  0") {
      record = g.Value;
      if (section == "ENTITIES" && g.Value == "VERTEX") {
        if (entity != "POLYLINE") return "a VERTEX outside a POLYLINE";
        ++vertices;
        ++vertexRecords;
        continue;
      }
      if (section == "ENTITIES" && g.Value == "SEQEND") {
        if (entity != "POLYLINE") return "a SEQEND outside a POLYLINE";
        if (vertices < 2) return "a POLYLINE of fewer than 2 vertices";
        counts.Lines += closed ? vertices : vertices - 1;
        entity = "SEQEND";
        continue;
      }
      if (entity == "POLYLINE") return "a POLYLINE without its SEQEND";
      if (g.Value == "ENDSEC") {
        if (section == "ENTITIES") return rest == "  0\r\nEOF\r\n" ? "" : "bytes after the ENTITIES section";
        section = "";
        continue;
      }
      if (section != "ENTITIES") continue;
      entity = g.Value;
      vertices = 0;
      closed = false;
      if (g.Value == "POLYLINE") ++counts.Polylines;
      else if (g.Value == "ARC") ++counts.Arcs;
      else if (g.Value == "CIRCLE") ++counts.Circles;
      else if (g.Value == "TEXT") ++counts.Texts;
      else if (g.Value == "POINT") ++counts.Points;
      else if (g.Value == "SOLID") ++counts.Solids;
      else if (g.Value == "LINE") ++counts.HatchLines;
      else return "an entity of a kind never written: " + std::string(g.Value);
    } else if (g.Code == "  2" && record == "SECTION") {
      section = g.Value;
    } else if (section == "HEADER") {
      if (g.Code == "  9") headerName = g.Value;
      double* corner = headerName == "$EXTMIN" ? dxf.ExtMin : headerName == "$EXTMAX" ? dxf.ExtMax : nullptr;
      if (corner && g.Code == " 10") corner[0] = Real(g.Value);
      if (corner && g.Code == " 20") corner[1] = Real(g.Value);
    } else if (section == "TABLES" && g.Code == "  2" && record == "LAYER") {
      dxf.Layers.emplace(g.Value);
    } else if (section == "TABLES" && g.Code == "  2" && record == "LTYPE") {
      dxf.LineTypes.emplace(g.Value);
    } else if (section == "ENTITIES") {
      if (IsRealGroup(g.Code) && !IsPlainReal(g.Value)) {
        return "the real '" + std::string(g.Value) + "' in group" + std::string(g.Code);
      }
      if (g.Code == "  8" && !dxf.Layers.contains(g.Value)) {
        return "an entity on the layer " + std::string(g.Value) + ", which the table lacks";
      }
      if (g.Code == "  6" && !dxf.LineTypes.contains(g.Value)) {
        return "an entity of the line type " + std::string(g.Value) + ", which the table lacks";
      }
      if (g.Code == " 70" && entity == "POLYLINE" && vertices == 0) {
        closed = (std::atoi(std::string(g.Value).c_str()) & 1) != 0;
      }
      // Vertices, the corner of a text and a circle's box lie within the
      // extents; an arc's centre need not.
      bool point = (entity == "POLYLINE" && vertices > 0) || entity == "TEXT" ||
                   entity == "CIRCLE" || entity == "POINT";
      if (point && g.Code == " 10") x = Real(g.Value);
      if (point && g.Code == " 20") y = Real(g.Value);
      bool inside = true;
      if (entity != "CIRCLE" && point && g.Code == " 20") inside = WithinExtents(dxf, x, y);
      if (entity == "CIRCLE" && g.Code == " 40") {
        double r = Real(g.Value);
        inside = WithinExtents(dxf, x - r, y - r) && WithinExtents(dxf, x + r, y + r);
      }
      // A fill's corners and ends, each an x group and then its y group.
      if ((entity == "SOLID" || entity == "LINE") && g.Code.size() == 3 &&
          (g.Code[1] == '1' || g.Code[1] == '2') && g.Code[2] >= '0' && g.Code[2] <= '3') {
        if (g.Code[1] == '1') x = Real(g.Value);
        else inside = WithinExtents(dxf, x, Real(g.Value));
      }
      if (!inside) return "a point of a " + std::string(entity) + " outside the extents";
    }
  }
  return "no ENDSEC after the entities";
}

// `written` gets what the limit counts of the DXF.
std::string CheckRun(int status, std::string_view console, std::string_view dxf,
                     std::int64_t& written) {
  if (status != 0 && status != 1) return "status " + std::to_string(status);
  if (status != 0) return "";
  if (!dxf.starts_with(Head)) return "the DXF does not start with its HEADER section";
  if (!dxf.ends_with(Tail)) return "the DXF does not end with ENDSEC and EOF";
  for (std::size_t k = 0; k < dxf.size(); ++k) {
    auto byte = static_cast<unsigned char>(dxf[k]);
    if (byte == '\r' && (k + 1 == dxf.size() || dxf[k + 1] != '\n')) return "a CR without LF";
    if (byte == '\n' && (k == 0 || dxf[k - 1] != '\r')) return "an LF without CR";
    if (byte < 32 && byte != '\r' && byte != '\n') {
      return "the byte " + std::to_string(byte) + " at " + std::to_string(k) + " of the DXF";
    }
  }
  Counts inDxf;
  std::int64_t vertexRecords = 0;
  std::string problem = ReadDxf(dxf, inDxf, vertexRecords);
  if (!problem.empty()) return problem;
  written = vertexRecords + inDxf.Arcs + inDxf.Circles + inDxf.Texts + inDxf.Points +
            inDxf.Solids + inDxf.HatchLines;
  Counts said{ConsoleCount(console, "Lines       :"), ConsoleCount(console, "Polylines   :"),
              ConsoleCount(console, "Arcs        :"), ConsoleCount(console, "Circles     :"),
              ConsoleCount(console, "Text Strings:"),
              std::max<std::int64_t>(ConsoleCount(console, "Points      :"), 0),
              std::max<std::int64_t>(ConsoleCount(console, "Solids      :"), 0),
              std::max<std::int64_t>(ConsoleCount(console, "Hatch Lines :"), 0)};
  if (!(said == inDxf)) return "the console says " + Describe(said) + ", the DXF holds " + Describe(inDxf);
  return "";
}

std::string AllText(const obxtodxf::TextSink& sink) {
  return sink.Memory + std::string(sink.Buffer.data(), sink.Used);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  obxtodxf::HpglOptions options;
  options.PlotterUnits = size % 2 == 1;
  auto run = std::make_unique<obxtodxf::RunState>();
  int status = obxtodxf::ConvertHpglBytes(*run, "PLOT.plt", bytes, options);
  std::int64_t written = 0;
  std::string problem = CheckRun(status, AllText(run->Console), AllText(run->DxfFile), written);
  // Pass 1 counts exactly what the DXF holds: with the limit at that count
  // the run converts, with one less it stops after pass 1 and says so.
  if (problem.empty() && status == 0 && written > 0) {
    for (std::int64_t limit : {written, written - 1}) {
      options.MostVertices = limit;
      auto limited = std::make_unique<obxtodxf::RunState>();
      int ended = obxtodxf::ConvertHpglBytes(*limited, "PLOT.plt", bytes, options);
      std::string said = AllText(limited->Console);
      const bool refusedRightly =
          ended == 1 && said.find(" would write more than " + std::to_string(limit) +
                                  " vertices") != std::string::npos;
      if (limit == written ? ended != 0 : !refusedRightly) {
        problem = "the DXF holds " + std::to_string(written) + " vertices as the limit counts " +
                  "them, and with the limit at " + std::to_string(limit) +
                  " the run ended with status " + std::to_string(ended) + " and said: " + said;
        break;
      }
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "broken invariant: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

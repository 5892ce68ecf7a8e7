#include "geometry/hpgl_fill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace obxtodxf {
namespace {

// The edges are kept from their lower end up, with the direction they were
// drawn in.
using SweepEdge = FillEdge;

double XAt(const SweepEdge& e, double y) {
  if (y == e.From.Y) return e.From.X;
  if (y == e.To.Y) return e.To.X;
  return e.From.X + (y - e.From.Y) * ((e.To.X - e.From.X) / (e.To.Y - e.From.Y));
}

// Drops what bounds nothing and turns each edge upwards.
void Normalize(std::vector<FillEdge>& edges, bool& anyClip) {
  anyClip = false;
  std::size_t kept = 0;
  for (FillEdge& edge : edges) {
    Point a = edge.From, b = edge.To;
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y) ||
        a.Y == b.Y || !std::isfinite((b.X - a.X) / (b.Y - a.Y))) {
      continue;
    }
    std::int8_t direction = 1;
    if (b.Y < a.Y) {
      std::swap(a, b);
      direction = -1;
    }
    anyClip |= edge.Clip;
    edges[kept++] = {a, b, edge.Clip, direction};
  }
  edges.resize(kept);
}

bool Inside(FillRule rule, int winding) {
  return rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
}

// The edges in the order of their lower ends.
void SortByLowerEnd(std::vector<SweepEdge>& edges) {
  std::stable_sort(edges.begin(), edges.end(),
                   [](const SweepEdge& a, const SweepEdge& b) { return a.From.Y < b.From.Y; });
}

struct OpenPiece {
  std::size_t Left, Right;
  double Bottom;
};

// Sorts the active edges by their place just above `low`, the ties by their
// place at `high`: insertion sort, as the order changes little from one band
// to the next.
void SortActive(std::vector<std::size_t>& active, const std::vector<SweepEdge>& edges, double low,
                double high, std::vector<double>& keyLow, std::vector<double>& keyHigh) {
  const std::size_t n = active.size();
  keyLow.resize(n);
  keyHigh.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    keyLow[k] = XAt(edges[active[k]], low);
    keyHigh[k] = XAt(edges[active[k]], high);
  }
  for (std::size_t k = 1; k < n; ++k) {
    std::size_t edge = active[k];
    double l = keyLow[k], h = keyHigh[k];
    std::size_t j = k;
    while (j > 0 && (keyLow[j - 1] > l || (keyLow[j - 1] == l && keyHigh[j - 1] > h))) {
      active[j] = active[j - 1];
      keyLow[j] = keyLow[j - 1];
      keyHigh[j] = keyHigh[j - 1];
      --j;
    }
    active[j] = edge;
    keyLow[j] = l;
    keyHigh[j] = h;
  }
}

}  // namespace

void FillTrapezoids(std::vector<FillEdge>& edges, FillRule rule, TrapezoidSink out) {
  bool anyClip = false;
  Normalize(edges, anyClip);
  if (edges.empty()) return;
  SortByLowerEnd(edges);
  std::vector<double> ends;
  ends.reserve(2 * edges.size());
  for (const SweepEdge& e : edges) {
    ends.push_back(e.From.Y);
    ends.push_back(e.To.Y);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  std::vector<std::size_t> active;
  std::vector<double> keyLow, keyHigh;
  std::vector<OpenPiece> open, nextOpen;
  // open's piece whose left edge is the edge, or -1.
  std::vector<std::ptrdiff_t> openOfLeft(edges.size(), -1);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::vector<bool> kept;  // of open's pieces, those a band continues
  std::size_t nextLower = 0;
  bool stopped = false;

  auto emit = [&](const OpenPiece& piece, double top) {
    if (stopped || !(top > piece.Bottom)) return;
    const SweepEdge &l = edges[piece.Left], &r = edges[piece.Right];
    Trapezoid t{piece.Bottom, top, XAt(l, piece.Bottom), XAt(r, piece.Bottom), XAt(l, top),
                XAt(r, top)};
    if (!out.Take(out.Context, t)) stopped = true;
  };

  // A band from low to high that no two edges cross inside: its spans
  // continue the open pieces with the same two edges, the other open pieces
  // end at low.
  auto band = [&](double low) {
    spans.clear();
    int winding = 0, clipWinding = 0;
    bool inside = false;
    std::size_t left = 0;
    for (std::size_t edge : active) {
      const SweepEdge& e = edges[edge];
      (e.Clip ? clipWinding : winding) += e.Direction;
      bool now = Inside(rule, winding) && (!anyClip || clipWinding != 0);
      if (now && !inside) left = edge;
      if (!now && inside) spans.emplace_back(left, edge);
      inside = now;
    }
    nextOpen.clear();
    kept.assign(open.size(), false);
    for (const auto& [l, r] : spans) {
      std::ptrdiff_t k = openOfLeft[l];
      if (k >= 0 && open[std::size_t(k)].Right == r) {
        kept[std::size_t(k)] = true;
        nextOpen.push_back(open[std::size_t(k)]);
      } else {
        nextOpen.push_back({l, r, low});
      }
    }
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (!kept[k]) emit(open[k], low);
      openOfLeft[open[k].Left] = -1;
    }
    open.swap(nextOpen);
    for (std::size_t k = 0; k < open.size(); ++k) openOfLeft[open[k].Left] = std::ptrdiff_t(k);
  };

  for (std::size_t i = 0; i + 1 < ends.size() && !stopped; ++i) {
    const double bottom = ends[i], top = ends[i + 1];
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](std::size_t e) { return edges[e].To.Y <= bottom; }),
                 active.end());
    while (nextLower < edges.size() && edges[nextLower].From.Y <= bottom) {
      active.push_back(nextLower++);
    }
    double low = bottom;
    // Each split passes one crossing; rounding may need a few more.
    std::size_t splits = 4 * active.size() + 16;
    while (low < top && !stopped) {
      SortActive(active, edges, low, top, keyLow, keyHigh);
      double high = top;
      if (splits > 0) {
        // The lowest crossing above low is one of neighbours.
        for (std::size_t k = 0; k + 1 < active.size(); ++k) {
          double atTop = keyHigh[k] - keyHigh[k + 1];
          if (!(atTop > 0)) continue;
          double atLow = keyLow[k] - keyLow[k + 1];
          double y = low + (top - low) * (-atLow / (atTop - atLow));
          if (y > low && y < high) high = y;
        }
        --splits;
      }
      band(low);
      low = high;
    }
  }
  for (const OpenPiece& piece : open) emit(piece, ends.back());
}

void HatchLines(std::vector<FillEdge>& edges, FillRule rule, double spacing, HatchSink out) {
  if (!(spacing > 0) || !std::isfinite(spacing)) return;
  bool anyClip = false;
  Normalize(edges, anyClip);
  if (edges.empty()) return;
  SortByLowerEnd(edges);
  double highest = edges[0].To.Y;
  for (const SweepEdge& e : edges) highest = std::max(highest, e.To.Y);

  struct Crossing {
    double X;
    int Direction;
    bool Clip;
  };
  std::vector<std::size_t> active;
  std::vector<Crossing> crossings;
  std::size_t nextLower = 0;
  double k = std::ceil(edges[0].From.Y / spacing);
  for (;;) {
    const double y = k * spacing;
    if (!(y < highest)) break;
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](std::size_t e) { return edges[e].To.Y <= y; }),
                 active.end());
    while (nextLower < edges.size() && edges[nextLower].From.Y <= y) {
      std::size_t e = nextLower++;
      if (edges[e].To.Y > y) active.push_back(e);
    }
    if (active.empty()) {
      if (nextLower == edges.size()) break;
      // Past a gap to the next edge's lower end.
      k = std::max(k + 1, std::ceil(edges[nextLower].From.Y / spacing));
      continue;
    }
    crossings.clear();
    for (std::size_t e : active) {
      crossings.push_back({XAt(edges[e], y), edges[e].Direction, edges[e].Clip});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
    int winding = 0, clipWinding = 0;
    bool inside = false;
    double left = 0;
    for (const Crossing& c : crossings) {
      (c.Clip ? clipWinding : winding) += c.Direction;
      bool now = Inside(rule, winding) && (!anyClip || clipWinding != 0);
      if (now && !inside) left = c.X;
      if (!now && inside && c.X > left) {
        if (!out.Take(out.Context, {y, left, c.X})) return;
      }
      inside = now;
    }
    k += 1;
  }
}

}  // namespace obxtodxf

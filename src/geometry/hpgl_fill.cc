#include "geometry/hpgl_fill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <queue>
#include <set>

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

}  // namespace

namespace {

// The sweep's state: the edges that the line y = Y meets, in their order
// along it, in a tree; each with the winding just right of it (of the shape
// and of the window) and the trapezoid open between it and its right
// neighbour, if that is inside.
constexpr std::size_t NoEdge = ~std::size_t(0);

double SlopeOf(const FillEdge& e) { return (e.To.X - e.From.X) / (e.To.Y - e.From.Y); }

struct Slot {
  mutable std::size_t Edge;
};

struct Sweep {
  std::vector<FillEdge>& Edges;
  FillRule Rule;
  bool AnyClip;
  TrapezoidSink Out;
  double Y = 0;           // where the order holds
  double ProbeX = 0;      // the probe's place, for a search by x
  bool Stopped = false;

  struct Order {
    const Sweep* S;
    double X(std::size_t e) const { return e == NoEdge ? S->ProbeX : XAt(S->Edges[e], S->Y); }
    bool operator()(const Slot& a, const Slot& b) const {
      if (a.Edge == b.Edge) return false;
      double xa = X(a.Edge), xb = X(b.Edge);
      if (xa != xb) return xa < xb;
      // The probe comes before every edge at its place.
      if (a.Edge == NoEdge) return true;
      if (b.Edge == NoEdge) return false;
      double sa = SlopeOf(S->Edges[a.Edge]), sb = SlopeOf(S->Edges[b.Edge]);
      if (sa != sb) return sa < sb;
      return a.Edge < b.Edge;
    }
  };
  using Tree = std::set<Slot, Order>;
  Tree Active;
  std::vector<Tree::iterator> At;     // each active edge's place in the tree
  std::vector<bool> Present;          // whether it is in the tree
  std::vector<int> Winding, ClipWinding;
  std::vector<std::size_t> OpenRight;  // the right edge of the open trapezoid, or NoEdge
  std::vector<double> OpenBottom;

  struct Crossing {
    double Y;
    std::size_t Left, Right;
    // A total order: crossings at one height come out in the same order
    // whatever the standard library's heap does with equal keys, so that
    // every platform writes the same pieces in the same order.
    bool operator>(const Crossing& other) const {
      if (Y != other.Y) return Y > other.Y;
      if (Left != other.Left) return Left > other.Left;
      return Right > other.Right;
    }
  };
  std::priority_queue<Crossing, std::vector<Crossing>, std::greater<Crossing>> Crossings;

  Sweep(std::vector<FillEdge>& edges, FillRule rule, bool anyClip, TrapezoidSink out)
      : Edges(edges), Rule(rule), AnyClip(anyClip), Out(out), Active(Order{this}),
        At(edges.size()), Present(edges.size(), false), Winding(edges.size(), 0), ClipWinding(edges.size(), 0),
        OpenRight(edges.size(), NoEdge), OpenBottom(edges.size(), 0) {}

  bool InsideRightOf(std::size_t e) const {
    return Inside(Rule, Winding[e]) && (!AnyClip || ClipWinding[e] != 0);
  }

  void Close(std::size_t e, double y) {
    std::size_t r = OpenRight[e];
    if (r == NoEdge) return;
    OpenRight[e] = NoEdge;
    double bottom = OpenBottom[e];
    if (Stopped || !(y > bottom)) return;
    const FillEdge &l = Edges[e], &rr = Edges[r];
    Trapezoid t{bottom, y, XAt(l, bottom), XAt(rr, bottom), XAt(l, y), XAt(rr, y)};
    if (!Out.Take(Out.Context, t)) Stopped = true;
  }

  // The trapezoid right of the edge at `it` as its neighbour and winding now
  // have it: kept where they are the same, else closed at y and opened anew.
  void Refresh(Tree::iterator it, double y) {
    std::size_t e = it->Edge;
    auto next = std::next(it);
    std::size_t right = next == Active.end() || !InsideRightOf(e) ? NoEdge : next->Edge;
    if (OpenRight[e] == right) return;
    Close(e, y);
    if (right == NoEdge) return;
    OpenRight[e] = right;
    OpenBottom[e] = y;
  }

  // Two neighbours that cross above y, before either ends, cross there.
  void Watch(Tree::iterator left, double y) {
    if (left == Active.end()) return;
    auto right = std::next(left);
    if (right == Active.end()) return;
    const FillEdge &a = Edges[left->Edge], &b = Edges[right->Edge];
    double top = std::min(a.To.Y, b.To.Y);
    if (!(top > y)) return;
    double atY = XAt(a, y) - XAt(b, y), atTop = XAt(a, top) - XAt(b, top);
    if (!(atTop > 0)) return;
    double cross = atY >= 0 ? y : y + (top - y) * (-atY / (atTop - atY));
    Crossings.push({std::clamp(cross, y, top), left->Edge, right->Edge});
  }

  void WindFrom(Tree::iterator it) {
    int w = 0, c = 0;
    if (it != Active.begin()) {
      auto before = std::prev(it);
      w = Winding[before->Edge];
      c = ClipWinding[before->Edge];
    }
    const FillEdge& e = Edges[it->Edge];
    (e.Clip ? c : w) += e.Direction;
    Winding[it->Edge] = w;
    ClipWinding[it->Edge] = c;
  }

  // The crossing of two neighbours: they change places at its height.
  void Cross(const Crossing& c) {
    if (!Present[c.Left] || !Present[c.Right]) return;
    auto left = At[c.Left];
    if (std::next(left) == Active.end()) return;
    auto right = std::next(left);
    if (right->Edge != c.Right) return;  // no longer neighbours: passed already
    const double y = c.Y;
    Close(c.Left, y);
    Close(c.Right, y);
    left->Edge = c.Right;
    right->Edge = c.Left;
    At[c.Right] = left;
    At[c.Left] = right;
    WindFrom(left);
    WindFrom(right);
    if (left != Active.begin()) Refresh(std::prev(left), y);
    Refresh(left, y);
    Refresh(right, y);
    if (left != Active.begin()) Watch(std::prev(left), y);
    Watch(right, y);
  }
};

}  // namespace

void FillTrapezoids(std::vector<FillEdge>& edges, FillRule rule, TrapezoidSink out) {
  // Horizontal edges bound nothing, but they join the ends at their height
  // into groups whose windings change together.
  struct Flat {
    double Y, Low, High;
  };
  std::vector<Flat> flats;
  for (const FillEdge& e : edges) {
    if (e.From.Y == e.To.Y && std::isfinite(e.From.Y) && std::isfinite(e.From.X) &&
        std::isfinite(e.To.X)) {
      flats.push_back({e.From.Y, std::min(e.From.X, e.To.X), std::max(e.From.X, e.To.X)});
    }
  }
  bool anyClip = false;
  Normalize(edges, anyClip);
  if (edges.empty()) return;
  std::stable_sort(flats.begin(), flats.end(), [](const Flat& a, const Flat& b) { return a.Y < b.Y; });
  std::vector<std::size_t> byLower(edges.size()), byUpper(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) byLower[k] = byUpper[k] = k;
  std::stable_sort(byLower.begin(), byLower.end(),
            [&](std::size_t a, std::size_t b) { return edges[a].From.Y < edges[b].From.Y; });
  std::stable_sort(byUpper.begin(), byUpper.end(),
            [&](std::size_t a, std::size_t b) { return edges[a].To.Y < edges[b].To.Y; });

  Sweep sweep(edges, rule, anyClip, out);
  std::size_t nextLower = 0, nextUpper = 0, nextFlat = 0;
  struct Group {
    double Low, High;
  };
  std::vector<Group> groups;
  while ((nextLower < edges.size() || nextUpper < edges.size()) && !sweep.Stopped) {
    double y = INFINITY;
    if (nextLower < edges.size()) y = edges[byLower[nextLower]].From.Y;
    if (nextUpper < edges.size()) y = std::min(y, edges[byUpper[nextUpper]].To.Y);
    // The crossings below y first, each where it is.
    while (!sweep.Crossings.empty() && sweep.Crossings.top().Y < y && !sweep.Stopped) {
      Sweep::Crossing c = sweep.Crossings.top();
      sweep.Crossings.pop();
      sweep.Y = c.Y;
      sweep.Cross(c);
    }
    sweep.Y = y;
    // The groups of ends at y: each end, joined by the horizontal edges.
    groups.clear();
    while (nextFlat < flats.size() && flats[nextFlat].Y < y) ++nextFlat;
    for (std::size_t k = nextFlat; k < flats.size() && flats[k].Y == y; ++k) {
      groups.push_back({flats[k].Low, flats[k].High});
    }
    // The edges that end at y leave.
    for (; nextUpper < edges.size() && edges[byUpper[nextUpper]].To.Y == y; ++nextUpper) {
      std::size_t e = byUpper[nextUpper];
      if (!sweep.Present[e]) continue;
      auto it = sweep.At[e];
      groups.push_back({edges[e].To.X, edges[e].To.X});
      if (it != sweep.Active.begin()) sweep.Close(std::prev(it)->Edge, y);
      sweep.Close(e, y);
      sweep.Active.erase(it);
      sweep.Present[e] = false;
    }
    // Those that start at y join.
    for (; nextLower < edges.size() && edges[byLower[nextLower]].From.Y == y; ++nextLower) {
      std::size_t e = byLower[nextLower];
      groups.push_back({edges[e].From.X, edges[e].From.X});
      sweep.At[e] = sweep.Active.insert(Slot{e}).first;
      sweep.Present[e] = true;
    }
    // Each group's windings anew, from the edge left of it to its last one;
    // right of a group they are as they were, as the ends of closed
    // outlines at one place come and go in pairs.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.Low < b.Low; });
    std::size_t g = 0;
    while (g < groups.size()) {
      double low = groups[g].Low, high = groups[g].High;
      for (++g; g < groups.size() && groups[g].Low <= high; ++g) high = std::max(high, groups[g].High);
      sweep.ProbeX = low;
      auto it = sweep.Active.lower_bound(Slot{NoEdge});
      auto first = it == sweep.Active.begin() ? it : std::prev(it);
      auto last = it;
      for (; last != sweep.Active.end() && XAt(edges[last->Edge], y) <= high; ++last) {
        sweep.WindFrom(last);
      }
      for (auto k = first; k != last; ++k) {
        sweep.Refresh(k, y);
        sweep.Watch(k, y);
      }
      if (last != sweep.Active.end()) {
        sweep.Refresh(last, y);
        sweep.Watch(last, y);
      }
    }
  }
  for (std::size_t e = 0; e < edges.size(); ++e) sweep.Close(e, edges[e].To.Y);
}

void HatchLines(std::vector<FillEdge>& edges, FillRule rule, double spacing, HatchSink out) {
  if (!(spacing > 0) || !std::isfinite(spacing)) return;
  bool anyClip = false;
  Normalize(edges, anyClip);
  if (edges.empty()) return;
  SortByLowerEnd(edges);
  double highest = edges[0].To.Y;
  for (const SweepEdge& e : edges) highest = std::max(highest, e.To.Y);
  // Only the lines that meet the window's outline can hold a piece.
  double lowest = edges[0].From.Y;
  if (anyClip) {
    double clipLow = INFINITY, clipHigh = -INFINITY;
    for (const SweepEdge& e : edges) {
      if (!e.Clip) continue;
      clipLow = std::min(clipLow, e.From.Y);
      clipHigh = std::max(clipHigh, e.To.Y);
    }
    lowest = std::max(lowest, clipLow);
    highest = std::min(highest, clipHigh);
  }

  struct Crossing {
    double X;
    int Direction;
    bool Clip;
  };
  std::vector<std::size_t> active;
  std::vector<Crossing> crossings;
  std::size_t nextLower = 0;
  double k = std::ceil(lowest / spacing);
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
    std::stable_sort(crossings.begin(), crossings.end(),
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

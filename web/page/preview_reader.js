// Reads the DXF as the worker writes it, for the page's preview: the LINE,
// ARC and TEXT entities with their layers, kept in typed arrays, and the
// HP-GL mode's POLYLINE (each edge a line, or an arc where it bulges),
// CIRCLE, POINT (a dot) and SOLID (a fill's piece, its corners in the order
// they are drawn) entities among them. It reads the
// pieces as they pass, so the DXF is never whole here either; past
// PreviewLimit entities it stops and says the preview is not complete.
"use strict";

const PreviewLimit = 2000000;
const PreviewTextLimit = 50000;

// "PEN1" to "PEN9" are layers 1 to 9; "0" and any other name is layer 0.
function LayerIndex(name) {
  return /^PEN[1-9]$/.test(name) ? name.charCodeAt(3) - 48 : 0;
}

class GrowingArray {
  constructor(Type, width) {
    this.Type = Type;
    this.width = width;
    this.data = new Type(width * 1024);
    this.count = 0;
  }
  push(values) {
    if ((this.count + 1) * this.width > this.data.length) {
      const bigger = new this.Type(this.data.length * 2);
      bigger.set(this.data);
      this.data = bigger;
    }
    this.data.set(values, this.count * this.width);
    ++this.count;
  }
  result() {
    return this.data.slice(0, this.count * this.width);
  }
}

class PreviewReader {
  constructor() {
    this.decoder = new TextDecoder("latin1");
    this.carry = "";
    this.code = null;       // the group code whose value comes next
    this.inEntities = false;
    this.entity = null;     // {type, layer, values}
    this.lines = new GrowingArray(Float64Array, 4);
    this.lineLayers = new GrowingArray(Uint8Array, 1);
    this.arcs = new GrowingArray(Float64Array, 5);
    this.arcLayers = new GrowingArray(Uint8Array, 1);
    this.solids = new GrowingArray(Float64Array, 8);
    this.solidLayers = new GrowingArray(Uint8Array, 1);
    this.points = new GrowingArray(Float64Array, 2);
    this.pointLayers = new GrowingArray(Uint8Array, 1);
    this.texts = [];
    this.polyline = null;   // {layer, closed, first, last}: the POLYLINE whose VERTEXes come
    this.count = 0;
    this.complete = true;
    this.stopped = false;
  }
  take(bytes) {
    if (this.stopped) return;
    const text = this.carry + this.decoder.decode(bytes);
    let start = 0;
    for (;;) {
      const end = text.indexOf("\r\n", start);
      if (end < 0) break;
      this.line(text.substring(start, end));
      start = end + 2;
      if (this.stopped) return;
    }
    this.carry = text.substring(start);
  }
  line(text) {
    if (this.code === null) {
      this.code = parseInt(text, 10);
      return;
    }
    const code = this.code;
    this.code = null;
    if (code === 0) {
      this.finish();
      if (text === "ENDSEC") this.inEntities = false;
      else if (this.inEntities) this.entity = { type: text, layer: 0, values: {} };
    } else if (code === 2 && text === "ENTITIES") {
      this.inEntities = true;
    } else if (this.entity) {
      if (code === 8) this.entity.layer = LayerIndex(text);
      else if (code === 1) this.entity.text = text;
      else this.entity.values[code] = parseFloat(text);
    }
  }
  finish() {
    const e = this.entity;
    this.entity = null;
    if (!e) return;
    const v = e.values;
    if (e.type === "LINE") {
      this.lines.push([v[10], v[20], v[11], v[21]]);
      this.lineLayers.push([e.layer]);
    } else if (e.type === "ARC") {
      this.arcs.push([v[10], v[20], v[40], v[50], v[51]]);
      this.arcLayers.push([e.layer]);
    } else if (e.type === "CIRCLE") {
      this.arcs.push([v[10], v[20], v[40], 0, 360]);
      this.arcLayers.push([e.layer]);
    } else if (e.type === "SOLID") {
      // A SOLID's outline runs through its first, second, fourth and third corners.
      this.solids.push([v[10], v[20], v[11], v[21], v[13], v[23], v[12], v[22]]);
      this.solidLayers.push([e.layer]);
    } else if (e.type === "POINT") {
      this.points.push([v[10], v[20]]);
      this.pointLayers.push([e.layer]);
    } else if (e.type === "POLYLINE") {
      this.polyline = { layer: e.layer, closed: ((v[70] || 0) & 1) === 1, first: null, last: null };
    } else if (e.type === "VERTEX" && this.polyline) {
      const vertex = { x: v[10], y: v[20], bulge: v[42] || 0 };
      const p = this.polyline;
      if (p.last) this.edge(p.layer, p.last, vertex);
      else p.first = vertex;
      p.last = vertex;
    } else if (e.type === "SEQEND" && this.polyline) {
      const p = this.polyline;
      if (p.closed && p.first !== p.last) this.edge(p.layer, p.last, p.first);
      this.polyline = null;
    } else if (e.type === "TEXT" && this.texts.length < PreviewTextLimit) {
      this.texts.push({ x: v[10], y: v[20], height: v[40], text: e.text || "", layer: e.layer });
    } else if (e.type === "TEXT") {
      this.complete = false;
    }
    if (++this.count >= PreviewLimit) {
      this.complete = false;
      this.stopped = true;
    }
  }
  // A POLYLINE's edge from `a` to `b`: straight, or with a's bulge (the
  // tangent of a quarter of its sweep, counter-clockwise when positive) an arc.
  edge(layer, a, b) {
    const dx = b.x - a.x, dy = b.y - a.y;
    const chord = Math.hypot(dx, dy);
    const bulge = a.bulge;
    if (bulge === 0 || chord === 0 || !Number.isFinite(bulge)) {
      this.lines.push([a.x, a.y, b.x, b.y]);
      this.lineLayers.push([layer]);
      return;
    }
    // The centre lies off the chord's middle, along its left normal.
    const off = (1 - bulge * bulge) / (4 * bulge);
    const cx = (a.x + b.x) / 2 - dy * off, cy = (a.y + b.y) / 2 + dx * off;
    const radius = chord * (1 + bulge * bulge) / (4 * Math.abs(bulge));
    const angle = (p) => Math.atan2(p.y - cy, p.x - cx) * 180 / Math.PI;
    const [from, to] = bulge > 0 ? [a, b] : [b, a];
    this.arcs.push([cx, cy, radius, angle(from), angle(to)]);
    this.arcLayers.push([layer]);
  }
  result() {
    this.finish();
    return {
      lines: this.lines.result(),
      lineLayers: this.lineLayers.result(),
      arcs: this.arcs.result(),
      arcLayers: this.arcLayers.result(),
      solids: this.solids.result(),
      solidLayers: this.solidLayers.result(),
      points: this.points.result(),
      pointLayers: this.pointLayers.result(),
      texts: this.texts,
      complete: this.complete,
    };
  }
}

#include "scenes/triangle_filler.h"

#include <utility>

#include "base/demo_state.h"

namespace show {
namespace {

struct Vertex {
  int32_t x, y, u, v;
};

bool WithinLimits(const Vertex& p) {
  return p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 199 && p.u >= 0 && p.u <= 127 && p.v >= 0 && p.v <= 127;
}

// One quantity of an edge in 8.8 fixed point: the 16-bit accumulator starts at
// q_s * 256 and steps by the low 16 bits of ((q_e - q_s) * 256) / rows, a 32-bit
// division truncating toward zero. All additions wrap modulo 65536.
struct EdgeStepper {
  uint16_t accumulator;
  uint16_t step;
  EdgeStepper(int32_t q_s, int32_t q_e, int32_t rows)
      : accumulator(static_cast<uint16_t>(q_s * 256)),
        step(rows == 0 ? uint16_t{0} : static_cast<uint16_t>((q_e - q_s) * 256 / rows)) {}
  uint16_t Entry() const { return static_cast<uint16_t>(accumulator >> 8); }
  void Step() { accumulator = static_cast<uint16_t>(accumulator + step); }
};

// Rows s.y..e.y inclusive of the three tables, from vertex s to vertex e.
void WalkEdge(const Vertex& s, const Vertex& e, std::array<uint16_t, 200>& xs, std::array<uint16_t, 200>& us,
              std::array<uint16_t, 200>& vs) {
  const int32_t rows = e.y - s.y;
  EdgeStepper x(s.x, e.x, rows), u(s.u, e.u, rows), v(s.v, e.v, rows);
  for (int32_t y = s.y; y <= e.y; ++y) {
    xs[y] = x.Entry();
    us[y] = u.Entry();
    vs[y] = v.Entry();
    x.Step();
    u.Step();
    v.Step();
  }
}

// Texel t as a 2x4 block at columns 2x - 159 and 2x - 158, its top row
// lifted by (t - 255) / 6 (truncating toward zero: 0 for 250..255, -42 for 0).
void DrawReliefBlock(int32_t x, int32_t row, uint8_t t) {
  const int32_t top = row + (t - 255) / 6;
  const int32_t column = 2 * x - 159;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t r = top + k;
    if (r < 0 || r > 199) continue;
    for (int32_t c = column; c <= column + 1; ++c) {
      if (c >= 0 && c <= 319) demo.ScreenBuffer[static_cast<uint16_t>(demo.RowOffset[r] + c)] = t;
    }
  }
}

void FillSpan(pc::Block texture, uint16_t texture_offset, uint16_t stride, int32_t y, uint8_t drop) {
  const TriangleFillerState& f = triangle_filler;
  int32_t xa = f.ShortEdgeX[y], ua = f.ShortEdgeU[y], va = f.ShortEdgeV[y];
  int32_t xb = f.LongEdgeX[y], ub = f.LongEdgeU[y], vb = f.LongEdgeV[y];
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ua, ub);
    std::swap(va, vb);
  }
  // Signed 16-bit divisions of 16-bit numerators, truncating toward zero.
  int16_t du = 0, dv = 0;
  if (xa != xb) {
    const auto width = static_cast<int16_t>(xb - xa);
    du = static_cast<int16_t>(static_cast<int16_t>((ub - ua) * 256) / width);
    dv = static_cast<int16_t>(static_cast<int16_t>((vb - va) * 256) / width);
  }
  int32_t u = ua * 256, v = va * 256;
  // A row whose y + drop is below the frame is left out whole, lifted or not.
  const bool drawn = y + drop <= 199;
  for (int32_t x = xa; x <= xb; ++x) {
    const uint8_t t = texture[static_cast<uint16_t>(texture_offset + stride * (v >> 8) + (u >> 8))];
    u += du;
    v += dv;
    if (drawn) DrawReliefBlock(x, y + drop, t);
  }
}

}  // namespace

void FillTexturedTriangle(pc::Block texture, uint16_t texture_offset, uint16_t stride, ScreenVertex p0,
                          ScreenVertex p1, ScreenVertex p2, TextureVertex t0, TextureVertex t1,
                          TextureVertex t2, uint8_t drop) {
  Vertex a{p0.x, p0.y, t0.u, t0.v}, b{p1.x, p1.y, t1.u, t1.v}, c{p2.x, p2.y, t2.u, t2.v};
  if (!WithinLimits(a) || !WithinLimits(b) || !WithinLimits(c)) return;
  // Strict tests: vertices on one row keep their order.
  if (b.y < a.y) std::swap(a, b);
  if (c.y < a.y) std::swap(a, c);
  if (c.y < b.y) std::swap(b, c);

  TriangleFillerState& f = triangle_filler;
  WalkEdge(a, c, f.LongEdgeX, f.LongEdgeU, f.LongEdgeV);
  // Row b.y is written twice; the second walk's entry, vertex b itself, stays.
  WalkEdge(a, b, f.ShortEdgeX, f.ShortEdgeU, f.ShortEdgeV);
  WalkEdge(b, c, f.ShortEdgeX, f.ShortEdgeU, f.ShortEdgeV);
  for (int32_t y = a.y; y <= c.y; ++y) FillSpan(texture, texture_offset, stride, y, drop);
}

}  // namespace show

// Surface patches: grids and strips of Bezier and B-spline surfaces, their values against direct
// evaluation, re-tessellation only when asked, refused shapes, deletion and drawing.
#include <math.h>

#include "bDisplay/patch.h"
#include "texfix.h"

namespace {

// A grid of control vertices on a wavy surface, with colours and texture coordinates.
struct Controls {
  int nu, nv;
  std::vector<_TBPatchControlVertex> v;
  // The array is row-major: control (c, r) sits at index r * nu + c, so in a 7 x 4 grid control
  // (3, 2) is entry 17. Both counts must be at least 2, because the texture coordinates below
  // divide by nu - 1 and nv - 1.
  Controls(int nu_, int nv_) : nu(nu_), nv(nv_), v((size_t)nu_ * nv_) {
    for (int r = 0; r < nv; ++r)
      for (int c = 0; c < nu; ++c) {
        _TBPatchControlVertex& p = v[(size_t)r * nu + c];
        memset(&p, 0, sizeof p);
        p.x = 10.0f * c;
        p.y = 10.0f * r;
        // The height depends on both c and r with different factors, so a test that mixed up rows
        // and columns would get a different z.
        p.z = 3.0f * sinf(0.9f * c + 0.4f * r);
        p.zn = 1.0f;
        p.xn = 0.1f * c;
        p.u = (float)c / (nu - 1);
        p.v = (float)r / (nv - 1);
        // The product has to fit a byte. Seven columns reach 240, while an eighth would wrap from
        // 280 to 24.
        p.rgba[0] = (u8)(40 * c);
        p.rgba[1] = (u8)(40 * r);
        p.rgba[2] = 200;
        p.rgba[3] = 255;
      }
  }
};

class Patches : public texfix::DisplayTest {
 protected:
  // Patches go first because each one points at a vertex block in blocks_. Both lists are freed
  // before the base fixture is torn down.
  void TearDown() override {
    for (_TBPatch* p : patches_) bdDeletePatch(p);
    patches_.clear();
    for (u8* b : blocks_) bkHeapFree(b);
    blocks_.clear();
    DisplayTest::TearDown();
  }
  // Builds a zeroed patch record on the engine heap and hands it to patches_ for deletion in
  // TearDown. The controls are copied, so a test must alter them before this call. The vertex grid
  // and strips stay null until bAllocatePatchMemory, which lets tests change the record first.
  _TBPatch* Make(Controls& c, int type, int degree = 3, unsigned form = 0) {
    controls_.push_back(&c);
    _TBPatch* p = (_TBPatch*)bkHeapAlloc(sizeof(_TBPatch), "Test", 0, 0x2001);
    memset(p, 0, sizeof *p);
    p->type = type;
    p->flags = BPATCHFLAG_RETESSELLATE;
    p->noofUControls = c.nu;
    p->noofVControls = c.nv;
    p->vertexType = BVERTTYPE_PATCHCONTROL;
    // The control vertices live in the engine heap, as inside an actor file.
    u8* verts = (u8*)bkHeapAlloc((unsigned)(c.v.size() * sizeof(_TBPatchControlVertex)), "Test", 0, 0x2001);
    memcpy(verts, c.v.data(), c.v.size() * sizeof(_TBPatchControlVertex));
    blocks_.push_back(verts);
    p->vertices = verts;
    p->degree = degree;
    p->form = form;
    patches_.push_back(p);
    return p;
  }
  // Takes a patch off the TearDown list without freeing it, for a test that deletes the record
  // itself. Without this it would be deleted twice.
  void Drop(_TBPatch* p) {
    for (size_t i = 0; i < patches_.size(); ++i)
      if (patches_[i] == p) patches_.erase(patches_.begin() + (long)i);
  }
  // Reads one vertex of the tessellated grid. Neighbouring pieces share a column, hence the single
  // extra one: two pieces of 16 steps give rows of 33 vertices. tessellationU must already be set,
  // otherwise the row width comes out wrong.
  static const _TBPrimVertex& G(const _TBPatch* p, int row, int col) {
    const int w = bPatchPiecesU(p) * p->tessellationU + 1;
    return p->subVerts.get()[(size_t)row * w + col];
  }
  std::vector<_TBPatch*> patches_;
  std::vector<Controls*> controls_;
  std::vector<u8*> blocks_;
};

// Cubic Bernstein weights, which sum to 1 for each t. At t = 0.5 they are 0.125, 0.375, 0.375 and
// 0.125. Any i above 2 falls into the last case, so callers keep i within 0 to 3.
float Bernstein(int i, float t) {
  const float s = 1.0f - t;
  switch (i) {
    case 0: return s * s * s;
    case 1: return 3 * t * s * s;
    case 2: return 3 * t * t * s;
    default: return t * t * t;
  }
}

// The bicubic Bezier surface of the 4 x 4 controls from (col0, row0) at (u, v).
void BezierPoint(const Controls& c, int col0, int row0, float u, float v, float out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (int r = 0; r < 4; ++r)
    for (int s = 0; s < 4; ++s) {
      const _TBPatchControlVertex& p = c.v[(size_t)(row0 + r) * c.nu + col0 + s];
      // u runs along the columns and v along the rows, matching the row-major layout of the
      // controls.
      const float w = Bernstein(s, u) * Bernstein(r, v);
      out[0] += w * p.x;
      out[1] += w * p.y;
      out[2] += w * p.z;
    }
}

// The uniform cubic B-spline basis on one span.
float UniformB(int i, float t) {
  const float s = 1.0f - t;
  switch (i) {
    case 0: return s * s * s / 6;
    case 1: return (3 * t * t * t - 6 * t * t + 4) / 6;
    case 2: return (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
    default: return t * t * t / 6;
  }
}

// The checks do not stop the test, so one wrong point can report all three coordinates. The label
// tells which caller failed, since the reported location is in this helper.
void ExpectPoint(const _TBPrimVertex& got, const float want[3], float tol, const char* what) {
  EXPECT_NEAR(got.x, want[0], tol) << what;
  EXPECT_NEAR(got.y, want[1], tol) << what;
  EXPECT_NEAR(got.z, want[2], tol) << what;
}

TEST_F(Patches, ASingleBicubicBezierGivesA17By17GridAndOneStripOf576) {
  Controls c(4, 4);
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  ASSERT_NE(bAllocatePatchMemory(p), nullptr);
  bTessellatePatch(p);
  EXPECT_EQ(p->tessellationU, 16);
  // Each of the 16 rows of cells takes 2 * 17 = 34 strip vertices plus 2 that join it to the next
  // row, and 16 * 36 = 576.
  EXPECT_EQ(p->sizeofStrip, 576);
  EXPECT_EQ(p->flags & BPATCHFLAG_RETESSELLATE, 0u);
  const int corners[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
  for (const auto& k : corners) {
    // A Bezier surface passes through its corner controls. The integer division turns grid index
    // 16 into control index 3 and leaves 0 alone, so grid corner (16, 0) maps to control 3 * 4 + 0
    // = 12.
    const _TBPatchControlVertex& cv = c.v[(size_t)(k[0] / 16 * 3) * 4 + k[1] / 16 * 3];
    const float want[3] = {cv.x, cv.y, cv.z};
    ExpectPoint(G(p, k[0], k[1]), want, 1e-3f, "corner");
  }
  for (int i = 0; i <= 16; ++i) {
    float want[3];
    BezierPoint(c, 0, 0, i / 16.0f, 0.0f, want);
    ExpectPoint(G(p, 0, i), want, 1e-3f, "first row");
  }
  float mid[3];
  BezierPoint(c, 0, 0, 0.5f, 0.75f, mid);
  // Grid row 12 of 16 is v = 0.75 and column 8 of 16 is u = 0.5, the parameters used for mid.
  ExpectPoint(G(p, 12, 8), mid, 1e-3f, "inside");
  // Normals are unit length, colours interpolate the control colours.
  const _TBPrimVertex& v = G(p, 5, 7);
  EXPECT_NEAR(v.xn * v.xn + v.yn * v.yn + v.zn * v.zn, 1.0f, 1e-4f);
  // The last column carries the colour of control column 3, 40 * 3 = 120, and the last row does
  // the same in the second channel.
  EXPECT_EQ(G(p, 0, 16).rgba[0], 120);
  EXPECT_EQ(G(p, 16, 0).rgba[1], 120);
  EXPECT_NEAR(G(p, 16, 16).u, 1.0f, 1e-4f);
}

TEST_F(Patches, StripsRunRowByRowWithDegenerateJoins) {
  Controls c(4, 4);
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  bAllocatePatchMemory(p);
  bTessellatePatch(p);
  const _TBPrimVertex* s = p->strips;
  // A comparison of whole vertices by their bytes: strip entries must be exact copies of grid
  // vertices, including normals, colours and texture coordinates.
  auto same = [](const _TBPrimVertex& a, const _TBPrimVertex& b) { return memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_TRUE(same(s[0], G(p, 0, 16)));
  EXPECT_TRUE(same(s[1], G(p, 1, 16)));
  EXPECT_TRUE(same(s[2], G(p, 0, 15)));
  // The first row of cells runs right to left and fills entries 0 to 33. Entries 34 and 35 repeat
  // its last vertex, so the triangles leading into entry 36 have no area and draw nothing.
  EXPECT_TRUE(same(s[33], G(p, 1, 0)));
  EXPECT_TRUE(same(s[34], G(p, 1, 0)));
  EXPECT_TRUE(same(s[35], G(p, 1, 0)));
  EXPECT_TRUE(same(s[36], G(p, 2, 0)) && same(s[37], G(p, 1, 0))) << "odd rows run left to right";
  EXPECT_TRUE(same(s[70], G(p, 2, 16)) && same(s[71], G(p, 2, 16)));
}

TEST_F(Patches, A7By4BezierHasTwoPiecesSharingAColumn) {
  Controls c(7, 4);
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  ASSERT_NE(bAllocatePatchMemory(p), nullptr);
  bTessellatePatch(p);
  // Bezier pieces share their border controls, so n columns make (n - 1) / 3 pieces: 7 columns
  // give 2, starting at control columns 0 and 3.
  EXPECT_EQ(bPatchPiecesU(p), 2);
  // The strip length is counted per piece. It stays at 576 although the patch now holds two strips
  // one after the other.
  EXPECT_EQ(p->sizeofStrip, 576);
  for (int row = 0; row <= 16; ++row) {
    float left[3], right[3];
    BezierPoint(c, 0, 0, 1.0f, row / 16.0f, left);
    BezierPoint(c, 3, 0, 0.0f, row / 16.0f, right);
    // Grid column 16 is stored once but belongs to both pieces, so it has to match the left piece
    // at u = 1 and the right piece at u = 0.
    ExpectPoint(G(p, row, 16), left, 1e-3f, "shared column, left piece");
    ExpectPoint(G(p, row, 16), right, 1e-3f, "shared column, right piece");
    float far[3];
    BezierPoint(c, 3, 0, 1.0f, row / 16.0f, far);
    ExpectPoint(G(p, row, 32), far, 1e-3f, "last column");
  }
  // The second strip is the right piece's: its first vertex is that piece's top right.
  EXPECT_EQ(memcmp(&p->strips.get()[576], &G(p, 0, 32), sizeof(_TBPrimVertex)), 0);
}

TEST_F(Patches, AFullyClampedCubicBSplinePieceIsExactlyTheBezierPiece) {
  Controls c(4, 4);
  _TBPatch* bez = Make(c, EBPATCHTYPE_BEZIER);
  // With 4 controls, degree 3 and both ends clamped, the knots are four zeros followed by four
  // ones, and the B-spline basis on them is the Bernstein basis.
  _TBPatch* bsp = Make(c, EBPATCHTYPE_BSPLINE, 3, 15);
  bAllocatePatchMemory(bez);
  bAllocatePatchMemory(bsp);
  bTessellatePatch(bez);
  bTessellatePatch(bsp);
  // This demands equal bytes, not just close values, so both patch types must go through the same
  // arithmetic for this shape.
  EXPECT_EQ(memcmp(bez->subVerts.get(), bsp->subVerts.get(), 17 * 17 * sizeof(_TBPrimVertex)), 0);
  // The general evaluation of the same clamped piece agrees within rounding.
  _TBPatch* general = Make(c, EBPATCHTYPE_BSPLINE, 3, 15);
  bAllocatePatchMemory(general);
  // The routine is called directly instead of through bTessellatePatch, so the test sets the step
  // counts itself.
  general->tessellationU = general->tessellationV = 16;
  bBSplinePatchTessellate(general);
  // Stepping by 7 through rows of 17 shifts the column each time, so the 42 samples touch every
  // column.
  for (int k = 0; k < 17 * 17; k += 7) {
    const float want[3] = {bez->subVerts.get()[k].x, bez->subVerts.get()[k].y, bez->subVerts.get()[k].z};
    ExpectPoint(general->subVerts.get()[k], want, 2e-3f, "basis functions");
  }
}

TEST_F(Patches, AUniformCubicBSplineOf5By5IsContinuousAcrossItsFourPieces) {
  Controls c(5, 5);
  _TBPatch* p = Make(c, EBPATCHTYPE_BSPLINE, 3, 0);
  ASSERT_NE(bAllocatePatchMemory(p), nullptr);
  bTessellatePatch(p);
  // A uniform cubic B-spline gains a piece with each control beyond the third, so 5 controls give
  // 5 - 3 = 2 in each direction and a 33 x 33 grid.
  ASSERT_EQ(bPatchPiecesU(p), 2);
  ASSERT_EQ(bPatchPiecesV(p), 2);
  // Against the uniform basis: piece (x, y) at local (s, t).
  auto eval = [&](int px, int py, float s, float t, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (int r = 0; r < 4; ++r)
      for (int q = 0; q < 4; ++q) {
        const _TBPatchControlVertex& cv = c.v[(size_t)(py + r) * 5 + px + q];
        const float w = UniformB(q, s) * UniformB(r, t);
        out[0] += w * cv.x;
        out[1] += w * cv.y;
        out[2] += w * cv.z;
      }
  };
  for (int row = 0; row <= 32; row += 4)
    for (int col = 0; col <= 32; col += 4) {
      // A border vertex at 16 is taken from the second piece at local 0. Index 32 would divide to
      // piece 2, which does not exist, so it is evaluated as piece 1 at local 1. Column 20 becomes
      // piece 1 at s = 0.25.
      const int px = col < 16 ? 0 : (col == 32 ? 1 : col / 16), py = row < 16 ? 0 : (row == 32 ? 1 : row / 16);
      float want[3];
      eval(px, py, (col - 16.0f * px) / 16.0f, (row - 16.0f * py) / 16.0f, want);
      ExpectPoint(G(p, row, col), want, 2e-3f, "surface");
    }
  // The general routines give the same surface.
  _TBPatch* general = Make(c, EBPATCHTYPE_BSPLINE, 3, 0);
  bAllocatePatchMemory(general);
  general->tessellationU = general->tessellationV = 16;
  bBSplinePatchTessellateNxM(general);
  // As 11 divides the row width of 33, the samples fall on columns 0, 11 and 22 of every row.
  for (int k = 0; k < 33 * 33; k += 11) {
    const float want[3] = {p->subVerts.get()[k].x, p->subVerts.get()[k].y, p->subVerts.get()[k].z};
    ExpectPoint(general->subVerts.get()[k], want, 2e-3f, "general");
  }
}

TEST_F(Patches, AQuadraticBSplineKeepsItsWeightsWholeAtTheEndOfItsRange) {
  Controls c(3, 3);
  // With all controls at one point, any weights that sum to 1 give that point back. A weight
  // dropped at the end of the range would pull the result towards the origin.
  for (auto& v : c.v) {
    v.x = 5.0f;
    v.y = -2.0f;
    v.z = 7.0f;
  }
  _TBPatch* p = Make(c, EBPATCHTYPE_BSPLINE, 2, 0);
  ASSERT_NE(bAllocatePatchMemory(p), nullptr);
  bTessellatePatch(p);
  const float want[3] = {5.0f, -2.0f, 7.0f};
  ExpectPoint(G(p, 16, 16), want, 1e-3f, "u = v = 1");
  ExpectPoint(G(p, 0, 16), want, 1e-3f, "u = 1");
  ExpectPoint(G(p, 8, 3), want, 1e-3f, "inside");
  float sum = 0;
  for (unsigned i = 0; i < 3; ++i) sum += splineBlendU(p, i, 2, 1.0f);
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  // Without clamping the knots are whole numbers starting at minus the degree, so the range of the
  // single piece begins at knot 2 with value 0.
  EXPECT_EQ(uKnotValue(p, 0), -2.0f);
  // Clamping pulls the outer u knots to the ends of the range 0 to 1. Only the u bits are set, so
  // v knot 1 keeps its value of -1.
  p->form = BPATCHFORM_CLAMPUSTART | BPATCHFORM_CLAMPUEND;
  EXPECT_EQ(uKnotValue(p, 1), 0.0f);
  EXPECT_EQ(uKnotValue(p, 4), 1.0f);
  EXPECT_EQ(vKnotValue(p, 1), -1.0f);
}

TEST_F(Patches, AnUnchangedPatchIsTessellatedOnceAndAgainWhenMarkedOrForced) {
  Controls c(4, 4);
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  bAllocatePatchMemory(p);
  p->flags = 0;  // fresh buffers are tessellated by the first draw all the same
  bdDrawPatch(p);
  ASSERT_EQ(p->tessellationU, 16);
  // The written value acts as a marker: it survives a draw that reuses the grid and is overwritten
  // by one that tessellates again.
  p->subVerts.get()[0].x = 1234.0f;
  bdDrawPatch(p);
  EXPECT_EQ(p->subVerts.get()[0].x, 1234.0f) << "not tessellated again";
  p->flags |= BPATCHFLAG_RETESSELLATE;
  bdDrawPatch(p);
  EXPECT_EQ(p->subVerts.get()[0].x, c.v[0].x);
  p->subVerts.get()[0].x = 1234.0f;
  bPatchForceRecalc = 1;
  bdDrawPatch(p);
  // The force flag is global, so it is cleared at once to keep later draws from tessellating every
  // time.
  bPatchForceRecalc = 0;
  EXPECT_EQ(p->subVerts.get()[0].x, c.v[0].x);
}

TEST_F(Patches, ShapesTheTessellationCannotServeAreRefusedAndNeverDrawn) {
  Controls c(5, 4), c3(3, 3);
  struct Case {
    const char* what;
    int type;
    Controls* controls;
    int degree;
    int vertexType;
  } cases[] = {{"5 columns is no Bezier grid", EBPATCHTYPE_BEZIER, &c, 3, BVERTTYPE_PATCHCONTROL},
               {"a Bezier of degree 2", EBPATCHTYPE_BEZIER, &c3, 2, BVERTTYPE_PATCHCONTROL},
               {"degree as high as the control count", EBPATCHTYPE_BSPLINE, &c3, 3, BVERTTYPE_PATCHCONTROL},
               {"degree 0", EBPATCHTYPE_BSPLINE, &c3, 0, BVERTTYPE_PATCHCONTROL},
               {"vertices without positions", EBPATCHTYPE_BSPLINE, &c3, 2, BVERTTYPE_DISPLAYLIST},
               {"another type", 5, &c3, 2, BVERTTYPE_PATCHCONTROL}};
  for (const Case& k : cases) {
    _TBPatch* p = Make(*k.controls, k.type, k.degree);
    // Make always sets the control vertex type, so the case's own type has to be written
    // afterwards, before the allocation checks it.
    p->vertexType = k.vertexType;
    testing::internal::CaptureStderr();
    EXPECT_EQ(bAllocatePatchMemory(p), nullptr) << k.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos) << k.what;
    // Drawing must cope with a refused patch and must not allocate the grid on its own.
    bdDrawPatch(p);
    EXPECT_EQ(p->subVerts.get(), nullptr) << k.what;
  }
}

TEST_F(Patches, DeletingAPatchOfAPatchMeshFreesItsBuffersButNotTheRecord) {
  Controls c(4, 4);
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  Drop(p);
  // Measured after Make, so the record and its control vertices already count as used and only the
  // tessellation buffers can change the figure.
  const int before = bkHeapFreeSpace();
  bAllocatePatchMemory(p);
  p->flags |= BPATCHFLAG_INBLOCK;
  bdDeletePatch(p);
  EXPECT_EQ(bkHeapFreeSpace(), before);
  // The record may still be read here because the in-block flag kept it from being freed.
  EXPECT_EQ(p->subVerts.get(), nullptr);
  EXPECT_EQ(p->strips.get(), nullptr);
  p->flags &= ~BPATCHFLAG_INBLOCK;
  bdDeletePatch(p);  // the record itself goes now
}

TEST_F(Patches, ADrawnPatchCoversItsSurfaceWithItsColours) {
  Controls c(4, 4);
  for (auto& v : c.v) {
    // The controls run from 0 to 30, so this maps them to -60 to 60. It must happen before Make
    // copies them.
    v.x = v.x * 4.0f - 60.0f;  // 120 x 120 pixels around the centre
    v.y = v.y * 4.0f - 60.0f;
    v.z = 0.0f;
    v.rgba[0] = 255;
    v.rgba[1] = 0;
    v.rgba[2] = 0;
    v.rgba[3] = 255;
  }
  _TBPatch* p = Make(c, EBPATCHTYPE_BEZIER);
  bAllocatePatchMemory(p);
  Begin2D();
  bdClear(0, 0, 0, 127, 1.0f, 0, 0x1F);
  bdDrawPatch(p);
  EXPECT_EQ(Pixel(320, 256) & 0xFFFFFF, 0xFF0000u);
  // The patch reaches 60 pixels from the centre, so 55 is inside near a corner and 70 is outside.
  // The mask leaves alpha out of the comparison.
  EXPECT_EQ(Pixel(320 - 55, 256 + 55) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(320 + 70, 256) & 0xFFFFFF, 0u) << "outside";
}

}  // namespace

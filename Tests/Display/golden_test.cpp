// A whole frame of coloured and lit primitives of every type, drawn directly and from vertex buffers
// through the display, flipped and compared exactly with the image kept under golden/. Set
// QF_REGEN_GOLDEN=1 to write the image afresh (then look at it before keeping it).
#include <math.h>
#include <stdlib.h>

#include "bActor/actor.h"
#include "bActor/actorLight.h"
#include "bActor/actorShader.h"
#include "display_support.h"
#include "qfgolden.h"

namespace {

using dtest::Display;
using dtest::Vertex;

// Cells of a 4 x 3 grid in the orthographic 2D coordinates (centre origin, y up).
constexpr float kCellW = 160, kCellH = 170;
void CellCentre(int cell, float* x, float* y) {
  *x = -320 + kCellW * (float)(cell % 4) + kCellW / 2;
  *y = 255 - kCellH * (float)(cell / 4) - kCellH / 2;
}

u32 Hue(int i) {
  static const u32 kColours[] = {0xE04030FF, 0x40C050FF, 0x3060E0FF, 0xE0C030FF, 0xC040C0FF, 0x30C0C0FF};
  return kColours[i % 6];
}

/// Vertices for each primitive type, around the cell's centre.
std::vector<_TBPrimVertex> Shape(unsigned int type, float cx, float cy) {
  std::vector<_TBPrimVertex> v;
  auto add = [&](float x, float y) { v.push_back(Vertex(cx + x, cy + y, 0.5f, Hue((int)v.size()))); };
  switch (type) {
    case BDPRIMTYPE_POINTLIST:
      for (int i = 0; i < 16; ++i) add(-45.0f + 30.0f * (float)(i % 4), -45.0f + 30.0f * (float)(i / 4));
      break;
    case BDPRIMTYPE_LINELIST:
      for (int i = 0; i < 4; ++i) add(-60, -50.0f + 30.0f * (float)i), add(60, -30.0f + 30.0f * (float)i);
      break;
    case BDPRIMTYPE_LINESTRIP:
      for (int i = 0; i < 7; ++i) add(-60.0f + 20.0f * (float)i, (i & 1) ? 50.0f : -50.0f);
      break;
    case BDPRIMTYPE_TRIANGLELIST:
      add(-60, -50), add(-60, 50), add(0, -50);
      add(10, 50), add(60, 50), add(60, -50);
      break;
    case BDPRIMTYPE_TRIANGLESTRIP:
    case BDPRIMTYPE_QUADSTRIP:
      for (int i = 0; i < 8; ++i) add(-60.0f + 40.0f * (float)(i / 2), (i & 1) ? 45.0f : -45.0f);
      break;
    case BDPRIMTYPE_TRIANGLEFAN:
      add(0, 0);
      for (int i = 0; i <= 6; ++i) add(55 * cosf((float)i * 1.0471976f), 55 * sinf((float)i * 1.0471976f));
      break;
    case BDPRIMTYPE_QUADLIST:  // two quads in strip order: (0, 1, 2) and (2, 1, 3)
      add(-60, -50), add(-60, 50), add(-10, -50), add(-10, 50);
      add(10, -20), add(10, 50), add(60, -50), add(60, 20);
      break;
    case BDPRIMTYPE_QUADLIST_RING:  // one quad around its perimeter
      add(-50, -50), add(-50, 50), add(50, 50), add(50, -50);
      break;
    default: break;
  }
  return v;
}

/// A lit band: a strip whose normals turn across it, white vertices.
std::vector<_TBPrimVertex> LitBand(float cx, float cy) {
  std::vector<_TBPrimVertex> v;
  for (int i = 0; i < 10; ++i) {
    const float a = -1.2f + 2.4f * (float)(i / 2) / 4.0f;
    _TBPrimVertex p = Vertex(cx - 60.0f + 30.0f * (float)(i / 2), cy + ((i & 1) ? 55.0f : -55.0f), 0.5f, 0xFFFFFFFF);
    p.xn = sinf(a);
    p.yn = 0.0f;
    p.zn = -cosf(a);
    v.push_back(p);
  }
  return v;
}

class Golden : public Display {
 protected:
  void Check(const char* name) {
    bdFlip(0, 0, 0, 127, 0);
    qftest::ExpectScreenshotGolden("Display", name, dir_);
  }
};

TEST_F(Golden, EveryPrimitiveTypeColouredAndLit) {
  bdFlip(24, 28, 40, 127, 0);  // the background of the frame drawn next
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetIdentityObjectMatrix();
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  bdSetTexture(0, nullptr);
  // Vertex colour straight through stage 0, whatever the texture code left there.
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXSetPointSize(36, GX_TO_ZERO);
  GXSetLineWidth(18, GX_TO_ZERO);

  for (unsigned int type = 0; type < BDPRIMTYPE_NOOF; ++type) {
    float cx, cy;
    CellCentre((int)type, &cx, &cy);
    std::vector<_TBPrimVertex> v = Shape(type, cx, cy);
    bdDrawPrimitive(type, v.data(), (int)v.size(), BVERTTYPE_SINGLE);
  }

  // Lit primitives: one directional-like light from the upper left and a dim ambient. A library
  // light holds hardware slot 0 so that the lit channel uses it; the test loads its own light there.
  _TBLightsource slot0 = {};
  baCreateLight(&slot0, 0);
  const float down[4] = {0, -1, 0, 0};
  baSetDirectionalLight(&slot0, down);
  baEnableLight(&slot0, 1);
  GXLightObj light;
  GXInitLightColor(&light, {255, 230, 200, 255});
  GXInitLightPos(&light, -1.0e6f, 1.0e6f, -1.0e6f);
  GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
  GXLoadLightObjImm(&light, GX_LIGHT0);
  baSetAmbientLight(20, 20, 30);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
  float cx, cy;

  // From a vertex buffer: the lit band as a triangle strip.
  CellCentre(9, &cx, &cy);
  std::vector<_TBPrimVertex> band = LitBand(cx, cy);
  _TBVertexBuffer* vb = nullptr;
  ASSERT_EQ(bdVertexBufferCreate(&vb, (int)band.size(), BVERTTYPE_SINGLE, 0, 1), 1);
  memcpy(bdVertexBufferLock(vb, 0), band.data(), band.size() * sizeof(_TBPrimVertex));
  bdVertexBufferUnlock(vb);
  bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, vb, 0, (int)band.size());

  // Indexed from a vertex buffer: the lit band again, as a quad list of its first eight vertices.
  CellCentre(10, &cx, &cy);
  band = LitBand(cx, cy);
  _TBVertexBuffer* ivb = nullptr;
  ASSERT_EQ(bdVertexBufferCreate(&ivb, (int)band.size(), BVERTTYPE_SINGLE, 0, 1), 1);
  memcpy(bdVertexBufferLock(ivb, 0), band.data(), band.size() * sizeof(_TBPrimVertex));
  bdVertexBufferUnlock(ivb);
  bDrawPrimitiveVBIndexed(BDPRIMTYPE_QUADLIST, ivb, 0, 8);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  baDeleteLight(&slot0);

  // Line mode and normal vectors of a triangle list.
  CellCentre(11, &cx, &cy);
  std::vector<_TBPrimVertex> tris = Shape(BDPRIMTYPE_TRIANGLELIST, cx, cy);
  for (auto& t : tris) t.xn = 0.6f, t.yn = 0.8f, t.zn = 0.0f;
  bLineColour = {250, 250, 120, 255};
  bDrawPrimitiveLineMode(BDPRIMTYPE_TRIANGLELIST, tris.data(), (int)tris.size(), BVERTTYPE_SINGLE);
  bNormalLength = 25.0f;
  bDrawPrimitiveNormalVector(BDPRIMTYPE_TRIANGLELIST, tris.data(), (int)tris.size(), BVERTTYPE_SINGLE);
  bNormalLength = 20.0f;

  Check("primitives");
  bdVertexBufferDestroy(vb);
  bdVertexBufferDestroy(ivb);
}

}  // namespace

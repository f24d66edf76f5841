// The electric arc (see the header).
#include "FxElectric.h"

#include <math.h>

#include "CElectricConductorManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CBezier.h"
#include "Game/CGlobalData.h"
#include "Graphics.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_ElectricEffect.h"

// --- Tuning ---
static const signed char ELECTRIC_EFFECT_FOREGROUND_PRIORITY = 82;
static const float ELECTRIC_EFFECT_TWO_PI = 6.2831855f;
static const float ELECTRIC_EFFECT_DEGREES = 0.017453292f;

namespace {

/// One draw of the shared generator in 0..1.
float U() { return (float)bmVanillaRand() / 32767.0f; }
/// One draw in -1..1.
float S() { return (float)bmVanillaRand() * (2.0f / 32767.0f) - 1.0f; }

float Length3(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/// v scaled to unit length; a zero vector stays zero.
void Normalise3(float* v) {
  const float l = Length3(v);
  if (l > 0.0f) v[0] /= l, v[1] /= l, v[2] /= l;
}

/// The arc frame of d: rows a (sideways), b (up) and w (back along d). A zero d gives a zero frame.
void ArcFrame(const float* d, TBMatrix m) {
  const float l = Length3(d);
  float w[3] = {0.0f, 0.0f, 0.0f};
  if (l > 0.0f) w[0] = -d[0] / l, w[1] = -d[1] / l, w[2] = -d[2] / l;
  // For d = (0, 0, -4), w is (0, 0, 1), a is (1, 0, 0) and b is (0, 1, 0). A vertical d makes a
  // zero, and b with it, so such an arc gets no sideways push.
  float a[3] = {w[2], 0.0f, -w[0]};  // Y x w
  Normalise3(a);
  const float b[3] = {w[1] * a[2] - w[2] * a[1], w[2] * a[0] - w[0] * a[2], w[0] * a[1] - w[1] * a[0]};
  for (int i = 0; i < 3; ++i) m[0][i] = a[i], m[1][i] = b[i], m[2][i] = w[i], m[3][i] = 0.0f;
  m[0][3] = m[1][3] = m[2][3] = 0.0f;
  m[3][3] = 1.0f;
}

unsigned char Channel(const TFColour& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a; }

/// One of the component colours of a section: min to max at a fresh draw.
float Mix(unsigned char lo, unsigned char hi) {
  const float u = U();
  return (float)lo * (1.0f - u) + (float)hi * u;
}

}  // namespace

CFxElectric::CFxElectric() : CFxElectric("CFxElectric") {}

CFxElectric::CFxElectric(const char* className)
    : TGameNode<CFWorldNodeEffect>(className, kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fTendrilLengthModifier(1.0f),
      m_unRandomSeed(0),
      m_vPrevPos{0.0f, 0.0f, 0.0f, 0.0f},
      m_vPrevEnd{0.0f, 0.0f, 0.0f, 0.0f},
      m_pxEndPoint(nullptr),
      m_fEndYOffset(0.0f) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);
}

CFxElectric::~CFxElectric() {
  // Gives back the hard reference SetEndPoint took on the current end.
  if (m_pxEndPoint) m_pxEndPoint->Release(EFREFTYPE_HARD);
  m_pxEndPoint = nullptr;
}

// Null when the node has no parameters or they are of another class; the callers test for it.
CECElectricEffect* CFxElectric::Tuning() const { return dynamic_cast<CECElectricEffect*>(parmBlock.parameters); }

// The lower limit of 2 keeps the division by points - 1 in Render_Foreground valid; the upper one
// keeps the points inside its fixed-size stack arrays.
int CFxElectric::TendrilPoints() const {
  const CECElectricEffect* t = Tuning();
  const int n = t ? t->numTendrilPoints : 2;
  return n < 2 ? 2 : n > ELECTRIC_EFFECT_MAX_TENDRIL_POINTS ? ELECTRIC_EFFECT_MAX_TENDRIL_POINTS : n;
}

// The current level wins over the world of the node's own sector. The result is null when there is
// neither, and Render_Foreground then draws nothing.
CFMode_World* CFxElectric::DrawWorld() const {
  if (g_globalData.m_pxCurrentLevel) return g_globalData.m_pxCurrentLevel;
  return sector ? sector->world : nullptr;
}

void CFxElectric::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  // Gives TestVisibility a real position to compare with, so that the first test does not take the
  // load position for a move.
  if (transform)
    for (int i = 0; i < 4; ++i) m_vPrevPos[i] = transform->position[i];
  foregroundPriority = ELECTRIC_EFFECT_FOREGROUND_PRIORITY;
  const CECElectricEffect* t = Tuning();
  if (t && TendrilPoints() != t->numTendrilPoints)
    bkPrintf("CFxElectric::PostLoadFixup: *** WARNING node %08x: %d points per tendril, drawn with %d\n", crc,
             t->numTendrilPoints, TendrilPoints());
  if (t && t->conductWeight > 0.0f)
    if (CElectricConductorManager* m = g_globalData.m_pxElectricConductorManager) m->AddElectricEffect(this);
  SetEndPoint(nullptr, 0.0f);
}

// A null end point means the tuning's attached node, provided that node is enabled; failing that,
// the arc has no end and its tendrils spread freely. The node holds a hard reference on the end it
// keeps.
void CFxElectric::SetEndPoint(CFTransform* i_pxEndPoint, float i_fYOffset) {
  if (!i_pxEndPoint) {
    const CECElectricEffect* t = Tuning();
    CFWorldNode* attached = t ? t->attachedTo.nodePtr : nullptr;
    if (attached && attached->nodeFlags.enabled) i_pxEndPoint = attached->transform;
  }
  // With the same end as before, the offset, the reference and the bounds stay as they are.
  if (i_pxEndPoint == m_pxEndPoint) return;
  m_fEndYOffset = i_fYOffset;
  if (m_pxEndPoint) m_pxEndPoint->Release(EFREFTYPE_HARD);
  m_pxEndPoint = i_pxEndPoint;
  if (m_pxEndPoint) {
    m_pxEndPoint->AddRef(EFREFTYPE_HARD);
    // Records where the end is now, so TestVisibility reacts to later movement of it.
    for (int i = 0; i < 4; ++i) m_vPrevEnd[i] = m_pxEndPoint->position[i];
  }
  CalculateBounds();
}

void CFxElectric::Update() { UpdateArc(1); }

// Returns 0 when the base update has left the node deleted, in which case nothing more is done to
// it; otherwise 1. Passing 0 for i_boRetarget skips the conductor search and keeps the present
// end.
int CFxElectric::UpdateArc(int i_boRetarget) {
  CFWorldNodeEffect::Update();
  if (CFWorldNodeEffect::deleted) return 0;
  const int value = bmVanillaRand();
  // The arc's random choices hang on this seed. Render_Foreground restarts the generator from it,
  // so drawing several times between two updates repeats the same draws instead of giving a new
  // arc each time.
  m_unRandomSeed = bHoldRand + (unsigned int)(value % 10);
  const CECElectricEffect* t = Tuning();
  if (i_boRetarget && t && t->sphereOfInfluence > 0.0f) {
    CElectricConductorManager* m = g_globalData.m_pxElectricConductorManager;
    // With no manager or no conductor in range this passes null, which makes SetEndPoint fall back
    // to the attached node.
    SetEndPoint(m ? m->GetNearestElectricConductor(transform, t->sphereOfInfluence) : nullptr, 0.0f);
  }
  return 1;
}

// The bounds are relative to the node. With an end point they are the box spanning the node and
// the end, grown by the largest amplitude plus movement of the three sections: d = (4, 0, -2) and
// r = 0.5 give x -0.5..4.5, y -0.5..0.5 and z -2.5..0.5.
int CFxElectric::CalculateBounds() {
  const CECElectricEffect* t = Tuning();
  if (!t || !transform) return 1;
  float lo[3], hi[3];
  if (m_pxEndPoint) {
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = m_pxEndPoint->position[i] - transform->position[i];
    d[1] += m_fEndYOffset;
    float r = 0.0f;
    for (const _TFEElectricEffectTendrilPSD* s : {&t->startInfo, &t->middleInfo, &t->endInfo})
      if (s->amplitude + s->movement > r) r = s->amplitude + s->movement;
    for (int i = 0; i < 3; ++i) lo[i] = fminf(0.0f, d[i]) - r, hi[i] = fmaxf(0.0f, d[i]) + r;
  } else {
    // Without an end the tendrils turn at random, so a cube of the full reach plus the end
    // section's movement is used.
    const float r = t->tendrilLength * m_fTendrilLengthModifier + t->endInfo.movement;
    for (int i = 0; i < 3; ++i) lo[i] = -r, hi[i] = r;
  }
  // The corner farthest from the node sets the radius: in the example above (4.5, 0.5, 2.5), about
  // 5.17 at scale 1.
  float far[3];
  for (int i = 0; i < 3; ++i) {
    bounds.min[i] = lo[i], bounds.max[i] = hi[i];
    far[i] = fmaxf(fabsf(lo[i]), fabsf(hi[i]));
  }
  const float scale = fmaxf(transform->scale[0], fmaxf(transform->scale[1], transform->scale[2]));
  boundingRadius = Length3(far) * scale;
  return 1;
}

// Sets the tendril length factor from a float, clamped to 0..1; a null argument counts as 0.
int CFxElectric::UserFunction4(void* i_pxParms) {
  const float v = i_pxParms ? *(const float*)i_pxParms : 0.0f;
  m_fTendrilLengthModifier = v >= 1.0f ? 1.0f : v <= 0.0f ? 0.0f : v;
  return 1;
}

// The node or its end may have been moved since the bounds were computed, so they are refreshed on
// a change of position before the base class tests them.
bool CFxElectric::TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) {
  if (transform) {
    bool moved = false;
    for (int i = 0; i < 4; ++i) moved |= transform->position[i] != m_vPrevPos[i];
    if (m_pxEndPoint)
      for (int i = 0; i < 4; ++i) moved |= m_pxEndPoint->position[i] != m_vPrevEnd[i];
    if (moved) {
      CalculateBounds();
      for (int i = 0; i < 4; ++i) m_vPrevPos[i] = transform->position[i];
      if (m_pxEndPoint)
        for (int i = 0; i < 4; ++i) m_vPrevEnd[i] = m_pxEndPoint->position[i];
    }
  }
  return CFWorldNodeAdvanced::TestVisibility(frustum, roomView);
}

void CFxElectric::Render_Foreground(TFRoomViewInfo*) {
  const CECElectricEffect* t = Tuning();
  CFMode_World* world = DrawWorld();
  if (!t || !transform || !world) return;
  // The generator is shared, so its state is put back at the end; otherwise drawing would alter
  // the random sequence other code sees.
  const unsigned int saved = bHoldRand;
  bmVanillaSRand(m_unRandomSeed);
  static char label[] = "3D Verts";

  // The arc frame: towards the end point in world axes, else per tendril in the node's own axes.
  const float reach = t->tendrilLength * m_fTendrilLengthModifier;
  float d[3] = {0.0f, 0.0f, 0.0f};
  // How far the arc is stretched against its tuned length: a reach of 2 and an end 6 away give k =
  // 3, turning an amplitude of 0.1 into 0.3. It stays 1 for free tendrils or a zero reach.
  float k = 1.0f;
  TBMatrix frame;
  if (m_pxEndPoint) {
    for (int i = 0; i < 3; ++i) d[i] = m_pxEndPoint->position[i] - transform->position[i];
    d[1] += m_fEndYOffset;
    if (reach > 0.0f) k = Length3(d) / reach;
    ArcFrame(d, frame);
  }

  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, t->blendMode == EPSEALPHABLENDMODE_NONE ? 0 : 1, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode, 0);
  // Depth is tested but not written: solid geometry in front hides the arc, while overlapping
  // tendrils do not cut each other out.
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ZTEST, EPSEZTESTMODE_LESSEQUAL, 0);
  bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
  bdSetTexture(0, fAssetTexture(t->tendrilTexture));
  TBMatrix object;
  // With an end point d is in world axes, so the object matrix may only translate; the node's
  // rotation would turn the arc away from its end. Free tendrils are built in node axes and need
  // the full matrix.
  if (m_pxEndPoint)
    bmVanillaMatTranslate(object, transform->position[0], transform->position[1], transform->position[2]);
  else
    transform->GetMatrix(object);
  bdSetObjectMatrix(object);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);

  const int points = TendrilPoints();
  float positions[ELECTRIC_EFFECT_MAX_TENDRIL_POINTS][4];
  float widths[ELECTRIC_EFFECT_MAX_TENDRIL_POINTS];
  int colours[ELECTRIC_EFFECT_MAX_TENDRIL_POINTS][4];
  const _TFEElectricEffectTendrilPSD* sections[3] = {&t->startInfo, &t->middleInfo, &t->endInfo};
  for (int tendril = 0; tendril < t->numTendrils; ++tendril) {
    // Chance of showing, drawn anew per tendril: 0.75 shows about three in four, which makes the
    // arc flicker as the seed changes.
    if (U() > t->tendrilVisibilityProbability) continue;
    if (!m_pxEndPoint) {
      // The angles are full spreads centred on the node's z axis: 90 degrees gives turns from -45
      // to 45.
      const float X = t->angleDistributionX * ELECTRIC_EFFECT_DEGREES, Y = t->angleDistributionY * ELECTRIC_EFFECT_DEGREES;
      const float ax = U() * X - X / 2.0f;
      const float ay = U() * Y - Y / 2.0f;
      TBMatrix turn;
      bmVanillaMatXYRotation(turn, ax, ay);
      const float forward[3] = {0.0f, 0.0f, reach};
      bmVanillaMatMultiply33Vector2(d, turn, forward);
      ArcFrame(d, frame);
    }
    // The control points: a third and two thirds along, each pushed sideways at a random angle.
    CBezier curve;
    const float along[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
    const float amplitude[4] = {t->startInfo.amplitude, t->middleInfo.amplitude, t->middleInfo.amplitude,
                                t->endInfo.amplitude};
    for (int c = 0; c < 4; ++c) {
      const float theta = U() * ELECTRIC_EFFECT_TWO_PI;
      // A point on a circle around the arc's line, in the plane of the frame's a and b rows. The
      // two end points are pushed too, by the start and end amplitudes.
      const float ox = sinf(theta) * amplitude[c] * k, oy = cosf(theta) * amplitude[c] * k;
      for (int i = 0; i < 3; ++i) curve.m_vPoints[c][i] = d[i] * along[c] + ox * frame[0][i] + oy * frame[1][i];
      curve.m_vPoints[c][3] = 1.0f;
    }
    int available = 0;
    _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, (points + 1) * 2);
    if (!verts || available <= (points + 1) * 2) {
      // A lock that offers too little room is still closed, with no vertices, before the tendril
      // is skipped.
      if (verts) world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
      continue;
    }
    float colour[3][4];
    for (int s = 0; s < 3; ++s)
      for (int c = 0; c < 4; ++c) colour[s][c] = Mix(Channel(sections[s]->minColour, c), Channel(sections[s]->maxColour, c));
    // The stretch k applies to the middle section alone; the ends keep their tuned width and
    // movement however far apart they are.
    const float width[3] = {t->startInfo.tendrilWidth, t->middleInfo.tendrilWidth * k, t->endInfo.tendrilWidth};
    const float movement[3] = {t->startInfo.movement, t->middleInfo.movement * k, t->endInfo.movement};
    for (int j = 0; j < points; ++j) {
      const float at = (float)j / (float)(points - 1);
      // The first half blends start to middle, the second middle to end. At 0.75, from is 1 and f
      // is 0.5, halfway between middle and end; at exactly 0.5 it is the pure middle.
      const int from = at < 0.5f ? 0 : 1;
      const float f = at < 0.5f ? 2.0f * at : 2.0f * (at - 0.5f);
      curve.EvalBezierSegmentApprox(at, positions[j]);
      widths[j] = width[from] * (1.0f - f) + width[from + 1] * f;
      for (int c = 0; c < 4; ++c) colours[j][c] = (int)(colour[from][c] * (1.0f - f) + colour[from + 1][c] * f);
      const float move = movement[from] * (1.0f - f) + movement[from + 1] * f;
      float jitter[3];
      jitter[0] = S();
      jitter[1] = S();
      jitter[2] = S();
      const float size = U() * move;
      const float l = Length3(jitter);
      // Dividing by the length makes the shift exactly size long, in a random direction; a zero
      // jitter vector moves nothing.
      for (int i = 0; i < 3; ++i) positions[j][i] += l > 0.0f ? jitter[i] * (size / l) : 0.0f;
    }
    const int written = UtilPlotMultiStreak3D(points, &positions[0][0], widths, &colours[0][0], verts, 0, 0, 0, 1);
    // The unlock must follow the lock even when the streak came out too short to draw, hence the
    // count of 0.
    world->UnlockAndDraw3DVertexBuffer(written > 3 ? written : 0, BDPRIMTYPE_TRIANGLESTRIP, label);
  }

  // A spark at each end.
  if (t->sparkMaxSize > 0.0f) {
    bdSetTexture(0, fAssetTexture(t->sparkTexture));
    // Spark positions are in world space, so the tendrils' object matrix must not apply.
    bdSetIdentityObjectMatrix();
    int available = 0;
    _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 8);
    if (t->sparkZBias != 0.0f) bdSetZBias(t->sparkZBias);
    int written = 0;
    auto spark = [&](const float* at) {
      // One draw serves the four channels, so a spark's colour lies on the straight blend from
      // minimum to maximum, unlike the tendrils, whose channels are drawn separately.
      const float u = U();
      int c[4];
      for (int i = 0; i < 4; ++i)
        c[i] = (int)((float)Channel(t->sparkMinColour, i) * (1.0f - u) + (float)Channel(t->sparkMaxColour, i) * u);
      const float size = t->sparkMinSize + (t->sparkMaxSize - t->sparkMinSize) * U();
      const float angle = U() * ELECTRIC_EFFECT_TWO_PI;
      UtilPlotFlatSprite3D(at, size, angle, 0, 0, c[0], c[1], c[2], c[3], verts + written);
      written += 4;
    };
    if (verts && available > 3) spark(transform->position);
    // A spark takes four vertices, so the second needs that much room left after the first.
    if (verts && m_pxEndPoint && available - written > 3) {
      // With an end point the tendril loop leaves d alone, so it still leads to the end, height
      // offset included.
      const float end[4] = {transform->position[0] + d[0], transform->position[1] + d[1],
                            transform->position[2] + d[2], 1.0f};
      spark(end);
    }
    if (verts) world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, label);
    // Clears the bias so that it does not carry over into later drawing.
    if (t->sparkZBias != 0.0f) bdSetZBias(0.0f);
  }
  bHoldRand = saved;
}

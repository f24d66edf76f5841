// The speed-streak area (see the header).
#include "FxSpeedStreakArea.h"

#include <string.h>

#include <algorithm>

#include "CameraArea.h"
#include "bActor/actorInstance.h"
#include "bDisplay/display.h"
#include "bDisplay/displayEffect.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "qexp_SpeedStreakAreaEffect.h"

// One block serves all the areas, so anything that differs between them, such as the blend mode,
// has to be set again before each drawing.
TBRenderStateBlock CFxSpeedStreakArea::ms_xRenderStateBlock_SpeedStreakArea;

namespace {

/// The current camera's transform, or NULL while there is no camera to look from.
CFTransform* CameraTransform() { return fCurrentCamera ? fCurrentCamera->transform : nullptr; }

/// Vertices a streak: a ribbon is a quad, a line two points.
int VertsPerStreak(float width) { return width != 0.0f ? 4 : 2; }

void SetVertexColour(_TBPrimVertex& v, const TFColour& c) {
  v.rgba[0] = c.r, v.rgba[1] = c.g, v.rgba[2] = c.b, v.rgba[3] = c.a;
}

/// c times its alpha (on the 0..127 scale), fully opaque: what the additive blend needs to fade to
/// nothing where the colour is clear. Products past a byte are held at 255.
TFColour Premultiplied(const TFColour& c) {
  // The product is taken in int and divided last: 200 at alpha 64 gives 12800 / 127 = 100, while
  // 255 at alpha 255 would give 512 and is held at 255.
  auto mul = [&](unsigned char x) { return (unsigned char)std::min(255, (int)x * (int)c.a / 127); };
  return TFColour{mul(c.r), mul(c.g), mul(c.b), 127};
}

void SetPosition(_TBPrimVertex& v, const float* p) { v.x = p[0], v.y = p[1], v.z = p[2]; }

/// v at p + sign x w.
void SetOffsetPosition(_TBPrimVertex& v, const float* p, const float* w, float sign) {
  v.x = p[0] + sign * w[0], v.y = p[1] + sign * w[1], v.z = p[2] + sign * w[2];
}

}  // namespace

CFxSpeedStreakArea::CFxSpeedStreakArea()
    : TGameNode<CFWorldNodeEffect>("CFxSpeedStreakArea", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nNumStreaks(0),
      m_pxVertexBuffer(nullptr),
      m_fRadius(0.0f),
      m_fRadiusSquared(0.0f),
      m_axStreaks(nullptr),
      m_boInitStreaks(0),
      m_vPrevPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_vVelocity{0.0f, 0.0f, 0.0f, 1.0f},
      m_fIntensityT(),
      m_fWidth(0.0f) {
  const unsigned int polled = FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME;
  // The visibility test is in the mask but not in the value, so it starts switched off; fix-up
  // turns it on for a sphere that stays at its node.
  SetPollingFlags(polled, polled | FWORLDPOLLFLAG_TESTVISIBILITY);
  bdInitRenderStateBlock(&ms_xRenderStateBlock_SpeedStreakArea);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SpeedStreakArea, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SpeedStreakArea, BDRENDERSTATE_ZWRITE, 0, 0);
  m_fIntensityT.Init(1.0f, 1.0f, 1.0f);
}

CFxSpeedStreakArea::~CFxSpeedStreakArea() {
  delete[] m_axStreaks;
  bdVertexBufferDestroy(m_pxVertexBuffer);
}

const CECSpeedStreakAreaEffect* CFxSpeedStreakArea::Tuning() const {
  // The parameter block's own parameters take precedence over the entity class. The cast gives
  // NULL for any other type, so callers check the result before using it; InitStreak relies on
  // Update having done so.
  return dynamic_cast<const CECSpeedStreakAreaEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

const float* CFxSpeedStreakArea::Centre() const {
  // The next transform comes first because it is the one Update moves; reading the other would
  // place and test streaks against a different centre.
  const CFTransform* t = nextTransform ? nextTransform : transform;
  return t ? t->position : m_vPrevPos;
}

void CFxSpeedStreakArea::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECSpeedStreakAreaEffect* t = Tuning();
  if (!t) return;
  m_nNumStreaks = t->numberOfStreaks;
  m_fWidth = t->width;
  // Count and width must be set before this, as they fix the buffer's size: 100 streaks need 400
  // vertices as ribbons but 200 as lines.
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, VertsPerStreak(m_fWidth) * m_nNumStreaks, BVERTTYPE_SINGLE, 0, 1))
    m_pxVertexBuffer = nullptr;
  m_fRadius = t->radius;
  m_fRadiusSquared = m_fRadius * m_fRadius;
  m_boInitStreaks = 1;
  m_vPrevPos[0] = m_vPrevPos[1] = m_vPrevPos[2] = 0.0f, m_vPrevPos[3] = 1.0f;
  // Only a sphere fixed at its node gets bounds and a visibility test. They are relative to the
  // node, hence symmetric about 0.
  if (!t->positionAtCamera) {
    bounds.xMin = bounds.yMin = bounds.zMin = -m_fRadius;
    bounds.xMax = bounds.yMax = bounds.zMax = m_fRadius;
    boundingRadius = m_fRadius;
    SetPollingFlags(FWORLDPOLLFLAG_TESTVISIBILITY, FWORLDPOLLFLAG_TESTVISIBILITY);
  }
  if (m_nNumStreaks > 0) {
    m_axStreaks = new ("File", 0, 0x1001) CFxSpeedStreak[m_nNumStreaks];
    if (!m_axStreaks) {
      bkPrintf("CFxSpeedStreakArea: *** ERROR no room for %d streaks: none are drawn\n", m_nNumStreaks);
      // A count of 0 keeps the loops here, in Update and in drawing from touching the missing
      // array.
      m_nNumStreaks = 0;
    }
    for (int i = 0; i < m_nNumStreaks; ++i) {
      CFxSpeedStreak& s = m_axStreaks[i];
      memset((void*)&s, 0, sizeof s);
      s.m_vHeadPos[3] = s.m_vTailPos[3] = 1.0f;
    }
  }
  memcpy(m_vVelocity, t->velocity, sizeof m_vVelocity);
  InitVerts();
  // The buffer may hand out another array on the next flip: that one needs the colours too.
  ++bFlipCount;
  InitVerts();
  --bFlipCount;
}

void CFxSpeedStreakArea::InitVerts() {
  const CECSpeedStreakAreaEffect* t = Tuning();
  if (!m_pxVertexBuffer || !t) return;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!verts) return;
  const TFColour head = t->headColour;
  const TFColour tail = t->blendMode == EPSEALPHABLENDMODE_ADDITIVE ? Premultiplied(t->tailColour) : t->tailColour;
  const int per = VertsPerStreak(m_fWidth);
  for (int i = 0; i < m_nNumStreaks; ++i)
    for (int k = 0; k < per; ++k) {
      _TBPrimVertex& v = verts[i * per + k];
      // Even vertices are heads and odd ones tails, for lines and ribbons alike. Both position
      // writers in the drawing code depend on this order, because they never touch the colours.
      SetVertexColour(v, k & 1 ? tail : head);
      v.u = v.v = 0.0f;
    }
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

void CFxSpeedStreakArea::InitStreak(CFxSpeedStreak* streak) {
  const CECSpeedStreakAreaEffect* t = Tuning();
  const float R = m_fRadius;
  float p[3];
  // Points are drawn in the enclosing cube and rejected outside the ball, which keeps the spread
  // even. The ball fills about 52% of the cube, so two tries are usual. A radius of 0 ends at
  // once, since 0 is not greater than 0.
  do {
    for (float& c : p) c = bmVanillaRandf() * 2.0f * R - R;
  } while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > m_fRadiusSquared);
  const float* C = Centre();
  for (int c = 0; c < 3; ++c) streak->m_vHeadPos[c] = C[c] + p[c];
  streak->m_vHeadPos[3] = 1.0f;
  memcpy(streak->m_vTailPos, streak->m_vHeadPos, sizeof streak->m_vTailPos);
  // The variation is added to either side of the base speed: 40 with a variation of 10 gives 30 to
  // 50.
  streak->m_fTowardsCameraSpeed = bmVanillaRandfSigned() * t->towardsCameraSpeedVariation + t->towardsCameraSpeed;
  streak->m_fRandomSpeed = bmVanillaRandfSigned() * 0.5f + 1.0f;
}

void CFxSpeedStreakArea::Update() {
  const CECSpeedStreakAreaEffect* t = Tuning();
  const float dt = CFSystem::deltaTSeconds;
  m_fIntensityT.Update(dt);
  // The finish is reported only when the value itself reaches 0, not when the aim is set to 0, so
  // a fade-out plays to its end first.
  if (m_fIntensityT.m_value == 0.0f) SetFlag(FEFFECTFLAG_FINISHED, 1);
  CFTransform* camera = CameraTransform();
  // Without a camera there is no view to rush towards: the streaks wait for one.
  if (!t || !camera) {
    CFWorldNodeEffect::Update();
    return;
  }
  memcpy(m_vPrevPos, Centre(), sizeof m_vPrevPos);
  float F[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  CFTransform* moved = nextTransform ? nextTransform : transform;
  if (t->positionAtCamera && moved) moved->position[3] = camera->position[3];
  // The offset is in units ahead of the camera: a radius of 20, a factor of 1 and a distance of 5
  // give 25. The placement has to come before the streaks are set up or tested below, because both
  // use the centre it moves.
  UtilPlaceCameraArea(camera, t->positionAtCamera, m_fRadius * t->cameraOffsetFactor + t->cameraOffsetDistance, moved,
                      transform, F);
  // Every streak is placed before it first moves: those the origin already puts inside the sphere
  // would otherwise run with speeds nobody set.
  if (m_boInitStreaks) {
    m_boInitStreaks = 0;
    for (int i = 0; i < m_nNumStreaks; ++i) InitStreak(&m_axStreaks[i]);
  }
  // k is a negative time in seconds, so a tail lies where its head would have been that long ago.
  // At a lengthFraction of 0.1 a streak moving at 50 units per second is 5 units long; with
  // bLength set and an intensity of 0.5 it is 2.5.
  const float k = t->intensityControls.bLength ? -t->lengthFraction * m_fIntensityT.m_value : -t->lengthFraction;
  const float* C = Centre();
  for (int i = 0; i < m_nNumStreaks; ++i) {
    CFxSpeedStreak& s = m_axStreaks[i];
    float v[3];
    // The speed along F is negated so that streaks run back against the view direction, while the
    // random factor scales only the common drift.
    bmVanillaVectorCombine(v, F, -s.m_fTowardsCameraSpeed, m_vVelocity, s.m_fRandomSpeed);
    for (int c = 0; c < 3; ++c) s.m_vHeadPos[c] += v[c] * dt;
    if (bmVanillaVectorSquaredDistance(s.m_vHeadPos, C) > m_fRadiusSquared) InitStreak(&s);
    for (int c = 0; c < 3; ++c) s.m_vTailPos[c] = s.m_vHeadPos[c] + v[c] * k;
  }
  CFWorldNodeEffect::Update();
}

int CFxSpeedStreakArea::UserFunction4(void* parms) {
  const float aim = parms ? *(const float*)parms : 0.0f;
  // Only the aim changes here; the value follows in Update. An aim of 0 therefore does not stop
  // the area directly but lets it fade until Update marks it finished.
  m_fIntensityT.m_valueAim = aim;
  if (parms && aim != 0.0f) SwitchOn();
  return 1;
}

int CFxSpeedStreakArea::NumDrawn() const {
  const CECSpeedStreakAreaEffect* t = Tuning();
  if (!t || !t->intensityControls.bNumber) return m_nNumStreaks;
  // The fraction is cut off, so 200 streaks at 0.25 draw 50 and 3 at 0.5 draw 1. The minimum keeps
  // an intensity above 1 from running past the array, and the caller raises a negative count to 0.
  return std::min(m_nNumStreaks, (int)((float)m_nNumStreaks * m_fIntensityT.m_value));
}

void CFxSpeedStreakArea::Render_Foreground(TFRoomViewInfo*) {
  const CECSpeedStreakAreaEffect* t = Tuning();
  if (!t || !m_pxVertexBuffer || !CameraTransform()) return;
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SpeedStreakArea, BDRENDERSTATE_ALPHABLENDMODE,
                             (unsigned int)t->blendMode, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock_SpeedStreakArea);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  if (!verts) return;
  const int m = std::max(0, NumDrawn());
  const bool ribbons = m_fWidth != 0.0f;
  const bool fog = ribbons && t->fog;
  if (fog) {
    bdSetFogColour(t->fogColour.r, t->fogColour.g, t->fogColour.b);
    // The range ends at the far side of a sphere riding ahead of the camera: with a radius of 20,
    // a factor of 1 and a distance of 5 the centre is 25 away and the fog is complete at 45.
    bdSetFogRange(0.0f, m_fRadius * (t->cameraOffsetFactor + 1.0f) + t->cameraOffsetDistance);
    bdSetFogBlends(0.0f, 1.0f);
    bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  }
  if (ribbons)
    DrawRibbons(verts, m);
  else
    for (int i = 0; i < m; ++i) {
      SetPosition(verts[2 * i], m_axStreaks[i].m_vHeadPos);
      SetPosition(verts[2 * i + 1], m_axStreaks[i].m_vTailPos);
    }
  bdVertexBufferUnlock(m_pxVertexBuffer);
  bdSetTexture(0, nullptr);
  // 127 stands for full alpha, so an intensity of 0.5 gives 63. The global alpha is put back to
  // 127 after the draw call, or whatever is drawn next would be faded too.
  const int alpha = (int)(m_fIntensityT.m_value * 127.0f);
  if (t->intensityControls.bAlpha) bSetGlobalAlpha(alpha), bGlobalActorAlphaScale = alpha;
  if (m > 0)
    bdDrawPrimitiveVB(ribbons ? BDPRIMTYPE_QUADLIST : BDPRIMTYPE_LINELIST, m_pxVertexBuffer, 0,
                      VertsPerStreak(m_fWidth) * m);
  if (t->intensityControls.bAlpha) bSetGlobalAlpha(127), bGlobalActorAlphaScale = 127;
  if (fog) bdSetRenderState(BDRENDERSTATE_DISTANCEFOG, 0, 0);
}

// Only fills in positions, four vertices a streak; the caller holds the lock, issues the draw call
// and has already checked that there is a camera.
void CFxSpeedStreakArea::DrawRibbons(_TBPrimVertex* verts, int count) {
  // The ribbons face the view the frame is drawn with, the blended one while the camera blends.
  CFTransform* view = fCurrentCamera->blendType != 0 ? &CFCamera::tempTransform : fCurrentCamera->transform;
  float G[4];
  bmVanillaQuatToForwardVector(G, view->orientation);
  for (int i = 0; i < count; ++i) {
    const CFxSpeedStreak& s = m_axStreaks[i];
    float d[3], w[3];
    for (int c = 0; c < 3; ++c) d[c] = s.m_vTailPos[c] - s.m_vHeadPos[c];
    bmVanillaVectorNorm(d, d);
    // The cross product of view direction and streak direction is at right angles to both, which
    // turns the ribbon's flat side to the viewer. Half the width goes to each side, so a width of
    // 0.4 offsets the corners by 0.2.
    w[0] = G[1] * d[2] - G[2] * d[1], w[1] = G[2] * d[0] - G[0] * d[2], w[2] = G[0] * d[1] - G[1] * d[0];
    bmVanillaVectorScaleToLength(w, m_fWidth * 0.5f);
    _TBPrimVertex* q = verts + 4 * i;
    SetOffsetPosition(q[0], s.m_vHeadPos, w, 1.0f);
    SetOffsetPosition(q[1], s.m_vTailPos, w, 1.0f);
    SetOffsetPosition(q[2], s.m_vHeadPos, w, -1.0f);
    SetOffsetPosition(q[3], s.m_vTailPos, w, -1.0f);
  }
}

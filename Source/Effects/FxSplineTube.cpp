// The spline tube (see the header), its sections and wisps, and its two script actions.
#include "FxSplineTube.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Cameras/CCameraManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CNoiseGenerator.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "Graphics.h"
#include "LevelObjects/CSplineBase.h"
#include "LevelObjects/CSplineManager.h"
#include "bActor/actorInstance.h"
#include "bDisplay/displayEffect.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_SetSplineTubeEffectAlpha.h"
#include "qexp_SetSplineTubeEffectTexture.h"
#include "qexp_SplineTubeEffect.h"

// --- Tuning (colours on the 0..127 scale) ---
static const int SPLINE_TUBE_EFFECT_R = 127, SPLINE_TUBE_EFFECT_G = 127, SPLINE_TUBE_EFFECT_B = 127;
// The 127 scale leaves headroom in the byte: RingAlpha multiplies by this value, so a fully opaque
// ring gets 127, not 255.
static const int SPLINE_TUBE_EFFECT_A = 127;
// Radians per unit of distance along the tube, so one swell of the cross-section takes about 6283
// units.
static const float SPLINE_TUBE_EFFECT_ELLIPSE_FREQUENCY_1 = 0.001f;
static const float SPLINE_TUBE_EFFECT_ELLIPSE_FREQUENCY_2 = 0.001f;
// Half a turn between the two axes makes one widest where the other is narrowest. With the
// amplitude of 0.25 the radii run between 0.75 and 1.25 times the tuned radius, so the tube turns
// elliptic instead of pulsing.
static const float SPLINE_TUBE_EFFECT_ELLIPSE_PHASE = 3.1415927f;
static const float SPLINE_TUBE_EFFECT_ELLIPSE_AMPLITUDE = 0.25f;
static const float SPLINE_TUBE_EFFECT_TWIST_FAC = 0.001f;
static const float SPLINE_TUBE_EFFECT_TEXTURE_SPIN_FAC = 0.005f;
static const float SPLINE_TUBE_EFFECT_TEXTURE_SCROLL_FAC = 50.0f;
static const float SPLINE_TUBE_EFFECT_MAX_ALPHA_DIST = 100.0f;
// Distance looked ahead and behind a section's end to estimate the tangent there.
static const float SPLINE_TUBE_EFFECT_TANGENT_OFFSET = 50.0f;
static const int TUBE_SPLINE_NUM_ITERATIONS = 3;
static const int SPLINE_TUBE_EFFECT_WISP_MAX_NUM_SECTIONS = 100;
static const float SPLINE_TUBE_EFFECT_WISP_SECTION_LENGTH = 50.0f;
static const float SPLINE_TUBE_EFFECT_WISP_RANDOM_ANGLE_NOISE_FREQ = 0.001f;
static const float SPLINE_TUBE_EFFECT_WISP_RANDOM_ANGLE = 0.25f;
static const float SPLINE_TUBE_EFFECT_WISP_WIDTH = 200.0f;
static const float SPLINE_TUBE_EFFECT_WISP_WIDTH_FREQ = 0.001f;
static const float SPLINE_TUBE_EFFECT_WISP_WIDTH_AMP = 0.5f;
static const float SPLINE_TUBE_EFFECT_WISP_V_FAC = 0.0002f;
static const float SPLINE_TUBE_EFFECT_WISP_TEXTURE_SCROLL_FAC = 0.01f;
// With Start's draw of 0 to 4 divided by 5, a finished wisp waits 0, 400, 800, 1200 or 1600 units
// past its end.
static const float SPLINE_TUBE_EFFECT_WISP_RESTART_RANGE = 2000.0f;
static const float SPLINE_TUBE_EFFECT_WISP_RESTART_MIN = 0.0f;
static const float SPLINE_TUBE_EFFECT_WISP_RESTART_INIT = 1000.0f;
static const int SPLINE_TUBE_EFFECT_WISP_R = 127, SPLINE_TUBE_EFFECT_WISP_G = 127, SPLINE_TUBE_EFFECT_WISP_B = 127;
static const int SPLINE_TUBE_EFFECT_WISP_A = 70;
// Fraction of the full alpha gained per section from either end of a wisp, so the ramp takes 20
// sections.
static const float SPLINE_TUBE_EFFECT_WISP_A_FADE = 0.05f;
static const float SPLINE_TUBE_EFFECT_WISP_A_AMP = 0.5f;
static const float SPLINE_TUBE_EFFECT_WISP_A_FREQ_MIN = 0.1f, SPLINE_TUBE_EFFECT_WISP_A_FREQ_MAX = 0.5f;
static const int SPLINE_TUBE_EFFECT_WISP_FOG_R = 0, SPLINE_TUBE_EFFECT_WISP_FOG_G = 0, SPLINE_TUBE_EFFECT_WISP_FOG_B = 0;
static const float SPLINE_TUBE_EFFECT_WISP_FOG_NEAR = 1000.0f;
static const float SPLINE_TUBE_EFFECT_WISP_FOG_FAR_FAC = 0.8f;

// Shared by the wisps of every tube, so the alternation of start angles runs across tubes as well
// as within one.
float CFxSplineWisp::s_fLastStartAng = 0.0f;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
/// The bytes of the save record: eleven 4-byte items.
constexpr int kSaveRecordBytes = 44;
/// Hops along the chain one camera search may make; a chain whose splines all end where the camera
/// is would otherwise be followed for ever.
constexpr int kMaxSplineHops = 64;

void Sub(const float* a, const float* b, float* o) { o[0] = a[0] - b[0], o[1] = a[1] - b[1], o[2] = a[2] - b[2]; }
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
/// Scales v to unit length; false (v left as it is) for a zero vector.
bool Normalise(float* v) {
  const float l = sqrtf(Dot(v, v));
  // Written as a negated test so that a NaN length is refused along with zero; the caller then
  // picks its own fallback.
  if (!(l > 0.0f)) return false;
  v[0] /= l, v[1] /= l, v[2] /= l;
  return true;
}

/// Moves a value on by its step and back into -limit .. limit by one limit.
void Wrap(float& value, float step, float limit) {
  // One correction is enough as long as the step is smaller than the limit. With a limit of 4, 3.9
  // plus 0.3 gives 4.2 and comes back as 0.2; for a repeating texture that whole shift does not
  // show.
  value += step;
  if (value > limit)
    value -= limit;
  else if (value < -limit)
    value += limit;
}

// The casts keep just the low byte, so callers clamp first; a negative alpha would come out as a
// bright one.
void SetColour(_TBPrimVertex& v, int r, int g, int b, int a) {
  v.rgba[0] = (unsigned char)r, v.rgba[1] = (unsigned char)g, v.rgba[2] = (unsigned char)b, v.rgba[3] = (unsigned char)a;
}

}  // namespace

// --- Sections ------------------------------------------------------------------------------------------

CFxSplineTubeSection::CFxSplineTubeSection()
    : m_fSplineDist(0.0f), m_fTotalDist(0.0f), m_pxSpline(nullptr), m_vCentre{0, 0, 0, 1}, m_vSplineTangent{0, 0, 0, 1},
      m_nFirstVertIndex(0) {}

void CFxSplineTubeSection::Init(int i_nNumSegments, float i_fLength, float i_fPrevDist, CSplineBase* i_pxSpline,
                                CFxSplineTube* i_pxTubeEffect, CFxSplineTubeSection* i_pxPrevSection) {
  InitVerts(i_nNumSegments, i_fLength, i_fPrevDist, i_pxSpline, i_pxTubeEffect, i_pxPrevSection);
}

// Places the section's far end one length past the previous distance and builds its vertices. The
// tube's vertex buffer must be locked and m_pxVerts current on entry; both hold again on return,
// though m_pxVerts may point to another array. Without a previous section the caller must have set
// m_fTotalDist beforehand, since nothing here derives it.
void CFxSplineTubeSection::InitVerts(int i_nNumSegments, float i_fLength, float i_fPrevDist, CSplineBase* i_pxSpline,
                                     CFxSplineTube* i_pxTubeEffect, CFxSplineTubeSection* i_pxPrevSection) {
  const CECSplineTubeEffect* t = i_pxTubeEffect->Tuning();
  const float L = i_fLength, p = i_fPrevDist;
  // Two distances are kept: m_fSplineDist restarts on each spline of a chain, while m_fTotalDist
  // keeps growing and is what the camera distance, twist, ellipse and texture are measured
  // against.
  m_fSplineDist = p + L;
  if (i_pxPrevSection) m_fTotalDist = i_pxPrevSection->m_fTotalDist + L;
  CSplineBase* spline = i_pxSpline;
  float step = L, start = p;
  // The section's end lies past this spline, so the remainder is measured from the start of the
  // next one. With a spline of 1000, a previous distance of 980 and a length of 50, the end at
  // 1030 becomes 30 on the next spline, evaluated as a step of 30 from 0. A spline without a
  // successor keeps its overrunning distance and relies on the clamped evaluation.
  if (m_fSplineDist > spline->length && CFxSplineTube::IsContinued(spline)) {
    m_fSplineDist -= spline->length;
    step = p + L - spline->length;
    start = 0.0f;
    spline = CFxSplineTube::NextSpline(spline);
  }
  m_pxSpline = spline;
  CFxSplineTube::Evaluate(spline, step, start, m_vCentre);
  // The tangent is the chord between a point behind and a point ahead. Within the first 50 units
  // of a spline the point behind would fall before its start (30 - 50 = -20), so the centre itself
  // stands in for it.
  float A[4], B[4];
  if (i_pxPrevSection && m_fSplineDist >= SPLINE_TUBE_EFFECT_TANGENT_OFFSET)
    CFxSplineTube::Evaluate(spline, step - SPLINE_TUBE_EFFECT_TANGENT_OFFSET, start, A);
  else
    memcpy(A, m_vCentre, sizeof A);
  CFxSplineTube::Evaluate(spline, step + SPLINE_TUBE_EFFECT_TANGENT_OFFSET, start, B);
  float tangent[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  Sub(B, A, tangent);
  // At the clamped end of a spline both samples can coincide. The direction from the previous
  // centre is then used, and if that is zero too the tangent stays zero instead of becoming a
  // division by zero.
  if (!Normalise(tangent)) {
    tangent[0] = tangent[1] = tangent[2] = 0.0f;
    if (i_pxPrevSection) {
      Sub(m_vCentre, i_pxPrevSection->m_vCentre, tangent);
      if (!Normalise(tangent)) tangent[0] = tangent[1] = tangent[2] = 0.0f;
    }
  }
  // Keeps neighbouring tangents in the same half space. A sudden reversal would turn the ring's
  // frame round and wring the tube between two sections.
  if (i_pxPrevSection && Dot(tangent, i_pxPrevSection->m_vSplineTangent) < 0.0f)
    tangent[0] = -tangent[0], tangent[1] = -tangent[1], tangent[2] = -tangent[2];
  memcpy(m_vSplineTangent, tangent, sizeof tangent);
  m_vSplineTangent[3] = 1.0f;

  TBMatrix frame;
  // The roll depends on the total distance, so the twist carries on smoothly across spline joins
  // and rebuilt sections.
  DirectionToMatrix(frame, m_vSplineTangent, t->spiralTwist * SPLINE_TUBE_EFFECT_TWIST_FAC * m_fTotalDist);
  frame[3][0] = m_vCentre[0], frame[3][1] = m_vCentre[1], frame[3][2] = m_vCentre[2], frame[3][3] = 1.0f;
  float radii[2] = {
      t->radius * (1.0f + SPLINE_TUBE_EFFECT_ELLIPSE_AMPLITUDE *
                              sinf(bmVanillaAngularLimit(m_fTotalDist * SPLINE_TUBE_EFFECT_ELLIPSE_FREQUENCY_1))),
      t->radius * (1.0f + SPLINE_TUBE_EFFECT_ELLIPSE_AMPLITUDE *
                              sinf(bmVanillaAngularLimit(m_fTotalDist * SPLINE_TUBE_EFFECT_ELLIPSE_FREQUENCY_2) +
                                   SPLINE_TUBE_EFFECT_ELLIPSE_PHASE))};
  // The low byte, alpha, stays 0: a new ring is invisible until UpdateVertAlpha gives it a value.
  unsigned int colour = (unsigned int)SPLINE_TUBE_EFFECT_R << 24 | (unsigned int)SPLINE_TUBE_EFFECT_G << 16 |
                        (unsigned int)SPLINE_TUBE_EFFECT_B << 8;
  InitVertsOneBuffer(i_nNumSegments, L, i_pxTubeEffect, i_pxPrevSection, radii, &colour, frame);
  // The buffer hands out another array on the next flip: it gets this section's vertices too.
  const int count = 2 * i_nNumSegments + 4;
  // The copy is made with the buffer unlocked, and the lock is taken again because callers go on
  // writing through m_pxVerts and unlock once at the end.
  bdVertexBufferUnlock(i_pxTubeEffect->m_pxVertexBuffer);
  UtilDuplicateVertexBuffer(i_pxTubeEffect->m_pxVertexBuffer, count, m_nFirstVertIndex);
  i_pxTubeEffect->m_pxVerts = (_TBPrimVertex*)bdVertexBufferLock(i_pxTubeEffect->m_pxVertexBuffer, 0);
}

// Writes one section as a piece of a single triangle strip: near and far ring vertices alternate
// from index 1, a closing pair follows, and one doubled vertex sits at each end. That makes 2n + 4
// vertices, for example 20 for 8 segments, the same stride PostLoadFixup uses for
// m_nFirstVertIndex.
void CFxSplineTubeSection::InitVertsOneBuffer(int i_nNumSegments, float i_fLength, CFxSplineTube* i_pxTubeEffect,
                                              CFxSplineTubeSection* i_pxPrevSection, float* i_vRadiusMultiplier,
                                              unsigned int* i_pxColour, float i_mTransform[4][4]) {
  const CECSplineTubeEffect* t = i_pxTubeEffect->Tuning();
  const int n = i_nNumSegments;
  const float W = t->numTimesToTileAroundTube, T = t->tileLengthAlongTube;
  _TBPrimVertex* v = i_pxTubeEffect->m_pxVerts + m_nFirstVertIndex;
  const unsigned int c = *i_pxColour;
  // The texture coordinate along the tube grows with the total distance and is not wrapped here;
  // Render_Foreground takes the whole repeats off again.
  const float farV = m_fTotalDist / T;
  for (int i = 0; i < n; ++i) {
    const float* unit = i_pxTubeEffect->m_avVertexPositions[i];
    // The stored directions form a unit circle, so the two radii stretch it into the ellipse
    // before the frame turns and moves it.
    const float x = unit[0] * i_vRadiusMultiplier[0], y = unit[1] * i_vRadiusMultiplier[1];
    _TBPrimVertex& f = v[2 + 2 * i];
    f.x = x * i_mTransform[0][0] + y * i_mTransform[1][0] + i_mTransform[3][0];
    f.y = x * i_mTransform[0][1] + y * i_mTransform[1][1] + i_mTransform[3][1];
    f.z = x * i_mTransform[0][2] + y * i_mTransform[1][2] + i_mTransform[3][2];
    f.xn = f.yn = f.zn = 0.0f;
    SetColour(f, (int)(c >> 24 & 0xFF), (int)(c >> 16 & 0xFF), (int)(c >> 8 & 0xFF), (int)(c & 0xFF));
    f.u = (float)i * W / (float)n;
    f.v = farV;
    _TBPrimVertex& nr = v[1 + 2 * i];
    // The near ring is copied from the previous section's far ring, so the two meet exactly
    // whatever their frames and radii. The previous section must therefore be built first, and its
    // vertices must be present in the locked array.
    if (i_pxPrevSection) {
      nr = i_pxTubeEffect->m_pxVerts[i_pxPrevSection->m_nFirstVertIndex + 2 + 2 * i];
    } else {
      nr = f;
      nr.x -= i_fLength * m_vSplineTangent[0], nr.y -= i_fLength * m_vSplineTangent[1];
      nr.z -= i_fLength * m_vSplineTangent[2];
    }
  }
  // The closing pair repeats the first pair's positions but carries the full tile count as u.
  // Reusing the first pair with u at 0 would squeeze the whole texture backwards into the last
  // segment.
  v[2 * n + 1] = v[1], v[2 * n + 1].u = W;
  v[2 * n + 2] = v[2], v[2 * n + 2].u = W;
  // The doubled first and last vertices produce triangles of no area between this section and
  // whichever follows it in the buffer, so one draw call can cover sections that are not
  // neighbours in space.
  v[2 * n + 3] = v[2 * n + 2], v[2 * n + 3].rgba[3] = 0;
  v[0] = v[1], v[0].rgba[3] = 0;
}

// Alpha of a ring d units ahead of the camera: opaque up to the maximum distance, then falling
// linearly to 0 at the end of the window. With 20 sections of 100 and a reach of 100 the span is
// 1900, so d = 1050 gives 0.5 and an alpha of 63.
int CFxSplineTubeSection::RingAlpha(float d, float i_fLength, float i_fMaxAlphaDist, int i_nNumSections, float i_fAlphaT) {
  const float span = i_fLength * (float)i_nNumSections - i_fMaxAlphaDist;
  float a = 1.0f;
  // A window no longer than the opaque reach has no span to fade over: clear beyond that reach.
  if (d >= i_fMaxAlphaDist) a = span > 0.0f ? fmaxf(0.0f, 1.0f - (d - i_fMaxAlphaDist) / span) : 0.0f;
  // The fade is subtracted, not multiplied, so the far rings vanish first and the tube appears to
  // shrink towards the camera. The clamp at 0 matters because the caller stores the result in an
  // unsigned byte.
  const int alpha = (int)((a - i_fAlphaT) * (float)SPLINE_TUBE_EFFECT_A);
  return alpha < 0 ? 0 : alpha;
}

// Refreshes the alphas in the array passed in, from the current camera distance; positions are
// left alone.
void CFxSplineTubeSection::UpdateVertAlpha(float i_fCameraDist, float i_fLength, float i_fMaxAlphaDist,
                                           int i_nNumSegments, int i_nNumSections, float i_fAlphaT,
                                           _TBPrimVertex* i_pxVerts) {
  const float d = m_fTotalDist - i_fCameraDist;
  const unsigned char farA = (unsigned char)RingAlpha(d, i_fLength, i_fMaxAlphaDist, i_nNumSections, i_fAlphaT);
  // m_fTotalDist belongs to the far ring, so the near ring lies one length closer. It gets the
  // same alpha as the far ring of the section before, which hides the joint.
  const unsigned char nearA = (unsigned char)RingAlpha(d - i_fLength, i_fLength, i_fMaxAlphaDist, i_nNumSections, i_fAlphaT);
  _TBPrimVertex* v = i_pxVerts + m_nFirstVertIndex;
  // Runs to n inclusive to cover the closing pair. The doubled end vertices keep alpha 0, which is
  // harmless as their triangles have no area.
  for (int i = 0; i <= i_nNumSegments; ++i) v[1 + 2 * i].rgba[3] = nearA, v[2 + 2 * i].rgba[3] = farA;
}

// --- Wisps ---------------------------------------------------------------------------------------------

CFxSplineWisp::CFxSplineWisp()
    : m_fStartTotalDist(0.0f), m_fEndTotalDist(0.0f), m_nNumSections(0), m_boVisible(0), m_vPrevPos{0, 0, 0, 1},
      m_vPrevDir{0, 0, 0, 1}, m_fSplineDist(0.0f), m_fTotalDist(0.0f), m_nSection(0), m_fPrevAng(0.0f),
      m_pxSpline(nullptr), m_fRestartDist(0.0f), m_fPhase(0.0f), m_pxVertexBuffer(nullptr) {}

// Each wisp owns its vertex buffer; the spline it points to belongs to the level and is left
// alone.
CFxSplineWisp::~CFxSplineWisp() { bdVertexBufferDestroy(m_pxVertexBuffer); }

// A failed buffer leaves a null pointer, which the vertex writers and the drawing code test for,
// so the wisp still runs its course without being drawn. The section count must be set before
// FirstInitVerts, which loops over it.
void CFxSplineWisp::Init(int i_nMaxNumSections) {
  if (!bdVertexBufferCreate(&m_pxVertexBuffer, 2 * i_nMaxNumSections, BVERTTYPE_SINGLE, 0x10, 1)) m_pxVertexBuffer = nullptr;
  m_nNumSections = i_nMaxNumSections;
  FirstInitVerts();
  // Spreads the first starts over 0 to 9000 units in steps of 1000, so the wisps do not all begin
  // together.
  m_fRestartDist = (float)(bmVanillaRand() % 10) * SPLINE_TUBE_EFFECT_WISP_RESTART_INIT;
}

// Fills in what stays the same for the life of the wisp: colour, alpha and texture coordinates.
// Later updates write positions alone, so a restarted wisp reuses this pattern.
void CFxSplineWisp::FirstInitVerts() {
  // Each wisp draws its own ripple frequency, in radians per section, so their brightness patterns
  // differ.
  const float q = bmVanillaRandf() * (SPLINE_TUBE_EFFECT_WISP_A_FREQ_MAX - SPLINE_TUBE_EFFECT_WISP_A_FREQ_MIN) +
                  SPLINE_TUBE_EFFECT_WISP_A_FREQ_MIN;
  _TBPrimVertex* v = m_pxVertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0) : nullptr;
  if (!v) return;
  const int n = m_nNumSections;
  const float fade = SPLINE_TUBE_EFFECT_WISP_A_FADE * (float)SPLINE_TUBE_EFFECT_WISP_A;
  for (int i = 0; i < n; ++i) {
    int a0 = SPLINE_TUBE_EFFECT_WISP_A;
    // The smaller of the two ramps wins, so both tips are transparent. With a fade of 3.5 per
    // section, section 10 gets 35 and section 20 reaches the full 70; the tail mirrors this.
    a0 = std::min(a0, (int)((float)i * fade));
    a0 = std::min(a0, (int)((float)(n - 1 - i) * fade));
    int a = (int)((float)a0 * (1.0f + SPLINE_TUBE_EFFECT_WISP_A_AMP * sinf((float)i * q)));
    if (a > 127) a = 127;
    if (a < 0) a = 0;
    for (int k = 0; k < 2; ++k) {
      _TBPrimVertex& p = v[2 * i + k];
      p.x = p.y = p.z = 0.0f;
      p.xn = p.yn = p.zn = 0.0f;
      SetColour(p, SPLINE_TUBE_EFFECT_WISP_R, SPLINE_TUBE_EFFECT_WISP_G, SPLINE_TUBE_EFFECT_WISP_B, a);
      p.u = (float)k;
      // Advances 0.01 per section, so 100 sections span about one repeat of the texture.
      p.v = (float)i * SPLINE_TUBE_EFFECT_WISP_V_FAC * SPLINE_TUBE_EFFECT_WISP_SECTION_LENGTH;
    }
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

// Restarts the wisp at a given place without writing vertices; InitVerts then grows it. The
// section count passed in must not exceed the one the buffer was created for.
void CFxSplineWisp::Start(int i_nNumSections, float i_fSectionLength, float i_fSplineDist, float i_fStartTotalDist,
                          float* i_vStartPos, CSplineBase* i_pxSpline) {
  const int r1 = bmVanillaRand() % 5;
  m_nNumSections = i_nNumSections;
  m_fStartTotalDist = m_fTotalDist = i_fStartTotalDist;
  m_fEndTotalDist = i_fSectionLength * (float)i_nNumSections + i_fStartTotalDist;
  m_boVisible = 1;
  m_fSplineDist = i_fSplineDist;
  m_fRestartDist = m_fEndTotalDist + (float)r1 * SPLINE_TUBE_EFFECT_WISP_RESTART_RANGE / 5.0f +
                   SPLINE_TUBE_EFFECT_WISP_RESTART_MIN;
  // Each wisp starts roughly opposite the one before.
  m_fPrevAng = s_fLastStartAng + kPi + bmVanillaRandfSigned() * kPi * 0.5f;
  s_fLastStartAng = m_fPrevAng;
  // Drawing covers m_nSection sections, so positions left from the previous run stay hidden until
  // they are overwritten.
  m_nSection = 0;
  m_pxSpline = i_pxSpline;
  memcpy(m_vPrevPos, i_vStartPos, sizeof m_vPrevPos);
  // A zero direction makes the first dot product 0, so the first section is not flipped against a
  // direction from the previous run.
  m_vPrevDir[0] = m_vPrevDir[1] = m_vPrevDir[2] = 0.0f, m_vPrevDir[3] = 1.0f;
}

// Appends up to the requested number of sections, limited to what is left. With 100 in all and 97
// built, a request for 5 adds 3; a full wisp ignores the call.
void CFxSplineWisp::InitVerts(int i_nNumSections, float i_fSectionLength, float i_fRadius) {
  int k = i_nNumSections;
  if (k > m_nNumSections - m_nSection) k = m_nNumSections - m_nSection;
  if (k <= 0) return;
  InitVertsOneBuffer(k, i_fSectionLength, i_fRadius);
  m_nSection += k;
}

void CFxSplineWisp::InitVertsOneBuffer(int i_nNumSections, float i_fSectionLength, float i_fRadius) {
  _TBPrimVertex* v = m_pxVertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0) : nullptr;
  if (!v || !m_pxSpline) return;
  for (int s = 0; s < i_nNumSections; ++s) {
    float step = i_fSectionLength;
    // Same join rule as for the tube sections: the part that sticks out past the spline's end
    // becomes the step from the start of the next spline.
    if (m_fSplineDist + i_fSectionLength > m_pxSpline->length && CFxSplineTube::IsContinued(m_pxSpline)) {
      step = m_fSplineDist + i_fSectionLength - m_pxSpline->length;
      m_fSplineDist = 0.0f;
      m_pxSpline = CFxSplineTube::NextSpline(m_pxSpline);
    }
    float Q[4], D[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CFxSplineTube::Evaluate(m_pxSpline, step, m_fSplineDist, Q);
    Sub(Q, m_vPrevPos, D);
    // Keeps the ribbon's frame from turning over when the direction from the last point reverses.
    if (Dot(D, m_vPrevDir) < 0.0f) D[0] = -D[0], D[1] = -D[1], D[2] = -D[2];
    TBMatrix F;
    DirectionToMatrix(F, D, m_fPrevAng);
    _TBPrimVertex& a = v[2 * (m_nSection + s)];
    _TBPrimVertex& b = v[2 * (m_nSection + s) + 1];
    // The first edge sits one radius from the centre line, on the tube's wall; m_fPrevAng decides
    // where around the circumference.
    a.x = Q[0] + F[1][0] * i_fRadius, a.y = Q[1] + F[1][1] * i_fRadius, a.z = Q[2] + F[1][2] * i_fRadius;
    // The angle is accumulated, so the wisp wanders around the tube gradually and the next section
    // continues from where this one ended.
    m_fPrevAng += CNoiseGenerator::Noise(m_fTotalDist * SPLINE_TUBE_EFFECT_WISP_RANDOM_ANGLE_NOISE_FREQ) *
                  SPLINE_TUBE_EFFECT_WISP_RANDOM_ANGLE;
    // The width swings between 100 and 300 units along the wisp. m_fPhase, spaced evenly over a
    // full turn by the tube, keeps the wisps from widening in step.
    const float w = SPLINE_TUBE_EFFECT_WISP_WIDTH *
                    (1.0f + SPLINE_TUBE_EFFECT_WISP_WIDTH_AMP * sinf(m_fTotalDist * SPLINE_TUBE_EFFECT_WISP_WIDTH_FREQ + m_fPhase));
    // The second edge is offset along another axis of the same frame, across the radial one, so
    // the ribbon lies against the wall instead of pointing inwards.
    b.x = a.x + F[0][0] * w, b.y = a.y + F[0][1] * w, b.z = a.z + F[0][2] * w;
    m_fSplineDist += step;
    m_fTotalDist += i_fSectionLength;
    memcpy(m_vPrevPos, Q, 3 * sizeof(float));
    memcpy(m_vPrevDir, D, 3 * sizeof(float));
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

// --- The tube ------------------------------------------------------------------------------------------

CFxSplineTube::CFxSplineTube()
    : TGameNode<CFWorldNodeEffect>("CFxSplineTube", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nFirstSection(0),
      m_nNumSections(0),
      m_nNumSegments(0),
      m_pxSpline(nullptr),
      m_boFirstUpdate(1),
      m_afTextureSpin{0.0f, 0.0f},
      m_afTextureSpinSpeed{0.0f, 0.0f},
      m_afTextureScroll{0.0f, 0.0f},
      m_afTextureScrollSpeed{0.0f, 0.0f},
      m_fWispTextureScrollSpeed(1.0f),
      m_fWispTextureScroll(0.0f),
      m_xAlphaT(),
      m_anTextureIndex{0, 1},
      m_fCameraOffset(0.0f),
      m_fCameraT(0.0f),
      m_fCameraDist(0.0f),
      m_pxVertexBuffer(nullptr),
      m_pxVerts(nullptr),
      m_axSections(nullptr),
      m_avVertexPositions(nullptr),
      m_axWisps(nullptr),
      m_nNumWisps(0),
      m_nNumWispsVisible(0),
      m_pxWorld(nullptr) {
  const unsigned int polled = FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME;
  SetPollingFlags(polled, polled | FWORLDPOLLFLAG_TESTVISIBILITY);
  // Value and aim both at 1 with no speed: the tube starts fully visible and stays so until a
  // script or a restored save changes it.
  m_xAlphaT.Init(1.0f, 1.0f, 0.0f);
}

// The sections, the ring directions, the wisps and the buffer belong to the tube. The spline and
// the world are just referenced.
CFxSplineTube::~CFxSplineTube() {
  delete[] m_axSections;
  delete[] m_avVertexPositions;
  delete[] m_axWisps;
  bdVertexBufferDestroy(m_pxVertexBuffer);
}

// The node's own parameter block takes precedence over its class. The cast gives null when the
// block is of another type, so callers have to test the result.
const CECSplineTubeEffect* CFxSplineTube::Tuning() const {
  return dynamic_cast<const CECSplineTubeEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// Returns null for a switched-off layer, an index outside the five entries or missing tuning;
// Render_Foreground decides per layer what that means.
_TBTexture* CFxSplineTube::LayerTexture(int i) const {
  const CECSplineTubeEffect* t = Tuning();
  const int index = m_anTextureIndex[i];
  return t && index >= 0 && index < 5 ? fAssetTexture(t->texture[index]) : nullptr;
}

// Tests both the C++ type and the entity class, so that NextSpline's cast succeeds whenever this
// returns true.
int CFxSplineTube::IsContinued(const CSplineBase* i_pxSpline) {
  const CFEntityClass* c = i_pxSpline ? i_pxSpline->entityClass : nullptr;
  if (!c || !dynamic_cast<const CSplineManager*>(i_pxSpline)) return 0;
  return c->classEnum == EFENTITYCLASSID_SPLINE_MANAGER || c->HasParentClass(EFENTITYCLASSID_SPLINE_MANAGER);
}

CSplineBase* CFxSplineTube::NextSpline(CSplineBase* i_pxSpline) {
  CSplineManager* m = dynamic_cast<CSplineManager*>(i_pxSpline);
  return m ? m->GetNextSpline(m) : i_pxSpline;
}

void CFxSplineTube::Evaluate(CSplineBase* i_pxSpline, float i_fStep, float i_fPrevDist, float* o_vPoint) {
  o_vPoint[3] = 1.0f;
  i_pxSpline->EvalSplineInterpolated(o_vPoint, nullptr, i_fStep, i_fPrevDist, EPSEEVALSPLINELOOPMODE_CLAMP, 1,
                                     TUBE_SPLINE_NUM_ITERATIONS);
  o_vPoint[3] = 1.0f;
}

// Returns false while there is no level, camera manager or active camera. A null output pointer
// asks just whether a camera exists, which is how Render_Foreground uses it. The camera's own
// transform is preferred to that of its node.
bool CFxSplineTube::CameraPosition(float* o_vPos) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  CCameraBaseNode* active = cameras ? cameras->m_pxActiveCamera : nullptr;
  if (!active || !active->camera) return false;
  if (o_vPos) {
    const CFTransform* t = active->camera->transform ? active->camera->transform : active->transform;
    if (!t) return false;
    memcpy(o_vPos, t->position, 3 * sizeof(float));
    o_vPos[3] = 1.0f;
  }
  return true;
}

// Builds the tube once, on the last fixup pass; the test on m_axSections keeps a repeated pass
// from allocating again. Bad tuning is reported and leaves the arrays unallocated.
void CFxSplineTube::PostLoadFixup(CFMode_World* world, int passNumber) {
  foregroundPriority = -12;
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber == fLastFixupPassNumber && !m_axSections) {
    m_pxWorld = world;
    const CECSplineTubeEffect* t = Tuning();
    CSplineBase* spline = t ? dynamic_cast<CSplineBase*>(t->spline.Node()) : nullptr;
    // Counted in 64 bits so that large tuning values cannot overflow before the byte size is
    // compared with INT_MAX. 50 sections of 16 segments need 50 * 36 = 1800 vertices.
    const long long verts = t ? (long long)t->numSectionsVisible * (2LL * t->numSegments + 4) : 0;
    if (!t) {
      bkPrintf("CFxSplineTube: *** WARNING node 0x%08x has no tuning: the tube stays inert\n", crc);
    } else if (!spline) {
      bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: spline 0x%08x is no spline: the tube stays inert\n", crc,
               t->spline.nodeCrc);
    } else if (t->numSectionsVisible < 1) {
      bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: no sections visible: the tube stays inert\n", crc);
    } else if (!(t->sectionLength > 0.0f)) {
      // Sections of no length would never get ahead of the camera.
      bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: sectionLength %g: the tube stays inert\n", crc,
               (double)t->sectionLength);
    } else if (verts > INT_MAX / (long long)sizeof(_TBPrimVertex) ||
               !bdVertexBufferCreate(&m_pxVertexBuffer, (int)verts, BVERTTYPE_SINGLE, 0, 1)) {
      m_pxVertexBuffer = nullptr;
      bkPrintf("CFxSplineTube: *** ERROR node 0x%08x: no room for %lld vertices: the tube stays inert\n", crc, verts);
    } else {
      m_nNumSections = t->numSectionsVisible;
      m_nNumSegments = t->numSegments;
      m_pxSpline = spline;
      m_axSections = new ("File", 0, 0x1001) CFxSplineTubeSection[m_nNumSections];
      // Each section keeps its slot in the buffer for good; when the window moves, the slot's
      // contents are rewritten and nothing is shifted.
      for (int i = 0; i < m_nNumSections; ++i) m_axSections[i].m_nFirstVertIndex = i * (2 * m_nNumSegments + 4);
      m_nNumWisps = t->numWisps;
      if (m_nNumWisps) {
        m_axWisps = new ("File", 0, 0x1001) CFxSplineWisp[m_nNumWisps];
        for (int i = 0; i < m_nNumWisps; ++i) {
          m_axWisps[i].Init(SPLINE_TUBE_EFFECT_WISP_MAX_NUM_SECTIONS);
          m_axWisps[i].m_fPhase = (float)i * kTwoPi / (float)m_nNumWisps;
        }
      }
      for (int i = 0; i < 2; ++i) {
        m_afTextureSpinSpeed[i] = t->layers[i].textureSpinSpeed;
        m_afTextureScrollSpeed[i] = t->layers[i].textureScrollSpeed;
      }
      // At least one entry is allocated even without segments. The directions are computed once
      // here, as every ring reuses them.
      m_avVertexPositions = new ("File", 0, 0x1001) float[m_nNumSegments > 0 ? m_nNumSegments : 1][4];
      for (int i = 0; i < m_nNumSegments; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / m_nNumSegments;
        m_avVertexPositions[i][0] = (float)cos(a), m_avVertexPositions[i][1] = (float)sin(a);
        m_avVertexPositions[i][2] = 0.0f, m_avVertexPositions[i][3] = 1.0f;
      }
      m_pxVerts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
      // The first section has no predecessor to take a total distance from. Its far end lies one
      // length from the start of the spline.
      m_axSections[0].m_fTotalDist = t->sectionLength;
      BuildAllSections(0.0f);
      bdVertexBufferUnlock(m_pxVertexBuffer);
    }
  }
  m_boFirstUpdate = 1;
}

// Rebuilds the window from slot 0, each section continuing from the distance and spline the one
// before ended on. The caller locks the buffer, sets the first section's m_fTotalDist and makes
// m_nFirstSection 0, since the order in the array is then the order along the tube.
void CFxSplineTube::BuildAllSections(float i_fFirstPrevDist) {
  const CECSplineTubeEffect* t = Tuning();
  for (int i = 0; i < m_nNumSections; ++i) {
    CFxSplineTubeSection* prev = i ? &m_axSections[i - 1] : nullptr;
    m_axSections[i].InitVerts(m_nNumSegments, t->sectionLength, prev ? prev->m_fSplineDist : i_fFirstPrevDist,
                              prev ? prev->m_pxSpline : m_pxSpline, this, prev);
  }
}

// Hides every wisp and draws new restart distances from the current m_fCameraDist, which must be
// up to date. Used after a rebuild, when the old ribbons would no longer match the tube.
void CFxSplineTube::ResetWisps() {
  for (int i = 0; i < m_nNumWisps; ++i) {
    CFxSplineWisp& w = m_axWisps[i];
    w.m_fEndTotalDist = m_fCameraDist;
    w.m_boVisible = 0;
    w.m_fRestartDist = w.m_fEndTotalDist + (float)(bmVanillaRand() % 10) * SPLINE_TUBE_EFFECT_WISP_RESTART_INIT;
  }
}

void CFxSplineTube::SetFade(float i_fAlphaT, float i_fFadeTimeSeconds) {
  // A time of 0 or less would give no speed or one running away from the aim: the fade jumps.
  if (!(i_fFadeTimeSeconds > 0.0f)) {
    m_xAlphaT.Init(i_fAlphaT, i_fAlphaT, 0.0f);
    return;
  }
  // The speed is chosen so that the fade takes the given time from wherever it stands now: from 1
  // to 0.25 in 3 seconds gives 0.25 per second.
  m_xAlphaT.Init(i_fAlphaT, fabsf(i_fAlphaT - m_xAlphaT.m_value) / i_fFadeTimeSeconds);
}

// Finds the camera's distance along the chain and follows it onto later splines. Returns false
// when the camera has reached a spline that none of the sections lie on, which tells Update to
// rebuild the window instead of rolling it.
bool CFxSplineTube::TrackCamera(const float* i_vCameraPos) {
  float onCurve[4];
  float prevT = m_fCameraT;
  m_fCameraT = m_pxSpline->GetClosestPoint(onCurve, i_vCameraPos, 0, nullptr, FP_GET_POINT_LOW_RES, m_fCameraT);
  bool valid = true;
  // The camera has left this spline when the closest parameter reaches the end, or when it drops
  // below a fifth of the last one, as happens on passing the start of a loop.
  for (int hop = 0; hop < kMaxSplineHops && (m_fCameraT >= m_pxSpline->GetMaxT() || m_fCameraT < 0.2f * prevT); ++hop) {
    if (!IsContinued(m_pxSpline)) break;
    CSplineBase* old = m_pxSpline;
    // The lengths of the splines left behind add up here, so the total distance keeps growing over
    // a join: 30 units into the second spline after one of 1000 gives 1030.
    m_fCameraOffset += old->length;
    m_pxSpline = NextSpline(old);
    // The last parameter belongs to the old spline, so it is not passed on as the starting value
    // for this search.
    const float t = m_pxSpline->GetClosestPoint(onCurve, i_vCameraPos, 0, nullptr, FP_GET_POINT_LOW_RES, -1.0f);
    if (m_pxSpline == old) {
      // A chain of one that loops: only a parameter that fell back means the camera went round.
      if (!(prevT > t)) m_fCameraOffset -= old->length;
      m_fCameraT = t;
      break;
    }
    // Resetting the previous parameter as well stops the drop test from firing on the new spline;
    // further hops then come from reaching its end.
    prevT = m_fCameraT = t;
    valid = false;
    for (int i = 0; i < m_nNumSections && !valid; ++i) valid = m_axSections[i].m_pxSpline == m_pxSpline;
  }
  m_fCameraDist = m_pxSpline->GetDistanceOfTValue(m_fCameraT) + m_fCameraOffset;
  return valid;
}

// Advances the fade and texture offsets, moves the window of sections after the camera, then
// refreshes alphas and wisps. The order matters: alphas and wisps are measured against the camera
// distance and sections settled just before.
void CFxSplineTube::Update() {
  float camera[4];
  if (!CameraPosition(camera)) return;
  const CECSplineTubeEffect* t = Tuning();
  timeRunningSeconds += CFSystem::deltaTSeconds;
  m_xAlphaT.Update(CFSystem::deltaTSeconds);
  if (!t || IsInert()) return;
  const float W = t->numTimesToTileAroundTube, T = t->tileLengthAlongTube;
  for (int i = 0; i < 2; ++i) {
    Wrap(m_afTextureSpin[i], m_afTextureSpinSpeed[i] * CFSystem::deltaT60ths * SPLINE_TUBE_EFFECT_TEXTURE_SPIN_FAC, W);
    Wrap(m_afTextureScroll[i], m_afTextureScrollSpeed[i] * CFSystem::deltaT60ths * SPLINE_TUBE_EFFECT_TEXTURE_SCROLL_FAC, T);
  }
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  // While the cutscene bars are shown and not on their way out, the geometry stays frozen; fade
  // and texture movement above still run.
  if (resident && resident->m_xCutsceneBarFade.m_value > 0.0f && resident->m_xCutsceneBarFade.m_valueAim != 0.0f) return;
  m_pxVerts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  // The first update after loading or restoring leaves the geometry as it was built; tracking
  // starts with the next one.
  if (m_boFirstUpdate) {
    m_boFirstUpdate = 0;
    bdVertexBufferUnlock(m_pxVertexBuffer);
    return;
  }
  const float L = t->sectionLength;
  const int N = m_nNumSections;
  if (!TrackCamera(camera)) {
    m_nFirstSection = 0;
    // Starts the new window at the camera: the first section's far end is one length ahead.
    // Subtracting the offset turns the total distance back into one on the current spline, for
    // example 1030 - 1000 = 30.
    m_axSections[0].m_fTotalDist = m_fCameraDist + L;
    BuildAllSections(m_fCameraDist - m_fCameraOffset);
    ResetWisps();
  } else {
    // The sections form a ring. With 20 sections and the first at 3, the last is 2; once the
    // camera passes section 3, it is rebuilt to follow section 2 and 4 becomes the first. The loop
    // ends because each rebuilt section lies further ahead, which needs the positive section
    // length checked in PostLoadFixup. Moving backwards does not roll the window back.
    while (m_fCameraDist > m_axSections[m_nFirstSection].m_fTotalDist) {
      CFxSplineTubeSection& last = m_axSections[(m_nFirstSection + N - 1) % N];
      m_axSections[m_nFirstSection].InitVerts(m_nNumSegments, L, last.m_fSplineDist, last.m_pxSpline, this, &last);
      m_nFirstSection = (m_nFirstSection + 1) % N;
    }
  }
  // A fully faded tube is not drawn, so its alphas can wait.
  if (m_xAlphaT.m_value != 0.0f)
    for (int i = 0; i < N; ++i)
      m_axSections[i].UpdateVertAlpha(m_fCameraDist, L, SPLINE_TUBE_EFFECT_MAX_ALPHA_DIST, m_nNumSegments, N,
                                      1.0f - m_xAlphaT.m_value, m_pxVerts);
  m_fWispTextureScroll += m_fWispTextureScrollSpeed * CFSystem::deltaT60ths * SPLINE_TUBE_EFFECT_WISP_TEXTURE_SCROLL_FAC;
  if (m_fWispTextureScroll > 1.0f)
    m_fWispTextureScroll -= 1.0f;
  else if (m_fWispTextureScroll < -1.0f)
    m_fWispTextureScroll += 1.0f;
  for (int i = 0; i < m_nNumWisps; ++i) {
    CFxSplineWisp& w = m_axWisps[i];
    if (m_fCameraDist > w.m_fEndTotalDist) {
      w.m_boVisible = 0;
    } else if (w.m_boVisible) {
      // Grows the wisp up to the far end of the window. With 20 sections of 100, the camera at
      // 1000 and the wisp built to 2800, (2000 + 1000 - 2800) / 50 adds 4 sections.
      const int k = (int)(((float)N * L + m_fCameraDist - w.m_fTotalDist) / SPLINE_TUBE_EFFECT_WISP_SECTION_LENGTH);
      if (k > 0) w.InitVerts(k, SPLINE_TUBE_EFFECT_WISP_SECTION_LENGTH, t->radius);
    }
  }
  // Looked up again because rolling the window may have changed which section is last. New wisps
  // begin at its far end, where the tube has faded out and a start is least noticeable.
  CFxSplineTubeSection& last = m_axSections[(m_nFirstSection + N - 1) % N];
  for (int i = 0; i < m_nNumWisps; ++i) {
    CFxSplineWisp& w = m_axWisps[i];
    // A hidden wisp starts once the camera passes its restart distance, or at once when the last
    // drawing counted fewer than two visible. The break below limits this to one start per update.
    if (w.m_boVisible || !(m_fCameraDist > w.m_fRestartDist || m_nNumWispsVisible <= 1)) continue;
    w.Start(SPLINE_TUBE_EFFECT_WISP_MAX_NUM_SECTIONS, SPLINE_TUBE_EFFECT_WISP_SECTION_LENGTH, last.m_fSplineDist,
            last.m_fTotalDist, last.m_vCentre, last.m_pxSpline);
    break;
  }
  bdVertexBufferUnlock(m_pxVertexBuffer);
}

// Draws the buffer once per texture layer, then the wisps. Culling is off because the camera looks
// at the inside of the tube, and depth writes are off because the surfaces are blended.
void CFxSplineTube::Render_Foreground(TFRoomViewInfo*) {
  const CECSplineTubeEffect* t = Tuning();
  if (!t || IsInert() || !CameraPosition(nullptr) || m_xAlphaT.m_value == 0.0f) return;
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, EPSECULLINGMODE_OFF, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_BLEND, 0);
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  const float T = t->tileLengthAlongTube;
  // Whole texture repeats up to the window's start, taken off through the texture offset. At 10250
  // units with a tile of 100, v is 102.5 and becomes 0.5; the image does not move, and the
  // coordinates stay small far along the chain.
  const float base = floorf(m_axSections[m_nFirstSection].m_fTotalDist / T);
  // Covers every slot in buffer order, wherever the ring currently starts.
  const int count = m_nNumSections * (2 * m_nNumSegments + 4);
  for (int i = 0; i < 2; ++i) {
    // An index of -1 switches the layer off. A missing texture is treated differently: layer 0 is
    // still drawn in plain vertex colour, while layer 1 is skipped.
    if (m_anTextureIndex[i] < 0) continue;
    _TBTexture* texture = LayerTexture(i);
    if (texture) {
      bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
      bdSetTexture(0, texture);
      UtilEnableTextureScroll(m_afTextureSpin[i], m_afTextureScroll[i] / T - base);
    } else if (i == 1) {
      continue;
    } else {
      bdSetTexture(0, nullptr);
      bdDisableTextureMatrix(0);
    }
    bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, m_pxVertexBuffer, 0, count);
    UtilDisableTextureScroll();
  }
  bdSetRenderState(BDRENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_WRAPUV, 0);
  RenderWisps();
}

void CFxSplineTube::RenderWisps() {
  const CECSplineTubeEffect* t = Tuning();
  // Recounted on each drawing and read by the next Update to decide whether another wisp is due.
  m_nNumWispsVisible = 0;
  bdPushRenderState(BDRENDERSTATE_DISTANCEFOG, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, EPSEALPHABLENDMODE_ADDITIVE, 0);
  // The wisps' vertex alphas are fixed, so the tube's fade reaches them through the global alpha,
  // which must go back to 127 afterwards or later drawing would be dimmed too.
  const int alpha = (int)(m_xAlphaT.m_value * 127.0f);
  bSetGlobalAlpha(alpha);
  bGlobalActorAlphaScale = alpha;
  // Black fog under additive blending adds nothing to the picture, so the wisps dissolve with
  // distance. The range ends at 0.8 of the window's length, which hides the end where new sections
  // are being added.
  bdSetFogColour(SPLINE_TUBE_EFFECT_WISP_FOG_R, SPLINE_TUBE_EFFECT_WISP_FOG_G, SPLINE_TUBE_EFFECT_WISP_FOG_B);
  bdSetFogRange(SPLINE_TUBE_EFFECT_WISP_FOG_NEAR,
                SPLINE_TUBE_EFFECT_WISP_FOG_FAR_FAC * (float)m_nNumSections * (t ? t->sectionLength : 0.0f));
  bdSetFogBlends(0.0f, 1.0f);
  _TBTexture* texture = t ? fAssetTexture(t->wispTexture) : nullptr;
  if (texture) {
    bdSetTexture(0, texture);
    UtilEnableTextureScroll(0.0f, m_fWispTextureScroll);
  } else {
    bdSetTexture(0, nullptr);
  }
  for (int i = 0; i < m_nNumWisps; ++i) {
    CFxSplineWisp& w = m_axWisps[i];
    if (!w.m_boVisible) continue;
    ++m_nNumWispsVisible;
    // One section is a single pair of vertices; a triangle needs at least two sections.
    if (w.m_nSection > 1 && w.m_pxVertexBuffer)
      bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, w.m_pxVertexBuffer, 0, 2 * w.m_nSection);
  }
  UtilDisableTextureScroll();
  bSetGlobalAlpha(127);
  bGlobalActorAlphaScale = 127;
  bdPopRenderState(BDRENDERSTATE_DISTANCEFOG);
}

// --- Save state ----------------------------------------------------------------------------------------

int CFxSplineTube::UserFunction1(void*) {
  if (!g_ppSaveDataPos) return 0;
  const CFxSplineTubeSection* first = m_axSections ? &m_axSections[m_nFirstSection] : nullptr;
  UtilWriteFloat(g_ppSaveDataPos, m_fCameraOffset);
  UtilWriteFloat(g_ppSaveDataPos, m_fCameraT);
  UtilWriteFloat(g_ppSaveDataPos, m_fCameraDist);
  UtilWriteInt(g_ppSaveDataPos, m_anTextureIndex[0]);
  UtilWriteInt(g_ppSaveDataPos, m_anTextureIndex[1]);
  UtilWriteFloat(g_ppSaveDataPos, m_xAlphaT.m_value);
  UtilWriteFloat(g_ppSaveDataPos, m_xAlphaT.m_valueAim);
  UtilWriteFloat(g_ppSaveDataPos, m_xAlphaT.m_speed);
  UtilWriteFloat(g_ppSaveDataPos, first ? first->m_fSplineDist : 0.0f);
  UtilWriteFloat(g_ppSaveDataPos, first ? first->m_fTotalDist : 0.0f);
  UtilWriteUint32(g_ppSaveDataPos, m_pxSpline ? m_pxSpline->crc : 0u);
  return 0;
}

// Reads the record back and rebuilds the window from it. Wisps and texture offsets are not in the
// record: the wisps are reset and the offsets carry on as they are.
int CFxSplineTube::UserFunction2(void*) {
  if (!g_ppSaveDataPos) return 0;
  if (!UtilSaveDataFits(g_ppSaveDataPos, kSaveRecordBytes, true)) {
    bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: its save record is cut short; not read\n", crc);
    return 0;
  }
  // Everything is read before anything is applied, so the read position ends up past the whole
  // record even when the tube turns out to be inert.
  float offset, cameraT, cameraDist, value, aim, speed, splineDist, totalDist;
  int index[2];
  unsigned int splineCrc;
  UtilReadFloat(g_ppSaveDataPos, &offset);
  UtilReadFloat(g_ppSaveDataPos, &cameraT);
  UtilReadFloat(g_ppSaveDataPos, &cameraDist);
  UtilReadInt(g_ppSaveDataPos, &index[0]);
  UtilReadInt(g_ppSaveDataPos, &index[1]);
  UtilReadFloat(g_ppSaveDataPos, &value);
  UtilReadFloat(g_ppSaveDataPos, &aim);
  UtilReadFloat(g_ppSaveDataPos, &speed);
  UtilReadFloat(g_ppSaveDataPos, &splineDist);
  UtilReadFloat(g_ppSaveDataPos, &totalDist);
  UtilReadUint32(g_ppSaveDataPos, &splineCrc);
  m_fCameraOffset = offset, m_fCameraT = cameraT, m_fCameraDist = cameraDist;
  for (int i = 0; i < 2; ++i) {
    // Only -1 (no texture) and the five entries of the texture array are choices.
    if (index[i] >= -1 && index[i] <= 4)
      m_anTextureIndex[i] = index[i];
    else
      bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: saved texture index %d of layer %d kept at %d\n", crc, index[i],
               i, m_anTextureIndex[i]);
  }
  m_xAlphaT.Init(value, aim, speed);
  if (IsInert()) return 0;
  CFMode_World* world = m_pxWorld ? m_pxWorld : g_globalData.m_pxCurrentLevel;
  // The spline is saved by its node crc, as a pointer would mean nothing in another session.
  CSplineBase* spline = world ? dynamic_cast<CSplineBase*>((CFWorldNode*)world->FindNodeByCrc(splineCrc, nullptr, 0)) : nullptr;
  if (spline)
    m_pxSpline = spline;
  else
    bkPrintf("CFxSplineTube: *** WARNING node 0x%08x: saved spline 0x%08x is no spline; the current one is kept\n", crc,
             splineCrc);
  const CECSplineTubeEffect* t = Tuning();
  m_nFirstSection = 0;
  m_axSections[0].m_fTotalDist = totalDist;
  m_pxVerts = (_TBPrimVertex*)bdVertexBufferLock(m_pxVertexBuffer, 0);
  // InitVerts adds one section length to the distance it is given, so that length is taken off
  // first: a saved 250 with sections of 50 starts from 200 and ends at 250 again.
  BuildAllSections(splineDist - t->sectionLength);
  bdVertexBufferUnlock(m_pxVertexBuffer);
  // Relies on m_fCameraDist having been restored above, as the new restart distances are counted
  // from it.
  ResetWisps();
  m_boFirstUpdate = 1;
  return 0;
}

// --- Script actions ------------------------------------------------------------------------------------

void SetSplineTubeEffectAlpha(CFFunctionActionParms* parms) {
  CFSetSplineTubeEffectAlpha* block = static_cast<CFSetSplineTubeEffectAlpha*>(parms);
  // A target that is missing or of another type gives a null cast and the action does nothing.
  if (CFxSplineTube* tube = dynamic_cast<CFxSplineTube*>(block->effect.Node())) tube->SetFade(block->alpha, block->fadeTime);
}

// 0 switches a layer off, 1 to 4 choose texture1 to texture4, anything above the wisp texture.
void SetSplineTubeEffectTexture(CFFunctionActionParms* parms) {
  CFSetSplineTubeEffectTexture* block = static_cast<CFSetSplineTubeEffectTexture*>(parms);
  CFxSplineTube* tube = dynamic_cast<CFxSplineTube*>(block->effect.Node());
  if (!tube) return;
  // Both layers are set on every call. A script value of 3 becomes index 2, and 0 becomes -1,
  // which Render_Foreground skips; capping at 4 stays within the range UserFunction2 accepts from
  // a save.
  for (int i = 0; i < 2; ++i)
    tube->m_anTextureIndex[i] = block->textureIndices[i] > 4 ? 4 : (int)block->textureIndices[i] - 1;
}

// The super-nova effect (see the header).
#include "CSuperNovaEffect.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "qexp_SuperNovaEffect.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilMaths.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"

#define SUPER_NOVA_SPOKE_TAG "File", 0, 0x2001

// One block serves all the bursts, so Render_Foreground writes its blend mode and depth test
// afresh before each use.
TBRenderStateBlock CSuperNovaEffect::ms_xRenderStateBlock_SuperNova;

// --- Tuning ---
float g_SUPER_NOVA_EFFECT_SPRAY_TIME = 0.4f;  // life from which a ray counts as full length
float g_SUPER_NOVA_EFFECT_FADE_TIME = 0.5f;   // share of the duration after which fading begins
// Seconds of delay per spoke index for an explosion whose tuning gives no stagger: spoke 10 waits
// 0.5 s.
static const float SUPER_NOVA_EXPLOSION_STAGGER = 0.05f;
static const float SUPER_NOVA_Z_BIAS = -0.1f;

namespace {

const float kPi = 3.14159265f;
const float kDegrees = kPi / 180.0f;

/// One draw of the shared generator scaled to 0..1.
float R() { return (float)bmVanillaRand() / 32767.0f; }

/// A life time's reciprocal; a time of 0 or less passes at once.
float PerSecond(float seconds) { return seconds > 1.0e-6f ? 1.0f / seconds : 1.0e6f; }

// Fills everything but u and v, which the caller must write when the burst is textured. The alpha
// is clamped because it arrives as an int.
void Vertex(_TBPrimVertex& v, float x, float y, float z, const TFColour& c, int alpha) {
  v.x = x, v.y = y, v.z = z;
  v.xn = v.yn = v.zn = 0.0f;
  v.rgba[0] = c.r, v.rgba[1] = c.g, v.rgba[2] = c.b;
  v.rgba[3] = (unsigned char)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

}  // namespace

CSuperNovaEffect::CSuperNovaEffect()
    : TGameNode<CFWorldNodeEffect>("CSuperNovaEffect", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_fAlphaT(1.0f),
      m_pxEntityInfo(nullptr),
      m_eEffectType(EPSESUPER_NOVA_EFFECT_TYPE_RAY),
      m_axSpokes(nullptr),
      m_nNumSpokes(0),
      m_nNumSpokesToUse(0),
      m_xInnerCol{0, 0, 0, 0},
      m_xOuterCol{0, 0, 0, 0},
      m_fAngle(0.0f),
      m_fAngularVelocity(0.0f),
      m_nNumVertsNeeded(0),
      m_fWidthMultiplier(1.0f),
      m_boShrinking(0),
      m_boExplodeStarted(0),
      m_fVStart(0.0f),
      m_fVRange(0.0f),
      m_fVScrollSpeed(0.0f),
      m_pCallback(nullptr),
      m_pCallbackContext(nullptr) {
  m_xFlags.m_unAllFlags = 0;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME |
                      FWORLDPOLLFLAG_TESTVISIBILITY);
  bdInitRenderStateBlock(&ms_xRenderStateBlock_SuperNova);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SuperNova, BDRENDERSTATE_ZWRITE, 0, 0);
}

// PreShutdown may have freed the spokes already; FreeSpokes clears the pointer, so a second call
// does nothing.
CSuperNovaEffect::~CSuperNovaEffect() { FreeSpokes(); }

CFMode_World* CSuperNovaEffect::World() const { return sector ? sector->world : nullptr; }

// The counts go to zero with the array, so loops over the spokes stop at once.
void CSuperNovaEffect::FreeSpokes() {
  if (m_axSpokes) bkHeapFree(m_axSpokes);
  m_axSpokes = nullptr;
  m_nNumSpokes = m_nNumSpokesToUse = 0;
}

// Run at load and again on each start callback, which undoes the dimming a fade has left in the
// working colours. The alpha is not halved.
void CSuperNovaEffect::LoadColours() {
  if (!m_pxEntityInfo) return;
  m_xInnerCol = m_pxEntityInfo->innerColour;
  m_xOuterCol = m_pxEntityInfo->outerColour;
  if (m_pxEntityInfo->texture.resourceCrc)
    for (TFColour* c : {&m_xInnerCol, &m_xOuterCol}) c->r /= 2, c->g /= 2, c->b /= 2;
}

void CSuperNovaEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  callback = EffectCallback;
  callbackContext = nullptr;
  // The node's own parameters win over its entity class. If the one chosen is of another type the
  // cast gives null, and the node then has no spokes and neither animates nor draws.
  m_pxEntityInfo = dynamic_cast<CECSuperNovaEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
  CECSuperNovaEffect* s = m_pxEntityInfo;
  if (!s) return;
  // These writes go into the tuning record itself, not a copy, so whatever else reads that record
  // sees them too.
  if (s->explosion) {
    s->dontShrinkRays = 1;
    if (s->startStagger == 0.0f) s->startStagger = SUPER_NOVA_EXPLOSION_STAGGER;
  }
  m_fVRange = s->textureVRange;
  m_fVScrollSpeed = s->textureScrollSpeed;
  m_eEffectType = s->type;
  // Frees the spokes of an earlier fixup before the count and the pointer are replaced.
  FreeSpokes();
  m_nNumSpokes = m_nNumSpokesToUse = s->numSpokes;
  if (m_nNumSpokes) {
    m_axSpokes = (SSpoke*)bkHeapAlloc((unsigned int)(m_nNumSpokes * sizeof(SSpoke)), SUPER_NOVA_SPOKE_TAG);
    if (!m_axSpokes) m_nNumSpokes = m_nNumSpokesToUse = 0;
  }
  if (m_axSpokes) memset(m_axSpokes, 0, m_nNumSpokes * sizeof(SSpoke));
  LoadColours();
  // Makes the next Update run Initialise before anything is animated or drawn.
  m_xFlags.m_boIsInitialised = 0;
  // Must come before the rays are laid out, since each ray's direction is taken relative to this
  // angle.
  m_fAngle = 0.0f;
  if (m_eEffectType == EPSESUPER_NOVA_EFFECT_TYPE_RAY)
    InitialiseRaySpokes(1, 1);
  else
    InitialiseGlowSpokes();
  // A never-ending burst winds down through its own update once switched off.
  if (Flag(FEFFECTFLAG_NEVERENDING)) SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
}

void CSuperNovaEffect::PreShutdown(int passNumber) {
  CFWorldNodeEffect::PreShutdown(passNumber);
  if (passNumber == fLastShutdownPassNumber) FreeSpokes();
}

// Runs once, from the first Update. For a ray burst narrower than a full circle it finds the
// direction of the node's forward axis on screen and lays the rays out again around it. The angle
// is not worked out again later, so respawned rays keep it even if the node turns.
void CSuperNovaEffect::Initialise() {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  if (s && m_eEffectType == EPSESUPER_NOVA_EFFECT_TYPE_RAY && s->directionArc != 360.0f) {
    const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float* pos = transform ? transform->position : none;
    float forward[4];
    bmVanillaQuatToForwardVector(forward, transform ? transform->orientation : none);
    // The node's position and a point one unit behind it; their difference on screen is the
    // forward direction.
    float points[2][4] = {{pos[0], pos[1], pos[2], 1.0f},
                          {pos[0] - forward[0], pos[1] - forward[1], pos[2] - forward[2], 1.0f}};
    float screen[2][4];
    bdProjectVertices(screen[0], points[0], 2);
    const float dx = screen[0][0] - screen[1][0], dy = screen[0][1] - screen[1][1];
    // A quarter turn minus atan2f(dx, dy) is the angle measured from the x axis: dx 1, dy 0 gives
    // 0, and dx 0, dy 1 gives a quarter turn.
    m_fAngle = Aabs(kPi * 0.5f - atan2f(dx, dy));
    // Without a stagger the rays start in mid-life, so the burst is already full; with one they
    // start at life 0 and appear in turn.
    InitialiseRaySpokes(s->startStagger == 0.0f, 1);
  }
  m_xFlags.m_boIsInitialised = 1;
}

// Lays out all the rays and sets the vertex count Render_Foreground asks for: four corners and two
// join vertices a ray, so 10 rays reserve 60.
void CSuperNovaEffect::InitialiseRaySpokes(int randomLife, int stagger) {
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    InitialiseRaySpoke(i, &m_axSpokes[i], stagger);
    // The second half of life, where a ray is at full length or shrinking back.
    if (randomLife) m_axSpokes[i].m_fTimeT = 0.5f + 0.5f * R();
  }
  m_nNumVertsNeeded = 6 * m_nNumSpokes;
}

// Rolls a ray a new life, both at set-up and when UpdateTypeRay finds the old one over. It leaves
// the ray at life 0, so it stays undrawn until the update starts it.
void CSuperNovaEffect::InitialiseRaySpoke(int i, SSpoke* spoke, int stagger) {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  if (!s) return;
  const float arc = s->directionArc * kDegrees;
  // Spreads the rays evenly to both sides of the burst's angle: an arc of 90 degrees gives up to
  // 45 either way.
  spoke->m_fAngle = m_fAngle + arc * (R() - 0.5f);
  float velocity = (s->minSpokeVelocity + (s->maxSpokeVelocity - s->minSpokeVelocity) * R()) * kDegrees;
  float z = 0.0f;
  if (s->draw3D)
    z = 2.0f * R() - 1.0f;
  else if (s->forceZ != 0.0f)
    z = s->forceZ;
  // The z and the in-plane part form a unit vector, so tilting a ray does not change its length: a
  // forced z of 0.6 leaves 0.8 in the plane. A 3D burst ignores the forced z.
  spoke->m_fZ = z;
  // A forced z beyond 1 leaves no room in the plane.
  spoke->m_fXY = z == 0.0f ? 1.0f : (z * z < 1.0f ? sqrtf(1.0f - z * z) : 0.0f);
  spoke->m_fVOffset = R();
  if (s->rotationType == EPSEROTATION_TYPE_ANTI_CLOCKWISE || (s->rotationType == EPSEROTATION_TYPE_EITHER && R() > 0.5f))
    velocity = -velocity;
  spoke->rayData.m_fAngularVelocity = velocity;
  if (s->texture.resourceCrc) spoke->rayData.m_boFlipTexture = R() > 0.5f;
  spoke->rayData.m_fDistance = R() * s->innerRadius;
  // One draw sets both length and width, so longer rays are also wider. With radii 1 and 5 and a
  // least fraction of 0.25, the length runs from 1 to 4.
  const float a = R();
  spoke->m_fLength = (s->outerRadius - s->innerRadius) * (s->minLengthFraction * (1.0f - a) + a);
  spoke->rayData.m_fWidth = (s->minSpokeWidth + (s->maxSpokeWidth - s->minSpokeWidth) * a) * kDegrees;
  spoke->m_fTimeT = 0.0f;
  spoke->m_fFullLengthTime = 0.0f;
  spoke->m_fDeltaTimeT = PerSecond(s->minSpokeTime + (s->maxSpokeTime - s->minSpokeTime) * R());
  // Respawned rays pass stagger 0 and do not wait again.
  spoke->m_fDelay = stagger ? (float)i * s->startStagger : 0.0f;
}

// Returns false and leaves the factor alone until the fade begins. With a duration of 4 s and the
// fade share at 0.5, it begins after 2 s and the factor is 0.5 at 3 s.
bool CSuperNovaEffect::FadeFactor(float* alphaT) const {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  if (!s || !s->fadeOff) return false;
  // The type updates run before the base class's Update, so this frame's step is added here.
  const float t = timeRunningSeconds + CFSystem::deltaTSeconds, D = duration, F = g_SUPER_NOVA_EFFECT_FADE_TIME;
  if (!(t > D * F)) return false;
  const float span = D * (1.0f - F);
  float a = span > 0.0f ? 1.0f - (t - D * F) / span : 0.0f;
  *alphaT = a < 0.0f ? 0.0f : a;
  return true;
}

// Writes both transforms so the current and the next one agree; the fourth component is left
// alone.
void CSuperNovaEffect::SetScale(float x) {
  for (CFTransform* t : {transform, nextTransform})
    if (t) t->scale[0] = t->scale[1] = t->scale[2] = x;
}

// Advances the texture scroll, the fade, each ray's life and the explosion's scale, in that order.
// Update calls it only with tuning present, so the pointer is not tested here.
void CSuperNovaEffect::UpdateTypeRay() {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  const float dt = CFSystem::deltaTSeconds, n = CFSystem::deltaT60ths;
  // Wrapping by a whole unit keeps the offset small without a visible jump on a repeating texture.
  if (m_fVScrollSpeed != 0.0f) {
    m_fVStart += m_fVScrollSpeed * dt;
    if (m_fVStart > 1.0f)
      m_fVStart -= 1.0f;
    else if (m_fVStart < -1.0f)
      m_fVStart += 1.0f;
  }
  // Scales from the tuning's colours, not the working ones, so the fade does not compound from
  // frame to frame. A textured 200 at factor 0.5 becomes 50. The alpha stays, and RenderTypeRay
  // narrows the rays by the same factor.
  if (FadeFactor(&m_fAlphaT)) {
    const int halve = s->texture.resourceCrc ? 2 : 1;
    const TFColour* from[2] = {&s->innerColour, &s->outerColour};
    TFColour* to[2] = {&m_xInnerCol, &m_xOuterCol};
    for (int k = 0; k < 2; ++k) {
      to[k]->r = (unsigned char)((int)(from[k]->r * m_fAlphaT) / halve);
      to[k]->g = (unsigned char)((int)(from[k]->g * m_fAlphaT) / halve);
      to[k]->b = (unsigned char)((int)(from[k]->b * m_fAlphaT) / halve);
    }
  }
  const int shuttingDown = Flag(FEFFECTFLAG_SHUTTINGDOWN);
  bool advanced = false;
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    SSpoke* spoke = &m_axSpokes[i];
    float f = dt;
    // A ray whose wait ends within this frame gets only the remainder: a delay of 0.010 s in a
    // 0.016 s frame leaves 0.006 s of life.
    if (spoke->m_fDelay >= f) {
      spoke->m_fDelay -= f;
      continue;
    }
    if (spoke->m_fDelay != 0.0f) {
      f -= spoke->m_fDelay;
      spoke->m_fDelay = 0.0f;
    }
    // The new life begins next frame at the earliest, when the test below decides whether the ray
    // may start.
    if (spoke->m_fTimeT >= 1.0f) {
      InitialiseRaySpoke(i, spoke, 0);
      continue;
    }
    // The limit and the shutdown only stop rays from starting; a ray already under way runs its
    // life out.
    if (spoke->m_fTimeT != 0.0f || (i < m_nNumSpokesToUse && !shuttingDown)) {
      spoke->m_fTimeT += spoke->m_fDeltaTimeT * f;
      advanced = true;
    }
    // Size follows the sine of half a turn times the life, which peaks at life 0.5. Capping there
    // holds a ray at full size and keeps it from reaching the respawn at 1.
    const float cap = s->dontShrinkRays ? 0.5f : 1.0f;
    if (spoke->m_fTimeT > cap) spoke->m_fTimeT = cap;
    // This time drives the outward drift that spraySpeed adds in RenderTypeRay.
    if (spoke->m_fTimeT >= g_SUPER_NOVA_EFFECT_SPRAY_TIME) spoke->m_fFullLengthTime += f;
    if (spoke->rayData.m_fAngularVelocity != 0.0f)
      spoke->m_fAngle = Aabs(spoke->m_fAngle + spoke->rayData.m_fAngularVelocity * f * sinf(spoke->m_fTimeT * kPi));
  }
  if (m_boExplodeStarted && !Flag(FEFFECTFLAG_FINISHED)) {
    // Raising the factor to the frame's length in sixtieths makes growth independent of frame
    // rate: 1.1 over two sixtieths gives 1.21, the same as two frames of one.
    m_fWidthMultiplier *= powf(s->growWidthMul, n);
    if (m_fWidthMultiplier > s->growWidthMax) m_fWidthMultiplier = s->growWidthMax;
    CFTransform* t = nextTransform ? nextTransform : transform;
    float x = t ? t->scale[0] : 1.0f;
    if (m_boShrinking) {
      x *= HomerPow(s->shrinkMul, n);
      SetScale(x);
      // At the least scale the burst turns from shrinking to swelling; the swelling branch takes
      // over next frame.
      if (x <= s->shrinkMin) Explode();
    } else {
      x *= powf(s->growMul, n);
      SetScale(x);
      if (x >= s->scaleMax) {
        SwitchOff();
        Hook(ESUPER_NOVA_EXPLODE_END);
        // The explosion is over: a never-ending burst would swell on and end again every frame.
        SetFlag(FEFFECTFLAG_FINISHED, 1);
      }
    }
  }
  // Once switched off, the burst finishes in the first frame in which no ray's life moved on. Rays
  // still waiting on a delay do not count.
  if (!advanced && shuttingDown) SetFlag(FEFFECTFLAG_FINISHED, 1);
}

// RenderTypeRay calls this on each draw once all the rays have started, so the guard lets it act
// only once. From then on the render applies the node's scale, which is why it is put back to 1
// first.
void CSuperNovaEffect::StartExplode() {
  if (m_boExplodeStarted) return;
  m_boExplodeStarted = 1;
  m_boShrinking = 1;
  for (CFTransform* t : {transform, nextTransform})
    if (t) t->scale[0] = t->scale[1] = t->scale[2] = t->scale[3] = 1.0f;
  Hook(ESUPER_NOVA_EXPLODE_START);
}

void CSuperNovaEffect::Explode() {
  m_boShrinking = 0;
  Hook(ESUPER_NOVA_EXPLODE);
}

// Gives the whole glow one random angle and spin, and starts each sector part way through a pulse
// so the rim is uneven from the first frame.
void CSuperNovaEffect::InitialiseGlowSpokes() {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  if (!s) return;
  m_fAngle = 2.0f * kPi * R();
  m_fAngularVelocity = (s->minSpokeVelocity + (s->maxSpokeVelocity - s->minSpokeVelocity) * R()) * kDegrees;
  if (s->rotationType == EPSEROTATION_TYPE_ANTI_CLOCKWISE || (s->rotationType == EPSEROTATION_TYPE_EITHER && R() > 0.5f))
    m_fAngularVelocity = -m_fAngularVelocity;
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    InitialiseGlowSpoke(i, &m_axSpokes[i]);
    m_axSpokes[i].m_fTimeT = 0.5f + 0.5f * R();
  }
  // A centre and a rim vertex for each sector, plus the first pair again to close the disc: 12
  // sectors need 26.
  m_nNumVertsNeeded = 2 * (m_nNumSpokes + 1);
}

void CSuperNovaEffect::InitialiseGlowSpoke(int, SSpoke* spoke) {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  if (!s || !m_nNumSpokes) return;
  const float step = 2.0f * kPi / (float)m_nNumSpokes;
  // At most 0.4 of a sector either way, so neighbouring rim points cannot cross. With 12 sectors
  // of 30 degrees the jitter is up to 12, which leaves at least 6 between them.
  spoke->m_fAngle = 0.4f * step * (2.0f * R() - 1.0f);
  spoke->m_fTimeT = 0.0f;
  spoke->m_fLength = (s->outerRadius - s->innerRadius) * R();
  spoke->m_fDeltaTimeT = PerSecond(s->minSpokeTime + (s->maxSpokeTime - s->minSpokeTime) * R());
}

// Turns the glow, runs each sector's pulse and applies the fade. A sector is renewed the frame
// after its life reaches 1, when its pulse is back at the inner radius, so the change of length
// does not show.
void CSuperNovaEffect::UpdateTypeGlow() {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  const float dt = CFSystem::deltaTSeconds;
  m_fAngle = Aabs(m_fAngle + m_fAngularVelocity * dt);
  // Switched off, a pulse that has ended starts no other; the glow finishes with its last pulse.
  const int shuttingDown = Flag(FEFFECTFLAG_SHUTTINGDOWN);
  bool pulsing = false;
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    SSpoke* spoke = &m_axSpokes[i];
    if (spoke->m_fTimeT >= 1.0f) {
      if (shuttingDown) continue;
      InitialiseGlowSpoke(i, spoke);
    } else {
      spoke->m_fTimeT += spoke->m_fDeltaTimeT * dt;
      if (spoke->m_fTimeT > 1.0f) spoke->m_fTimeT = 1.0f;
    }
    pulsing = true;
  }
  if (FadeFactor(&m_fAlphaT)) {
    // The factor as a fixed-point number with 16 fraction bits: 0.5 becomes 32768 and takes an
    // alpha of 200 to 100. The glow fades by alpha, whereas the rays fade by colour and width.
    const int k = (int)(m_fAlphaT * 65536.0f);
    m_xInnerCol.a = (unsigned char)(s->innerColour.a * k / 65536);
    m_xOuterCol.a = (unsigned char)(s->outerColour.a * k / 65536);
  }
  if (shuttingDown && !pulsing) SetFlag(FEFFECTFLAG_FINISHED, 1);
}

// The first call only initialises and returns without running the base class's Update.
void CSuperNovaEffect::Update() {
  if (!m_xFlags.m_boIsInitialised) {
    Initialise();
    return;
  }
  if (m_pxEntityInfo) {
    if (m_eEffectType == EPSESUPER_NOVA_EFFECT_TYPE_RAY)
      UpdateTypeRay();
    else
      UpdateTypeGlow();
  }
  CFWorldNodeEffect::Update();
}

// Starts all the spokes again from life 0, with the rays' stagger, and puts scale, width and fade
// back to full. The burst's angle and the limit set through UserFunction4 are kept.
void CSuperNovaEffect::Reset() {
  CFWorldNodeEffect::Reset();
  m_fWidthMultiplier = 1.0f;
  for (CFTransform* t : {transform, nextTransform})
    if (t) t->scale[0] = t->scale[1] = t->scale[2] = t->scale[3] = 1.0f;
  m_fAlphaT = 1.0f;
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    if (m_eEffectType == EPSESUPER_NOVA_EFFECT_TYPE_RAY)
      InitialiseRaySpoke(i, &m_axSpokes[i], 1);
    else
      InitialiseGlowSpoke(i, &m_axSpokes[i]);
  }
  m_boExplodeStarted = m_boShrinking = 0;
}

// Null counts as 0. With 20 spokes an intensity of 0.5 allows 10; a result above the spoke count
// has no further effect, since the loops stop at m_nNumSpokes. Only the ray update reads the
// limit, so a glow ignores it.
int CSuperNovaEffect::UserFunction4(void* intensity) {
  const float k = intensity ? *(const float*)intensity : 0.0f;
  const float n = (float)m_nNumSpokes * k;
  m_nNumSpokesToUse = (unsigned char)(n > 0.0f ? (n < 255.0f ? (int)n : 255) : 0);
  return 1;
}

void CSuperNovaEffect::EffectCallback(CFWorldNodeEffect* effect, void*, EFEffectCallbackReason reason) {
  if (reason != EFEFFECTCALLBACKREASON_START) return;
  if (CSuperNovaEffect* nova = dynamic_cast<CSuperNovaEffect*>(effect)) nova->LoadColours();
}

// Sets up the states and a matrix that faces the camera, locks the world's shared vertex buffer
// and hands it to the renderer for the type, which must unlock it. The depth bias and depth test
// are set again at the end for whatever draws next.
void CSuperNovaEffect::Render_Foreground(TFRoomViewInfo*) {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!m_xFlags.m_boIsInitialised || !s || !world) return;
  bdSetZBias(SUPER_NOVA_Z_BIAS);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SuperNova, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)s->alphaBlendMode, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock_SuperNova, BDRENDERSTATE_ZTEST, s->zTest ? 3u : 1u, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock_SuperNova);
  // The burst faces the camera: the camera's axes, scaled by the node's scale while it explodes.
  float axes[3][4];
  CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  if (view) {
    bmVanillaQuatToRightVector(axes[0], view->orientation);
    bmVanillaQuatToUpVector(axes[1], view->orientation);
    bmVanillaQuatToForwardVector(axes[2], view->orientation);
  } else {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) axes[r][c] = bViewInfo.invRotMatrix[r][c];
  }
  TBMatrix m;
  const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* pos = transform ? transform->position : none;
  for (int r = 0; r < 3; ++r) {
    // Until the explosion starts, the node's own scale is ignored.
    const float k = m_boExplodeStarted && transform ? transform->scale[r] : 1.0f;
    for (int c = 0; c < 3; ++c) m[r][c] = axes[r][c] * k;
    m[r][3] = 0.0f;
  }
  for (int c = 0; c < 3; ++c) m[3][c] = pos[c];
  m[3][3] = 1.0f;
  // Slides the burst along the line from the view position to the node: 10 units away with an
  // offset of -2, it is drawn about 8 away. A node exactly at the view position is not moved.
  if (s->depthOffset != 0.0f) {
    const float v[3] = {pos[0] - bViewInfo.position[0], pos[1] - bViewInfo.position[1], pos[2] - bViewInfo.position[2]};
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float k = sq > 0.0f ? s->depthOffset / bmApproxSqrt(sq) : 0.0f;
    for (int c = 0; c < 3; ++c) m[3][c] += v[c] * k;
  }
  bdSetObjectMatrix(m);
  bdSetTexture(0, fAssetTexture(s->texture));
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, m_nNumVertsNeeded);
  if (verts && available >= m_nNumVertsNeeded) {
    if (m_eEffectType == EPSESUPER_NOVA_EFFECT_TYPE_RAY)
      RenderTypeRay(verts);
    else
      RenderTypeGlow(verts);
  } else if (verts) {
    // A buffer that is too small is still unlocked, with nothing drawn.
    static char label[] = "3D Verts";
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
  }
  bdSetZBias(0.0f);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 3, 0);
}

// Builds one strip from all the rays that have started, four vertices each with joins between,
// then unlocks and draws it. Life drives length, width and alpha through the same sine, so a ray
// grows from nothing and returns to it.
void CSuperNovaEffect::RenderTypeRay(_TBPrimVertex* verts) {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  const bool textured = s->texture.resourceCrc != 0;
  const TFColour mid = {(unsigned char)((m_xInnerCol.r + m_xOuterCol.r) / 2), (unsigned char)((m_xInnerCol.g + m_xOuterCol.g) / 2),
                        (unsigned char)((m_xInnerCol.b + m_xOuterCol.b) / 2), 0};
  int drawn = 0, collapsed = 0;
  for (int i = 0; i < m_nNumSpokes && m_axSpokes; ++i) {
    const SSpoke& sp = m_axSpokes[i];
    if (!(sp.m_fTimeT > 0.0f)) continue;
    const float sn = sinf(sp.m_fTimeT * kPi);
    const float L = sn * sp.m_fLength, W = sn * sp.rayData.m_fWidth * m_fAlphaT;
    // A fixed start distance replaces the ray's own random one and does not grow with life.
    float D = s->fixedStartDistance != 0.0f ? s->fixedStartDistance : sn * sp.rayData.m_fDistance;
    if (s->spraySpeed != 0.0f && sp.m_fTimeT >= g_SUPER_NOVA_EFFECT_SPRAY_TIME) D += sp.m_fFullLengthTime * s->spraySpeed;
    const int innerA = (int)(m_xInnerCol.a * sn), outerA = (int)(m_xOuterCol.a * sn);
    // The inner end lies in the facing plane; only the outer end is moved out of it by the ray's
    // z.
    const float R0 = D * sp.m_fXY, R1 = (L + D) * sp.m_fXY, Z = sp.m_fZ * (L + D);
    // A ray with no reach in the plane is not drawn, but it has started and so counts towards the
    // explosion. The test also protects the division by R1 for diamonds.
    if (R1 == 0.0f) {
      ++collapsed;
      continue;
    }
    // Indexed by rays drawn, not by spoke, so skipped rays leave no gaps in the strip.
    _TBPrimVertex* v = verts + 6 * drawn;
    if (!s->diamondSpokes) {
      // The width is an angle, so the ray is a wedge that widens away from the centre.
      const float h = 0.5f * W * m_fWidthMultiplier, a0 = sp.m_fAngle - h, a1 = sp.m_fAngle + h;
      Vertex(v[0], R1 * cosf(a0), R1 * sinf(a0), Z, m_xOuterCol, outerA);
      Vertex(v[1], R1 * cosf(a1), R1 * sinf(a1), Z, m_xOuterCol, outerA);
      Vertex(v[2], R0 * cosf(a0), R0 * sinf(a0), 0.0f, m_xInnerCol, innerA);
      Vertex(v[3], R0 * cosf(a1), R0 * sinf(a1), 0.0f, m_xInnerCol, innerA);
      if (textured) {
        float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Scrolling takes precedence over the flip; each ray's own offset keeps their textures out
        // of step.
        if (m_fVScrollSpeed != 0.0f) {
          const float V0 = m_fVStart + sp.m_fVOffset;
          const float sc[4][2] = {{0, V0}, {1, V0}, {0, V0 + m_fVRange}, {1, V0 + m_fVRange}};
          memcpy(uv, sc, sizeof uv);
        } else if (sp.rayData.m_boFlipTexture) {
          const float fl[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
          memcpy(uv, fl, sizeof uv);
        }
        for (int k = 0; k < 4; ++k) v[k].u = uv[k][0], v[k].v = uv[k][1];
      }
    } else {
      // Both W and R1 carry the life's sine, so without a fixed start or spray it cancels and the
      // diamond keeps its proportions as it grows.
      const float h = 0.5f * W * m_fWidthMultiplier * sp.m_fLength / R1, a0 = sp.m_fAngle - h, a1 = sp.m_fAngle + h;
      const float mx = (cosf(a0) + cosf(a1)) * 0.5f, my = (sinf(a0) + sinf(a1)) * 0.5f, Rm = (R0 + R1) * 0.5f;
      // Inner tip, two middle corners, outer tip: two triangles sharing the middle edge.
      Vertex(v[0], R0 * mx, R0 * my, 0.0f, m_xInnerCol, innerA);
      Vertex(v[1], Rm * cosf(a0), Rm * sinf(a0), Z * 0.5f, mid, (innerA + outerA) / 2);
      Vertex(v[2], Rm * cosf(a1), Rm * sinf(a1), Z * 0.5f, mid, (innerA + outerA) / 2);
      Vertex(v[3], R1 * mx, R1 * my, Z, m_xOuterCol, outerA);
      if (textured) {
        float uv[4][2] = {{0.5f, 1}, {1, 0.5f}, {0, 0.5f}, {0.5f, 0}};
        if (m_fVScrollSpeed != 0.0f) {
          const float V0 = m_fVStart + sp.m_fVOffset;
          const float sc[4][2] = {{0.5f, V0 + m_fVRange}, {0, V0 + m_fVRange * 0.5f}, {1, V0 + m_fVRange * 0.5f}, {0.5f, V0}};
          memcpy(uv, sc, sizeof uv);
        } else if (sp.rayData.m_boFlipTexture) {
          const float fl[4][2] = {{0.5f, 1}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0}};
          memcpy(uv, fl, sizeof uv);
        }
        for (int k = 0; k < 4; ++k) v[k].u = uv[k][0], v[k].v = uv[k][1];
      }
    }
    // The join from the previous spoke: its last vertex and this one's first, both clear.
    if (drawn > 0) {
      // Slots 4 and 5 of the previous ray. The repeated positions make the linking triangles
      // empty, and the copy must come after v[0] has its texture coordinates.
      _TBPrimVertex* join = verts + 6 * (drawn - 1) + 4;
      join[0] = join[-1], join[0].rgba[3] = 0;
      join[1] = v[0], join[1].rgba[3] = 0;
    }
    ++drawn;
  }
  static char label[] = "3D Verts";
  // The last ray has no join, so 3 rays draw 16 vertices. A count of 0 still unlocks the buffer.
  World()->UnlockAndDraw3DVertexBuffer(drawn ? 6 * drawn - 2 : 0, BDPRIMTYPE_TRIANGLESTRIP, label);
  // Every ray has started: the burst explodes.
  if (s->explosion && drawn + collapsed >= m_nNumSpokes) StartExplode();
}

// Draws the glow as a disc, alternating the centre with a rim point for each sector. Each rim
// point moves between the inner radius and that plus the sector's length.
void CSuperNovaEffect::RenderTypeGlow(_TBPrimVertex* verts) {
  const CECSuperNovaEffect* s = m_pxEntityInfo;
  static char label[] = "3D Verts";
  // The lock is already held, so it must be released here too; the return also avoids the division
  // by the spoke count.
  if (!m_nNumSpokes || !m_axSpokes) {
    World()->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLESTRIP, label);
    return;
  }
  const float step = 2.0f * kPi / (float)m_nNumSpokes;
  float a = m_fAngle;
  for (int i = 0; i < m_nNumSpokes; ++i) {
    const SSpoke& sp = m_axSpokes[i];
    const float sn = sinf(sp.m_fTimeT * kPi), dir = a + sp.m_fAngle;
    a += step;
    const float r = s->innerRadius + sn * sp.m_fLength, c = cosf(dir), sd = sinf(dir);
    _TBPrimVertex* v = verts + 2 * i;
    Vertex(v[0], 0.0f, 0.0f, 0.0f, m_xInnerCol, m_xInnerCol.a);
    v[0].u = v[0].v = 0.5f;
    Vertex(v[1], r * c, r * sd, 0.0f, m_xOuterCol, m_xOuterCol.a);
    // The rim maps to a fixed circle in the texture whatever its radius, so the picture stretches
    // with the pulse.
    v[1].u = 0.5f + 0.5f * c, v[1].v = 0.5f + 0.5f * sd;
  }
  // Repeats the first pair to close the gap between the last sector and the first.
  verts[2 * m_nNumSpokes] = verts[0];
  verts[2 * m_nNumSpokes + 1] = verts[1];
  World()->UnlockAndDraw3DVertexBuffer(2 * m_nNumSpokes + 2, BDPRIMTYPE_TRIANGLESTRIP, label);
}

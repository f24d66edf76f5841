// The hot-rod smoke (see the header).
#include "FxHotRodSmoke.h"

#include <math.h>
#include <string.h>

#include "Envelope.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CLoopArray.h"
#include "Game/CNoiseGenerator.h"
#include "Graphics.h"
#include "LevelObjects/CSplineBase.h"
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_HotRodSmokeEffect.h"

// --- Tuning ---
float HOTROD_SMOKE_EFFECT_SECTION_V = 0.02f;
float HOTROD_SMOKE_EFFECT_NOISE_TIME_FAC = 2.0f;
// A point of constant noise satisfies 2.0 * time = 3.0 * t, so the wiggle travels from the source
// towards the end at 2/3 of the spline per second. A positive factor here would send it back
// towards the source.
float HOTROD_SMOKE_EFFECT_NOISE_T_FAC = -3.0f;
float HOTROD_SMOKE_EFFECT_NOISE_Y_PHASE = 1.0f;
float HOTROD_SMOKE_EFFECT_NOISE_Z_PHASE = 2.0f;
float HOTROD_SMOKE_EFFECT_NOISE_AMP = 30.0f;
float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_TIME_FAC = 1.0f;
// The same ratio for the width: 1.0 against 2.0 moves the bulges outwards at half the spline per
// second, slower than the position wiggle.
float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_T_FAC = -2.0f;
float HOTROD_SMOKE_EFFECT_WIDTH_NOISE_AMP = 1.5f;

/// The shortest growth or end time: the streak's step and the sections' delay divide by them.
static const float HOTROD_SMOKE_MIN_TIME = 1.0f / 60.0f;
// One more than the ring holds: point 0 is the source itself, and the section at ring offset k
// fills point k + 1.
static const int HOTROD_SMOKE_POINTS = HOTROD_SMOKE_EFFECT_NUM_SECTIONS + 1;
static const int HOTROD_SMOKE_ENVELOPE_SAMPLES = 10;

TBRenderStateBlock CFxHotRodSmoke::ms_xRenderStateBlock;
Util_CEnvelope* CFxHotRodSmoke::ms_pxSplineWidthEnvelope = nullptr;
Util_CEnvelope* CFxHotRodSmoke::ms_pxSplineAlphaEnvelope = nullptr;
Util_CEnvelope* CFxHotRodSmoke::ms_pxParticleSizeEnvelope = nullptr;
Util_CEnvelope* CFxHotRodSmoke::ms_pxParticleSpeedEnvelope = nullptr;
int CFxHotRodSmoke::ms_nEnvelopeUsers = 0;

namespace {

// A static array gives a writable char pointer that outlives the call, which a string literal
// could not give in C++.
char* DrawName() {
  static char name[] = "3D Verts";
  return name;
}

// The ring stores raw floats, each the t of one section. Offset 0 is the youngest section, so t
// rises with the offset.
float Section(CLoopArray* ring, int youngestOffset) { return *(float*)ring->GetYoungest(youngestOffset); }
void SetSection(CLoopArray* ring, int youngestOffset, float t) { *(float*)ring->GetYoungest(youngestOffset) = t; }

}  // namespace

CFxHotRodSmoke::CFxHotRodSmoke()
    : TGameNode<CFWorldNodeEffect>("CFxHotRodSmoke", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_nNumParticles(0),
      m_axParticles(nullptr),
      m_fSpeedFactor(1.0f),
      m_fAlphaFactor(1.0f),
      m_pxSections(nullptr),
      m_fSplineEmitDelay(0.0f),
      m_fParticleEmitDelay(0.0f),
      m_pxSpline(nullptr),
      m_avSectionPositions(nullptr),
      m_afSectionWidths(nullptr),
      m_anSectionColours(nullptr),
      m_fV(0.0f),
      m_fU{0.0f, 1.0f},
      m_fNoisePhase(0.0f),
      m_boGrowing(0),
      m_boEnding(0),
      m_xStartColBot{},
      m_xStartColTop{},
      m_xEndColBot{},
      m_xEndColTop{},
      m_boInert(0) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY, FWORLDPOLLFLAG_RENDERFOREGROUND);
  // Asks for the shutdown phase, during which Update lets the streak and the particles run out
  // before it sets the finished flag.
  SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1);
  // The block is static, so each new smoke fills the same one with the same settings. With z
  // writes off, the smoke does not hide what is drawn behind it later.
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  CreateEnvelopes();
  // A random start in steps of 0.5 lets several smokes wiggle out of step, since the rest of the
  // noise coordinate depends only on time and t.
  m_fNoisePhase = (float)(bmVanillaRand() % 100) * 0.5f;
}

CFxHotRodSmoke::~CFxHotRodSmoke() {
  delete m_pxSections;
  delete[] m_avSectionPositions;
  delete[] m_afSectionWidths;
  delete[] m_anSectionColours;
  delete[] m_axParticles;
  // Balances the count taken by CreateEnvelopes in the constructor. The pointers are cleared after
  // the delete, so a smoke made later builds the envelopes again.
  if (ms_nEnvelopeUsers > 0 && --ms_nEnvelopeUsers == 0) {
    for (Util_CEnvelope** e :
         {&ms_pxSplineWidthEnvelope, &ms_pxSplineAlphaEnvelope, &ms_pxParticleSizeEnvelope, &ms_pxParticleSpeedEnvelope}) {
      delete *e;
      *e = nullptr;
    }
  }
}

// The user is counted before the early return, because every constructor call must be matched by
// one decrement in the destructor even when the envelopes already exist.
void CFxHotRodSmoke::CreateEnvelopes() {
  ++ms_nEnvelopeUsers;
  if (ms_pxSplineWidthEnvelope) return;
  auto make = [](std::initializer_list<std::pair<float, float>> samples) {
    Util_CEnvelope* e = new ("File", 0, 0x1001) Util_CEnvelope(HOTROD_SMOKE_ENVELOPE_SAMPLES);
    if (e)
      for (const auto& s : samples) e->AddSample(s.first, s.second);
    return e;
  };
  // Each pair is a position from 0 to 1 and the value there. The width is read by place within the
  // streak, the other three by t along the spline.
  ms_pxSplineWidthEnvelope = make({{0.0f, 0.0f}, {0.6f, 1.0f}});
  ms_pxSplineAlphaEnvelope = make({{0.0f, 0.0f}, {0.1f, 1.0f}, {0.6f, 1.0f}, {0.9f, 0.0f}});
  ms_pxParticleSizeEnvelope = make({{0.0f, 0.4f}, {0.6f, 1.0f}, {1.0f, 2.0f}});
  ms_pxParticleSpeedEnvelope = make({{0.0f, 1.5f}, {0.3f, 1.0f}, {1.0f, 0.1f}});
}

// The node's own parameters win over its entity class. The cast gives null when the chosen one is
// of another type, so Update, the fix-up and the render entry test the result; the helpers they
// call rely on that test.
const CECHotRodSmokeEffect* CFxHotRodSmoke::Tuning() const {
  return dynamic_cast<const CECHotRodSmokeEffect*>(parmBlock.parameters ? parmBlock.parameters : entityClass);
}

// The ring doubles as the sign that the streak was set up: it stays null without a texture
// reference and is deleted again when an allocation fails.
int CFxHotRodSmoke::StreakExists() const {
  const CECHotRodSmokeEffect* t = Tuning();
  return t && m_pxSections && fAssetTexture(t->streakTexture) != nullptr;
}

// Scales t to the spline's segment count: with 4 segments, t = 0.5 asks for 2.0. The spline must
// exist, which holds because inert smokes return before any caller gets here.
void CFxHotRodSmoke::PointAt(float t, float* o_point) const {
  m_pxSpline->GetPointOnCurve(t * (float)m_pxSpline->noofSegments, o_point, 0, 0);
}

// Writes through the const into the tuning data itself, not a copy, so a raised time is seen by
// everything that reads the same data and is logged once rather than every frame.
void CFxHotRodSmoke::CheckTuning() {
  CECHotRodSmokeEffect* t = const_cast<CECHotRodSmokeEffect*>(Tuning());
  if (!t) return;
  // The negated comparison also catches NaN, which a plain less-than test would let through.
  for (float* time : {&t->growthTime, &t->endTime})
    if (!(*time >= HOTROD_SMOKE_MIN_TIME)) {
      bkPrintf("CFxHotRodSmoke: *** WARNING %s %g raised to one frame\n", time == &t->growthTime ? "growthTime" : "endTime",
               (double)*time);
      *time = HOTROD_SMOKE_MIN_TIME;
    }
}

// Only the first pass allocates; other passes stop after the base class, so nothing is allocated
// twice.
void CFxHotRodSmoke::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  const CECHotRodSmokeEffect* t = Tuning();
  if (!t) return;
  CheckTuning();
  m_nNumParticles = t->maxNumParticles;
  if (m_nNumParticles) {
    m_axParticles = new ("File", 0, 0x1001) CFxHotRodSmokeParticle[m_nNumParticles];
    // Clearing the memory leaves the active flag off in every particle, so all of them start free.
    // If the allocation fails, the count drops to 0 and the particle loops do nothing.
    if (m_axParticles)
      memset((void*)m_axParticles, 0, sizeof(CFxHotRodSmokeParticle) * (size_t)m_nNumParticles);
    else
      m_nNumParticles = 0;
  }
  if (t->streakTexture.resourceCrc != 0) {
    m_pxSections = new ("File", 0, 0x1001) CLoopArray(sizeof(float), HOTROD_SMOKE_EFFECT_NUM_SECTIONS, nullptr);
    m_avSectionPositions = new ("File", 0, 0x1001) float[HOTROD_SMOKE_POINTS][4];
    m_afSectionWidths = new ("File", 0, 0x1001) float[HOTROD_SMOKE_POINTS];
    m_anSectionColours = new ("File", 0, 0x1001) int[HOTROD_SMOKE_POINTS][4];
    // Dropping only the ring is enough to turn the streak off, as StreakExists tests it. The
    // arrays that did get allocated are left for the destructor.
    if (!m_pxSections || !m_avSectionPositions || !m_afSectionWidths || !m_anSectionColours) {
      bkPrintf("CFxHotRodSmoke: *** ERROR no room for the streak: only the particles are drawn\n");
      delete m_pxSections;
      m_pxSections = nullptr;
    } else {
      for (int i = 0; i < HOTROD_SMOKE_POINTS; ++i) {
        for (int c = 0; c < 4; ++c) m_anSectionColours[i][c] = 127, m_avSectionPositions[i][c] = 0.0f;
        m_avSectionPositions[i][3] = 1.0f;
        m_afSectionWidths[i] = 0.0f;
      }
      // The source point stays transparent for good: UpdateStreak writes alpha only from point 1
      // on.
      m_anSectionColours[0][3] = 0;
    }
  }
  m_pxSpline = dynamic_cast<CSplineBase*>(t->spline.Node());
  if (!m_pxSpline) {
    // Every point of the streak and the particles is read from the spline.
    bkPrintf("CFxHotRodSmoke: *** WARNING spline 0x%08x did not resolve to a spline: the smoke stays inert\n",
             t->spline.nodeCrc);
    m_boInert = 1;
  }
  m_fU[0] = t->startU, m_fU[1] = t->endU;
  m_boGrowing = 1, m_boEnding = 0;
  // With both delays at 0, the first running Update emits at once instead of waiting out a full
  // interval.
  m_fV = m_fSplineEmitDelay = m_fParticleEmitDelay = 0.0f;
  // The two arrays pair up by index, so their orders must match. The colours are copied here once;
  // later changes to the tuning's colours do not reach this smoke, unlike the values read through
  // Tuning() each frame.
  const TFColour* colours[4] = {&t->startBottomColour, &t->startTopColour, &t->endBottomColour, &t->endTopColour};
  float* targets[4] = {m_xStartColBot, m_xStartColTop, m_xEndColBot, m_xEndColTop};
  for (int i = 0; i < 4; ++i) {
    targets[i][0] = (float)colours[i]->r, targets[i][1] = (float)colours[i]->g;
    targets[i][2] = (float)colours[i]->b, targets[i][3] = (float)colours[i]->a;
  }
}

void CFxHotRodSmoke::EmitParticle() {
  const CECHotRodSmokeEffect* t = Tuning();
  for (int i = 0; i < m_nNumParticles; ++i) {
    CFxHotRodSmokeParticle& p = m_axParticles[i];
    if (p.IsActive()) continue;
    p.m_xFlags |= CFxHotRodSmokeParticle::boActive;
    p.m_fSplineT = 0.0f;
    // The pace is fixed at emission from the growth time, so particles in flight do not change
    // pace when the streak switches to its end time.
    p.m_fTSpeed = 1.0f / t->growthTime;
    // The test for 0 frames avoids a modulo by zero.
    p.m_nTextureFrame = t->numberOfParticleFrames ? bmVanillaRand() % t->numberOfParticleFrames : 0;
    p.m_fSize = bmVanillaRandf() * (t->particleSizeMax - t->particleSizeMin) + t->particleSizeMin;
    return;
  }
}

// The order matters: times are checked before they divide, new sections and particles are emitted
// before the movement, so they already advance in their first frame, and the finished flag is
// judged last from the results of both.
void CFxHotRodSmoke::Update() {
  const CECHotRodSmokeEffect* t = Tuning();
  if (!t || m_boInert) {
    CFWorldNodeEffect::Update();
    return;
  }
  CheckTuning();
  const float dt = CFSystem::deltaTSeconds;
  // Growing is set again because a full streak has stopped moving; without it the sections would
  // never run off the end. This repeats each frame of the shutdown, since UpdateStreak clears the
  // ending flag once the ring is empty.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) m_boEnding = 1, m_boGrowing = 1;
  // The share of the spline covered this frame: with a growth time of 2 seconds, a frame of 1/60
  // second gives 1/120.
  const float s = dt / (m_boEnding ? t->endTime : t->growthTime);
  const int streak = StreakExists();

  // The source: while ending the ribbon lets go of it.
  if (m_boEnding && streak)
    memcpy(m_avSectionPositions[0], m_avSectionPositions[1], sizeof m_avSectionPositions[0]);
  else if (m_avSectionPositions)
    m_avSectionPositions[0][0] = m_avSectionPositions[0][1] = m_avSectionPositions[0][2] = 0.0f,
    m_avSectionPositions[0][3] = 1.0f;

  if (m_boGrowing && !m_boEnding) {
    if (streak) {
      m_fSplineEmitDelay -= dt;
      if (m_fSplineEmitDelay <= 0.0f) {
        // Spreads the ring's sections evenly over the growth time: 2 seconds and 10 sections give
        // one every 0.2 seconds, about 0.1 apart in t.
        m_fSplineEmitDelay = t->growthTime / (float)HOTROD_SMOKE_EFFECT_NUM_SECTIONS;
        *(float*)m_pxSections->GetNew(1) = 0.0f;
      }
    }
    if (m_nNumParticles) {
      m_fParticleEmitDelay -= dt;
      if (m_fParticleEmitDelay <= 0.0f) {
        m_fParticleEmitDelay = t->particleEmitDelay;
        EmitParticle();
      }
    }
  }

  // Without a streak this counts as done, so the shutdown waits for the particles alone.
  const int streakDone = streak ? UpdateStreak(s) : 1;

  int active = 0;
  for (int i = 0; i < m_nNumParticles; ++i) {
    CFxHotRodSmokeParticle& p = m_axParticles[i];
    if (!p.IsActive()) continue;
    // The envelope is read at the particle's current t, so it leaves at 1.5 times its base pace
    // and slows towards 0.1 times near the end.
    p.m_fSplineT += p.m_fTSpeed * dt * ms_pxParticleSpeedEnvelope->GetValue(p.m_fSplineT) * m_fSpeedFactor;
    if (p.m_fSplineT >= 1.0f)
      p.m_xFlags &= ~CFxHotRodSmokeParticle::boActive;
    else
      active = 1;
  }
  if (!active && Flag(FEFFECTFLAG_SHUTTINGDOWN) && streakDone) SetFlag(FEFFECTFLAG_FINISHED, 1);
  CFWorldNodeEffect::Update();
}

// Walks the sections from youngest to oldest, advances each by s while growing, and rebuilds its
// point, width and alpha. Returns 1 only when an ending streak has no sections left. The ring must
// exist.
int CFxHotRodSmoke::UpdateStreak(float s) {
  const CECHotRodSmokeEffect* t = Tuning();
  const float T = timeRunningSeconds;
  const float dt = CFSystem::deltaTSeconds;
  int done = 0;
  const int size = m_pxSections->GetSize();
  if (size == 0) {
    if (m_boEnding) m_boEnding = 0, done = 1;
  } else {
    float tOld = *(float*)m_pxSections->GetOldest(0);
    float tYoung = 0.0f;
    // The ring still holds last frame's values here, so both ends get this frame's step in advance
    // to match the st computed in the loop.
    if (m_boGrowing) tOld += s, tYoung = Section(m_pxSections, 0) + s;
    for (int k = 0; k < size; ++k) {
      float st = Section(m_pxSections, k);
      if (m_boGrowing) {
        st += s;
        if (st >= 1.0f) {
          // Since t rises with k, the first section past the end marks all the older ones too.
          // With 10 sections and k = 8, two are discarded and eight remain.
          if (m_boEnding) {
            // This section and every older one have run off the end.
            m_pxSections->DiscardOldest(size - k);
            if (m_pxSections->GetSize() == 0) m_boEnding = 0, done = 1;
          } else {
            m_boGrowing = 0;  // the streak is full
            // Pinned to exactly 1, because later frames no longer advance the sections and read
            // this stored value as it is.
            SetSection(m_pxSections, k, 1.0f);
          }
          break;
        }
        SetSection(m_pxSections, k, st);
      }
      float* position = m_avSectionPositions[k + 1];
      PointAt(st, position);
      // The wiggle fades in from the start t: with a start of 0.2, st = 0.6 gives an amount of 0.5
      // and an amplitude of 15. The divisor cannot be zero, as st is at most 1 and larger than the
      // start.
      if (st > t->positionNoiseStartT) {
        const float amount = (st - t->positionNoiseStartT) / (1.0f - t->positionNoiseStartT);
        const float n = m_fNoisePhase + T * HOTROD_SMOKE_EFFECT_NOISE_TIME_FAC + st * HOTROD_SMOKE_EFFECT_NOISE_T_FAC;
        const float amp = amount * HOTROD_SMOKE_EFFECT_NOISE_AMP;
        position[0] += CNoiseGenerator::Noise(n) * amp;
        // One noise function serves all three axes; the phase offsets read it at different places
        // so that the axes do not move in unison.
        position[1] += CNoiseGenerator::Noise(n + HOTROD_SMOKE_EFFECT_NOISE_Y_PHASE) * amp;
        position[2] += CNoiseGenerator::Noise(n + HOTROD_SMOKE_EFFECT_NOISE_Z_PHASE) * amp;
      }
      // While growing, u runs from 0 at the youngest section to 1 at the oldest; once the streak
      // is full, tYoung stays 0 and u is st over tOld. A lone section makes both ends equal, and
      // falling back to st avoids dividing by zero.
      const float u = tYoung < tOld ? (st - tYoung) / (tOld - tYoung) : st;
      const float widthNoise = CNoiseGenerator::Noise(m_fNoisePhase + T * HOTROD_SMOKE_EFFECT_WIDTH_NOISE_TIME_FAC +
                                                      st * HOTROD_SMOKE_EFFECT_WIDTH_NOISE_T_FAC);
      m_afSectionWidths[k + 1] =
          ms_pxSplineWidthEnvelope->GetValue(u) * t->width * (1.0f + widthNoise * HOTROD_SMOKE_EFFECT_WIDTH_NOISE_AMP);
      m_anSectionColours[k + 1][3] = (int)(ms_pxSplineAlphaEnvelope->GetValue(st) * 127.0f);
    }
  }
  m_fV -= dt * (m_boEnding ? t->textureScrollSpeedEnding : t->textureScrollSpeed) * t->textureTiling;
  // Removing a whole unit keeps the scroll offset small over a long run: -1.2 becomes -0.2, which
  // is the same place in a repeating texture.
  if (m_fV > 1.0f) m_fV -= 1.0f;
  if (m_fV < -1.0f) m_fV += 1.0f;
  m_afSectionWidths[0] = 0.0f;
  return done;
}

void CFxHotRodSmoke::Render_Foreground(TFRoomViewInfo*) {
  if (!Tuning() || m_boInert || !transform) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel;
  if (!world) return;
  TBMatrix M;
  transform->GetMatrix(M);
  // The source point is drawn besides the sections, so the shortest ribbon has three points.
  if (StreakExists() && m_pxSections->GetSize() >= 2) DrawStreak(world, M);
  if (m_nNumParticles) DrawParticles(world, M);
}

void CFxHotRodSmoke::DrawStreak(CFMode_World* world, const float M[4][4]) {
  const CECHotRodSmokeEffect* t = Tuning();
  const int points = m_pxSections->GetSize() + 1;
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 2 * points);
  if (!verts) return;
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  // The points are in the spline's space, so the object matrix places the whole ribbon;
  // DrawParticles transforms its centres itself instead.
  bdSetObjectMatrix(M);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  const int written = UtilPlotMultiStreak3D(points, &m_avSectionPositions[0][0], m_afSectionWidths, &m_anSectionColours[0][0],
                                            verts, 0, 0, 0, 0);
  float v = m_fV;
  for (int i = 0; i < points && 2 * i + 1 < written; ++i) {
    if (i > 0) {
      float d[3];
      for (int c = 0; c < 3; ++c) d[c] = m_avSectionPositions[i][c] - m_avSectionPositions[i - 1][c];
      // v grows with the real distance between points, so the texture keeps an even density when
      // noise or growth changes the spacing. At a tiling of 1, 50 units of length make one repeat.
      v += HOTROD_SMOKE_EFFECT_SECTION_V * t->textureTiling * sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    verts[2 * i].u = t->startU, verts[2 * i].v = v;
    verts[2 * i + 1].u = t->endU, verts[2 * i + 1].v = v;
  }
  bdSetTexture(0, fAssetTexture(t->streakTexture));
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_TRIANGLESTRIP, DrawName());
}

void CFxHotRodSmoke::DrawParticles(CFMode_World* world, const float M[4][4]) {
  const CECHotRodSmokeEffect* t = Tuning();
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 4);
  if (!verts) return;
  // The centres below are already multiplied by the smoke's matrix; setting it as the object
  // matrix as well would apply it twice.
  bdSetIdentityObjectMatrix();
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  // A frame count without a frame grid draws the whole texture.
  const int frames = t->numberOfParticleFrames;
  const TFParticleUV* grid = frames > 0 && frames <= 16 ? particleUVs[frames] : nullptr;
  const float fadeStart = t->particleFadeoutStart;
  int written = 0;
  // Each sprite takes four vertices. When the locked stretch is too short, the remaining particles
  // are left out for this frame.
  for (int i = 0; i < m_nNumParticles && written + 4 <= available; ++i) {
    const CFxHotRodSmokeParticle& p = m_axParticles[i];
    if (!p.IsActive()) continue;
    const float st = p.m_fSplineT;
    float local[4], centre[4];
    PointAt(st, local);
    local[3] = 1.0f;
    bmGCMatMultiplyVector2(centre, M, local);
    UtilPlotFlatSprite3D_Reduced(centre, ms_pxParticleSizeEnvelope->GetValue(st) * p.m_fSize, 0.0f, verts + written);
    float f = m_fAlphaFactor;
    // With a fade start of 0.75, st = 0.875 gives 1 - 0.125 / 0.25 = 0.5. Active particles have st
    // below 1, so the divisor is above zero whenever this branch runs.
    if (st > fadeStart) f *= 1.0f - (st - fadeStart) / (1.0f - fadeStart);
    int bottom[4], top[4];
    for (int c = 0; c < 4; ++c) {
      // A straight blend along the path: 200 at the start and 100 at the end give 175 at st =
      // 0.25. Bottom and top blend separately, and the fade then scales only their alpha.
      bottom[c] = (int)(m_xStartColBot[c] * (1.0f - st) + m_xEndColBot[c] * st);
      top[c] = (int)(m_xStartColTop[c] * (1.0f - st) + m_xEndColTop[c] * st);
    }
    bottom[3] = (int)((float)bottom[3] * f), top[3] = (int)((float)top[3] * f);
    TFParticleUV uv = {0.0f, 0.0f, 1.0f, 1.0f};
    if (grid && p.m_nTextureFrame >= 0 && p.m_nTextureFrame < frames) uv = grid[p.m_nTextureFrame];
    const float uvs[4][2] = {{uv.uMin, uv.vMin}, {uv.uMax, uv.vMin}, {uv.uMin, uv.vMax}, {uv.uMax, uv.vMax}};
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex& v = verts[written + k];
      const int* c = k < 2 ? bottom : top;
      // Clamped before the narrowing, which would otherwise wrap: 300 would become 44.
      for (int j = 0; j < 4; ++j) v.rgba[j] = (unsigned char)(c[j] < 0 ? 0 : c[j] > 255 ? 255 : c[j]);
      v.u = uvs[k][0], v.v = uvs[k][1];
    }
    written += 4;
  }
  if (written) {
    bdSetRenderStateBlock(&ms_xRenderStateBlock);
    bdSetTexture(0, fAssetTexture(t->particleTexture));
  }
  // Also reached with nothing written, because the buffer locked above must be unlocked either
  // way.
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, DrawName());
}

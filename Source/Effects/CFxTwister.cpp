// The twister (see the header).
#include "CFxTwister.h"

#include <math.h>

#include "CFallingLeaves.h"
#include "Envelope.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bActor/actorInstance.h"
#include "bDisplay/texture.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_TwisterEffect.h"

// --- Tuning ---
static const float TWISTER_EFFECT_LEAF_RADIUS = 1000.0f;
static const float TWISTER_EFFECT_LEAF_VEL_XZ_BLOW_MUL = 0.1f;
static const float TWISTER_EFFECT_LEAF_VEL_Y_BLOW_MUL = 0.5f;
static const float TWISTER_EFFECT_LEAF_VEL_XZ_KICKUP_MUL = 0.1f;
static const float TWISTER_EFFECT_LEAF_VEL_XZ_KICKUP_RAND = 0.1f;
static const float TWISTER_EFFECT_LEAF_VEL_Y_KICKUP_BASE = 50.0f;
static const float TWISTER_EFFECT_LEAF_VEL_Y_KICKUP_RAND = 15.0f;
static const float TWISTER_EFFECT_LEAF_KICKUP_SPEED_THRESHOLD = 0.0f;
static const float TWISTER_EFFECT_LEAF_KICKUP_RANDOM_THRESHOLD = 250.0f;
static const float TWISTER_EFFECT_LEAF_VEL_Y = 100.0f;
static const float TWISTER_EFFECT_LEAF_VEL_XZ_MUL = 1.0f;
static const unsigned int TWISTER_EFFECT_ALPHA_MODE = 1;  // additive
// The meshes' actor flags: preparation once, nodes always, solid pass.
static const unsigned int TWISTER_ACTOR_FLAGS = 0x26000000u;
static const float TWISTER_TWO_PI = 6.2831853f;
// Turns a time step in 60ths of a second into milliseconds: a step of 2 is about 33.3.
static const float TWISTER_TEXTURE_MS_PER_60TH = 16.666f;

// The four curves are shared by all twisters and are read with the fraction of the life that has
// passed, from 0 to 1.
Util_CEnvelope* CFxTwister::ms_xXZScaleEnvelope = nullptr;
Util_CEnvelope* CFxTwister::ms_xYScaleEnvelope = nullptr;
Util_CEnvelope* CFxTwister::ms_xAlphaEnvelope = nullptr;
Util_CEnvelope* CFxTwister::ms_xSpinSpeedEnvelope = nullptr;
TBRenderStateBlock CFxTwister::ms_xRenderStateBlock;

namespace {

/// The curve at t; 0 before the game has made the curves.
float At(const Util_CEnvelope* e, float t) { return e ? e->GetValue(t) : 0.0f; }

// The capacity is exactly the number of samples given. When the allocation fails the result is
// null, which At reads as a flat 0.
Util_CEnvelope* MakeEnvelope(std::initializer_list<std::pair<float, float>> samples) {
  Util_CEnvelope* e = new ("File", 0, 0x1001) Util_CEnvelope((int)samples.size());
  if (e)
    for (const auto& s : samples) e->AddSample(s.first, s.second);
  return e;
}

}  // namespace

CFxTwister::CFxTwister()
    : TGameNode<CFWorldNodeEffect>("CFxTwister", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxActorResource{nullptr, nullptr},
      m_fYAngle(0.0f),
      m_vLeafCheckSpherePos{0.0f, 0.0f, 0.0f, 1.0f},
      m_vLeafCheckSphereVel{0.0f, 0.0f, 0.0f, 1.0f} {
  // An index of -1 marks the sphere as not registered, which is what the destructor tests before
  // removing it.
  m_xLeafCheckSphere.m_nIndex = -1;
  m_xLeafCheckSphere.m_boBlast = 0;
  m_xLeafCheckSphere.m_ePower = EPSELEAF_BLOWING_POWER_PLAYER_MOVEMENT;
  m_xLeafCheckSphere.m_fLifetime = 0.0f;
  // The second argument lists the flags to change and the first their new values, so foreground
  // drawing goes on and the visibility test goes off.
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND, FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_TESTVISIBILITY);
  // Every construction fills the shared block with the same states; the blend mode in it is
  // replaced for each layer when drawing.
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, TWISTER_EFFECT_ALPHA_MODE, 0);
}

CFxTwister::~CFxTwister() {
  // The leaf manager must not read the sphere of a deleted twister.
  if (m_xLeafCheckSphere.m_nIndex != -1 && g_globalData.m_pxLeafManager)
    g_globalData.m_pxLeafManager->RemoveCheckSphere(&m_xLeafCheckSphere);
  // Iterating by reference lets the member pointers themselves be cleared after the release.
  for (CFActorResource*& r : m_pxActorResource) {
    if (r) r->Release();
    r = nullptr;
  }
}

// Must run before a twister starts, or its scale, alpha and spin all read as 0. Curves that
// already exist are kept, so a second call allocates nothing.
void CFxTwister::GlobalInitAtGameStart() {
  if (!ms_xXZScaleEnvelope) ms_xXZScaleEnvelope = MakeEnvelope({{0.0f, 800.0f}, {0.2f, 1500.0f}, {0.75f, 2500.0f}, {1.0f, 5000.0f}});
  if (!ms_xYScaleEnvelope) ms_xYScaleEnvelope = MakeEnvelope({{0.0f, 600.0f}, {1.0f, 1000.0f}});
  // Fades in over the first tenth of the life, holds, and fades out over the last fifth.
  if (!ms_xAlphaEnvelope) ms_xAlphaEnvelope = MakeEnvelope({{0.0f, 0.0f}, {0.1f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.0f}});
  // Values are turns per second, since Update multiplies them by the time step and by two pi.
  if (!ms_xSpinSpeedEnvelope) ms_xSpinSpeedEnvelope = MakeEnvelope({{0.0f, 2.0f}, {0.2f, 1.0f}, {0.75f, 0.25f}, {1.0f, 3.0f}});
}

// Clearing each pointer after the delete makes At return 0 from then on and lets
// GlobalInitAtGameStart build the curves again.
void CFxTwister::GlobalShutdownAtGameEnd() {
  for (Util_CEnvelope** e : {&ms_xXZScaleEnvelope, &ms_xYScaleEnvelope, &ms_xAlphaEnvelope, &ms_xSpinSpeedEnvelope}) {
    delete *e;
    *e = nullptr;
  }
}

// Parameters of the wrong type fall through to the entity class. The result can be null, so
// callers check it.
CECTwisterEffect* CFxTwister::Tuning() const {
  if (CECTwisterEffect* p = dynamic_cast<CECTwisterEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<CECTwisterEffect*>(entityClass) : nullptr;
}

void CFxTwister::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  SetUpMeshes();
  // Started and Update write a scale into the transform, which has to be flagged as having one.
  if (transform) transform->SetFlags(FTRANSFORMFLAG_SCALE, FTRANSFORMFLAG_SCALE);
  m_fYAngle = 0.0f;
  // The leaves and the starting scale are handled through this callback, which finds its twister
  // from the effect it is given and so needs no context.
  callback = EffectCallback;
  callbackContext = nullptr;
}

void CFxTwister::SetUpMeshes() {
  const CECTwisterEffect* t = Tuning();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  for (int i = 0; i < 2; ++i) {
    CFActorResource*& r = m_pxActorResource[i];
    // A zero CRC means the layer has no mesh, and its slot stays null.
    const unsigned int mesh = t ? t->layers[i].mesh.resourceCrc : 0u;
    // A slot that is already filled is left alone, so calling this again does not register a
    // second client.
    if (!r && mesh && level && level->worldSector) {
      const unsigned int packageCRC = bkStringLwrCRC(level->worldSector->packageName, 0);
      CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(packageCRC, mesh, 0, (int)TWISTER_ACTOR_FLAGS);
      // The pointer that registration returns is the one kept and later released; if creation
      // fails the layer is simply not drawn.
      r = actor ? static_cast<CFActorResource*>(
                      fRegisterResourceClientEx(actor, level, packageCRC, packageCRC, EFDEPLOYLOCATION_WORLD, 1))
                : nullptr;
    }
    if (!r) continue;
    // Both layers use the node's own transform, so they share one position and scale, and their
    // separate spins have to be set just before each is drawn.
    if (transform) r->SetTransform(transform);
    r->actorFlags.animateTextures = 1;
  }
}

void CFxTwister::EffectCallback(CFWorldNodeEffect* i_pxEffect, void*, EFEffectCallbackReason i_eReason) {
  CFxTwister* twister = dynamic_cast<CFxTwister*>(i_pxEffect);
  if (!twister) return;
  if (i_eReason == EFEFFECTCALLBACKREASON_START) twister->Started();
  if (i_eReason == EFEFFECTCALLBACKREASON_FINISH) twister->Finished();
}

void CFxTwister::Started() {
  if (nextTransform) {
    // Sets the scale to the start of the curves so that a restarted twister does not begin at the
    // size it ended with.
    nextTransform->scale[0] = nextTransform->scale[2] = At(ms_xXZScaleEnvelope, 0.0f);
    nextTransform->scale[1] = At(ms_xYScaleEnvelope, 0.0f);
  }
  const CECTwisterEffect* t = Tuning();
  CFallingLeaves* leaves = t ? dynamic_cast<CFallingLeaves*>(t->leavesEffect.Node()) : nullptr;
  if (!leaves) return;
  // The width at the end of the curve, 5000, sizes the bounds and the leaf area once for the whole
  // life, so neither has to grow with the twister.
  const float r = At(ms_xXZScaleEnvelope, 1.0f);
  // Only x and z are widened; the vertical bounds stay as they were.
  for (int i : {0, 2}) bounds.min[i] = -r, bounds.max[i] = r;
  boundingRadius = r;
  leaves->AssignToNode(this, r);
  CLeafCheckSphere& s = m_xLeafCheckSphere;
  s.m_fRadius = TWISTER_EFFECT_LEAF_RADIUS;
  s.m_fVelXZBlowMul = TWISTER_EFFECT_LEAF_VEL_XZ_BLOW_MUL;
  s.m_fVelYBlowMul = TWISTER_EFFECT_LEAF_VEL_Y_BLOW_MUL;
  s.m_fVelXZKickupMul = TWISTER_EFFECT_LEAF_VEL_XZ_KICKUP_MUL;
  s.m_fVelXZKickupRand = TWISTER_EFFECT_LEAF_VEL_XZ_KICKUP_RAND;
  s.m_fVelYKickupBase = TWISTER_EFFECT_LEAF_VEL_Y_KICKUP_BASE;
  s.m_fVelYKickupRand = TWISTER_EFFECT_LEAF_VEL_Y_KICKUP_RAND;
  s.m_fKickupSpeedThreshold = TWISTER_EFFECT_LEAF_KICKUP_SPEED_THRESHOLD;
  s.m_fKickupRandomThreshold = TWISTER_EFFECT_LEAF_KICKUP_RANDOM_THRESHOLD;
  s.m_ePower = EPSELEAF_BLOWING_POWER_TOBBLE_BLUSTER_PUFF;
  s.m_boBlast = 0;
  // The sphere points at the twister's own vectors, so what Update writes there reaches it without
  // adding it again.
  s.m_pfPos = m_vLeafCheckSpherePos;
  s.m_pfVel = m_vLeafCheckSphereVel;
  s.m_fSpeed = 0.0f;
  // Begins on the axis; the first timed Update moves it out to the twister's width.
  for (int k = 0; k < 3; ++k) m_vLeafCheckSpherePos[k] = transform ? transform->position[k] : 0.0f;
  m_vLeafCheckSpherePos[3] = 1.0f;
  m_vLeafCheckSphereVel[0] = m_vLeafCheckSphereVel[1] = m_vLeafCheckSphereVel[2] = 0.0f;
  m_vLeafCheckSphereVel[3] = 1.0f;
  // Added last, when all its values have been filled in.
  if (g_globalData.m_pxLeafManager) g_globalData.m_pxLeafManager->AddCheckSphere(&s);
}

// Makes the same check for leaves as Started, because without them no sphere was added and there
// is nothing to switch off.
void CFxTwister::Finished() {
  const CECTwisterEffect* t = Tuning();
  CFallingLeaves* leaves = t ? dynamic_cast<CFallingLeaves*>(t->leavesEffect.Node()) : nullptr;
  if (!leaves) return;
  leaves->SwitchOff();
  if (g_globalData.m_pxLeafManager) g_globalData.m_pxLeafManager->RemoveCheckSphere(&m_xLeafCheckSphere);
}

void CFxTwister::Update() {
  // A zero duration has no life fraction to read the curves at, and would divide by zero.
  if (duration != 0.0f) {
    // Three seconds into a life of twelve reads the curves at 0.25.
    const float t = timeRunningSeconds / duration;
    const float xz = At(ms_xXZScaleEnvelope, t);
    if (nextTransform) {
      nextTransform->scale[0] = nextTransform->scale[2] = xz;
      nextTransform->scale[1] = At(ms_xYScaleEnvelope, t);
    }
    // Accumulates radians: at 2 turns per second, a step of 1/60 second adds about 0.209. The
    // angle has to be summed because the speed changes over the life.
    m_fYAngle += At(ms_xSpinSpeedEnvelope, t) * CFSystem::deltaTSeconds * TWISTER_TWO_PI;
    // The sphere circles the axis with the second layer, at the twister's width.
    const CECTwisterEffect* tuning = Tuning();
    // Without tuning the sphere turns at the plain spin speed.
    const float turn = m_fYAngle * (tuning ? tuning->layer2.rotationSpeed : 1.0f);
    if (transform) {
      const float x = transform->position[0] + sinf(turn) * xz, z = transform->position[2] + cosf(turn) * xz;
      // The velocity is the distance covered since the last update, not divided by the time step.
      // It needs the old position, so it must be worked out before the new one is stored below.
      m_vLeafCheckSphereVel[0] = (x - m_vLeafCheckSpherePos[0]) * TWISTER_EFFECT_LEAF_VEL_XZ_MUL;
      m_vLeafCheckSphereVel[1] = TWISTER_EFFECT_LEAF_VEL_Y;
      m_vLeafCheckSphereVel[2] = (z - m_vLeafCheckSpherePos[2]) * TWISTER_EFFECT_LEAF_VEL_XZ_MUL;
      // The constant upward part is included, so moves of 30 and 40 with 100 upwards give a speed
      // of about 111.8.
      m_xLeafCheckSphere.m_fSpeed = sqrtf(m_vLeafCheckSphereVel[0] * m_vLeafCheckSphereVel[0] +
                                          m_vLeafCheckSphereVel[1] * m_vLeafCheckSphereVel[1] +
                                          m_vLeafCheckSphereVel[2] * m_vLeafCheckSphereVel[2]);
      m_vLeafCheckSpherePos[0] = x;
      m_vLeafCheckSpherePos[1] = transform->position[1];
      m_vLeafCheckSpherePos[2] = z;
    }
    const float alpha = At(ms_xAlphaEnvelope, t);
    for (CFActorResource* r : m_pxActorResource) {
      if (!r) continue;
      // Both layers fade together.
      r->fActorAlpha = alpha;
      if (r->actorFlags.hasAnimatedTextures)
        r->textureAnimTime += r->textureAnimSpeed * TWISTER_TEXTURE_MS_PER_60TH * CFSystem::deltaT60ths;
    }
  }
  // Run for a twister without a duration too, so that it ends and its action list runs.
  CFWorldNodeEffect::Update();
}

void CFxTwister::Render_Foreground(TFRoomViewInfo*) {
  const CECTwisterEffect* t = Tuning();
  if (!t) return;
  // Applied once before the loop; each layer then overrides only the blend mode.
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  for (int i = 0; i < 2; ++i) {
    CFActorResource* r = m_pxActorResource[i];
    // A layer is skipped while it has no actor instance to draw.
    if (!r || !r->actorInstance) continue;
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->layers[i].blendMode, 0);
    if (transform) {
      // Overwrites the shared orientation with this layer's turn: at an angle of 2 radians, a
      // layer with a rotation speed of 0.5 is drawn turned by 1. After the loop the transform
      // keeps the turn of the last layer drawn.
      bmVanillaQuatYRotation(transform->orientation, m_fYAngle * t->layers[i].rotationSpeed);
      transform->flags.dirtyTransform = 1;
    }
    r->actorInstance->bbVisible = 2;
    // Clearing the flag makes PreparePosition work again for this layer, as the shared transform
    // has just been turned; otherwise an earlier preparation could stand.
    r->actorFlags.hasDonePositionPrep = 0;
    r->PreparePosition();
    r->PrepareRenderModes();
    bdSetTexture(0, nullptr);
    // Only the alpha pass is drawn here, so a mesh without one adds nothing in this method.
    if (r->actorFlags.doAlphaPass && !r->actorFlags.hidden) r->fRenderAlpha();
  }
}

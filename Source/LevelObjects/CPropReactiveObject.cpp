// The reactive object (see the header).
#include "CPropReactiveObject.h"

#include <math.h>
#include <string.h>

#include "Effects/CEffectManager.h"
#include "FrontEnd/CMessageManager.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/FunctionAction.h"

// Takes an object through its damage stages and on to destruction. Hit only notes an accepted hit;
// the next Update hands it to TakeHit, which lowers the hits left, moves on through the stages and
// calls Destruct after the last. InitStage puts the mesh and texture frame in step with the stage
// and hits, and runs after a stage change, a restored hit or a snapshot load. The sway runs beside
// this: TakeHit starts it, PostUpdate measures the object's movement and UserFunction3 bends the
// instance's matrix.
static const float kAnimBlend = 0.5f;
static const unsigned int kLoopFlags = 0x80000000u;
static const float kHitEffectLockOut = 1.0f;
static const float kSwayHitMemory = 1.0f;  // seconds without a hit before the recent hits are forgotten
// Applied once per UserFunction3 call: a sway heading for 1 goes 0.25, 0.44, 0.58 and so on.
static const float kSwayEase = 0.25f;
static const float kTextSeconds = 3.0f;
// The terminator is included, so 15 characters can be shown.
static const int kTextChars = 16;
// Must equal the number of values UserFunction1 writes after the graphic status. UserFunction2
// multiplies it by 4 and asks for 64 bytes before it reads.
static const int kReactiveRecordWords = 16;  // after the graphic status, the mesh CRC included

// Until PostLoadFixup has run, the state belongs to no stage and there is no entity info, so the
// per-stage lookups give 0.
CPropReactiveObject::CPropReactiveObject() {
  for (float* v : {m_vHitDirection, m_vMovementLastFrame, m_vCurrentSway}) v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  m_pxEntityInfo = nullptr;
  m_pxMessageString = nullptr;
  m_unReactiveStages = m_unCurrentStage = 0;
  m_fCurrentStateHits = 0.0f;
  m_eCurrentState = EREACTIVEOBJECTSTATE_NOOF;
  m_eObjectState = EOBJECTSTATE_NOOF;
  m_timeTillRegainHit = m_timeTillHitAgain = m_fLastHitDamage = 0.0f;
  m_fFrameChange = m_fLastFrameChange = m_fHitEffectDelay = 0.0f;
  m_fSwayTimerMax = m_fSwayTimer = m_fSwayBoundingFactor = m_fSwayHitResetTimer = 0.0f;
  m_fSwayPower = m_fSwayHitMax = m_fHitCount = m_fMaxHits = m_fHitsLeft = 0.0f;
  m_unFrameCount = m_unTextureNoofFrames = m_unCurrentTextureFrame = 0;
  m_boResourcesLoaded = m_boInstantDestroy = m_boDestroyMesh = 0;
  m_uObjectFlags.unAllFlags = 0;
  clientType = EFRESCLIENT_CUSTOM;
  pollFlags.postUpdate = 1;
  pollFlags.preRender = 1;
}

CECReactiveObject* CPropReactiveObject::ReactiveInfo() const {
  return entityClass ? dynamic_cast<CECReactiveObject*>(entityClass) : nullptr;
}

EPropBaseType CPropReactiveObject::GetType() { return EPROPBASE_REACTIVE_OBJECT; }

int CPropReactiveObject::ActorInMemory() const { return actorResource && actorResource->clientFlags.inMemory; }

// Tested before each PlayAnimOfType in this class, because an object may have no animating actor
// or no instance yet.
int CPropReactiveObject::HasAnimQueue() const {
  CFAnimatingActorResource* anims = AnimatingActor();
  return anims && anims->actorInstance;
}

// --- Per-stage lookups ---------------------------------------------------------------------------

static int IsStage(EReactiveObjectState s) { return s >= EREACTIVEOBJECTSTATE_STATE1 && s <= EREACTIVEOBJECTSTATE_STATE5; }

// Passing EREACTIVEOBJECTSTATE_NOOF asks for the current state. The state's value is itself the
// index into the class's stage arrays; the two destruction states have no entry and give 0.
float CPropReactiveObject::GetCurrentStateHitCounts(EReactiveObjectState eState) {
  CECReactiveObject* ec = m_pxEntityInfo;
  if (eState == EREACTIVEOBJECTSTATE_NOOF) eState = m_eCurrentState;
  return ec && IsStage(eState) ? ec->stageHits[eState] : 0.0f;
}

// A non-zero argument picks the looping animation of the stage, 0 the one played on a hit. The
// destruction states have one animation each and ignore the argument.
unsigned int CPropReactiveObject::GetCurrentStateAnimCRC(int i_bInStateAnims) {
  CECReactiveObject* ec = m_pxEntityInfo;
  if (!ec) return 0;
  if (IsStage(m_eCurrentState))
    return (i_bInStateAnims ? ec->stageAnims[m_eCurrentState] : ec->hitAnims[m_eCurrentState]).attributeCRC;
  if (m_eCurrentState == EREACTIVEOBJECTSTATE_DESTRUCTION) return ec->destroyAnim.attributeCRC;
  if (m_eCurrentState == EREACTIVEOBJECTSTATE_POST_DESTRUCTION) return ec->postDestroyAnim.attributeCRC;
  return 0;
}

unsigned int CPropReactiveObject::GetCurrentStateMeshCRC() {
  CECReactiveObject* ec = m_pxEntityInfo;
  return ec && IsStage(m_eCurrentState) ? ec->stageMesh[m_eCurrentState].resourceCrc : 0;
}

// --- Fix-up and resources ------------------------------------------------------------------------

void CPropReactiveObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = ReactiveInfo();
  // The rest waits for the last pass and for a current level; the first pass only fetches the
  // entity info.
  if (i_nFixupPass != fLastFixupPassNumber || !g_globalData.m_pxCurrentLevel) return;
  CECReactiveObject* ec = m_pxEntityInfo = ReactiveInfo();
  if (!ec) return;
  for (float* v : {m_vHitDirection, m_vMovementLastFrame, m_vCurrentSway}) v[0] = v[1] = v[2] = 0.0f, v[3] = 1.0f;
  m_timeTillRegainHit = m_timeTillHitAgain = m_fLastHitDamage = 0.0f;
  m_fFrameChange = m_fLastFrameChange = m_fHitEffectDelay = 0.0f;
  m_fSwayTimerMax = m_fSwayTimer = m_fSwayBoundingFactor = m_fSwayHitResetTimer = m_fSwayPower = m_fHitCount = 0.0f;
  m_unFrameCount = m_unTextureNoofFrames = m_unCurrentTextureFrame = 0;
  m_fSwayHitMax = (float)ec->swayMaxHits;
  if (ec->swayMaxHits == 0 && (ec->swayOnContact || ec->hitEffect.nodeCrc))
    bkPrintf("CPropReactiveObject: node %08x has swayMaxHits 0; it neither sways nor starts its hit effect\n", crc);
  m_unReactiveStages = ec->reactiveStages;
  // The count is limited before the hits are summed below, which keeps that loop inside the stage
  // array.
  if (m_unReactiveStages > REACTIVE_OBJECT_MAX_STAGES) {
    bkPrintf("CPropReactiveObject: node %08x asks for %u stages; it has %d\n", crc, m_unReactiveStages,
             REACTIVE_OBJECT_MAX_STAGES);
    m_unReactiveStages = REACTIVE_OBJECT_MAX_STAGES;
  }
  m_boInstantDestroy = m_unReactiveStages == 0;
  m_eCurrentState = EREACTIVEOBJECTSTATE_STATE1;
  m_unCurrentStage = 0;
  m_fCurrentStateHits = ec->stageHits[0];
  m_uObjectFlags.boActive = 1;
  m_boDestroyMesh = ec->destroyMesh.resourceCrc != 0;
  if (HasAnimQueue())
    PlayAnimOfType(ec->stageAnims[0].attributeCRC, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE, kLoopFlags, -1, kAnimBlend,
                   1.0f, 0.0f);
  // Update holds the object here until its resources are in memory, and only then sets the first
  // mesh.
  m_eObjectState = EOBJECTSTATE_INITIALISE;
  // The total over the stages is the base for the percentage text: stages of 3, 2 and 5 hits give
  // 10.
  m_fMaxHits = 0.0f;
  for (unsigned int s = 0; s < m_unReactiveStages; ++s) m_fMaxHits += ec->stageHits[s];
  m_fHitsLeft = m_fMaxHits;
}

void CPropReactiveObject::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) {
  CPropGameObject::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  RegisterOwnResourceClient(worldPtr, globalCRC, localCRC);
}

void CPropReactiveObject::UnregisterResourceClients() {
  // Undone in the reverse order of registration.
  UnregisterOwnResourceClient();
  CPropGameObject::UnregisterResourceClients();
}

int CPropReactiveObject::Load(_TBPackageIndex* pakIndex) {
  if (!CPropGameObject::Load(pakIndex)) return 0;
  m_boResourcesLoaded = 1;
  // The texture must not run by time, because its frame shows the damage and is set in
  // RenderSwaying.
  if (actorResource) actorResource->textureAnimSpeed = 0.0f;
  return 1;
}

// --- Hits ----------------------------------------------------------------------------------------

int CPropReactiveObject::Hit(EPSEHitType hitType, CPropBase*, float* force, float*, float damage) {
  CECReactiveObject* ec = m_pxEntityInfo;
  // The type bits count from the top: type 0 tests 0x80000000 and type 3 tests 0x10000000. The
  // range test comes first because a shift by a negative amount or by more than 31 is undefined.
  if (!ec || (int)hitType < 0 || (int)hitType > 31 || !(ec->hitType.allBits & (1u << (31 - (int)hitType))) ||
      !m_uObjectFlags.boActive)
    return 0;
  // The damage is applied in Update, not here. One hit is held at a time, so another one before
  // that Update overwrites the stored damage.
  m_uObjectFlags.m_boHit = 1;
  m_fLastHitDamage = damage;
  if (ec->swayOnContact && force) {
    // The direction is flattened onto the ground plane and scaled to length 1. A purely vertical
    // force leaves it at zero and the object does not lean from the hit.
    float x = force[0], z = force[2];
    const float len = sqrtf(x * x + z * z);
    if (len > 0.0f) x /= len, z /= len;
    m_vHitDirection[0] = x, m_vHitDirection[1] = 0.0f, m_vHitDirection[2] = z;
  }
  if (ec->classEnum == EFENTITYCLASSID_REACTIVE_OBJECT_BOSS_FLASHER ||
      ec->HasParentClass(EFENTITYCLASSID_REACTIVE_OBJECT_BOSS_FLASHER))
    if (auto* flasher = dynamic_cast<CECReactiveObjectBossFlasher*>(ec)) {
      if (auto* boss = dynamic_cast<CPropGiantNimbrelBoss*>(flasher->boss.Node())) boss->FlashRed();
    }
  return 1;
}

// --- The frame -----------------------------------------------------------------------------------

void CPropReactiveObject::Update() {
  CPropGameObject::Update();
  CECReactiveObject* ec = m_pxEntityInfo;
  if (!ec || !m_uObjectFlags.boActive) return;
  // A hit accepted while waiting stays flagged and is taken on the first active frame.
  if (m_eObjectState == EOBJECTSTATE_INITIALISE) {
    if (m_boResourcesLoaded && ActorInMemory()) {
      InitStage();
      m_eObjectState = EOBJECTSTATE_ACTIVE;
    }
    return;
  }
  if (m_eObjectState != EOBJECTSTATE_ACTIVE) return;
  if (m_uObjectFlags.m_boHit) {
    TakeHit(ec);
    if (m_eCurrentState == EREACTIVEOBJECTSTATE_DESTRUCTION) return;  // the end follows next frame
  } else if (ec->restoresHits && m_timeTillRegainHit > 0.0f) {
    // Counts down only in frames without a hit. RestoreHits sets the timer again as long as there
    // was something to restore; once the first stage is full it does not, and the timer stays at
    // or below 0 and ends the process.
    m_timeTillRegainHit -= CFSystem::deltaTSeconds;
    if (m_timeTillRegainHit <= 0.0f) {
      RestoreHits();
      InitStage();
    }
  }
  // Runs once, because clearing boActive at the end stops both later updates and later hits.
  if (m_uObjectFlags.m_boDestroyed) {
    m_eCurrentState = EREACTIVEOBJECTSTATE_POST_DESTRUCTION;
    if (HasAnimQueue() && ec->postDestroyAnim.attributeCRC)
      PlayAnimOfType(ec->postDestroyAnim.attributeCRC, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, kLoopFlags, -1, kAnimBlend,
                     1.0f, 0.0f);
    else
      CanDestroy();
    m_uObjectFlags.boActive = 0;
  }
  if (m_fHitEffectDelay > 0.0f) m_fHitEffectDelay -= CFSystem::deltaTSeconds;
  // Each hit winds this back to kSwayHitMemory. When it runs out the recent hits are forgotten, so
  // spaced-out hits do not build up power.
  m_fSwayHitResetTimer -= CFSystem::deltaTSeconds;
  if (m_fSwayHitResetTimer <= 0.0f) m_fHitCount = m_fSwayHitResetTimer = 0.0f;
}

void CPropReactiveObject::TakeHit(CECReactiveObject* ec) {
  const bool sways = ec->swayOnContact && m_fSwayHitMax > 0.0f;
  // While the period is still the full swayTime a new hit only changes the power, so the swing is
  // not thrown back to its start. Once UserFunction3 has shortened the period, a hit starts it
  // again at full length and strength.
  if (sways && m_fSwayTimerMax != ec->swayTime) {
    m_fSwayTimer = m_fSwayTimerMax = ec->swayTime;
    m_uObjectFlags.boSwaying = 1;
    m_uObjectFlags.boStopSwaying = 0;
    m_fSwayBoundingFactor = ec->swayFactor;
  }
  const float damage = m_fLastHitDamage;
  m_uObjectFlags.m_boHit = 0;
  m_fCurrentStateHits -= damage;
  m_timeTillRegainHit = ec->timeBeforeHitRestores;
  m_fHitsLeft -= damage;
  if (m_fHitsLeft < 0.0f) m_fHitsLeft = 0.0f;
  m_fHitCount += damage;
  // An object whose swayMaxHits is 0 has no sway and no hit effect (the ratios below divide by it).
  if (m_fSwayHitMax > 0.0f) {
    // The effect needs at least half of swayMaxHits in recent damage: with 4, two hits of 1 in
    // quick succession start it. After that it is locked out for a while.
    if (m_fHitEffectDelay <= 0.0f && m_fHitCount >= 0.5f * m_fSwayHitMax && ec->hitEffect.Node() &&
        g_globalData.m_pxEffectManager) {
      g_globalData.m_pxEffectManager->StartEffect(ec->hitEffect.Node(), transform->position, transform->orientation, this,
                                                  1, 1, 1, 1);
      m_fHitEffectDelay = kHitEffectLockOut;
    }
    // Limiting the count keeps the power at 1 or below; 3 recent hits of 4 give 0.75.
    if (m_fHitCount > m_fSwayHitMax) m_fHitCount = m_fSwayHitMax;
    m_fSwayHitResetTimer = kSwayHitMemory;
    m_fSwayPower = m_fHitCount / m_fSwayHitMax;
  } else {
    m_fHitCount = 0.0f;
    m_fSwayPower = 0.0f;
  }
  bool changed = false;
  // Damage beyond the current stage carries over, so one hit can cross several. With stages of 3,
  // 2 and 5, a hit of 6 on a fresh object leaves -3, then 2 - 3 = -1, then 5 - 1 = 4 in the third
  // stage. A stage with 0 hits is passed straight through.
  while (m_fCurrentStateHits <= 0.0f) {
    const float overflow = m_fCurrentStateHits;
    ++m_unCurrentStage;
    changed = true;
    if (m_unCurrentStage >= m_unReactiveStages) {
      // Leaves at once, because the text, texture and animation steps below are meant for a living
      // stage.
      Destruct(ec);
      return;
    }
    UpdateNextState();
    m_fCurrentStateHits = GetCurrentStateHitCounts(m_eCurrentState) + overflow;
  }
  // Once after the loop, so skipped stages load no mesh, and before StepTextureFrame, whose
  // thresholds it works out afresh.
  if (changed) InitStage();
  ShowHitsText(ec);
  StepTextureFrame();
  PlayStageAnims(1);
}

void CPropReactiveObject::UpdateNextState() {
  // The stage number can reach the maximum itself, which would be past the end of the stage
  // arrays.
  const unsigned int stage = m_unCurrentStage < REACTIVE_OBJECT_MAX_STAGES ? m_unCurrentStage : REACTIVE_OBJECT_MAX_STAGES - 1;
  m_eCurrentState = (EReactiveObjectState)stage;
}

void CPropReactiveObject::Destruct(CECReactiveObject* ec) {
  m_eCurrentState = EREACTIVEOBJECTSTATE_DESTRUCTION;
  if (HasAnimQueue())
    PlayAnimOfType(ec->destroyAnim.attributeCRC, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  ExcludeFromSimulation(ec->removeCollisionWhenDestroyed ? 1 : 0);
  // Update reads this flag on the next frame and moves on to the post-destruction state.
  m_uObjectFlags.m_boDestroyed = 1;
  frExecCompleteActionList(ec->destroyActions);
  RemoveText();
  if (m_boDestroyMesh) SetupDestroyMesh();
}

void CPropReactiveObject::RemoveText() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (m_pxMessageString && level && level->m_pxMessageManager)
    level->m_pxMessageManager->RemoveMessage(crc, m_pxMessageString);
  // Dropped even when no manager is there to remove the message, so the next text starts without
  // an old pointer.
  m_pxMessageString = nullptr;
}

// Expands the 16-bit text by hand and accepts only %% and a single %d: "%d%%" with 45 gives "45%".
// The buffer must hold kTextChars units; longer text is cut and still terminated. On a return of 0
// it holds an empty string.
int ReactiveFormatCount(unsigned short* out, const char* key, int value) {
  out[0] = 0;
  const unsigned short* format = g_globalData.GetStringByCRC(bkStringCRC(key, 0), 0, 0);
  if (!format) return 0;
  char digits[16];
  snprintf(digits, sizeof digits, "%d", value);
  int n = 0, conversions = 0;
  for (const unsigned short* p = format; *p; ++p) {
    if (*p == '%') {
      if (p[1] == '%') {
        if (n < kTextChars - 1) out[n++] = '%';
        ++p;
        continue;
      }
      // A lone % at the end is followed by the terminator and is refused here as well, so the loop
      // never steps over the end of the text.
      if (p[1] != 'd' || ++conversions > 1) {
        bkPrintf("ReactiveFormatCount: the text of \"%s\" holds a conversion other than one %%d; it is not shown\n", key);
        out[0] = 0;
        return 0;
      }
      for (const char* d = digits; *d && n < kTextChars - 1; ++d) out[n++] = (unsigned short)*d;
      ++p;
      continue;
    }
    if (n < kTextChars - 1) out[n++] = *p;
  }
  out[n] = 0;
  return 1;
}

void CPropReactiveObject::ShowHitsText(CECReactiveObject* ec) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CMessageManager* messages = level ? level->m_pxMessageManager : nullptr;
  if (!ec->showRemainingHits || !messages) return;
  unsigned short text[kTextChars];
  int ok;
  // The percentage covers the hits left over all stages, while the plain count below covers the
  // current stage only. With 3 of 10 left it shows 30. The fraction is cut off, so anything under
  // one percent takes the text away.
  if (ec->showAsPercent) {
    const int percent = m_fMaxHits > 0.0f ? (int)(100.0f * m_fHitsLeft / m_fMaxHits) : 0;
    if (percent <= 0) {
      RemoveText();
      return;
    }
    ok = ReactiveFormatCount(text, "FLOATING_HIT_REMAINING_PERCENT", percent);
  } else if (m_fCurrentStateHits > 1.0f) {
    ok = ReactiveFormatCount(text, "FLOATING_HIT_REMAINING_PLURAL", (int)m_fCurrentStateHits);
  } else {
    ok = ReactiveFormatCount(text, "FLOATING_HIT_REMAINING_SINGULAR", (int)m_fCurrentStateHits);
  }
  if (!ok) return;
  float start[3] = {nextTransform->position[0], nextTransform->position[1], nextTransform->position[2]};
  float offset[3] = {ec->hitsMessageOffset[0], ec->hitsMessageOffset[1], ec->hitsMessageOffset[2]};
  // The object's crc and the message from last time go along, so that a new hit replaces its own
  // text.
  m_pxMessageString = messages->AddOverideMessage(text, kTextSeconds, &start, &offset, crc, m_pxMessageString);
}

// Moves on by one frame at most per call, when the hits have dropped a full m_fFrameChange below
// the last change. With 6 hits and 3 frames the step is 2, so the second frame comes at 4 hits
// left.
void CPropReactiveObject::StepTextureFrame() {
  if (!m_uObjectFlags.boAnimatedTexture || !m_unFrameCount ||
      m_fCurrentStateHits > m_fLastFrameChange - m_fFrameChange)
    return;
  m_fLastFrameChange -= m_fFrameChange;
  --m_unFrameCount;
  ++m_unCurrentTextureFrame;
  // On the last frame the remaining steps are set to 0, which stops further changes.
  if (m_unTextureNoofFrames && m_unCurrentTextureFrame >= m_unTextureNoofFrames - 1) {
    m_unCurrentTextureFrame = m_unTextureNoofFrames - 1;
    m_unFrameCount = 0;
  }
}

void CPropReactiveObject::PlayStageAnims(int boHitAnim) {
  if (!HasAnimQueue()) return;
  const unsigned int hit = GetCurrentStateAnimCRC(0), idle = GetCurrentStateAnimCRC(1);
  // Leaving before the flush lets the current loop run on when the stage has no hit animation.
  if (boHitAnim && !hit) return;
  // Old entries go first, so the hit animation starts now and the stage's loop is queued behind
  // it.
  AnimatingActor()->FlushAnims();
  if (boHitAnim)
    PlayAnimOfType(hit, EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE, 0, -1, kAnimBlend, 1.0f, 0.0f);
  if (idle)
    PlayAnimOfType(idle, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_TYPE, kLoopFlags, -1, kAnimBlend, 1.0f, 0.0f);
}

void CPropReactiveObject::RestoreHits() {
  CECReactiveObject* ec = m_pxEntityInfo;
  if (!ec) return;
  // A full stage steps back to the one before it, which starts at 0 hits and then fills by one per
  // interval. With stages of 3 and 2 and 1 hit left in the second, the calls give 2, then the
  // first stage at 0, 1, 2 and 3.
  if (m_fCurrentStateHits >= GetCurrentStateHitCounts(m_eCurrentState)) {
    if (m_unCurrentStage == 0) return;
    --m_unCurrentStage;
    UpdateNextState();
    m_fCurrentStateHits = 0.0f;
    m_timeTillRegainHit = ec->timeBeforeHitRestores;
    PlayStageAnims(0);
    return;
  }
  m_fCurrentStateHits += 1.0f;
  m_timeTillRegainHit = ec->timeBeforeHitRestores;
}

// --- Meshes and texture frames -------------------------------------------------------------------

void CPropReactiveObject::InitStage() {
  if (!actorResource) return;
  const unsigned int mesh = GetCurrentStateMeshCRC();
  // A stage without a mesh of its own keeps the mesh that is showing, with no damage frames.
  if (!ActorInMemory() || !mesh) {
    m_uObjectFlags.boAnimatedTexture = 0;
    return;
  }
  actorResource->SetMesh(mesh, 0, 0);
  _TBActorInstance* instance = actorResource->actorInstance;
  _TBTexture* texture = instance && instance->actor ? g_globalData.GetFirstActorTexture(instance->actor) : nullptr;
  // A texture that states 0 frames counts as one; no texture at all gives 0.
  m_unTextureNoofFrames = texture ? (texture->noofFrames ? texture->noofFrames : 1) : 0;
  const float h = GetCurrentStateHitCounts(m_eCurrentState);
  m_uObjectFlags.boAnimatedTexture = m_unTextureNoofFrames > 1 && h > 1.0f;
  if (!m_uObjectFlags.boAnimatedTexture) return;
  m_fFrameChange = h / (float)m_unTextureNoofFrames;
  m_unFrameCount = m_unTextureNoofFrames - 1;
  // Works out the frame from the hits already lost, so it is right in the middle of a stage too.
  // With 6 hits, 4 frames and 2.5 hits left the step is 1.5 and n is 2; one step remains, the last
  // change is put at 3, and the next comes at 1.5. With no hits left n would be 4 and is held at
  // 3.
  unsigned int n = (unsigned int)((h - m_fCurrentStateHits) / m_fFrameChange);
  if (n > m_unFrameCount) n = m_unFrameCount;
  m_unFrameCount -= n;
  m_unCurrentTextureFrame = n;
  m_fLastFrameChange = h - (float)n * m_fFrameChange;
}

void CPropReactiveObject::SetupDestroyMesh() {
  CECReactiveObject* ec = m_pxEntityInfo;
  if (!ec || !ActorInMemory()) return;
  actorResource->SetMesh(ec->destroyMesh.resourceCrc, 0, 0);
  // Keeps RenderSwaying from forcing a frame of the stage's texture onto the destroyed mesh.
  m_uObjectFlags.boAnimatedTexture = 0;
}

void CPropReactiveObject::CanDestroy() {}

// --- Sway ----------------------------------------------------------------------------------------

_TBActorInstance* CPropReactiveObject::GetObjectMatrix() { return actorResource ? actorResource->actorInstance : nullptr; }

void CPropReactiveObject::PostUpdate() {
  CPropGameObject::PostUpdate();
  CECReactiveObject* ec = m_pxEntityInfo;
  if (!ec || !ec->swayOnContact || !m_uObjectFlags.boSwaying || !transform || !nextTransform) return;
  // The distance between the two transforms is this frame's movement, which UserFunction3
  // subtracts so that the object trails behind as it moves.
  for (int k = 0; k < 3; ++k) m_vMovementLastFrame[k] = nextTransform->position[k] - transform->position[k];
}

int CPropReactiveObject::UserFunction3(void*) {
  CECReactiveObject* ec = m_pxEntityInfo;
  _TBActorInstance* instance = GetObjectMatrix();
  if (!ec || !ec->swayOnContact || !m_uObjectFlags.boSwaying || !instance || !transform || m_fSwayTimerMax <= 0.0f)
    return 0;
  TBMatrix world, worldNoScale;
  transform->GetMatrix(world);
  const bool noScale = !(instance->flags & 0x1000);
  if (noScale) transform->GetMatrixNoScale(worldNoScale);
  // The fallback to 1 protects the division by the radius further down.
  const float radius = m_fHorizontalBoundingRadius > 0.0f ? m_fHorizontalBoundingRadius : 1.0f;
  // Over one period the angle runs from 0 to 270 degrees: the lean starts fully along the hit, is
  // upright after a third, fully the other way after two thirds and upright again at the end.
  const float s = cosf((1.0f - m_fSwayTimer / m_fSwayTimerMax) * 3.0f * (float)M_PI / 2.0f) * radius *
                  m_fSwayBoundingFactor * m_fSwayPower;
  float target[4] = {m_vHitDirection[0] * s, 0.0f, m_vHitDirection[2] * s, 1.0f};
  if (m_fSwayTimer <= 0.0f) m_uObjectFlags.boStopSwaying = !m_uObjectFlags.boStopSwaying;
  if (movingTransform)
    for (int k = 0; k < 3; ++k) target[k] -= m_vMovementLastFrame[k];
  for (int k = 0; k < 3; ++k) target[k] /= radius;
  const float len = sqrtf(target[0] * target[0] + target[1] * target[1] + target[2] * target[2]);
  // A limit of 1 means at most one unit sideways per unit of height, a lean of 45 degrees.
  if (len > 1.0f)
    for (int k = 0; k < 3; ++k) target[k] /= len;
  TBMatrix inverse;
  // The shear below works in the object's own axes, so the world-space lean is turned into them
  // first.
  bmVanillaQuatInvToMatrix33(inverse, transform->orientation);
  float local[4];
  bmVanillaMatMultiply33Vector2(local, inverse, target);
  // Easing hides the jump when a new period starts again at full lean.
  for (int k = 0; k < 3; ++k) m_vCurrentSway[k] += (local[k] - m_vCurrentSway[k]) * kSwayEase;
  TBMatrix shear;
  bmVanillaMatTranslate(shear, 0.0f, 0.0f, 0.0f);
  // X and Z grow with the local height, so points at height 0 stay where they are and the top
  // leans.
  shear[1][0] = m_vCurrentSway[0];
  shear[1][2] = m_vCurrentSway[2];
  bmVanillaMatMultiplyUnaligned44(instance->objectToWorld, world, shear);
  if (noScale) bmVanillaMatMultiplyUnaligned44(instance->objectToWorldNoScale, worldNoScale, shear);
  instance->flags &= (u16)~0x0002u;
  m_fSwayTimer -= CFSystem::deltaTSeconds;
  if (m_fSwayTimer <= 0.0f) {
    // The strength drops only when a period runs out, and the next period shortens with it: from a
    // factor of 1, a reduction of 0.2 at one sixtieth gives 0.85, so a swing of 2 seconds is
    // followed by one of 1.7. The test for a swayFactor of 0 also protects the division below.
    m_fSwayBoundingFactor -= 0.75f * ec->swayTimeReduction * CFSystem::deltaT60ths;
    if (m_fSwayBoundingFactor <= 0.0f || ec->swayFactor <= 0.0f) {
      m_fSwayBoundingFactor = m_fSwayTimer = 0.0f;
      m_uObjectFlags.boSwaying = 0;
    } else {
      m_fSwayTimer = m_fSwayTimerMax = ec->swayTime * m_fSwayBoundingFactor / ec->swayFactor;
    }
  }
  return 0;
}

void CPropReactiveObject::RenderSwaying(TFRoomViewInfo* roomView, bool foreground) {
  if (m_uObjectFlags.boSwaying && actorResource && actorResource->actorFlags.hidden) return;
  // Set right before drawing, since both render passes come through here.
  if (m_uObjectFlags.boAnimatedTexture && actorResource) actorResource->textureFixedFrame = (short)m_unCurrentTextureFrame;
  if (foreground)
    CPropGameObject::Render_Foreground(roomView);
  else
    CPropGameObject::Render_Midground(roomView);
}

void CPropReactiveObject::Render_Midground(TFRoomViewInfo* roomView) { RenderSwaying(roomView, false); }
void CPropReactiveObject::Render_Foreground(TFRoomViewInfo* roomView) { RenderSwaying(roomView, true); }

// --- Snapshot record -----------------------------------------------------------------------------

int CPropReactiveObject::UserFunction1(void*) {
  // The order of these writes is the record's format. UserFunction2 must read the same fields in
  // the same order, and kReactiveRecordWords must follow any change.
  char** c = g_ppSaveDataPos;
  SaveGraphicStatus(nullptr);
  UtilWriteUint32(c, m_unCurrentStage);
  UtilWriteFloat(c, m_fCurrentStateHits);
  UtilWriteInt(c, m_eCurrentState);
  UtilWriteInt(c, m_eObjectState);
  UtilWriteFloat(c, m_timeTillRegainHit);
  UtilWriteFloat(c, m_timeTillHitAgain);
  UtilWriteFloat(c, m_fLastHitDamage);
  UtilWriteFloat(c, m_fFrameChange);
  UtilWriteFloat(c, m_fLastFrameChange);
  UtilWriteFloat(c, m_fHitCount);
  UtilWriteFloat(c, m_fHitsLeft);
  UtilWriteUint32(c, m_unFrameCount);
  UtilWriteUint32(c, m_unTextureNoofFrames);
  UtilWriteUint32(c, m_unCurrentTextureFrame);
  UtilWriteUint32(c, m_uObjectFlags.unAllFlags);
  // The mesh in use is stored because InitStage can't find it again after destruction, when no
  // stage mesh applies.
  UtilWriteUint32(c, actorResource ? actorResource->actorCRCs[0] : 0u);
  return 0;
}

int CPropReactiveObject::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!LoadGraphicStatus(nullptr)) return 0;
  if (!UtilSaveDataFits(c, 4 * kReactiveRecordWords, true)) {
    bkPrintf("CPropReactiveObject::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  // Everything is read into locals and checked before it is stored, so a refused record leaves the
  // stage, hits and flags as they were.
  unsigned int stage = 0, frameCount = 0, frames = 0, frame = 0, flags = 0, mesh = 0;
  int state = 0, objectState = 0;
  float hits = 0, regain = 0, again = 0, damage = 0, change = 0, lastChange = 0, count = 0, left = 0;
  UtilReadUint32(c, &stage);
  UtilReadFloat(c, &hits);
  UtilReadInt(c, &state);
  UtilReadInt(c, &objectState);
  UtilReadFloat(c, &regain);
  UtilReadFloat(c, &again);
  UtilReadFloat(c, &damage);
  UtilReadFloat(c, &change);
  UtilReadFloat(c, &lastChange);
  UtilReadFloat(c, &count);
  UtilReadFloat(c, &left);
  UtilReadUint32(c, &frameCount);
  UtilReadUint32(c, &frames);
  UtilReadUint32(c, &frame);
  UtilReadUint32(c, &flags);
  UtilReadUint32(c, &mesh);
  // A stage equal to the maximum is valid, as an object destroyed after its last stage stands
  // there. The frame is checked only when there are frames.
  if (stage > REACTIVE_OBJECT_MAX_STAGES || state < 0 || state >= EREACTIVEOBJECTSTATE_NOOF || objectState < 0 ||
      objectState >= EOBJECTSTATE_NOOF || (frames && frame >= frames)) {
    bkPrintf("CPropReactiveObject::UserFunction2: node %08x: stage %u, state %d, object state %d or texture frame %u of %u "
             "out of range; the record is not read\n",
             crc, stage, state, objectState, frame, frames);
    return 0;
  }
  m_unCurrentStage = stage;
  m_fCurrentStateHits = hits;
  m_eCurrentState = (EReactiveObjectState)state;
  m_eObjectState = (EObjectState)objectState;
  m_timeTillRegainHit = regain;
  m_timeTillHitAgain = again;
  m_fLastHitDamage = damage;
  m_fFrameChange = change;
  m_fLastFrameChange = lastChange;
  m_fHitCount = count;
  m_fHitsLeft = left;
  m_unFrameCount = frameCount;
  m_unTextureNoofFrames = frames;
  m_unCurrentTextureFrame = frame;
  m_uObjectFlags.unAllFlags = flags;
  // Needs the restored stage and hits, from which it works out the texture steps again.
  InitStage();
  const bool excluded = simObjectFlags.excludeFromSimulation;
  const bool destroyed = m_uObjectFlags.m_boDestroyed;
  // An object already out of the simulation though its record is not destroyed was taken out for
  // another reason, and stays out.
  if (!(excluded && !destroyed))
    ExcludeFromSimulation(destroyed && m_pxEntityInfo && m_pxEntityInfo->removeCollisionWhenDestroyed ? 1 : 0);
  // After InitStage, which would otherwise put the stage's mesh over the saved one.
  if (mesh && actorResource) actorResource->SetMesh(mesh, 0, 0);
  return 1;
}

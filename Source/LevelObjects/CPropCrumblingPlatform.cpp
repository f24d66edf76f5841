// The crumbling platform (see the header).
#include "CPropCrumblingPlatform.h"

#include <string.h>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"

// Takes a platform through resting, shaking, falling, waiting and rising, one step a frame from
// Update. StartCrumbling, set off by a contact or a butt bounce, arms a count-down; Update shakes
// the platform while it runs, then calls Drop, which starts the fall and, with a respawn time, the
// wait that Rise counts off. m_boStartCrumbling, m_boFalling and m_nRespawningState together hold
// the phase: state 0 means no respawn in progress, 1 the wait and 2 to 5 the climb. Heights and
// shake offsets are measured from the start transform, which the last fix-up pass stores.
const float CRUMBLING_PLATFORM_FALL_TIME = 3.0f;
const float CRUMBLING_PLATFORM_RESPAWN_DEPTH = 1000.0f;
// The rise from below: stage s (2 to 4) climbs at (12 - 2 s) x 0.3 a sixtieth until it is above
// start - 100 + 20 s; the last stage at 0.6 until it is back at the start.
static const float kRiseStageSpeedScale = 0.3f, kRiseStageDepth = 100.0f, kRiseStageStep = 20.0f;
static const float kRiseFinalSpeed = 0.6f, kRiseFirstSpeed = 3.0f;
static const int kLastRiseStage = 5;

CPropCrumblingPlatform::CPropCrumblingPlatform()
    : m_fCurrentCrumbleTime(0.0f),
      m_fStartCrumbleTime(0.0f),
      m_fFallTime(CRUMBLING_PLATFORM_FALL_TIME),
      m_boFalling(0),
      m_boStartCrumbling(0),
      m_fTimeToRespawn(0.0f),
      m_nRespawningState(0) {
  // The same four numbers serve as the origin with w = 1 and as the identity quaternion.
  const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  memcpy(m_vStartPosition, origin, sizeof origin);
  memcpy(m_qStartOrient, origin, sizeof origin);
  m_boDescendantControlsSound = 1;
}

CECCrumblingPlatform* CPropCrumblingPlatform::CrumblingInfo() const {
  return dynamic_cast<CECCrumblingPlatform*>(entityClass);
}

// Index 0 picks the first effect, any other index the second. Null comes back without a class, or
// when the node is unset or not an effect, so callers test the result.
CFWorldNodeEffect* CPropCrumblingPlatform::WarningEffect(int i) const {
  CECCrumblingPlatform* ec = CrumblingInfo();
  if (!ec) return nullptr;
  return dynamic_cast<CFWorldNodeEffect*>((i == 0 ? ec->warningEffect1 : ec->warningEffect2).nodePtr);
}

void CPropCrumblingPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECCrumblingPlatform* ec = CrumblingInfo()) m_fStartCrumbleTime = ec->crumbleTime;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (transform) {
    memcpy(m_vStartPosition, transform->position, sizeof(TBVector));
    memcpy(m_qStartOrient, transform->orientation, sizeof(TBQuaternion));
  }
  // Comes after the crumble time (first pass) and the start transform (just above) are stored,
  // because the respawn copies both into the live state.
  RespawnPlatform();
  for (int i = 0; i < 2; ++i)
    if (CFWorldNodeEffect* e = WarningEffect(i)) {
      e->SwitchOff();
      e->ShowNode(0);
      e->EnableNode(0);
    }
}

int CPropCrumblingPlatform::TempFlyingNodeReset(void*) {
  RespawnPlatform();
  return 1;
}

void CPropCrumblingPlatform::StartCrumbling() {
  m_boStartCrumbling = 1;
  m_fCurrentCrumbleTime = m_fStartCrumbleTime;
  StartSound();
  for (int i = 0; i < 2; ++i)
    if (CFWorldNodeEffect* e = WarningEffect(i)) {
      e->Reset();
      e->SwitchOn();
    }
}

// Leaves m_nRespawningState and m_fFallTime alone; Rise sets the next state itself after calling
// this.
void CPropCrumblingPlatform::RespawnPlatform() {
  TeleportToPoint(m_vStartPosition, m_qStartOrient, nullptr);
  m_boFalling = 0;
  m_fCurrentCrumbleTime = m_fStartCrumbleTime;
  nodeFlags.visible = 1;
  m_boStartCrumbling = 0;
  ExcludeFromSimulation(0);
  StopSound();
}

int CPropCrumblingPlatform::CheckContactWithBody(_TBBody* i_pxBody, CFTransform* i_pxTransform) {
  const int contact = CPropPlatform::CheckContactWithBody(i_pxBody, i_pxTransform);
  // Contacts during the wait or the climb are ignored. m_boStartCrumbling stays set through the
  // fall, so a falling platform does not start again either.
  if (contact && !m_boStartCrumbling && m_nRespawningState == 0) StartCrumbling();
  return contact;
}

int CPropCrumblingPlatform::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  if (hitType == EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE && !m_boStartCrumbling) StartCrumbling();
  return 0;
}

void CPropCrumblingPlatform::Drop() {
  ExcludeFromSimulation(1);
  m_boFalling = 1;
  CECCrumblingPlatform* ec = CrumblingInfo();
  const float respawn = ec ? ec->respawnTime : 0.0f;
  m_fTimeToRespawn = respawn;
  // Without a respawn time the state is 0, so Rise is not called and the platform stays gone.
  m_nRespawningState = respawn > 0.0f ? 1 : 0;
  for (int i = 0; i < 2; ++i)
    if (CFWorldNodeEffect* e = WarningEffect(i)) e->SwitchOff();
  // Takes out the last shake offset, so that the fall begins at the exact start position.
  PlaceAt(m_vStartPosition);
  SetTransformVelocity(0.0f, 0.0f, 0.0f);
  m_fFallTime = CRUMBLING_PLATFORM_FALL_TIME;
}

void CPropCrumblingPlatform::Shake() {
  float p[4];
  memcpy(p, m_vStartPosition, sizeof p);
  CECCrumblingPlatform* ec = CrumblingInfo();
  const float total = ec ? ec->crumbleTime : 0.0f, amplitude = ec ? ec->warningVibration : 0.0f;
  if (total != 0.0f && amplitude != 0.0f) {
    // The shake grows from nothing to full amplitude as the count-down ends.
    const float grow = amplitude * (total - m_fCurrentCrumbleTime) / total;
    // The offset is added to the stored start, not to the last position, so the shake does not
    // drift. With an amplitude of 4, a total of 2 s and 0.5 s left, grow is 4 x 1.5 / 2 = 3: a
    // random 0 gives -3 and 32767 gives +3.
    p[0] += ((float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f) * grow;
    p[2] += ((float)bmVanillaRand() * 2.0f / 32767.0f - 1.0f) * grow;
  }
  PlaceAt(p);
}

void CPropCrumblingPlatform::Rise() {
  const float H = m_vStartPosition[1], h = transform ? transform->position[1] : H;
  if (m_nRespawningState == 1) {
    m_fTimeToRespawn -= CFSystem::deltaTSeconds;
    if (m_fTimeToRespawn > 0.0f) return;
    m_fTimeToRespawn = 0.0f;
    // Has to precede the teleport below, since it places the platform at its start. It also shows
    // it, returns it to the simulation and ends a fall still running when the respawn time is
    // shorter than the fall time.
    RespawnPlatform();
    float below[4] = {nextTransform ? nextTransform->position[0] : m_vStartPosition[0],
                      H - CRUMBLING_PLATFORM_RESPAWN_DEPTH,
                      nextTransform ? nextTransform->position[2] : m_vStartPosition[2], 1.0f};
    TeleportToPoint(below, nullptr, nullptr);
    SetTransformVelocity(0.0f, kRiseFirstSpeed, 0.0f);
    m_nRespawningState = 2;
    return;
  }
  if (m_nRespawningState < kLastRiseStage) {
    const int s = m_nRespawningState;
    // Stage 2 climbs at (12 - 4) x 0.3 = 2.4 until above start - 60, stage 3 at 1.8 until start -
    // 40, stage 4 at 1.2 until start - 20. Stage 2 therefore covers most of the 1000 units.
    SetTransformVelocity(0.0f, (float)(12 - 2 * s) * kRiseStageSpeedScale, 0.0f);
    if (h > H - kRiseStageDepth + kRiseStageStep * (float)s) {
      SetTransformVelocity(0.0f, 0.0f, 0.0f);
      m_nRespawningState = s + 1;
    }
    return;
  }
  SetTransformVelocity(0.0f, kRiseFinalSpeed, 0.0f);
  if (h > H) {
    SetTransformVelocity(0.0f, 0.0f, 0.0f);
    m_nRespawningState = 0;
  }
}

void CPropCrumblingPlatform::Update() {
  CPropPlatform::Update();
  const float dt = CFSystem::deltaTSeconds;
  if (!m_boFalling && m_boStartCrumbling && m_fCurrentCrumbleTime > 0.0f) {
    m_fCurrentCrumbleTime -= dt;
    if (m_fCurrentCrumbleTime <= 0.0f)
      Drop();
    else
      Shake();
  }
  // Drop may have set m_boFalling just above, in which case gravity already acts in this frame.
  // Once m_fFallTime has run out the block is skipped, so the platform is hidden once although
  // m_boFalling stays set.
  if (m_boFalling && m_fFallTime > 0.0f) {
    if (float* v = MovingVelocity()) v[1] += g_globalData.m_fGravity * CFSystem::deltaT60ths;
    m_fFallTime -= dt;
    if (m_fFallTime <= 0.0f) {
      nodeFlags.visible = 0;
      StopSound();
    }
  }
  if (m_nRespawningState >= 1 && m_nRespawningState <= kLastRiseStage) Rise();
}

// --- Snapshot record -------------------------------------------------------------------------------

int CPropCrumblingPlatform::UserFunction1(void* i_pParms) {
  // c points at the shared save cursor, so these writes and those of the base class follow one
  // another. UserFunction2 has to read in the same order.
  char** c = g_ppSaveDataPos;
  UtilWriteInt(c, 0);
  UtilWriteFloat(c, m_fCurrentCrumbleTime);
  UtilWriteInt(c, m_boStartCrumbling);
  UtilWriteInt(c, m_boFalling);
  UtilWriteFloat(c, m_fTimeToRespawn);
  UtilWriteInt(c, m_nRespawningState);
  // A platform that respawns is saved as active, so that it comes back whatever it was doing.
  CECCrumblingPlatform* ec = CrumblingInfo();
  if (ec && ec->respawnTime > 0.0f) m_xPlatformFlags.boActive = 1;
  CPropPlatform::UserFunction1(i_pParms);
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A zero velocity is written when there is no moving transform, which keeps the record's layout
  // the same.
  UtilWriteShortVector(c, MovingVelocity() ? MovingVelocity() : zero, false);
  return 0;
}

int CPropCrumblingPlatform::UserFunction2(void* i_pParms) {
  char** c = g_ppSaveDataPos;
  // 24 bytes are the six 4-byte fields written ahead of the base record.
  if (!RecordFits(24, true, "CPropCrumblingPlatform", "")) return 0;
  int dropped = 0, crumbling = 0, falling = 0, respawning = 0;
  float crumbleTime = 0.0f, respawnTime = 0.0f;
  UtilReadInt(c, &dropped);
  UtilReadFloat(c, &crumbleTime);
  UtilReadInt(c, &crumbling);
  UtilReadInt(c, &falling);
  UtilReadFloat(c, &respawnTime);
  UtilReadInt(c, &respawning);
  // Checked before a member is assigned, so a bad state leaves the platform's own fields as they
  // were.
  if (respawning < 0 || respawning > kLastRiseStage) {
    bkPrintf("CPropCrumblingPlatform::UserFunction2: node %08x: respawning state %d out of range; the record is not "
             "read\n",
             crc, respawning);
    return 0;
  }
  m_fCurrentCrumbleTime = crumbleTime;
  m_boStartCrumbling = crumbling ? 1 : 0;
  m_boFalling = falling ? 1 : 0;
  m_fTimeToRespawn = respawnTime;
  m_nRespawningState = respawning;
  if (!CPropPlatform::UserFunction2(i_pParms)) return 0;
  if (!RecordFits(8, false, "CPropCrumblingPlatform", "velocity")) return 0;
  float v[4];
  UtilReadShortVector(c, v, false);
  if (float* moving = MovingVelocity()) memcpy(moving, v, sizeof v);
  return 1;
}

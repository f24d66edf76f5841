/*
 * Runs an enemy that swells a bubble while following the player, then bursts and hits what lies
 * within the blast radius. ChangeToAttack replaces the patrolling attack with the inflate state,
 * which burns the fuse and follows the player; the end of the fuse or a suitable hit leads to the
 * explode state, which bursts once and takes the enemy out of play. The bubble has two sizes: the
 * inflate state steadily raises m_fKaboomScale, and Inflate copies it into the drawn size and
 * starts a wobble. Render_Foreground fades that wobble and draws the bubble at the actor's
 * "bubble" node.
 */
#include "CPropBurstingEnemy.h"

#include <string.h>

#include "Effects/Graphics.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CNavMeshBase.h"
#include "bActor/actorInstance.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bKernel/crc.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/fAttributeTypes.h"

const float BURSTING_ENEMY_FUSE_TIME = 4.0f;
const float BURSTING_ENEMY_MAX_BUBBLE_SIZE = 150.0f;
const float BURSTING_ENEMY_EXPLOSION_RADIUS = 300.0f;
const float BURSTING_ENEMY_WOBBLE_SIZE = 10.0f;
const float BURSTING_ENEMY_WOBBLE_DECAY = 0.25f;
/// The wobble's phase advances this much per second.
static const float BURSTING_ENEMY_WOBBLE_SPEED = 10.0f;
/// Inflating, it follows the player: it stops within the first distance and sets off beyond the second.
static const float BURSTING_ENEMY_STOP_DISTANCE = 250.0f;
static const float BURSTING_ENEMY_FOLLOW_DISTANCE = 350.0f;
/// The push of the burst's hit, and how many collisions the burst looks at.
static const float BURSTING_ENEMY_EXPLOSION_FORCE = 400.0f;
static const unsigned int BURSTING_ENEMY_EXPLOSION_MAX_HITS = 32, BURSTING_ENEMY_EXPLOSION_MAX_PER_BODY = 8;
static const float BURSTING_ENEMY_TURN_SPEED = 0.1f;

// Entries 1 and 2 share the "run" clip, and the null entry becomes CRC 0. The inherited states
// index this table with their own enum, so the order matters to them as well.
static const char* const kBurstingAnims[EBURSTING_ENEMY_ANIM_BURSTING_NOOF] = {
    "breathe", "run", "run", "attack", "hit", "hitbig", nullptr, "inflate", "inflate_start", "unibreathe"};

CPropBurstingEnemy::CPropBurstingEnemy()
    : m_boShowBubble(0),
      m_fFuseTimer(0.0f),
      m_fCurrentBubbleSize(0.0f),
      m_fBubbleWobbleOffset(0.0f),
      m_fBubbleWobbleSize(0.0f),
      m_pxExplodanode(nullptr),
      m_pxBurstingStates(nullptr),
      m_pxExplodeEffect(nullptr) {
  // Keeps this enemy off the attack list; its own ChangeToAttack decides when it starts to
  // inflate.
  m_boExcludeFromList = 1;
  // The bubble is drawn, and its wobble advanced, in Render_Foreground, so the enemy asks for that
  // call.
  pollFlags.renderForeground = 1;
}

CPropBurstingEnemy::~CPropBurstingEnemy() {
  if (m_pxBurstingStates) {
    Util_CState* s = m_xStateSystem.m_currentState;
    // Both states are about to be deleted, so the machine lets go of them here, before the base
    // destructors run.
    if (s == &m_pxBurstingStates->xExplode || s == &m_pxBurstingStates->xInflate) m_xStateSystem.ClearState();
    m_xStateSystem.m_nextState = nullptr;
  }
  delete m_pxBurstingStates;
}

void CPropBurstingEnemy::CreateAnimLookups() {
  if (!m_pnEnemyAnimCRCs) m_pnEnemyAnimCRCs = new ("File", 0, 0x1001) unsigned int[EBURSTING_ENEMY_ANIM_BURSTING_NOOF];
  for (int i = 0; i < EBURSTING_ENEMY_ANIM_BURSTING_NOOF; ++i)
    m_pnEnemyAnimCRCs[i] = kBurstingAnims[i] ? bkStringCRC(kBurstingAnims[i], 0) : 0u;
}

void CPropBurstingEnemy::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPatrollingEnemy::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The effect is a child node of this enemy. The cast gives null when there is none, and Explode
  // then bursts without particles.
  if (i_nFixupPass == fFirstFixupPassNumber)
    m_pxExplodeEffect = dynamic_cast<CFWorldNodeParticleSystem*>(
        FindChildNodeOfECType(this, EFENTITYCLASSID_DEFAULTPARTICLESYSTEM));
  if (i_nFixupPass != fLastFixupPassNumber || m_pxBurstingStates) return;
  m_pxBurstingStates = new ("File", 0, 0x1001) CBurstingEnemyStates();
  m_pxBurstingStates->xExplode.Setup("Kabooooooom!", &m_xStateSystem);
  m_pxBurstingStates->xInflate.Setup("Inflate", &m_xStateSystem);
}

void CPropBurstingEnemy::Update() {
  // The bubble node is looked up here because it needs the actor instance. The search repeats on
  // each update until it succeeds; an actor without a "bubble" node shows no bubble, though its
  // fuse burns all the same.
  CPropPatrollingEnemy::Update();
  if (!m_pxExplodanode && actorResource && actorResource->actorInstance)
    m_pxExplodanode = baFindNodeByCRC(actorResource->actorInstance->rootNodeInstance, bkStringCRC("bubble", 0));
}

void CPropBurstingEnemy::PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) {
  if (i_nEnumElement >= EBURSTING_ENEMY_ANIM_BURSTING_NOOF) return;
  CPropPlatformEnemy::PlayAnimByEnum(i_nEnumElement, i_eLoopStyle);
}

float CPropBurstingEnemy::GetTurnSpeed() { return BURSTING_ENEMY_TURN_SPEED; }

int CPropBurstingEnemy::ChangeToAttack(int boForceAttackState) {
  // An enemy tied to an active bounding mesh starts only when the player is inside it, unless the
  // attack is forced.
  if (!boForceAttackState && m_xBoundingMesh.m_boActive && m_xBoundingMesh.m_pxBoundingNavMesh &&
      !m_xBoundingMesh.m_pxBoundingNavMesh->m_boPlayerInBounds)
    return 0;
  // m_boShowBubble also serves as the mark of an attack under way, so a second call cannot restart
  // the fuse. Explode clears it, and from then on m_boDefeated blocks the call.
  if (m_boShowBubble || m_boDefeated || !m_pxBurstingStates) return 0;
  m_boShowBubble = 1;
  m_fCurrentBubbleSize = 0.0f;
  m_fBubbleWobbleSize = 0.0f;
  m_fBubbleWobbleOffset = 0.0f;
  m_xStateSystem.ChangeToState(&m_pxBurstingStates->xInflate);
  return 1;
}

int CPropBurstingEnemy::Hit(EPSEHitType hitType, CPropBase*, float*, float*, float) {
  // The range test relies on the order of the enum: a hit type added between melee and driving
  // would burst the enemy too. Health is not touched, as one such hit is enough.
  const bool bursts = (hitType >= EPSEHIT_TYPE_PLAYER_MELEE && hitType <= EPSEHIT_TYPE_PLAYER_DRIVING) ||
                      hitType == EPSEHIT_TYPE_ENEMY_EXPLOSION;
  // Only the state is changed; the burst itself comes from that state's Update. Bursting enemies
  // caught in each other's blast therefore go off in turn instead of nesting their Explode calls.
  if (bursts && m_pxBurstingStates) m_xStateSystem.ChangeToState(&m_pxBurstingStates->xExplode);
  return 0;
}

// Makes the drawn bubble jump to the size the fuse has reached and starts a fresh wobble of 10
// from phase zero. Two seconds into the fuse the bubble jumps to 75.
void CPropBurstingEnemy::Inflate() {
  m_fCurrentBubbleSize = m_pxBurstingStates ? m_pxBurstingStates->xInflate.m_fKaboomScale : 0.0f;
  m_fBubbleWobbleSize = BURSTING_ENEMY_WOBBLE_SIZE;
  m_fBubbleWobbleOffset = 0.0f;
}

void CPropBurstingEnemy::Explode() {
  if (m_pxExplodeEffect && transform) {
    // The previous, current and next positions are all moved to the enemy before the effect
    // restarts, so none still holds the place where it was last.
    memcpy(m_pxExplodeEffect->previousPosition, transform->position, sizeof(TBVector));
    m_pxExplodeEffect->SwitchOff();
    if (m_pxExplodeEffect->transform) memcpy(m_pxExplodeEffect->transform->position, transform->position, sizeof(TBVector));
    if (m_pxExplodeEffect->nextTransform)
      memcpy(m_pxExplodeEffect->nextTransform->position, transform->position, sizeof(TBVector));
    m_pxExplodeEffect->SetFlag(FEFFECTFLAG_RESTART, 0);
    m_pxExplodeEffect->SwitchOn();
  }
  // Cleared before the early return below, so the bubble vanishes even when there is no level to
  // trace in.
  m_boShowBubble = 0;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !transform) return;
  USweptVolumeData volume;
  memset(&volume, 0, sizeof volume);
  memcpy(volume.sphere.centre, transform->position, sizeof(TBVector));
  volume.sphere.radius = BURSTING_ENEMY_EXPLOSION_RADIUS;
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CSweptVolumeCollisioninfo hits[BURSTING_ENEMY_EXPLOSION_MAX_HITS];
  const unsigned int n =
      level->TraceVolumeIntoWorld(EBBODY_SPHERE, &volume, still, hits, BURSTING_ENEMY_EXPLOSION_MAX_HITS,
                                  BURSTING_ENEMY_EXPLOSION_MAX_PER_BODY, Body(), 0, 0, 0);
  const float here[4] = {transform->position[0], transform->position[1], transform->position[2], 1.0f};
  // The second test keeps the loop inside the array should the count exceed 32. Entries are not
  // merged by prop, so a prop listed for several collisions gets a Hit for each.
  for (unsigned int i = 0; i < n && i < BURSTING_ENEMY_EXPLOSION_MAX_HITS; ++i) {
    CPropBase* prop = hits[i].pxSimObject;
    if (!prop) continue;
    float* impact = hits[i].xCollisionInfo.impact;
    float d[4] = {impact[0] - here[0], impact[1] - here[1], impact[2] - here[2], 1.0f};
    // The push points from the centre of the burst to the impact and has the same length at any
    // distance: an offset of (30, 0, 40) becomes (240, 0, 320).
    bmVanillaVectorScaleToLength(d, d, BURSTING_ENEMY_EXPLOSION_FORCE);
    d[3] = 1.0f;
    prop->Hit(EPSEHIT_TYPE_ENEMY_EXPLOSION, this, d, impact, 1.0f);
  }
}

float CPropBurstingEnemy::BubbleSize() const {
  // At a size of 75 and a fresh wobble of 10 the result stays between 65 and 85.
  return m_fCurrentBubbleSize + m_fBubbleWobbleSize * bmVanillaSinApprox(m_fBubbleWobbleOffset);
}

void CPropBurstingEnemy::Render_Foreground(TFRoomViewInfo* roomView) {
  // Loses 0.25 per sixtieth, so a wobble of 10 is gone after 40 sixtieths, about two thirds of a
  // second. In that time the phase advances by about 6.7 radians, a little over one full swing.
  if (m_fBubbleWobbleSize > 0.0f) m_fBubbleWobbleSize -= CFSystem::deltaT60ths * BURSTING_ENEMY_WOBBLE_DECAY;
  m_fBubbleWobbleOffset += CFSystem::deltaTSeconds * BURSTING_ENEMY_WOBBLE_SPEED;
  const float size = BubbleSize();
  CPropPatrollingEnemy::Render_Foreground(roomView);
  // The enemy itself is already drawn by the base call above; only the bubble is skipped.
  if (!m_boShowBubble || !m_pxExplodanode || !actorResource || !actorResource->actorInstance) return;
  CECBurstingEnemy* info = entityClass ? dynamic_cast<CECBurstingEnemy*>(entityClass) : nullptr;
  bdSetTexture(0, info ? fAssetTexture(info->bubbleTexture) : nullptr);
  bdSetRenderState(6, 1, 0);
  bdSetRenderState(10, 1, 0);
  bdSetRenderState(5, 1, 0);
  float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Takes the node's origin into the actor's space first and from there into the world; the two
  // steps cannot be swapped.
  bmVanillaMatMultiplyVectorWithW(m_pxExplodanode->nodeToLocalWorld, at);
  bmVanillaMatMultiplyVectorWithW(actorResource->actorInstance->objectToWorld, at);
  // The centre rises with the size, so a growing bubble climbs above its node instead of sinking
  // into the body.
  at[1] += size;
  _TBPrimVertex verts[4];
  UtilPlotFlatSprite3D(at, size, 0.0f, 0, 0, 127, 127, 127, 127, verts);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, verts, 4);
}

// --- States ---------------------------------------------------------------------------------------

void CBurstingEnemyStateInflate::GainFocus() {
  CPatrollingEnemyState::GainFocus();
  m_boMoving = 0;
  m_fKaboomScale = 0.0f;
  m_boStartInflate = 1;
  m_fExplodeTime = 0.0f;
  m_pxEnemy->PlayAnimByEnum(EBURSTING_ENEMY_ANIM_STARTINFLATE, EFANIMLOOPSTYLE_NONE);
}

void CBurstingEnemyStateInflate::Update() {
  CPropPatrollingEnemy* e = m_pxEnemy;
  float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (m_pxTarget && m_pxTarget->transform) memcpy(target, m_pxTarget->transform->position, sizeof target);
  if (m_boMoving) {
    // Stopping within 250 and setting off again only beyond 350 leaves a gap, so a player hovering
    // near one distance does not make the enemy flicker between running and standing.
    if (TravelAndFacePosition(Speed(), target) < BURSTING_ENEMY_STOP_DISTANCE) {
      e->PlayAnimByEnum(EBURSTING_ENEMY_ANIM_IDLEINFLATE, EFANIMLOOPSTYLE_SEGMENT);
      m_boMoving = 0;
      // The travel call above has just written a walking speed, which would still carry the enemy
      // on in this frame.
      e->movingTransform->velocityPer60th[0] = 0.0f;
      e->movingTransform->velocityPer60th[2] = 0.0f;
    }
  } else {
    // A speed of zero only turns the enemy towards the player and gives back the distance left.
    // While the start animation plays, that is all it does.
    const float left = TravelAndFacePosition(0.0f, target);
    if (m_boStartInflate) {
      if (!e->IsAnimPlaying(e->m_pnEnemyAnimCRCs[EBURSTING_ENEMY_ANIM_STARTINFLATE])) {
        m_boStartInflate = 0;
        e->PlayAnimByEnum(EBURSTING_ENEMY_ANIM_IDLEINFLATE, EFANIMLOOPSTYLE_SEGMENT);
      }
    } else if (left > BURSTING_ENEMY_FOLLOW_DISTANCE) {
      e->PlayAnimByEnum(EBURSTING_ENEMY_ANIM_RUN, EFANIMLOOPSTYLE_SEGMENT);
      m_boMoving = 1;
    }
  }
  // The fuse burns whether the enemy runs, stands or is still in its start animation. The scale
  // grows evenly: after 2 of the 4 seconds it is 2 * 0.25 * 150 = 75.
  m_fExplodeTime += CFSystem::deltaTSeconds;
  if (m_fExplodeTime < BURSTING_ENEMY_FUSE_TIME) {
    m_fKaboomScale = m_fExplodeTime * (1.0f / BURSTING_ENEMY_FUSE_TIME) * BURSTING_ENEMY_MAX_BUBBLE_SIZE;
  } else {
    // The cast holds because this state is set up only by the bursting enemy, on its own machine.
    CPropBurstingEnemy* bursting = static_cast<CPropBurstingEnemy*>(e);
    e->m_xStateSystem.ChangeToState(&bursting->m_pxBurstingStates->xExplode);
  }
}

void CBurstingEnemyStateExplode::GainFocus() { CPatrollingEnemyState::GainFocus(); }

void CBurstingEnemyStateExplode::Update() {
  CPropBurstingEnemy* e = static_cast<CPropBurstingEnemy*>(m_pxEnemy);
  // The state keeps focus after the burst, so this check is what makes it happen only once.
  if (e->m_boDefeated) return;
  // The burst needs the enemy's position and body for its trace, so it comes before the node is
  // disabled, hidden and taken out of the simulation.
  e->Explode();
  e->EnableNode(0);
  e->ShowNode(0);
  e->ExcludeFromSimulation(1);
  e->m_boDefeated = 1;
}

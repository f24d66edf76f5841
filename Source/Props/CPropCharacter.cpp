/*
 * Connects a character to the ground, wind and camera around it and owns its facial controller and
 * overlay animation system. The loading passes create those two objects, Update ticks them and
 * counts down the trail and mute timers, and shutdown or destruction frees them. Footfalls enter
 * through FootDown, which filters them by strength, ground contact and sprint state, then lays a
 * decal, shakes the camera and plays a sound. SetTrail leaves a type and a time that LayFootprint
 * later reads to choose the decal frame. The defeated flag is written and read in matching order
 * by the two UserFunction methods.
 */
#include "CPropCharacter.h"

#include "qexp_FootStepSoundHeader.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CQFController.h"
#include "Game/CSFXManager.h"
#include "Game/GameServices.h"
#include "Game/UtilMaths.h"
#include "Game/UtilSaveStream.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bCollision/colSpace.h"
#include "bCollision/simulationQuery.h"
#include "bCollision/simulationContact.h"
#include "bDisplay/renderState.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/crc.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldSector.h"

// For a unit normal this is the cosine of about 78 degrees, so steeper faces and ceilings take no
// footprint.
const float CHARACTER_FOOTPRINT_MIN_NORMAL_Y = 0.2f;
const float FOOTPRINT_Y_OFFSET = 5.0f;
const float CHARACTER_TRAIL_DURATION = 5.0f;

// The character's collision group, and the footfall probe.
static const int kCharacterCollisionGroups = 0x40000;
static const float kFootprintProbeLength = 500.0f;
static const float kFootstepMinRange = 300.0f, kFootstepMaxRange = 3000.0f;
// The footprint index of the first trail frame (OILTRAIL; WATERTRAIL follows) and the last index.
static const int kFootprintTrailFrame = 15, kFootprintLastFrame = 16;
// The ground normal below this height counts as the last ground normal.
static const float kGroundNormalHeight = 20.0f;
// HeightCalculated treats a height at or below this as no ground found and keeps the previous
// height and shadow normal.
static const float kNoGround = -1e6f;

// Neither helper object is created here, because both depend on the actor resource that
// PostLoadFixup checks for. The stored normals start out pointing straight up, so a reader gets
// flat ground before the first height probe.
CPropCharacter::CPropCharacter()
    : m_pxCharacterExpression(nullptr),
      m_pxCharacterAnimSystem(nullptr),
      m_fHealth(0.0f),
      m_eTrailType(EPSEFOOTPRINT_TYPE_NONE),
      m_fTrailDuration(0.0f),
      m_boDefeated(0),
      m_eCurrentProjectileType(0),
      m_eCurrentProjectileTarget(0),
      m_vCurrentProjectileAngVel{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxCurrentProjectileTargetPoint(nullptr),
      m_fGroundHeight(0.0f),
      m_vLastGroundNormal{0.0f, 1.0f, 0.0f, 1.0f},
      m_vLastShadowNormal{0.0f, 1.0f, 0.0f, 1.0f},
      m_vForceOnGroundContactPos{0.0f, 0.0f, 0.0f, 1.0f},
      m_vForceOnGroundContactNormal{0.0f, 1.0f, 0.0f, 1.0f},
      m_boIgnoreFootstepSounds(0),
      m_fIgnoreFootstepTimeInSecs(0.0f) {
  SetPollingFlags(FWORLDPOLLFLAG_POSTUPDATE, FWORLDPOLLFLAG_POSTUPDATE);
}

// PreShutdown nulls both pointers after deleting, so these deletes do nothing after a regular
// shutdown and free the objects otherwise.
CPropCharacter::~CPropCharacter() {
  delete m_pxCharacterExpression;
  delete m_pxCharacterAnimSystem;
}

// A class of another layout that claims a character's id is not read as one.
CECCharacter* CPropCharacter::CharacterInfo() const {
  // Null covers both a missing class and one of another type, so callers need a single test.
  return entityClass ? dynamic_cast<CECCharacter*>(entityClass) : nullptr;
}

void CPropCharacter::ParseNode(CFMode_World* i_pxWorld) {
  CPropBase::ParseNode(i_pxWorld);
  if (simObjectType != EFSIMOBJECT_NONE) {
    collisionGroups = kCharacterCollisionGroups;
    if (object && object->cNode)
      bcCollisionNodeSetCollisionGroups(object->cNode, (int)0xFFFF0000, kCharacterCollisionGroups, 0, 0, 1, 1);
  }
  if (actorResource) actorResource->actorCRCs[0] = actorResource->nameCRC;
}

void CPropCharacter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropGameObject::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != 1) return;
  // A character fixed up twice keeps one controller.
  if (!m_pxCharacterExpression) m_pxCharacterExpression = CreateCharacterExpression();
  const CECPropBase* info = PropInfo();
  // A prop without class info counts as level NONE and gets the default priorities, -10 and 20.
  const int zipatone = info ? (int)info->zipatoneLevel : (int)EPSEZIPATONE_LEVEL_NONE;
  if (zipatone == EPSEZIPATONE_LEVEL_1ST_LEVEL) {
    midgroundPriority = foregroundPriority = -54;
  } else if (zipatone == EPSEZIPATONE_LEVEL_2ND_LEVEL) {
    midgroundPriority = foregroundPriority = -52;
  } else {
    midgroundPriority = -10;
    foregroundPriority = 20;
  }
  // Overlays work only on an anim-tree actor, so other characters keep a null pointer, which
  // Update tests for.
  if (actorResource && actorResource->actorFlags.useAnimTree && !m_pxCharacterAnimSystem)
    m_pxCharacterAnimSystem = new ("File", 0, 0x1001) CPropCharacterAnimSystem(this);
}

// Collects the features of the class's setup first and allocates afterwards. The tables are
// static, so pointers to them stay valid after the method returns, whatever the controller keeps.
CCharacterExpression* CPropCharacter::CreateCharacterExpression() {
  const CECCharacter* info = CharacterInfo();
  if (!info || !actorResource) return nullptr;
  static const int kQuillfinEyes[3] = {0, 13, 12};
  static const int kQuillfinMouth[12] = {0, 0, 9, 10, 11, 6, 7, 6, 7, 8, 5, 0};
  static const int kTobbleEyes[3] = {0, 0, 0};
  static const int kTobbleMouth[12] = {0, 0, 13, 15, 14, 1, 3, 7, 8, 9, 12, 0};
  static const int kGiantMouth[12] = {0, 0, 15, 16, 16, 4, 6, 2, 3, 8, 11, 0};
  // Half of pi, or 90 degrees, passed for both look limits.
  const float kLookLimit = 1.5707964f;
  const int* eyes = nullptr;
  const int* mouth = nullptr;
  const char* flappyBone = nullptr;
  bool look = false;
  switch (info->expressionSetup) {
    case EPSECHARACTER_EXPRESSION_SETUP_QUILLFIN_DEFAULT:
      look = true, eyes = kQuillfinEyes, mouth = kQuillfinMouth;
      break;
    case EPSECHARACTER_EXPRESSION_SETUP_TOBBLE_HERO:
    case EPSECHARACTER_EXPRESSION_SETUP_TOBBLE_ROCKET:
      look = true, eyes = kTobbleEyes, mouth = kTobbleMouth;
      break;
    case EPSECHARACTER_EXPRESSION_SETUP_GIANT_NIMBREL:
      mouth = kGiantMouth;
      break;
    case EPSECHARACTER_EXPRESSION_SETUP_STANDARD_FLAPPY_MOUTH:
      look = true, flappyBone = "jaw";
      break;
    case EPSECHARACTER_EXPRESSION_SETUP_SKIB:
      look = true, flappyBone = "mouth_bottom";
      break;
    default:
      // Nothing has been allocated yet, so a setup without a case leaves the character with no
      // controller.
      return nullptr;
  }
  CCharacterExpression* expression = new ("File", 0, 0x1001) CCharacterExpression(actorResource);
  if (look) expression->InitLook(0, kLookLimit, kLookLimit);
  if (eyes) expression->InitEyes(eyes);
  if (mouth) expression->InitBlendMouth(mouth);
  if (flappyBone) expression->InitFlappyMouth(bkStringCRC(flappyBone, 0));
  return expression;
}

// Frees the helpers on pass 0 only. The pointers are cleared because Update and the animation tree
// callback test them and the destructor deletes them again.
void CPropCharacter::PreShutdown(int i_nShutdownPass) {
  CPropGameObject::PreShutdown(i_nShutdownPass);
  if (i_nShutdownPass != 0) return;
  delete m_pxCharacterExpression;
  m_pxCharacterExpression = nullptr;
  delete m_pxCharacterAnimSystem;
  m_pxCharacterAnimSystem = nullptr;
}

void CPropCharacter::Update() {
  CPropGameObject::Update();
  // The timer is refilled on each update spent on such ground, so the trail time runs from the
  // last contact, not the first.
  if (character && (character->groundContactMaterial & 0x10000)) SetTrail(EPSEFOOTPRINT_TYPE_OIL);
  if (m_fTrailDuration > 0.0f) {
    m_fTrailDuration -= CFSystem::deltaTSeconds;
    // LayFootprint compares the duration with exactly zero, so a negative remainder would keep the
    // trail going for ever.
    if (m_fTrailDuration < 0.0f) m_fTrailDuration = 0.0f;
  }
  if (m_pxCharacterExpression) m_pxCharacterExpression->Update();
  if (m_pxCharacterAnimSystem) m_pxCharacterAnimSystem->Update();
  if (m_boIgnoreFootstepSounds) {
    m_fIgnoreFootstepTimeInSecs -= CFSystem::deltaTSeconds;
    if (m_fIgnoreFootstepTimeInSecs <= 0.0f) m_boIgnoreFootstepSounds = 0;
  }
}

void CPropCharacter::PostUpdate() {
  CFWorldNodeSimulationObject::PostUpdate();
  CWindManager* wind = g_globalData.m_pxWindManager;
  if (!wind || !transform || !transform->flags.moving) return;
  _TBBody* body = Body();
  // A collision radius of 40 disturbs the wind within 120. Without a single body that has
  // collision, a node radius of 40 gives 60.
  const float radius = body && body->collision ? 3.0f * body->collision->boundingRadius : 1.5f * boundingRadius;
  wind->ReactToPosition(transform->position, movingTransform->velocityPer60th, radius);
}

void CPropCharacter::HeightCalculated(float i_fGroundHeight, float i_fTime, float* i_vPosition, float* i_vNormal) {
  CPropGameObject::HeightCalculated(i_fGroundHeight, i_fTime, i_vPosition, i_vNormal);
  if (!i_vNormal) return;
  if (i_fGroundHeight < kGroundNormalHeight)
    for (int i = 0; i < 4; ++i) m_vLastGroundNormal[i] = i_vNormal[i];
  if (i_fGroundHeight > kNoGround && i_vPosition && transform) {
    // The stored value is the character's height above the probed point, not the argument: a
    // character at 130 over a point at 100 gives 30.
    m_fGroundHeight = transform->position[1] - i_vPosition[1];
    for (int i = 0; i < 4; ++i) m_vLastShadowNormal[i] = i_vNormal[i];
  }
}

// Asks the character controller when there is one and the rigid body's contact otherwise. The
// outputs are written only on the way to returning 1, and either pointer may be null.
int CPropCharacter::OnGround(float* o_vContactPos, float* o_vContactNormal) {
  if (character) {
    // A jump counts as airborne even while a ground body is still recorded.
    if (!character->groundContactBody || character->characterFlags.jumping) return 0;
    if (o_vContactPos && transform)
      for (int i = 0; i < 4; ++i) o_vContactPos[i] = transform->position[i];
    if (o_vContactNormal)
      for (int i = 0; i < 4; ++i) o_vContactNormal[i] = character->groundContactNormal[i];
    return 1;
  }
  _TBBody* body = Body();
  if (!body || !body->groundContact) return 0;
  const _TBSimulationContact* contact = body->groundContact;
  if (o_vContactNormal) {
    // The stored normal is kept when this body is the contact's first and negated when it is the
    // second, so (0, -1, 0) becomes (0, 1, 0) in the latter case.
    const float sign = contact->body1 == body ? 1.0f : -1.0f;
    for (int i = 0; i < 3; ++i) o_vContactNormal[i] = sign * contact->originalNormal[i];
    o_vContactNormal[3] = 1.0f;
  }
  if (o_vContactPos)
    for (int i = 0; i < 4; ++i) o_vContactPos[i] = contact->collision.impact[i];
  return 1;
}

void CPropCharacter::FootDown(float* i_vPos, int i_boLeft, int i_nStrength, int i_boAlwaysShow) {
  // Only 0 to 2 pass, so the landing row, 3, cannot be reached through a footfall.
  if (i_nStrength > EPSEFOOTSTEP_STRENGTH_SPRINT || i_nStrength < 0) return;
  if (!i_boAlwaysShow && !OnGround(nullptr, nullptr)) return;
  // This filter applies even with i_boAlwaysShow set, which lifts only the ground test above.
  if (InSprintState() && i_nStrength != EPSEFOOTSTEP_STRENGTH_SPRINT) return;
  const CECCharacter* info = CharacterInfo();
  if (!info) return;
  const int hard = i_nStrength > EPSEFOOTSTEP_STRENGTH_WALK;
  if (info->footprintDecalSystem.Node()) LayFootprint(i_vPos, i_boLeft, hard);
  CQFCameraContext* camera = m_pxWorld ? dynamic_cast<CQFCameraContext*>(m_pxWorld->cameraContext) : nullptr;
  if (info->hasFootstepCameraWobble && camera) {
    if (hard)
      camera->WobbleWithoutRumble(info->hardStepAmplitude, info->hardStepDuration, info->hardStepStyle, info->hardStepWobbles);
    else
      camera->WobbleWithoutRumble(info->softStepAmplitude, info->softStepDuration, info->softStepStyle, info->softStepWobbles);
  }
  // The mute is tested this late so that it silences the sound alone; the footprint and the wobble
  // have already happened.
  if (m_boIgnoreFootstepSounds) return;
  const unsigned int sound = FootstepSound(i_nStrength);
  if (sound && m_pxWorld && m_pxWorld->m_pxSFXManager)
    m_pxWorld->m_pxSFXManager->PlaySound(sound, 255, i_vPos, 0, kFootstepMinRange, kFootstepMaxRange);
}

// Starts from flat ground at the foot and lets the ray result replace it. FootDown has already
// checked the class, so it is not tested again here.
void CPropCharacter::LayFootprint(float* i_vPos, int i_boLeft, int i_boHard) {
  const CECCharacter* info = CharacterInfo();
  m_fGroundHeight = -1.0f;
  TBVector point = {i_vPos[0], i_vPos[1], i_vPos[2], 1.0f};
  TBVector normal = {0.0f, 1.0f, 0.0f, 1.0f};
  unsigned int material = 0;
  bool accepted = true;
  CFWorldSector* sector = m_pxWorld ? m_pxWorld->worldSector : nullptr;
  if (sector) {
    _TBCollision hits[4];
    TBSimRayTestParams params = {};
    params.flags = 0x147;
    params.maxCollisionsPerBody = 4;
    params.collisionGroups = 0;
    // These bits include 0x40000, the group ParseNode gives to characters, so prints are not laid
    // on other characters.
    params.excludeGroups = 0x000C0000;
    params.collisionInfo = hits;
    params.excludeMaterialFlags = 0;
    TBVector start = {i_vPos[0], i_vPos[1], i_vPos[2], 1.0f};
    TBVector down = {0.0f, -kFootprintProbeLength, 0.0f, 1.0f};
    // On a miss the foot position, the upward normal and material 0 stand, and the print is still
    // accepted.
    if (sector->CheckRayCollisions(start, down, &params, nullptr, nullptr, this)) {
      const _TBCollision& hit = hits[0];
      for (int i = 0; i < 3; ++i) point[i] = hit.impact[i], normal[i] = hit.normal[i];
      accepted = normal[1] >= CHARACTER_FOOTPRINT_MIN_NORMAL_Y;
      // The second mesh takes precedence over the first, and just the low byte of its type is the
      // material: 0x0203 gives 3.
      if (hit.info3D.mesh2)
        material = hit.info3D.typeID2 & 0xFF;
      else if (hit.info3D.mesh1)
        material = hit.info3D.typeID1 & 0xFF;
    }
  }
  // A running oil trail gives index 15 and a water trail 16, whatever the surface; otherwise the
  // material is the index.
  int index = (m_fTrailDuration != 0.0f && m_eTrailType != EPSEFOOTPRINT_TYPE_NONE)
                  ? kFootprintTrailFrame + (int)m_eTrailType
                  : (int)material;
  if (index > kFootprintLastFrame) index = 0;
  const int frame = info->footprintFrame[index];
  // Table entries count from one, with 0 meaning no print on this surface. An entry of 3 therefore
  // ends up as decal frame 2 below.
  if (!frame || !accepted) return;
  // Lifts the print off the surface along its normal, so the offset also works on slopes.
  for (int i = 0; i < 3; ++i) point[i] += FOOTPRINT_Y_OFFSET * normal[i];
  CDecalSystemAdvanced* decals = dynamic_cast<CDecalSystemAdvanced*>(info->footprintDecalSystem.Node());
  // Because entries count from one, an entry equal to the number of frames is still valid.
  if (!decals || frame > decals->NumFrames()) return;
  const float yaw = transform ? QuatYAngle(transform->orientation) : 0.0f;
  if (CAdvancedDecal* decal = decals->AddDecal(point, normal, i_boLeft, i_boHard, yaw, 1)) decal->nFrame = frame - 1;
}

unsigned int CPropCharacter::FootstepSound(int i_nRow) const {
  const CECCharacter* info = CharacterInfo();
  const CFWorldNodeDataTable* table =
      info ? dynamic_cast<const CFWorldNodeDataTable*>(info->footstepSoundDataTable.Node()) : nullptr;
  // A table without the row, a row of another class or a material past the row's entries gives no sound.
  if (!table || !table->rows || i_nRow >= table->noofRows) return 0;
  const CFEntityClass* row = table->rows[i_nRow];
  if (!row || row->classEnum != EFENTITYCLASSID_FOOTSTEP_SOUND_HEADER) return 0;
  // The sound's material comes from the body's contact, not from the ray used for prints. Without
  // a contact, or without a single body, it stays 0 and the row's first sound is used.
  int material = 0;
  _TBBody* body = Body();
  if (body && body->groundContact && body->groundContact->body2) material = body->groundContact->body2->material;
  if (material < 0 || material >= 15) return 0;
  // The classEnum test above is what permits this static cast.
  return static_cast<const CECFootStepSoundHeader*>(row)->sounds[material].attributeCRC;
}

void CPropCharacter::PlayLandSound() {
  const unsigned int sound = FootstepSound(FOOTSTEP_SOUND_ROW_LANDING);
  if (sound && transform && m_pxWorld && m_pxWorld->m_pxSFXManager)
    m_pxWorld->m_pxSFXManager->PlaySound(sound, 255, transform->position, 0, kFootstepMinRange, kFootstepMaxRange);
}

// A new type replaces the running one and restarts the full time. With type NONE the timer runs
// too, but LayFootprint then goes by the surface material.
void CPropCharacter::SetTrail(EPSEFootprintType i_eType) {
  m_eTrailType = i_eType;
  m_fTrailDuration = CHARACTER_TRAIL_DURATION;
}

// The new time replaces what is left instead of adding to it: 0.5 given while 2 seconds remain
// leaves 0.5.
void CPropCharacter::DeactivateFootstepSounds(float i_fDeactivateTime) {
  m_boIgnoreFootstepSounds = 1;
  m_fIgnoreFootstepTimeInSecs = i_fDeactivateTime;
}

void CPropCharacter::Render_Foreground(TFRoomViewInfo* roomView) {
  if (!m_boOutlineOn) {
    CPropBase::Render_Foreground(roomView);
    return;
  }
  bdSetRenderState(5, 1, 0);
  // The lock holds state 5 through the base rendering, so it must be released before the state is
  // put back to 0.
  bdLockRenderState(5);
  CPropBase::Render_Foreground(roomView);
  bdUnlockRenderState(5);
  bdSetRenderState(5, 0, 0);
}

int CPropCharacter::Hit(EPSEHitType, CPropBase*, float*, float*, float) { return 0; }
// The two UserFunction methods compare against this value, so a derived class that returns its own
// type gets no graphic record from them.
EPropBaseType CPropCharacter::GetType() { return EPROPBASE_UNDEFINED; }
int CPropCharacter::GetMoveState() { return 0; }
void CPropCharacter::RecheckHealth() {}

int CPropCharacter::UserFunction1(void*) {
  UtilWriteInt(g_ppSaveDataPos, m_boDefeated);
  // The condition must stay the same as in UserFunction2, or reading would fall out of step with
  // the stream.
  if (GetType() == EPROPBASE_UNDEFINED) SaveGraphicStatus(nullptr);
  return 0;
}

int CPropCharacter::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  // The check covers the four bytes of the flag and comes before the read, so a refused record
  // leaves both the flag and the graphic status as they were.
  if (!UtilSaveDataFits(c, 4, true)) {
    bkPrintf("CPropCharacter: the snapshot record of node %08x is cut short at its defeated flag; it is not read\n", crc);
    return 0;
  }
  UtilReadInt(c, &m_boDefeated);
  if (GetType() == EPROPBASE_UNDEFINED) LoadGraphicStatus(nullptr);
  return 0;
}

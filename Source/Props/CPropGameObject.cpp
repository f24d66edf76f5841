// The game object: shadow, boing and level objective (see the header).
#include "CPropGameObject.h"

#include "Game/CGameMode_World.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilMaths.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "LevelObjects/LevelObjectiveSettings.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"

const float GAME_OBJECT_FREED_SHADOW_LIFE = 0.008333334f;

// The groups a shadow's ground probe never hits, beside the object's own.
static const unsigned int kShadowProbeExcludeGroups = 0x000C0000u;
// The world's up direction, used as the shadow's normal where no ground normal is at hand.
static const float kYAxis[4] = {0.0f, 1.0f, 0.0f, 1.0f};

CPropGameObject::CPropGameObject()
    : m_fFinishValueY(0.0f),
      m_fFinishValueXZ(0.0f),
      m_nBoingStoppedForFrames(0),
      m_pxShadowDecal(nullptr),
      m_nObjectiveID(0),
      m_boHandlesObjectives(0) {
  m_xBoingAmountY.Init(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  m_xBoingAmountXZ.Init(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  m_vExternalVelocities[0] = m_vExternalVelocities[1] = m_vExternalVelocities[2] = 0.0f;
  m_vExternalVelocities[3] = 1.0f;
  m_uGameObjectFlags.allFlags = 0;
}

CPropGameObject::~CPropGameObject() {}

CECGameObject* CPropGameObject::GameObjectInfo() const {
  return entityClass ? dynamic_cast<CECGameObject*>(entityClass) : nullptr;
}

// Falls back to the level's system when the object's own node is absent or is not a decal system.
// The result is null without a level, so callers test it before use.
CDecalSystemBase* CPropGameObject::ShadowDecalSystem() const {
  const CECGameObject* info = GameObjectInfo();
  if (info && info->useOwnDecalSystem)
    if (CDecalSystemBase* own = dynamic_cast<CDecalSystemBase*>(info->decalSystem.Node())) return own;
  CGameMode_World* level = m_pxWorld ? m_pxWorld : g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxShadowDecalSystem : nullptr;
}

// The body's collision radius; false without a body with collision geometry.
static bool ShadowBodyRadius(const CPropGameObject* object, float* radius) {
  if (object->simObjectType != EFSIMOBJECT_BODY || !object->body || !object->body->collision) return false;
  *radius = object->body->collision->boundingRadius;
  return true;
}

// The decal is first laid at the node itself, facing up; HeightCalculated then moves it to the
// ground point and gives it the ground's normal.
_TFDecalInfo* CPropGameObject::AddShadowDecal(CDecalSystemBase* system, float size) {
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return system->AddSimpleDecal(transform ? transform->position : origin, kYAxis, size, 127, 127, 127, 127,
                                FDECAL_PERMANENT_LIFE, 0.0f, 0.0f, 1.0f, 1.0f, nullptr);
}

void CPropGameObject::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  const CECGameObject* info = GameObjectInfo();
  if (info && PropEnumValue(info->shadow) != EPSESHADOW_TYPE_NO_SHADOW) {
    // Set for both kinds of shadow. A temporary one gets its decal from the first height result
    // that finds ground, not here.
    m_uGameObjectFlags.boCalculateHeight = 1;
    float radius;
    CDecalSystemBase* system = ShadowDecalSystem();
    // A permanent shadow without a body radius is not made here either; HeightCalculated makes it
    // later from the bounding radius.
    if (PropEnumValue(info->shadow) == EPSESHADOW_TYPE_SIMPLE_PERMANENT && system && ShadowBodyRadius(this, &radius))
      m_pxShadowDecal = AddShadowDecal(system, radius);
  }
  const _TFELevelObjectivePSD* objective = LevelObjectiveSettings(this);
  if (objective && objective->nodeIsLevelObjective)
    if (CGameProgress* progress = g_globalData.m_pxGameProgress) progress->AddObjective(this);
}

void CPropGameObject::PreShutdown(int i_nShutdownPass) { CPropBase::PreShutdown(i_nShutdownPass); }

int CPropGameObject::Hit(EPSEHitType, CPropBase*, float*, float*, float) { return 0; }
EPropBaseType CPropGameObject::GetType() { return EPROPBASE_UNDEFINED; }

void CPropGameObject::PrepareForHoldState(unsigned int i_nIsHeld) {
  if (i_nIsHeld & 0x80000000u) StopSimulationMovement();
}

void CPropGameObject::ShowNode(int i_nVisible) {
  CPropBase::ShowNode(i_nVisible);
  // Showing the node again needs no step here, since the next ground probe that finds ground
  // brings the shadow back.
  if (!i_nVisible) TurnOffShadow();
}

void CPropGameObject::Update() {
  CPropBase::Update();
  if (m_uGameObjectFlags.boCalculateHeight && transform) {
    const CECGameObject* info = GameObjectInfo();
    CGameMode_World* level = m_pxWorld ? m_pxWorld : g_globalData.m_pxCurrentLevel;
    CFWorldSector* first = level && level->noofSectors > 0 && level->sectors ? level->sectors[0] : nullptr;
    // The object's own groups are excluded as well, so that neither it nor others of its groups
    // count as the ground.
    const float height = UtilAltitude(transform->position, first, 0, (unsigned int)collisionGroups | kShadowProbeExcludeGroups,
                                      info ? info->shadowDropoffDist : 0.0f, this);
    // The hit details come from a shared global, so they are used directly after the probe.
    // HeightCalculated tests the height before it reads them, as they mean nothing when no ground
    // was found.
    _TBCollision& hit = g_axAltitudeCollInfo[0];
    HeightCalculated(height, hit.time, hit.impact, hit.normal);
  }
  if (m_uGameObjectFlags.boUpdateBoingEffect) UpdateBoing();
  // A velocity given to the object lasts only until here: a steady push has to be written again
  // each frame, and a subclass has to read it before it calls this Update.
  m_vExternalVelocities[0] = m_vExternalVelocities[1] = m_vExternalVelocities[2] = 0.0f;
  m_vExternalVelocities[3] = 1.0f;
}

// Whether the homer is within its tolerance of its aim.
static bool Settled(const CHomerBouncy& homer, float finish) {
  // The tolerance counts both ways and includes its limits: with an aim of 1 and a finish of 0.01,
  // values from 0.99 to 1.01 are settled. A swing through the aim passes this test too, which is
  // why UpdateBoing counts frames.
  const float off = homer.m_value - homer.m_valueAim;
  return -finish <= off && off <= finish;
}

void CPropGameObject::UpdateBoing() {
  CFTransform* target = nextTransform ? nextTransform : transform;
  // A finish value of zero switches that axis off: its homer is not stepped, its scale is not
  // touched and it does not hold up the settling of the other.
  const bool y = m_fFinishValueY != 0.0f, xz = m_fFinishValueXZ != 0.0f;
  if (y) {
    m_xBoingAmountY.Update(CFSystem::deltaT60ths);
    if (target) target->scale[1] = m_xBoingAmountY.m_value;
  }
  if (xz) {
    m_xBoingAmountXZ.Update(CFSystem::deltaT60ths);
    if (target) target->scale[0] = target->scale[2] = m_xBoingAmountXZ.m_value;
  }
  const bool settled = (!y || Settled(m_xBoingAmountY, m_fFinishValueY)) && (!xz || Settled(m_xBoingAmountXZ, m_fFinishValueXZ));
  if (!settled) {
    m_nBoingStoppedForFrames = 0;
  } else {
    // The boing ends on the seventh settled frame in a row: the counter is 0 on the first and 6 on
    // the seventh. The scale then snaps to the aim exactly, so no small error stays behind. One
    // unsettled frame starts the count again.
    if (m_nBoingStoppedForFrames > 5) {
      if (y) {
        m_xBoingAmountY.m_value = m_xBoingAmountY.m_valueAim;
        if (target) target->scale[1] = m_xBoingAmountY.m_valueAim;
      }
      if (xz) {
        m_xBoingAmountXZ.m_value = m_xBoingAmountXZ.m_valueAim;
        if (target) target->scale[0] = target->scale[2] = m_xBoingAmountXZ.m_valueAim;
      }
      m_uGameObjectFlags.boUpdateBoingEffect = 0;
    }
    ++m_nBoingStoppedForFrames;
  }
  // The scale changed above, so the bounds must follow it, on the frame of the final snap too.
  CalculateBounds();
}

void CPropGameObject::HeightCalculated(float i_fGroundHeight, float i_fTime, float* i_vPosition, float* i_vNormal) {
  const CECGameObject* info = GameObjectInfo();
  CDecalSystemBase* system = ShadowDecalSystem();
  if (!info || PropEnumValue(info->shadow) == EPSESHADOW_TYPE_NO_SHADOW || !system) return;
  if (i_fGroundHeight <= UTIL_ALTITUDE_NONE) {
    TurnOffShadow();
    return;
  }
  float radius, size;
  // With a body the shadow is as wide as the body and shrinks as the ground gets further along the
  // probe: radius 2, scale 1 and time 0.25 give 2 * 2 * 0.75 = 3, and time 1 gives 0. Without one
  // the size does not depend on height.
  if (ShadowBodyRadius(this, &radius))
    size = 2.0f * radius * (1.0f - i_fTime) * info->shadowScale;
  else
    size = boundingRadius * info->shadowScale;
  // Reached by a temporary shadow that was freed, or when an earlier try found no room; a failed
  // try is simply repeated with the next height result.
  if (!m_pxShadowDecal) {
    m_pxShadowDecal = AddShadowDecal(system, size);
    if (!m_pxShadowDecal) return;
  }
  m_pxShadowDecal->flags |= FDECALFLAG_ACTIVE | FDECALFLAG_PERMANENT;
  if (PropEnumValue(info->shadow) == EPSESHADOW_TYPE_SIMPLE_TEMPORARY) m_pxShadowDecal->flags |= FDECALFLAG_DONTREMOVETHISFRAME;
  m_pxShadowDecal->life = -1.0f;
  system->SetDecalInfo(m_pxShadowDecal, i_vPosition, i_vNormal, size);
}

void CPropGameObject::TurnOffShadow() {
  if (!m_pxShadowDecal) return;
  const CECGameObject* info = GameObjectInfo();
  CDecalSystemBase* system = ShadowDecalSystem();
  // Without a system there is nothing to hand the decal back to, so only the pointer is dropped.
  if (!system) {
    m_pxShadowDecal = nullptr;
    return;
  }
  // A permanent shadow keeps its decal and pointer and is only shrunk to size zero; the next
  // height result with ground gives it its size and place again.
  if (info && PropEnumValue(info->shadow) == EPSESHADOW_TYPE_SIMPLE_PERMANENT) {
    static const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    system->SetDecalInfo(m_pxShadowDecal, identity, kYAxis, 0.0f);
    return;
  }
  m_pxShadowDecal->flags &= (unsigned char)~FDECALFLAG_ACTIVE;
  m_pxShadowDecal->life = GAME_OBJECT_FREED_SHADOW_LIFE;
  // The vertex index is read from the decal, so this comes before the pointer is cleared. With the
  // pointer null, HeightCalculated makes a new decal instead of writing to the one given up.
  system->FreeVertices(m_pxShadowDecal->firstVertIndex, 0);
  m_pxShadowDecal = nullptr;
}

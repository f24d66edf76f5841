// A prop's snapshot record as a level snapshot hands it to the prop: the fade record, then the graphic
// record (place, flags, room, and an animating actor's restart point and queue), read with the record's
// end set where the input ends, into a prop whose actor has an instance with a queue and into one whose
// actor has none; and the same input read as a character's record and as a main character's of each
// game type (with its lap timer and spline camera), as each platform kind's record, as a checkpoint's
// three-word record, as an object mover's and a motion-controlled object's, as a platform enemy's and a
// patrolling enemy's (which puts the enemy back into its first state), as the hover and spline
// flying enemies' and the roof-top window's records, as the records of the spline
// manager, its trigger, the sprint block, the advanced group and the grapple target, as each
// pickup's (prop, sprite and prop objective pickup), and as each hazard kind's (a pylon of two arcs
// among them), a smart door's, a turret's and a turret group's (of two empty items), and as the records
// of the breakable and interactive objects (reactive, destruction, intersecting, interactive object,
// button, spawn button, bounce button and peg, blowable object, power generator, windmill, charger),
// as a spline tube's record (camera, texture choice, fade and first section), as a scenic prop's graphic
// record (with and without an actor instance) and as a background character's record.
#define QF_FUZZ_SETUP
#include <string.h>

#include <algorithm>

#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "Props/CFadePropMesh.h"
#include "Cameras/CSplineCamera.h"
#include "Player/CPropMainCharacter.h"
#include "LevelObjects/CPropBouncyLiftPlatform.h"
#include "LevelObjects/CPropCrumblingPlatform.h"
#include "LevelObjects/CPropMotionVectorPlatform.h"
#include "LevelObjects/CPropSlowdownLiftPlatform.h"
#include "LevelObjects/CPropSplinePlatform.h"
#include "LevelObjects/CPropSprintBlock.h"
#include "LevelObjects/CAdvancedGroup.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CSplineManager.h"
#include "LevelObjects/CPropTemporaryPlatform.h"
#include "Props/CPropBase.h"
#include "Enemies/CPropArmouredEnemy.h"
#include "Enemies/CPropBurstingEnemy.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Enemies/CPropSpittingEnemy.h"
#include "Enemies/CPropTetheredEnemy.h"
#include "Enemies/CPropFlyingHoverEnemy.h"
#include "Enemies/CPropFlyingSplineEnemy.h"
#include "Enemies/CPropRoofTopBreakableWindow.h"
#include "Enemies/CPropRoofTopNimbrel.h"
#include "Enemies/CPropRoofTopSatellite.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CPropPickup.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "Effects/FxElectric.h"
#include "Effects/FxSplineTube.h"
#include "LevelObjects/CPropNetCopterAnimHazard.h"
#include "LevelObjects/CPropPylonEffectHazard.h"
#include "LevelObjects/CPropSmartDoor.h"
#include "LevelObjects/CPropTripAnimHazard.h"
#include "LevelObjects/CPropTurret.h"
#include "LevelObjects/CTurretGroup.h"
#include "LevelObjects/CPropBlowableObject.h"
#include "LevelObjects/CPropDestructionObject.h"
#include "LevelObjects/CPropInteractiveBounceButton.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "LevelObjects/CPropNPCExtra.h"
#include "LevelObjects/CPropScenic.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "bActor/actorInstance.h"
#include "feCore/CFAnimActorResource.h"
#include "fuzzSupport.h"
#include "saveSlotWriter.h"

namespace {

_TBActor gActor;  // the instance's actor: no meshes, no flags

/// An animating actor of a three-entry queue whose instance (when given) is a record of our own.
class RecordActor : public CFAnimatingActorResource {
 public:
  RecordActor() : CFAnimatingActorResource(0, "fuzz", 3, (int)FACTORFLAG_ALLOWDEFERREDANIMATION) {}
  ~RecordActor() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  void Arrive() {
    memset(&instance, 0, sizeof instance);
    memset(queue, 0, sizeof queue);
    instance.animQueue = queue;
    instance.queueSize = 4;
    instance.actor = &gActor;
    actorInstance = &instance;
  }
  _TBActorInstance instance;
  _TBQueuedAnim queue[4];
};

/// A prop with a recording actor (with or without an instance).
CPropBase* NewProp(bool withInstance) {
  CPropBase* prop = new ("Fuzz", 0, 0x1001) CPropBase();
  prop->InitNode();
  RecordActor* actor = new ("Fuzz", 0, 0x1001) RecordActor();
  if (withInstance) actor->Arrive();
  prop->actorResource = actor;
  return prop;
}

/// A scenic prop with a recording actor (with or without an instance).
CPropScenic* NewScenic(bool withInstance) {
  CPropScenic* scenic = new ("Fuzz", 0, 0x1001) CPropScenic();
  scenic->InitNode();
  RecordActor* actor = new ("Fuzz", 0, 0x1001) RecordActor();
  if (withInstance) actor->Arrive();
  scenic->actorResource = actor;
  return scenic;
}

/// The record a prop writes: its fade record, then its graphic record.
std::vector<uint8_t> Record(CPropBase* prop) {
  std::vector<char> buffer(1024, 0);
  char* cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  prop->SaveFadeStatus(nullptr);
  prop->SaveGraphicStatus(nullptr);
  g_ppSaveDataPos = nullptr;
  return std::vector<uint8_t>(buffer.data(), cursor);
}

/// The record a node writes with its snapshot operation.
std::vector<uint8_t> NodeRecord(CFWorldNode* node) {
  std::vector<char> buffer(1024, 0);
  char* cursor = buffer.data();
  g_ppSaveDataPos = &cursor;
  node->UserFunction1(nullptr);
  g_ppSaveDataPos = nullptr;
  return std::vector<uint8_t>(buffer.data(), cursor);
}

// The main character's game types: none, platform, driving, flying, 2.5D and not yet set up.
const EPSEGameType kGameTypes[] = {EPSEGAMETYPE_NONE, EPSEGAMETYPE_PLATFORM, EPSEGAMETYPE_DRIVING,
                                   EPSEGAMETYPE_FLYING, EPSEGAMETYPE_2_5D_PLATFORM, MAIN_CHARACTER_GAME_TYPE_NOT_SET};
CSplineCamera gCamera;

/// A main character of the game type with its lap timer and spline camera.
CPropMainCharacter* NewMainCharacter(EPSEGameType type) {
  CPropMainCharacter* c = new ("Fuzz", 0, 0x1001) CPropMainCharacter();
  c->InitNode();
  c->m_eCurrentGameType = type;
  c->m_pxSplineCamera = &gCamera;
  return c;
}

/// A platform of each kind that keeps a record of its own (the others write the base record).
std::vector<CFWorldNode*> NewPlatforms() {
  std::vector<CFWorldNode*> nodes = {
      new ("Fuzz", 0, 0x1001) CPropPlatform(),          new ("Fuzz", 0, 0x1001) CPropLiftPlatform(),
      new ("Fuzz", 0, 0x1001) CPropSlowdownLiftPlatform(), new ("Fuzz", 0, 0x1001) CPropBouncyLiftPlatform(),
      new ("Fuzz", 0, 0x1001) CPropCrumblingPlatform(),  new ("Fuzz", 0, 0x1001) CPropMotionVectorPlatform(),
      new ("Fuzz", 0, 0x1001) CPropSplinePlatform(),
  };
  for (CFWorldNode* n : nodes) n->InitNode();
  return nodes;
}

/// A platform enemy, a patrolling enemy with its states set up, and the kinds that read more than
/// the platform enemy's record: armoured, bursting, spitting and tethered.
std::vector<CFWorldNode*> NewEnemies() {
  CPropPlatformEnemy* platform = new ("Fuzz", 0, 0x1001) CPropPlatformEnemy();
  CPropPatrollingEnemy* patrolling = new ("Fuzz", 0, 0x1001) CPropPatrollingEnemy();
  CPropArmouredEnemy* armoured = new ("Fuzz", 0, 0x1001) CPropArmouredEnemy();
  CPropBurstingEnemy* bursting = new ("Fuzz", 0, 0x1001) CPropBurstingEnemy();
  CPropSpittingEnemy* spitting = new ("Fuzz", 0, 0x1001) CPropSpittingEnemy();
  CPropTetheredEnemy* tethered = new ("Fuzz", 0, 0x1001) CPropTetheredEnemy();
  for (CPropPlatformEnemy* e : std::initializer_list<CPropPlatformEnemy*>{platform, patrolling, armoured, bursting,
                                                                         spitting, tethered})
    e->InitNode();
  for (CPropPatrollingEnemy* e : std::initializer_list<CPropPatrollingEnemy*>{patrolling, armoured, bursting})
    e->m_xStates.xIdle.Setup("Idle", &e->m_xStateSystem);
  spitting->m_xStates.xIdle.Setup("Idle", &spitting->m_xStateSystem);
  return {platform, patrolling, armoured, bursting, spitting, tethered};
}

/// The seed name of an enemy of NewEnemies.
const char* EnemySeedName(CFWorldNode* enemy) {
  if (dynamic_cast<CPropArmouredEnemy*>(enemy)) return "armoured_enemy";
  if (dynamic_cast<CPropBurstingEnemy*>(enemy)) return "bursting_enemy";
  if (dynamic_cast<CPropPatrollingEnemy*>(enemy)) return "patrolling_enemy";
  if (dynamic_cast<CPropSpittingEnemy*>(enemy)) return "spitting_enemy";
  if (dynamic_cast<CPropTetheredEnemy*>(enemy)) return "tethered_enemy";
  return "platform_enemy";
}

/// A hover and a spline flying enemy with their states set up (the spline enemy without a spline), a
/// roof-top window, the roof-top boss and a dish.
std::vector<CFWorldNode*> NewFlyers() {
  CPropFlyingHoverEnemy* hover = new ("Fuzz", 0, 0x1001) CPropFlyingHoverEnemy();
  CPropFlyingSplineEnemy* spline = new ("Fuzz", 0, 0x1001) CPropFlyingSplineEnemy();
  hover->InitNode();
  spline->InitNode();
  hover->m_xStates.xInitAttack.Setup("Init Attack", &hover->m_xStateSystem);
  hover->m_xStates.xDeath.Setup("Death", &hover->m_xStateSystem);
  spline->m_xStates.xTrackSpline.Setup("Track Spline", &spline->m_xStateSystem);
  spline->m_xStates.xDeath.Setup("Death", &spline->m_xStateSystem);
  CPropRoofTopBreakableWindow* window = new ("Fuzz", 0, 0x1001) CPropRoofTopBreakableWindow();
  window->InitNode();
  CPropRoofTopNimbrel* boss = new ("Fuzz", 0, 0x1001) CPropRoofTopNimbrel();
  boss->InitNode();
  CPropRoofTopSatellite* dish = new ("Fuzz", 0, 0x1001) CPropRoofTopSatellite();
  dish->InitNode();
  return {hover, spline, window, boss, dish};
}

/// The spline objects that keep a record: a spline manager, a spline trigger, a sprint block, an
/// advanced group of two empty slots and a grapple target.
CFWorldNode* gGroupSlots[2];
std::vector<CFWorldNode*> NewSplineObjects() {
  CAdvancedGroup* group = new ("Fuzz", 0, 0x1001) CAdvancedGroup();
  group->nodePtrs = gGroupSlots;
  group->maxGroupItems = 2, group->lastUsedItem = 1, group->firstFreeItem = 2;
  std::vector<CFWorldNode*> nodes = {new ("Fuzz", 0, 0x1001) CSplineManager(), new ("Fuzz", 0, 0x1001) CRefPointSplineTrigger(),
                                     new ("Fuzz", 0, 0x1001) CPropSprintBlock(), group,
                                     new ("Fuzz", 0, 0x1001) CRefPointGrappleTarget()};
  for (CFWorldNode* n : nodes) n->InitNode();
  return nodes;
}
void DeleteSplineObjects(std::vector<CFWorldNode*>& nodes) {
  for (CFWorldNode* n : nodes) {
    if (CAdvancedGroup* g = dynamic_cast<CAdvancedGroup*>(n)) g->nodePtrs = nullptr;  // the target's own
    delete n;
  }
}

/// A pickup of each kind that keeps a record of its own.
std::vector<CFWorldNode*> NewPickups() {
  std::vector<CFWorldNode*> nodes = {new ("Fuzz", 0, 0x1001) CPropPickup(), new ("Fuzz", 0, 0x1001) CRefPointSpritePickup(),
                                     new ("Fuzz", 0, 0x1001) CPropLevelObjectivePickup()};
  for (CFWorldNode* n : nodes) n->InitNode();
  return nodes;
}

/// A turret group of two empty items, as its fix-up leaves it.
CFWorldNode* gTurretSlots[2];
CTurretGroup* NewTurretGroup() {
  CTurretGroup* group = new ("Fuzz", 0, 0x1001) CTurretGroup();
  group->nodePtrs = gTurretSlots;
  group->maxGroupItems = 2, group->lastUsedItem = 1, group->firstFreeItem = 2;
  group->m_unNoofTurrets = 2;
  return group;
}

/// A hazard of each kind (the pylon with two arcs of its own), a smart door, a turret and a group.
CFxElectric* gArcs[PYLON_MAX_ARCS];
std::vector<CFWorldNode*> NewHazardsAndDoor() {
  CPropPylonEffectHazard* pylon = new ("Fuzz", 0, 0x1001) CPropPylonEffectHazard();
  for (int i = 0; i < PYLON_MAX_ARCS; ++i) {
    if (!gArcs[i]) gArcs[i] = new ("Fuzz", 0, 0x1001) CFxElectric(), gArcs[i]->InitNode();
    pylon->m_apxElectricEffect[i] = gArcs[i];
  }
  std::vector<CFWorldNode*> nodes = {new ("Fuzz", 0, 0x1001) CPropHazard(), new ("Fuzz", 0, 0x1001) CPropAnimHazard(),
                                     new ("Fuzz", 0, 0x1001) CPropNetCopterAnimHazard(),
                                     new ("Fuzz", 0, 0x1001) CPropTripAnimHazard(), pylon,
                                     new ("Fuzz", 0, 0x1001) CPropSmartDoor(), new ("Fuzz", 0, 0x1001) CPropTurret(),
                                     NewTurretGroup()};
  for (CFWorldNode* n : nodes) n->InitNode();
  return nodes;
}
void DeleteHazardsAndDoor(std::vector<CFWorldNode*>& nodes) {
  for (CFWorldNode* n : nodes) {
    if (CTurretGroup* g = dynamic_cast<CTurretGroup*>(n)) g->nodePtrs = nullptr;  // the target's own
    delete n;
  }
}

/// A breakable or interactive object of each kind.
std::vector<CFWorldNode*> NewBreakables() {
  std::vector<CFWorldNode*> nodes = {
      new ("Fuzz", 0, 0x1001) CPropReactiveObject(),         new ("Fuzz", 0, 0x1001) CPropDestructionObject(),
      new ("Fuzz", 0, 0x1001) CPropIntersectingObject(),     new ("Fuzz", 0, 0x1001) CPropInteractiveObject(),
      new ("Fuzz", 0, 0x1001) CPropInteractiveButton(),      new ("Fuzz", 0, 0x1001) CPropInteractiveSpawnButton(),
      new ("Fuzz", 0, 0x1001) CPropInteractiveBounceButton(), new ("Fuzz", 0, 0x1001) CPropInteractiveBouncePeg(),
      new ("Fuzz", 0, 0x1001) CPropBlowableObject(),         new ("Fuzz", 0, 0x1001) CPropPowerGenerator(),
      new ("Fuzz", 0, 0x1001) CPropWindmill(),               new ("Fuzz", 0, 0x1001) CPropHitCharger()};
  for (CFWorldNode* n : nodes) n->InitNode();
  return nodes;
}

/// Reads the input into the node with the record's end where the input ends.
void ReadInto(CFWorldNode* node, char* bytes, size_t size) {
  char* cursor = bytes;
  g_ppSaveDataPos = &cursor;
  g_pSaveDataRecordEnd = bytes + size;
  node->UserFunction2(nullptr);
  if (cursor > bytes + size) qffuzz::Fail("a node's record was read past its end");
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
}

}  // namespace

void QfFuzzSetUp() { g_globalData = CGlobalData(); }

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  CPropBase* plain = NewProp(false);
  seeds.Add("plain", Record(plain));
  CPropBase* busy = NewProp(false);
  busy->m_pxFadeManager->Init(0.5f);
  busy->m_pxFadeManager->FadeCameraAlpha(1, 0.25f);
  CFAnimatingActorResource* actor = busy->AnimatingActor();
  for (int i = 0; i < 3; ++i) actor->animQueueData[i] = _TFAnimationQueueData{0x100u + (unsigned)i, (short)i,
                                                                                 EFANIMLOOPSTYLE_SEGMENT, 0x80000000u,
                                                                                 1.0f, 0.5f, nullptr};
  actor->currQueueLength = 3;
  actor->restartAnim = 0xAB;
  const std::vector<uint8_t> queued = Record(busy);
  seeds.Add("queued", queued);
  // The same record as a level snapshot holds it: the payload of a node record of the save slot.
  qftools::SaveSlotDesc slot;
  slot.records.push_back({0x12345678u, queued});
  const std::vector<uint8_t> built = qftools::BuildSaveSlot(slot);
  const std::vector<uint8_t>& payload = slot.records[0].payload;
  auto at = std::search(built.begin(), built.end(), payload.begin(), payload.end());
  if (at != built.end()) seeds.Add("from_slot", std::vector<uint8_t>(at, at + (long)payload.size()));
  delete plain;
  delete busy;
  CPropCharacter* character = new ("Fuzz", 0, 0x1001) CPropCharacter();
  character->InitNode();
  character->m_boDefeated = 1;
  seeds.Add("character", NodeRecord(character));
  delete character;
  CPropScenic* scenic = NewScenic(true);
  scenic->nodeFlags.visible = 1;
  seeds.Add("scenic", NodeRecord(scenic));
  delete scenic;
  int kind = 0;
  for (CFWorldNode* platform : NewPlatforms()) {
    char name[32];
    snprintf(name, sizeof name, "platform_%d", kind++);
    seeds.Add(name, NodeRecord(platform));
    delete platform;
  }
  for (CFWorldNode* enemy : NewEnemies()) {
    CPropPlatformEnemy* e = static_cast<CPropPlatformEnemy*>(enemy);
    e->m_boDefeated = 1;
    e->m_fHealth = 2.0f;
    seeds.Add(EnemySeedName(enemy), NodeRecord(enemy));
    delete enemy;
  }
  for (CFWorldNode* flyer : NewFlyers()) {
    if (CPropFlyingEnemy* e = dynamic_cast<CPropFlyingEnemy*>(flyer)) e->m_boDefeated = 1;
    const char* name = dynamic_cast<CPropFlyingHoverEnemy*>(flyer)    ? "hover_enemy"
                       : dynamic_cast<CPropFlyingSplineEnemy*>(flyer) ? "spline_enemy"
                       : dynamic_cast<CPropRoofTopNimbrel*>(flyer)    ? "rooftop_boss"
                       : dynamic_cast<CPropRoofTopSatellite*>(flyer)  ? "rooftop_dish"
                                                                      : "rooftop_window";
    seeds.Add(name, NodeRecord(flyer));
    delete flyer;
  }
  std::vector<CFWorldNode*> splineObjects = NewSplineObjects();
  for (CFWorldNode* node : splineObjects) {
    char name[32];
    snprintf(name, sizeof name, "spline_object_%d", kind++);
    seeds.Add(name, NodeRecord(node));
  }
  DeleteSplineObjects(splineObjects);
  CTriggerBoxCheckpoint* checkpoint = new ("Fuzz", 0, 0x1001) CTriggerBoxCheckpoint();
  checkpoint->m_boIgnore = 1;
  checkpoint->m_boActive = 1;
  checkpoint->nodeFlags.actionListEnabled = 1;
  const std::vector<uint8_t> latch = NodeRecord(checkpoint);
  seeds.Add("checkpoint", latch);
  qftools::SaveSlotDesc checkpointSlot;
  checkpointSlot.records.push_back({0x0C0FFEE0u, latch});
  const std::vector<uint8_t> slotImage = qftools::BuildSaveSlot(checkpointSlot);
  auto found = std::search(slotImage.begin(), slotImage.end(), latch.begin(), latch.end());
  if (found != slotImage.end()) seeds.Add("checkpoint_from_slot", std::vector<uint8_t>(found, found + (long)latch.size()));
  delete checkpoint;
  CPropObjectMover* mover = new ("Fuzz", 0, 0x1001) CPropObjectMover();
  mover->InitNode();
  mover->m_boAtEnd = mover->m_boLock = 1;
  mover->m_unActiveObjects = 3;
  const std::vector<uint8_t> moverRecord = NodeRecord(mover);
  seeds.Add("object_mover", moverRecord);
  // Malformed: cut inside its state words, and counting more movable objects than its three slots.
  seeds.Add("object_mover_cut", std::vector<uint8_t>(moverRecord.begin(), moverRecord.end() - 6));
  std::vector<uint8_t> overCounted = moverRecord;
  overCounted[overCounted.size() - 1] = 4;
  seeds.Add("object_mover_count_4", overCounted);
  overCounted[overCounted.size() - 4] = 0xFF;
  seeds.Add("object_mover_count_huge", overCounted);
  delete mover;
  CPropMotionControlledObject* motion = new ("Fuzz", 0, 0x1001) CPropMotionControlledObject();
  motion->InitNode();
  motion->m_unControlFlags.unAllFlags = 0x64000000u;
  motion->m_fPositionLerpValue = 0.5f;
  motion->m_fRotationLerpValue = 1.0f;
  const std::vector<uint8_t> motionRecord = NodeRecord(motion);
  seeds.Add("motion_controlled_object", motionRecord);
  // Malformed: cut inside its lerp values, and a position lerp past its end (1.5, big-endian).
  seeds.Add("motion_controlled_object_cut", std::vector<uint8_t>(motionRecord.begin(), motionRecord.end() - 5));
  std::vector<uint8_t> pastEnd = motionRecord;
  const uint8_t onePointFive[4] = {0x3F, 0xC0, 0x00, 0x00};
  std::copy(onePointFive, onePointFive + 4, pastEnd.end() - 12);
  seeds.Add("motion_controlled_object_past_end", pastEnd);
  delete motion;
  kind = 0;
  for (CFWorldNode* pickup : NewPickups()) {
    pickup->nodeFlags.visible = pickup->nodeFlags.enabled = 1;
    char name[32];
    snprintf(name, sizeof name, "pickup_%d", kind++);
    seeds.Add(name, NodeRecord(pickup));
    delete pickup;
  }
  kind = 0;
  std::vector<CFWorldNode*> hazards = NewHazardsAndDoor();
  for (CFWorldNode* node : hazards) {
    if (CPropHazard* hazard = dynamic_cast<CPropHazard*>(node)) {
      hazard->m_xFlags.m_unAllFlags = 0x40000000u;
      hazard->m_fDistance = 12.5f;
      hazard->m_eHazardState = EHAZARDSTATE_INCONTACT;
    }
    if (CTurretGroup* group = dynamic_cast<CTurretGroup*>(node)) {
      group->m_xTurretList.AddEntry(new ("Fuzz", 0, 0x1001) CTurretData(1), 1);
      group->m_eTurretState = ETURRETGROUP_STATE_RUNNING;
    }
    char name[32];
    snprintf(name, sizeof name, "hazard_or_door_%d", kind++);
    seeds.Add(name, NodeRecord(node));
  }
  DeleteHazardsAndDoor(hazards);
  kind = 0;
  for (CFWorldNode* node : NewBreakables()) {
    if (CPropReactiveObject* reactive = dynamic_cast<CPropReactiveObject*>(node)) {
      reactive->m_eCurrentState = EREACTIVEOBJECTSTATE_STATE2;
      reactive->m_eObjectState = EOBJECTSTATE_ACTIVE;
      reactive->m_unCurrentStage = 1;
    }
    if (CPropInteractiveObject* interactive = dynamic_cast<CPropInteractiveObject*>(node))
      interactive->m_xFlags.m_unAllFlags = 0x20000000u;
    char name[32];
    snprintf(name, sizeof name, "breakable_%d", kind++);
    seeds.Add(name, NodeRecord(node));
    delete node;
  }
  for (EPSEGameType type : kGameTypes) {
    CPropMainCharacter* main = NewMainCharacter(type);
    main->m_nMoveFlags = 0x12345678u;
    main->m_xStates.xDrive.m_pxCheckpointTimer->m_nLapNumber = 2;
    char name[32];
    snprintf(name, sizeof name, "main_character_%d", (int)type);
    seeds.Add(name, NodeRecord(main));
    delete main;
  }
  CFxSplineTube* tube = new ("Fuzz", 0, 0x1001) CFxSplineTube();
  tube->InitNode();
  tube->m_fCameraDist = 1234.5f;
  tube->m_anTextureIndex[0] = 4, tube->m_anTextureIndex[1] = -1;
  tube->SetFade(0.5f, 2.0f);
  seeds.Add("spline_tube", NodeRecord(tube));
  delete tube;
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  // The record on the engine heap, as the snapshot is, with its end where the input ends.
  char* bytes = (char*)bkHeapAlloc((unsigned int)size + 4, "Fuzz", 0, 0x2001);
  if (!bytes) return;
  memcpy(bytes, data, size);
  for (bool withInstance : {false, true}) {
    CPropBase* prop = NewProp(withInstance);
    char* cursor = bytes;
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = bytes + size;
    if (prop->LoadFadeStatus(nullptr)) qffuzz::Touch((size_t)prop->LoadGraphicStatus(nullptr));
    if (cursor > bytes + size) qffuzz::Fail("a record was read past its end");
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    delete prop;
  }
  CPropCharacter* character = new ("Fuzz", 0, 0x1001) CPropCharacter();
  character->InitNode();
  ReadInto(character, bytes, size);
  delete character;
  CPropNPCExtra* npc = new ("Fuzz", 0, 0x1001) CPropNPCExtra();
  npc->InitNode();
  ReadInto(npc, bytes, size);
  if (npc->m_xStateSystem.m_currentState) qffuzz::Fail("a background character's record set its state");
  delete npc;
  for (bool withInstance : {false, true}) {
    CPropScenic* scenic = NewScenic(withInstance);
    ReadInto(scenic, bytes, size);
    delete scenic;
  }
  CPropObjectMover* mover = new ("Fuzz", 0, 0x1001) CPropObjectMover();
  mover->InitNode();
  ReadInto(mover, bytes, size);
  if (mover->m_unActiveObjects > OBJECT_MOVER_SLOTS) qffuzz::Fail("a mover took more objects than its slots");
  delete mover;
  CPropMotionControlledObject* motion = new ("Fuzz", 0, 0x1001) CPropMotionControlledObject();
  motion->InitNode();
  ReadInto(motion, bytes, size);
  if (!(motion->m_fPositionLerpValue >= 0.0f && motion->m_fPositionLerpValue <= 1.0f))
    qffuzz::Fail("a motion-controlled object took a place outside 0..1");
  delete motion;
  for (EPSEGameType type : kGameTypes) {
    CPropMainCharacter* main = NewMainCharacter(type);
    ReadInto(main, bytes, size);
    qffuzz::Touch((size_t)main->m_nMoveFlags);
    delete main;
  }
  for (CFWorldNode* platform : NewPlatforms()) {
    ReadInto(platform, bytes, size);
    delete platform;
  }
  for (CFWorldNode* enemy : NewEnemies()) {
    ReadInto(enemy, bytes, size);
    qffuzz::Touch((size_t)static_cast<CPropPlatformEnemy*>(enemy)->m_boDefeated);
    delete enemy;
  }
  for (CFWorldNode* flyer : NewFlyers()) {
    ReadInto(flyer, bytes, size);
    if (CPropFlyingSplineEnemy* s = dynamic_cast<CPropFlyingSplineEnemy*>(flyer)) {
      Util_CState* state = s->m_xStateSystem.m_currentState;
      if (state && state != &s->m_xStates.xTrackSpline && state != &s->m_xStates.xDeath)
        qffuzz::Fail("a spline enemy took a state it does not have");
    }
    if (CPropRoofTopBreakableWindow* w = dynamic_cast<CPropRoofTopBreakableWindow*>(flyer))
      if ((unsigned int)w->m_eState >= EROOFTOPBREAKABLEWINDOWSTATE_NOOF) qffuzz::Fail("a window took a state out of range");
    if (CPropRoofTopNimbrel* b = dynamic_cast<CPropRoofTopNimbrel*>(flyer))
      if ((unsigned int)b->m_eState >= EROOFTOPNIMBRELSTATE_NOOF) qffuzz::Fail("the roof-top boss took a state out of range");
    if (CPropRoofTopSatellite* d = dynamic_cast<CPropRoofTopSatellite*>(flyer))
      if ((unsigned int)d->m_eState >= ESATELLITESTATE_NOOF) qffuzz::Fail("a dish took a state out of range");
    if (dynamic_cast<CPropFlyingHoverEnemy*>(flyer) && flyer->nodeFlags.visible)
      qffuzz::Fail("a restored hover enemy was shown before its start");
    delete flyer;
  }
  std::vector<CFWorldNode*> splineObjects = NewSplineObjects();
  for (CFWorldNode* node : splineObjects) ReadInto(node, bytes, size);
  DeleteSplineObjects(splineObjects);
  for (CFWorldNode* pickup : NewPickups()) {
    ReadInto(pickup, bytes, size);
    delete pickup;
  }
  std::vector<CFWorldNode*> hazards = NewHazardsAndDoor();
  for (CFWorldNode* node : hazards) {
    ReadInto(node, bytes, size);
    if (CPropHazard* hazard = dynamic_cast<CPropHazard*>(node))
      if ((unsigned int)hazard->m_eHazardState >= EHAZARDSTATE_NOOF) qffuzz::Fail("a hazard took a state out of range");
    if (CPropSmartDoor* door = dynamic_cast<CPropSmartDoor*>(node))
      if ((unsigned int)door->m_eState >= EDOORSTATE_NOOF) qffuzz::Fail("a door took a state out of range");
    if (CTurretGroup* group = dynamic_cast<CTurretGroup*>(node)) {
      if (group->m_xTurretList.GetNumEntries() > 2) qffuzz::Fail("a turret group listed more turrets than its items");
      Util_CListEntry* e = group->m_xTurretList.GetFirst();
      for (int i = 0; i < group->m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
        if (static_cast<CTurretData*>(e)->m_unTurretIndex >= 2) qffuzz::Fail("a turret group listed an item it lacks");
    }
  }
  DeleteHazardsAndDoor(hazards);
  for (CFWorldNode* node : NewBreakables()) {
    // A level's reactive object is set up before its record is read (a new one holds no state yet): only
    // the record can then put it out of range.
    if (CPropReactiveObject* reactive = dynamic_cast<CPropReactiveObject*>(node))
      reactive->m_eCurrentState = EREACTIVEOBJECTSTATE_STATE1, reactive->m_eObjectState = EOBJECTSTATE_ACTIVE;
    ReadInto(node, bytes, size);
    if (CPropReactiveObject* reactive = dynamic_cast<CPropReactiveObject*>(node))
      if ((unsigned int)reactive->m_eCurrentState >= EREACTIVEOBJECTSTATE_NOOF ||
          (unsigned int)reactive->m_eObjectState >= EOBJECTSTATE_NOOF ||
          reactive->m_unCurrentStage > REACTIVE_OBJECT_MAX_STAGES)
        qffuzz::Fail("a reactive object took a state or stage out of range");
    if (CPropInteractiveBounceButton* button = dynamic_cast<CPropInteractiveBounceButton*>(node))
      if ((unsigned int)button->m_eButtonState >= EINTERACTIVEBOUNCEBUTTON_STATE_NOOF)
        qffuzz::Fail("a bounce button took a state out of range");
    delete node;
  }
  CTriggerBoxCheckpoint* checkpoint = new ("Fuzz", 0, 0x1001) CTriggerBoxCheckpoint();
  ReadInto(checkpoint, bytes, size);
  qffuzz::Touch((size_t)checkpoint->m_boIgnore + (size_t)checkpoint->m_boActive);
  delete checkpoint;
  CFxSplineTube* tube = new ("Fuzz", 0, 0x1001) CFxSplineTube();
  tube->InitNode();
  ReadInto(tube, bytes, size);
  for (int i = 0; i < 2; ++i)
    if (tube->m_anTextureIndex[i] < -1 || tube->m_anTextureIndex[i] > 4) qffuzz::Fail("a tube took a texture it lacks");
  delete tube;
  bkHeapFree(bytes);
}

// The game's start-up hooks: the registrations in order, the node factories, the forced display flag,
// and the re-arming of action lists.
#include "Cameras/CRefPointCutsceneActor.h"
#include "FrontEnd/CGameCreditsOverlay.h"
#include "FrontEnd/CRefPointShopConceptViewer.h"
#include "Cameras/CTriggerBoxCameraHint.h"
#include <gtest/gtest.h>

#include "LevelObjects/CPropBlock.h"
#include "LevelObjects/CPropHazard.h"
#include "LevelObjects/CPropSmartDoor.h"
#include "LevelObjects/CPropTurret.h"
#include "LevelObjects/CPropDestructionObject.h"
#include "LevelObjects/CPropInteractiveBounceButton.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "LevelObjects/CTurretGroup.h"
#include "LevelObjects/CPropProjectile.h"

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "Cameras/CChaseCameraNode.h"
#include "Enemies/CPropEnemyAttachment.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Effects/CEffectPoolManager.h"
#include "Effects/RefPointSprite.h"
#include "Effects/CElectricConductorManager.h"
#include "LevelObjects/CAdvancedGroup.h"
#include "LevelObjects/CPropBobbingObject.h"
#include "LevelObjects/CPropSprintBlock.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CRefPointSpawn.h"
#include "LevelObjects/CSplineManager.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "LevelObjects/CTriggerBoxDeathbox.h"
#include "LevelObjects/CTriggerBoxOperator.h"
#include "Game/CQFController.h"
#include "MiniGames/CMiniGameBase.h"
#include "LevelObjects/CPropPlatform.h"
#include "FrontEnd/COverlayVariableSet.h"
#include "FrontEnd/CFullFrontEndOverlay.h"
#include "FrontEnd/CFullFrontEndBubbleParticle.h"
#include "FrontEnd/COverlayCharacterEntry.h"
#include "FrontEnd/CGroupFrontEndMenu.h"
#include "FrontEnd/COverlayFrontEndBubbleLabel.h"
#include "FrontEnd/CPropFrontEndMenuBubble.h"
#include "Player/CPropAsteroidCharacter.h"
#include "Player/CPropMainCharacter.h"
#include "Game/GameNode.h"
#include "Props/CPropGameObject.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "bKernel/crc.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "feCore/feClient.h"
#include "Game/frResetActionList.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/Runtime.h"
#include "qftest.h"

namespace {

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    fNoofRegisteredNodeFactories = 0;
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    feSystem = new ("File", 0, 0x100D) CFSystem();
  }
  void TearDown() override {
    frShutdownRuntime();  // the shared entity classes live in this test's heap
    delete feSystem;
    feSystem = nullptr;
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
    bShutdownHeap();
  }
};

std::vector<std::string> ReadNames(const char* path) {
  std::ifstream f(path);
  std::vector<std::string> names;
  for (std::string line; std::getline(f, line);)
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

}  // namespace

TEST_F(Hooks, RegistrationPutsTheGamesClassesFirstThenTheEngines) {
  feEnvVars->SetNumericVar("dispflags", 0x10, 1);
  feRegisterClientClasses();
  EXPECT_STREQ(feSystem->applicationName, "Quillfin06");
  ASSERT_EQ(fNoofRegisteredNodeFactories, 240);
  EXPECT_EQ(fNoofEntityClasses, 379);
  EXPECT_EQ(fRegisteredNodeFactories[0].classCRC, bkStringCRC("CPropBase", 0));
  EXPECT_EQ(fRegisteredNodeFactories[209].classCRC, bkStringCRC("COverlayPauseMenuTextureBox", 0));
  EXPECT_EQ(fRegisteredNodeFactories[210].classCRC, bkStringCRC("CFWorldNodeFollowCamera", 0));
  EXPECT_EQ(fRegisteredNodeFactories[239].classCRC, bkStringCRC("CFWorldNodeWaterPlane", 0));
  // Every game entry makes an object of the class it was registered under: a class of its own, or one
  // built on its family's node kind that carries the registered name.
  const std::set<std::string> built = {
      "COverlayVariableSet",         "COverlayVariableSlider",    "COverlayVariableString",
      "COverlayVariableDualString",  "COverlayVariableGauge",     "COverlayVariableSwitch",
      "COverlayVariableTexture",     "COverlayVariableSplineProgress", "COverlayVariableHUDString",
      "COverlayVariableInfo",        "COverlayColonAlignedTimer", "COverlayVariableCounter",
      "COverlayVariableZPickup"};
  // The overlay kinds that move or draw on their own, and the inert info-text set.
  const std::set<std::string> overlayKinds = {"COverlayTargetPointer",   "COverlayFloatingText",
                                              "CTextureOverlayAlphaThreshold", "CAnimatedTextureOverlay",
                                              "CPulsingStringOverlay",   "CPulsingOverlay", "COverlayInfoText"};
  const std::set<std::string> platforms = {
      "CPropPlatform",          "CPropRotatingPlatform",  "CPropLiftPlatform",
      "CPropSlowdownLiftPlatform", "CPropBouncyLiftPlatform", "CPropCrumblingPlatform",
      "CPropSeeSawPlatform",    "CPropTemporaryPlatform", "CPropMotionVectorPlatform", "CPropSplinePlatform"};
  // The breakable and interactive level objects are their real classes.
  const std::set<std::string> breakables = {
      "CPropReactiveObject",          "CPropDestructionObject",       "CPropIntersectingObject",
      "CPropInteractiveObject",       "CPropInteractiveButton",       "CPropInteractiveSpawnButton",
      "CPropInteractiveBounceButton", "CPropInteractiveBouncePeg",    "CPropInteractiveSavePoint",
      "CPropBlowableObject",          "CPropPowerGenerator",          "CPropWindmill",
      "CPropHitCharger"};
  const std::set<std::string> hazards = {"CPropHazard", "CPropAnimHazard", "CPropNetCopterAnimHazard",
                                         "CPropTripAnimHazard", "CPropEffectHazard", "CPropPylonEffectHazard"};
  const std::vector<std::string> names = ReadNames(QF_SOURCE_DIR "/Tests/GameBoot/game_node_classes.txt");
  ASSERT_EQ(names.size(), 210u);
  for (int i = 0; i < 210; ++i) {
    EXPECT_EQ(fRegisteredNodeFactories[i].classCRC, bkStringCRC(names[i].c_str(), 0)) << names[i];
    CFWorldNode* node = fRegisteredNodeFactories[i].nodeFactory();
    ASSERT_NE(node, nullptr);
    CGameNodeClass* named = dynamic_cast<CGameNodeClass*>(node);
    if (built.count(names[i])) {
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<COverlayVariableSet*>(node), nullptr) << names[i];
    } else if (names[i] == "CPropBase" || names[i] == "CPropGameObject" || names[i] == "CPropCharacter" ||
               names[i] == "CPropMainCharacter") {
      // The prop base, the game object, the character and the main character are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropGameObject*>(node) != nullptr, names[i] != "CPropBase");
      EXPECT_EQ(dynamic_cast<CPropCharacter*>(node) != nullptr, i == 4 || i == 5) << names[i];
      EXPECT_EQ(dynamic_cast<CPropMainCharacter*>(node) != nullptr, names[i] == "CPropMainCharacter");
      EXPECT_NE(dynamic_cast<CPropBase*>(node), nullptr);
    } else if (names[i] == "CPropAsteroidCharacter") {
      // The asteroid mini-game's character is its real class, a plain character.
      EXPECT_EQ(named, nullptr);
      EXPECT_NE(dynamic_cast<CPropAsteroidCharacter*>(node), nullptr);
      EXPECT_EQ(dynamic_cast<CPropMainCharacter*>(node), nullptr);
    } else if (platforms.count(names[i])) {
      // The platforms are their real classes, each on the platform base.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CPropPlatform*>(node), nullptr) << names[i];
    } else if (names[i] == "CCameraBaseNode" || names[i] == "CChaseCameraNode") {
      // The camera base node and the chase camera node are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CCameraBaseNode*>(node), nullptr);
      EXPECT_EQ(dynamic_cast<CChaseCameraNode*>(node) != nullptr, names[i] == "CChaseCameraNode");
    } else if (names[i].rfind("CTriggerBox", 0) == 0 && names[i] != "CTriggerBoxCameraHint") {
      // The trigger boxes but the camera-hint box are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CTriggerBoxBase*>(node), nullptr);
      EXPECT_EQ(dynamic_cast<CTriggerBoxCheckpoint*>(node) != nullptr, names[i] == "CTriggerBoxCheckpoint");
      EXPECT_EQ(dynamic_cast<CTriggerBoxDeathbox*>(node) != nullptr, names[i] == "CTriggerBoxDeathbox");
      EXPECT_EQ(dynamic_cast<CTriggerBoxOperator*>(node) != nullptr, names[i] == "CTriggerBoxOperator");
    } else if (names[i] == "CSplineManager" || names[i] == "CRefPointSplineTrigger" ||
               names[i] == "CRefPointGrappleTarget" || names[i] == "CAdvancedGroup" ||
               names[i] == "CPropSprintBlock" || names[i] == "CPropBobbingObject" ||
               names[i] == "CRefPointElectricConductor") {
      // The spline manager and its triggers, the grapple targets, the advanced group, the sprint block,
      // the bobbing object and the electric conductors are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CSplineManager*>(node) != nullptr, names[i] == "CSplineManager");
      EXPECT_EQ(dynamic_cast<CRefPointSplineTrigger*>(node) != nullptr, names[i] == "CRefPointSplineTrigger");
      EXPECT_EQ(dynamic_cast<CRefPointGrappleTarget*>(node) != nullptr, names[i] == "CRefPointGrappleTarget");
      EXPECT_EQ(dynamic_cast<CAdvancedGroup*>(node) != nullptr, names[i] == "CAdvancedGroup");
      EXPECT_EQ(dynamic_cast<CPropSprintBlock*>(node) != nullptr, names[i] == "CPropSprintBlock");
      EXPECT_EQ(dynamic_cast<CPropBobbingObject*>(node) != nullptr, names[i] == "CPropBobbingObject");
      EXPECT_EQ(dynamic_cast<CRefPointElectricConductor*>(node) != nullptr, names[i] == "CRefPointElectricConductor");
    } else if (names[i] == "CRefPointSpawn") {
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CRefPointSpawn*>(node), nullptr);
    } else if (names[i] == "CPropObjectMover" || names[i] == "CPropMotionControlledObject") {
      // The object mover and the motion-controlled object are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropObjectMover*>(node) != nullptr, names[i] == "CPropObjectMover");
      EXPECT_EQ(dynamic_cast<CPropMotionControlledObject*>(node) != nullptr, names[i] == "CPropMotionControlledObject");
    } else if (names[i] == "CPropPlatformEnemy" || names[i] == "CPropPatrollingEnemy" ||
               names[i] == "CPropEnemyAttachment") {
      // The platform and patrolling enemies and the rider attachment are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CPropPlatformEnemy*>(node) != nullptr, names[i] == "CPropEnemyAttachment");
      EXPECT_EQ(dynamic_cast<CPropPatrollingEnemy*>(node) != nullptr, names[i] == "CPropPatrollingEnemy");
      EXPECT_EQ(dynamic_cast<CPropEnemyAttachment*>(node) != nullptr, names[i] == "CPropEnemyAttachment");
    } else if (names[i] == "CPropPickup" || names[i] == "CRefPointSpritePickup" || names[i] == "CPropLevelObjectivePickup" ||
               names[i] == "CRefPointObjectiveSpritePickup") {
      // The pickups are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CPickup*>(node), nullptr) << names[i];
    } else if (names[i] == "CRefPointSprite") {
      // The placed sprite is its real class, and the sprite pickups stand on it.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CRefPointSprite*>(node), nullptr);
    } else if (names[i] == "CPropBlock" || names[i] == "CPropProjectile") {
      // The block and the projectile are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropBlock*>(node) != nullptr, names[i] == "CPropBlock");
      EXPECT_EQ(dynamic_cast<CPropProjectile*>(node) != nullptr, names[i] == "CPropProjectile");
    } else if (breakables.count(names[i])) {
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropReactiveObject*>(node) != nullptr, names[i] == "CPropReactiveObject" ||
                                                                         names[i] == "CPropDestructionObject")
          << names[i];
      EXPECT_EQ(dynamic_cast<CPropInteractiveObject*>(node) != nullptr,
                names[i].rfind("CPropInteractive", 0) == 0 || names[i] == "CPropBlowableObject")
          << names[i];
      EXPECT_EQ(dynamic_cast<CPropPowerGenerator*>(node) != nullptr, names[i] == "CPropPowerGenerator" ||
                                                                         names[i] == "CPropWindmill" ||
                                                                         names[i] == "CPropHitCharger")
          << names[i];
    } else if (hazards.count(names[i]) || names[i] == "CPropSmartDoor" || names[i] == "CSmartDoorHelper" ||
               names[i] == "CPropTurret" || names[i] == "CTurretGroup") {
      // The hazards, the smart door and its helper, the turret and the turret group are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropHazard*>(node) != nullptr, hazards.count(names[i]) > 0) << names[i];
      EXPECT_EQ(dynamic_cast<CPropSmartDoor*>(node) != nullptr, names[i] == "CPropSmartDoor");
      EXPECT_EQ(dynamic_cast<CPropTurret*>(node) != nullptr, names[i] == "CPropTurret");
      EXPECT_EQ(dynamic_cast<CTurretGroup*>(node) != nullptr, names[i] == "CTurretGroup");
    } else if (names[i] == "CPropArmouredEnemy" || names[i] == "CPropBurstingEnemy" || names[i] == "CPropSpittingEnemy" ||
               names[i] == "CPropTetheredEnemy" || names[i] == "CPropRammingEnemy" || names[i] == "CPropMeleeEnemyArmour") {
      // The ground enemies' kinds and the melee armour are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CPropGameObject*>(node), nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CPropPlatformEnemy*>(node) != nullptr, names[i] != "CPropMeleeEnemyArmour") << names[i];
    } else if (overlayKinds.count(names[i])) {
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_TRUE(dynamic_cast<CFWorldNodeOverlay*>(node) || dynamic_cast<CFWorldNodeOverlaySet*>(node)) << names[i];
    } else if (names[i] == "CTransitionCameraNode" || names[i] == "CRailCameraNode" || names[i] == "CLANCameraNode" ||
               names[i] == "CCamera2_5DNode" || names[i] == "CCutsceneCameraNode" ||
               names[i] == "CRefPointCutsceneActor" || names[i] == "CTriggerBoxCameraHint") {
      // The cameras, cutscene nodes and the camera-hint box are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CRefPointCutsceneActor*>(node) != nullptr, names[i] == "CRefPointCutsceneActor");
      EXPECT_EQ(dynamic_cast<CTriggerBoxCameraHint*>(node) != nullptr, names[i] == "CTriggerBoxCameraHint");
    } else if (names[i] == "CGroupFrontEndMenu" || names[i] == "CPropFrontEndMenuBubble" ||
               names[i] == "CPropLockedFrontEndMenuBubble" || names[i] == "COverlayFrontEndBubbleLabel" ||
               names[i] == "CFullFrontEndOverlay" || names[i] == "CFullFrontEndBubbleParticle" ||
               names[i] == "COverlayCharacterEntry") {
      // The front end's menu, its bubbles and their labels, the background overlay and bubbles, and the
      // character entry are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CGroupFrontEndMenu*>(node) != nullptr, names[i] == "CGroupFrontEndMenu");
      EXPECT_EQ(dynamic_cast<CPropFrontEndMenuBubble*>(node) != nullptr,
                names[i] == "CPropFrontEndMenuBubble" || names[i] == "CPropLockedFrontEndMenuBubble");
      EXPECT_EQ(dynamic_cast<COverlayFrontEndBubbleLabel*>(node) != nullptr, names[i] == "COverlayFrontEndBubbleLabel");
      EXPECT_EQ(dynamic_cast<CFullFrontEndOverlay*>(node) != nullptr, names[i] == "CFullFrontEndOverlay");
      EXPECT_EQ(dynamic_cast<CFullFrontEndBubbleParticle*>(node) != nullptr, names[i] == "CFullFrontEndBubbleParticle");
      EXPECT_EQ(dynamic_cast<COverlayCharacterEntry*>(node) != nullptr, names[i] == "COverlayCharacterEntry");
    } else if (names[i] == "CCharacterSelectionController" || names[i] == "CPropSelectableCharacter") {
      // The character selection's controller and characters are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
    } else if (names[i] == "CEffectPoolManager" || names[i] == "CMiniGameBase" || names[i] == "CMiniGameOverlaySet") {
      // The effect-pool node, the mini-game base and the mini-game overlay set are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CEffectPoolManager*>(node) != nullptr, names[i] == "CEffectPoolManager");
      EXPECT_EQ(dynamic_cast<CMiniGameBase*>(node) != nullptr, names[i] == "CMiniGameBase");
    } else if (names[i] == "CMiniGame_BusinessOwnership" || names[i] == "CTrainStopersController" ||
               names[i] == "CMiniGame_WorldMiniGame") {
      // The in-level mini-games are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CMiniGameBase*>(node), nullptr) << names[i];
    } else if (names[i] == "CTrainStopersTrain" || names[i] == "CTrainStopersCharacter" ||
               names[i] == "CTrainStopersCharacter_DreadedTobble" || names[i] == "CTrainStopersCharacter_CrombieTobble") {
      // The train-stopping game's train and onlookers are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_NE(dynamic_cast<CPropGameObject*>(node), nullptr) << names[i];
    } else if (names[i] == "CPropSplineBunletNPC" || names[i] == "CPropSleepySeed" || names[i] == "CPropCannon" ||
               names[i] == "CFleeingCrowdManager" || names[i] == "CFleeingCrowdWaypoint" ||
               names[i] == "CPropNPCExtra" || names[i] == "CPropFoliage" || names[i] == "CPropLeafPile" ||
               names[i] == "CPropWaftingFan" || names[i] == "CPropSkyDome" || names[i] == "CPropScenic" ||
               names[i] == "CPropLandscape") {
      // The spline runner, the sleepy seed, the cannon, the fleeing crowd, the background character,
      // the plants, the leaf piles, the wafting fan, the sky dome, scenery and landscape are their
      // real classes.
      EXPECT_EQ(named, nullptr) << names[i];
    } else if (names[i] == "CPropFlyingHoverEnemy" || names[i] == "CPropFlyingSplineEnemy" ||
               names[i] == "CPropGiantNimbrelBoss" || names[i] == "CPropGiantNimbrelHelicopter" ||
               names[i] == "CPropGiantNimbrelVehicleEnemy" || names[i] == "CPropGiantNimbrelCollisionCylinder" ||
               names[i] == "CPropRoofTopBreakableWindow" || names[i] == "CSplineCamera" ||
               names[i] == "CPropRoofTopNimbrel" || names[i] == "CPropRoofTopProjectile" ||
               names[i] == "CPropRoofTopShadow" || names[i] == "CPropRoofTopSatellite" ||
               names[i] == "CPropRoofTopShrinkRay") {
      // The flying enemies, the giant sections' boss, helicopters and vehicles, the roof-top boss, its
      // dishes, shrink ray, cars, shadow and window, and the spline camera are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
    } else if (names[i] == "CDrivingCameraNode" || names[i] == "CPropDrivingOpponent" ||
               names[i] == "CPropDrivingSpeedupPad" || names[i] == "COverlayDrivingStartCountdown" ||
               names[i] == "COverlayDrivingGeneralMessage") {
      // The driving camera, opponent, speed-up pad and race overlays are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
    } else if (names[i] == "CPauseOverlayMenu" || names[i] == "COverlayPauseMenuTextureBox") {
      // The pause menu's item list and panel are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
    } else if (names[i] == "CGameCreditsOverlay" || names[i] == "CRefPointShopConceptViewer") {
      // The credits overlay and the shop's concept viewer are their real classes.
      EXPECT_EQ(named, nullptr) << names[i];
      EXPECT_EQ(dynamic_cast<CGameCreditsOverlay*>(node) != nullptr, names[i] == "CGameCreditsOverlay");
      EXPECT_EQ(dynamic_cast<CRefPointShopConceptViewer*>(node) != nullptr, names[i] == "CRefPointShopConceptViewer");
    } else {
      // The rest are built on their family's node kind and carry their registered name.
      ASSERT_NE(named, nullptr) << names[i];
      EXPECT_EQ(named->m_className, names[i]);
    }
    delete node;
  }
  // A name that differs only in letter case is not registered.
  EXPECT_NE(frFindNodeFactory(bkStringCRC("CPropBase", 0)), nullptr);
  EXPECT_EQ(frFindNodeFactory(bkStringCRC("cpropbase", 0)), nullptr);
  EXPECT_EQ(frFindNodeFactory(bkStringCRC("CPROPPICKUP", 0)), nullptr);
  // The engine builds the game's controller and camera context under its own names.
  CFFactoryClass* controller = feCreateClass("CFController");
  EXPECT_NE(dynamic_cast<CQFController*>(controller), nullptr);
  controller->Release();
  CFFactoryClass* context = feCreateClass("CFCameraContext");
  EXPECT_NE(dynamic_cast<CQFCameraContext*>(context), nullptr);
  context->Release();
  // Display flag 8 is forced on, and a flag already set is not added twice.
  EXPECT_EQ(feGetVarInt("dispflags", "df", 0), 0x18);
  fNoofRegisteredNodeFactories = 0;
  feEnvVars->SetNumericVar("dispflags", 0x18, 1);
  feRegisterClientClasses();
  EXPECT_EQ(feGetVarInt("dispflags", "df", 0), 0x18);
}

TEST_F(Hooks, APickupNodeIsTheSecondBaseOfAPickupFirstObjectAndIsDeletedWhole) {
  feRegisterClientClasses();
  const int freeBefore = bkHeapFreeSpace();
  for (const char* name : {"CPropPickup", "CPropSleepySeed", "CPropLevelObjectivePickup", "CRefPointSpritePickup",
                           "CRefPointObjectiveSpritePickup"}) {
    TFNodeFactory factory = frFindNodeFactory(bkStringCRC(name, 0));
    ASSERT_NE(factory, nullptr) << name;
    CFWorldNode* node = factory();
    ASSERT_NE(node, nullptr);
    CPickup* pickup = dynamic_cast<CPickup*>(node);
    ASSERT_NE(pickup, nullptr) << name;
    EXPECT_EQ(dynamic_cast<void*>(node), (void*)pickup) << "the pickup record comes first";
    EXPECT_NE((void*)node, (void*)pickup) << "the world node is the second base";
    delete node;  // through the world-node pointer
  }
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
  // Props stand on the simulation-object kind, pickup sprites on reference points.
  CFWorldNode* prop = frFindNodeFactory(bkStringCRC("CPropPickup", 0))();
  CFWorldNode* sprite = frFindNodeFactory(bkStringCRC("CRefPointSpritePickup", 0))();
  EXPECT_EQ(prop->type, 0);
  EXPECT_NE(dynamic_cast<CFWorldNodeSimulationObject*>(prop), nullptr);
  EXPECT_EQ(sprite->type, 4);
  EXPECT_NE(dynamic_cast<CFWorldNodeAdvanced*>(sprite), nullptr);
  EXPECT_NE(dynamic_cast<CRefPointSprite*>(sprite), nullptr) << "a sprite pickup draws as a placed sprite";
  delete prop;
  delete sprite;
}

TEST_F(Hooks, EachFamilyStandsOnTheEngineKindOfItsType) {
  feRegisterClientClasses();
  struct Case {
    const char* name;
    int type, subType;
    bool advanced;
  } cases[] = {
      {"CPropBase", 0, 0, true},          {"CChaseCameraNode", 3, 0, true}, {"CRefPointSpawn", 4, 0, true},
      {"CFullFrontEndBubbleParticle", 5, 0, true}, {"CTriggerBoxCheckpoint", 14, 0, false},
      {"COverlayCharacterEntry", 6, 0, true}, {"COverlayVariableSlider", 6, 0, true},
      {"CMiniGame_WorldMiniGame", 4, 0, true},
      // The screen overlays and the sprites stand on reference points.
      {"CFxZipatone", 4, 0, true}, {"CFxOldFilm", 4, 0, true}, {"CSpriteManager", 4, 0, true},
  };
  for (const Case& c : cases) {
    CFWorldNode* node = frFindNodeFactory(bkStringCRC(c.name, 0))();
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->type, c.type) << c.name;
    EXPECT_EQ(node->subType, c.subType) << c.name;
    EXPECT_EQ(dynamic_cast<CFWorldNodeAdvanced*>(node) != nullptr, c.advanced) << c.name;
    if (c.type == 5) {
      EXPECT_NE(dynamic_cast<CFWorldNodeEffect*>(node), nullptr) << c.name;
    }
    delete node;
  }
}

namespace {
TFSimpleActionRegistryEntry kWaitRow = {nullptr, 0, nullptr, "Wait"};

std::string Captured(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}
}  // namespace

TEST(ResetActionList, FrameDelaysBecomeSecondsOnceWithAWarning) {
  CFActionListEntry first, second;
  first.next = first.prev = &second;
  second.next = second.prev = &first;
  first.simpleAction = &kWaitRow;
  first.flags.useDelayInFrames = 1;
  first.delayInFrames = 45;
  first.repeatCount = 3;
  first.flags.finished = 1;
  // A single run keeps a frame-counted repeat delay untouched and unlogged.
  second.simpleAction = &kWaitRow;
  second.repeatCount = 1;
  second.flags.useRepeatDelayInFrames = 1;
  second.repeatDelayInFrames = 20;
  std::string log = Captured([&] { frResetActionList(&first); });
  EXPECT_NE(log.find("Action 'Wait' is set up wrong delayInFrames(THEN).\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("repeatDelayInFrames"), std::string::npos);
  EXPECT_FLOAT_EQ(first.delayInSeconds, 1.5f);
  EXPECT_EQ(first.flags.useDelayInFrames, 0u);
  EXPECT_EQ(first.flags.currentDelayInFrames, 0u);
  EXPECT_FLOAT_EQ(first.currentDelayInSeconds, 1.5f);
  EXPECT_EQ(first.flags.finished, 0u);
  EXPECT_EQ(first.repeatsRemaining, 3);
  EXPECT_EQ(second.flags.useRepeatDelayInFrames, 1u);
  EXPECT_EQ(second.repeatDelayInFrames, 20u);
  EXPECT_EQ(second.repeatsRemaining, 1);

  // A second reset of the same list logs nothing.
  EXPECT_EQ(Captured([&] { frResetActionList(&first); }).find("Action '"), std::string::npos);

  // With more than one run the repeat delay is converted too.
  second.repeatCount = 2;
  log = Captured([&] { frResetActionList(&first); });
  EXPECT_NE(log.find("Action 'Wait' is set up wrong repeatDelayInFrames(THEN).\n"), std::string::npos) << log;
  EXPECT_FLOAT_EQ(second.repeatDelayInSeconds, 20.0f / 30.0f);
  frResetActionList(nullptr);  // ignored
}

TEST(ResetActionList, AFrameCountedCurrentDelayFollowsTheStartDelay) {
  CFActionListEntry only;  // a list of one
  only.flags.useDelayInFrames = 1;  // no delay: nothing to convert
  only.delayInFrames = 0;
  only.currentDelayInFrames = 99;
  frResetActionList(&only);
  EXPECT_EQ(only.flags.useDelayInFrames, 1u);
  EXPECT_EQ(only.flags.currentDelayInFrames, 1u);
  EXPECT_EQ(only.currentDelayInFrames, 0u);
}

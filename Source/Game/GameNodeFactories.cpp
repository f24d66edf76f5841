// The factories of the game's 210 registered node classes, in registration order, and the engine node
// kinds their families are built on.
#include "GameNode.h"
#include "GameSectorNodes.h"
#include "CConversation.h"
#include "Enemies/CPropFlyingHoverEnemy.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Enemies/CPropGiantNimbrelEnemy.h"
#include "Enemies/CPropRoofTopBreakableWindow.h"
#include "Enemies/CPropRoofTopNimbrel.h"
#include "Enemies/CPropRoofTopProjectile.h"
#include "Enemies/CPropRoofTopSatellite.h"
#include "Enemies/CPropRoofTopShrinkRay.h"
#include "Enemies/CPropFlyingSplineEnemy.h"
#include "LevelObjects/CPropBlock.h"
#include "LevelObjects/CPropTurret.h"
#include "LevelObjects/CPropInteractiveBounceButton.h"
#include "LevelObjects/CPropPowerGenerator.h"
#include "LevelObjects/CPropBlowableObject.h"
#include "LevelObjects/CTurretGroup.h"
#include "Effects/FxHalo.h"
#include "Effects/FxOldFilm.h"
#include "Effects/FxStarField.h"
#include "Effects/FxZipatone.h"
#include "Effects/RefPointSprite.h"
#include "Effects/SpriteManager.h"
#include "Effects/FxProjectileTrail.h"
#include "Effects/FxSphereTintVolume.h"
#include "LevelObjects/CPropAnimHazard.h"
#include "LevelObjects/CPropEffectHazard.h"
#include "LevelObjects/CPropHazard.h"
#include "LevelObjects/CPropNetCopterAnimHazard.h"
#include "LevelObjects/CPropPylonEffectHazard.h"
#include "LevelObjects/CPropSmartDoor.h"
#include "LevelObjects/CPropTripAnimHazard.h"
#include "LevelObjects/CPropProjectile.h"
#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CPropSleepySeed.h"
#include "LevelObjects/CPropCannon.h"
#include "LevelObjects/CPropNPCExtra.h"
#include "LevelObjects/CPropFoliage.h"
#include "LevelObjects/CPropLeafPile.h"
#include "LevelObjects/CPropWaftingFan.h"
#include "LevelObjects/CPropSkyDome.h"
#include "LevelObjects/CPropScenic.h"
#include "LevelObjects/CPropLandscape.h"
#include "LevelObjects/CFleeingCrowdWaypoint.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "LevelObjects/LevelObjectiveSettings.h"
#include "FrontEnd/CAnimatedTextureOverlay.h"
#include "FrontEnd/COverlayFloatingText.h"
#include "FrontEnd/COverlayInfoText.h"
#include "FrontEnd/COverlayTargetPointer.h"
#include "FrontEnd/COverlayVariableCounter.h"
#include "FrontEnd/COverlayVariableZPickup.h"
#include "FrontEnd/CPulsingStringOverlay.h"
#include "FrontEnd/CTextureOverlayAlphaThreshold.h"
#include "FrontEnd/COverlayColonAlignedTimer.h"
#include "FrontEnd/COverlayVariableDualString.h"
#include "FrontEnd/COverlayVariableGauge.h"
#include "FrontEnd/COverlayVariableHUDString.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "FrontEnd/COverlayVariableSlider.h"
#include "FrontEnd/COverlayVariableSplineProgress.h"
#include "FrontEnd/COverlayVariableSwitch.h"
#include "FrontEnd/COverlayVariableTexture.h"
#include "FrontEnd/CFullFrontEndOverlay.h"
#include "FrontEnd/CFullFrontEndBubbleParticle.h"
#include "FrontEnd/COverlayCharacterEntry.h"
#include "FrontEnd/CGameCreditsOverlay.h"
#include "FrontEnd/CRefPointShopConceptViewer.h"
#include "FrontEnd/CGroupFrontEndMenu.h"
#include "FrontEnd/COverlayPauseMenuTextureBox.h"
#include "FrontEnd/CPauseOverlayMenu.h"
#include "FrontEnd/COverlayFrontEndBubbleLabel.h"
#include "FrontEnd/CPropFrontEndMenuBubble.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "LevelObjects/CPropPlatform.h"
#include "LevelObjects/CPropRotatingPlatform.h"
#include "LevelObjects/CPropLiftPlatform.h"
#include "LevelObjects/CPropSlowdownLiftPlatform.h"
#include "LevelObjects/CPropBouncyLiftPlatform.h"
#include "LevelObjects/CPropCrumblingPlatform.h"
#include "LevelObjects/CPropSeeSawPlatform.h"
#include "LevelObjects/CPropTemporaryPlatform.h"
#include "LevelObjects/CPropMotionVectorPlatform.h"
#include "LevelObjects/CPropSplinePlatform.h"
#include "LevelObjects/CPropSprintBlock.h"
#include "LevelObjects/CPropBobbingObject.h"
#include "Props/CPropDrivingSpeedupPad.h"
#include "Props/CPropDrivingOpponent.h"
#include "Player/COverlayDrivingGeneralMessage.h"
#include "Player/COverlayDrivingStartCountdown.h"
#include "Cameras/CDrivingCamera.h"
#include "COverlaySubtitleScrolling.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "Cameras/CChaseCameraNode.h"
#include "Cameras/CTriggerBoxCameraHint.h"
#include "Cameras/CRailCamera.h"
#include "Cameras/CSplineCamera.h"
#include "Cameras/CRefPointCutsceneActor.h"
#include "Cameras/CCamera2_5D.h"
#include "Cameras/CLANCamera.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "LevelObjects/CAdvancedGroup.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CRefPointSpawn.h"
#include "LevelObjects/CTriggerBoxCheckpoint.h"
#include "LevelObjects/CTriggerBoxDeathbox.h"
#include "LevelObjects/CTriggerBoxOperator.h"
#include "Effects/CFxAsteroidsShield.h"
#include "Effects/CHeatHazeParticleEffect.h"
#include "Effects/CEffectPoolManager.h"
#include "Effects/CChainEffect.h"
#include "Enemies/CPropArmouredEnemy.h"
#include "Enemies/CPropBurstingEnemy.h"
#include "Enemies/CPropMeleeEnemyArmour.h"
#include "Enemies/CPropRammingEnemy.h"
#include "Enemies/CPropSpittingEnemy.h"
#include "Enemies/CPropTetheredEnemy.h"
#include "MiniGames/CAsteroidsController.h"
#include "MiniGames/CAsteroidsTurret.h"
#include "MiniGames/CMiniGameBase.h"
#include "MiniGames/CMiniGame_BusinessOwnership.h"
#include "MiniGames/CMiniGame_WorldMiniGame.h"
#include "MiniGames/CTrainStopersCharacter_CrombieTobble.h"
#include "MiniGames/CTrainStopersCharacter_DreadedTobble.h"
#include "MiniGames/CTrainStopersController.h"
#include "MiniGames/CTrainStopersTrain.h"
#include "MiniGames/CMiniGameOverlaySet.h"
#include "MiniGames/CScrapScrambleController.h"
#include "MiniGames/CPropSneakyBunlet.h"
#include "MiniGames/CSneakySneakyController.h"
#include "MiniGames/CWakeyShakeyController.h"
#include "MiniGames/CWakeyShakeyTower.h"
#include "Effects/CScreenBlur.h"
#include "Effects/CFireEffect.h"
#include "Effects/CGlowEffect.h"
#include "Effects/CSwipeEffect.h"
#include "Effects/CFxTargetPointList.h"
#include "Effects/CLightningSkyEffect.h"
#include "Effects/CFlashEffect.h"
#include "Effects/CElectricConductorManager.h"
#include "Effects/CFallingLeaves.h"
#include "Effects/CFxLightShaft.h"
#include "Effects/CFxShockwave.h"
#include "Effects/CFxTwister.h"
#include "Effects/CFxWindCone.h"
#include "FrontEnd/CCharacterSelectionController.h"
#include "FrontEnd/CPropSelectableCharacter.h"
#include "Effects/FxJacobsLadder.h"
#include "Effects/FxExplosion.h"
#include "Effects/FxHotRodSmoke.h"
#include "Effects/FxGooSurface.h"
#include "Effects/FxSplineTube.h"
#include "Effects/FxLazer.h"
#include "Effects/FxParticleArea.h"
#include "Effects/FxSpeedStreakArea.h"
#include "Effects/CSuperNovaEffect.h"
#include "Effects/CTeleportEffect.h"
#include "Effects/CTextEffect.h"
#include "Effects/CCoverAreaActorEffect.h"
#include "Effects/CCoverAreaSpriteEffect.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "Effects/CDecalSystemVeryAdvanced.h"
#include "Effects/CCloudParticleEffect.h"
#include "Effects/CFxDangerousParticle.h"
#include "Effects/CFxDrip.h"
#include "Effects/CFxGloopStream.h"
#include "Effects/CFxPlume.h"
#include "Effects/CFxSplineParticleSystem.h"
#include "Effects/CFxScorch.h"
#include "Effects/CFxSkidMarks.h"
#include "CPropInteractiveSavePoint.h"
#include "Player/CPropAsteroidCharacter.h"
#include "Enemies/CPropEnemyAttachment.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "bKernel/heap.h"

// Pairs each registered class name with a function that allocates one object of that class and
// returns it as a CFWorldNode*. The functions take no arguments and keep no reference, so each
// call gives the caller a new object and leaves it to the caller to hold on to. The family
// constants stand apart from that path: neither the functions nor the table mention them, and a
// node gets its family from what its constructor hands to CGameNodeClass. Nothing here changes at
// run time, and both the constants and the table are constant-initialised, so they are ready
// before any dynamic initialiser runs.
const TGameNodeFamily kGameFamilyProp = {"prop", 0, 0};
// CGameNodeClass keeps the address of the family it is given, not a copy, so a family has to live
// as long as the nodes that refer to it. These constants last for the whole program; a local or
// temporary TGameNodeFamily would leave m_family dangling. As long as nodes are built with these
// constants, two nodes have the same family exactly when their m_family pointers are equal.
const TGameNodeFamily kGameFamilyCamera = {"camera", 3, 0};
// A const object at namespace scope is private to its source file by default. These definitions
// can be linked from other files because GameNode.h, included above, has already declared the same
// names extern. A new family therefore needs a line in both places: defined here alone it would
// still compile, but no other file could name it.
const TGameNodeFamily kGameFamilyRefPoint = {"reference point", 4, 0};
// TGameNode passes the family to CGameNodeClass and only its trailing arguments to TNode. The 5
// and 0 here describe the engine base rather than configure it: editing them changes what m_family
// reports, while the real base remains whatever TNode the class was declared with. The two have to
// be kept in step by hand.
const TGameNodeFamily kGameFamilyEffect = {"effect", 5, 0};
// Overlay sets are type 6 and single overlays are type 21, so they are separate kinds despite the
// similar names. A test for one type does not match the other, and code that means to handle both
// has to check for both.
const TGameNodeFamily kGameFamilyOverlaySet = {"overlay set", 6, 0};
// The definitions run by rising type number, while the extern list in GameNode.h uses another
// order. Neither order has any effect, because each family is a separate object reached by its own
// name and not an element of an array.
const TGameNodeFamily kGameFamilyDecalSystem = {"decal system", 8, 0};
const TGameNodeFamily kGameFamilyGroup = {"group", 12, 0};
const TGameNodeFamily kGameFamilyTrigger = {"trigger box", 14, 0};
const TGameNodeFamily kGameFamilyOverlay = {"overlay", 21, 0};
// The one family with a subtype other than 0. Comparing type alone happens to tell all eleven
// families apart, since no type number repeats, but a full match on the engine kind has to compare
// both fields: (24, 1) is this family and (24, 0) is none of them.
const TGameNodeFamily kGameFamilyAdvanced = {"advanced node", 24, 1};
// Type numbers are sparse: eleven families spread over 0 to 27, with gaps such as 1, 2 and 7. A
// type therefore can't serve as an index into a list of families, and a lookup by type has to
// allow for numbers that match no family. Type 0 is a real value too (the prop family), so it
// can't stand for "no family".
const TGameNodeFamily kGameFamilyDataTable = {"data table", 27, 0};

// Only the front half of a new-expression: each factory adds the class and its parentheses, so
// GAME_NODE_NEW CPropBase() becomes new ("File", 0, 0x1001) CPropBase(). The three values go to an
// operator new overload after the object size that the compiler supplies. All factories below
// share them, so changing the macro moves every one of them to the new arguments at once. A
// literal 0 can bind to an integer or a pointer parameter, so a different argument there may
// select a different overload.
#define GAME_NODE_NEW new ("File", 0, 0x1001)

// The pattern that all the factories follow. The empty parentheses matter: for a class without a
// constructor of its own they zero the members first, while leaving them off could leave plain
// members unset. The return converts the new pointer to CFWorldNode*, and the compiler makes any
// address adjustment this needs. That conversion compiles only if CFWorldNode is an accessible and
// unambiguous base, so registering a class that isn't a world node fails at this point.
CFWorldNode* NodeFactory_CPropBase() { return GAME_NODE_NEW CPropBase(); }
// The pointer is returned after the whole constructor chain has run. For a class built on
// TGameNode the chain starts with TNode and sets m_className and m_family afterwards, in the
// CGameNodeClass part. Code that runs inside TNode's constructor therefore can't rely on either
// field yet, while a caller of the factory can.
CFWorldNode* NodeFactory_CPropGameObject() { return GAME_NODE_NEW CPropGameObject(); }
// The factory doesn't tell the object which name it was created under. The table's string and the
// m_className inside the node are set separately, the latter through the class's own constructor,
// and no code here compares them. When a class is renamed, both have to change, or the node will
// report a different name from the one it is registered with.
CFWorldNode* NodeFactory_CPropObjectMover() { return GAME_NODE_NEW CPropObjectMover(); }
CFWorldNode* NodeFactory_CPropMotionControlledObject() { return GAME_NODE_NEW CPropMotionControlledObject(); }
CFWorldNode* NodeFactory_CPropCharacter() { return GAME_NODE_NEW CPropCharacter(); }
// The object size is fixed when this file is compiled, from the class definition its headers
// provide. After a change to a class's members or bases, this file has to be rebuilt along with
// the class's own source; otherwise the allocation would have the old size while the constructor
// writes the new layout.
CFWorldNode* NodeFactory_CPropMainCharacter() { return GAME_NODE_NEW CPropMainCharacter(); }
CFWorldNode* NodeFactory_CPropAsteroidCharacter() { return GAME_NODE_NEW CPropAsteroidCharacter(); }
// No header in the include list is named after CPropPlatformEnemy; its definition arrives through
// one of the others. The same goes for CPropBase, CPropGameObject and CPropCharacter above. Before
// removing an include that seems to match no factory, check that it isn't the one that brings in
// such a class, since new needs the complete type and not just a forward declaration.
CFWorldNode* NodeFactory_CPropPlatformEnemy() { return GAME_NODE_NEW CPropPlatformEnemy(); }
CFWorldNode* NodeFactory_CPropPatrollingEnemy() { return GAME_NODE_NEW CPropPatrollingEnemy(); }
CFWorldNode* NodeFactory_CPropTetheredEnemy() { return GAME_NODE_NEW CPropTetheredEnemy(); }
CFWorldNode* NodeFactory_CPropRammingEnemy() { return GAME_NODE_NEW CPropRammingEnemy(); }
CFWorldNode* NodeFactory_CPropSpittingEnemy() { return GAME_NODE_NEW CPropSpittingEnemy(); }
CFWorldNode* NodeFactory_CPropArmouredEnemy() { return GAME_NODE_NEW CPropArmouredEnemy(); }
CFWorldNode* NodeFactory_CPropEnemyAttachment() { return GAME_NODE_NEW CPropEnemyAttachment(); }
CFWorldNode* NodeFactory_CPropFlyingHoverEnemy() { return GAME_NODE_NEW CPropFlyingHoverEnemy(); }
CFWorldNode* NodeFactory_CPropFlyingSplineEnemy() { return GAME_NODE_NEW CPropFlyingSplineEnemy(); }
// From here on a factory's place in this list and its index in the table differ. This is the 17th
// factory, which would be index 16, but the table puts four camera classes at 16 to 19, from
// CCameraBaseNode to CDrivingCameraNode, so CPropInteractiveObject is at index 20. To find an
// index, read the table and don't count the functions.
CFWorldNode* NodeFactory_CPropInteractiveObject() { return GAME_NODE_NEW CPropInteractiveObject(); }
CFWorldNode* NodeFactory_CPropInteractiveBounceButton() { return GAME_NODE_NEW CPropInteractiveBounceButton(); }
// CPropInteractiveBouncePeg, and CPropInteractiveButton after it, have no include of their own
// name, unlike CPropInteractiveBounceButton just before. Their definitions come in through another
// header in the list.
CFWorldNode* NodeFactory_CPropInteractiveBouncePeg() { return GAME_NODE_NEW CPropInteractiveBouncePeg(); }
CFWorldNode* NodeFactory_CPropInteractiveButton() { return GAME_NODE_NEW CPropInteractiveButton(); }
CFWorldNode* NodeFactory_CPropPlatform() { return GAME_NODE_NEW CPropPlatform(); }
CFWorldNode* NodeFactory_CPropSplinePlatform() { return GAME_NODE_NEW CPropSplinePlatform(); }
CFWorldNode* NodeFactory_CPropRotatingPlatform() { return GAME_NODE_NEW CPropRotatingPlatform(); }
CFWorldNode* NodeFactory_CPropLiftPlatform() { return GAME_NODE_NEW CPropLiftPlatform(); }
CFWorldNode* NodeFactory_CPropSlowdownLiftPlatform() { return GAME_NODE_NEW CPropSlowdownLiftPlatform(); }
CFWorldNode* NodeFactory_CPropBouncyLiftPlatform() { return GAME_NODE_NEW CPropBouncyLiftPlatform(); }
// The table has the four trigger box classes at 30 to 33 between CPropBouncyLiftPlatform and this
// one, so CPropScenic is at index 34. CRefPointSpawn follows at 35, which puts CPropProjectile at
// 36.
CFWorldNode* NodeFactory_CPropScenic() { return GAME_NODE_NEW CPropScenic(); }
CFWorldNode* NodeFactory_CPropProjectile() { return GAME_NODE_NEW CPropProjectile(); }
CFWorldNode* NodeFactory_CPropBlock() { return GAME_NODE_NEW CPropBlock(); }
CFWorldNode* NodeFactory_CPropPickup() { return GAME_NODE_NEW CPropPickup(); }
// Nothing limits a manager class to one instance here. A second call builds a second
// CSplineManager just as it would a second prop, so if there should be only one, the caller or the
// class itself has to see to it.
CFWorldNode* NodeFactory_CSplineManager() { return GAME_NODE_NEW CSplineManager(); }
// The factory gives the node no position, parent or settings and attaches it to nothing. Whatever
// the default constructor doesn't set has to be filled in after the return, so a class registered
// here must tolerate the time between being built and being configured.
CFWorldNode* NodeFactory_CRefPointSplineTrigger() { return GAME_NODE_NEW CRefPointSplineTrigger(); }
// Index 42 in the table: CPropDrivingSpeedupPad takes 41, after CRefPointSplineTrigger at 40. Ten
// table rows up to this point have no function in this list, so the 33rd factory here (position 32
// from zero) lands at 32 + 10 = 42.
CFWorldNode* NodeFactory_CFxZipatone() { return GAME_NODE_NEW CFxZipatone(); }
CFWorldNode* NodeFactory_CPropGiantNimbrelBoss() { return GAME_NODE_NEW CPropGiantNimbrelBoss(); }
// COverlayVariableSet and COverlayVariableString have no include of their own name, though their
// neighbours such as COverlayVariableSlider and COverlayVariableGauge do. Their definitions depend
// on what the other headers pull in.
CFWorldNode* NodeFactory_COverlayVariableSet() { return GAME_NODE_NEW COverlayVariableSet(); }
CFWorldNode* NodeFactory_COverlayVariableSlider() { return GAME_NODE_NEW COverlayVariableSlider(); }
CFWorldNode* NodeFactory_COverlayVariableString() { return GAME_NODE_NEW COverlayVariableString(); }
CFWorldNode* NodeFactory_COverlayVariableDualString() { return GAME_NODE_NEW COverlayVariableDualString(); }
CFWorldNode* NodeFactory_COverlayVariableGauge() { return GAME_NODE_NEW COverlayVariableGauge(); }
CFWorldNode* NodeFactory_COverlayVariableSwitch() { return GAME_NODE_NEW COverlayVariableSwitch(); }
CFWorldNode* NodeFactory_COverlayVariableTexture() { return GAME_NODE_NEW COverlayVariableTexture(); }
CFWorldNode* NodeFactory_COverlayTargetPointer() { return GAME_NODE_NEW COverlayTargetPointer(); }
CFWorldNode* NodeFactory_COverlayFloatingText() { return GAME_NODE_NEW COverlayFloatingText(); }
CFWorldNode* NodeFactory_COverlayVariableSplineProgress() { return GAME_NODE_NEW COverlayVariableSplineProgress(); }
// CFxTintVolume is another class without a header of its own name in the list; the include with
// the closest name is for CFxSphereTintVolume. Dropping the sphere variant and its header would
// call for a check that this line still compiles.
CFWorldNode* NodeFactory_CFxTintVolume() { return GAME_NODE_NEW CFxTintVolume(); }
CFWorldNode* NodeFactory_CFxSphereTintVolume() { return GAME_NODE_NEW CFxSphereTintVolume(); }
// The lookup for operator new starts in the class being created. If CSpriteManager, or any other
// class here, or one of its bases, declares an operator new of its own, the global overloads are
// hidden for it, and the class must then offer a form that takes the macro's three extra arguments
// or its factory stops compiling.
CFWorldNode* NodeFactory_CSpriteManager() { return GAME_NODE_NEW CSpriteManager(); }
CFWorldNode* NodeFactory_CRefPointSprite() { return GAME_NODE_NEW CRefPointSprite(); }
CFWorldNode* NodeFactory_CRefPointSpritePickup() { return GAME_NODE_NEW CRefPointSpritePickup(); }
// Index 61: CRefPointCutsceneActor and CCutsceneCameraNode occupy 59 and 60, after
// CRefPointSpritePickup at 58. The factories aren't static, so each name must be unique across the
// whole program; a second definition of NodeFactory_CPauseOverlayMenu in another source file would
// clash at link time. The same external linkage lets a table row use a factory that is defined in
// a different source file, as long as a declaration is in scope here.
CFWorldNode* NodeFactory_CPauseOverlayMenu() { return GAME_NODE_NEW CPauseOverlayMenu(); }
CFWorldNode* NodeFactory_CPropFrontEndMenuBubble() { return GAME_NODE_NEW CPropFrontEndMenuBubble(); }
CFWorldNode* NodeFactory_CGroupFrontEndMenu() { return GAME_NODE_NEW CGroupFrontEndMenu(); }
CFWorldNode* NodeFactory_CFullFrontEndOverlay() { return GAME_NODE_NEW CFullFrontEndOverlay(); }
CFWorldNode* NodeFactory_COverlayFrontEndBubbleLabel() { return GAME_NODE_NEW COverlayFrontEndBubbleLabel(); }
CFWorldNode* NodeFactory_CFullFrontEndBubbleParticle() { return GAME_NODE_NEW CFullFrontEndBubbleParticle(); }
CFWorldNode* NodeFactory_CPropCrumblingPlatform() { return GAME_NODE_NEW CPropCrumblingPlatform(); }
CFWorldNode* NodeFactory_CFxOldFilm() { return GAME_NODE_NEW CFxOldFilm(); }
CFWorldNode* NodeFactory_CPropReactiveObject() { return GAME_NODE_NEW CPropReactiveObject(); }
CFWorldNode* NodeFactory_CPropSeeSawPlatform() { return GAME_NODE_NEW CPropSeeSawPlatform(); }
CFWorldNode* NodeFactory_CPropTemporaryPlatform() { return GAME_NODE_NEW CPropTemporaryPlatform(); }
CFWorldNode* NodeFactory_CPropBurstingEnemy() { return GAME_NODE_NEW CPropBurstingEnemy(); }
CFWorldNode* NodeFactory_CFxStarField() { return GAME_NODE_NEW CFxStarField(); }
// Several effect headers drop the leading C of the class: CFxLazer comes with Effects/FxLazer.h,
// as CFxHalo does with Effects/FxHalo.h. The registered name follows the class and not the header,
// so a search for the string "CFxLazer" won't lead to the include.
CFWorldNode* NodeFactory_CFxLazer() { return GAME_NODE_NEW CFxLazer(); }
// If a constructor throws, the language gives the block back only through an operator delete whose
// extra parameters match those of the operator new that was used. An ordinary delete later on
// doesn't see the macro's three arguments at all, so anyone changing the allocation form has to
// consider both ways the memory can be returned.
CFWorldNode* NodeFactory_CFxProjectileTrail() { return GAME_NODE_NEW CFxProjectileTrail(); }
CFWorldNode* NodeFactory_CRefPointGrappleTarget() { return GAME_NODE_NEW CRefPointGrappleTarget(); }
CFWorldNode* NodeFactory_CPropSplineBunletNPC() { return GAME_NODE_NEW CPropSplineBunletNPC(); }
CFWorldNode* NodeFactory_CFxHalo() { return GAME_NODE_NEW CFxHalo(); }
CFWorldNode* NodeFactory_CAdvancedGroup() { return GAME_NODE_NEW CAdvancedGroup(); }
CFWorldNode* NodeFactory_CPropSkyDome() { return GAME_NODE_NEW CPropSkyDome(); }
CFWorldNode* NodeFactory_CPropInteractiveSpawnButton() { return GAME_NODE_NEW CPropInteractiveSpawnButton(); }
CFWorldNode* NodeFactory_CFxHotRodSmoke() { return GAME_NODE_NEW CFxHotRodSmoke(); }
CFWorldNode* NodeFactory_CPropWindmill() { return GAME_NODE_NEW CPropWindmill(); }
CFWorldNode* NodeFactory_CPropSprintBlock() { return GAME_NODE_NEW CPropSprintBlock(); }
CFWorldNode* NodeFactory_CPropCannon() { return GAME_NODE_NEW CPropCannon(); }
CFWorldNode* NodeFactory_CPropBlowableObject() { return GAME_NODE_NEW CPropBlowableObject(); }
// Index 88, one further from its place in this list than before, because CCamera2_5DNode takes 87
// right after CPropBlowableObject at 86.
CFWorldNode* NodeFactory_CFxGooSurface() { return GAME_NODE_NEW CFxGooSurface(); }
CFWorldNode* NodeFactory_CCoverAreaSpriteEffect() { return GAME_NODE_NEW CCoverAreaSpriteEffect(); }
CFWorldNode* NodeFactory_CCoverAreaActorEffect() { return GAME_NODE_NEW CCoverAreaActorEffect(); }
// Classes with Base in their names are registered like the rest and can be created on their own,
// so they have to remain concrete. Adding a pure virtual method to CMiniGameBase would make this
// line fail to compile; the same holds for CPropBase at the top of the list.
CFWorldNode* NodeFactory_CMiniGameBase() { return GAME_NODE_NEW CMiniGameBase(); }
CFWorldNode* NodeFactory_CMiniGame_BusinessOwnership() { return GAME_NODE_NEW CMiniGame_BusinessOwnership(); }
CFWorldNode* NodeFactory_CMiniGame_WorldMiniGame() { return GAME_NODE_NEW CMiniGame_WorldMiniGame(); }
CFWorldNode* NodeFactory_CPropLandscape() { return GAME_NODE_NEW CPropLandscape(); }
CFWorldNode* NodeFactory_CQFDefaultParticleSystem() { return GAME_NODE_NEW CQFDefaultParticleSystem(); }
CFWorldNode* NodeFactory_CQFDefaultActorParticleSystem() { return GAME_NODE_NEW CQFDefaultActorParticleSystem(); }
CFWorldNode* NodeFactory_CPropDestructionObject() { return GAME_NODE_NEW CPropDestructionObject(); }
CFWorldNode* NodeFactory_CPropIntersectingObject() { return GAME_NODE_NEW CPropIntersectingObject(); }
CFWorldNode* NodeFactory_CPropSmartDoor() { return GAME_NODE_NEW CPropSmartDoor(); }
// Index 101: CPropDrivingOpponent takes 100, after CPropSmartDoor at 99. Fourteen table rows
// before this one have no function in this list.
CFWorldNode* NodeFactory_CFxExplosion() { return GAME_NODE_NEW CFxExplosion(); }
// CSmartDoorHelper shares no header name in the include list, and neither does
// CFleeingCrowdManager a little further down, although CPropSmartDoor and CFleeingCrowdWaypoint
// both do. A companion class can still be created by name on its own, and this code doesn't check
// that its counterpart exists.
CFWorldNode* NodeFactory_CSmartDoorHelper() { return GAME_NODE_NEW CSmartDoorHelper(); }
CFWorldNode* NodeFactory_CDecalSystemAdvanced() { return GAME_NODE_NEW CDecalSystemAdvanced(); }
CFWorldNode* NodeFactory_CFxScorch() { return GAME_NODE_NEW CFxScorch(); }
CFWorldNode* NodeFactory_CFleeingCrowdManager() { return GAME_NODE_NEW CFleeingCrowdManager(); }
CFWorldNode* NodeFactory_CFleeingCrowdWaypoint() { return GAME_NODE_NEW CFleeingCrowdWaypoint(); }
CFWorldNode* NodeFactory_CPropHazard() { return GAME_NODE_NEW CPropHazard(); }
CFWorldNode* NodeFactory_CPropAnimHazard() { return GAME_NODE_NEW CPropAnimHazard(); }
CFWorldNode* NodeFactory_CPropNetCopterAnimHazard() { return GAME_NODE_NEW CPropNetCopterAnimHazard(); }
CFWorldNode* NodeFactory_CPropTripAnimHazard() { return GAME_NODE_NEW CPropTripAnimHazard(); }
CFWorldNode* NodeFactory_CPropEffectHazard() { return GAME_NODE_NEW CPropEffectHazard(); }
CFWorldNode* NodeFactory_CPropPylonEffectHazard() { return GAME_NODE_NEW CPropPylonEffectHazard(); }
CFWorldNode* NodeFactory_CFxSplineTube() { return GAME_NODE_NEW CFxSplineTube(); }
CFWorldNode* NodeFactory_CPropFoliage() { return GAME_NODE_NEW CPropFoliage(); }
CFWorldNode* NodeFactory_CMiniGameOverlaySet() { return GAME_NODE_NEW CMiniGameOverlaySet(); }
CFWorldNode* NodeFactory_CAsteroidsController() { return GAME_NODE_NEW CAsteroidsController(); }
CFWorldNode* NodeFactory_CAsteroidsTurret() { return GAME_NODE_NEW CAsteroidsTurret(); }
CFWorldNode* NodeFactory_CWakeyShakeyController() { return GAME_NODE_NEW CWakeyShakeyController(); }
CFWorldNode* NodeFactory_CWakeyShakeyTower() { return GAME_NODE_NEW CWakeyShakeyTower(); }
CFWorldNode* NodeFactory_CFxParticleArea() { return GAME_NODE_NEW CFxParticleArea(); }
CFWorldNode* NodeFactory_CFxSpeedStreakArea() { return GAME_NODE_NEW CFxSpeedStreakArea(); }
CFWorldNode* NodeFactory_CFxElectric() { return GAME_NODE_NEW CFxElectric(); }
CFWorldNode* NodeFactory_CFxJacobsLadder() { return GAME_NODE_NEW CFxJacobsLadder(); }
CFWorldNode* NodeFactory_CPropPowerGenerator() { return GAME_NODE_NEW CPropPowerGenerator(); }
CFWorldNode* NodeFactory_CFxShockwave() { return GAME_NODE_NEW CFxShockwave(); }
CFWorldNode* NodeFactory_CFxPlume() { return GAME_NODE_NEW CFxPlume(); }
CFWorldNode* NodeFactory_CScrapScrambleController() { return GAME_NODE_NEW CScrapScrambleController(); }
CFWorldNode* NodeFactory_CFxDrip() { return GAME_NODE_NEW CFxDrip(); }
CFWorldNode* NodeFactory_CFxWindCone() { return GAME_NODE_NEW CFxWindCone(); }
CFWorldNode* NodeFactory_CFxSplineParticleSystem() { return GAME_NODE_NEW CFxSplineParticleSystem(); }
CFWorldNode* NodeFactory_CRefPointElectricConductor() { return GAME_NODE_NEW CRefPointElectricConductor(); }
CFWorldNode* NodeFactory_CPropScrapJunkPiece() { return GAME_NODE_NEW CPropScrapJunkPiece(); }
CFWorldNode* NodeFactory_CPropBobbingObject() { return GAME_NODE_NEW CPropBobbingObject(); }
// Of the classes with GiantNimbrel in their names, only the boss and CPropGiantNimbrelEnemy have
// includes of their own name. This helicopter, the vehicle enemy and the collision cylinder rely
// on what the other headers define. CPropGiantNimbrelEnemy itself has a header but no row in the
// table, so it can't be created by name through it.
CFWorldNode* NodeFactory_CPropGiantNimbrelHelicopter() { return GAME_NODE_NEW CPropGiantNimbrelHelicopter(); }
CFWorldNode* NodeFactory_CPropGiantNimbrelVehicleEnemy() { return GAME_NODE_NEW CPropGiantNimbrelVehicleEnemy(); }
CFWorldNode* NodeFactory_CSneakySneakyController() { return GAME_NODE_NEW CSneakySneakyController(); }
CFWorldNode* NodeFactory_CDecalSystemVeryAdvanced() { return GAME_NODE_NEW CDecalSystemVeryAdvanced(); }
CFWorldNode* NodeFactory_CTextEffect() { return GAME_NODE_NEW CTextEffect(); }
CFWorldNode* NodeFactory_CFxGloopStream() { return GAME_NODE_NEW CFxGloopStream(); }
CFWorldNode* NodeFactory_CPropGiantNimbrelCollisionCylinder() { return GAME_NODE_NEW CPropGiantNimbrelCollisionCylinder(); }
CFWorldNode* NodeFactory_CFallingLeaves() { return GAME_NODE_NEW CFallingLeaves(); }
CFWorldNode* NodeFactory_CFxDangerousParticle() { return GAME_NODE_NEW CFxDangerousParticle(); }
// Three camera rows, CTransitionCameraNode, CLANCameraNode and CRailCameraNode, hold 143 to 145
// after CFxDangerousParticle at 142. That makes this index 146, 17 ahead of its place in this
// list.
CFWorldNode* NodeFactory_CFxSkidMarks() { return GAME_NODE_NEW CFxSkidMarks(); }
CFWorldNode* NodeFactory_CPropLeafPile() { return GAME_NODE_NEW CPropLeafPile(); }
CFWorldNode* NodeFactory_CSuperNovaEffect() { return GAME_NODE_NEW CSuperNovaEffect(); }
CFWorldNode* NodeFactory_CGlowEffect() { return GAME_NODE_NEW CGlowEffect(); }
CFWorldNode* NodeFactory_CHeatHazeParticleEffect() { return GAME_NODE_NEW CHeatHazeParticleEffect(); }
// Index 152, since CTriggerBoxCameraHint takes 151 after CHeatHazeParticleEffect at 150.
CFWorldNode* NodeFactory_CFxAsteroidsShield() { return GAME_NODE_NEW CFxAsteroidsShield(); }
CFWorldNode* NodeFactory_CTeleportEffect() { return GAME_NODE_NEW CTeleportEffect(); }
CFWorldNode* NodeFactory_CFxLightShaft() { return GAME_NODE_NEW CFxLightShaft(); }
CFWorldNode* NodeFactory_CFxTwister() { return GAME_NODE_NEW CFxTwister(); }
CFWorldNode* NodeFactory_CFxTargetPoint() { return GAME_NODE_NEW CFxTargetPoint(); }
CFWorldNode* NodeFactory_CFxTargetPointList() { return GAME_NODE_NEW CFxTargetPointList(); }
// Each call makes another, independent pool manager. The factory neither looks for an existing one
// nor records this one anywhere, so sharing one instance has to be arranged outside this function.
CFWorldNode* NodeFactory_CEffectPoolManager() { return GAME_NODE_NEW CEffectPoolManager(); }
CFWorldNode* NodeFactory_CLightningSkyEffect() { return GAME_NODE_NEW CLightningSkyEffect(); }
CFWorldNode* NodeFactory_CPropSleepySeed() { return GAME_NODE_NEW CPropSleepySeed(); }
CFWorldNode* NodeFactory_CPropLevelObjectivePickup() { return GAME_NODE_NEW CPropLevelObjectivePickup(); }
CFWorldNode* NodeFactory_COverlayVariableHUDString() { return GAME_NODE_NEW COverlayVariableHUDString(); }
CFWorldNode* NodeFactory_COverlayVariableCounter() { return GAME_NODE_NEW COverlayVariableCounter(); }
CFWorldNode* NodeFactory_CPropSneakyBunlet() { return GAME_NODE_NEW CPropSneakyBunlet(); }
CFWorldNode* NodeFactory_CFireEffect() { return GAME_NODE_NEW CFireEffect(); }
CFWorldNode* NodeFactory_CPropHitCharger() { return GAME_NODE_NEW CPropHitCharger(); }
CFWorldNode* NodeFactory_CPropRoofTopNimbrel() { return GAME_NODE_NEW CPropRoofTopNimbrel(); }
CFWorldNode* NodeFactory_CConversation() { return GAME_NODE_NEW CConversation(); }
CFWorldNode* NodeFactory_CPropMotionVectorPlatform() { return GAME_NODE_NEW CPropMotionVectorPlatform(); }
CFWorldNode* NodeFactory_CPropRoofTopProjectile() { return GAME_NODE_NEW CPropRoofTopProjectile(); }
// Index 172, because COverlayDrivingStartCountdown takes 171 after CPropRoofTopProjectile at 170.
// COverlayVariableZPickup follows at 173 and COverlayDrivingGeneralMessage at 174, which leaves
// CPropRoofTopShadow at 175.
CFWorldNode* NodeFactory_CRefPointObjectiveSpritePickup() { return GAME_NODE_NEW CRefPointObjectiveSpritePickup(); }
CFWorldNode* NodeFactory_COverlayVariableZPickup() { return GAME_NODE_NEW COverlayVariableZPickup(); }
CFWorldNode* NodeFactory_CPropRoofTopShadow() { return GAME_NODE_NEW CPropRoofTopShadow(); }
CFWorldNode* NodeFactory_CPropNPCExtra() { return GAME_NODE_NEW CPropNPCExtra(); }
CFWorldNode* NodeFactory_CPropRoofTopSatellite() { return GAME_NODE_NEW CPropRoofTopSatellite(); }
CFWorldNode* NodeFactory_CTrainStopersTrain() { return GAME_NODE_NEW CTrainStopersTrain(); }
CFWorldNode* NodeFactory_CTrainStopersController() { return GAME_NODE_NEW CTrainStopersController(); }
// The spelling of these names, underscores included, is part of the registration. The compiler
// checks the function and class identifiers against their declarations, but it can't check the
// string in the table, so a name respelled in code and not in the string, or the reverse, builds
// without complaint and leaves the class registered under the old name.
CFWorldNode* NodeFactory_CTrainStopersCharacter() { return GAME_NODE_NEW CTrainStopersCharacter(); }
CFWorldNode* NodeFactory_CTrainStopersCharacter_DreadedTobble() { return GAME_NODE_NEW CTrainStopersCharacter_DreadedTobble(); }
CFWorldNode* NodeFactory_CTrainStopersCharacter_CrombieTobble() { return GAME_NODE_NEW CTrainStopersCharacter_CrombieTobble(); }
CFWorldNode* NodeFactory_COverlayCharacterEntry() { return GAME_NODE_NEW COverlayCharacterEntry(); }
CFWorldNode* NodeFactory_CScreenBlur() { return GAME_NODE_NEW CScreenBlur(); }
CFWorldNode* NodeFactory_CPropRoofTopShrinkRay() { return GAME_NODE_NEW CPropRoofTopShrinkRay(); }
CFWorldNode* NodeFactory_CPropWaftingFan() { return GAME_NODE_NEW CPropWaftingFan(); }
CFWorldNode* NodeFactory_CTextureOverlayAlphaThreshold() { return GAME_NODE_NEW CTextureOverlayAlphaThreshold(); }
// CPropLockedFrontEndMenuBubble is registered separately from CPropFrontEndMenuBubble. The table
// picks the exact class to build, so a different variant means asking for a different name; the
// factories have no parameter or flag to choose one.
CFWorldNode* NodeFactory_CPropLockedFrontEndMenuBubble() { return GAME_NODE_NEW CPropLockedFrontEndMenuBubble(); }
CFWorldNode* NodeFactory_CAnimatedTextureOverlay() { return GAME_NODE_NEW CAnimatedTextureOverlay(); }
CFWorldNode* NodeFactory_CPulsingStringOverlay() { return GAME_NODE_NEW CPulsingStringOverlay(); }
CFWorldNode* NodeFactory_CPulsingOverlay() { return GAME_NODE_NEW CPulsingOverlay(); }
CFWorldNode* NodeFactory_CCloudParticleEffect() { return GAME_NODE_NEW CCloudParticleEffect(); }
CFWorldNode* NodeFactory_CTurretGroup() { return GAME_NODE_NEW CTurretGroup(); }
CFWorldNode* NodeFactory_CPropTurret() { return GAME_NODE_NEW CPropTurret(); }
// Index 196: CGameCreditsOverlay takes 195, between CPropTurret at 194 and this class.
CFWorldNode* NodeFactory_CSwipeEffect() { return GAME_NODE_NEW CSwipeEffect(); }
CFWorldNode* NodeFactory_CPropMeleeEnemyArmour() { return GAME_NODE_NEW CPropMeleeEnemyArmour(); }
CFWorldNode* NodeFactory_CPropInteractiveSavePoint() { return GAME_NODE_NEW CPropInteractiveSavePoint(); }
CFWorldNode* NodeFactory_CFlashEffect() { return GAME_NODE_NEW CFlashEffect(); }
CFWorldNode* NodeFactory_CChainEffect() { return GAME_NODE_NEW CChainEffect(); }
CFWorldNode* NodeFactory_CCharacterSelectionController() { return GAME_NODE_NEW CCharacterSelectionController(); }
CFWorldNode* NodeFactory_CPropSelectableCharacter() { return GAME_NODE_NEW CPropSelectableCharacter(); }
CFWorldNode* NodeFactory_CPropRoofTopBreakableWindow() { return GAME_NODE_NEW CPropRoofTopBreakableWindow(); }
CFWorldNode* NodeFactory_COverlayInfoText() { return GAME_NODE_NEW COverlayInfoText(); }
CFWorldNode* NodeFactory_COverlayVariableInfo() { return GAME_NODE_NEW COverlayVariableInfo(); }
// The last shift between the two lists: CRefPointShopConceptViewer takes 206 after
// COverlayVariableInfo at 205, so this is index 207. In all, 22 table rows name factories that
// this list doesn't define.
CFWorldNode* NodeFactory_COverlaySubtitleScrolling() { return GAME_NODE_NEW COverlaySubtitleScrolling(); }
CFWorldNode* NodeFactory_COverlayColonAlignedTimer() { return GAME_NODE_NEW COverlayColonAlignedTimer(); }
// The last factory and the last row, index 209. The numbers check out as 188 factories here plus
// 22 table rows without one, which gives the 210 of GAME_NODE_CLASS_COUNT. Since the table takes
// the address of each factory, the linker has to keep all of them and the constructors they call,
// even for classes that no other code creates.
CFWorldNode* NodeFactory_COverlayPauseMenuTextureBox() { return GAME_NODE_NEW COverlayPauseMenuTextureBox(); }

// Rows have to match GAME_NODE_CLASS_COUNT. One row too many is a compile error, but one too few
// still compiles and leaves the final element with a null name and a null factory, which a loop
// over all 210 would then reach. To add a class, write its factory, add the row and raise the
// count in GameNode.h. The row's position is its registration order, so inserting in the middle
// moves all later classes up by one: a new row at index 20 would push CPropInteractiveObject to
// 21. Nothing checks for a repeated name.
const TGameNodeRegistration g_gameNodeRegistrations[GAME_NODE_CLASS_COUNT] = {
    {"CPropBase", NodeFactory_CPropBase},
    {"CPropGameObject", NodeFactory_CPropGameObject},
    {"CPropObjectMover", NodeFactory_CPropObjectMover},
    {"CPropMotionControlledObject", NodeFactory_CPropMotionControlledObject},
    {"CPropCharacter", NodeFactory_CPropCharacter},
    {"CPropMainCharacter", NodeFactory_CPropMainCharacter},
    {"CPropAsteroidCharacter", NodeFactory_CPropAsteroidCharacter},
    {"CPropPlatformEnemy", NodeFactory_CPropPlatformEnemy},
    {"CPropPatrollingEnemy", NodeFactory_CPropPatrollingEnemy},
    {"CPropTetheredEnemy", NodeFactory_CPropTetheredEnemy},
    {"CPropRammingEnemy", NodeFactory_CPropRammingEnemy},
    {"CPropSpittingEnemy", NodeFactory_CPropSpittingEnemy},
    {"CPropArmouredEnemy", NodeFactory_CPropArmouredEnemy},
    {"CPropEnemyAttachment", NodeFactory_CPropEnemyAttachment},
    {"CPropFlyingHoverEnemy", NodeFactory_CPropFlyingHoverEnemy},
    {"CPropFlyingSplineEnemy", NodeFactory_CPropFlyingSplineEnemy},
    {"CCameraBaseNode", NodeFactory_CCameraBaseNode},
    {"CChaseCameraNode", NodeFactory_CChaseCameraNode},
    {"CSplineCamera", NodeFactory_CSplineCamera},
    {"CDrivingCameraNode", NodeFactory_CDrivingCameraNode},
    {"CPropInteractiveObject", NodeFactory_CPropInteractiveObject},
    {"CPropInteractiveBounceButton", NodeFactory_CPropInteractiveBounceButton},
    {"CPropInteractiveBouncePeg", NodeFactory_CPropInteractiveBouncePeg},
    {"CPropInteractiveButton", NodeFactory_CPropInteractiveButton},
    {"CPropPlatform", NodeFactory_CPropPlatform},
    {"CPropSplinePlatform", NodeFactory_CPropSplinePlatform},
    {"CPropRotatingPlatform", NodeFactory_CPropRotatingPlatform},
    {"CPropLiftPlatform", NodeFactory_CPropLiftPlatform},
    {"CPropSlowdownLiftPlatform", NodeFactory_CPropSlowdownLiftPlatform},
    {"CPropBouncyLiftPlatform", NodeFactory_CPropBouncyLiftPlatform},
    {"CTriggerBoxBase", NodeFactory_CTriggerBoxBase},
    {"CTriggerBoxCheckpoint", NodeFactory_CTriggerBoxCheckpoint},
    {"CTriggerBoxDeathbox", NodeFactory_CTriggerBoxDeathbox},
    {"CTriggerBoxOperator", NodeFactory_CTriggerBoxOperator},
    {"CPropScenic", NodeFactory_CPropScenic},
    {"CRefPointSpawn", NodeFactory_CRefPointSpawn},
    {"CPropProjectile", NodeFactory_CPropProjectile},
    {"CPropBlock", NodeFactory_CPropBlock},
    {"CPropPickup", NodeFactory_CPropPickup},
    {"CSplineManager", NodeFactory_CSplineManager},
    {"CRefPointSplineTrigger", NodeFactory_CRefPointSplineTrigger},
    {"CPropDrivingSpeedupPad", NodeFactory_CPropDrivingSpeedupPad},
    {"CFxZipatone", NodeFactory_CFxZipatone},
    {"CPropGiantNimbrelBoss", NodeFactory_CPropGiantNimbrelBoss},
    {"COverlayVariableSet", NodeFactory_COverlayVariableSet},
    {"COverlayVariableSlider", NodeFactory_COverlayVariableSlider},
    {"COverlayVariableString", NodeFactory_COverlayVariableString},
    {"COverlayVariableDualString", NodeFactory_COverlayVariableDualString},
    {"COverlayVariableGauge", NodeFactory_COverlayVariableGauge},
    {"COverlayVariableSwitch", NodeFactory_COverlayVariableSwitch},
    {"COverlayVariableTexture", NodeFactory_COverlayVariableTexture},
    {"COverlayTargetPointer", NodeFactory_COverlayTargetPointer},
    {"COverlayFloatingText", NodeFactory_COverlayFloatingText},
    {"COverlayVariableSplineProgress", NodeFactory_COverlayVariableSplineProgress},
    {"CFxTintVolume", NodeFactory_CFxTintVolume},
    {"CFxSphereTintVolume", NodeFactory_CFxSphereTintVolume},
    {"CSpriteManager", NodeFactory_CSpriteManager},
    {"CRefPointSprite", NodeFactory_CRefPointSprite},
    {"CRefPointSpritePickup", NodeFactory_CRefPointSpritePickup},
    {"CRefPointCutsceneActor", NodeFactory_CRefPointCutsceneActor},
    {"CCutsceneCameraNode", NodeFactory_CCutsceneCameraNode},
    {"CPauseOverlayMenu", NodeFactory_CPauseOverlayMenu},
    {"CPropFrontEndMenuBubble", NodeFactory_CPropFrontEndMenuBubble},
    {"CGroupFrontEndMenu", NodeFactory_CGroupFrontEndMenu},
    {"CFullFrontEndOverlay", NodeFactory_CFullFrontEndOverlay},
    {"COverlayFrontEndBubbleLabel", NodeFactory_COverlayFrontEndBubbleLabel},
    {"CFullFrontEndBubbleParticle", NodeFactory_CFullFrontEndBubbleParticle},
    {"CPropCrumblingPlatform", NodeFactory_CPropCrumblingPlatform},
    {"CFxOldFilm", NodeFactory_CFxOldFilm},
    {"CPropReactiveObject", NodeFactory_CPropReactiveObject},
    {"CPropSeeSawPlatform", NodeFactory_CPropSeeSawPlatform},
    {"CPropTemporaryPlatform", NodeFactory_CPropTemporaryPlatform},
    {"CPropBurstingEnemy", NodeFactory_CPropBurstingEnemy},
    {"CFxStarField", NodeFactory_CFxStarField},
    {"CFxLazer", NodeFactory_CFxLazer},
    {"CFxProjectileTrail", NodeFactory_CFxProjectileTrail},
    {"CRefPointGrappleTarget", NodeFactory_CRefPointGrappleTarget},
    {"CPropSplineBunletNPC", NodeFactory_CPropSplineBunletNPC},
    {"CFxHalo", NodeFactory_CFxHalo},
    {"CAdvancedGroup", NodeFactory_CAdvancedGroup},
    {"CPropSkyDome", NodeFactory_CPropSkyDome},
    {"CPropInteractiveSpawnButton", NodeFactory_CPropInteractiveSpawnButton},
    {"CFxHotRodSmoke", NodeFactory_CFxHotRodSmoke},
    {"CPropWindmill", NodeFactory_CPropWindmill},
    {"CPropSprintBlock", NodeFactory_CPropSprintBlock},
    {"CPropCannon", NodeFactory_CPropCannon},
    {"CPropBlowableObject", NodeFactory_CPropBlowableObject},
    {"CCamera2_5DNode", NodeFactory_CCamera2_5DNode},
    {"CFxGooSurface", NodeFactory_CFxGooSurface},
    {"CCoverAreaSpriteEffect", NodeFactory_CCoverAreaSpriteEffect},
    {"CCoverAreaActorEffect", NodeFactory_CCoverAreaActorEffect},
    {"CMiniGameBase", NodeFactory_CMiniGameBase},
    {"CMiniGame_BusinessOwnership", NodeFactory_CMiniGame_BusinessOwnership},
    {"CMiniGame_WorldMiniGame", NodeFactory_CMiniGame_WorldMiniGame},
    {"CPropLandscape", NodeFactory_CPropLandscape},
    {"CQFDefaultParticleSystem", NodeFactory_CQFDefaultParticleSystem},
    {"CQFDefaultActorParticleSystem", NodeFactory_CQFDefaultActorParticleSystem},
    {"CPropDestructionObject", NodeFactory_CPropDestructionObject},
    {"CPropIntersectingObject", NodeFactory_CPropIntersectingObject},
    {"CPropSmartDoor", NodeFactory_CPropSmartDoor},
    {"CPropDrivingOpponent", NodeFactory_CPropDrivingOpponent},
    {"CFxExplosion", NodeFactory_CFxExplosion},
    {"CSmartDoorHelper", NodeFactory_CSmartDoorHelper},
    {"CDecalSystemAdvanced", NodeFactory_CDecalSystemAdvanced},
    {"CFxScorch", NodeFactory_CFxScorch},
    {"CFleeingCrowdManager", NodeFactory_CFleeingCrowdManager},
    {"CFleeingCrowdWaypoint", NodeFactory_CFleeingCrowdWaypoint},
    {"CPropHazard", NodeFactory_CPropHazard},
    {"CPropAnimHazard", NodeFactory_CPropAnimHazard},
    {"CPropNetCopterAnimHazard", NodeFactory_CPropNetCopterAnimHazard},
    {"CPropTripAnimHazard", NodeFactory_CPropTripAnimHazard},
    {"CPropEffectHazard", NodeFactory_CPropEffectHazard},
    {"CPropPylonEffectHazard", NodeFactory_CPropPylonEffectHazard},
    {"CFxSplineTube", NodeFactory_CFxSplineTube},
    {"CPropFoliage", NodeFactory_CPropFoliage},
    {"CMiniGameOverlaySet", NodeFactory_CMiniGameOverlaySet},
    {"CAsteroidsController", NodeFactory_CAsteroidsController},
    {"CAsteroidsTurret", NodeFactory_CAsteroidsTurret},
    {"CWakeyShakeyController", NodeFactory_CWakeyShakeyController},
    {"CWakeyShakeyTower", NodeFactory_CWakeyShakeyTower},
    {"CFxParticleArea", NodeFactory_CFxParticleArea},
    {"CFxSpeedStreakArea", NodeFactory_CFxSpeedStreakArea},
    {"CFxElectric", NodeFactory_CFxElectric},
    {"CFxJacobsLadder", NodeFactory_CFxJacobsLadder},
    {"CPropPowerGenerator", NodeFactory_CPropPowerGenerator},
    {"CFxShockwave", NodeFactory_CFxShockwave},
    {"CFxPlume", NodeFactory_CFxPlume},
    {"CScrapScrambleController", NodeFactory_CScrapScrambleController},
    {"CFxDrip", NodeFactory_CFxDrip},
    {"CFxWindCone", NodeFactory_CFxWindCone},
    {"CFxSplineParticleSystem", NodeFactory_CFxSplineParticleSystem},
    {"CRefPointElectricConductor", NodeFactory_CRefPointElectricConductor},
    {"CPropScrapJunkPiece", NodeFactory_CPropScrapJunkPiece},
    {"CPropBobbingObject", NodeFactory_CPropBobbingObject},
    {"CPropGiantNimbrelHelicopter", NodeFactory_CPropGiantNimbrelHelicopter},
    {"CPropGiantNimbrelVehicleEnemy", NodeFactory_CPropGiantNimbrelVehicleEnemy},
    {"CSneakySneakyController", NodeFactory_CSneakySneakyController},
    {"CDecalSystemVeryAdvanced", NodeFactory_CDecalSystemVeryAdvanced},
    {"CTextEffect", NodeFactory_CTextEffect},
    {"CFxGloopStream", NodeFactory_CFxGloopStream},
    {"CPropGiantNimbrelCollisionCylinder", NodeFactory_CPropGiantNimbrelCollisionCylinder},
    {"CFallingLeaves", NodeFactory_CFallingLeaves},
    {"CFxDangerousParticle", NodeFactory_CFxDangerousParticle},
    {"CTransitionCameraNode", NodeFactory_CTransitionCameraNode},
    {"CLANCameraNode", NodeFactory_CLANCameraNode},
    {"CRailCameraNode", NodeFactory_CRailCameraNode},
    {"CFxSkidMarks", NodeFactory_CFxSkidMarks},
    {"CPropLeafPile", NodeFactory_CPropLeafPile},
    {"CSuperNovaEffect", NodeFactory_CSuperNovaEffect},
    {"CGlowEffect", NodeFactory_CGlowEffect},
    {"CHeatHazeParticleEffect", NodeFactory_CHeatHazeParticleEffect},
    {"CTriggerBoxCameraHint", NodeFactory_CTriggerBoxCameraHint},
    {"CFxAsteroidsShield", NodeFactory_CFxAsteroidsShield},
    {"CTeleportEffect", NodeFactory_CTeleportEffect},
    {"CFxLightShaft", NodeFactory_CFxLightShaft},
    {"CFxTwister", NodeFactory_CFxTwister},
    {"CFxTargetPoint", NodeFactory_CFxTargetPoint},
    {"CFxTargetPointList", NodeFactory_CFxTargetPointList},
    {"CEffectPoolManager", NodeFactory_CEffectPoolManager},
    {"CLightningSkyEffect", NodeFactory_CLightningSkyEffect},
    {"CPropSleepySeed", NodeFactory_CPropSleepySeed},
    {"CPropLevelObjectivePickup", NodeFactory_CPropLevelObjectivePickup},
    {"COverlayVariableHUDString", NodeFactory_COverlayVariableHUDString},
    {"COverlayVariableCounter", NodeFactory_COverlayVariableCounter},
    {"CPropSneakyBunlet", NodeFactory_CPropSneakyBunlet},
    {"CFireEffect", NodeFactory_CFireEffect},
    {"CPropHitCharger", NodeFactory_CPropHitCharger},
    {"CPropRoofTopNimbrel", NodeFactory_CPropRoofTopNimbrel},
    {"CConversation", NodeFactory_CConversation},
    {"CPropMotionVectorPlatform", NodeFactory_CPropMotionVectorPlatform},
    {"CPropRoofTopProjectile", NodeFactory_CPropRoofTopProjectile},
    {"COverlayDrivingStartCountdown", NodeFactory_COverlayDrivingStartCountdown},
    {"CRefPointObjectiveSpritePickup", NodeFactory_CRefPointObjectiveSpritePickup},
    {"COverlayVariableZPickup", NodeFactory_COverlayVariableZPickup},
    {"COverlayDrivingGeneralMessage", NodeFactory_COverlayDrivingGeneralMessage},
    {"CPropRoofTopShadow", NodeFactory_CPropRoofTopShadow},
    {"CPropNPCExtra", NodeFactory_CPropNPCExtra},
    {"CPropRoofTopSatellite", NodeFactory_CPropRoofTopSatellite},
    {"CTrainStopersTrain", NodeFactory_CTrainStopersTrain},
    {"CTrainStopersController", NodeFactory_CTrainStopersController},
    {"CTrainStopersCharacter", NodeFactory_CTrainStopersCharacter},
    {"CTrainStopersCharacter_DreadedTobble", NodeFactory_CTrainStopersCharacter_DreadedTobble},
    {"CTrainStopersCharacter_CrombieTobble", NodeFactory_CTrainStopersCharacter_CrombieTobble},
    {"COverlayCharacterEntry", NodeFactory_COverlayCharacterEntry},
    {"CScreenBlur", NodeFactory_CScreenBlur},
    {"CPropRoofTopShrinkRay", NodeFactory_CPropRoofTopShrinkRay},
    {"CPropWaftingFan", NodeFactory_CPropWaftingFan},
    {"CTextureOverlayAlphaThreshold", NodeFactory_CTextureOverlayAlphaThreshold},
    {"CPropLockedFrontEndMenuBubble", NodeFactory_CPropLockedFrontEndMenuBubble},
    {"CAnimatedTextureOverlay", NodeFactory_CAnimatedTextureOverlay},
    {"CPulsingStringOverlay", NodeFactory_CPulsingStringOverlay},
    {"CPulsingOverlay", NodeFactory_CPulsingOverlay},
    {"CCloudParticleEffect", NodeFactory_CCloudParticleEffect},
    {"CTurretGroup", NodeFactory_CTurretGroup},
    {"CPropTurret", NodeFactory_CPropTurret},
    {"CGameCreditsOverlay", NodeFactory_CGameCreditsOverlay},
    {"CSwipeEffect", NodeFactory_CSwipeEffect},
    {"CPropMeleeEnemyArmour", NodeFactory_CPropMeleeEnemyArmour},
    {"CPropInteractiveSavePoint", NodeFactory_CPropInteractiveSavePoint},
    {"CFlashEffect", NodeFactory_CFlashEffect},
    {"CChainEffect", NodeFactory_CChainEffect},
    {"CCharacterSelectionController", NodeFactory_CCharacterSelectionController},
    {"CPropSelectableCharacter", NodeFactory_CPropSelectableCharacter},
    {"CPropRoofTopBreakableWindow", NodeFactory_CPropRoofTopBreakableWindow},
    {"COverlayInfoText", NodeFactory_COverlayInfoText},
    {"COverlayVariableInfo", NodeFactory_COverlayVariableInfo},
    {"CRefPointShopConceptViewer", NodeFactory_CRefPointShopConceptViewer},
    {"COverlaySubtitleScrolling", NodeFactory_COverlaySubtitleScrolling},
    {"COverlayColonAlignedTimer", NodeFactory_COverlayColonAlignedTimer},
    {"COverlayPauseMenuTextureBox", NodeFactory_COverlayPauseMenuTextureBox},
};

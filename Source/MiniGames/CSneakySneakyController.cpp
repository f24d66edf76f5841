// The sneaking mini-game's controller (see the header).
#include "CSneakySneakyController.h"

#include <math.h>
#include <string.h>

#include "CMainCharacterStateMiniGame_SneakySneaky.h"
#include "CPropSneakyBunlet.h"
#include "Effects/CDecalSystemBase.h"
#include "Effects/CEffectManager.h"
#include "Effects/Graphics.h"
#include "FrontEnd/COverlayManager.h"
#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/frResetActionList.h"
#include "Player/CPropMainCharacter.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_SneakySneakyManager.h"

// --- Tuning ---
const float SNEAKYSNEAKY_PICKUP_Y_DISTANCE_VASE = 80.0f;
// The vase's catch test squares this and compares it with the distance in X and Z, while the
// height limit beside it is a plain difference in Y.
const float SNEAKYSNEAKY_PICKUP_XZ_DISTANCE_VASE = 100.0f;
// Stands in the target until PostLoadFixup reads pointsToWin from the manager class.
static const int SNEAKY_TARGET_POINTS_START = 25;
static const float SNEAKY_HUNT_TIME = 4.0f;
static const float SNEAKY_REDUCED_SCORE_TIME = 3.0f;
// Seconds of fast movement or jumping, summed over one hunt, that make the guard leap.
static const float SNEAKY_QUESTION_LEAP_TIME = 0.5f;
static const float SNEAKY_LEAP_BACK_WAIT = 0.5f;
static const int SNEAKY_SQUASH_POINTS = 5;
static const float SNEAKY_ANIM_BLEND = 0.12f;
static const float SNEAKY_BREATHE_BLEND = 0.1f;
// Passed with the second of two PlayAnim calls in a row, so that it follows the first animation
// instead of replacing it.
static const unsigned int SNEAKY_ANIM_QUEUED = 0x80000000u;
static const float SNEAKY_BUN_LEAP_HEIGHT = 400.0f;
static const float SNEAKY_BUN_LAND_HEIGHT = 100.0f;
// Taken off or added once per update, whatever the frame time. From 127 the shadow is gone in 11
// updates: ten steps leave 7, and the next one clamps to 0.
static const short SNEAKY_SHADOW_ALPHA_STEP = 12;
static const float SNEAKY_LAND_REACH_SQUARED = 10000.0f;  // 100 units, horizontally
static const float SNEAKY_SQUASH_WOBBLE = 20.0f, SNEAKY_SQUASH_WOBBLE_TIME = 1.0f, SNEAKY_SQUASH_WOBBLES = 2.0f;
static const int SNEAKY_WOBBLE_STYLE = 3;
static const float SNEAKY_TURN_DOT_DONE = 0.999f;
// The counter starts at 0 and must exceed this, so the decision falls on the sixth update after
// the turn animation has ended.
static const unsigned int SNEAKY_TURN_DECISION_FRAMES = 4;
static const float SNEAKY_PICKUP_CATCH_HEIGHT = 80.0f;
static const float SNEAKY_PICKUP_CATCH_SQUARED = 10000.0f;  // 100 units, horizontally
static const float SNEAKY_PICKUP_LAND_ABOVE = 10.0f;
static const float SNEAKY_PICKUP_SIDEWAYS_RUN = 2000.0f;
static const float SNEAKY_PICKUP_RAISE = 800.0f;
// Added to the height per update, scaled by the sine of the pickup's own angle.
static const float SNEAKY_PICKUP_BOB = 0.2f;
static const float SNEAKY_PICKUP_FADE_WAIT = 0.5f;
static const float SNEAKY_SOUND_RANGE = 10000.0f;
static const float SNEAKY_SOUND_MIN = 300.0f, SNEAKY_SOUND_MAX = 3000.0f;
static const float SNEAKY_VASE_RAISE = 750.0f;
static const float SNEAKY_VASE_SIDE = 180.0f;
static const float SNEAKY_VASE_WARNING_TIME = 5.0f;
static const float SNEAKY_VASE_FLOOR = 80.0f;
static const int EUNLOCKABLE_MINIGAME_SNEAKY_EASY = 40;
static const float kPi = 3.14159265f;

// UpdatePickups draws an index below SNEAKY_NOOF_PICKUP_MESHES and hashes the name found there. A
// new mesh needs both a name here and a larger constant.
const char CSneakySneakyController::xPickupMeshes[SNEAKY_NOOF_PICKUP_MESHES][32] = {
    "sneaky_bottle_cork_m", "sneaky_bowl_m",    "sneaky_chair_m",   "sneaky_frame_m",    "sneaky_grenade_m",
    "sneaky_hat_m",         "sneaky_head_m",    "sneaky_oil_can_m", "sneaky_spyglass_m",
};

// Runs from 0 to 1, and at 1 a sleeping guard wakes. It is static and so outlives a controller,
// which is why the constructor sets it back to 0.
float CSneakySneakyController::m_fAwarenessTimer = 0.0f;
// Seconds left to play, counted down in Update and held at 0 once they run out.
float CSneakySneakyController::m_fGameTimer = 0.0f;
float CSneakySneakyController::m_fMaxTimer = 0.0f;
// Points rather than pieces: one catch adds 1 to 4, and a squash takes some away.
int CSneakySneakyController::m_nPickupsCollected = 0;
int CSneakySneakyController::m_nTargetPickups = 0;

namespace {

// The exclamation overlay shows either of these two texts. States that switch it to the question
// mark must put the exclamation mark back, since waking the guard shows the overlay without
// setting its text.
const unsigned short kTextExclamation[] = {'!', 0};
const unsigned short kTextQuestion[] = {'?', 0};

// Declared here because PostLoadFixup registers it long before its body at the end.
void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext);

CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

/// A positional sound that follows nothing: played at the node's transform.
void PlayAt(unsigned int i_unSound, CFWorldNode* i_pxAt) {
  CSFXManager* sounds = LevelSounds();
  // A missing level, node or sound id makes this a silent no-op, so callers need no checks of
  // their own.
  if (!sounds || !i_pxAt || !i_unSound) return;
  sounds->PlayPositionalRangeSound(i_unSound, 255, 0, SNEAKY_SOUND_RANGE, SNEAKY_SOUND_RANGE, i_pxAt->transform, nullptr, 0,
                                   0, 0, 0, 0.0f);
}

// The position may be null, as it is for the vase alarm and the collecting sound.
void PlayPlain(unsigned int i_unSound, float* i_vAt) {
  if (CSFXManager* sounds = LevelSounds()) sounds->PlaySound(i_unSound, 255, i_vAt, 0, SNEAKY_SOUND_MIN, SNEAKY_SOUND_MAX);
}

// Returns a pointer into the node's next transform, not a copy, so the values change as soon as
// the node is moved. A missing node or transform reads as the origin, which lets callers use the
// result without a check.
const float* Position(const CFWorldNode* i_pxNode) {
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return i_pxNode && i_pxNode->nextTransform ? i_pxNode->nextTransform->position : origin;
}

// Left squared to save the root, so limits must be squared too: 10000 stands for 100 units.
float XZDistanceSquared(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return dx * dx + dz * dz;
}

// A node can carry its speed in its moving transform, in a rigid body, or in both. Both are
// cleared, since one left alone would keep the node going.
void ZeroVelocity(CFWorldNode* i_pxNode) {
  static const float still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(i_pxNode);
  if (!object) return;
  // The moving transform is touched only when the flag says that the transform is of that kind.
  if (object->transform && object->transform->flags.moving)
    memcpy(object->movingTransform->velocityPer60th, still, sizeof still);
  if (object->simObjectType == EFSIMOBJECT_BODY && object->body) bcBodySetVelocity(object->body, still, EBBODYSPACEREF_WORLD);
}

/// Adds to the node's velocity per sixtieth (and its body's, per second).
void AddVelocity(CFWorldNode* i_pxNode, float x, float y, float z) {
  CFWorldNodeSimulationObject* object = dynamic_cast<CFWorldNodeSimulationObject*>(i_pxNode);
  if (!object) return;
  const float add[3] = {x, y, z};
  if (object->transform && object->transform->flags.moving)
    for (int k = 0; k < 3; ++k) object->movingTransform->velocityPer60th[k] += add[k];
  // The body counts in units per second and the transform in units per sixtieth, hence the factor
  // of 60: adding 0.5 here raises the body's speed by 30.
  if (object->simObjectType == EFSIMOBJECT_BODY && object->body) {
    float v[4];
    for (int k = 0; k < 3; ++k) v[k] = object->body->velocity[k] + add[k] * 60.0f;
    v[3] = 0.0f;
    bcBodySetVelocity(object->body, v, EBBODYSPACEREF_WORLD);
  }
}

/// Turns the node by rotations about X, then Z (radians), applied to its next orientation.
void Spin(CFWorldNode* i_pxNode, float i_fX, float i_fZ) {
  if (!i_pxNode || !i_pxNode->nextTransform) return;
  float qx[4], qz[4], turn[4], result[4];
  bmVanillaQuatXRotation(qx, i_fX);
  bmVanillaQuatZRotation(qz, i_fZ);
  // Quaternion products depend on the order of their operands, so swapping them here or in the
  // next product would change the way the object tumbles.
  bmVanillaQuatMultiply(turn, qx, qz);
  bmVanillaQuatMultiply(result, i_pxNode->nextTransform->orientation, turn);
  memcpy(i_pxNode->nextTransform->orientation, result, sizeof result);
  i_pxNode->nextTransform->flags.dirtyTransform = 1;
}

void TeleportTo(CFWorldNode* i_pxNode, const float* i_vAt, const float* i_qOrient) {
  // The copy supplies a fourth component of 1, so callers can pass three floats, and it stays
  // valid when the source is the moved node's own position.
  float at[4] = {i_vAt[0], i_vAt[1], i_vAt[2], 1.0f};
  // Props move through their own teleport. The cast also gives null for a null node, which is why
  // the null check can come after it.
  if (CPropBase* prop = dynamic_cast<CPropBase*>(i_pxNode)) {
    float q[4];
    if (i_qOrient) memcpy(q, i_qOrient, sizeof q);
    prop->TeleportToPoint(at, i_qOrient ? q : nullptr, nullptr);
    return;
  }
  if (!i_pxNode) return;
  // Both the current and the next transform are written, so neither keeps the old place. A null
  // orientation leaves the rotation as it was.
  for (CFTransform* t : {i_pxNode->transform, i_pxNode->nextTransform}) {
    if (!t) continue;
    memcpy(t->position, at, sizeof at);
    if (i_qOrient) memcpy(t->orientation, i_qOrient, sizeof at);
    t->flags.dirtyTransform = 1;
  }
}

// Sets both flags together. The hunt and the vase states later read the enabled flag to learn
// whether a thing is already shown, so changing one flag alone would mislead them.
void Show(CFWorldNode* i_pxNode, int i_boOn) {
  if (!i_pxNode) return;
  i_pxNode->nodeFlags.visible = i_boOn ? 1 : 0;
  i_pxNode->nodeFlags.enabled = i_boOn ? 1 : 0;
}

// Takes an alpha on a scale of 0 to 127, drops the fraction and clamps: 130.5 gives 127 and -3
// gives 0.
void OverlayAlpha(CFWorldNodeStringOverlay* i_pxOverlay, float i_fAlpha) {
  if (!i_pxOverlay) return;
  int a = (int)i_fAlpha;
  if (a < 0) a = 0;
  if (a > 127) a = 127;
  i_pxOverlay->AlterToAlpha((unsigned char)a, 0.0f, 0);
}

void SetText(CFWorldNodeStringOverlay* i_pxOverlay, const unsigned short* i_pText) {
  if (i_pxOverlay) i_pxOverlay->SetString(const_cast<unsigned short*>(i_pText));
}

// This alpha runs from 0 to 1, unlike the overlays and shadows, which use 0 to 127. Nodes that are
// not props or have no actor are left alone.
void SetActorAlpha(CFWorldNode* i_pxNode, float i_fAlpha) {
  CPropBase* prop = dynamic_cast<CPropBase*>(i_pxNode);
  if (!prop || !prop->actorResource) return;
  prop->actorResource->fActorAlpha = i_fAlpha;
  prop->actorResource->RefreshRenderPassFlags();
}

void SetShadowAlpha(CPropGameObject* i_pxObject, int i_nAlpha) {
  if (!i_pxObject || !i_pxObject->m_pxShadowDecal) return;
  if (CDecalSystemBase* system = i_pxObject->ShadowDecalSystem())
    system->SetDecalAlpha(i_pxObject->m_pxShadowDecal, (unsigned)i_nAlpha);
}

/// The attached node of the vase (its first child), shown and hidden with it.
CFWorldNode* AttachedNode(CFWorldNode* i_pxNode) { return i_pxNode ? i_pxNode->children : nullptr; }

void OverlayRange(EPSEGameVariable i_eVariable, float i_fMax) {
  if (COverlayManager* overlays = g_globalData.m_pxOverlayManager) overlays->SetOverlayMinMax(i_eVariable, 0.0f, i_fMax);
}

}  // namespace

// The guard starts in the NONE state so that the switch to SEARCH at the end of loading is a real
// change. PrepareState ignores a request for the state it is already in, and the sleep animations
// would not start.
CSneakySneakyController::CSneakySneakyController()
    : TGameNode<CFWorldNodeDataTable>("CSneakySneakyController", kGameFamilyAdvanced),
      m_pxMiniGameState(nullptr),
      m_pxWorld(nullptr),
      m_pxNimbrel(nullptr),
      m_pxBunlet(nullptr),
      m_pxExclamationOverlay(nullptr),
      m_pxStopOverlay(nullptr),
      m_pxVaseOverlay(nullptr),
      m_pxScoreOverlay(nullptr),
      m_pxReducedScoreOverlay(nullptr),
      m_boDisableAwarenessTimer(0),
      m_eBunletState(ESNEAKYBUNLETSTATE_NONE),
      m_eNextState(ESNEAKYBUNLETSTATE_NONE),
      m_fWaitTime(0.0f),
      m_fQuestionTime(0.0f),
      m_fQuestionAlpha(1.0f),
      m_fReducedScoreTimer(0.0f),
      m_fPulseTimer(0.0f),
      m_fVasePulseTimer(0.0f),
      m_boSetController(0),
      m_qOriginalRotation{0.0f, 0.0f, 0.0f, 1.0f},
      m_qDestRotation{0.0f, 0.0f, 0.0f, 1.0f},
      m_vStartPosition{0.0f, 0.0f, 0.0f, 1.0f},
      m_pxNeckNode(nullptr),
      m_pxBunletBunNode(nullptr),
      m_boDoneCameraWobble(0),
      m_unTurnAroundFlipCount(0),
      m_xDisguiseOffset(FTRANSFORMFLAG_ORIENTATION),
      m_pxVase(nullptr),
      m_vVaseControlPoint{0.0f, 0.0f, 0.0f, 1.0f},
      m_fTimeBeforeVaseDrop(0.0f),
      m_fVaseDropTimer(0.0f),
      m_eVaseState(ESNEAKYVASESTATE_INIT),
      m_bunletShadowAlpha(127),
      m_fHuntTimer(SNEAKY_HUNT_TIME),
      m_pxEntityInfo(nullptr),
      m_pxController(nullptr),
      m_pxDisguise(nullptr),
      m_pxDisguiseLid(nullptr),
      m_boMissingCast(0),
      m_boFirstUpdateDone(0),
      m_boEnded(0) {
  m_pxInfoFlags.unAllFlags = 0;
  // Clears the pickup pointers and timers until the last fixup pass fills them in.
  memset(m_pxPickupData, 0, sizeof m_pxPickupData);
  // The disguise sits on the player's attachment node turned a quarter about Y.
  bmVanillaQuatYRotation(m_xDisguiseOffset.orientation, -kPi / 2.0f);
  // The statics keep their values from an earlier game, so they need setting here as well as in
  // their definitions.
  m_fAwarenessTimer = 0.0f;
  m_nPickupsCollected = 0;
  m_nTargetPickups = SNEAKY_TARGET_POINTS_START;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CSneakySneakyController::~CSneakySneakyController() {}

// --- Loading ------------------------------------------------------------------------------------------

void CSneakySneakyController::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeDataTable::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The first pass resolves what the manager class refers to. The last pass relies on those
  // pointers to attach the disguise, find the animated nodes and start the guard.
  if (i_nFixupPass == fFirstFixupPassNumber) {
    m_pxWorld = dynamic_cast<CGameMode_MiniGame*>(i_pxWorld);
    m_pxEntityInfo = dynamic_cast<CECSneakySneakyManager*>(entityClass);
    // Registered before the manager is checked, so a game without one still gets its texts and its
    // result. The callback casts the context back to this type, so it must be this object.
    if (m_pxWorld) m_pxWorld->SetCallback(MiniGameCallback, this);
    CECSneakySneakyManager* info = m_pxEntityInfo;
    if (!info) {
      bkPrintf("CSneakySneakyController: node %08x has no \"SneakySneaky Manager\" class; only the clock runs\n", crc);
      // This flag keeps Update away from the guard, pickup and vase code, which uses the manager,
      // player and guard without checking them for null.
      m_boMissingCast = 1;
      return;
    }
    const CFWorldNodeController* controller = dynamic_cast<CFWorldNodeController*>(info->controller.Node());
    m_pxController = controller ? controller->controller : nullptr;
    m_pxNimbrel = dynamic_cast<CPropMainCharacter*>(info->nimbrel.Node());
    m_pxBunlet = dynamic_cast<CPropSneakyBunlet*>(info->bunlet.Node());
    m_pxExclamationOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(info->exclamationOverlay.Node());
    m_pxStopOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(info->stopOverlay.Node());
    m_pxVaseOverlay = dynamic_cast<CFWorldNodeStringOverlay*>(info->vaseWarningOverlay.Node());
    m_pxDisguise = dynamic_cast<CPropBase*>(info->disguiseNode.Node());
    m_pxVase = dynamic_cast<CPropBase*>(info->vaseNode.Node());
    // The lid has no reference in the manager class, so it is looked up by the hash of its name.
    if (i_pxWorld) m_pxDisguiseLid = dynamic_cast<CPropBase*>((CFWorldNode*)i_pxWorld->FindNodeByCrc(bkStringLwrCRC("disguise_lid", 0), nullptr, 1));
    m_nTargetPickups = info->pointsToWin;
    SetText(m_pxExclamationOverlay, kTextExclamation);
    // Player, guard and controller are required, and lacking one stops all but the clock. The
    // disguise and its lid are optional, and the code that uses them checks for null.
    if (!m_pxNimbrel || !m_pxBunlet || !m_pxController) {
      bkPrintf("CSneakySneakyController: no %s; only the clock runs and the game cannot be won\n",
               !m_pxNimbrel ? "player" : !m_pxBunlet ? "guard" : "input controller");
      m_boMissingCast = 1;
    } else if (!m_pxDisguise || !m_pxDisguiseLid) {
      bkPrintf("CSneakySneakyController: no %s; the player plays without it\n", !m_pxDisguise ? "disguise" : "disguise lid");
    }
    return;
  }
  if (i_nFixupPass != fLastFixupPassNumber || !i_pxWorld) return;
  // The order matters. Indices 0 to 2 fall from above, index 3 flies sideways, and index 1 marks
  // the place above which the vase appears.
  static const char* const names[SNEAKY_NOOF_PICKUPS] = {"pickup1", "pickup2", "pickup3", "sideways-pickup"};
  for (int i = 0; i < SNEAKY_NOOF_PICKUPS; ++i)
    m_pxPickupData[i].pxPickupObject = dynamic_cast<CPropGameObject*>((CFWorldNode*)i_pxWorld->FindNode(names[i], nullptr, 1));
  m_pxScoreOverlay = dynamic_cast<CFWorldNodeStringOverlay*>((CFWorldNode*)i_pxWorld->FindNode("pickup overlay", nullptr, 1));
  m_pxReducedScoreOverlay = dynamic_cast<CFWorldNodeStringOverlay*>((CFWorldNode*)i_pxWorld->FindNode("pickup overlay reduced", nullptr, 1));
  ShowReducedScore(0);
  // Must run before the loop below, which lifts the pickups to their starting heights. Here the
  // second pickup still lies at its resting place, and the vase's point is set 750 above that.
  memcpy(m_vVaseControlPoint, Position(m_pxPickupData[1].pxPickupObject), sizeof m_vVaseControlPoint);
  m_vVaseControlPoint[1] += SNEAKY_VASE_RAISE;
  CECSneakySneakyManager* info = m_pxEntityInfo;
  for (int i = 0; i < SNEAKY_NOOF_PICKUPS; ++i) {
    CPickupData& p = m_pxPickupData[i];
    // The draws are made in the same order whether or not the pickup is there.
    p.fSingleAngleInc = bmVanillaRandf() * 0.4f - 0.2f + 1.0f;
    // The place set in the level is kept as the resting point before the pickup is moved. Landing,
    // scoring and the sideways run are all measured from it.
    memcpy(p.vPickupDestPoint, Position(p.pxPickupObject), sizeof p.vPickupDestPoint);
    // The falling pickups start 500 to 700 above their resting points, the sideways one 50 to 200
    // above its own.
    const float up = i == 3 ? bmVanillaRandf() * 150.0f + 50.0f : bmVanillaRandf() * 200.0f + 500.0f;
    if (p.pxPickupObject) {
      const float at[3] = {p.vPickupDestPoint[0], p.vPickupDestPoint[1] + up, p.vPickupDestPoint[2]};
      TeleportTo(p.pxPickupObject, at, nullptr);
    }
    // Degrees of tumble per sixtieth of a second, from 0.8 to 1.8.
    p.fRotation = bmVanillaRandf() + 0.8f;
    // A random phase keeps the pickups from bobbing in step.
    p.fSinAngle = bmVanillaRandf() * 2.0f * kPi;
    // Starting as disappeared with a timer of 0 makes the three falling pickups appear in the
    // first UpdatePickups. The sideways one gets a random wait below.
    p.ePickupState = ESNEAKYPICKUPSTATE_DISAPPEARED;
    p.fAlphaTimer = 1.0f;
    p.fTimeBeforeFade = SNEAKY_PICKUP_FADE_WAIT;
    p.fPickupTimer = 0.0f;
    if (i == 3 && info)
      p.fPickupTimer = info->horizontalPickupMinTime +
                       bmVanillaRandf() * (info->horizontalPickupMaxTime - info->horizontalPickupMinTime);
  }
  // Without a manager the time is 0, so the first Update already ends the game.
  m_fGameTimer = m_fMaxTimer = info ? info->gameTime : 0.0f;
  OverlayRange(EPSEGAME_VARIABLE_SNEAKY_SNEAKY_AWARENESS, 1.0f);
  OverlayRange(EPSEGAME_VARIABLE_SNEAKY_SNEAKY_TIMER, m_fMaxTimer);
  // The neck node gives the height at which things are caught. Without it the catch tests fall
  // back to the player's own position.
  if (m_pxNimbrel && m_pxNimbrel->actorResource)
    m_pxNeckNode = m_pxNimbrel->actorResource->GetNewNodeInstancePtr(bkStringLwrCRC("neck", 0));
  // The leap is judged by this node's height, since the animation lifts the bun while the guard's
  // own position stays put.
  if (m_pxBunlet && m_pxBunlet->actorResource)
    m_pxBunletBunNode = m_pxBunlet->actorResource->GetNewNodeInstancePtr(bkStringLwrCRC("bottom_bun_control", 0));
  // The node name is hashed as spelled, so correcting its spelling would ask for a different node.
  if (m_pxDisguise && m_pxNimbrel)
    m_pxDisguise->MakeAttachment(m_pxNimbrel, bkStringLwrCRC("attatchment", 0),
                                 FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION | FATTACHFLAG_SCALE, &m_xDisguiseOffset);
  // The facing that the guard gets back when it lands at home after a squash.
  if (m_pxBunlet && m_pxBunlet->nextTransform)
    memcpy(m_qOriginalRotation, m_pxBunlet->nextTransform->orientation, sizeof m_qOriginalRotation);
  PrepareState(ESNEAKYBUNLETSTATE_SEARCH);
  // The unlock comes from loading the game, not from winning it.
  if (g_globalData.m_pxGameProgress) g_globalData.m_pxGameProgress->SetUnlockable(EUNLOCKABLE_MINIGAME_SNEAKY_EASY, 1);
}

// --- The frame ----------------------------------------------------------------------------------------

void CSneakySneakyController::Update() {
  CFWorldNodeDataTable::Update();
  // The event flags last for one frame. The steps below set them, and this line wipes them at the
  // start of the next update, so a reader has to look in between.
  m_pxInfoFlags.unAllFlags = 0;
  if (!m_boFirstUpdateDone) {
    m_boFirstUpdateDone = 1;
    UpdateWorldLinks();
  }
  // The order counts. A guard woken by UpdateAwareness starts its new state in the same frame, and
  // a player hidden by UpdateBunlet can no longer catch a pickup in UpdatePickups.
  if (!m_boMissingCast) {
    UpdateAwareness();
    UpdateBunlet();
    UpdatePickups();
    UpdateVase();
  }
  if (COverlayManager* overlays = g_globalData.m_pxOverlayManager) {
    overlays->RefreshOverlay(EPSEGAME_VARIABLE_SNEAKY_SNEAKY_AWARENESS);
    overlays->RefreshOverlay(EPSEGAME_VARIABLE_SNEAKY_SNEAKY_TIMER);
  }
  // The clock stands outside the cast check, so a game with missing pieces still comes to an end.
  m_fGameTimer -= CFSystem::deltaTSeconds;
  if (m_fGameTimer <= 0.0f) {
    m_fGameTimer = 0.0f;
    // The time stays at 0 or below from here on, so m_boEnded is what keeps EndGame from being
    // called again on later updates.
    if (!m_boEnded && m_pxWorld) m_pxWorld->EndGame(0, nullptr, 0);
    m_boEnded = 1;
  }
}

void CSneakySneakyController::UpdateWorldLinks() {
  if (!m_pxNimbrel) return;
  // The state object is a member of the player, so this pointer is good for as long as the player
  // is. It is linked in both directions.
  m_pxMiniGameState = &m_pxNimbrel->m_xStates.xMiniGame_SneakySneaky;
  m_pxMiniGameState->m_pxGameController = this;
  m_boSetController = 1;
}

// --- The guard ----------------------------------------------------------------------------------------

void CSneakySneakyController::PlayAnim(const char* i_szName, int i_nLoopStyle, unsigned int i_unFlags, float i_fBlend) {
  CFAnimatingActorResource* actor = m_pxBunlet ? m_pxBunlet->AnimatingActor() : nullptr;
  if (actor) actor->PlayAnim(bkStringLwrCRC(i_szName, 0), (EFAnimLoopStyle)i_nLoopStyle, i_unFlags, i_fBlend, 1.0f, 0.0f, nullptr);
}

int CSneakySneakyController::BunletAnimPlaying(const char* i_szName) {
  return m_pxBunlet && m_pxBunlet->IsAnimPlaying(bkStringLwrCRC(i_szName, 0));
}

void CSneakySneakyController::PrepareState(ESneakyBunletState i_eState) {
  // Asking for the current state does nothing, so a state's entry work runs once per entry and its
  // animation is not restarted by repeated calls.
  if (i_eState == m_eBunletState) return;
  m_eBunletState = i_eState;
  switch (i_eState) {
    case ESNEAKYBUNLETSTATE_SEARCH:
      PlayAnim("falling_asleep", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      PlayAnim("sleep", EFANIMLOOPSTYLE_SEGMENT, SNEAKY_ANIM_QUEUED, SNEAKY_ANIM_BLEND);
      if (m_pxBunlet) m_pxBunlet->ResetAllSprites();
      break;
    case ESNEAKYBUNLETSTATE_AWARE:
      // Entering SEARCH resets the guard's sprites. Waking sets this flag on the guard instead.
      if (m_pxBunlet) m_pxBunlet->m_boFinish = 1;
      PlayAnim("sleep_wake", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      Show(m_pxExclamationOverlay, 1);
      m_fPulseTimer = 0.0f;
      break;
    case ESNEAKYBUNLETSTATE_JUMPUP:
      // A visible player means the guard is leaving home, so its place is recorded. After a squash
      // the player is hidden, and the second leap must keep the recorded place because it leads
      // back there.
      if (m_pxNimbrel && m_pxNimbrel->nodeFlags.visible) {
        ZeroVelocity(m_pxBunlet);
        Show(m_pxExclamationOverlay, 0);
        Show(m_pxStopOverlay, 0);
        memcpy(m_vStartPosition, Position(m_pxBunlet), sizeof m_vStartPosition);
        if (m_pxMiniGameState) m_pxMiniGameState->m_boDisableControls = 1;
      }
      PlayAnim("bunlet_leap_up", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      break;
    case ESNEAKYBUNLETSTATE_LAND: {
      // Re-arms the impact in UpdateBunlet, which sets this flag so that the shake and the loss of
      // points happen once per landing.
      m_boDoneCameraWobble = 0;
      const int onPlayer = m_pxNimbrel && m_pxNimbrel->nodeFlags.visible;
      // The guard comes down on a visible player. If the player is hidden, it comes down where the
      // first leap began.
      const float* target = onPlayer ? Position(m_pxNimbrel) : m_vStartPosition;
      if (m_pxBunlet) {
        // Only X and Z jump to the target; the guard keeps its own height.
        const float at[3] = {target[0], Position(m_pxBunlet)[1], target[2]};
        // On the way to the player the guard keeps its facing. Back home it takes the one saved at
        // loading.
        TeleportTo(m_pxBunlet, at, onPlayer ? nullptr : m_qOriginalRotation);
      }
      ZeroVelocity(m_pxBunlet);
      PlayAnim("bunlet_leap_land", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      break;
    }
    case ESNEAKYBUNLETSTATE_HUNT:
      PlayAnim("bunlet_looking_around", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      m_fQuestionTime = 0.0f;
      m_fHuntTimer = SNEAKY_HUNT_TIME;
      // The facing at the start of the hunt. The guard looks back this way when its interest fades
      // and again before it turns round.
      if (m_pxBunlet && m_pxBunlet->nextTransform)
        memcpy(m_qDestRotation, m_pxBunlet->nextTransform->orientation, sizeof m_qDestRotation);
      break;
    case ESNEAKYBUNLETSTATE_TURNAROUND:
      PlayAnim("turn_180", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
      PlayAnim("bunlet_breathe", EFANIMLOOPSTYLE_NONE, SNEAKY_ANIM_QUEUED, 0.0f);
      // Counts updates after the turn animation. The update at 0 flips the guard, and a later one
      // picks the next state.
      m_unTurnAroundFlipCount = 0;
      break;
    case ESNEAKYBUNLETSTATE_RESET:
      Show(m_pxExclamationOverlay, 0);
      Show(m_pxStopOverlay, 0);
      break;
    default:
      break;
  }
}

// Sets the state directly instead of through PrepareState, as a wait also needs a successor and a
// time. UpdateBunlet counts the time down and then enters the successor through PrepareState, so
// its entry work still runs.
void CSneakySneakyController::WaitState(ESneakyBunletState i_eNext, float i_fSeconds) {
  m_eNextState = i_eNext;
  m_fWaitTime = i_fSeconds;
  m_eBunletState = ESNEAKYBUNLETSTATE_WAIT;
  if (m_pxBunlet && !BunletAnimPlaying("bunlet_breathe"))
    m_pxBunlet->PlayAnimOfType(bkStringLwrCRC("bunlet_breathe", 0), EFANIMLOOPSTYLE_SEGMENT, EFANIMIGNORE_NONE, 0, -1,
                               SNEAKY_BREATHE_BLEND, 1.0f, 0.0f);
}

// Returns 0 for standing still, 1 for a jump or fast movement and 2 for sneaking. The hunt takes
// any non-zero value as noticed but counts only 1 towards a leap.
int CSneakySneakyController::IsPlayerMoving() {
  if (m_pxMiniGameState && m_pxMiniGameState->m_ePlayerState == EGAMESTATESNEAKY_PLAYERSTATE_JUMP) return 1;
  _TBIInputChannel* move = m_pxController && m_pxController->channels && m_pxController->fNoofInputs > 0
                               ? m_pxController->channels[0]
                               : nullptr;
  // The sign is dropped, so both directions count alike. A missing controller or channel reads as
  // no movement.
  const int v = move ? abs(move->value) : 0;
  if (v == 0) return 0;
  const int threshold = m_pxEntityInfo ? m_pxEntityInfo->playerSneakThreshold : 140;
  // The threshold is in hundreds of channel units. At 140 the limit is 14000: a value of 14001 is
  // fast, while 14000 is still sneaking.
  return v > threshold * 100 ? 1 : 2;
}

void CSneakySneakyController::ShowReducedScore(int i_boShow) {
  // The two overlays replace each other, so nothing happens unless both exist. The timer is not
  // started in that case either.
  if (!m_pxScoreOverlay || !m_pxReducedScoreOverlay) return;
  if (i_boShow) m_fReducedScoreTimer = SNEAKY_REDUCED_SCORE_TIME;
  Show(m_pxScoreOverlay, !i_boShow);
  Show(m_pxReducedScoreOverlay, i_boShow);
}

void CSneakySneakyController::UpdateAwareness() {
  // The guard grows restless only while asleep. The vase switches this off while it drives the
  // same value itself.
  if (m_eBunletState != ESNEAKYBUNLETSTATE_SEARCH || m_boDisableAwarenessTimer) return;
  // Tested before anything is added, so the value may pass 1 and the guard wakes on the following
  // update.
  if (m_fAwarenessTimer >= 1.0f) {
    PrepareState(ESNEAKYBUNLETSTATE_AWARE);
    return;
  }
  // In 85 of 100 updates the value creeps up by at most 0.0014; in the other 15 it jumps by 0.02
  // to 0.023. That averages 0.0038, or some 260 updates from 0 to 1, most of it from the rare
  // jumps.
  if (bmVanillaRand() % 100 <= 84)
    m_fAwarenessTimer += bmVanillaRandf() * 0.5f / 360.0f;
  else
    m_fAwarenessTimer += bmVanillaRandf() / 360.0f + 0.02f;
}

void CSneakySneakyController::SmoothBunletTowards(const float* i_qTarget) {
  if (!m_pxBunlet || !m_pxBunlet->nextTransform) return;
  // Raising 0.8 to the frame time makes the turn independent of the frame rate. One sixtieth
  // covers 0.2 of the way and two cover 0.36, the same as two single steps.
  const float t = 1.0f - HomerPow(0.8f, CFSystem::deltaT60ths);
  float q[4];
  bmVanillaQuatLerp(q, m_pxBunlet->nextTransform->orientation, i_qTarget, t);
  memcpy(m_pxBunlet->nextTransform->orientation, q, sizeof q);
  m_pxBunlet->nextTransform->flags.dirtyTransform = 1;
}

float CSneakySneakyController::BunHeight() {
  float at[4];
  if (m_pxBunlet && m_pxBunlet->actorResource && m_pxBunletBunNode &&
      m_pxBunlet->actorResource->GetNodeInfo(m_pxBunletBunNode, at, nullptr, nullptr))
    return at[1];
  // With no bun node the guard's own height is used. The height gained in a leap then reads as 0,
  // and the shadow does not fade.
  return Position(m_pxBunlet)[1];
}

void CSneakySneakyController::SetBunletShadowAlpha() { SetShadowAlpha(m_pxBunlet, m_bunletShadowAlpha); }

void CSneakySneakyController::UpdateBunlet() {
  const float dt = CFSystem::deltaTSeconds;
  // Stands before the switch so that the reduced score goes away on time whatever the guard is
  // doing.
  if (m_fReducedScoreTimer > 0.0f) {
    m_fReducedScoreTimer -= dt;
    if (m_fReducedScoreTimer <= 0.0f) {
      m_fReducedScoreTimer = 0.0f;
      ShowReducedScore(0);
    }
  }
  CECSneakySneakyManager* info = m_pxEntityInfo;
  switch (m_eBunletState) {
    case ESNEAKYBUNLETSTATE_AWARE:
      m_fPulseTimer += dt;
      // Both the set time and the waking animation must be over, so the longer of the two decides.
      // The stop sign shown here is also what sends TURNAROUND on to HUNT.
      if (m_fPulseTimer > info->exclamationTime && !BunletAnimPlaying("sleep_wake")) {
        Show(m_pxExclamationOverlay, 0);
        Show(m_pxStopOverlay, 1);
        PrepareState(ESNEAKYBUNLETSTATE_TURNAROUND);
      } else {
        const float t = m_fPulseTimer;
        // The sine's argument is 6t² + 2t, so the blinking speeds up: its rate is 2 radians per
        // second at the start and 14 after one second. The absolute value keeps the alpha between
        // 0 and 127.
        OverlayAlpha(m_pxExclamationOverlay, fabsf(sinf(t * (6.0f * t + 2.0f)) * 127.0f));
      }
      break;
    case ESNEAKYBUNLETSTATE_JUMPUP:
      // The shadow begins to fade once the animation has lifted the bun more than 400 above the
      // guard's own position.
      if (BunHeight() - Position(m_pxBunlet)[1] > SNEAKY_BUN_LEAP_HEIGHT && m_pxBunlet->m_pxShadowDecal) {
        m_bunletShadowAlpha = m_bunletShadowAlpha > SNEAKY_SHADOW_ALPHA_STEP ? m_bunletShadowAlpha - SNEAKY_SHADOW_ALPHA_STEP : 0;
        SetBunletShadowAlpha();
      }
      if (!BunletAnimPlaying("bunlet_leap_up")) PrepareState(ESNEAKYBUNLETSTATE_LAND);
      break;
    case ESNEAKYBUNLETSTATE_LAND: {
      // Nothing happens until the bun has come down to within 100 above the player's position.
      if (!(BunHeight() - Position(m_pxNimbrel)[1] < SNEAKY_BUN_LAND_HEIGHT)) break;
      // The first update after touchdown does the impact and leaves. The ones after it bring the
      // shadow back and wait for the animation to end.
      if (!m_boDoneCameraWobble) {
        CGameMode_World* level = g_globalData.m_pxCurrentLevel;
        if (level && level->cameraContext)
          level->cameraContext->Wobble(SNEAKY_SQUASH_WOBBLE, SNEAKY_SQUASH_WOBBLE_TIME, SNEAKY_WOBBLE_STYLE, SNEAKY_SQUASH_WOBBLES);
        m_boDoneCameraWobble = 1;
        m_pxInfoFlags.SquashedByBunlet = 1;
        // A landing back home finds the player already hidden, so it shakes the camera but costs
        // no points.
        if (m_pxNimbrel->nodeFlags.visible) {
          for (CFWorldNode* n : {(CFWorldNode*)m_pxNimbrel, (CFWorldNode*)m_pxDisguise, (CFWorldNode*)m_pxDisguiseLid})
            if (n) n->nodeFlags.visible = 0;
          SetShadowAlpha(m_pxNimbrel, 0);
          // The loss is capped at what the player holds, so the score cannot go below 0: 12 points
          // become 7, and 3 become 0.
          if (m_nPickupsCollected > 0)
            m_nPickupsCollected -= m_nPickupsCollected < SNEAKY_SQUASH_POINTS ? m_nPickupsCollected : SNEAKY_SQUASH_POINTS;
          ShowReducedScore(1);
        }
        break;
      }
      if (m_pxBunlet->m_pxShadowDecal) {
        m_bunletShadowAlpha = m_bunletShadowAlpha + SNEAKY_SHADOW_ALPHA_STEP < 127 ? m_bunletShadowAlpha + SNEAKY_SHADOW_ALPHA_STEP : 127;
        SetBunletShadowAlpha();
      }
      if (BunletAnimPlaying("bunlet_leap_land")) break;
      ZeroVelocity(m_pxBunlet);
      // Within 100 units the guard has just squashed the player, so it waits and leaps again.
      // Farther off it is back home, and the player is sent in again from one side at even odds.
      if (XZDistanceSquared(Position(m_pxBunlet), Position(m_pxNimbrel)) < SNEAKY_LAND_REACH_SQUARED) {
        WaitState(ESNEAKYBUNLETSTATE_JUMPUP, SNEAKY_LEAP_BACK_WAIT);
      } else {
        const int side = bmVanillaRand() % 100;
        if (m_pxMiniGameState)
          m_pxMiniGameState->PrepareState(side <= 49 ? EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT : EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT);
        PrepareState(ESNEAKYBUNLETSTATE_RESET);
      }
      break;
    }
    case ESNEAKYBUNLETSTATE_HUNT: {
      m_fHuntTimer -= dt;
      // Once the time is up, movement is no longer checked. The guard turns back to its first
      // facing over several updates, and NotDetectedByTheBunlet is set on each of them.
      if (m_fHuntTimer <= 0.0f) {
        Show(m_pxExclamationOverlay, 0);
        // The hunt may have left the question mark in this overlay, and the next waking shows it
        // without setting the text.
        SetText(m_pxExclamationOverlay, kTextExclamation);
        // Hiding the stop sign also makes the coming TURNAROUND end in RESET instead of a new
        // hunt.
        Show(m_pxStopOverlay, 0);
        SmoothBunletTowards(m_qDestRotation);
        if (m_pxBunlet->nextTransform && bmVanillaQuatDot(m_pxBunlet->nextTransform->orientation, m_qDestRotation) > SNEAKY_TURN_DOT_DONE) {
          memcpy(m_pxBunlet->nextTransform->orientation, m_qDestRotation, sizeof m_qDestRotation);
          PrepareState(ESNEAKYBUNLETSTATE_TURNAROUND);
        }
        m_pxInfoFlags.NotDetectedByTheBunlet = 1;
        break;
      }
      // The alpha doubles as the guard's attention span. Movement sets it to 1 and it drains in
      // one second, during which the guard turns towards the player.
      if (m_fQuestionAlpha > 0.0f) {
        if (!BunletAnimPlaying("bunlet_breathe")) PlayAnim("bunlet_breathe", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
        float dir[4];
        const float* from = Position(m_pxBunlet);
        const float* to = Position(m_pxNimbrel);
        for (int k = 0; k < 3; ++k) dir[k] = to[k] - from[k];
        dir[3] = 0.0f;
        const float l = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // Guards the division for a guard and player at the same point. The height is dropped
        // afterwards so that the guard turns without tilting.
        if (l > 0.0f) {
          for (int k = 0; k < 3; ++k) dir[k] /= l;
          dir[1] = 0.0f;
          float q[4];
          bmVanillaDirectionToQuat(q, dir, 0.0f);
          SmoothBunletTowards(q);
        }
        m_fQuestionAlpha -= dt;
        if (m_fQuestionAlpha < 0.0f) {
          m_fQuestionAlpha = 0.0f;
          // The fast time is forgotten only when attention has run out. Short dashes with pauses
          // of under a second therefore add up towards the leap.
          if (m_fQuestionTime > 0.0f) m_fQuestionTime = 0.0f;
        }
        OverlayAlpha(m_pxExclamationOverlay, m_fQuestionAlpha * 127.0f);
      } else {
        if (!BunletAnimPlaying("bunlet_looking_around"))
          PlayAnim("bunlet_looking_around", EFANIMLOOPSTYLE_NONE, 0, SNEAKY_ANIM_BLEND);
        SmoothBunletTowards(m_qDestRotation);
      }
      const int moving = IsPlayerMoving();
      if (moving) {
        // Sneaking renews the guard's attention just as running does, but only a result of 1 adds
        // to the time that triggers the leap.
        m_fQuestionAlpha = 1.0f;
        Show(m_pxStopOverlay, 0);
        if (m_pxExclamationOverlay && !m_pxExclamationOverlay->nodeFlags.enabled) {
          Show(m_pxExclamationOverlay, 1);
          SetText(m_pxExclamationOverlay, kTextQuestion);
        }
        if (moving == 1) m_fQuestionTime += CFSystem::deltaTDebugSeconds;
        if (m_fQuestionTime > SNEAKY_QUESTION_LEAP_TIME) {
          m_fQuestionTime = 0.0f;
          Show(m_pxExclamationOverlay, 0);
          SetText(m_pxExclamationOverlay, kTextExclamation);
          PrepareState(ESNEAKYBUNLETSTATE_JUMPUP);
        }
      }
      break;
    }
    case ESNEAKYBUNLETSTATE_WAIT:
      m_fWaitTime -= dt;
      if (m_fWaitTime <= 0.0f) PrepareState(m_eNextState);
      break;
    case ESNEAKYBUNLETSTATE_TURNAROUND:
      if (BunletAnimPlaying("turn_180")) break;
      if (m_unTurnAroundFlipCount == 0) {
        // The half turn of a guard that faces along the line: its conjugate.
        float q[4];
        memcpy(q, m_pxBunlet->nextTransform ? m_pxBunlet->nextTransform->orientation : m_qOriginalRotation, sizeof q);
        // Negating the vector part reverses the rotation. A quarter turn about Y, (0, 0.707, 0,
        // 0.707), becomes (0, -0.707, 0, 0.707), which is half a turn away. This holds for quarter
        // turns only: 30 degrees would become -30, just 60 away.
        for (int k = 0; k < 3; ++k) q[k] = -q[k];
        // Both transforms and the actor's own are given the new facing, so none of them still
        // shows the guard the old way round.
        for (CFTransform* t : {m_pxBunlet->nextTransform, m_pxBunlet->transform}) {
          if (!t) continue;
          memcpy(t->orientation, q, sizeof q);
          t->flags.dirtyTransform = 1;
        }
        if (m_pxBunlet->actorResource && m_pxBunlet->actorResource->transform) {
          memcpy(m_pxBunlet->actorResource->transform->orientation, q, sizeof q);
          m_pxBunlet->actorResource->transform->flags.dirtyTransform = 1;
        }
      }
      // The stop sign serves as the memory of which turn this is. Waking has shown it, so the
      // guard goes hunting; the end of a hunt has hidden it, so the guard goes back to sleep.
      if (m_unTurnAroundFlipCount > SNEAKY_TURN_DECISION_FRAMES)
        PrepareState(m_pxStopOverlay && m_pxStopOverlay->nodeFlags.visible ? ESNEAKYBUNLETSTATE_HUNT : ESNEAKYBUNLETSTATE_RESET);
      ++m_unTurnAroundFlipCount;
      break;
    case ESNEAKYBUNLETSTATE_RESET:
      // Must be cleared before SEARCH is entered, or a value still at 1 would wake the guard again
      // at once.
      m_fAwarenessTimer = 0.0f;
      PrepareState(ESNEAKYBUNLETSTATE_SEARCH);
      break;
    default:
      break;
  }
}

// --- Pickups ------------------------------------------------------------------------------------------

void CSneakySneakyController::StartCollectedEffect(CFWorldNode* i_pxAt) {
  CECSneakySneakyManager* info = m_pxEntityInfo;
  if (!info || !i_pxAt) return;
  if (CEffectManager* effects = g_globalData.m_pxEffectManager)
    effects->StartEffectByCRC(info->pickupCollectedEffect.nodeCrc, Position(i_pxAt), nullptr, nullptr, 0, 0, 1, 0);
  if (info->pickupCollectedSound.attributeCRC) PlayPlain(info->pickupCollectedSound.attributeCRC, nullptr);
}

void CSneakySneakyController::CollectPickup(int i_nIndex) {
  CPickupData& p = m_pxPickupData[i_nIndex];
  const float h = Position(p.pxPickupObject)[1] - p.vPickupDestPoint[1];
  // The higher the catch above the resting point, the more it earns: 1 point below 100 units, 2
  // below 200, 3 below 300 and 4 from there up. A piece caught 250 above its point gives 3.
  m_nPickupsCollected += h < 100.0f ? 1 : h < 200.0f ? 2 : h < 300.0f ? 3 : 4;
  // UpdatePickups handles this state later in the same update, so the pickup is hidden at once.
  // The effect starts first, while the pickup is still where it was caught.
  p.ePickupState = ESNEAKYPICKUPSTATE_RESET;
  StartCollectedEffect(p.pxPickupObject);
}

void CSneakySneakyController::UpdatePickups() {
  CECSneakySneakyManager* info = m_pxEntityInfo;
  const float dt = CFSystem::deltaTSeconds, d = CFSystem::deltaT60ths;
  float neck[4];
  // The player's position is the fallback, overwritten by the neck's when that node can be read.
  memcpy(neck, Position(m_pxNimbrel), sizeof neck);
  if (m_pxNimbrel->actorResource && m_pxNeckNode) m_pxNimbrel->actorResource->GetNodeInfo(m_pxNeckNode, neck, nullptr, nullptr);
  const EGameStateSneaky_PlayerState player =
      m_pxMiniGameState ? m_pxMiniGameState->m_ePlayerState : EGAMESTATESNEAKY_PLAYERSTATE_BREATHE;
  const int entering = player == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT || player == EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT;
  for (int i = 0; i < SNEAKY_NOOF_PICKUPS; ++i) {
    CPickupData& p = m_pxPickupData[i];
    CPropGameObject* object = p.pxPickupObject;
    if (!object) continue;
    // Points into the live transform, so the branches below build their target positions before
    // they move the object.
    const float* at = Position(object);
    // A pickup can be caught while falling or lying, but not while hidden. The height test has no
    // lower limit: with the neck at 150, anything below 230 within 100 units sideways counts. A
    // hidden player or one still walking in catches nothing.
    if ((p.ePickupState == ESNEAKYPICKUPSTATE_WAIT || p.ePickupState == ESNEAKYPICKUPSTATE_DROP) &&
        m_pxNimbrel->nodeFlags.visible && !entering && at[1] - neck[1] < SNEAKY_PICKUP_CATCH_HEIGHT &&
        XZDistanceSquared(at, neck) < SNEAKY_PICKUP_CATCH_SQUARED) {
      // Has to be checked before CollectPickup, which overwrites the state.
      if (p.ePickupState == ESNEAKYPICKUPSTATE_DROP) m_pxInfoFlags.PickupCollectedBeforeHittingTheFloor = 1;
      CollectPickup(i);
      PlayAt(bkStringCRC("s_doodah_collect.wav", 0), object);
    }
    switch (p.ePickupState) {
      case ESNEAKYPICKUPSTATE_RESET: {
        object->nodeFlags.visible = 0;
        SetShadowAlpha(object, 0);
        if (i < 3) {
          p.fPickupTimer = info->pickupDisableMinTime + bmVanillaRandf() * (info->pickupDisableMaxTime - info->pickupDisableMinTime);
          // Measured from where the pickup is now, not from its resting point. One caught 250
          // above that point starts its next fall 1050 above it.
          const float up[3] = {at[0], at[1] + SNEAKY_PICKUP_RAISE, at[2]};
          TeleportTo(object, up, nullptr);
        } else {
          p.fPickupTimer =
              info->horizontalPickupMinTime + bmVanillaRandf() * (info->horizontalPickupMaxTime - info->horizontalPickupMinTime);
          // The sideways pickup has travelled far along Z, so it goes back to its stored point, at
          // a new random height.
          const float back[3] = {p.vPickupDestPoint[0], p.vPickupDestPoint[1] + bmVanillaRandf() * 150.0f + 50.0f,
                                 p.vPickupDestPoint[2]};
          TeleportTo(object, back, nullptr);
        }
        // The drop adds speed on each update, so what has built up must be cleared or the next run
        // would start with it.
        ZeroVelocity(object);
        p.fAlphaTimer = 1.0f;
        SetActorAlpha(object, 1.0f);
        p.fRotation = bmVanillaRandf() + 0.8f;
        p.ePickupState = ESNEAKYPICKUPSTATE_DISAPPEARED;
        break;
      }
      case ESNEAKYPICKUPSTATE_DISAPPEARED:
        p.fPickupTimer -= dt;
        if (p.fPickupTimer <= 0.0f) {
          object->nodeFlags.visible = 1;
          const int mesh = bmVanillaRand() % SNEAKY_NOOF_PICKUP_MESHES;
          if (object->actorResource) {
            object->actorResource->SetMesh(bkStringLwrCRC(xPickupMeshes[mesh], 0), 0, 0);
            object->actorResource->RefreshRenderPassFlags();
          }
          SetShadowAlpha(object, 127);
          p.ePickupState = ESNEAKYPICKUPSTATE_DROP;
        }
        break;
      case ESNEAKYPICKUPSTATE_DROP: {
        // Turns degrees per sixtieth into radians for this frame; 1.8 degrees come to about 0.031.
        const float turn = p.fRotation * kPi / 180.0f * d;
        if (i < 3) {
          Spin(object, turn, turn);
          // The drop speed is added anew on each update, so it acts as an acceleration: after
          // three updates the pickup moves at three times this value.
          AddVelocity(object, 0.0f, -info->pickupDropSpeed, 0.0f);
          if (at[1] < p.vPickupDestPoint[1] + SNEAKY_PICKUP_LAND_ABOVE) {
            ZeroVelocity(object);
            p.ePickupState = ESNEAKYPICKUPSTATE_WAIT;
            PlayAt(bkStringCRC("s_doodah_drop.wav", 0), object);
          }
        } else {
          Spin(object, -turn, turn);
          AddVelocity(object, 0.0f, 0.0f, info->pickupDropSpeed);
          // The speed is not cleared here, so the sideways pickup keeps flying while it fades,
          // until RESET stops it.
          if (at[2] > p.vPickupDestPoint[2] + SNEAKY_PICKUP_SIDEWAYS_RUN) p.ePickupState = ESNEAKYPICKUPSTATE_WAIT;
        }
        break;
      }
      default:
        // The step is 0.8 to 1.2 degrees per sixtieth. At 1 degree a full bob takes 360 sixtieths,
        // or six seconds.
        p.fSinAngle += p.fSingleAngleInc * kPi / 180.0f * d;
        if (p.fSinAngle > 2.0f * kPi) p.fSinAngle -= 2.0f * kPi;
        if (object->nextTransform) {
          object->nextTransform->position[1] += sinf(p.fSinAngle) * SNEAKY_PICKUP_BOB;
          object->nextTransform->flags.dirtyTransform = 1;
        }
        // The pickup waits half a second and then fades over one more, so a landed piece can be
        // caught for about a second and a half.
        p.fTimeBeforeFade -= dt;
        if (p.fTimeBeforeFade <= 0.0f) {
          p.fAlphaTimer -= dt;
          if (p.fAlphaTimer <= 0.0f) {
            p.fAlphaTimer = 0.0f;
            p.fTimeBeforeFade = SNEAKY_PICKUP_FADE_WAIT;
            p.ePickupState = ESNEAKYPICKUPSTATE_RESET;
          }
        }
        SetActorAlpha(object, p.fAlphaTimer);
        break;
    }
  }
}

// --- The vase -----------------------------------------------------------------------------------------

void CSneakySneakyController::UpdateVase() {
  CECSneakySneakyManager* info = m_pxEntityInfo;
  CPropBase* vase = m_pxVase;
  if (!vase) return;
  const float dt = CFSystem::deltaTSeconds, d = CFSystem::deltaT60ths;
  CFWorldNode* attached = AttachedNode(vase);
  switch (m_eVaseState) {
    case ESNEAKYVASESTATE_INIT: {
      m_fTimeBeforeVaseDrop = info->vaseMinDropTime + bmVanillaRandf() * (info->vaseMaxDropTime - info->vaseMinDropTime);
      // The values 0 to 50 choose the negative side, which makes it 51 chances in 100 against 49.
      const float side = bmVanillaRand() % 100 <= 50 ? -SNEAKY_VASE_SIDE : SNEAKY_VASE_SIDE;
      const float at[3] = {m_vVaseControlPoint[0], m_vVaseControlPoint[1], m_vVaseControlPoint[2] + side};
      TeleportTo(vase, at, nullptr);
      vase->ShowNode(0);
      if (attached) attached->ShowNode(0);
      m_eVaseState = ESNEAKYVASESTATE_WAIT;
      m_fVasePulseTimer = 0.0f;
      ZeroVelocity(vase);
      OverlayAlpha(m_pxVaseOverlay, 0.0f);
      break;
    }
    case ESNEAKYVASESTATE_WAIT:
      m_fTimeBeforeVaseDrop -= dt;
      // The warning starts in the same update as the fall, so the five seconds of flashing run
      // alongside it and not ahead of it.
      if (m_fTimeBeforeVaseDrop <= 0.0f) {
        Show(vase, 1);
        Show(m_pxVaseOverlay, 1);
        m_fVaseDropTimer = SNEAKY_VASE_WARNING_TIME;
        PlayPlain(bkStringCRC("s_vase_alarm.wav", 0), nullptr);
        m_eVaseState = ESNEAKYVASESTATE_DROP;
        vase->ShowNode(1);
        if (attached) attached->ShowNode(1);
      }
      break;
    case ESNEAKYVASESTATE_DROP: {
      m_fVaseDropTimer -= dt;
      if (m_fVaseDropTimer <= 0.0f) {
        Show(m_pxVaseOverlay, 0);
      } else {
        m_fVasePulseTimer += dt;
        // Over the five seconds the sine's argument runs to six times pi, and the absolute value
        // turns that into six flashes.
        OverlayAlpha(m_pxVaseOverlay, fabsf(sinf(m_fVasePulseTimer / SNEAKY_VASE_WARNING_TIME * 6.0f * kPi) * 127.0f));
      }
      Spin(vase, d * kPi / 100.0f, d * kPi / 100.0f);
      AddVelocity(vase, 0.0f, -info->vaseDropSpeed, 0.0f);
      const float* at = Position(vase);
      float neck[4];
      memcpy(neck, Position(m_pxNimbrel), sizeof neck);
      if (m_pxNimbrel->actorResource && m_pxNeckNode) m_pxNimbrel->actorResource->GetNodeInfo(m_pxNeckNode, neck, nullptr, nullptr);
      // The floor is tested first, so a vase that is below this height counts as smashed even with
      // the player in reach.
      if (at[1] < SNEAKY_VASE_FLOOR)
        m_eVaseState = ESNEAKYVASESTATE_SMASH;
      else if (fabsf(at[1] - neck[1]) < SNEAKYSNEAKY_PICKUP_Y_DISTANCE_VASE &&
               XZDistanceSquared(at, neck) < SNEAKYSNEAKY_PICKUP_XZ_DISTANCE_VASE * SNEAKYSNEAKY_PICKUP_XZ_DISTANCE_VASE)
        m_eVaseState = ESNEAKYVASESTATE_COLLECT;
      break;
    }
    case ESNEAKYVASESTATE_COLLECT:
      // The enabled flag marks the first update in this state. Hiding the vase clears it, so the
      // effect starts once while the countdown below goes on.
      if (vase->nodeFlags.enabled) {
        Show(vase, 0);
        m_boDisableAwarenessTimer = 1;
        ZeroVelocity(vase);
        if (attached) attached->ShowNode(0);
        StartCollectedEffect(vase);
      }
      if (m_pxVaseOverlay && m_pxVaseOverlay->nodeFlags.enabled) Show(m_pxVaseOverlay, 0);
      // The catch calms the guard by one unit per second: from 0.6 it takes 0.6 seconds to reach
      // 0, and then the next vase is set up. Normal growth is off meanwhile, so nothing works
      // against it.
      m_fAwarenessTimer -= dt;
      if (m_fAwarenessTimer <= 0.0f) {
        m_fAwarenessTimer = 0.0f;
        m_eVaseState = ESNEAKYVASESTATE_INIT;
        m_boDisableAwarenessTimer = 0;
      }
      break;
    case ESNEAKYVASESTATE_SMASH: {
      // Set on each update for as long as the smash state lasts, not just at the moment of impact.
      m_pxInfoFlags.VaseHitTheFloor = 1;
      if (vase->nodeFlags.enabled) {
        Show(vase, 0);
        if (attached) attached->ShowNode(0);
        const ESneakyBunletState s = m_eBunletState;
        // Normal growth is stopped unless the guard is already leaping, landing, hunting or
        // resetting.
        m_boDisableAwarenessTimer = !(s == ESNEAKYBUNLETSTATE_JUMPUP || s == ESNEAKYBUNLETSTATE_LAND ||
                                      s == ESNEAKYBUNLETSTATE_HUNT || s == ESNEAKYBUNLETSTATE_RESET);
        ZeroVelocity(vase);
        PlayPlain(bkStringCRC("s_doodah_vase_smash.wav", 0), vase->nextTransform ? vase->nextTransform->position : nullptr);
        UtilSwitchOnEffectRecursive(vase, Position(vase), nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      }
      if (m_pxVaseOverlay && m_pxVaseOverlay->nodeFlags.enabled) Show(m_pxVaseOverlay, 0);
      // The noise drives the value up by one unit per second: from 0.3 it takes 0.7 seconds to
      // reach 1. A guard still asleep then wakes through UpdateAwareness.
      m_fAwarenessTimer += dt;
      if (m_fAwarenessTimer >= 1.0f) {
        m_eVaseState = ESNEAKYVASESTATE_INIT;
        m_boDisableAwarenessTimer = 0;
      }
      break;
    }
  }
}

// --- Results ------------------------------------------------------------------------------------------

namespace {

void MiniGameCallback(EMINIGAMECALLBACKREASON i_eReason, void* i_pContext) {
  // The context is the controller that PostLoadFixup registered.
  CSneakySneakyController* self = static_cast<CSneakySneakyController*>(i_pContext);
  CGameMode_MiniGame* mode = self ? self->m_pxWorld : nullptr;
  if (!mode) return;
  if (i_eReason == EMINIGAMECALLBACKREASON_BEGIN) {
    mode->SetResultMessage(bkStringCRC("SNEAKY_SNEAKY_TITLE", 0));
    mode->SetInstructions(bkStringCRC("SNEAKY_SNEAKY_INSTRUCTIONS", 0));
    return;
  }
  if (i_eReason != EMINIGAMECALLBACKREASON_RESULTS) return;
  CECSneakySneakyManager* info = self->Info();
  const int points = CSneakySneakyController::m_nPickupsCollected;
  // Points alone do not win: with a missing cast or manager the game counts as lost. Reaching the
  // target exactly is enough.
  const int won = !self->m_boMissingCast && info && points >= info->pointsToWin;
  CFActionListEntry* list = info ? (won ? info->completedActions : info->failedActions) : nullptr;
  if (list) {
    frResetActionList(list);
    frExecCompleteActionList(list);
  }
  mode->AddResultEntry(bkStringCRC("SNEAKY_SNEAKY_PICKUP_TEXT", 0), (float)points, 0);
  bkPrintf("CSneakySneakyController: the game is %s (%d points of %d, %d Z points)\n", won ? "won" : "lost", points,
           info ? (int)info->pointsToWin : 0, won ? points * 5 : 0);
  if (won) {
    // One point is worth five Z points, so a win with 25 points pays 125. A lost game pays
    // nothing, though its points are still listed in the results.
    mode->SetZPoints(points * 5);
    mode->SetCarryOnMessage(bkStringCRC("SNEAKY_SNEAKY_ONWARD", 0));
  } else {
    mode->SetCarryOnMessage(bkStringCRC("SNEAKY_SNEAKY_FAIL_TEXT", 0));
    mode->SetZPoints(0);
  }
}

}  // namespace

/*
 * Blends a character's move animations by its move state and plays overlay animations on top of
 * them in an animation tree. Set-up waits for the animation set, then hangs the move animations
 * under one state node, to which overlays are attached as well. Two parallel tables indexed by
 * overlay id hold each node and whether it is active. The tree reports back through a static
 * callback, which starts a chained overlay or strikes a faded node from the tables before the tree
 * removes it. A table entry must therefore be cleared whenever its node is about to go.
 */
#include "CPropCharacterAnimSystem.h"

#include <math.h>

#include "Cameras/CCutsceneManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Player/CPropAsteroidCharacter.h"
#include "Player/CPropMainCharacter.h"
#include "bActor/animTree.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSystem.h"

namespace {

/// Blend rates of the move animations (per second).
const float kMoveBlendRate = 4.0f, kMoveBlendRateRunning = 2.0f, kMoveBlendRateFourStages = 2.0f;
/// A blend of no time is taken as this long (seconds).
const float kShortestBlend = 0.01f;
const int kLoop = 0, kLoopForever = -1, kOnce = 1;
const int kMaxOverlayBones = 2;

/// One overlay of the table: its animation, its repeat count and the bones it is limited to (none:
/// the whole body).
struct TOverlayAnim {
  const char* animation;
  int repeat;
  const char* bones[kMaxOverlayBones];
};

// The id is the row index, so the rows must stay in the order of the overlay ids: jog is the fifth
// row and has id 4, and a row inserted in the middle would shift those after it. There is no range
// check here; the id must have passed ValidId. A row without an animation cannot be started by its
// id, since MakeOverlayNode then returns null.
const TOverlayAnim* OverlayOf(int id) {
  static const TOverlayAnim kNone = {nullptr, 0, {}};
  static const TOverlayAnim kTable[EPSEOVERLAY_ANIM_ID_LAST_ENTRY] = {
      kNone, kNone, kNone, kNone,
      {"jog", kLoop, {}},
      {"spinattack", kOnce, {"neck"}},
      {"spinattack", kOnce, {"neck"}},
      {"spinattackunwind", kOnce, {"neck"}},
      {"spinattackend", kOnce, {"rshoulder", "lshoulder"}},
      {"sprintstart", kOnce, {}},
      {"sprintstart", kOnce, {}},
      {"sprint", kLoop, {}},
      {"jump", kOnce, {}},
      {"jump", kOnce, {}},
      {"jump", kOnce, {}},
      {"fall", kLoop, {}},
      {"land", kOnce, {}},
      {"buttbouncefall", kLoop, {}},
      {"buttbounceland", kOnce, {}},
      {"hit", kOnce, {}},
      {"hitpose", kLoop, {}},
      {"sprintrecoil", kOnce, {}},
      {"growlstanding", kOnce, {}},
      {"rungrowl", kOnce, {"spine"}},
      {"winchflat", kOnce, {}},
      {"winchend", kOnce, {}},
      {"stunrun", kOnce, {}},
      {"runbash", kOnce, {"spine"}},
      {"wakeypunch", kOnce, {}},
      {"tonguelash", kOnce, {}},
      {"noarms", kLoop, {"neck"}},
      {"grappleswing", kLoop, {}},
      {"puffstart", kOnce, {"spine2"}},
      {"puff", kLoop, {"spine2"}},
      {"puffend", kOnce, {"spine2"}},
      {"runlaser", kOnce, {"spine"}},
      {"lasersweepright", kOnce, {"spine"}},
      {"spinattack", kOnce, {}},
      {"spinattack", kOnce, {}},
      {"defeated1", kOnce, {}},
      {"defeated2", kOnce, {}},
      {"defeated3", kOnce, {}},
      {"signfightastart", kOnce, {}},
      {"right", kOnce, {}},
      {"righthold", kLoop, {}},
      {"rightreturn", kOnce, {}},
      {"midhold", kLoop, {}},
      {"left", kOnce, {}},
      {"lefthold", kLoop, {}},
      {"leftreturn", kOnce, {}},
      {"signfightawin", kOnce, {}},
      {"signfightawinb", kOnce, {}},
      {"newsign", kOnce, {}},
      {"netstruggle", kOnce, {}},
      {"ledgegrabhang", kLoopForever, {}},
      {"ledgeonehandidle", kLoopForever, {}},
      {"ledgeshimmyleft", kLoopForever, {}},
      {"ledgeshimmyright", kLoopForever, {}},
      {"ledgegrabflipup", kOnce, {}},
      {"ledgegrabflipupland", kOnce, {}},
      {"ledgefallgrab", kOnce, {}},
      {"ledgefall2handgrab", kOnce, {}},
      {"quicktrip", kOnce, {}},
      {"wakeykick", kOnce, {}},
      {"wakeypunch", kOnce, {}},
      {"wakeyshove", kOnce, {}},
      {"wakeylaser", kOnce, {}},
      {"wakeykickfail", kOnce, {}},
      {"wakeypunchfail", kOnce, {}},
      {"wakeyshovefail", kOnce, {}},
      {"wakeylaserfail", kOnce, {}},
      {"fire", kOnce, {}},
      kNone,  // the custom overlay plays any animation
      {"leverplatform", kOnce, {}},
      {"stomp", kOnce, {}},
      {"hurt", kOnce, {"spine"}},
      {"step_left", kLoop, {}},
      {"step_right", kLoop, {}},
      {"jump_up", kOnce, {}},
      {"charge", kLoop, {}},
      {"boostsprint", kLoop, {}},
      {"attacka", kOnce, {}},
      {"attackb", kOnce, {}},
      {"attackc", kOnce, {}},
      {"runattacka", kOnce, {}},
      {"runattackb", kOnce, {}},
      {"runattackc", kOnce, {}},
      {"aimleft", kOnce, {}},
      {"aimright", kOnce, {}},
      {"shoot", kOnce, {}},
      {"lefthold", kLoop, {}},
      {"righthold", kLoop, {}},
      {"electrified", kOnce, {}},
      {"trainbreathe", kLoop, {}},
      {"trainwalk", kLoop, {}},
      {"rocketshake", kLoop, {}},
      {"trainbreathewinning", kLoop, {}},
      {"trainwalkwinning", kLoop, {}},
      {"trainbreathelosing", kLoop, {}},
      {"trainwalklosing", kLoop, {}},
      {"pullloop", kOnce, {}},
      {"idle1", kOnce, {}},
      {"idle2", kOnce, {}},
      {"idle3", kOnce, {}},
  };
  return &kTable[id];
}

unsigned int Name(const char* animation) { return bkStringCRC(animation, 0); }

/// The move animations of a main character of the control type; returns how many.
int MainCharacterMoveAnims(EPSEMainCharacterControlType type, unsigned int* crc) {
  // Slot order matters, because Update spreads the slots evenly from 0 to 1: standing first, then
  // walk, run and the optional fourth. The caller's array must have room for four entries.
  crc[0] = Name("breathe");
  switch (type) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_SNEAKY_SNEAKY_NIMBREL:
      return 1;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE:
      // The fourth stage gets its full weight only when the sprinting state aims at 1.
      crc[3] = Name(type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE ? "phonebooth_breathe" : "boostsprint");
      crc[1] = Name("walk"), crc[2] = Name("run");
      return 4;
    default:
      crc[1] = Name("walk"), crc[2] = Name("run");
      return 3;
  }
}

void SetBlendAtOnce(_TBAnimTreeNode* node, float weight) {
  // A slot whose animation could not be attached is null and is passed over.
  if (node) baAnimTreeSetNodeBlend(node, weight, 0.0f, -1.0f, BANIMTREEBLEND_NODE);
}

// Only an exact zero is replaced: 0 becomes 0.01, while 0.25 passes unchanged.
float BlendTime(float seconds) { return seconds == 0.0f ? kShortestBlend : seconds; }

// Null stands for no character, no actor resource or an actor of another kind, so callers need one
// test before they look at the actor instance.
CFAnimTreeActorResource* TreeActor(CPropCharacter* character) {
  return character && character->actorResource ? dynamic_cast<CFAnimTreeActorResource*>(character->actorResource) : nullptr;
}

// Missing resident data or a missing manager counts as no cutscene.
bool CutsceneRunning() {
  const CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident && resident->m_pxCutsceneManager &&
         resident->m_pxCutsceneManager->m_cutsceneState != ECUTSCENESTATE_INACTIVE;
}

}  // namespace

// A character without an actor resource is stored as null, which makes Update return at once and
// TreeActor refuse overlays. No nodes are attached here; that is left to the first Update that
// finds the animations loaded.
CPropCharacterAnimSystem::CPropCharacterAnimSystem(CPropCharacter* i_pxCharacter)
    : m_pxCharacter(i_pxCharacter && i_pxCharacter->actorResource ? i_pxCharacter : nullptr) {
  for (int i = 0; i < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; ++i) m_boaOverlayActive[i] = 0, m_paxOverlayAnimTreeNode[i] = nullptr;
}

bool CPropCharacterAnimSystem::ValidId(int id) {
  if (id >= 0 && id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY) return true;
  // The flag is shared by all instances, so a bad id passed every frame is logged once and does
  // not flood the log.
  static bool logged = false;
  if (!logged) bkPrintf("CPropCharacterAnimSystem: overlay id %d is outside the table, refused\n", id);
  logged = true;
  return false;
}

// The id must be in range already. Initialisation stores the state node without setting its active
// flag, so stopping overlays or changing their speed does not reach that node by its id.
_TBAnimTreeNode* CPropCharacterAnimSystem::ActiveNode(int id) const {
  return m_boaOverlayActive[id] ? m_paxOverlayAnimTreeNode[id] : nullptr;
}

int CPropCharacterAnimSystem::Initialise() {
  // A single breathe stage is the default; an asteroid character only swaps the animation, while a
  // main character can have up to four stages.
  unsigned int crc[CHARACTER_ANIM_MAX_MOVE_STAGES] = {Name("breathe")};
  int stages = 1;
  if (CPropMainCharacter* main = dynamic_cast<CPropMainCharacter*>(m_pxCharacter))
    stages = MainCharacterMoveAnims(main->ControlType(), crc);
  else if (dynamic_cast<CPropAsteroidCharacter*>(m_pxCharacter))
    crc[0] = Name("asteroidbreathe");
  return InitialiseAnims(crc, stages);
}

// Update comes here through Initialise on each frame until the result is 1. Both failure returns
// come before any table entry is written, so a later try starts from the same state. The array
// must hold at least as many entries as there are stages.
int CPropCharacterAnimSystem::InitialiseAnims(const unsigned int* i_pnMoveAnimCRC, int i_nMoveAnimStages) {
  m_nMoveAnimStages = i_nMoveAnimStages;
  CFAnimTreeActorResource* actor = TreeActor(m_pxCharacter);
  // The move animations come with the animation set; until it is there the set-up waits.
  if (!actor || !actor->actorInstance || !actor->AnimationSetLoaded()) return 0;
  _TBAnimTreeNode* state = actor->AttachStateNode(nullptr, (int)Name("defaultState"), 0);
  if (!state) return 0;
  m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT] = state;
  for (int k = 0; k < i_nMoveAnimStages; ++k) {
    m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_MOVEANIMS + k] =
        actor->AttachAnimationNode(state, i_pnMoveAnimCRC[k], 1.0f, 0.0f, 0, -1);
    m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_MOVEANIMS + k] = 1;
  }
  // The first stage starts at full weight and the rest at zero, so the weights add up to one
  // before the first blend step.
  SetBlendAtOnce(state, 1.0f);
  for (int k = 0; k < i_nMoveAnimStages; ++k)
    SetBlendAtOnce(m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_MOVEANIMS + k], k ? 0.0f : 1.0f);
  m_boSystemReady = 1;
  m_eChainMode = EOVERLAYANIMCHAIN_NONE;
  return 1;
}

void CPropCharacterAnimSystem::Update() {
  if (!m_pxCharacter) return;
  // A running cutscene only postpones set-up; a system that is already set up goes on blending
  // through it.
  if (!m_boSystemReady && (CutsceneRunning() || !Initialise())) return;
  const int stages = m_nMoveAnimStages;
  // The previous aim and rate are kept when no case sets them. Sprinting with three stages, for
  // instance, continues towards the last aim.
  float aim = m_fBlendMove.m_valueAim, rate = m_fBlendMove.m_speed;
  switch (m_pxCharacter->GetMoveState()) {
    case EPROPCHARACTERMOVESTATE_STANDING:
      aim = stages == 1 ? 1.0f : 0.0f, rate = stages == 4 ? kMoveBlendRateFourStages : kMoveBlendRate;
      break;
    case EPROPCHARACTERMOVESTATE_WALKING:
      if (stages == 3) aim = 0.5f, rate = kMoveBlendRate;
      // One third and two thirds, rounded, are the positions of slots 1 and 2 of four. At 0.333
      // the walk gets a weight of about 0.999 and breathe 0.001.
      if (stages == 4) aim = 0.333f, rate = kMoveBlendRateFourStages;
      break;
    case EPROPCHARACTERMOVESTATE_RUNNING:
      // Below the walk position the blend uses rate 4, and from 0.5 upwards rate 2, so starting
      // from a stand is quicker than going from walk to run.
      if (stages == 3) aim = 1.0f, rate = m_fBlendMove.m_value < 0.5f ? kMoveBlendRate : kMoveBlendRateRunning;
      if (stages == 4) aim = 0.666f, rate = kMoveBlendRateFourStages;
      break;
    case EPROPCHARACTERMOVESTATE_SPRINTING:
      if (stages == 4) aim = 1.0f, rate = kMoveBlendRateFourStages;
      break;
    default:
      break;
  }
  m_fBlendMove.Init(aim, rate);
  m_fBlendMove.Update(CFSystem::deltaTSeconds);
  SetBlendAtOnce(m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT], 1.0f);
  for (int k = 0; k < stages; ++k) {
    // Gives the distance from the blend value to the stage's position, measured in stages. With
    // three stages and a value of 0.75 the distances are 1.5, 0.5 and 0.5, so the weights become
    // 0, 0.5 and 0.5. At most two neighbouring stages are heard at once and their weights add up
    // to one. A single stage gets distance 0, hence full weight, and the division by zero is
    // avoided.
    const float d = stages > 1 ? fabsf(m_fBlendMove.m_value - (float)k / (float)(stages - 1)) * (float)(stages - 1) : 0.0f;
    SetBlendAtOnce(m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_MOVEANIMS + k], d > 1.0f ? 0.0f : 1.0f - d);
  }
}

// Attaches and records the node only. The caller must go on to OverlaySingleAnimFinalise, which
// sets the node's weight, blend-out time and callback.
int CPropCharacterAnimSystem::AttachCustom(unsigned int animCRC, int repeatCount, float crossFade) {
  CFAnimTreeActorResource* actor = TreeActor(m_pxCharacter);
  if (!actor || !actor->actorInstance) return 0;
  // Fetched before the table entry is overwritten below, since that entry is where the old node is
  // recorded.
  _TBAnimTreeNode* replaced = ActiveNode(EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY);
  _TBAnimTreeNode* node = actor->AttachAnimationNode(m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT], animCRC, 1.0f,
                                                     0.0f, CHARACTER_OVERLAY_NODE_FLAGS, repeatCount);
  if (!node) return 0;
  baAnimTreeSetActorNodeBlend(node, actor->actorInstance->rootNodeInstance, 1.0f, BANIMTREEBLEND_NODE);
  m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY] = node;
  // The custom overlay this one replaces fades out as it fades in, and the tree then removes it; left
  // alone, a looping one would play on for ever and hold one of the state node's few children.
  if (replaced && replaced != node)
    baAnimTreeSetNodeBlend(replaced, 0.0f, BlendTime(crossFade), replaced->blend == 0.0f ? 1.0f : -1.0f, BANIMTREEBLEND_NODE);
  return 1;
}

// The node is not entered in the table here; the caller has to store it.
_TBAnimTreeNode* CPropCharacterAnimSystem::MakeOverlayNode(int id) {
  const TOverlayAnim* overlay = OverlayOf(id);
  CFAnimTreeActorResource* actor = TreeActor(m_pxCharacter);
  if (!overlay->animation || !actor || !actor->actorInstance) return nullptr;
  _TBAnimTreeNode* node = actor->AttachAnimationNode(m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_DEFAULT],
                                                     Name(overlay->animation), 1.0f, 0.0f, CHARACTER_OVERLAY_NODE_FLAGS,
                                                     overlay->repeat);
  if (!node) return nullptr;
  const bool limited = overlay->bones[0] != nullptr;
  // An overlay limited to bones starts at weight 0 from the root, and the loop then raises its
  // bones to 1; the root has to come first so that the bones have the last word. With
  // spinattackend only the two shoulders are raised, while a row without bones gets the whole
  // body.
  baAnimTreeSetActorNodeBlend(node, actor->actorInstance->rootNodeInstance, limited ? 0.0f : 1.0f, BANIMTREEBLEND_NODE);
  for (const char* bone : overlay->bones)
    if (bone)
      if (_TBActorNodeInstance* boneInstance = actor->FindNode(Name(bone)))
        baAnimTreeSetActorNodeBlend(node, boneInstance, 1.0f, BANIMTREEBLEND_NODE);
  return node;
}

// A nonzero CRC takes precedence: the id is then ignored and the animation plays once in the
// custom slot. The result is 1 when the overlay was started and 0 when it was refused.
int CPropCharacterAnimSystem::OverlaySingleAnim(int i_eOverlayAnim, float i_fBlendIn, float i_fBlendOut,
                                                unsigned int i_unAnimCRC) {
  if (i_unAnimCRC) {
    if (!AttachCustom(i_unAnimCRC, kOnce, i_fBlendIn)) return 0;
    OverlaySingleAnimFinalise(EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY, i_fBlendIn, i_fBlendOut);
    return 1;
  }
  if (!ValidId(i_eOverlayAnim)) return 0;
  CFAnimTreeActorResource* actor = TreeActor(m_pxCharacter);
  // This is a reference, so the assignments below change the table itself.
  _TBAnimTreeNode*& entry = m_paxOverlayAnimTreeNode[i_eOverlayAnim];
  // A node whose animation went away (its set unloaded) is dropped before the overlay is made again.
  if (actor && actor->actorInstance && entry && entry->type != BANIMTREENODETYPE_UNUSED &&
      (entry->type != BANIMTREENODETYPE_PLAYANIM || !entry->segment)) {
    baAnimTreeRemoveNode(actor->actorInstance, entry);
    entry = nullptr;
    m_boaOverlayActive[i_eOverlayAnim] = 0;
  }
  // A usable node from an earlier start is kept and merely rewound by the finalise step, so
  // restarting an overlay does not attach a second node.
  if (!entry || entry->type == BANIMTREENODETYPE_UNUSED) {
    // The ids before jog belong to the state node and the move animations, which are attached only
    // during set-up.
    if (i_eOverlayAnim < EPSEOVERLAY_ANIM_ID_JOG) return 0;
    _TBAnimTreeNode* node = MakeOverlayNode(i_eOverlayAnim);
    if (!node) return 0;
    entry = node;
  }
  OverlaySingleAnimFinalise(i_eOverlayAnim, i_fBlendIn, i_fBlendOut);
  return 1;
}

// Unlike the CRC route of OverlaySingleAnim, this one lets the caller choose the repeat count, but
// it does not report a failure.
void CPropCharacterAnimSystem::OverlaySingleCustomAnim(unsigned int i_unAnimCRC, float i_fBlendIn, float i_fBlendOut,
                                                       int i_nRepeatCount) {
  if (!i_unAnimCRC || !AttachCustom(i_unAnimCRC, i_nRepeatCount, i_fBlendIn)) return;
  OverlaySingleAnimFinalise(EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY, i_fBlendIn, i_fBlendOut);
}

void CPropCharacterAnimSystem::OverlaySingleAnimFinalise(int i_eOverlayAnim, float i_fBlendIn, float i_fBlendOut) {
  if (!ValidId(i_eOverlayAnim)) return;
  _TBAnimTreeNode* node = m_paxOverlayAnimTreeNode[i_eOverlayAnim];
  if (!node) return;
  // A restart of an overlay at full weight fades it in again.
  baAnimTreeSetNodeBlend(node, 1.0f, i_fBlendIn, node->blend == 1.0f ? 0.0f : -1.0f, BANIMTREEBLEND_NODE);
  baAnimTreeSetNodeBlendOutTime(node, BlendTime(i_fBlendOut));
  // A reused node may be part of the way through or at its end, so it is put back to the start.
  baAnimTreeSetNodeAnimPosition(node, 0.0f, 0);
  // The callback receives the character, not this object, and looks the system up from it. After
  // PreShutdown has cleared the character's pointer, a late call finds null and does nothing.
  baAnimTreeSetNodeCallback(node, AnimTreeCharacterCallBack, m_pxCharacter, CHARACTER_OVERLAY_CALLBACK_REASONS);
  m_boaOverlayActive[i_eOverlayAnim] = 1;
  // Starting an overlay cancels a pending chain, so OverlayChainSingleAnim has to be called after
  // its source overlay has been started.
  m_eChainMode = EOVERLAYANIMCHAIN_NONE;
  // A node belongs to one id only.
  for (int id = EPSEOVERLAY_ANIM_ID_FIRST_OVERLAY; id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; ++id)
    if (id != i_eOverlayAnim && m_paxOverlayAnimTreeNode[id] == node) m_paxOverlayAnimTreeNode[id] = nullptr, m_boaOverlayActive[id] = 0;
}

// Only records the request; the callback starts the overlay when the source blends out or
// finishes. There is room for one pending chain, so a new request replaces the old one. The source
// must be active already, and a request that fails a test leaves the earlier chain in place.
void CPropCharacterAnimSystem::OverlayChainSingleAnim(int i_eChainMode, int i_eChainOverlayAnim, int i_eSourceOverlayAnim,
                                                      float i_fBlendIn, float i_fBlendOut) {
  if (i_eChainMode != EOVERLAYANIMCHAIN_ONBLENDOUT && i_eChainMode != EOVERLAYANIMCHAIN_ONFINISH) return;
  if (!ValidId(i_eSourceOverlayAnim) || !ValidId(i_eChainOverlayAnim) || !m_boaOverlayActive[i_eSourceOverlayAnim]) return;
  m_eChainMode = i_eChainMode;
  m_eChainAnim = i_eChainOverlayAnim;
  m_eSourceOverlayAnim = i_eSourceOverlayAnim;
  m_fChainBlendIn = i_fBlendIn, m_fChainBlendOut = i_fBlendOut;
}

// Begins a fade and nothing more: the node stays in the tables until the callback sees it reach
// zero.
void CPropCharacterAnimSystem::StopOverlayAnim(int i_eOverlayAnim, float i_fBlendOutTime) {
  if (!ValidId(i_eOverlayAnim)) return;
  _TBAnimTreeNode* node = ActiveNode(i_eOverlayAnim);
  if (!node) return;
  // A node already at weight 0 is faded from 1, so that there is still a fade to complete.
  baAnimTreeSetNodeBlend(node, 0.0f, BlendTime(i_fBlendOutTime), node->blend == 0.0f ? 1.0f : -1.0f, BANIMTREEBLEND_NODE);
  // This drops the pending chain even when its source is a different overlay.
  m_eChainMode = EOVERLAYANIMCHAIN_NONE;
}

// Move animations are not touched, because the loop begins at the first overlay. If another active
// overlay is stopped, a chain waiting on the ignored one is lost too.
void CPropCharacterAnimSystem::StopAllOverlayAnims(float i_fBlendOutTime, int i_eIgnoreAnim) {
  for (int id = EPSEOVERLAY_ANIM_ID_FIRST_OVERLAY; id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; ++id)
    if (id != i_eIgnoreAnim) StopOverlayAnim(id, i_fBlendOutTime);
}

int CPropCharacterAnimSystem::GetOverlayAnim(_TBAnimTreeNode* i_pxAnimNode) const {
  // The null test keeps a null argument from matching an empty slot.
  for (int id = 0; id < EPSEOVERLAY_ANIM_ID_LAST_ENTRY; ++id)
    if (i_pxAnimNode && m_paxOverlayAnimTreeNode[id] == i_pxAnimNode) return id;
  return EPSEOVERLAY_ANIM_ID_ERROR;
}

float CPropCharacterAnimSystem::GetOverlayAnimFrame(int i_eOverlayAnim, int boTime) const {
  if (!ValidId(i_eOverlayAnim)) return 0.0f;
  _TBAnimTreeNode* node = m_paxOverlayAnimTreeNode[i_eOverlayAnim];
  if (!node) return 0.0f;
  // With boTime set the result is the position as a fraction, capped at 1; otherwise it is a frame
  // number counted from the segment's start.
  if (boTime) return node->t > 1.0f ? 1.0f : node->t;
  // The state node and nodes without a segment have no frames, and zero ticks per frame would
  // divide by zero.
  if (node->type != BANIMTREENODETYPE_PLAYANIM || !node->segment || !node->segment->ticksPerFrame) return 0.0f;
  // A converted position of 480 with a start of 160 and 160 ticks per frame gives frame 2.
  return (float)(baAnimSegmentDeltaToFrame(node->segment, node->t) - node->segment->startFrame) /
         (float)node->segment->ticksPerFrame;
}

void CPropCharacterAnimSystem::SetAnimationSpeed(int i_eAnim, float i_fSpeedFactor) {
  if (!ValidId(i_eAnim)) return;
  if (_TBAnimTreeNode* node = ActiveNode(i_eAnim)) baAnimTreeSetNodeAnimSpeed(node, i_fSpeedFactor);
}

void CPropCharacterAnimSystem::SetAnimationFrame(int i_eAnim, float i_fAnimationFrame, int boUseTime) {
  if (!ValidId(i_eAnim)) return;
  if (_TBAnimTreeNode* node = m_paxOverlayAnimTreeNode[i_eAnim])
    baAnimTreeSetNodeAnimPosition(node, i_fAnimationFrame, (unsigned char)boUseTime);
}

// Asks the actor instead of the overlay tables, so the answer does not depend on the active flags
// and the actor need not be an anim-tree one.
int CPropCharacterAnimSystem::IsOverlayAnimCRCPlaying(unsigned int i_unAnimCRC) const {
  if (!i_unAnimCRC || !m_pxCharacter || !m_pxCharacter->actorResource) return 0;
  CFBaseAnimActorResource* actor = dynamic_cast<CFBaseAnimActorResource*>(m_pxCharacter->actorResource);
  return actor ? actor->IsAnimPlaying(i_unAnimCRC) : 0;
}

// Clears the records only; the node is still in the tree, and the callback flags it for removal
// afterwards. A custom overlay that has been replaced is no longer in the table, so nothing is
// changed for it.
void CPropCharacterAnimSystem::ForgetNode(_TBAnimTreeNode* node) {
  const int id = GetOverlayAnim(node);
  if (id >= 0) m_paxOverlayAnimTreeNode[id] = nullptr, m_boaOverlayActive[id] = 0;
}

int CPropCharacterAnimSystem::AnimTreeCharacterCallBack(int i_eReasonCode, _TBActorInstance*, _TBAnimTreeNode* i_pxAnimNode,
                                                        void* i_pxParameters) {
  CPropCharacter* character = static_cast<CPropCharacter*>(i_pxParameters);
  CPropCharacterAnimSystem* anims = character ? character->m_pxCharacterAnimSystem : nullptr;
  if (!anims || !i_pxAnimNode) return 0;
  // The source id is range-checked before it is used as an index, and the node is compared so that
  // only the overlay being waited on can set off the chain.
  const bool isSource = anims->m_eSourceOverlayAnim >= 0 && anims->m_eSourceOverlayAnim < EPSEOVERLAY_ANIM_ID_LAST_ENTRY &&
                        anims->m_paxOverlayAnimTreeNode[anims->m_eSourceOverlayAnim] == i_pxAnimNode;
  switch (i_eReasonCode) {
    case BANIMTREEREASON_TYPECHANGED:
      if (anims->m_eChainMode == EOVERLAYANIMCHAIN_ONBLENDOUT && isSource) {
        // Cleared before the next overlay is started, so that a callback raised during that start
        // cannot set off the same chain again.
        anims->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
        anims->OverlaySingleAnim(anims->m_eChainAnim, anims->m_fChainBlendIn, anims->m_fChainBlendOut, 0);
        anims->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
      }
      break;
    case BANIMTREEREASON_COMPLETE:
      if (anims->m_eChainMode == EOVERLAYANIMCHAIN_ONFINISH && isSource) {
        anims->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
        // The source has played to its end, so the next overlay comes in with no blend time; the
        // stored blend-in time is used only for a chain on blend-out.
        anims->OverlaySingleAnim(anims->m_eChainAnim, 0.0f, anims->m_fChainBlendOut, 0);
        anims->m_eChainMode = EOVERLAYANIMCHAIN_NONE;
      }
      break;
    case BANIMTREEREASON_BLENDTARGETREACHED:
      // Both values must be zero: a node that has just reached full weight, or one at zero that is
      // on its way up again, has to stay.
      if (i_pxAnimNode->blend == 0.0f && i_pxAnimNode->blendTarget == 0.0f) {
        anims->ForgetNode(i_pxAnimNode);
        i_pxAnimNode->flags |= BANIMTREEFLAG_AUTOREMOVE;
      }
      break;
    case BANIMTREEREASON_PREUPDATE:
      // Looks one step ahead: a weight of 0.05 with a change of -0.06 would end at -0.01, so the
      // node is given up before this update instead of after it. The target test spares nodes that
      // are fading in.
      if (i_pxAnimNode->blend + i_pxAnimNode->blendDelta <= 0.0f && i_pxAnimNode->blendTarget == 0.0f) {
        anims->ForgetNode(i_pxAnimNode);
        i_pxAnimNode->flags |= BANIMTREEFLAG_AUTOREMOVE;
      }
      break;
    default:
      break;
  }
  return 0;
}

// The animation layer of a character whose actor plays through an animation tree: its locomotion
// (one to four move animations under the "defaultState" state node, cross-faded every frame from the
// character's move state) and its overlays, one-shot or looping animations named by id, laid over
// the whole body or from named bones with blend-in and blend-out times, optionally chained so that
// one starts when another ends.
#pragma once
#include "Game/CHomerLinear.h"
#include "Props/CCharacterExpression.h"

class CPropCharacter;
struct _TBActorInstance;
struct _TBAnimTreeNode;

enum EPSEOverlayAnimID : int {
  EPSEOVERLAY_ANIM_ID_NONE = -2,
  EPSEOVERLAY_ANIM_ID_ERROR = -1,
  EPSEOVERLAY_ANIM_ID_DEFAULT = 0,
  EPSEOVERLAY_ANIM_ID_MOVEANIMS = 1,
  EPSEOVERLAY_ANIM_ID_BREATHE = 1,
  EPSEOVERLAY_ANIM_ID_WALK = 2,
  EPSEOVERLAY_ANIM_ID_RUN = 3,
  EPSEOVERLAY_ANIM_ID_JOG = 4,
  EPSEOVERLAY_ANIM_ID_FIRST_OVERLAY = 5,
  EPSEOVERLAY_ANIM_ID_ATTACK = 5,
  EPSEOVERLAY_ANIM_ID_ATTACK2,
  EPSEOVERLAY_ANIM_ID_ATTACK_REVERSE,
  EPSEOVERLAY_ANIM_ID_ATTACK_RETURN,
  EPSEOVERLAY_ANIM_ID_SPRINT_START,
  EPSEOVERLAY_ANIM_ID_SPRINT_START2,
  EPSEOVERLAY_ANIM_ID_SPRINT_RUN,
  EPSEOVERLAY_ANIM_ID_JUMP_START,
  EPSEOVERLAY_ANIM_ID_JUMP_START2,
  EPSEOVERLAY_ANIM_ID_DOUBLEJUMP_START,
  EPSEOVERLAY_ANIM_ID_JUMP_FALL,
  EPSEOVERLAY_ANIM_ID_JUMP_LAND,
  EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_FALL,
  EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_LAND,
  EPSEOVERLAY_ANIM_ID_HIT,
  EPSEOVERLAY_ANIM_ID_HITPOSE,
  EPSEOVERLAY_ANIM_ID_SPRINT_HIT,
  EPSEOVERLAY_ANIM_ID_STAND_GROWL,
  EPSEOVERLAY_ANIM_ID_RUN_GROWL,
  EPSEOVERLAY_ANIM_ID_WALK_OPERATE,
  EPSEOVERLAY_ANIM_ID_WINCH_END,
  EPSEOVERLAY_ANIM_ID_STUN_RUN,
  EPSEOVERLAY_ANIM_ID_PUNCH,
  EPSEOVERLAY_ANIM_ID_IDLEPUNCH,
  EPSEOVERLAY_ANIM_ID_TONGUELASH,
  EPSEOVERLAY_ANIM_ID_NOARMS,
  EPSEOVERLAY_ANIM_ID_GRAPPLE_SWING,
  EPSEOVERLAY_ANIM_ID_PUFFSTART,
  EPSEOVERLAY_ANIM_ID_PUFF,
  EPSEOVERLAY_ANIM_ID_PUFFEND,
  EPSEOVERLAY_ANIM_ID_MOVELAZER,
  EPSEOVERLAY_ANIM_ID_IDLELAZER,
  EPSEOVERLAY_ANIM_ID_TOBBO_SPINATTACK,
  EPSEOVERLAY_ANIM_ID_TOBBO_SPINATTACK2,
  EPSEOVERLAY_ANIM_ID_DEATH_1,
  EPSEOVERLAY_ANIM_ID_DEATH_2,
  EPSEOVERLAY_ANIM_ID_DEATH_3,
  EPSEOVERLAY_ANIM_ID_SIGNSTART,
  EPSEOVERLAY_ANIM_ID_SIGNRIGHT,
  EPSEOVERLAY_ANIM_ID_SIGNRIGHT_HOLD,
  EPSEOVERLAY_ANIM_ID_SIGNRIGHT_RETURN,
  EPSEOVERLAY_ANIM_ID_SIGNMID,
  EPSEOVERLAY_ANIM_ID_SIGNLEFT,
  EPSEOVERLAY_ANIM_ID_SIGNLEFT_HOLD,
  EPSEOVERLAY_ANIM_ID_SIGNLEFT_RETURN,
  EPSEOVERLAY_ANIM_ID_SIGNWIN,
  EPSEOVERLAY_ANIM_ID_SIGNWIN_ALT,
  EPSEOVERLAY_ANIM_ID_NEW_SIGN,
  EPSEOVERLAY_ANIM_ID_NET_STRUGGLE,
  EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_2_HAND,
  EPSEOVERLAY_ANIM_ID_LEDGE_GRAB_HANG_1_HAND,
  EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYLEFT,
  EPSEOVERLAY_ANIM_ID_LEDGE_SHIMMYRIGHT,
  EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUP,
  EPSEOVERLAY_ANIM_ID_LEDGE_FLIPUPLAND,
  EPSEOVERLAY_ANIM_ID_LEDGEDROP_1_HAND,
  EPSEOVERLAY_ANIM_ID_LEDGEDROP_2_HAND,
  EPSEOVERLAY_ANIM_ID_TRIP,
  EPSEOVERLAY_ANIM_ID_WAKEY_KICK,
  EPSEOVERLAY_ANIM_ID_WAKEY_PUNCH,
  EPSEOVERLAY_ANIM_ID_WAKEY_SHOVE,
  EPSEOVERLAY_ANIM_ID_WAKEY_LASER,
  EPSEOVERLAY_ANIM_ID_WAKEY_KICK_FAIL,
  EPSEOVERLAY_ANIM_ID_WAKEY_PUNCH_FAIL,
  EPSEOVERLAY_ANIM_ID_WAKEY_SHOVE_FAIL,
  EPSEOVERLAY_ANIM_ID_WAKEY_LASER_FAIL,
  EPSEOVERLAY_ANIM_ID_NIMBREL_ICERAY_SHOOT,
  EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY,
  EPSEOVERLAY_ANIM_ID_LEVER_PLATFORM,
  EPSEOVERLAY_ANIM_ID_STOMP,
  EPSEOVERLAY_ANIM_ID_HURT,
  EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_LEFT,
  EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_WALK_RIGHT,
  EPSEOVERLAY_ANIM_ID_NIMBREL_SNEAKY_JUMP,
  EPSEOVERLAY_ANIM_ID_CHARGE,
  EPSEOVERLAY_ANIM_ID_BOOSTSPRINT,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKA,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKB,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_ATTACKC,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKA,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKB,
  EPSEOVERLAY_ANIM_ID_HITCOMBO_RUNATTACKC,
  EPSEOVERLAY_ANIM_ID_ASTEROID_AIMLEFT,
  EPSEOVERLAY_ANIM_ID_ASTEROID_AIMRIGHT,
  EPSEOVERLAY_ANIM_ID_ASTEROID_SHOOT,
  EPSEOVERLAY_ANIM_ID_JUNK_QUILL_LEFTHOLD,
  EPSEOVERLAY_ANIM_ID_JUNK_QUILL_RIGHTHOLD,
  EPSEOVERLAY_ANIM_ID_ELECTRIFIED,
  EPSEOVERLAY_ANIM_ID_TRAIN_BREATHE,
  EPSEOVERLAY_ANIM_ID_TRAIN_PUSH,
  EPSEOVERLAY_ANIM_ID_ROCKET_SHAKE,
  EPSEOVERLAY_ANIM_ID_TRAIN_BREAHE_WIN,
  EPSEOVERLAY_ANIM_ID_TRAIN_PUSH_WIN,
  EPSEOVERLAY_ANIM_ID_TRAIN_BREAHE_LOOSE,
  EPSEOVERLAY_ANIM_ID_TRAIN_PUSH_LOOSE,
  EPSEOVERLAY_ANIM_ID_PULL_TAB,
  EPSEOVERLAY_ANIM_ID_IDLE1,
  EPSEOVERLAY_ANIM_ID_IDLE2,
  EPSEOVERLAY_ANIM_ID_IDLE3,
  EPSEOVERLAY_ANIM_ID_LAST_ENTRY,
  EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES = 109,
};
static_assert(EPSEOVERLAY_ANIM_ID_HURT == 75 && EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY == 72 &&
                  EPSEOVERLAY_ANIM_ID_PULL_TAB == 100 && EPSEOVERLAY_ANIM_ID_LAST_ENTRY == 104,
              "overlay ids");

enum EOverlayAnimChainMode : int {
  EOVERLAYANIMCHAIN_NONE = 0,
  EOVERLAYANIMCHAIN_ONBLENDOUT = 1,
  EOVERLAYANIMCHAIN_ONFINISH = 2,
  EOVERLAYANIMCHAIN_NOOF = 3,
};

/// The most move animations a character has.
#define CHARACTER_ANIM_MAX_MOVE_STAGES 4
/// The flags of every overlay node (it lies over the locomotion).
#define CHARACTER_OVERLAY_NODE_FLAGS 0x80
/// The tree reasons an overlay node reports: complete, pre-update, blend target reached, type changed.
#define CHARACTER_OVERLAY_CALLBACK_REASONS 0xD1

class CPropCharacterAnimSystem {
 public:
  explicit CPropCharacterAnimSystem(CPropCharacter* i_pxCharacter);
  virtual ~CPropCharacterAnimSystem() {}

  /// Picks the character's move animations and attaches them; 0 while its actor is not there.
  int Initialise();
  /// Attaches the "defaultState" node and one looping node per move animation under it (the first at
  /// full weight); 0 without a character, an animation-tree actor or its instance.
  int InitialiseAnims(const unsigned int* i_pnMoveAnimCRC, int i_nMoveAnimStages);
  /// Retries the set-up until ready (not during a cutscene), then cross-fades the move animations.
  void Update();
  /// Starts an overlay; 1 when started. A non-zero CRC plays that animation once as the custom
  /// overlay whatever the id. An id outside the table is refused (0, logged once).
  int OverlaySingleAnim(int i_eOverlayAnim, float i_fBlendIn, float i_fBlendOut, unsigned int i_unAnimCRC);
  /// Plays any animation as the custom overlay with the repeat count; nothing for CRC 0.
  void OverlaySingleCustomAnim(unsigned int i_unAnimCRC, float i_fBlendIn, float i_fBlendOut, int i_nRepeatCount);
  /// The common start of an overlay whose node exists.
  void OverlaySingleAnimFinalise(int i_eOverlayAnim, float i_fBlendIn, float i_fBlendOut);
  /// Arms the one chain: when the source ends (mode ONBLENDOUT or ONFINISH) the chained overlay starts.
  /// Ignored for another mode or an inactive source.
  void OverlayChainSingleAnim(int i_eChainMode, int i_eChainOverlayAnim, int i_eSourceOverlayAnim, float i_fBlendIn,
                              float i_fBlendOut);
  void StopOverlayAnim(int i_eOverlayAnim, float i_fBlendOutTime);
  /// Stops every overlay (ids from the first overlay on) but the one kept.
  void StopAllOverlayAnims(float i_fBlendOutTime, int i_eIgnoreAnim = EPSEOVERLAY_ANIM_ID_NONE);
  /// The id whose entry holds the node (lowest first), or -1.
  int GetOverlayAnim(_TBAnimTreeNode* i_pxAnimNode) const;
  /// The overlay's position: a fraction (capped at 1) with boTime, else its frame in the segment.
  float GetOverlayAnimFrame(int i_eOverlayAnim, int boTime) const;
  void SetAnimationSpeed(int i_eAnim, float i_fSpeedFactor);
  void SetAnimationFrame(int i_eAnim, float i_fAnimationFrame, int boUseTime);
  int IsOverlayAnimCRCPlaying(unsigned int i_unAnimCRC) const;
  /// The tree callback of every overlay node; the context is the character.
  static int AnimTreeCharacterCallBack(int i_eReasonCode, _TBActorInstance* i_pxActorInstance, _TBAnimTreeNode* i_pxAnimNode,
                                       void* i_pxParameters);

  CPropCharacter* m_pxCharacter;
  int m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_LAST_ENTRY];
  _TBAnimTreeNode* m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_LAST_ENTRY];
  EEyeShape m_nNextEyeShape = EEYESHAPE_NOOF, m_nDefaultEyeShape = EEYESHAPE_NOOF;
  EMouthShape m_nNextMouthShape = EMOUTHSHAPE_NOOF, m_nDefaultMouthShape = EMOUTHSHAPE_NOOF;
  CHomerLinear m_fBlendMove = {0.0f, 0.0f, 0.0f};
  int m_nMoveAnimStages = 0;
  float m_fBlendAttackIn = 0.2f, m_fBlendAttackOut = 0.2f;
  int m_boSystemReady = 0;
  int m_boBlink = 1;
  int m_eChainAnim = EPSEOVERLAY_ANIM_ID_ATTACK;
  int m_eSourceOverlayAnim = EPSEOVERLAY_ANIM_ID_ATTACK;
  int m_eChainMode = EOVERLAYANIMCHAIN_NONE;
  float m_fChainBlendIn = 0.0f, m_fChainBlendOut = 0.0f;

 private:
  /// The id is an entry of the tables; else logged (once) and refused.
  static bool ValidId(int id);
  /// The tree node of the id when it is active and has one.
  _TBAnimTreeNode* ActiveNode(int id) const;
  /// Clears every entry holding the node (the tree frees it).
  void ForgetNode(_TBAnimTreeNode* node);
  /// Attaches the custom overlay playing the animation with the repeat count, the one it replaces
  /// fading out over the cross-fade; 0 when it cannot (the one playing then plays on).
  int AttachCustom(unsigned int animCRC, int repeatCount, float crossFade);
  /// The node of a table overlay, made with its bone weights; NULL when it cannot be made.
  _TBAnimTreeNode* MakeOverlayNode(int id);
};

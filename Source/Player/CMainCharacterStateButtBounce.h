// The ground pound: from the air the character stops and hangs for a short lead-up, drops straight
// down with its own acceleration up to a speed cap, and on touching down sets off the landing burst
// (camera wobble, screen wibble, leaf and wind blast, the shockwave effect and a growing shockwave
// volume that hits every prop it reaches) before it goes back to the Move state. Coming down on top
// of an enemy hits it and bounces the character into the Jump state.
#pragma once
#include "CMainCharacterState.h"
#include "Effects/CWibbleEffect.h"

struct _TBBody;
struct _TBSimulation;
struct _TBSimulationContact;

enum EButtBounceSubstate {
  EBUTTBOUNCESUBSTATE_LEADUP = 0,
  EBUTTBOUNCESUBSTATE_DROP = 1,
  EBUTTBOUNCESUBSTATE_LAND = 2,
};


/// Seconds the shockwave grows for, its final radius and how far above the ground it starts.
inline constexpr float BUTTBOUNCE_SHOCKWAVE_EFFECT_LIFETIME = 0.25f;
inline constexpr float BUTTBOUNCE_SHOCKWAVE_EFFECT_FINAL_RADIUS = 225.0f;
inline constexpr float BUTTBOUNCE_SHOCKWAVE_EFFECT_OFFSET = 10.0f;
/// The screen wibble of a landing, in sixtieths.
inline constexpr float BUTTBOUNCE_WIBBLE_DURATION = 20.0f;
inline constexpr float BUTTBOUNCE_WIBBLE_TRANSITION_IN = 0.0f;
inline constexpr float BUTTBOUNCE_WIBBLE_TRANSITION_OUT = 20.0f;
/// The body flag held through the lead-up (the Jump state skips its airborne logic while it is set).
inline constexpr unsigned int BUTTBOUNCE_LEADUP_BODY_FLAG = 0x100;

class CMainCharacterStateButtBounce : public CMainCharacterState {
 public:
  CMainCharacterStateButtBounce();
  ~CMainCharacterStateButtBounce() override {}
  void Update() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// The landing burst; once a move, whoever reports the landing first.
  void Land();
  /// The contact callback installed while the state is current: a landing on a prop from above hits
  /// it and lands; an enemy landed on bounces the character into Jump (0 then, else 1).
  static int ButtBounceContactCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                       _TBSimulationContact* i_pxContact, int i_nContacts);

  CWibbleEffectData m_xWibbleData;
  EButtBounceSubstate m_eButtBounceSubstate;
  float m_fLandingStateTime60ths;

 private:
  /// The landing's sixtieths so far grow the shockwave volume and hit what it reaches.
  void UpdateShockwave(float i_fSinceLanding60ths);
  /// The aux model shown in the character's place (1) or put away with the character back (0).
  void ShowAuxModel(int i_boShow);
};

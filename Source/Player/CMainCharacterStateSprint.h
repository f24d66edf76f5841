// The charge: while the sprint button is held the character plays a charge-up in place with its
// helmet on, then runs at double speed on a turning circle, hitting everything it touches. Running
// head-first into a wall or into an enemy stops it with a recoil into the Hit state; letting the
// button go returns to Move.
#pragma once
#include "CMainCharacterState.h"

class CFSoundResource;
struct _TBBody;
struct _TBSimulation;
struct _TBSimulationContact;

enum ESprintSubstate {
  ESPRINTSUBSTATE_CHARGE = 0,
  ESPRINTSUBSTATE_SPRINT = 1,
};


class CMainCharacterStateSprint : public CMainCharacterState {
 public:
  CMainCharacterStateSprint() {}
  ~CMainCharacterStateSprint() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// The contact callback installed while the state is current: what the character touches is hit;
  /// an enemy or a head-first contact stops a running sprint. Always 1.
  static int SprintContactCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                                   _TBSimulationContact* i_pxContact, int i_nContacts);

  int m_bStartAnim = 0;
  ESprintSubstate m_eSprintSubstate = ESPRINTSUBSTATE_CHARGE;
  CFSoundResource* m_pxSprintSound = nullptr;

 private:
  /// The running stops on that impact point: recoil, the Hit state, the hit effect, the wobble.
  static void Stop(CPropMainCharacter* i_pxCharacter, float* i_vImpactPoint);
};

// The smart door: an animated door standing in a portal between two rooms. It opens by itself when the
// main character comes near it, or when the line from the camera to the main character passes near
// it, but only while the sectors on both sides of its portal are loaded, and closes otherwise. Scripts
// lock and unlock it and force it open or closed. While it is shut its portal is opaque. Two effect
// subtrees show whether it is locked.
#pragma once
#include "Props/CPropGameObject.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_SmartDoor.h"

class CFSoundResource;

enum EDoorState {
  EDOORSTATE_OPEN = 0,
  EDOORSTATE_CLOSE = 1,
  EDOORSTATE_LOCKED = 2,
  EDOORSTATE_NOOF = 3,
};

enum EDoorForceState {
  EDOORFORCESTATE_NONE = 0,
  EDOORFORCESTATE_FORCEOPEN = 1,
  EDOORFORCESTATE_FORCECLOSE = 2,
  EDOORFORCESTATE_FORCERELEASE = 3,  // not used
  EDOORFORCESTATE_NOOF = 4,
};

enum EDoorSoundState {
  EDOORSOUNDSTATE_OPENDOOR = 0,
  EDOORSOUNDSTATE_CLOSEDOOR = 1,
  EDOORSOUNDSTATE_NOOF = 2,
};

class CPropSmartDoor : public CPropGameObject {
 public:
  CPropSmartDoor();
  /// The game object's; in the last pass the lock and its effects, and the four sounds.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The game object's frame, then the door's wanted state and the animation that leads to it.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// Refuses (0, logged) a record cut short or holding a state out of range.
  int UserFunction2(void* i_pParms) override;
  EPropBaseType GetType() override;

  void SetLock(int boLock);
  void ForceOpen();
  void ForceClosed();
  void ForceRelease();
  /// The start animation once, then the loop; 1 when the loop started.
  int PlayAnimation(unsigned int un32StartAnimCRC, unsigned int un32LoopAnimCRC);
  /// 1 while "open", "close", "lock" or "unlock" plays.
  int IsAnimBusy();
  /// 1 when the door is shut (its closed, locking, locked or unlocking animation plays).
  int DoorClose();
  /// 1 without a portal; 0 for a portal that did not resolve or whose rooms are not both loaded.
  /// Sets the portal's transparency from whether the door is shut.
  int ArePortalsLoaded();
  void PlaySound(EDoorSoundState eSound);

  EDoorState m_eState;
  int m_boLocked;
  int m_boPreviouslyLocked;
  EDoorForceState m_eForceState;
  unsigned int m_nDoorClosingSoundCRC, m_nDoorClosedSoundCRC, m_nDoorOpeningSoundCRC, m_nDoorOpenedSoundCRC;
  int m_boHasSetup;
  CFSoundResource* m_pxDoorSound;

 private:
  CECSmartDoor* Info() const;
  /// The lock effects shown as the lock says.
  void ShowLockEffects(int boLock);
  /// Whether main character 0, or the line from the camera to it, passes within openRange.
  int PlayerNear();
  void StartDoorSound(unsigned int i_unSoundCRC);
};

/// A reference point that can draw a door for a sector that is not drawn this frame.
class CSmartDoorHelper : public CFWorldNodeRefPoint {
 public:
  CSmartDoorHelper();
  void Render_Background(TFRoomViewInfo* roomView) override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CPropSmartDoor* m_pxDoor;

 private:
  /// The door when it has one whose sector was not found visible this frame.
  CPropSmartDoor* DoorToDraw() const;
};


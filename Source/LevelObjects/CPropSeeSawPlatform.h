// The see-saw platform, one of a pair: while a character stands on it, it sinks and its partner rises
// by as much; a quarter of a second after the character has left it, both return to their starting
// heights. A see-saw without a partner does not tip: it stays a plain platform.
#pragma once
#include "CPropPlatform.h"
#include "qexp_SeeSawPlatform.h"

enum ESeeSawPlatformStates {
  SEESAW_PLATFORM_IN_CONTACT = 0,
  SEESAW_PARTNER_IN_CONTACT = 1,
  SEESAW_CORRECTING = 2,
  SEESAW_IDLE = 3,
  SEESAW_NOOF_ENTRIES = 4,
};

/// Seconds off a see-saw (summed since the last landing) after which it lets go.
extern const float SEESAW_RELEASE_TIME;
/// How near its start height a returning see-saw comes before it is put there.
extern const float SEESAW_SETTLE_DISTANCE;

class CPropSeeSawPlatform : public CPropPlatform {
 public:
  CPropSeeSawPlatform();
  /// First pass: the range and speeds; last pass: the start, idle, and the partner.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The base test, keeping the pair's states.
  int CheckContactWithBody(_TBBody* i_pxBody, CFTransform* i_pxTransform) override;
  /// The moving transform's velocity.
  void GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) override;
  virtual int TempFlyingNodeReset(void*);

  void ResetPlatform() { m_boInContact = 0; }
  /// The state stored and the transform's velocity zeroed.
  void ChangeState(ESeeSawPlatformStates i_eState);

  int m_boInContact;
  float m_fOffsetPercent;
  float m_fTimeOutOfContact;
  ESeeSawPlatformStates m_eSeeSawStates;
  TBVector m_vStartPosition;
  float m_fMovementRange;
  float m_fMovementSpeed;
  float m_fCorrectionSpeed;
  CPropSeeSawPlatform* m_pxPartner;
};

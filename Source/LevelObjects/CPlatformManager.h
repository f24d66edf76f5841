// The game-wide register of active platforms: an intrusive list in registration order that the main
// character asks once per movement update whether its body stands on one of them. It never owns the
// platforms; a platform leaves the list when it is deactivated or destroyed.
#pragma once
#include "Game/Util_CList.h"
#include "bMaths/mathsTypes.h"

class CPropPlatform;
class CFTransform;
struct _TBBody;

/// The contact record the manager fills for its caller.
struct CPlatformData {
  TBVector vPosition;
  TBVector vVelocity;  // world units per sixtieth of a second
  TBQuaternion qOrientation;
  CPropPlatform* pxPlatform;
  _TBBody* pxBody;
  CFTransform* pxNodeTransform;
};

class CPlatformManager {
 public:
  CPlatformManager();
  virtual ~CPlatformManager();

  /// Links the platform at the tail (moving it there when already linked); 0 for none, else 1.
  int RegisterPlatform(CPropPlatform* i_pxPlatform);
  /// Unlinks the platform; 0 for none, else 1.
  int UnRegisterPlatform(CPropPlatform* i_pxPlatform);
  /// 1 when the body is on a registered platform: the first in the list that counts is the one
  /// reported, initialised on a new contact and, when asked, given the contact; 0 otherwise (and for
  /// a null body).
  int InContactWithPlatform(_TBBody* i_pxBody, CFTransform* i_pxNodeTransform, CPlatformData* o_xPlatformData,
                            int i_boPreviouslyInContact, int i_boApplyContactIfOnPlatform, int i_boGetPlatformData);
  /// Hands the record's body and transform to its platform's contact; a null record does nothing.
  void ApplyContactToPlatform(CPlatformData const* i_pxData);
  /// The platform's position, velocity and orientation change into the record.
  void CalculatePlatformMovementData(CPropPlatform* i_pxPlatform, _TBBody* i_pxBody, CFTransform* i_pxNodeTransform,
                                     CPlatformData* o_xPlatformData);

  Util_CList m_axActivePlatforms;
};

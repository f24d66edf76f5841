// The platform base: a game object that characters stand on. It switches itself on and off and
// registers the active state with the game-wide platform manager, tests a body for contact (by range
// and by the face touched), hands its riders a velocity and an orientation change, tilts under the
// weight of its riders, hides and shows with its attachments, plays its starting, looping and stopping
// sounds, runs its completion action when a moving kind ends its run, and keeps its record in the
// level snapshot. The moving kinds write their motion into the moving transform; the post-update
// turns it into the body's velocity.
#pragma once
#include "qexp_Platform.h"
#include "Game/Util_CList.h"
#include "Props/CPropGameObject.h"

class CPlatformManager;
class CFSoundResource;
class CFTransform;
struct _TBBody;
struct _TBSimulationContact;

/// sin 10 degrees: the least vertical part of a contact normal that counts as the top or the bottom.
extern const float PLATFORM_CONTACT_NORMAL_MIN;

enum EPSEPlatformState {
  EPSEPLATFORM_STATE_STOPPED = 0,
  EPSEPLATFORM_STATE_RUNNING = 1,
  EPSEPLATFORM_STATE_COMPLETED = 2,
  EPSEPLATFORM_STATE_NOOF_ENTRIES = 3,
};

/// The platform's flags (the first the most significant bit).
union TPlatformFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 30;
    unsigned int boNoInteraction : 1;
    unsigned int boActive : 1;  // the most significant bit
  };
};
static_assert(sizeof(TPlatformFlags) == 4, "a flag word is 32 bits");

/// The tilt wanted this frame and the angles reached.
struct CTiltData {
  TBVector vDesiredTilt;  // x and z: the riders' normalised horizontal offsets summed over the frame
  float fCurrentTiltXOrientation;
  float fCurrentTiltZOrientation;
};

class CPropPlatform : public CPropGameObject, public Util_CListEntry {
 public:
  CPropPlatform();
  ~CPropPlatform() override;

  // --- World-node operations ---
  /// The prop's record, then the platforms' collision groups on the body.
  void ParseNode(CFMode_World* i_pxWorld) override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The game object's frame, then the sounds asked for.
  void Update() override;
  void SectorUnloaded() override;
  /// Shown again after an invisible completion, hidden when it waits to be shown, tilt cleared.
  void Reset() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// The simulation object's post-update, the tilt, then the body's velocity from the moving transform.
  void PostUpdate() override;

  // --- Own virtual operations, in slot order ---
  /// A new contact run begins (the manager calls it on its first frame).
  virtual void InContactInit() {}
  /// Whether the body stands on the platform.
  virtual int CheckContactWithBody(_TBBody* i_pxBody, CFTransform* i_pxTransform);
  /// The body found on the platform this frame asks for its share of the tilt.
  virtual void ApplyContactFromBody(_TBBody* i_pxBody, CFTransform* i_pxTransform);
  /// The velocity a rider takes, per sixtieth of a second (w 1).
  virtual void GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform);
  /// The orientation change a rider takes.
  virtual void GetOrientation(float* o_qOrientation);
  /// Switches the platform on or off; a request for the state it has does nothing unless forced.
  virtual void SetActiveState(int i_boActive, int boReset, int i_boForceStateChange, int i_boFromReLoad);

  // --- Own operations ---
  /// Reset, then the initial activation again.
  void FullReset();
  /// Shows (and enables and puts into the simulation) or hides the platform and, when its class says
  /// so, its attachments.
  void ShowPlatform(int i_boShow);
  /// Velocity and spin zeroed; the movement sound stopped unless the kind controls its sounds.
  void StopPlatform();
  /// The completion action at the end of a run; 1 when the kind carries on.
  int PerfomCompleteAction();
  /// The starting and movement sounds are to be played at the next update.
  void StartSound();
  /// The movement sound stopped, and the stopping sound played when the platform was moving.
  void StopSound();

  /// The platform's entity class, or null.
  CECPlatform* PlatformInfo() const { return m_pxEntityClass; }
  /// The contact record of the platform's body with the body, or null.
  _TBSimulationContact* ContactWith(_TBBody* i_pxBody) const;
  /// Whether the body's owner is a character standing on this platform's body.
  int CharacterStandsOn(_TBBody* i_pxBody) const;
  /// The body's position, or the transform's when one is given.
  static const float* PositionOf(_TBBody* i_pxBody, CFTransform* i_pxTransform);

  TPlatformFlags m_xPlatformFlags;
  CTiltData m_xTiltData;
  TBQuaternion m_qInitialOrientation;
  TBQuaternion m_qOrientationChange;
  TBVector m_vVelocity;
  TBVector m_vNodePosition;
  CPlatformManager* m_pxPlatformManager;
  CECPlatform* m_pxEntityClass;
  float m_fActivationRadiusSQR;
  float m_fNormalDirection;
  EPSEPlatformState m_ePlatformState;
  EPSEPlatformCompletionStates m_eCompletionState;
  int m_boCanTilt;
  int m_bSoundNeedsPlaying;
  int m_boPlayStartSound;
  int m_boPlatformMoving;
  int m_boUseCharacterOnContact;
  int m_boDescendantControlsSound;
  CFSoundResource* m_pxSoundResource;

 protected:
  /// The platform's own body, or null.
  _TBBody* PlatformBody() const;
  /// The moving transform's velocity per sixtieth, or null for a node without a moving transform.
  float* MovingVelocity() const;
  /// The moving transform's velocity set (w 1).
  void SetTransformVelocity(float x, float y, float z);
  /// Whether the next n bytes of the record being read are there; when not, a logged error naming the
  /// kind's reader and the item (none for the record's start) and 0.
  int RecordFits(int n, bool aligned, const char* reader, const char* item) const;
  /// The node's next transform placed at the point and marked dirty.
  void PlaceAt(const float* i_vPosition);

 private:
  void UpdateTilt();
  /// The level's sound manager, or null.
  static class CSFXManager* Sounds();
};

// The character: the game object of every animated character (the main character, enemies, bosses,
// background characters). It owns a facial-expression controller chosen by its class and, for
// anim-tree actors, an overlay animation system; answers whether it stands on the ground and keeps the
// ground's height and normals from the probe; lays footprints, plays surface-dependent footstep and
// landing sounds and camera wobbles when a foot comes down; lays an oil or water trail for a while
// after a puddle; disturbs the wind while it moves; and keeps its defeated flag in the level snapshot.
#pragma once
#include "CPropGameObject.h"
#include "qexp_Character.h"
#include "CPropCharacterAnimSystem.h"
#include "CCharacterExpression.h"

/// The trail a character lays.
enum EPSEFootprintType : int {
  EPSEFOOTPRINT_TYPE_OIL = 0,
  EPSEFOOTPRINT_TYPE_WATER = 1,
  EPSEFOOTPRINT_TYPE_NONE = 2,
};

/// How hard a foot comes down; the row of the footstep sound table (row 3 is the landing).
enum EPSEFootstepStrength : int {
  EPSEFOOTSTEP_STRENGTH_WALK = 0,
  EPSEFOOTSTEP_STRENGTH_RUN = 1,
  EPSEFOOTSTEP_STRENGTH_SPRINT = 2,
};
#define FOOTSTEP_SOUND_ROW_LANDING 3
/// The sounds of one row of a footstep table, one per surface material.
#define FOOTSTEP_SOUND_MATERIALS 15

extern const float CHARACTER_FOOTPRINT_MIN_NORMAL_Y;
extern const float FOOTPRINT_Y_OFFSET;
extern const float CHARACTER_TRAIL_DURATION;

class CPropCharacter : public CPropGameObject {
 public:
  CPropCharacter();
  /// Deletes the expression controller and the animation system when still held.
  ~CPropCharacter() override;

  /// The prop's parse, then the character's collision groups.
  void ParseNode(CFMode_World* i_pxWorld) override;
  /// The game object's fix-up; on pass 1 the expression controller, render priorities and animation system.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void Update() override;
  /// The simulation object's post-update, then the wind's reaction while the character moves.
  void PostUpdate() override;
  /// The defeated flag, then the graphic record for a character without a type of its own.
  int UserFunction1(void* i_pParms) override;
  /// Reads the record written by UserFunction1; a record cut short is refused with a logged error.
  int UserFunction2(void* i_pParms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  void HeightCalculated(float i_fGroundHeight, float i_fTime, float* i_vPosition, float* i_vNormal) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override;

  // --- Own virtual operations, in slot order ---
  virtual int GetMoveState();
  virtual CCharacterExpression* CreateCharacterExpression();
  virtual void RecheckHealth();
  /// A foot touches the ground at i_vPos (i_nStrength: EPSEFootstepStrength).
  virtual void FootDown(float* i_vPos, int i_boLeft, int i_nStrength, int i_boAlwaysShow);

  /// Whether the character stands on something; the outputs, when given, the contact's place and normal.
  int OnGround(float* o_vContactPos, float* o_vContactNormal);
  /// The landing sound for the ground under the character (not muted by DeactivateFootstepSounds).
  void PlayLandSound();
  /// Lays a trail of that type for CHARACTER_TRAIL_DURATION seconds.
  void SetTrail(EPSEFootprintType i_eType);
  void DeactivateFootstepSounds(float i_fDeactivateTime);
  /// The character's entity class, when it has one.
  CECCharacter* CharacterInfo() const;
  /// The single body, or null (none, or a multi-body system).
  _TBBody* Body() const { return simObjectType == EFSIMOBJECT_BODY ? body : nullptr; }

  CCharacterExpression* m_pxCharacterExpression;
  CPropCharacterAnimSystem* m_pxCharacterAnimSystem;
  float m_fHealth;
  EPSEFootprintType m_eTrailType;
  float m_fTrailDuration;
  int m_boDefeated;
  int m_eCurrentProjectileType;
  int m_eCurrentProjectileTarget;
  TBVector m_vCurrentProjectileAngVel;
  CFWorldNode* m_pxCurrentProjectileTargetPoint;
  float m_fGroundHeight;
  TBVector m_vLastGroundNormal;
  TBVector m_vLastShadowNormal;
  TBVector m_vForceOnGroundContactPos;
  TBVector m_vForceOnGroundContactNormal;
  int m_boIgnoreFootstepSounds;
  float m_fIgnoreFootstepTimeInSecs;

 protected:
  /// Whether the character is in a state in which only sprint-strength footfalls count.
  virtual int InSprintState() { return 0; }

 private:
  void LayFootprint(float* i_vPos, int i_boLeft, int i_boHard);
  /// The footstep table's sound of the row for the ground under the character; 0 when the table has
  /// no such row or entry.
  unsigned int FootstepSound(int i_nRow) const;
};

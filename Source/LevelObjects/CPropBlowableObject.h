// The blowable object: an interactive object charged by being blown on or hit. Chosen hit types add
// power, which decays when the blowing stops; the power spins the object about one axis with a
// pitch-shifted spin sound and a spin effect, drives its reaction animation, can hold a blowing camera
// while it is blown, and at the maximum activates it: its max-power actions run (one set, or one per
// direction) and it stays active until it resets. It can hurt the main character on contact.
#pragma once
#include "CPropInteractiveObject.h"
#include "qexp_BlowableObject.h"

class CFSoundResource;
class CFWorldNodeEffect;
struct _TBSimulation;
struct _TBBody;
struct _TBSimulationContact;

class CPropBlowableObject : public CPropInteractiveObject {
 public:
  CPropBlowableObject();
  ~CPropBlowableObject() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base frame, then the spin, the decay, the reaction animation, the camera and the effect.
  void Update() override;
  /// Power from its hit types while inactive; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  int UpdateActivationChecks() override;
  void Reactivate() override;

  void GeneratePower(float i_fPower);
  void ReduceGeneratedPower(float i_fPower);
  int CheckIfBlownFromFront(float* force);
  static int ContactCallback(_TBSimulation* sim, _TBBody* body, _TBBody* other, _TBSimulationContact* contact, int flags);

  CECBlowableObject* m_pxEntityInfo;
  CFWorldNode* m_pxSpinEffect;  // cleared by the effect itself when it goes (SetPtrToMe)
  int m_boBlown;
  int m_bBlownFromFront;
  float m_fPowerGenerated;
  float m_fRotationSpeed;
  float m_fUseBlowCameraTime;
  CFSoundResource* m_pxSpinSound;

 private:
  void Spin(CECBlowableObject* ec);
  void UpdateCamera(CECBlowableObject* ec);
  void UpdateSpinEffect(CECBlowableObject* ec);
  void StopSpinSound();
  /// Hurts the first main character when the body is its; 1.
  int Contact(_TBBody* other);
};

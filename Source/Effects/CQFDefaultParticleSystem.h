// The game's standard particle effect: the engine's particle system (its particle array, allocation,
// simulation link and plain sprite drawing) with the game's own per-frame logic: emission scaled by
// the camera distance and the effect intensity, a looping sound and an emission sound, emission from a
// generation zone (a trigger box, sphere or beam), orbiting, floor collision that bounces or leaves a
// decal, per-particle random colours, direction-of-travel alignment, and two drawing paths of its
// own: camera-facing quads with per-particle colours, and flat quads lying on the ground.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CECQFDefaultParticleSystem;
class CFSoundResource;

/// The turn (in turns) added to a particle's screen-space direction so that its quad points along it.
#define QF_PARTICLE_ANGLE_OFFSET (-0.25f)

class CQFDefaultParticleSystem : public TGameNode<CFWorldNodeParticleSystem> {
 public:
  CQFDefaultParticleSystem();
  ~CQFDefaultParticleSystem() override;
  /// The engine's fix-up; at the first pass the save flag, the colours, the intensity, the sound
  /// callback and the generation zone.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// Stops the looping sound.
  void SectorUnloaded() override;
  /// The save record: one int, 1 while the looping sound plays (only for a node kept in the snapshot).
  int UserFunction1(void* parms) override;
  /// Reads the save record; a 0 stops the looping sound. A record cut short is refused.
  int UserFunction2(void* parms) override;
  /// The intensity's target: the float parms points to, 0 for NULL; returns 1.
  int UserFunction4(void* parms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Where a new particle starts; t is the share of this frame's particles still to place (1 first).
  virtual void SetParticleStartPosition(_TFParticle* p, float t);

  int CheckForFloorCollision(_TFParticle* p);
  void ReactToFloorCollision(_TFParticle* p);
  static void SoundEffectsCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);
  void ParticleAddedCallback(_TFParticle* p);
  static void ParticleAddedCallbackStatic(CFWorldNodeParticleSystem* system, _TFParticle* p, void* context);

  /// The tuning in force: the parameter block when it is of this class, else the node's class.
  CECQFDefaultParticleSystem* Params() const;

  CECQFDefaultParticleSystem* m_pxEntityClass;
  CHomerLinear m_xIntensity;
  TFColour* m_axColours;
  CFSoundResource* m_pxLoopingSound;
  float m_fLoopingSoundVol;
  int m_boLocalPositions;

  /// The generation zone's matrix, valid within one Update (shared by every instance).
  static TBMatrix ms_mObject;

 protected:
  void StopLoopingSound();
  void UpdateSound(const CECQFDefaultParticleSystem* t, float dt);
  void Emit(const CECQFDefaultParticleSystem* t, const float* emitter);
  void MoveParticles(const CECQFDefaultParticleSystem* t, const float* emitter, float k, int* live);
  /// Texture, frame by running time and identity matrix of both own drawing paths.
  void SetUpOwnDraw(const CECQFDefaultParticleSystem* t);
  void DrawCameraFacing(const CECQFDefaultParticleSystem* t);
  void DrawFlat(const CECQFDefaultParticleSystem* t);
  void FinishOwnDraw(const CECQFDefaultParticleSystem* t, CFMode_World* world, int count, int primType);
  /// The particle's fade in 256ths (256 = none), from its life and the fade times.
  static int Fade256(const CECQFDefaultParticleSystem* t, const _TFParticle* p, int base);
  /// The particle's texture rectangle for this frame (its frame stepped first); 0 with one frame.
  int FrameUV(const CECQFDefaultParticleSystem* t, _TFParticle* p, TFParticleUV* uv);
};

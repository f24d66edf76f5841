// The spline particle system: a particle system whose particles are born along a spline instead of
// at the emitter, each at the next spawn distance along it (in order, at random intervals or at random
// interval points) with an optional random offset. It can also lay its particles flat on the ground
// as decals that fade in and out and change colour over their life.
#pragma once
#include "Game/GameNode.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CECSplineParticleEffect;
class CSplineBase;

class CFxSplineParticleSystem : public TGameNode<CFWorldNodeParticleSystem> {
 public:
  CFxSplineParticleSystem();
  ~CFxSplineParticleSystem() override;
  /// The particle system's fix-up; on the last pass the spline, the spawn spacing, the node placed at
  /// the spline's centre with bounds round it, and the add-particle callback.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// The node flags word.
  int UserFunction1(void* parms) override;
  /// Reads the node flags back; a record cut short is refused.
  int UserFunction2(void* parms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Moves a new particle to the next spawn point and picks the one after.
  void ParticleAddedCallback(_TFParticle* particle);
  static void ParticleAddedCallbackStatic(CFWorldNodeParticleSystem* system, _TFParticle* particle, void* context);

  CSplineBase* m_pxSpline;
  CFxSplineParticleSystem* m_pxMe;
  float m_fSpawnDist;
  float m_fSpawnInterval;
  int m_nNumIntervalsAlongSpline;
  int m_boDecals;

  /// A rotation of pi/2 about x: quads drawn with it lie horizontal. The game's standard particle
  /// systems share it for their flat quads.
  static TBMatrix ms_mOrient;

 private:
  const CECSplineParticleEffect* SplineTuning() const;
  void DrawDecals(const CECSplineParticleEffect* t);
  /// Whether particles are born along the spline: it is resolved and has a length.
  bool HasPath() const;
};

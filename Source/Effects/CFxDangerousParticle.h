// The dangerous particle system: standard sprite particles that hurt the player when they touch him.
// A box fixed when the level loads gates the test: only while the player's body touches it are the
// particles tested, and then every (1 + particlesToSkip)-th one a frame, the next frame going on where
// the last stopped. A hit lands at the point of the emitter's axis nearest to the player.
#pragma once
#include "CQFDefaultParticleSystem.h"
#include "Game/Util_CBox.h"

class CECDangerousParticleSystem;

class CFxDangerousParticle : public CQFDefaultParticleSystem {
 public:
  CFxDangerousParticle();
  ~CFxDangerousParticle() override;
  /// The standard fix-up; on the last pass the test area and the first particle to test.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The danger test, then the particles move.
  void Update() override;
  /// After the standard record: node flags, effect flags, duration, restart delay, position.
  int UserFunction1(void* parms) override;
  /// Reads the record back into the node; a record cut short is refused.
  int UserFunction2(void* parms) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Tests this frame's share of the particles against the player's body.
  void DistanceCheck();
  /// Hurts the player once, at the point of the emitter's axis nearest to him.
  void HitPlayer();

  Util_CBox m_xTestArea;
  int m_nCheckParticle;

 protected:
  /// The danger tuning of the node's own class, or null.
  const CECDangerousParticleSystem* DangerTuning() const;
};

// The spark effect: bursts of sparks that fly out of the node, fall under gravity and are drawn as
// short streaks in screen space along each spark's recent screen path (a ring of projected points).
// All sparks share one triangle strip, joined by invisible triangles. It has a shut-down phase:
// switched off it stops emitting and finishes once its last spark has died.
#pragma once
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_DefaultSparkEffect.h"
#include "frRuntime/EffectSimParticles.h"

/// The effect's flags, from the top bit.
#define FSPARKEFFECTFLAG_MANUALUPDATE FFLAGBIT(0)
#define FSPARKEFFECTFLAG_SINGLECOLOUR FFLAGBIT(1)

struct _TFSpark {
  TBVector position;
  TBVector velocityPerSecond;
  float life;
  float startLife;
  float size;
  unsigned char onScreen;
  unsigned char newSpark;
  unsigned char firstPos;  // ring index of the newest screen point
  signed char lastPos;     // ring index of the oldest
  _TBSimParticle* simSpark;
  float (*screenPositions)[4];  // sparkLength projected points; w: the screen size of one unit there
};

class CFWorldNodeSparkEffect : public CFWorldNodeEffect {
 public:
  CFWorldNodeSparkEffect();
  ~CFWorldNodeSparkEffect() override;
  /// Pass 0: the sparks and their rings (the tuning checked first), and the simulation's system.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void PreShutdown(int passNumber) override;
  void Update() override;
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  /// The sparks drawn with blending locked off.
  virtual void DebugRenderExtended();

  CECDefaultSparkEffect* Tuning() const { return dynamic_cast<CECDefaultSparkEffect*>(parmBlock.parameters); }
  /// Brings the ring length (3 to 127: the streak steps by 1 / (length - 2) and the oldest point's
  /// index is a signed byte), the release interval and the spark count into range, each change logged
  /// as a warning naming the node; the number of values changed.
  static int CheckTuning(CECDefaultSparkEffect* tuning, unsigned int nodeCrc);

  _TBSimParticleSystem* simSystem;
  unsigned int sparkFlags;
  int sparkLength;
  int noofSparks;
  _TFSpark* sparks;
  TBVector previousPosition;
  float releaseDelay;

 private:
  void Project(float* screen, const float* position) const;
  void Emit(_TFSpark* s, float k, const float* nodePos, float startDistance, const float* sweep,
            const CECDefaultSparkEffect* t);
  void AdvanceRing(_TFSpark* s);
};

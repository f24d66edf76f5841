// The single-trail effect: one ribbon left behind a moving node, made of sections dropped at a fixed
// interval that drift, grow and fade. It has a shut-down phase: switched off it adds no sections and
// finishes once its last section has died.
#pragma once
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_DefaultSingleTrailEffect.h"

struct _TFTrailSection {
  TBVector position;
  TBVector velocityPerSecond;
  float life;  // 0 or less: dead
  float width;
};

/// The most sections a trail keeps (its life over its section interval).
#define FSINGLETRAIL_MAX_SECTIONS 4096

class CFWorldNodeSingleTrailEffect : public CFWorldNodeEffect {
 public:
  CFWorldNodeSingleTrailEffect();
  ~CFWorldNodeSingleTrailEffect() override;
  /// Pass 0: the section ring (the tuning checked first).
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void Reset() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CECDefaultSingleTrailEffect* Tuning() const { return dynamic_cast<CECDefaultSingleTrailEffect*>(parmBlock.parameters); }
  /// Brings the section interval into range (at least a 60th of a second: the update loops on it and
  /// the ring is sized by it), logging a warning naming the node; 1 when changed.
  static int CheckTuning(CECDefaultSingleTrailEffect* tuning, unsigned int nodeCrc);

  int hasRandomVelocity;
  int noofSections;
  int nextSection;
  _TFTrailSection* sections;
  float sectionDelay;
};

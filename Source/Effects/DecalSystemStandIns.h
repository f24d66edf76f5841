// STAND-IN until the game's decal systems land: the animated decal system that characters leave
// footprints with. It keeps its frame count (its entity class's numFrames) and records each decal
// added; the decal it hands back is its own one record. Replaced by the decal systems' own classes.
#pragma once
#include "Game/GameSectorStandIns.h"
#include "Game/ScriptCallLogStandIns.h"

/// An animated decal: the frame it shows.
struct CAdvancedDecal {
  int nFrame = 0;
};

class CDecalSystemAdvanced : public CDecalSystemBase {
 public:
  /// Adds a decal and returns it (the stand-in records the call and returns its one record).
  virtual CAdvancedDecal* AddDecal(const float* pos, const float* normal, int flip, int hard, float angle,
                                   int replaceOldest) {
    g_scriptCallLog.Add("CDecalSystemAdvanced::AddDecal(%g %g %g, %g %g %g, %d, %d, %g, %d)", pos[0], pos[1], pos[2],
                        normal[0], normal[1], normal[2], flip, hard, angle, replaceOldest);
    return &m_xLastDecal;
  }
  int m_nNumFrames = 1;
  CAdvancedDecal m_xLastDecal;
};

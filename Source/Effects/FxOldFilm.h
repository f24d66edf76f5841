// The old film: an old-cinema look drawn in screen space over the scene: a full-screen brown tint
// (opaque while a cutscene runs), up to four vertical scratch lines that wander sideways, and up to
// eight short-lived dust blobs and hairs, all started and shaped by the shared random generator.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECOldFilmEffect;

enum EOldFilmBlemishType {
  EOLDFILM_BLEMISH_TYPE_BLOB1 = 0,
  EOLDFILM_BLEMISH_TYPE_BLOB2 = 1,
  EOLDFILM_BLEMISH_TYPE_BLOB3 = 2,
  EOLDFILM_BLEMISH_TYPE_HAIR = 3,
};

#define OLDFILM_NOOF_LINES 4
#define OLDFILM_LINE_VERTS 30
#define OLDFILM_NOOF_BLEMISHES 8

struct OldLineData {
  int m_isLineActive;
  _TBPrimVertex m_lineVerts[OLDFILM_LINE_VERTS];
  float m_xPosition;  // screen x
  float m_speed;      // screen units per frame
  int m_lineAlpha;
  int m_isAccelerating;
  float m_age;       // seconds
  float m_lifeSpan;  // seconds
};

struct OldBlemishData {
  int m_isActive;
  _TBPrimVertex m_verts[4];
  float m_position[4];  // screen position
  float m_size;
  int m_alpha;
  float m_age;       // seconds
  float m_lifeSpan;  // seconds
  int m_isDark;
  float m_angle;
  EOldFilmBlemishType m_blemishType;
};

class CFxOldFilm : public TGameNode<CFWorldNodeRefPoint> {
 public:
  CFxOldFilm();
  ~CFxOldFilm() override {}
  /// Every pass: foreground priority 95, always drawn, and the tuning copied from the class.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Starts lines and blemishes at random, then moves and ages them.
  void Update() override;
  /// The brown quad, the lines and the blemishes, in screen space.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  void StartLine();
  void UpdateLines();
  void StartBlemish();
  void UpdateBlemishes();

  _TBPrimVertex m_glowVerts[4];
  _TBPrimVertex m_brownVerts[4];
  int m_glowBaseAlpha, m_brownBaseAlpha, m_glowFlickerAmmount, m_brownFlickerAmmount;
  float m_blemishFrequency;
  float m_blemishSizeMultiplier;
  int m_maxLineAlpha;
  OldLineData m_lines[OLDFILM_NOOF_LINES];
  OldBlemishData m_blemishes[OLDFILM_NOOF_BLEMISHES];

 private:
  CECOldFilmEffect* Tuning() const;
};

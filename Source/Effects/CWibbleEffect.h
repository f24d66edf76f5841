// The wibble: a full-screen wobble. The finished frame is captured as a texture and drawn back over
// itself through a grid of 21 x 16 points that sway on two sine waves, with no sway at the screen's
// border, full sway in a band inside it and, optionally, none in a central focus region. Up to three
// requests stack; each blends the shown look towards its target over its transition-in time, holds
// it for its duration (for ever when negative) and blends back over its transition-out time. All
// times are sixtieths of a second.
#pragma once
#include "Game/FP_CColour.h"
#include "bDisplay/primitive.h"
#include "bDisplay/screenTexture.h"

/// One wave: waves across the screen, phase advance per sixtieth, amplitude in pixels, the phase.
class CWibbleCoordData {
 public:
  CWibbleCoordData() : m_fFrequency(0.0f), m_fUpdateSpeed(0.0f), m_fAmplitude(0.0f), m_fUpdateTime(0.0f) {}
  float m_fFrequency;
  float m_fUpdateSpeed;
  float m_fAmplitude;
  float m_fUpdateTime;
};

// Blend flags of a request and of CWibbleEffectData::Interpolate.
#define WIBBLE_FLAG_INSTANT_ALPHA 0x80000000u
#define WIBBLE_FLAG_INSTANT_FREQUENCY 0x40000000u
#define WIBBLE_FLAG_JUMP_FROM_FLAT 0x20000000u  // at start: instant frequencies when a wave is flat
#define WIBBLE_FLAG_KEEP_RGB 0x10000000u
#define WIBBLE_FLAG_TRANSITION 0x00000002u  // instant values take the start side (transition out)

/// One look: the two waves (0 along the width, moving points up and down; 1 along the height,
/// moving them left and right), the tint, the border ramp and the undistorted centre.
class CWibbleEffectData {
 public:
  CWibbleEffectData() : m_fEdgeBlend(0.25f), m_fFocusSize(0.0f) {}
  static float InterpolateValue(float i_start, float i_end, float i_t, int i_instant, int io_transition);
  /// This look between the two at weight t, field by field, as the flags say.
  void Interpolate(const CWibbleEffectData* i_startData, const CWibbleEffectData* i_endData, float i_t,
                   unsigned int i_flags);

  CWibbleCoordData m_axCoordData[2];
  FP_CColour m_xColour;
  float m_fEdgeBlend;
  float m_fFocusSize;
};

/// One request.
class CWibbleEffectController {
 public:
  CWibbleEffectController()
      : m_fTimer(0.0f), m_fDuration(0.0f), m_fTransitionInTime(0.0f), m_fTransitionOutTime(0.0f), m_unFlags(0),
        m_boFinished(0) {}
  float m_fTimer;
  float m_fDuration;  // negative: until stopped
  float m_fTransitionInTime;
  float m_fTransitionOutTime;
  CWibbleEffectData m_xTargetData;
  CWibbleEffectData m_xStartData;  // the look it returns to
  unsigned int m_unFlags;
  int m_boFinished;  // the final fade of alpha runs
};

#define WIBBLE_GRID_COLUMNS 21
#define WIBBLE_GRID_ROWS 16
#define WIBBLE_MAX_CONTROLLERS 3
#define WIBBLE_VERTEX_CAPACITY 666
/// One strip of 15 bands of 21 pairs, joined by degenerate vertices.
#define WIBBLE_STRIP_VERTICES ((WIBBLE_GRID_ROWS - 1) * (WIBBLE_GRID_COLUMNS * 2 + 2))

class CWibbleEffect {
 public:
  /// Creates the vertex buffer and the screen capture, which becomes the display's user capture.
  CWibbleEffect();
  ~CWibbleEffect();
  /// A new request on the stack (the top one replaced when all three are in use); its index, or -1
  /// while the effect is disabled.
  int StartWibble(float i_duration, float i_transitionInTime, float i_transitionOutTime,
                  CWibbleEffectData* i_targetData, unsigned int i_flags);
  /// Fades the request out from the look now shown over the time; an index above 2 is ignored; a
  /// negative index stops everything at once.
  void StopWibble(int i_index, float i_transitionTime);
  /// Runs the top request one frame and lays out the grid.
  void Update();
  /// Draws the captured screen through the grid; nothing without a request.
  void Render();

  /// The weight of the sway at a position p (0..1) across the screen.
  static float EdgeWeight(float p, float edgeBlend, float focusSize);

  _TBScreenAsTextureInfo m_xScreenTextureInfo;
  CWibbleEffectData m_xCurrentData;
  unsigned int m_nNumVerts;
  _TBVertexBuffer* m_pxVertexBuffer;
  float m_avScreenCoords[WIBBLE_GRID_COLUMNS * WIBBLE_GRID_ROWS][2];
  CWibbleEffectController m_axControllers[WIBBLE_MAX_CONTROLLERS];
  int m_nCurrentControllerIndex;
  int m_boDrawBlackPoly;
  int m_nBlendMode;
  int m_boEnabled;
  int m_boHidden;

  /// The look without wibble (alpha 0).
  static CWibbleEffectData s_xNoWibbleData;

 private:
  void LayOutGrid();
};

/// The screen capture of the resident wibble effect, which the screen blur and the heat haze draw
/// from; null before the resident data mode has made it.
_TBScreenAsTextureInfo* WibbleResidentScreenCapture();

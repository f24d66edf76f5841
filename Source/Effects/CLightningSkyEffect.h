// A thunderstorm in the sky: short flashes at random directions of the upper sky, each a textured glow
// flickering through one of ten patterns computed once at load. Flashes in front of the camera tint
// the whole screen, flashes out of view behind it light the landscape, and now and then a big flash
// takes over the level's lighting with one directional light turned towards it. One node serves the
// whole sky and stays centred on the camera.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECLightningSkyEffect;
struct TFLightingRig;
struct _TBVertexBuffer;

/// Brightness 0..255 of a flash for each frame at 60 frames a second.
struct SLightningSkyEffectFlickerPattern {
  int numSamplesUsed;
  unsigned char samples[80];  // entries past the used ones are 0
};

struct SLightningSkyEffectFlash {
  int sampleIndex;  // frames since the flash started
  const SLightningSkyEffectFlickerPattern* pFlickerPattern;
  int visible;
  int finished;    // the slot is free
  int frontLight;  // near the middle of the view: tints the screen
  int rearLight;   // out of view in the rear sector: lights the landscape
  int bigFlash;    // drives the level's lighting
  float position[4];  // unit direction from the camera, w = 1
  union {
    struct {
      float startVertPositions[4][4];
      float endVertPositions[4][4];
    };
    float vertPositions[8][4];
  };
};

#define LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS 10
#define LIGHTNINGSKYEFFECT_NUM_SCREEN_BUFFERS 3

class CLightningSkyEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  CLightningSkyEffect();
  ~CLightningSkyEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  void Render_Background(TFRoomViewInfo* roomView) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  void Render_Extra(TFRoomViewInfo* roomView) override;
  bool TestVisibility(const CFFrustum* frustum, const TFRoomViewInfo* roomView) override;

  /// The glow pass: 0 the background pass, 1 the front pass.
  void Render(int passNumber);
  /// New spacing of flash starts; the running timer keeps its value.
  void SetIntervals(float i_fMinInterval, float i_fMaxInterval);
  static void InitRenderStateBlocks();
  /// Vertices of the screen-cover strip at the present display width.
  static int ScreenCoverVertexCount();

  float m_minXAngle;
  float m_xAngleRange;
  float m_fBigFlashLightRGB;
  SLightningSkyEffectFlash* m_pFlashes;
  int m_nNumFlashes;
  TBMatrix m_objectMatrix;
  float m_flashTimer;
  int m_rearFlashTotalStrength;
  int m_doneFirstUpdate;
  TBMatrix m_screenCoverObjectMatrix;
  float m_fMinInterval, m_fMaxInterval;
  TFLightingRig* m_pxLightingRig;
  TFLightingRig* m_pxWorldDefaultLightingRig;
  unsigned char m_xWorldDefaultAmbient[4];
  int m_frontFlashTotalStrength;

  static TBRenderStateBlock ms_renderStateBlock;
  // The patterns and the screen-cover buffers are shared by every sky in play: made by the first
  // that needs them, freed when the last of them goes.
  static SLightningSkyEffectFlickerPattern* s_pFlickerPatterns;
  static _TBVertexBuffer* s_pFullScreenVertexBuffers[LIGHTNINGSKYEFFECT_NUM_SCREEN_BUFFERS];
  static int s_initFullScreenVertexBuffers;
  static int s_nSharedUsers;

 private:
  const CECLightningSkyEffect* Tuning() const;
  void StartFlash(SLightningSkyEffectFlash& flash);
  void EndBigFlash();
  void DrawScreenCover(int buffer, const TFColour& colour, int k);
  int m_boHoldsShared;
  // The driven light's own colour and turn while a big flash has it, put back when the flash ends:
  // the light may be one of the level's, and the level gets its lighting back as it was.
  unsigned char m_xLightSavedColour[3];
  float m_xLightSavedOrientation[4];
};

/// Fills the ten patterns from the engine generator.
void LightningSkyEffect_PrecalculateFlickerPatterns(SLightningSkyEffectFlickerPattern* patterns);
/// Writes the screen-cover strip (ScreenCoverVertexCount vertices).
void UtilInitScreenCover3D(_TBPrimVertex* verts);

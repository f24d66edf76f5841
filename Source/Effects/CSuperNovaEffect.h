// The super-nova effect: a burst of light around the node, always facing the camera: rays (spokes)
// that shoot out, turn and shrink back, each on a random life of its own, or a soft radial glow whose
// rim pulses. A ray burst can also explode: once every ray has started the whole burst shrinks, then
// swells until it switches itself off, reporting each stage through an optional hook.
#pragma once
#include "Game/GameNode.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CECSuperNovaEffect;

enum ESuperNovaCallbackReason {
  ESUPER_NOVA_EXPLODE_START = 0,
  ESUPER_NOVA_EXPLODE = 1,
  ESUPER_NOVA_EXPLODE_END = 2,
};

class CSuperNovaEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  /// One ray or one glow sector.
  struct SSpoke {
    float m_fTimeT;           // life position 0..1 (0: not started)
    float m_fFullLengthTime;  // seconds since the life reached the spray time
    float m_fDelay;           // seconds still to wait before starting
    float m_fDeltaTimeT;      // life per second
    float m_fAngle;           // ray: direction; glow: this sector's jitter
    float m_fLength;
    float m_fVOffset;
    float m_fZ, m_fXY;  // out of and within the facing plane
    union {
      struct {
        int m_boFlipTexture;
        float m_fAngularVelocity;  // radians per second
        float m_fWidth;            // radians
        float m_fDistance;         // start distance from the centre
      } rayData;
    };
  };
  union SFlags {
    unsigned int m_unAllFlags;
    struct {
      unsigned int : 31;
      unsigned int m_boIsInitialised : 1;  // the top bit
    };
  };
  typedef void (*TCallback)(void* context, ESuperNovaCallbackReason reason);

  CSuperNovaEffect();
  ~CSuperNovaEffect() override;
  /// On the first pass: the hook, the tuning (an explosion holds its rays and staggers them), the
  /// spokes and the working colours.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// On the last shutdown pass the spokes are freed.
  void PreShutdown(int passNumber) override;
  void Update() override;
  void Reset() override;
  /// The spokes allowed new lives: the integer part of the spokes times *(float*)intensity.
  int UserFunction4(void* intensity) override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  void Initialise();
  void InitialiseRaySpokes(int randomLife, int stagger);
  void InitialiseRaySpoke(int index, SSpoke* spoke, int stagger);
  void UpdateTypeRay();
  void RenderTypeRay(_TBPrimVertex* verts);
  void InitialiseGlowSpokes();
  void InitialiseGlowSpoke(int index, SSpoke* spoke);
  void UpdateTypeGlow();
  void RenderTypeGlow(_TBPrimVertex* verts);
  void StartExplode();
  void Explode();
  static void EffectCallback(CFWorldNodeEffect* effect, void* context, EFEffectCallbackReason reason);

  SFlags m_xFlags;
  float m_fAlphaT;
  CECSuperNovaEffect* m_pxEntityInfo;
  int m_eEffectType;  // EPSESuperNovaEffectType
  SSpoke* m_axSpokes;
  unsigned char m_nNumSpokes;
  unsigned char m_nNumSpokesToUse;
  TFColour m_xInnerCol, m_xOuterCol;
  float m_fAngle;
  float m_fAngularVelocity;
  int m_nNumVertsNeeded;
  float m_fWidthMultiplier;
  int m_boShrinking;
  int m_boExplodeStarted;
  float m_fVStart;
  float m_fVRange;
  float m_fVScrollSpeed;
  TCallback m_pCallback;  // nothing in the game installs one
  void* m_pCallbackContext;

  static TBRenderStateBlock ms_xRenderStateBlock_SuperNova;

 private:
  void Hook(ESuperNovaCallbackReason reason) {
    if (m_pCallback) m_pCallback(m_pCallbackContext, reason);
  }
  /// The working colours from the tuning, halved in red, green and blue when a texture is named.
  void LoadColours();
  /// The fade off over the second half of the duration; the new fade factor.
  bool FadeFactor(float* alphaT) const;
  void SetScale(float x);
  void FreeSpokes();
  CFMode_World* World() const;
};

// The text effect: a comic-book caption ("POW", "WHACK" and the like, from the string tables) that
// bursts out at a point of the world or in the middle of the screen. It places the caption in view
// space, swings it about the view axis with a bouncy homer and drives its three layers: the word, the
// flash behind it and the sprites thrown outwards. The class also keeps the text effects' shared state:
// the lighting context that tints the flash and the sprites, and the level's six stock captions.
#pragma once
#include "CTextEffectFlash.h"
#include "CTextEffectSprites.h"
#include "CTextEffectText.h"
#include "Game/CHomerBouncy.h"
#include "Game/GameNode.h"
#include "feCore/fColour.h"
#include "frRuntime/CFWorldNodeEffect.h"

class CFLightingContext;
class CECTextEffect;

enum EPSEStockTextEffect {
  EPSESTOCK_TEXT_EFFECT_POW = 0,
  EPSESTOCK_TEXT_EFFECT_WHACK = 1,
  EPSESTOCK_TEXT_EFFECT_ZAP = 2,
  EPSESTOCK_TEXT_EFFECT_POOF = 3,
  EPSESTOCK_TEXT_EFFECT_POP = 4,
  EPSESTOCK_TEXT_EFFECT_EXPLODE = 5,
  EPSESTOCK_TEXT_EFFECT_NOOF_ENTRIES = 6,
};

/// 1: captions are drawn in the extra pass, over the zipatone's dot pattern.
extern int g_boTextEffectZipatone;
extern float TEXT_EFFECT_BOUNDS;
extern unsigned int TEXTEFFECT_NOOF_SPRITES;
extern unsigned int TEXTEFFECT_NOOF_SPARKLES;
extern unsigned int TEXTEFFECT_NOOF_BLOBS;

class CTextEffect : public TGameNode<CFWorldNodeEffect> {
 public:
  union CTextEffectFlags {
    unsigned int m_unAllFlags;
    struct {
      unsigned int : 28;
      unsigned int m_boStartedShutdown : 1;
      unsigned int m_boZWrite : 1;
      unsigned int m_boZTest : 1;
      unsigned int m_boFullScreen : 1;  // the top bit
    };
  };
  union CTextEffectUseFlags {
    unsigned int m_unAllFlags;
    struct {
      unsigned int : 29;
      unsigned int m_boSprites : 1;
      unsigned int m_boFlash : 1;
      unsigned int m_boText : 1;  // the top bit
    };
  };
  struct SStandardSourceNodeInfo {
    const char* m_sNodeName;
    CFWorldNode* m_pxNode;  // cleared by the node when it goes (its ptrToMe)
  };

  CTextEffect();
  ~CTextEffect() override;
  /// The effect base's, then on pass 0 the depth offset and, for a node that is not a clone, its
  /// layers (PostCloneFixup).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// A new string variant and a new swing; everything placed once.
  void Reset() override;
  /// A cube of TEXT_EFFECT_BOUNDS times the scale factor around the node.
  int CalculateBounds() override;
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  void Render_Extra(TFRoomViewInfo* roomView) override;
  /// The copy takes the caption's placement settings and builds its own layers, so that a clone (whose
  /// fix-up skips them) and a pool's copy draw like their template.
  void fReplicateNodeData(CFWorldNode* destPtr) override;

  /// The render priorities, which layers the caption has and their set-up.
  void PostCloneFixup();
  /// The caption sits in the middle of the screen and is always drawn.
  void SetFullScreen();
  /// One step of the caption: its wind-down, its place in view space, its swing and its layers.
  void Update(float dt);
  /// Tells every layer to wind down.
  void Shutdown();
  int IsFinished();
  void SetBackColour();
  void SetForeColour();

  /// The shared lighting context, made at game start and deleted at game end.
  static void GlobalInit();
  static void GlobalShutdown();
  /// The stock captions of the level now starting, by name in its world sector.
  static void GlobalInitAtLevelStart();
  /// The stock caption of that kind, or null.
  static CTextEffect* StandardSource(EPSEStockTextEffect which);
  /// The shared lighting context's ambient colour, at once, and the context made current.
  static void TintSharedLight(const TFColour& colour);

  CTextEffectFlags m_xFlags;
  float m_fZOffset;
  float m_fZLimit;
  int m_boDontDecay;
  int m_nNumStringVariants;
  TBMatrix m_mObjectMatrix;  // the caption in view space (ahead of the layers that hold it)
  CTextEffectFlash m_xFlash;
  CTextEffectText m_xText;
  CTextEffectSprites m_xSprites;
  float m_boFullScreenPosition[4];
  CHomerBouncy m_xZAngle;
  CTextEffectUseFlags m_xUseFlags;
  float m_fScaleFactor;
  TBMatrix m_mScaleMat;

  static CFLightingContext* s_pxLightingContext;
  static SStandardSourceNodeInfo s_axStandardSourceNodes[EPSESTOCK_TEXT_EFFECT_NOOF_ENTRIES];

  CECTextEffect* Tuning() const;

 private:
  /// The string of the key at that offset; the string tables' "missing" string when there is none.
  unsigned short* StringAt(unsigned int key, int offset) const;
  void InitSprites(bool byResolved);
  /// The caption's drawing states and the shared lighting context, and back.
  void BeginDraw();
  void EndDraw();
  CFLightingContext* m_pxSavedLightingContext = nullptr;
};

// The sprites of a caption: three lists of textured quads thrown outwards from the word (the main
// sprites, the sparkles and the blobs), each drawn as a border quad and a body quad.
#pragma once
#include "bDisplay/primitive.h"
#include "bMaths/mathsTypes.h"

class CTextEffect;
class CECTextEffect;
struct _TBTexture;

extern float TEXT_EFFECT_SPRITE_SHRINK_FACTOR;

struct CTextEffectSprite {
  TBMatrix m_mForeMatrix, m_mBackMatrix;
  float m_vPosition[4], m_vVelocity[4];  // in the caption's plane; velocity a sixtieth
  float m_fOriginalSize, m_fSize;        // half the quad's side
  float m_fShrinkFactor;                 // size factor a sixtieth
  float m_fAngle, m_fRotation;           // radians; radians a sixtieth
};

class CTextEffectSpriteList {
 public:
  explicit CTextEffectSpriteList(TBMatrix& parentMatrix);
  ~CTextEffectSpriteList();
  /// The border width; the sprites are allocated on the first call only (a later call keeps them).
  void Init(unsigned int count, float borderWidth);
  void Update(float dt, int shrink, int dontMove, float inertia);
  /// The sprites shrink away within a few frames.
  void Shutdown();
  /// No sprite is larger than 3 (an empty list is finished).
  int IsFinished();
  void DrawForeground(_TBTexture* texture);
  void DrawBackground(_TBTexture* texture);

  CTextEffectSprite* m_axSprite;
  unsigned int m_nNoofSprites;
  TBMatrix& m_mParentMatrix;
  float m_fBorderWidth;

  static _TBPrimVertex s_axSpriteVert[4];
  static int s_boSpriteInitialised;

 private:
  void Draw(_TBTexture* texture, bool fore);
};

class CTextEffectSprites {
 public:
  explicit CTextEffectSprites(TBMatrix& parentMatrix);
  /// Each list with sprites thrown from the caption's box (main sprites) or ellipse (sparkles, blobs).
  void Init(CTextEffect* owner, unsigned int sprites, unsigned int sparkles, unsigned int blobs, float borderWidth,
            float width, float height);
  void Update(float dt, int dontMove);

  CECTextEffect* m_pxEntityClass;
  CTextEffectSpriteList m_xSprites, m_xSparkles, m_xBlobs;
  int m_boShuttingDown;
};

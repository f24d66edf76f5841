// The animated splash: a splash image cut into fragments (strips of attributes) by a fragment
// generator, whose attributes a list of effects animates over a time parameter from 0 to 1. Creating
// and drawing a splash is its owner's business: the classes have no constructors of their own.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"
#include "bMaths/mathsTypes.h"

struct _TBCameraInstance;

enum EBAnimSplashFXFade {
  EBANIMSPLASHFXFADE_SET = 0,   // the channel becomes the effect's value
  EBANIMSPLASHFXFADE_CUR = 1,   // the channel is scaled by the effect's value
  EBANIMSPLASHFXFADE_PASS = 2,  // the channel is left alone
};

enum EBAnimSplashAttrib {
  EBANIMSPLASHATTRIB_POSITION = 0,
  EBANIMSPLASHATTRIB_DIFFUSE = 1,
  EBANIMSPLASHATTRIB_SPECULAR = 2,
  EBANIMSPLASHATTRIB_UV = 3,
  EBANIMSPLASHATTRIB_NOOF = 4,
};

/// Attribute-mask bits of the effects.
#define BANIMSPLASHMASK_POSITION 0x1u
#define BANIMSPLASHMASK_RED 0x2u
#define BANIMSPLASHMASK_GREEN 0x4u
#define BANIMSPLASHMASK_BLUE 0x8u
#define BANIMSPLASHMASK_ALPHA 0x10u

struct TBAnimSplashAttrib {
  float x, y, z;
  u8 rd, gd, bd, ad;
  u8 rs, gs, bs, as;
  float u, v;
  float s, t;  // the attribute's place in the splash, 0 to 1
};
static_assert(sizeof(TBAnimSplashAttrib) == 36, "a splash attribute is 36 bytes");

/// A strip of consecutive attributes.
struct TBAnimSplashFragment {
  int noofAttribs;
  int firstAttrib;
};
static_assert(sizeof(TBAnimSplashFragment) == 8, "a splash fragment is 8 bytes");

class CBAnimSplash;

class CBAnimSplashFragGen {
 public:
  virtual ~CBAnimSplashFragGen() {}
  /// Fills the splash's attributes (their s and t) and fragments; 0 when the storage is not had.
  virtual int MakeFragments(CBAnimSplash* splash) = 0;
  int refCount;
};

/// A grid of xRes x yRes cells: one strip per row, or (xBreak set) every cell a fragment of its own.
class CBAnimSplashFragGen_Grid : public CBAnimSplashFragGen {
 public:
  ~CBAnimSplashFragGen_Grid() override {}
  int MakeFragments(CBAnimSplash* splash) override;
  int xRes, yRes;
  int xBreak;
};

class CBAnimSplashFX {
 public:
  virtual ~CBAnimSplashFX() {}
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void Process(float t, CBAnimSplash* splash) = 0;
  /// The channels the effect sets, and those it modifies (BANIMSPLASHMASK_*).
  virtual u32 SetAttribMask() = 0;
  virtual u32 ModAttribMask() = 0;
  int refCount;
};

/// Fades the diffuse channels, each by its own mode.
class CBAnimSplashFX_Fade : public CBAnimSplashFX {
 public:
  ~CBAnimSplashFX_Fade() override {}
  void Enter() override;
  void Exit() override;
  void Process(float t, CBAnimSplash* splash) override;
  u32 SetAttribMask() override;
  u32 ModAttribMask() override;
  EBAnimSplashFXFade r, g, b, a;
};

/// Spins the splash in and slides its fragments home as t runs to 1.
class CBAnimSplashFX_SlideOn : public CBAnimSplashFX {
 public:
  ~CBAnimSplashFX_SlideOn() override {}
  void Process(float t, CBAnimSplash* splash) override;
  u32 SetAttribMask() override { return 0; }
  u32 ModAttribMask() override { return BANIMSPLASHMASK_POSITION; }
};

struct CBAnimSplashRenderer {
  _TBCameraInstance* camera;
  float viewPosition[4];
  float xFov, yFov, nearClip, farClip;
  TBMatrix orientation;
  float uScale, vScale;
  _TBPrimVertex* verts;
};

class CBAnimSplash {
 public:
  /// One block for noofAttribs attributes followed by noofFragments fragments (the previous block
  /// freed); 1, or 0 when the heap has no room (the splash then has none).
  int Alloc(int noofAttribs, int noofFragments);

  u32 context;
  CBAnimSplashFragGen* fragGen;
  CBAnimSplashFX* fx[8];
  int noofFx;
  _TBTexture* texture;
  float uVisTex, vVisTex;
  int entered;
  u32 setMask, modMask;
  TBAnimSplashAttrib* attribs;
  int noofAttribs;
  TBAnimSplashFragment* fragments;
  int noofFragments;
  CBAnimSplashRenderer renderer;
};

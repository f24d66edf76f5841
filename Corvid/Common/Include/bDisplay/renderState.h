// Render states: 17 numbered states with two values each, cached so that redundant changes never reach
// the graphics processor, pushed and popped (15 levels per state), locked against change and forced
// through after direct hardware changes; the alpha blend modes, fog, global alpha and wrap modes;
// render-state blocks; and render targets, off-screen images drawn into and then bound as textures.
//
// Numbers from outside (world data's blend modes, state numbers, compare and cull values, stage
// numbers) are checked: a value outside its table is ignored with a logged warning.
#pragma once
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"
#include "sdk/gx.h"

enum EBRenderState {
  BDRENDERSTATE_ANTIALIAS = 0,
  BDRENDERSTATE_TEXTUREFILTER = 1,
  BDRENDERSTATE_TEXTUREWRAP = 2,
  BDRENDERSTATE_LIGHTING = 3,
  BDRENDERSTATE_BACKFACECULL = 4,
  BDRENDERSTATE_ZWRITE = 5,
  BDRENDERSTATE_ALPHABLENDENABLE = 6,
  BDRENDERSTATE_ZTEST = 7,
  BDRENDERSTATE_DISTANCEFOG = 8,
  BDRENDERSTATE_CLEAR = 9,
  BDRENDERSTATE_ALPHABLENDMODE = 10,
  BDRENDERSTATE_FRAMEWRITE = 11,
  BDRENDERSTATE_WORLDMATRIX2D = 12,
  BDRENDERSTATE_TEXTUREENABLE = 13,
  BDRENDERSTATE_FORCECLIP = 14,
  BDRENDERSTATE_ALPHATEST = 15,
  BDRENDERSTATE_TEXTUREMODULATE = 16,
  BDRENDERSTATE_NOOF = 17,
};

enum EBRenderStateReturnValue {
  EBRENDERSTATE_RETURN_OK = 0,
  EBRENDERSTATE_RETURN_NOCHANGE = 1,
  EBRENDERSTATE_RETURN_FAILEDLOCKED = 2,
};

/// Alpha blend modes (render state 10), numbered as the world data's alpha blend modes.
enum EBDBlendMode {
  BDBLENDMODE_BLEND = 0,
  BDBLENDMODE_ADDITIVE = 1,
  BDBLENDMODE_MULTIPLY = 2,
  BDBLENDMODE_SUBTRACTIVE = 3,
  BDBLENDMODE_NONE = 4,
  BDBLENDMODE_INVERSEBLEND = 5,
  BDBLENDMODE_INVERSEADDITIVE = 6,
  BDBLENDMODE_RGBADDITIVE = 7,
  BDBLENDMODE_RGBSUBTRACTIVE = 8,
  BDBLENDMODE_BOOST = 9,
  BDBLENDMODE_REVERSESUBTRACTIVE = 10,
  BDBLENDMODE_INVERSESUBTRACTIVE = 11,
  BDBLENDMODE_NOOF = 12,
};

/// Compare functions of states 7 and 15 (0 never ... 7 not equal), cull modes of state 4.
#define BDCOMPARE_NOOF 8
#define BDCULL_NOOF 3
#define BDMAX_TEXTURE_STAGES 8
/// Slots of each state's push stack that hold values (depths 0 to 14).
#define BDRENDERSTATE_STACK_DEPTH 15

/// stateActive bits that the stage set-up adds stages for.
#define BDSTATEACTIVE_GLOBALALPHA 0x1
#define BDSTATEACTIVE_SPECULAR 0x2
#define BDSTATEACTIVE_FRAMEWRITE 0x4
#define BDSTATEACTIVE_ZTEXTURE 0x8

/// The render-state record.
struct _TBRenderStateInfo {
  _TBTexture* currentTexture[8];         // the texture bound to each stage
  u32 currentTextureFilterMode[8];       // the filter applied per stage
  GXChannelID currentChannelID[8];       // the colour channel feeding each TEV stage
  float fogNear, fogFar, fogRange;       // fogRange = 1 / (fogFar - fogNear)
  GXColor fogColor;
  u32 renderState[17][2];                // cached value1 and value2 of each state
  u32 stateStack[17][16][2];             // the push stack of each state
  int stateStackDepth[17];
  int textureEnable[8];                  // the enables of state 13
  int textureAlphaEnable[8];
  int renderStateLock[17];               // lock counts
  int wrapMode[8];                       // wrap mode per texture stage
  int textureGeneration[8];
  int uvScrolling[8];
  GXTexCoordID textureCoord[8];
  int stateActive;                       // BDSTATEACTIVE_* bits of extra TEV work
  int stateActiveLast, stateChanged, basicStages, basicStagesLast, activeStages;
  GXTexObj* zTexture;                    // the z texture in use, or NULL
  int environmentMapActive;              // 0, or 1 + the texture-matrix slot of the environment map
  int specularActive;
  float textureLod;                      // the LOD bias
  int hangCheck;                         // the flip uses the hang check
  u8 invalidRenderState[17];             // 1: the next set goes through to the back-end
};

extern _TBRenderStateInfo bRenderState;

/// A recorded set of states, applied in one call. The caller owns the storage.
struct TBRenderStateBlock {
  int textureEnable[8];
  u32 states[17][2];
};

// --- Render states ----------------------------------------------------------------------------------------

/// Sets a state: OK (0) when applied, NOCHANGE (1) when the cache held the values, FAILEDLOCKED (2)
/// when locked. A state number above 16 is ignored with a warning (NOCHANGE).
EBRenderStateReturnValue bdSetRenderState(unsigned int renderState, unsigned int value1, unsigned int value2);
/// The cached value1, value2 through the pointer when not NULL; 0 for a state number above 16.
unsigned int bdGetRenderState(unsigned int renderState, unsigned int* value2);
/// Saves the cached pair (up to 15 levels) and sets the new values; the result of the set.
EBRenderStateReturnValue bdPushRenderState(unsigned int state, unsigned int value1, unsigned int value2);
/// Restores the saved pair; the result of the re-set, or 0 when nothing was restored.
int bdPopRenderState(unsigned int state);
/// Raise or lower the lock count; unlock returns the new count (lock returns it too).
int bdLockRenderState(int renderState);
int bdUnlockRenderState(int renderState);
/// The next bdSetRenderState of the state is applied even when its values are unchanged.
void bInvalidateRenderState(unsigned int renderState);
/// The back-end: caches the values and makes the graphics calls, with no lock or change test.
void bSetRenderState(unsigned int state, unsigned int value1, unsigned int value2);
/// 1 when value1 lies inside the table the state indexes (cull modes, compare functions, blend
/// modes, texture stages); 0 with a logged warning otherwise.
int bCheckRenderStateValue(unsigned int state, unsigned int value1);
/// Enables stages 0 to stages - 1 and sets the other 16 states to their start values.
void bSetInitialRenderStates(int stages);
/// Resets the whole record to its start values (display open).
void bSetDefaultRenderStates();

// --- Blocks ----------------------------------------------------------------------------------------------------

/// Writes the block defaults.
void bdInitRenderStateBlock(TBRenderStateBlock* stateBlock);
/// Records a pair (state 13: value2 as the enable of stage value1).
void bdSetRenderStateBlockState(TBRenderStateBlock* stateBlock, unsigned int state, unsigned int value1,
                                unsigned int value2);
/// Sets every recorded state in order, then the stage enables; the result of the last set.
EBRenderStateReturnValue bdSetRenderStateBlock(TBRenderStateBlock* stateBlock);

// --- Blending, wrap, fog, alpha --------------------------------------------------------------------------

/// GXSetBlendMode of the mode (state 6 off: no blending); leaves the cache alone. A mode above 11
/// is ignored with a warning.
void bSetAlphaBlendMode(unsigned int value1);
/// Records a stage's wrap mode; stage 0's also becomes state 2's value unless state 2 is locked.
void bSetWrapMode(unsigned int stage, unsigned int mode);
/// The fog range; re-applies fog when it is on.
void bdSetFogRange(float nearDist, float farDist);
/// The fog colour (alpha 255); re-applies fog when it is on.
void bdSetFogColour(int red, int green, int blue);
/// TEV register 1's alpha = newAlphaScale (0..127) doubled; stateActive bit 0x1 unless it is 127.
void bSetGlobalAlpha(int newAlphaScale);
/// Clears the z texture in use, if any, and re-binds the last active stage's texture.
void bSetNoZTexture();
/// Loads the view's normal matrix as the environment map's texture matrix; 1 when one is active.
int bUpdateEnvironmentMapMatrix();

// --- Render targets ---------------------------------------------------------------------------------------

/// Creation flags.
#define BDRENDERTARGET_USEDEPTHS 0x1u
#define BDRENDERTARGET_NOCOPYFILTER 0x4u
#define BDRENDERTARGET_INTENSITY 0x10u
#define BDRENDERTARGET_ALPHA 0x20u
/// Switch flags of bdSetRenderTarget.
#define BDSETRENDERTARGET_CLEARRGB 0x1u
#define BDSETRENDERTARGET_CLEARZ 0x2u
#define BDSETRENDERTARGET_NOCLEAROLD 0x4u

/// An off-screen target. The sentinel bRenderTargetList stands for the screen.
struct _TBRenderTarget {
  _TBTexture dummyTexture;      // the image dressed as a texture so that it can be bound
  _TBRenderTarget* next;
  _TBRenderTarget* prev;
  int width, height, rgbDepth, zDepth;
  u32 flags;                    // creation flags
  int vpX, vpY, vpWidth, vpHeight;              // the viewport last set while current
  int clipXPos, clipYPos, clipWidth, clipHeight;  // the clip rectangle likewise
  void* texData;                // the colour image
  void* zData;                  // the z image, or NULL
  int textureBytes;             // size of the colour image
  GXTexObj ztextureFormat;      // not used by the display
  GXTexFmt copyFormat;          // the format the resolve copies in
};

extern _TBRenderTarget bRenderTargetList;
/// The off-screen target being drawn into, or NULL for the screen.
extern _TBRenderTarget* bCurrentRenderTarget;

/// A target of width x height (clamped to the display); NULL for a refused colour format or when
/// memory runs out (logged; nothing is kept).
_TBRenderTarget* bdCreateRenderTarget(int width, int height, int rgbBits, int zBits, unsigned int flags);
/// Deletes one target, or every target when NULL.
void bdDeleteRenderTarget(_TBRenderTarget* target);
/// Makes target current (NULL = the screen), resolving the previous one into its images and clearing
/// the new one as the flags ask; 1.
int bdSetRenderTarget(_TBRenderTarget* target, int r, int g, int b, int a, float depth, unsigned int flags);
int bSetRenderTarget(_TBRenderTarget* target, int r, int g, int b, int a, float depth, unsigned int flags);
/// Binds the target's image as the texture of a stage.
void bdSetRenderTargetAsTexture(_TBRenderTarget* target, int stage);

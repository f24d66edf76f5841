// Screen textures: the picture drawn so far copied into a render target and bound as a texture (for
// the screen effects and bloom), the conversions between linear images and the graphics
// processor's tiled layout, and the screen-to-texture grab that the flip serves strip by strip.
#pragma once
#include "bDisplay/texture.h"
#include "bKernel/bTypes.h"

struct _TBRenderTarget;

/// Screen-as-texture flags.
#define BDSCREENASTEXTURE_OWNSIZE 0x2  // capture the info's own width x height, not the display's
#define BDSCREENASTEXTURE_16BIT 0x4
#define BDSCREENASTEXTURE_32BIT 0x8

struct _TBScreenAsTextureInfo {
  int width, height;        // the captured size
  int texWidth, texHeight;  // the render target's size
  float sScale, tScale;     // texture-coordinate scales: the captured part of the target
  int flags;
  _TBRenderTarget* target;
};

enum EBScreenToTextureState {
  EBSCREENTOTEXTURESTATE_IDLE = 0,
  EBSCREENTOTEXTURESTATE_PROCESSING = 1,
  EBSCREENTOTEXTURESTATE_SUCCESS = 2,
  EBSCREENTOTEXTURESTATE_FAILED = 3,
};

/// A request to scale a rectangle of the screen into an ordinary texture during the flip.
struct TBScreenToTexture {
  _TBTexture* texture;            // the texture to fill (frame 0; 16- or 32-bit tiled format)
  EBScreenToTextureState status;  // PROCESSING asks the flip to serve it
  int passn;                      // flips still to wait
  int screenXp, screenYp, screenWidth, screenHeight;
};

/// The one request; IDLE at start. Code that wants a grab fills it and sets status to PROCESSING.
extern TBScreenToTexture bScreenToTexture;

/// Creates the render target for a capture; 0 (target NULL) when it cannot be created.
int bdBeginScreenAsTexture(unsigned int flags, _TBScreenAsTextureInfo* screenTextureInfo);
/// Copies the screen so far into the target and binds it to the stage; 1 when both succeed, 0 when
/// there is no target.
int bdSetScreenAsTexture(int stage, _TBScreenAsTextureInfo* screenTextureInfo);
/// Binds the target to the stage and sets the texture-coordinate scales; 1.
int bMakeScreenTextureActive(int stage, _TBScreenAsTextureInfo* screenTextureInfo);
/// Copies the whole screen into the target's image (no clear); 1.
int bCopyScreenIntoBuffer(int stage, _TBScreenAsTextureInfo* screenTextureInfo);
/// Deletes the target (when there is one) and clears it.
void bdEndScreenAsTexture(_TBScreenAsTextureInfo* screenTextureInfo);

/// Writes a linear image (row-major; 4 bytes A, R, G, B per texel for the 32-bit format, else the
/// 16-bit texels) into the current frame's top level in tiled order; with srcImageData NULL, converts
/// the frame in place. Serves the 32-bit and 16-bit tiled formats with sizes that are multiples of 4;
/// 1, or 0 (logged) for a texture it cannot serve. NULL texture: nothing, 1.
int bFormatLinearDataIntoTexture(_TBTexture* texture, void* srcImageData, void* srcClutData);
/// The reverse: the current frame's top level as a linear image into dstImageData, or in place.
int bFormatTextureIntoLinearData(_TBTexture* texture, void* dstImageData, void* dstClutData);

/// Serves bScreenToTexture; run by the flip after it has waited for the graphics processor.
void bProcessScreenToTexture();

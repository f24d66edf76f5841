// The console's boot-ROM font: loaded into the heap from the OS, its sheets bound straight to texture
// map 0, and characters drawn as quads in vertex format 7 (positions in sixteenths of a pixel,
// texture coordinates in texels scaled by the stage's texture matrix).
#include "bDisplay/display.h"
#include "bDisplay/font.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "sdk/gx.h"
#include "sdk/os.h"

// Loads the OS font into one heap block on first use and prints strings of 16-bit characters from
// it. For each character the printing loop asks the OS for the sheet and cell, binds the sheet if
// it differs from the last one, and draws one quad. The font header and the last bound sheet are
// shared by all these steps. Printing sets GX registers directly, so it ends by putting the
// engine's own texture and stage state back.
OSFontHeader* bROMFont = nullptr;
// Compared by address to skip reloading a sheet, so it must be cleared whenever texture map 0 may
// hold something else.
void* bROMLastTexture = nullptr;

// Returns 1 at once if the font is already loaded. On failure bROMFont stays null, so the next
// call tries again.
int bdLoadROMFont() {
  if (bROMFont) return 1;
  const u16 encode = OSGetFontEncode();
  // An encoding other than these two gives size 0, which skips the allocation and fails below.
  const u32 size = encode == OS_FONT_ENCODE_ANSI ? OS_FONT_SIZE_ANSI
                   : encode == OS_FONT_ENCODE_SJIS ? OS_FONT_SIZE_SJIS
                                                   : 0u;
  void* data = size ? bkHeapAlloc(size, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_DISPLAY) : nullptr;
  if (!data) {
    bkPrintf("bLoadROMFont: Unable to allocate memory to load ROM font data\n");
    return 0;
  }
  if (!OSInitFont((OSFontHeader*)data)) {
    bkPrintf("bLoadROMFont: ROM font is only available in boot ROM ver 0.8 or later.");
    bkHeapFree(data);
    return 0;
  }
  bROMFont = (OSFontHeader*)data;
  bROMLastTexture = nullptr;
  // The graphics processor reads sheets from main memory, so the font data must be written out of
  // the CPU cache first.
  DCStoreRange(data, size);
  return 1;
}

void bdFreeROMFont() {
  bkHeapFree(bROMFont);
  bROMFont = nullptr;
  // Forgotten with the block, since a later load could place a different sheet at the same
  // address.
  bROMLastTexture = nullptr;
}

void bLoadROMFontTexture(void* texture) {
  if (texture == bROMLastTexture || !bROMFont) return;
  GXTexObj obj;
  GXInitTexObj(&obj, texture, bROMFont->sheetWidth, bROMFont->sheetHeight, (GXTexFmt)bROMFont->sheetFormat, GX_CLAMP,
               GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  bROMLastTexture = texture;
}

// Positions and fontSize are in sixteenths of a pixel, xChar and yChar in texels. Ascent and
// descent scale by fontSize / cellWidth: ascent 20, cell width 24 and fontSize 384 give 320, or 20
// pixels.
void bDrawROMFontChar(int x, int y, int z, int r, int g, int b, int a, int xChar, int yChar, int fontSize) {
  const OSFontHeader* f = bROMFont;
  if (!f || !f->cellWidth) return;
  const int y0 = y - f->ascent * fontSize / f->cellWidth;
  const int y1 = y + f->descent * fontSize / f->cellWidth;
  const int cw = f->cellWidth, ch = f->cellHeight;
  GXBegin(GX_QUADS, GX_VTXFMT7, 4);
  GXPosition3s16((s16)x, (s16)y0, (s16)z);
  GXColor4u8((u8)r, (u8)g, (u8)b, (u8)a);
  GXTexCoord2s16((s16)xChar, (s16)(yChar + ch));
  GXPosition3s16((s16)(x + fontSize), (s16)y0, (s16)z);
  GXColor4u8((u8)r, (u8)g, (u8)b, (u8)a);
  GXTexCoord2s16((s16)(xChar + cw), (s16)(yChar + ch));
  GXPosition3s16((s16)(x + fontSize), (s16)y1, (s16)z);
  GXColor4u8((u8)r, (u8)g, (u8)b, (u8)a);
  GXTexCoord2s16((s16)(xChar + cw), (s16)yChar);
  GXPosition3s16((s16)x, (s16)y1, (s16)z);
  GXColor4u8((u8)r, (u8)g, (u8)b, (u8)a);
  GXTexCoord2s16((s16)xChar, (s16)yChar);
  GXEnd();
}

// Takes x, y and cwidth in pixels; a cwidth of 0 means the font's own cell width. Stops at len or
// at a zero character. Returns the last line's advance, as a newline resets the pen, and cheight
// receives one line's step, not the whole text's height.
int bdPrintROMFont(unsigned short* string, int len, int x, int y, int r, int g, int b, int a, int cwidth,
                   int* cheight) {
  bCalcTotalMatrix();
  bdSetTexture(0, nullptr);
  if (!bdLoadROMFont()) return 0;
  // Other textures may have gone into texture map 0 since the last print.
  bROMLastTexture = nullptr;
  const OSFontHeader* f = bROMFont;
  const int s = (cwidth ? cwidth : f->cellWidth) * 16;

  TBMatrix texMatrix;
  bmVanillaMatScale(texMatrix, 1.0f / (float)f->sheetWidth, 1.0f / (float)f->sheetHeight, 1.0f);
  bdEnableTextureMatrix(0, BTEXTUREMATRIXTYPE_TEXTURECOORD);
  bdSetTextureMatrix(0, texMatrix, nullptr);
  GXSetNumChans(1);
  GXSetNumTevStages(1);
  // Texture times vertex colour, doubled and clamped, so a vertex value of 128 leaves the texture
  // about unchanged.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
  GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
  GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  bRenderState.currentChannelID[0] = GX_COLOR0A0;
  bSetupVtxDesc(BVERTTYPE_FONT, 0);

  int pen = 0;
  int yPos = y * 16;
  const int lineStep = f->leading * s / f->cellWidth;
  for (int i = 0; i < len && string[i]; ++i) {
    const char c = (char)(string[i] & 0xFF);
    if (c == '\n') {
      pen = 0;
      yPos += lineStep;
      continue;
    }
    const char text[2] = {c, 0};
    void* image = nullptr;
    s32 texelX = 0, texelY = 0, width = 0;
    OSGetFontTexture(text, &image, &texelX, &texelY, &width);
    if (!image) continue;
    bLoadROMFontTexture(image);
    bDrawROMFontChar(x * 16 + pen, yPos, 0, r, g, b, a, texelX, texelY, s);
    // The advance is the scaled glyph width less one pixel: width 14 in a 24-texel cell at s = 384
    // gives 224 - 16 = 208, or 13 pixels.
    pen += s * width / f->cellWidth - 16;
  }

  bdDisableTextureMatrix(0);
  bUpdateColourChannelStatus();
  bSetNumberOfActiveStages(bRenderState.basicStages, 0);
  // Texture map 0 and stage 0's TEV were set behind the texture cache: re-apply what it holds.
  bROMLastTexture = nullptr;
  bForceSetCurrentTexture(0);
  // Sixteenths are rounded up to whole pixels: a step of 392 gives 25.
  if (cheight) *cheight = (lineStep + 15) / 16;
  return (pen + 15) / 16;
}

// Stand-in for the save menus' drawing and the card file's texture locks until the display's fonts
// and texture locks are in: locks read 8-bit indexed frames straight from the texture, prints are
// recorded (and the texts of a frame logged when they change) instead of drawn. Replace the bodies with bdLockTexture
// and bdPrintFont when those land.
#include <string.h>

#include "bDisplay/texture.h"
#include "bInput/saveMenuDraw.h"
#include "bKernel/debug.h"

namespace {

constexpr int kMaxRecords = 32;
TBSaveDrawRecord gRecords[kMaxRecords];
int gCount = 0;
// What the current frame printed, and what was last logged: the log gets a line when it changes.
char gFrameText[512];
char gLastLogged[512];

void Append(const char* text) {
  size_t n = strlen(gFrameText);
  if (n && n + 3 < sizeof gFrameText) {
    memcpy(gFrameText + n, " | ", 4);
    n += 3;
  }
  strncat(gFrameText, text, sizeof gFrameText - 1 - n);
}

void Record(const _TBFont* font, const unsigned short* string, const _TBFontFormatting* formatting, float x, float y,
            int r, int g, int b, int a) {
  if (gCount >= kMaxRecords) return;
  TBSaveDrawRecord& rec = gRecords[gCount++];
  rec.font = font;
  rec.formatting = formatting;
  int n = 0;
  if (string)
    for (; n < (int)sizeof rec.text - 1 && string[n]; ++n) rec.text[n] = (char)string[n];
  rec.text[n] = 0;
  rec.x = x;
  rec.y = y;
  rec.r = r;
  rec.g = g;
  rec.b = b;
  rec.a = a;
  Append(rec.text);
}

}  // namespace

void* bSaveLockTexture(_TBTexture* texture, int frame, int* xDim, int* yDim, int* pitch, int* format,
                       unsigned char** palette) {
  if (!texture) return nullptr;
  if (xDim) *xDim = texture->xDim;
  if (yDim) *yDim = texture->yDim;
  if (format) *format = texture->format;
  if (palette) *palette = texture->palette;
  if (texture->format != BTEXTUREFORMAT_TILE_256PALETTE_RGB565 &&
      texture->format != BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3)
    return nullptr;
  if (frame < 0 || frame >= bSaveTextureFrames(texture) || !texture->frames) return nullptr;
  if (pitch) *pitch = texture->xDim;
  return texture->frames.get() + (size_t)frame * (size_t)texture->totalArea;
}

int bSaveTextureFrames(const _TBTexture* texture) {
  return !texture ? 0 : texture->noofFrames ? texture->noofFrames : 1;
}

void bSavePrintText(const _TBFont* font, const unsigned short* string, const _TBFontFormatting* formatting, int r,
                    int g, int b, int a) {
  Record(font, string, formatting, 0.0f, 0.0f, r, g, b, a);
}

void bSavePrintBox(const _TBFont* font, const unsigned short* string, float x, float y, float, float, int r, int g,
                   int b, int a) {
  Record(font, string, nullptr, x, y, r, g, b, a);
}

void bSaveDrawBeginFrame() {
  if (gFrameText[0] && strcmp(gFrameText, gLastLogged) != 0) {
    memcpy(gLastLogged, gFrameText, sizeof gLastLogged);
    bkPrintf("save menu shows: %s\n", gFrameText);
  }
  gFrameText[0] = 0;
  gCount = 0;
}
int bSaveDrawCount() { return gCount; }
const TBSaveDrawRecord* bSaveDrawGet(int index) { return index >= 0 && index < gCount ? &gRecords[index] : nullptr; }

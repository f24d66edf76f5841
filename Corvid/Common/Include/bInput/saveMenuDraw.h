// What the save menus and the card file draw from textures and fonts, through one small set of
// functions. Until the display's font printing and texture locks are in, saveMenuDrawStandIn.cpp
// implements them: the lock reads 8-bit indexed textures straight from their frames, and the
// prints record what would be drawn (the records of the current frame are kept for tests).
#pragma once

struct _TBFont;
struct _TBFontFormatting;
struct _TBTexture;

/// The texels of a frame of an 8-bit indexed texture in its tiled layout, with its size, row pitch,
/// format and palette (each output may be NULL); NULL for any other format or a frame out of range.
void* bSaveLockTexture(_TBTexture* texture, int frame, int* xDim, int* yDim, int* pitch, int* format,
                       unsigned char** palette);
/// The texture's animation frames (0 counts as 1).
int bSaveTextureFrames(const _TBTexture* texture);

/// Prints a 16-bit string in the font with the formatting and colour (components 0 to 127, alpha
/// to 255).
void bSavePrintText(const _TBFont* font, const unsigned short* string, const _TBFontFormatting* formatting, int r,
                    int g, int b, int a);
/// Prints a 16-bit string in a box (x, y from the screen's centre, width, height), centred
/// horizontally, top-aligned, wrapping, with no extra line space.
void bSavePrintBox(const _TBFont* font, const unsigned short* string, float x, float y, float width, float height,
                   int r, int g, int b, int a);

/// One recorded print.
struct TBSaveDrawRecord {
  const _TBFont* font;
  const _TBFontFormatting* formatting;  // NULL for a box print
  char text[160];                       // the string's low bytes
  float x, y;                           // a box print's place
  int r, g, b, a;
};
/// Starts a new frame of records (the save menu calls it once per poll).
void bSaveDrawBeginFrame();
/// The prints of the current frame, in order.
int bSaveDrawCount();
const TBSaveDrawRecord* bSaveDrawGet(int index);

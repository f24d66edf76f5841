// The loading text (see the header).
#include "UtilLoadingText.h"

#include <math.h>

#include "CGlobalData.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/resource.h"
#include "feCore/CFResourceClient.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"

// --- Tuning ---
static const float kWaveGlyphStep = 5.0f;
// Radians a second: a glyph goes through one full wave in 2 pi / 4, about 1.57 seconds.
static const float kWaveSpeed = 4.0f;
static const float kWaveHeight = 2.0f;

// Looks the font up by CRC on each call and keeps no pointer, so the result follows the package's
// loaded state.
const _TBFont* UtilMainFont() {
  CFResourceClient* client = g_globalData.m_pxMainFont;
  if (!client || !client->clientFlags.inMemory || !client->pakIndex) return nullptr;
  return (const _TBFont*)bkFindResourceByCRC(EBRESTYPE_FONT, client->nameCRC, client->pakIndex->id,
                                             BRESOURCE_KEEPGROUP, 1);
}

const unsigned short* UtilFindLoadingText(unsigned int stringCRC) {
  CFStringTableResource* text = g_globalData.m_pxGameText;
  if (!g_globalData.m_pxMainFont || !text || !text->stringTablePtr) return nullptr;
  const unsigned int crc = stringCRC ? stringCRC : g_globalData.m_xStringCRCs[ESTRINGCRC_LOADING_TEXT];
  // A missing line prints nothing rather than the table's stand-in text.
  _TBStringTableString* entry = text->FindStringTableEntryByCRC(crc);
  return entry ? entry->string.get() : nullptr;
}

void UtilRenderLoadingText(unsigned int stringCRC) {
  const unsigned short* string = UtilFindLoadingText(stringCRC);
  const _TBFont* font = UtilMainFont();
  // Both are tested because the text can be found while the font's package is not yet in memory.
  if (!string || !font) return;
  bdSetProjectionMode(0, 0);
  bdSetIdentityObjectMatrix();
  bdSetRenderState(6, 1, 0);
  bdSetRenderState(10, 0, 0);
  _TBFontFormatting format = {};
  format.x = -260.0f;
  format.y = -60.0f;
  format.width = 500.0f;
  format.height = 200.0f;
  format.horzFormat = EBFONTFORMATTING_LEFT;
  format.vertFormat = EBFONTFORMATTING_CENTRE;
  format.wrap = 0;
  format.lineSpace = 0.0f;
  // Counts 16-bit units up to the zero terminator, which is not printed.
  int length = 0;
  while (string[length]) ++length;
  bdPrintFont(font, string, length, &format, 127, 127, 127, 100, LoadingFontCallback, nullptr);
}

int LoadingFontCallback(EBFontCallbackReason reason, _TBFontCallbackInfo* info) {
  if (reason != EBFONTCALLBACKREASON_POLY || !info || !info->curVertex) return 1;
  // Glyph index and running time add up to the phase, so neighbours stand 5 radians apart and the
  // wave travels. At time 0 glyph 0 is not moved, and glyph 1 is moved by 2 sin 5, about -1.92.
  const float angle = (float)info->glyphIndex * kWaveGlyphStep + CFSystem::timeRunningSeconds * kWaveSpeed;
  const float dy = sinf(angle) * kWaveHeight;
  // All four corners get the same offset, so the letter moves without being bent.
  for (int i = 0; i < 4; ++i) info->curVertex[i].y += dy;
  return 1;
}

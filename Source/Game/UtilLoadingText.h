// The loading text: the game text's "TITLE_LOADING" line (or another) in the main font, its letters
// riding a travelling wave.
#pragma once
#include "bDisplay/font.h"

/// The main font's data, once its package has loaded; null before.
const _TBFont* UtilMainFont();
/// The text that UtilRenderLoadingText prints for the CRC (0: the loading line); null without the
/// main font or the game text, or when the table has no such line.
const unsigned short* UtilFindLoadingText(unsigned int stringCRC);
/// Draws the loading text; nothing when UtilFindLoadingText finds none.
void UtilRenderLoadingText(unsigned int stringCRC);
/// Moves each glyph of the loading text up and down along a wave; 1 for every reason.
int LoadingFontCallback(EBFontCallbackReason reason, _TBFontCallbackInfo* info);

// STAND-IN until the game's CRC-named strings land: the 29 bonus codes (their rows 348 to 376), as
// the progress compares a typed code with them. Replaced by CStringCRC's table.
#pragma once

#define GAME_NOOF_BONUS_CODES 29

/// The CRC of bonus code `index` (0 to 28, rows 348 to 376 in order).
unsigned int BonusCodeCRCStandIn(int index);
/// The code's text, for tests and the character-entry screen.
const char* BonusCodeTextStandIn(int index);

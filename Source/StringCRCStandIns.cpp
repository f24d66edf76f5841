// STAND-IN of the bonus-code rows of the CRC-named strings (see the header).
#include "StringCRCStandIns.h"

#include "bKernel/crc.h"

// Looks up bonus codes by index: both functions read this one table behind the same bounds check,
// so text and CRC for an index come from the same entry, and an index outside it gives 0 or "".
static const char* const kBonusCodes[GAME_NOOF_BONUS_CODES] = {
    "AVIATOR", "PUNKROCK", "BONEYARD", "BIGBRAIN", "TUXEDO",   "SAFARI",   "PIRATE",  "RATTLE",
    "INVENTOR", "FRONDTAIL", "GIANTBOT", "HOTROD",  "SPIRAL",  "STARSHIP", "SWIRLY",  "DIZZY",
    "EYEBEAM",  "FLAMES",   "KAPOW",   "QUACKER", "ROCKETRAY", "ALLWORLDS", "ZILLIONS", "PLAYTIME",
    "IRONHIDE", "FULLTANK", "NOCLOCK", "SEEDSNIFF", "SEEDSALL"};

unsigned int BonusCodeCRCStandIn(int index) {
  return index >= 0 && index < GAME_NOOF_BONUS_CODES ? bkStringCRC(kBonusCodes[index], 0) : 0;
}

const char* BonusCodeTextStandIn(int index) {
  return index >= 0 && index < GAME_NOOF_BONUS_CODES ? kBonusCodes[index] : "";
}

// The checks the game world makes of a world sector's settings (see the header).
#include "SectorEntityClasses.h"

#include "Game/CGameMode_World.h"
#include "Game/CSpeechManager.h"
#include "bKernel/debug.h"

namespace {

bool RefuseInt(const char* field, int& value, int first, int last, int fallback) {
  if (value >= first && value <= last) return false;
  bkPrintf("World Sector: *** ERROR %s %d is out of range (%d to %d): refused, %d taken\n", field, value, first, last,
           fallback);
  value = fallback;
  return true;
}

bool RefuseVolume(const char* field, float& value) {
  if (value >= 0.0f && value <= 255.0f) return false;  // a NaN fails both
  bkPrintf("World Sector: *** ERROR %s %g is out of range (0 to 255): refused, 255 taken\n", field, (double)value);
  value = 255.0f;
  return true;
}

}  // namespace

int CheckWorldSectorSettings(CECWorldSector* s) {
  if (!s) return 0;
  int refused = 0;
  refused += RefuseInt("gameType", s->gameType, EPSEGAMETYPE_NONE, EPSEGAMETYPE_2_5D_PLATFORM,
                       EPSEGAMETYPE_PLATFORM);
  // EPSESPEECH_GROUP_NOOF names no group.
  refused += RefuseInt("speechGroup", s->speechGroup, 0, EPSESPEECH_GROUP_NOOF, 0);
  refused += RefuseVolume("musicSubstreamVolume1", s->musicSubstreamVolume1);
  refused += RefuseVolume("musicSubstreamVolume2", s->musicSubstreamVolume2);
  refused += RefuseVolume("musicSubstreamVolume3", s->musicSubstreamVolume3);
  refused += RefuseVolume("musicSubstreamVolume4", s->musicSubstreamVolume4);
  if (s->levelReferenceName < EPSELEVEL_REFERENCE_NAME_NOT_SET_YET ||
      s->levelReferenceName >= EPSELEVEL_REFERENCE_NAME_NOOF_ENTRIES) {
    bkPrintf("World Sector: *** ERROR levelReferenceName %d is out of range: refused, 0 taken\n",
             (int)s->levelReferenceName);
    s->levelReferenceName = EPSELEVEL_REFERENCE_NAME_NOT_SET_YET;
    ++refused;
  }
  return refused;
}

// Save files on the memory card: a file put on the card as this game's save and loaded by the save
// back-end (header, banner, icon and description checks, the data and its CRC) on the kernel's frames.
#define QF_FUZZ_KERNEL
#define QF_FUZZ_SETUP
// Each input makes a card afresh (its files synced to the host's disc): fewer inputs in ./test.sh.
#define QF_FUZZ_BRIEF_RUNS 1500
#include <algorithm>

#include "bDisplay/texture.h"
#include "bInput/saveCard.h"
#include "bInput/saveMenu.h"
#include "fuzzSupport.h"
#include "host/plcard.h"
#include "saveFileWriter.h"

namespace {

constexpr int kSlotBytes = 4096;
std::string gCard;
_TBGameSaveInfo gInfo;
_TBGameSaveDirEntry gEntries[16];
u8 gBuffer[kSlotBytes];

bool IsEnd(EBGameSaveStatus s) {
  switch (s) {
    case BGAMESAVE_NOMEDIA: case BGAMESAVE_INVALIDMEDIA: case BGAMESAVE_BROKENFORMATMEDIAYN:
    case BGAMESAVE_FORMATMEDIAYN: case BGAMESAVE_LOADNOTFOUND: case BGAMESAVE_LOADOK: case BGAMESAVE_LOADFAILED:
    case BGAMESAVE_LOADFAILEDCRC: case BGAMESAVE_LOADCANCELED: case BGAMESAVE_DAMAGEDCARDRETRYYN:
    case BGAMESAVE_LOADYN: case BGAMESAVE_MEDIAFULL: case BGAMESAVE_MEDIAFULL_MANAGEYN:
      return true;
    default:
      return false;
  }
}

EBGameSaveStatus RunUntilEnd() {
  EBGameSaveStatus s = bCurrentGameSaveStatus;
  int numFiles = 0;
  for (int i = 0; i < 400; ++i) {
    s = biGameSaveGetStatus(gEntries, 16, &numFiles, &gInfo);
    PLPollAlarms();
    PLHostFrameShown();
    if (IsEnd(s)) return s;
  }
  return s;
}

}  // namespace

void QfFuzzSetUp() {
  gCard = qffuzz::DiscDir() + "/cardA";
  memset(&gInfo, 0, sizeof gInfo);
  strcpy(gInfo.gameName, "Quillfin");
  strcpy(gInfo.comment, "Quillfin save");
  memcpy(gInfo.companyCode, "QZ", 2);
}

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  qftools::SaveFileDesc d;
  d.data.assign(kSlotBytes, 0x5A);
  d.description = u"slot one";
  seeds.Add("save", qftools::BuildSaveFile(d));
  d.iconFrames.assign(2, std::vector<uint8_t>(32 * 32, 7));
  d.data.assign(100, 1);
  seeds.Add("two_icons", qftools::BuildSaveFile(d));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size > 8 * 8192) return;
  PLCardResetHost();
  std::error_code ec;
  std::filesystem::remove_all(gCard, ec);
  if (PLCardMakeImage(gCard.c_str(), 4, 8192) != 1) return;
  PLCardInsert(0, gCard.c_str());
  CARDStat st{};
  memcpy(st.fileName, "QUILLFIN", 8);
  memcpy(st.gameName, DVDGetCurrentDiskID()->gameName, 4);
  memcpy(st.company, DVDGetCurrentDiskID()->company, 2);
  st.iconAddr = 64;
  CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
  CARDSetIconFormat(&st, 0, CARD_STAT_ICON_C8);
  CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_MIDDLE);
  if (PLCardPutFile(0, &st, data, (u32)size) < 0) return;
  unsigned short name[] = {'Q', 'U', 'I', 'L', 'L', 'F', 'I', 'N', 0};
  biGameSaveStart(BGAMESAVE_LOAD, gBuffer, name, kSlotBytes, 0);
  if (RunUntilEnd() == BGAMESAVE_LOADYN) {
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, -1, &gInfo);
    RunUntilEnd();
  }
  biGameSaveEnd();
}

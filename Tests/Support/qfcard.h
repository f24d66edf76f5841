// Memory-card fixtures shared by the test programs: a card folder holding one German save in slot A's
// first file, stamped as the card stamps the game's own files.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/plcard.h"
#include "saveFileWriter.h"
#include "saveSlotWriter.h"
#include "sdk/dvd.h"

namespace qftest {

/// Makes a card image in the folder card, inserts it in slot A and writes one save holding slot.
inline void PutSaveOnCard(const std::string& card, const qftools::SaveSlotDesc& slot) {
  EXPECT_EQ(PLCardMakeImage(card.c_str(), 4, 8192), 1);
  PLCardInsert(0, card.c_str());
  qftools::SaveFileDesc file;
  file.gameName = "Quillfin: HRBLN";
  file.comment = "Spielstand 1";
  file.description = u"Hafen";
  file.data = qftools::BuildSaveSlot(slot);
  const std::vector<uint8_t> bytes = qftools::BuildSaveFile(file);
  CARDStat st{};
  memcpy(st.fileName, "QLFNDA", 6);  // the German save prefix and the first slot's letter
  DVDInit();
  memcpy(st.gameName, DVDGetCurrentDiskID()->gameName, 4);
  memcpy(st.company, DVDGetCurrentDiskID()->company, 2);
  st.iconAddr = 64;
  CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
  CARDSetIconFormat(&st, 0, CARD_STAT_ICON_C8);
  CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_MIDDLE);
  EXPECT_GE(PLCardPutFile(0, &st, bytes.data(), (u32)bytes.size()), 0);
  PLCardResetHost();
}

}  // namespace qftest

// A kernel brought up for the memory-card tests, with two fresh cards in host folders, the game's
// banner and icon textures, and frames that poll the card code and then complete the card's
// operations as a flip does.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bDisplay/texture.h"
#include "bInput/saveCard.h"
#include "bInput/saveMenu.h"
#include "bKernel/kernel.h"
#include "host/plcard.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "sdk/dvd.h"
#include "qftest.h"
#include "saveFileWriter.h"

namespace cardtest {

/// The game's save slot.
constexpr int kSlotBytes = 93028;

/// 8-bit indexed textures as the card file wants them, in static storage (32-bit addresses).
struct Textures {
  _TBTexture banner{}, icon{};
  u8 bannerTexels[96 * 32], iconTexels[4 * 32 * 32], bannerPalette[512], iconPalette[512];
  // The save-file writer's default patterns, so that a written file can be compared with its output.
  void Make(int iconFrames = 1) {
    for (int i = 0; i < 96 * 32; ++i) bannerTexels[i] = (u8)(1 + i * 7);
    for (int i = 0; i < 4 * 32 * 32; ++i) iconTexels[i] = (u8)(3 + (i % 1024) * 7 + (i / 1024));
    for (int i = 0; i < 512; ++i) bannerPalette[i] = (u8)(2 + i * 7);
    for (int i = 0; i < 512; ++i) iconPalette[i] = (u8)(9 + i * 7);
    Set(&banner, 96, 32, 1, bannerTexels, bannerPalette);
    Set(&icon, 32, 32, iconFrames, iconTexels, iconPalette);
  }
  static void Set(_TBTexture* t, int w, int h, int frames, u8* texels, u8* palette) {
    memset((void*)t, 0, sizeof *t);
    t->xDim = w;
    t->yDim = h;
    t->format = BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3;
    t->noofFrames = (u8)frames;
    t->totalArea = w * h;
    t->frames = texels;
    t->palette = palette;
  }
};
inline Textures gTextures;

inline std::vector<u8> Pattern(size_t n, u8 seed) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (u8)(seed + i * 13 + (i >> 9));
  return v;
}

/// Every file of a card folder and its bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') files[e->d_name] = qftest::ReadFile(dir + "/" + e->d_name);
    closedir(d);
  }
  return files;
}

class CardTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("card");
    PLCardResetHost();
    cardA_ = dir_ + "/cardA";
    cardB_ = dir_ + "/cardB";
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
    ASSERT_EQ(PLCardMakeImage(cardB_.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardA_.c_str());
    PLCardInsert(1, cardB_.c_str());
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, HeapBytes(), 0), 1);
    testing::internal::GetCapturedStderr();
    gTextures.Make();
    memset(&info_, 0, sizeof info_);
    strcpy(info_.gameName, "Quillfin");
    strcpy(info_.comment, "Quillfin save");
    info_.banner = &gTextures.banner;
    info_.icon = &gTextures.icon;
    memcpy(info_.companyCode, "QZ", 2);
    memset(bSaveDescription, 0, sizeof bSaveDescription);
  }
  /// The engine heap of the test's kernel.
  virtual unsigned HeapBytes() const { return 8u << 20; }
  void TearDown() override {
    biGameSaveEnd();
    testing::internal::CaptureStderr();
    bkShutdown();
    testing::internal::GetCapturedStderr();
    PLCardResetHost();
    PLPadResetHost();
  }

 public:
  /// One frame's end: the card's operations complete (as in the flip's retrace wait).
  static void Flip() {
    PLPollAlarms();
    PLHostFrameShown();
  }

  /// Polls the running back-end until its status is one of the stops (or frames run out).
  EBGameSaveStatus RunUntil(const std::vector<EBGameSaveStatus>& stops, int frames = 400) {
    EBGameSaveStatus s = bCurrentGameSaveStatus;
    for (int i = 0; i < frames; ++i) {
      s = biGameSaveGetStatus(entries_, 16, &numFiles_, &info_);
      Flip();
      for (EBGameSaveStatus stop : stops)
        if (s == stop) return s;
    }
    return s;
  }

  /// A whole save run of data under name: start, listing, answer, writing; the end status.
  EBGameSaveStatus Save(const char* name, std::vector<u8>& data, int replace = -1) {
    unsigned short wide[64];
    Wide(wide, name);
    biGameSaveStart(BGAMESAVE_SAVE, data.data(), wide, (int)data.size(), 0);
    EBGameSaveStatus s = RunUntil(kQuestionsAndEnds);
    if (s != BGAMESAVE_SAVEYN && s != BGAMESAVE_MAXSAVESPRESENT && s != BGAMESAVE_NOSPACEFORNEWSAVES) return s;
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, wide, replace, &info_);
    if (s != BGAMESAVE_SAVEYN) bCurrentGameSaveStatus = BGAMESAVE_SAVEINPROGRESS;
    return RunUntil(kQuestionsAndEnds);
  }

  /// A whole load run into buffer; the end status.
  EBGameSaveStatus Load(const char* name, std::vector<u8>& buffer) {
    unsigned short wide[64];
    Wide(wide, name);
    biGameSaveStart(BGAMESAVE_LOAD, buffer.data(), wide, (int)buffer.size(), 0);
    EBGameSaveStatus s = RunUntil(kQuestionsAndEnds);
    if (s != BGAMESAVE_LOADYN) return s;
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, wide, -1, &info_);
    return RunUntil(kQuestionsAndEnds);
  }

  static void Wide(unsigned short* out, const char* s) {
    int i = 0;
    for (; s[i]; ++i) out[i] = (unsigned char)s[i];
    out[i] = 0;
  }

  /// Puts a save file built by the writer onto the card in the slot, as this game's file.
  static s32 PutSave(int slot, const char* name, const qftools::SaveFileDesc& desc, u32 iconFrames = 1,
                     const char* game = nullptr) {
    std::vector<u8> bytes = qftools::BuildSaveFile(desc);
    CARDStat st{};
    // A card file name fills its 32 bytes and needs no terminator when it is that long.
    memcpy(st.fileName, name, std::min(strlen(name), sizeof st.fileName));
    const DVDDiskIDView id = DiskID();
    memcpy(st.gameName, game ? game : id.game, 4);
    memcpy(st.company, id.company, 2);
    st.commentAddr = 0;
    st.iconAddr = 64;
    CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
    for (u32 i = 0; i < iconFrames; ++i) {
      CARDSetIconFormat(&st, i, CARD_STAT_ICON_C8);
      CARDSetIconSpeed(&st, i, CARD_STAT_SPEED_MIDDLE);
    }
    return PLCardPutFile(slot, &st, bytes.data(), (u32)bytes.size());
  }

  struct DVDDiskIDView {
    char game[4];
    char company[2];
  };
  static DVDDiskIDView DiskID() {
    DVDDiskIDView v;
    memcpy(v.game, DVDGetCurrentDiskID()->gameName, 4);
    memcpy(v.company, DVDGetCurrentDiskID()->company, 2);
    return v;
  }

  inline static const std::vector<EBGameSaveStatus> kQuestionsAndEnds = {
      BGAMESAVE_NOMEDIA, BGAMESAVE_INVALIDMEDIA, BGAMESAVE_BROKENFORMATMEDIAYN, BGAMESAVE_FORMATMEDIAYN,
      BGAMESAVE_FORMATFAILED, BGAMESAVE_FORMATSUCCESSFUL, BGAMESAVE_MEDIAFULL, BGAMESAVE_MEDIAFULL_MANAGEYN,
      BGAMESAVE_SAVEYN, BGAMESAVE_SAVEOK, BGAMESAVE_SAVEFAILED, BGAMESAVE_SAVECANCELED, BGAMESAVE_LOADYN,
      BGAMESAVE_LOADNOTFOUND, BGAMESAVE_LOADOK, BGAMESAVE_LOADFAILED, BGAMESAVE_LOADFAILEDCRC,
      BGAMESAVE_LOADCANCELED, BGAMESAVE_DAMAGEDCARDRETRYYN, BGAMESAVE_DELETEYN, BGAMESAVE_DELETENOTFOUND,
      BGAMESAVE_DELETEOK, BGAMESAVE_DELETEFAILED, BGAMESAVE_DELETECANCELED, BGAMESAVE_NOSPACEFORNEWSAVES,
      BGAMESAVE_MAXSAVESPRESENT};

 protected:
  std::string dir_, cardA_, cardB_;
  _TBGameSaveInfo info_;
  _TBGameSaveDirEntry entries_[16];
  int numFiles_ = 0;
};

}  // namespace cardtest

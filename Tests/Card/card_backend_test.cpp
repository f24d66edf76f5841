// The card back-end: the save file's layout, listing, saving, loading, deleting, formatting,
// detection, the result mapping, the checks of a load, and saves interrupted at every step.
#include <algorithm>

#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "card_fixture.h"
#include "textureWriter.h"

namespace cardtest {
namespace {

using qftools::BuildSaveFile;
using qftools::SaveFileDesc;

// Only the data is set here; the other fields keep the writer's defaults, and a test that needs
// another description, version or icon changes the result before it is built.
SaveFileDesc GameSave(const std::vector<u8>& data) {
  SaveFileDesc d;
  d.data = data;
  return d;
}

TEST_F(CardTest, TheGamesSlotIsWrittenInTheCardFileLayout) {
  std::vector<u8> data = Pattern(kSlotBytes, 1);
  const char* description = "Level 3, 45%";
  // Plain ASCII, so widening each character is enough. The loop stops before the terminator, so
  // bSaveDescription must already hold zero after the text for the file to match the writer's.
  for (int i = 0; description[i]; ++i) bSaveDescription[i] = (unsigned short)description[i];
  ASSERT_EQ(Save("QUILLFIN", data), BGAMESAVE_SAVEOK);

  // The buffer is larger than the file on purpose: the result gives the true size, 13 * 8192 =
  // 106496, and the resize below drops the unused tail so that the vector comparison covers the
  // length too.
  std::vector<u8> file(200000);
  CARDStat st;
  ASSERT_EQ(PLCardGetFile(0, "QUILLFIN", nullptr, &st, file.data(), (u32)file.size()), 106496) << "13 sectors";
  file.resize(106496);
  SaveFileDesc want = GameSave(data);
  want.description = u"Level 3, 45%";
  const std::vector<u8> expected = BuildSaveFile(want);
  ASSERT_EQ(expected.size(), 106496u);
  EXPECT_TRUE(file == expected) << "the file differs from the writer's";
  // The header at 5184, its CRC over bytes 0 to 5195, the data at 5280.
  EXPECT_EQ(qftools::SaveFileHeaderOffset(want), 5184u);
  // The CRC is stored with its high byte first, right after the 5196 bytes it covers. It is put
  // together by hand so that the check does not depend on the byte order of the host.
  const u32 headerCRC = (u32)file[5196] << 24 | (u32)file[5197] << 16 | (u32)file[5198] << 8 | file[5199];
  EXPECT_EQ(headerCRC, bkCRC32(file.data(), 5196, 0));
  EXPECT_EQ(memcmp(file.data() + 5280, data.data(), data.size()), 0);
  EXPECT_EQ(st.commentAddr, 0u);
  EXPECT_EQ(st.iconAddr, 64u);
  EXPECT_EQ(CARDGetBannerFormat(&st), CARD_STAT_BANNER_C8);
  EXPECT_EQ(CARDGetIconFormat(&st, 0), CARD_STAT_ICON_C8);
  EXPECT_EQ(CARDGetIconSpeed(&st, 0), CARD_STAT_SPEED_MIDDLE);
  // The end mark in the slot after frame 0 is what makes this an icon of one frame.
  EXPECT_EQ(CARDGetIconSpeed(&st, 1), CARD_STAT_SPEED_END);
  // The status points at the header, which follows the pictures: 64 of text + 3072 banner texels +
  // 512 palette + 1024 icon texels + 512 palette = 5184.
  EXPECT_EQ(st.offsetData, 5184u);
}

TEST_F(CardTest, ShortDataLeavesZerosAfterItInTheFirstSector) {
  std::vector<u8> data = Pattern(100, 9);  // exactly sized: reading past it would be caught
  ASSERT_EQ(Save("QUILLFIN", data), BGAMESAVE_SAVEOK);
  std::vector<u8> file(8192);
  // The result is the size of the file and not the number of bytes copied, so 8192 also proves
  // that a short save takes one sector: 5280 + 100 = 5380 bytes, rounded up.
  ASSERT_EQ(PLCardGetFile(0, "QUILLFIN", nullptr, nullptr, file.data(), 8192), 8192);
  EXPECT_TRUE(std::equal(file.begin() + 5280, file.begin() + 5380, data.begin()));
  EXPECT_TRUE(std::all_of(file.begin() + 5380, file.end(), [](u8 b) { return b == 0; }));
  // The load gets a buffer of exactly 100 bytes, so the zeros that pad the sector must not be
  // copied back along with the data.
  std::vector<u8> back(100);
  EXPECT_EQ(Load("QUILLFIN", back), BGAMESAVE_LOADOK);
  EXPECT_EQ(back, data);
}

// A texture image made by the writer, fixed up in a heap block.
_TBTexture* HeapTexture(int32_t format, int w, int h) {
  // Builds the image bytes with the writer, copies them to a heap block and fixes them up there.
  // The caller owns the result and frees it by passing the texture itself to bkHeapFree; the block
  // is not freed separately.
  qftools::TextureDesc t;
  t.format = format;
  qftools::RgbaImage image = qftools::MakeImage(w, h);
  // A gradient, so that texels out of order would show in a comparison: the top byte follows x,
  // the next follows y and the low two stay 0x40FF. With w = 96, x = 95 gives 95 * 255 / 96 = 252.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Set(x, y, (uint32_t)(x * 255 / w) << 24 | (uint32_t)(y * 255 / h) << 16 | 0x40FFu);
  t.frames.push_back(image);
  std::vector<uint8_t> bytes = qftools::BuildTexture(t);
  void* block = bkHeapAllocEx((unsigned)bytes.size() + 1, "Test", 0, 0x2001, nullptr, 32);
  memcpy(block, bytes.data(), bytes.size());
  return bFixupTextureImage(block, (int)bytes.size(), "card");
}

TEST_F(CardTest, TheBannerAndIconAreStoredAsTheirLocksDeliverThem) {
  // Textures loaded as the game loads them: the lock's texels (in their tiled order) and palettes
  // go into the file unchanged.
  _TBTexture* banner = HeapTexture(qftools::kTexC8RGB5A3, 96, 32);
  // The icon's palette has another format than the banner's, yet both take 512 bytes, 256 entries
  // of two bytes, so the offsets checked below hold for either format.
  _TBTexture* icon = HeapTexture(qftools::kTexC8RGB565, 32, 32);
  ASSERT_TRUE(banner && icon);
  info_.banner = banner;
  info_.icon = icon;
  std::vector<u8> data = Pattern(kSlotBytes, 3);
  ASSERT_EQ(Save("QUILLFIN", data), BGAMESAVE_SAVEOK);
  std::vector<u8> file(8192);
  ASSERT_EQ(PLCardGetFile(0, "QUILLFIN", nullptr, nullptr, file.data(), 8192), 106496);
  // At one byte a texel the banner takes 96 * 32 = 3072 bytes, so its palette starts at 64 + 3072
  // = 3136, the icon at 3136 + 512 = 3648 and the icon's palette at 3648 + 32 * 32 = 4672.
  EXPECT_EQ(memcmp(file.data() + 64, banner->frames.get(), 3072), 0);
  EXPECT_EQ(memcmp(file.data() + 3136, banner->palette.get(), 512), 0);
  EXPECT_EQ(memcmp(file.data() + 3648, icon->frames.get(), 1024), 0);
  EXPECT_EQ(memcmp(file.data() + 4672, icon->palette.get(), 512), 0);
  EXPECT_EQ(banner->changed, 0) << "unlocked with nothing written";
  bkHeapFree(banner);
  bkHeapFree(icon);
}

TEST_F(CardTest, AnIconOfTwoFramesPutsTheHeaderAfterBoth) {
  gTextures.Make(2);
  std::vector<u8> data = Pattern(kSlotBytes, 4);
  ASSERT_EQ(Save("QUILLFIN", data), BGAMESAVE_SAVEOK);
  std::vector<u8> file(200000);
  CARDStat st;
  const s32 size = PLCardGetFile(0, "QUILLFIN", nullptr, &st, file.data(), (u32)file.size());
  ASSERT_GT(size, 0);
  file.resize((size_t)size);
  SaveFileDesc want = GameSave(data);
  // The frames lie one after the other in iconTexels, 32 * 32 = 1024 bytes apiece: frame 0 is
  // bytes 0 to 1023 and frame 1 bytes 1024 to 2047.
  for (int f = 0; f < 2; ++f)
    want.iconFrames.emplace_back(gTextures.iconTexels + f * 1024, gTextures.iconTexels + (f + 1) * 1024);
  EXPECT_TRUE(file == BuildSaveFile(want)) << "the file differs from the writer's";
  // One more frame of 1024 bytes moves the header from 5184 to 6208; the two frames share a
  // palette, so nothing else is added.
  EXPECT_EQ(st.offsetData, 6208u);
  EXPECT_EQ(CARDGetIconFormat(&st, 1), CARD_STAT_ICON_C8);
  EXPECT_EQ(CARDGetIconSpeed(&st, 1), CARD_STAT_SPEED_MIDDLE);
  EXPECT_EQ(CARDGetIconSpeed(&st, 2), CARD_STAT_SPEED_END);
}

TEST_F(CardTest, TexturesTheCardCannotHoldRefuseTheSave) {
  // Each case damages one property of textures that would otherwise be accepted. The lambdas
  // capture nothing, which is what lets them convert to plain function pointers.
  struct Case {
    const char* name;
    void (*spoil)(Textures&);
  };
  const Case cases[] = {
      {"banner not indexed", [](Textures& t) { t.banner.format = BTEXTUREFORMAT_TILE_565RGB; }},
      {"banner that cannot be locked", [](Textures& t) { t.banner.format = BTEXTUREFORMAT_DXT1; }},
      {"banner without texels", [](Textures& t) { t.banner.frames = nullptr; }},
      {"icon of another size", [](Textures& t) { t.icon.xDim = t.icon.yDim = 16; }},
      {"icon without a palette", [](Textures& t) { t.icon.palette = nullptr; }},
      {"icon of four frames", [](Textures& t) { t.icon.noofFrames = 4; }},
  };
  // Taken once, before the loop: no case may write, so the card must still match this first
  // snapshot after the last of them.
  const auto before = Snapshot(cardA_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Texels are made for four frames and the count is then set back to one. The case with four
    // frames only raises the count again, so it is refused for the number of frames and not for
    // missing texels.
    gTextures.Make(4);
    gTextures.icon.noofFrames = 1;
    c.spoil(gTextures);
    std::vector<u8> data = Pattern(kSlotBytes, 5);
    testing::internal::CaptureStderr();
    const EBGameSaveStatus s = Save("QUILLFIN", data);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, BGAMESAVE_SAVEFAILED);
    EXPECT_NE(log.find("bGameSavePrepareHeader: "), std::string::npos) << log;
    EXPECT_TRUE(Snapshot(cardA_) == before) << "nothing is written";
    // Ends the refused save, so that the next case starts from a closed session.
    biGameSaveEnd();
  }
}

TEST_F(CardTest, ASaveLoadsBackAndReplacesTheOldOne) {
  std::vector<u8> first = Pattern(kSlotBytes, 1), second = Pattern(kSlotBytes, 2), back(kSlotBytes);
  ASSERT_EQ(Save("QUILLFINA", first), BGAMESAVE_SAVEOK);
  ASSERT_EQ(Load("QUILLFINA", back), BGAMESAVE_LOADOK);
  EXPECT_TRUE(back == first);
  ASSERT_EQ(Save("QUILLFINA", second, 0), BGAMESAVE_SAVEOK);
  ASSERT_EQ(Load("QUILLFINA", back), BGAMESAVE_LOADOK);
  EXPECT_TRUE(back == second);
  // Two entries mean that replacing a save leaves neither the old file nor a temporary copy
  // behind.
  EXPECT_EQ(Snapshot(cardA_).size(), 2u) << "card.txt and one file";
}

TEST_F(CardTest, TheListingHoldsTheGamesFilesWithTheirDates) {
  // The calendar must be set before the files are put on the card, because the dates checked below
  // are those given to the files when they are made.
  PLHostSetCalendar(2026, 3, 14, 15, 9, 26);
  PutSave(0, "QUILLFINA", GameSave(Pattern(50, 1)));
  // Put between the two QUILLFIN files so that the prefix has something to reject: the listing
  // must close the gap and give QUILLFINC index 1.
  PutSave(0, "OTHERGAME", GameSave(Pattern(50, 2)));
  PutSave(0, "QUILLFINC", GameSave(Pattern(50, 3)));
  std::vector<u8> buffer(kSlotBytes);
  unsigned short prefix[16];
  Wide(prefix, "QUILLFIN");
  biGameSaveStart(BGAMESAVE_LOAD, buffer.data(), prefix, kSlotBytes, 0);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_LOADYN);
  ASSERT_EQ(numFiles_, 2);
  char name[64];
  EXPECT_STREQ(bkString16to8(name, entries_[0].filename), "QUILLFINA");
  EXPECT_STREQ(bkString16to8(name, entries_[1].filename), "QUILLFINC");
  // The size is that of the file on the card and not of its data: 5280 + 50 = 5330 bytes, rounded
  // up to one sector.
  EXPECT_EQ(entries_[0].size, 8192);
  EXPECT_EQ(entries_[1].cYear, 2026);
  EXPECT_EQ(entries_[1].mMonth, 3);
  EXPECT_EQ(entries_[1].mDay, 14);
  EXPECT_EQ(entries_[0].description[0], 0) << "a listing that reaches the last file number reads no headers";
}

TEST_F(CardTest, AShortListingReadsEachFilesDescription) {
  SaveFileDesc d = GameSave(Pattern(50, 1));
  d.description = u"Forest, 12%";
  PutSave(0, "QUILLFINA", d);
  std::vector<u8> buffer(kSlotBytes);
  unsigned short prefix[16];
  Wide(prefix, "QUILLFIN");
  biGameSaveStart(BGAMESAVE_LOAD, buffer.data(), prefix, kSlotBytes, 0);
  EBGameSaveStatus s = BGAMESAVE_CHECKINGMEDIA;
  // The status is polled by hand here instead of through RunUntil, because the listing is asked
  // for with 1 as its second argument. The limit of 300 turns makes a listing that never reaches
  // its question fail the assertion below instead of hanging.
  for (int i = 0; i < 300 && s != BGAMESAVE_LOADYN; ++i) {
    s = biGameSaveGetStatus(entries_, 1, &numFiles_, &info_);
    Flip();
  }
  ASSERT_EQ(s, BGAMESAVE_LOADYN);
  char text[64];
  EXPECT_STREQ(bkString16to8(text, entries_[0].description), "Forest, 12%");
}

TEST_F(CardTest, ALoadThatFailsItsChecksReportsItAndChangesNothing) {
  // A case can spoil the save at two points. spoilDesc acts before the writer runs, so the CRCs it
  // computes still fit the changed content; spoilFile acts on the finished bytes, so a CRC goes
  // stale unless the case computes it again.
  struct Case {
    const char* name;
    void (*spoilDesc)(SaveFileDesc&);
    void (*spoilFile)(std::vector<u8>&);
    EBGameSaveStatus want;
  };
  auto none = [](SaveFileDesc&) {};
  auto asIs = [](std::vector<u8>&) {};
  // The wanted status tells which check must stop the load. Version 3 comes with a matching CRC,
  // so it is a plain failure, while a banner byte falls under the header CRC and gives the CRC
  // status. Data byte 5280 + 40000 = 45280 lies in the sixth sector, so the data must be checked
  // beyond the header sector.
  const Case cases[] = {
      {"one flipped data byte", none, [](std::vector<u8>& f) { f[5280 + 40000] ^= 0x10; }, BGAMESAVE_LOADFAILEDCRC},
      {"bad header CRC", [](SaveFileDesc& d) { d.badHeaderCRC = true; }, asIs, BGAMESAVE_LOADFAILEDCRC},
      {"flipped banner byte", none, [](std::vector<u8>& f) { f[100] ^= 1; }, BGAMESAVE_LOADFAILEDCRC},
      {"other version", [](SaveFileDesc& d) { d.version = 3; }, asIs, BGAMESAVE_LOADFAILED},
      {"zeroed first sector", none, [](std::vector<u8>& f) { memset(f.data(), 0, 8192); }, BGAMESAVE_LOADFAILEDCRC},
      {"truncated to its first sector", none, [](std::vector<u8>& f) { f.resize(8192); }, BGAMESAVE_LOADFAILED},
      {"data size past the file", none,
       [](std::vector<u8>& f) {
         // A consistent header whose data size runs far past the file.
         f[5184 + 4] = 0x10;
         // Computed after the size is changed, over the same 5196 bytes as in a real save. Without
         // it the load would stop at the CRC and the size check would not be reached.
         const u32 crc = bkCRC32(f.data(), 5196, 0);
         // Writes the CRC high byte first: the shifts are 24, 16, 8 and 0 for bytes 5196 to 5199.
         for (int i = 0; i < 4; ++i) f[5196 + i] = (u8)(crc >> (24 - 8 * i));
       },
       BGAMESAVE_LOADFAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardA_.c_str());
    SaveFileDesc d = GameSave(Pattern(kSlotBytes, 4));
    c.spoilDesc(d);
    std::vector<u8> file = BuildSaveFile(d);
    c.spoilFile(file);
    // The status is filled by hand because the file goes on the card as raw bytes, which may be
    // cut short or spoiled, and not as a description the writer could build from.
    CARDStat st{};
    strcpy(st.fileName, "QUILLFIN");
    // Game and company must be those of the running disk, or the file would count as another
    // game's. Both fields have a fixed width of 4 and 2 characters and no terminator.
    memcpy(st.gameName, DiskID().game, 4);
    memcpy(st.company, DiskID().company, 2);
    st.commentAddr = 0;
    st.iconAddr = 64;
    CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
    CARDSetIconFormat(&st, 0, CARD_STAT_ICON_C8);
    // Only frame 0 gets a speed; the others stay zero from the initialiser, so the icon has one
    // frame.
    CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_MIDDLE);
    ASSERT_GE(PLCardPutFile(0, &st, file.data(), (u32)file.size()), 0);
    // Taken after the spoiled file is in place, so the comparison shows whether the load itself
    // wrote to the card.
    const auto before = Snapshot(cardA_);
    std::vector<u8> back(kSlotBytes);
    EXPECT_EQ(Load("QUILLFIN", back), c.want);
    EXPECT_TRUE(Snapshot(cardA_) == before) << "the card changed";
    biGameSaveEnd();
  }
}

TEST_F(CardTest, AFileWithAnotherIconLayoutIsMendedOnlyOnceItLoads) {
  // Written by another program with a two-frame icon in its status, the header where this game puts it.
  std::vector<u8> data = Pattern(kSlotBytes, 6), back(kSlotBytes);
  SaveFileDesc d = GameSave(data);
  d.badDataCRC = true;
  // The last argument gives the status two icon frames, while the header stays where one frame
  // puts it. Status and contents therefore disagree by 1024 bytes about where the header starts.
  PutSave(0, "QUILLFINB", d, 2);
  CARDStat st;
  // A null buffer of size 0 reads the status alone; a result above zero still shows that the file
  // exists.
  ASSERT_GT(PLCardGetFile(0, "QUILLFINB", nullptr, &st, nullptr, 0), 0);
  ASSERT_EQ(st.offsetData, 5184u + 1024u);
  EXPECT_EQ(Load("QUILLFINB", back), BGAMESAVE_LOADFAILEDCRC);
  ASSERT_GT(PLCardGetFile(0, "QUILLFINB", nullptr, &st, nullptr, 0), 0);
  EXPECT_EQ(st.offsetData, 5184u + 1024u) << "a save that fails its checks keeps its status";
  biGameSaveEnd();

  PutSave(0, "QUILLFINC", GameSave(data), 2);
  EXPECT_EQ(Load("QUILLFINC", back), BGAMESAVE_LOADOK);
  EXPECT_TRUE(back == data);
  ASSERT_GT(PLCardGetFile(0, "QUILLFINC", nullptr, &st, nullptr, 0), 0);
  // The successful load has rewritten the status to the game's own layout, so the offset is back
  // from 6208 to 5184 and the icon ends after one frame.
  EXPECT_EQ(st.offsetData, 5184u);
  EXPECT_EQ(CARDGetIconSpeed(&st, 1), CARD_STAT_SPEED_END);
}

TEST_F(CardTest, CardResultsMapToTheirStatuses) {
  // The fault is given as the n-th operation of kind op. WRITE 1, 2 and 3 are the header sector,
  // the whole data sectors and the last sector of the save.
  struct Case {
    const char* name;
    int op;
    u32 n;
    s32 result;
    EBGameSaveStatus want;
  };
  // Counted from the answer to the save question: mount, check, create, the writes, the status.
  const Case cases[] = {
      {"no card", PL_CARD_OP_MOUNT, 1, CARD_RESULT_NOCARD, BGAMESAVE_NOMEDIA},
      {"i/o error", PL_CARD_OP_WRITE, 1, CARD_RESULT_IOERROR, BGAMESAVE_DAMAGEDCARDRETRYYN},
      {"broken after the check", PL_CARD_OP_CHECK, 1, CARD_RESULT_BROKEN, BGAMESAVE_BROKENFORMATMEDIAYN},
      {"no room", PL_CARD_OP_CREATE, 1, CARD_RESULT_INSSPACE, BGAMESAVE_MEDIAFULL_MANAGEYN},
      {"encoding", PL_CARD_OP_MOUNT, 1, CARD_RESULT_ENCODING, BGAMESAVE_FORMATMEDIAYN},
      {"cancelled", PL_CARD_OP_WRITE, 2, CARD_RESULT_CANCELED, BGAMESAVE_SAVECANCELED},
      {"no file", PL_CARD_OP_SETSTATUS, 1, CARD_RESULT_NOFILE, BGAMESAVE_SAVEFAILED},
      {"other", PL_CARD_OP_WRITE, 3, CARD_RESULT_FATAL_ERROR, BGAMESAVE_SAVEFAILED},
      {"busy is retried", PL_CARD_OP_WRITE, 1, CARD_RESULT_BUSY, BGAMESAVE_SAVEOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardA_.c_str());
    std::vector<u8> data = Pattern(kSlotBytes, 3);
    unsigned short name[16];
    Wide(name, "QUILLFIN");
    biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 0);
    ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
    // Armed only once the question is up, so the mounts and checks made for the listing are not
    // counted. The fault strikes once, which is why the busy case can succeed on its second try.
    PLCardFailOperation(0, c.op, c.n, c.result);
    // The index -1 means that no listed file is replaced.
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, -1, &info_);
    EXPECT_EQ(RunUntil(kQuestionsAndEnds), c.want);
    biGameSaveEnd();
  }
}

TEST_F(CardTest, TheMediaCheckTellsWhatIsInTheSlot) {
  // The flags are compared as a whole, so a missing bit fails a case as much as an extra one. The
  // two invalid media differ in them: 1 | 4 | 8 = 13 for the other sector size, 1 | 4 = 5 for the
  // wrong device.
  struct Case {
    const char* name;
    int megabits, sectorSize, state;
    bool pulled;
    EBGameSaveStatus want;
    int flags;
  };
  const Case cases[] = {
      {"no card", 4, 8192, PL_CARD_STATE_OK, true, BGAMESAVE_NOMEDIA, 0},
      {"other sector size", 4, 16384, PL_CARD_STATE_OK, false, BGAMESAVE_INVALIDMEDIA, 1 | 4 | 8},
      {"not a card", 4, 8192, PL_CARD_STATE_WRONGDEVICE, false, BGAMESAVE_INVALIDMEDIA, 1 | 4},
      {"damaged, mended by the check", 4, 8192, PL_CARD_STATE_REPAIRABLE, false, BGAMESAVE_SAVEYN, 1},
      {"broken", 4, 8192, PL_CARD_STATE_BROKEN, false, BGAMESAVE_BROKENFORMATMEDIAYN, 1},
      {"formatted elsewhere", 4, 8192, PL_CARD_STATE_ENCODING, false, BGAMESAVE_FORMATMEDIAYN, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), c.megabits, c.sectorSize), 1);
    PLCardInsert(0, cardA_.c_str());
    PLCardSetState(0, c.state);
    // Pulled last, since the image has to be inserted before the slot can be emptied.
    if (c.pulled) PLCardPull(0);
    std::vector<u8> data = Pattern(kSlotBytes, 3);
    unsigned short name[16];
    Wide(name, "QUILLFIN");
    biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 0);
    EXPECT_EQ(RunUntil(kQuestionsAndEnds), c.want);
    EXPECT_EQ(cardInfo[0].flags, c.flags);
    biGameSaveEnd();
  }
}

TEST_F(CardTest, TheRoomOnTheCardDecidesTheSaveQuestion) {
  std::vector<u8> data = Pattern(kSlotBytes, 3);
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  // Runs a save up to its first question and ends it unanswered. Nothing is written, so it can be
  // asked again on the same card after only the free room has changed.
  auto question = [&]() {
    biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 0);
    EBGameSaveStatus s = RunUntil(kQuestionsAndEnds);
    biGameSaveEnd();
    return s;
  };
  EXPECT_EQ(question(), BGAMESAVE_SAVEYN);
  // The second argument is the room left free: 12 * 8192 = 98304 bytes against the 106496 a save
  // needs.
  PLCardFill(0, 12 * 8192);  // one sector short of a save
  EXPECT_EQ(question(), BGAMESAVE_MEDIAFULL_MANAGEYN);

  ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
  PLCardInsert(0, cardA_.c_str());
  PutSave(0, "QUILLFINA", GameSave(Pattern(50, 1)));
  // No room at all, but one of the game's own files is there. The answer is then that no new save
  // fits, not that the card is full, since the old one can still be replaced.
  PLCardFill(0, 0);
  EXPECT_EQ(question(), BGAMESAVE_NOSPACEFORNEWSAVES);

  ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
  PLCardInsert(0, cardA_.c_str());
  // Three files of the game are the limit, reported even though the card has plenty of room.
  for (const char* n : {"QUILLFINA", "QUILLFINB", "QUILLFINC"}) PutSave(0, n, GameSave(Pattern(50, 1)));
  EXPECT_EQ(question(), BGAMESAVE_MAXSAVESPRESENT);

  // An extra size: a further file must fit beside the save.
  ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
  PLCardInsert(0, cardA_.c_str());
  PLCardFill(0, 20 * 8192);
  // The save's 13 sectors and 8 extra make 21, one more than the 20 left free. With the extra size
  // back at 0 the same card has room enough.
  bGameSaveExtraSize = 8 * 8192;
  EXPECT_EQ(question(), BGAMESAVE_MEDIAFULL_MANAGEYN);
  bGameSaveExtraSize = 0;
  EXPECT_EQ(question(), BGAMESAVE_SAVEYN);
}

TEST_F(CardTest, DeletingAndFormatting) {
  PutSave(0, "QUILLFINA", GameSave(Pattern(50, 1)));
  PutSave(0, "QUILLFINB", GameSave(Pattern(50, 2)));
  unsigned short prefix[16], nameB[16];
  Wide(prefix, "QUILLFIN");
  Wide(nameB, "QUILLFINB");
  biGameSaveStart(BGAMESAVE_DELETE, nullptr, prefix, 0, 0);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_DELETEYN);
  // Index 1 is QUILLFINB in the listing, after QUILLFINA at 0; name and index must point at the
  // same file.
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, nameB, 1, &info_);
  EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_DELETEOK);
  EXPECT_GT(PLCardGetFile(0, "QUILLFINA", nullptr, nullptr, nullptr, 0), 0);
  // A result of -1 stands for a file that is not on the card; the tests below rely on it too.
  EXPECT_EQ(PLCardGetFile(0, "QUILLFINB", nullptr, nullptr, nullptr, 0), -1);
  biGameSaveEnd();

  // A broken card, formatted on the player's word, then read again.
  PLCardSetState(0, PL_CARD_STATE_BROKEN);
  std::vector<u8> data = Pattern(kSlotBytes, 3);
  biGameSaveStart(BGAMESAVE_SAVE, data.data(), prefix, kSlotBytes, 0);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_BROKENFORMATMEDIAYN);
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, nullptr, -1, &info_);
  // The answer itself moves the status on, before any polling, so the session counts as active
  // from that moment.
  EXPECT_EQ(bCurrentGameSaveStatus, BGAMESAVE_FORMATINPROGRESS);
  EXPECT_EQ(bGameSaveActive(), 1);
  EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_FORMATSUCCESSFUL);
  // The same session goes on after the format: the next run reads the empty card and comes to the
  // save question without a new start.
  EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
  EXPECT_EQ(PLCardGetFile(0, "QUILLFINA", nullptr, nullptr, nullptr, 0), -1);
}

TEST_F(CardTest, DetectionCountsTheListedGamesAndRecordsTheGamesFiles) {
  PutSave(0, "QUILLFINA", GameSave(Pattern(50, 1)));
  PutSave(0, "SEQUEL01", GameSave(Pattern(50, 2)), 1, "GQ2P");
  PutSave(0, "SEQUEL02", GameSave(Pattern(50, 3)), 1, "GQ2P");
  // Has the same game code as the SEQUEL files but another company, so it would be counted if the
  // game code alone were compared.
  CARDStat other{};
  strcpy(other.fileName, "STRANGER");
  memcpy(other.gameName, "GQ2P", 4);
  memcpy(other.company, "ZZ", 2);
  ASSERT_GE(PLCardPutFile(0, &other, "x", 1), 0);
  unsigned int ids[3] = {0x47513250u /* GQ2P */, 0x12345678u, 0x47513250u};
  int results[3] = {7, 7, 7};
  // These globals point at arrays on this test's stack, so they are cleared at the end; otherwise
  // they would dangle once the test returns.
  bDetectSaveIDs = ids;
  bDetectSaveResults = results;
  bDetectSaveCount = 3;
  for (int& r : results) r = 0;
  unsigned short prefix[16];
  Wide(prefix, "QUILLFIN");
  biGameSaveStart(BGAMESAVE_DETECT, nullptr, prefix, 0, 0);
  EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEOK);
  EXPECT_EQ(results[0], 2) << "another company's file is not counted";
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 2) << "an ID listed twice counts twice";
  unsigned short probe[16];
  Wide(probe, "QUILLFINA");
  EXPECT_EQ(biGameSaveCheckExistence(probe, 0), 1);
  // A shorter name is found as well, so the existence check compares prefixes and not whole names.
  Wide(probe, "QUILL");
  EXPECT_EQ(biGameSaveCheckExistence(probe, 0), 1);
  Wide(probe, "SEQUEL");
  // The SEQUEL files were counted for their listed ID but belong to another game, so they are not
  // among the recorded files.
  EXPECT_EQ(biGameSaveCheckExistence(probe, 0), 0);
  bDetectSaveIDs = nullptr;
  bDetectSaveResults = nullptr;
  bDetectSaveCount = 0;
}

// Every operation of a save over an old one, interrupted by a pulled card or a failed write: the
// next run settles what the save left, and the card holds the old save or the new one whole, never
// a copy of it beside the save.
TEST_F(CardTest, ASaveInterruptedAtAnyStepLeavesTheOldSaveOrTheNewOneWhole) {
  std::vector<u8> oldData = Pattern(kSlotBytes, 1), newData = Pattern(kSlotBytes, 2);
  // Operations after the answer: mount, check, creating the copy, its header sector, its whole data
  // sectors, its last sector, its status, deleting the old save, the copy taking its name.
  enum Outcome { OLD, NEW };
  // The old save stays until step 8 deletes it, so a fault up to and including that step keeps it
  // and the copy is dropped. At step 9 the old save is gone and the finished copy is the only one
  // left, so the next run gives it the name.
  const Outcome expected[9] = {OLD, OLD, OLD, OLD, OLD, OLD, OLD, OLD, NEW};
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  for (s32 fault : {CARD_RESULT_NOCARD, CARD_RESULT_IOERROR}) {
    // Step 10 runs without a fault. It proves that the nine steps are the whole save, so an
    // operation added later makes this test fail instead of going unchecked.
    for (u32 step = 1; step <= 10; ++step) {
      SCOPED_TRACE(testing::Message() << "fault " << fault << " at step " << step);
      ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
      PLCardInsert(0, cardA_.c_str());
      ASSERT_EQ(Save("QUILLFIN", oldData), BGAMESAVE_SAVEOK);
      biGameSaveEnd();
      biGameSaveStart(BGAMESAVE_SAVE, newData.data(), name, kSlotBytes, 0);
      ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
      if (step < 10) PLCardFailOperation(0, PL_CARD_OP_ANY, step, fault);
      // Index 0 is the old save in the listing, so this answer replaces it.
      biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, 0, &info_);
      const EBGameSaveStatus end = RunUntil(kQuestionsAndEnds);
      biGameSaveEnd();
      if (step == 10) {
        EXPECT_EQ(end, BGAMESAVE_SAVEOK) << "a save takes nine operations";
      } else {
        EXPECT_EQ(end, fault == CARD_RESULT_NOCARD ? BGAMESAVE_NOMEDIA : BGAMESAVE_DAMAGEDCARDRETRYYN);
      }
      // After a no-card fault the slot may be empty, and the card is put back; after an I/O error
      // it is still inserted.
      if (!PLCardFolder(0)) PLCardInsert(0, cardA_.c_str());
      std::vector<u8> back(kSlotBytes);
      // This load is the next run: before it looks for the save it has to settle whatever the
      // interrupted one left.
      const EBGameSaveStatus loaded = Load("QUILLFIN", back);
      biGameSaveEnd();
      const Outcome want = step == 10 ? NEW : expected[step - 1];
      ASSERT_EQ(loaded, BGAMESAVE_LOADOK);
      EXPECT_TRUE(back == (want == OLD ? oldData : newData)) << (want == OLD ? "old" : "new") << " save expected";
      EXPECT_EQ(PLCardGetFile(0, "~QUILLFIN", nullptr, nullptr, nullptr, 0), -1) << "the copy is settled";
      EXPECT_EQ(Snapshot(cardA_).size(), 2u) << "the card's description and one save";
    }
  }
}

// A new save interrupted at each step: no file, or the save whole.
TEST_F(CardTest, ANewSaveInterruptedAtAnyStepLeavesNothingOrTheWholeSave) {
  std::vector<u8> data = Pattern(kSlotBytes, 2);
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  // Mount, check, creating the copy, its three writes, its status, the copy taking the name.
  for (u32 step = 1; step <= 8; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardA_.c_str());
    biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 0);
    ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
    PLCardFailOperation(0, PL_CARD_OP_ANY, step, CARD_RESULT_NOCARD);
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, -1, &info_);
    EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_NOMEDIA);
    biGameSaveEnd();
    PLCardInsert(0, cardA_.c_str());
    std::vector<u8> back(kSlotBytes);
    const EBGameSaveStatus loaded = Load("QUILLFIN", back);
    biGameSaveEnd();
    if (step < 8) {
      EXPECT_EQ(loaded, BGAMESAVE_LOADNOTFOUND);
    } else {
      ASSERT_EQ(loaded, BGAMESAVE_LOADOK);
      EXPECT_TRUE(back == data);
    }
    EXPECT_EQ(PLCardGetFile(0, "~QUILLFIN", nullptr, nullptr, nullptr, 0), -1) << "the copy is settled";
  }
}

// A card with room for one save only: the save over it is written in place, its first sector
// zeroed first, so an interruption leaves a file that fails its checks rather than a mix that
// passes.
TEST_F(CardTest, WithoutRoomForACopyASaveIsWrittenOverTheOldOne) {
  std::vector<u8> oldData = Pattern(kSlotBytes, 1), newData = Pattern(kSlotBytes, 2);
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  // The save's mount, check, zeroing of the old first sector and its header sector: a pull at the
  // header, and no fault.
  for (u32 step : {4u, 0u}) {
    SCOPED_TRACE(step);
    ASSERT_EQ(PLCardMakeImage(cardA_.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardA_.c_str());
    ASSERT_EQ(Save("QUILLFIN", oldData), BGAMESAVE_SAVEOK);
    biGameSaveEnd();
    // Filled only after the old save is on the card. A copy needs 13 sectors and 12 are free, so
    // the save has to go over the old file.
    ASSERT_EQ(PLCardFill(0, 12 * 8192), 1);  // a sector short of a copy
    biGameSaveStart(BGAMESAVE_SAVE, newData.data(), name, kSlotBytes, 0);
    ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_NOSPACEFORNEWSAVES);
    bCurrentGameSaveStatus = BGAMESAVE_SAVEYN;  // as the save menu has it: the old save may be replaced
    if (step) PLCardFailOperation(0, PL_CARD_OP_ANY, step, CARD_RESULT_NOCARD);
    biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, 0, &info_);
    testing::internal::CaptureStderr();
    const EBGameSaveStatus end = RunUntil(kQuestionsAndEnds);
    testing::internal::GetCapturedStderr();
    biGameSaveEnd();
    EXPECT_EQ(end, step ? BGAMESAVE_NOMEDIA : BGAMESAVE_SAVEOK);
    EXPECT_EQ(PLCardGetFile(0, "~QUILLFIN", nullptr, nullptr, nullptr, 0), -1) << "no copy was made";
    if (!PLCardFolder(0)) PLCardInsert(0, cardA_.c_str());
    std::vector<u8> back(kSlotBytes);
    const EBGameSaveStatus loaded = Load("QUILLFIN", back);
    biGameSaveEnd();
    if (step) {
      // The first sector is still zero, so the header fails its CRC. Had it been left alone, the
      // old header could have vouched for data that was partly replaced.
      EXPECT_EQ(loaded, BGAMESAVE_LOADFAILEDCRC);
    } else {
      ASSERT_EQ(loaded, BGAMESAVE_LOADOK);
      EXPECT_TRUE(back == newData);
    }
  }
}

TEST_F(CardTest, AResetWaitsWhileASaveIsWritten) {
  std::vector<u8> data = Pattern(kSlotBytes, 2);
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 0);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, -1, &info_);
  EXPECT_EQ(bGameSaveActive(), 1);
  // An empty handler takes the place of the real reset, so the test can go on and compare the
  // count of resets.
  PLHostSetResetHandler([](int, u32, BOOL) {});
  const u32 resets = PLHostResetCount();
  // Refused while the save is active: the result is 0 and the count stays the same. The request is
  // held, and the later call with 0 carries it out.
  EXPECT_EQ(bResetCheck(2), 0);
  EXPECT_EQ(PLHostResetCount(), resets);
  EXPECT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEOK);
  EXPECT_EQ(bGameSaveActive(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(bResetCheck(0), 1) << "the held reset is carried out once the save is done";
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLHostResetCount(), resets + 1);
  // The handler is global, so it is taken out again for the tests that follow.
  PLHostSetResetHandler(nullptr);
}

}  // namespace
}  // namespace cardtest

namespace cardtest {
namespace {

TEST_F(CardTest, TheSecondSlotCanBeChosenWhileTheMediaAreChecked) {
  std::vector<u8> data = Pattern(kSlotBytes, 7);
  unsigned short name[16];
  Wide(name, "QUILLFIN");
  biGameSaveStart(BGAMESAVE_SAVE, data.data(), name, kSlotBytes, 1);
  ASSERT_EQ(RunUntil({BGAMESAVE_SELECTYN}), BGAMESAVE_SELECTYN);
  // The slots are 0 and 1, so 2 is refused even while a choice is open.
  EXPECT_EQ(biGameSaveSetActiveCardSlot(2), 0);
  PLCardSetState(1, PL_CARD_STATE_WRONGDEVICE);
  // The result is ignored: the run only lets the media check notice the new state of slot 1 before
  // the choice is tried.
  RunUntil({BGAMESAVE_INVALIDMEDIA, BGAMESAVE_SELECTYN}, 1);
  EXPECT_EQ(biGameSaveSetActiveCardSlot(1), 0) << "not a usable card";
  PLCardSetState(1, PL_CARD_STATE_OK);
  RunUntil({BGAMESAVE_SELECTYN}, 1);
  ASSERT_EQ(biGameSaveSetActiveCardSlot(1), 1);
  // Confirms the slot and not a save, so it needs neither a name nor an index; the save question
  // comes next and gets its own answer.
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, nullptr, -1, &info_);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEYN);
  biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, name, -1, &info_);
  ASSERT_EQ(RunUntil(kQuestionsAndEnds), BGAMESAVE_SAVEOK);
  EXPECT_EQ(PLCardGetFile(0, "QUILLFIN", nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(PLCardGetFile(1, "QUILLFIN", nullptr, nullptr, nullptr, 0), 106496);
  EXPECT_EQ(biGameSaveSetActiveCardSlot(0), 0) << "only while the media are checked";
  // Set directly, because the setter refuses outside the media check, as the line above shows.
  // Later tests expect slot 0.
  cardSlot = 0;
}

}  // namespace
}  // namespace cardtest

// The per-language string tables: which package each table's resource is sent to, how long a
// table's package stays, and the text helpers.
#include <string.h>

#include <filesystem>
#include <string>

#include "../PackageHandler/packageFixture.h"
#include "Game/CGameMode_WorldBase.h"
#include "Game/CGlobalData.h"
#include "Game/CStringTableManager.h"
#include "Game/UtilText.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "feCore/CFResourceHandler.h"
#include "stringTableWriter.h"

namespace {

using namespace pakfix;

// Checks how string tables are routed by building one-string packages, registering resources
// against them and polling frames until they load, and checks the text helpers on local buffers.
// Each fixture test starts with fresh global data, a new manager and the language set to D, which
// is why the packages it writes go under d/ and their tables end in .d. Registering a table does
// not yet ask for its package: ProcessStringTableList, or a game world's PostScriptParse, does
// that afterwards. One test instead walks the sample data on disk and compares its folders with
// the manager's names.
std::u16string Text(const unsigned short* s) {
  std::u16string out;
  while (s && *s) out += (char16_t)*s++;
  return out;
}

// Builds a package entry that holds a table with a single string. The text is widened one char at
// a time, so it must be plain ASCII; name carries the language suffix, as in "menu.d".
qftools::PackageFile Table(const std::string& name, const char* id, const char* text) {
  qftools::StringTableDesc desc;
  qftools::StringEntryDesc e;
  e.id = id;
  e.text = std::u16string(text, text + strlen(text));
  desc.entries.push_back(e);
  return {name, qftools::BuildStringTable(desc), {qftools::Tag("STAB")}};
}

// The manager, the string CRCs and bLanguage are all globals, so SetUp replaces them for each test
// and TearDown puts the language back to UK.
class StringTables : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // This must come first: the assignment replaces the whole structure, so CRCs or a manager set
    // up before it would be lost.
    g_globalData = CGlobalData();
    g_globalData.m_xStringCRCs.Init();  // the manager takes the tables' names from it
    g_globalData.m_pxStringTableManager = new ("File", 0, 0x1001) CStringTableManager();
    bLanguage = BLANGUAGEID_D;
  }
  // Undoes SetUp in reverse. The manager goes before the base fixture is torn down, and its
  // pointer is cleared so that later code cannot reach the deleted object.
  void TearDown() override {
    delete g_globalData.m_pxStringTableManager;
    g_globalData.m_pxStringTableManager = nullptr;
    bLanguage = BLANGUAGEID_UK;
    PackageTest::TearDown();
  }
  CStringTableManager& Manager() { return *g_globalData.m_pxStringTableManager; }
  // Makes a table resource and registers it, returning the pointer the handler gives back. The CRC
  // passed on is the resource's own field, not the argument: for a local table that field ends up
  // naming the table's localstrings_ package, whatever package was asked for.
  static CLocalStringTableResource* Register(const char* name, unsigned int packageCRC) {
    auto* r = new ("File", 0, 0x1001) CLocalStringTableResource(packageCRC, name);
    return static_cast<CLocalStringTableResource*>(
        fRegisterResourceClientEx(r, nullptr, r->packageCRC, 0, EFDEPLOYLOCATION_WORLD, 0));
  }
};

}  // namespace

TEST_F(StringTables, TheTableOfCRCsIsTheCRCNamedStringsOfTheThirtyFourLocalTables) {
  // The order matters: the index serves both as the EStringTable value and as the offset into the
  // run of string CRCs. Too many names would not compile, but too few would leave null pointers at
  // the end.
  const char* const names[ESTRINGTABLES_NOOF] = {
      "01_diesel_dreaming", "02_glimmerback_to_the_rescue", "03_giant_bunlet_chase", "04_alaskan_belly_trouble",
      "05_rocketrodeo", "06_giant_nimbrel", "07_chumps_away", "08_rooftop_rumble", "09_hypnotic_highway",
      "10_skibsday", "level1_stringtable", "level2_stringtable", "level3_stringtable", "level4_stringtable",
      "level5_stringtable", "level6_stringtable", "level7_stringtable", "level8_stringtable", "level9_stringtable",
      "translevel1_stringtable", "translevel2_stringtable", "translevel3_stringtable", "translevel4_stringtable",
      "translevel5_stringtable", "translevel6_stringtable", "translevel7_stringtable", "translevel8_stringtable",
      "errormessages", "gamecreditsstringtable", "minigames string table", "residentstringtable",
      "revcontstringtable", "quillbandstringtable", "quillfinsavetext",
  };
  for (int id = 0; id < ESTRINGTABLES_NOOF; ++id) {
    SCOPED_TRACE(names[id]);
    const unsigned int crc = g_globalData.m_xStringCRCs[ESTRINGCRC_STRINGTABLE_DIESELDREAMING + id];
    EXPECT_STREQ(CStringCRC::s_strings[ESTRINGCRC_STRINGTABLE_DIESELDREAMING + id], names[id]);
    EXPECT_EQ(crc, bkStringLwrCRC(names[id], 0)) << "the resource handler's CRC of the name";
    EXPECT_EQ(Manager().m_aStringTableCRCs[id], crc) << "copied in order";
    EXPECT_EQ(Manager().FindStringTableIDFromCRC(crc), (EStringTable)id);
  }
  // The loop goes by enum names alone, so this pins the position with plain numbers: entry 472 is
  // table 30, which makes the run start at 472 - 30 = 442.
  EXPECT_EQ(Manager().FindStringTableIDFromCRC(g_globalData.m_xStringCRCs[472]), ESTRINGTABLE_RESIDENT);
  EXPECT_EQ((int)ESTRINGTABLE_RESIDENT, 30);
}

TEST_F(StringTables, TheSampleDiscsTablesAreFoundInTheirPackagesByTheirResourcesNames) {
  // Data/packages/LANGUAGE/PACKAGE/NAME.LANGUAGE.stab.txt: the table NAME lives in PACKAGE.
  int seen = 0;
  const std::string root = std::string(QF_SOURCE_DIR) + "/Data/packages/";
  // bLanguage stays D for both passes. The language shows only in the folder and the file suffix,
  // which is cut off before the name's CRC is taken.
  for (const char* language : {"uk", "d"}) {
    // Both directory iterators throw on a path that is not a directory, so a missing language
    // folder or a loose file beside the package folders fails the test.
    for (const auto& package : std::filesystem::directory_iterator(root + language)) {
      for (const auto& file : std::filesystem::directory_iterator(package.path())) {
        const std::string leaf = file.path().filename().string();
        const std::string suffix = std::string(".") + language + ".stab.txt";
        // The size test comes first because the subtraction after it is unsigned and would wrap
        // for a short name. With "d" the suffix has 11 characters, so "menu.d.stab.txt" (15)
        // leaves the 4 of "menu".
        if (leaf.size() <= suffix.size() || leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix)) continue;
        const std::string name = leaf.substr(0, leaf.size() - suffix.size());
        SCOPED_TRACE(package.path().filename().string() + "/" + leaf);
        const EStringTable id = Manager().FindStringTableIDFromCRC(bkStringLwrCRC(name.c_str(), 0));
        // Must be fatal: for ESTRINGTABLES_NOOF the package name is null, and the next line
        // compares it with a std::string.
        ASSERT_NE(id, ESTRINGTABLES_NOOF);
        EXPECT_EQ(CStringTableManager::PackageNameOf(id), package.path().filename().string());
        ++seen;
      }
    }
  }
  // Without a minimum the test would pass when the folders hold no matching file and nothing was
  // compared.
  EXPECT_GE(seen, 4);
}

TEST_F(StringTables, EveryLocalTableMapsToItsPackageAndAnyOtherNameToNone) {
  // ESTRINGTABLES_NOOF doubles as the "not found" value, and PackageNameOf turns it into null, as
  // the last row expects. The level tables are consecutive, so level 9 is ESTRINGTABLE_LEVEL1 + 8
  // = 10 + 8 = 18.
  const struct {
    const char* name;
    EStringTable id;
    const char* package;
  } rows[] = {
      {"01_diesel_dreaming", ESTRINGTABLE_DIESELDREAMING, "localstrings_dieseldreaming"},
      {"level9_stringtable", (EStringTable)(ESTRINGTABLE_LEVEL1 + 8), "localstrings_level9"},
      {"translevel1_stringtable", ESTRINGTABLE_TRANSWORLD1, "localstrings_transworld1"},
      {"minigames string table", ESTRINGTABLE_MINIGAME, "localstrings_minigame"},
      {"ResidentStringtable", ESTRINGTABLE_RESIDENT, "localstrings_resident"},  // names compare lower-case
      {"QuillfinSaveText", ESTRINGTABLE_SAVETEXT, "localstrings_savetext"},
      {"menu", ESTRINGTABLES_NOOF, nullptr},
  };
  for (const auto& r : rows) {
    const EStringTable id = Manager().FindStringTableIDFromCRC(bkStringLwrCRC(r.name, 0));
    EXPECT_EQ(id, r.id) << r.name;
    // EXPECT_STREQ accepts null on either side and calls two nulls equal, which the "menu" row
    // relies on.
    EXPECT_STREQ(CStringTableManager::PackageNameOf(id), r.package) << r.name;
  }
  EXPECT_EQ(Manager().FindStringTableIDFromCRC(0), ESTRINGTABLES_NOOF);
  EXPECT_STREQ(CStringTableManager::ms_aszLanguageFolders[BLANGUAGEID_D], "d\\");
  EXPECT_STREQ(CStringTableManager::ms_aszLanguageFolders[BLANGUAGEID_KR], "kr\\");
  EXPECT_STREQ(CStringTableManager::ms_aszLanguageFolders[BLANGUAGEID_FIN], "");
}

TEST_F(StringTables, ALocalTableLoadsFromTheLanguageFolderAndAnOtherTableKeepsItsPackage) {
  PutPackage("d/localstrings_resident",
             qftools::BuildPackage("localstrings_resident", {Table("residentstringtable.d", "GAME_TITLE", "Quillfin")}));
  PutPackage("mine", qftools::BuildPackage("mine", {Table("menu.d", "MENU_START", "Start")}));
  const unsigned int mine = bkStringLwrCRC("mine", 0);
  // The package of the menu table is asked for by hand here, so that both tables can load in the
  // same run of frames.
  handler->SetPackagePriority("mine", EFPACKAGEPRIORITY_NEEDED, nullptr, 0);
  CLocalStringTableResource* resident = Register("ResidentStringtable", mine);
  CLocalStringTableResource* menu = Register("menu", mine);
  EXPECT_EQ(resident->packageCRC, bkStringLwrCRC("localstrings_resident", 0));
  EXPECT_EQ(menu->packageCRC, mine);
  EXPECT_EQ(Manager().AreStringTablesLoaded(), 0);
  // Turns the registrations into package requests; the handle looked up next is expected to exist
  // from here on.
  Manager().ProcessStringTableList();
  CFPackage* package = handler->GetPackageHandle("localstrings_resident");
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->flags.perLanguage, 1u);
  EXPECT_EQ(package->flags.temporary, 1u);
  // FramesUntil has to give a count of zero or more. Otherwise the assertion ends the test before
  // strings are looked up in tables that have not loaded.
  ASSERT_GE(FramesUntil([&] { return Manager().AreStringTablesLoaded() != 0; }), 0);
  EXPECT_EQ(Text(resident->FindString("GAME_TITLE")), u"Quillfin");
  EXPECT_EQ(Text(menu->FindString("MENU_START")), u"Start");
  // Each release also takes the table off the manager's list, so the list must be empty once both
  // are gone. This has to happen while the manager still exists, before TearDown.
  resident->Release();
  menu->Release();
  EXPECT_EQ(Manager().m_xStringTableList.GetNumEntries(), 0);
}

TEST_F(StringTables, ATablesPackageStaysUntilItsSecondResourceGoes) {
  PutPackage("d/localstrings_savetext",
             qftools::BuildPackage("localstrings_savetext", {Table("quillfinsavetext.d", "SAVE_SLOT_1", "Quillfin")}));
  CLocalStringTableResource* first = Register("QuillfinSaveText", 0);
  // A second resource of the same name, made without Register so that the test holds this very
  // object and can release the two one by one.
  auto* second = new ("File", 0, 0x1001) CLocalStringTableResource(0, "QuillfinSaveText");
  fRegisterResourceClientEx(second, nullptr, second->packageCRC, 0, EFDEPLOYLOCATION_WORLD, 0);
  Manager().ProcessStringTableList();
  CFPackage* package = handler->GetPackageHandle("localstrings_savetext");
  ASSERT_NE(package, nullptr);
  ASSERT_GE(FramesUntil([&] { return package->state == EFPACKAGESTATE_LOADED; }), 0);
  first->Release();
  EXPECT_EQ(package->priority, EFPACKAGEPRIORITY_NEEDED);
  second->Release();
  // The priority drops within Release itself, but the unloading takes frames, so the state is
  // polled below. The package object outlives its contents and can still be read meanwhile.
  EXPECT_EQ(package->priority, EFPACKAGEPRIORITY_NOTNEEDED);
  ASSERT_GE(FramesUntil([&] { return package->state == EFPACKAGESTATE_NOTLOADED; }), 0);
}

TEST(TextHelpers, BoundedCopiesAlwaysTerminate) {
  const struct {
    const char* what;
    unsigned int size;
    const char* src;
    int copied;
    const char* result;
  } rows[] = {
      {"size 1: only a terminator", 1, "abc", 0, ""},
      {"cut to size - 1", 3, "abcdef", 2, "ab"},
      {"stops at the terminator", 8, "ab", 2, "ab"},
      {"null source", 4, nullptr, 0, ""},
  };
  for (const auto& r : rows) {
    char narrow[16];
    unsigned short wide[16];
    // A known fill makes an overrun visible: bytes of 0x55 read as 0x5555 in each wide character.
    // With 16 elements, index r.size still lies inside the buffers for the largest size, 8.
    memset(narrow, 'x', sizeof narrow);
    memset(wide, 0x55, sizeof wide);
    // The returned count leaves out the terminator: size 3 with "abcdef" copies 2 characters, puts
    // the terminator at index 2 and leaves index 3 alone.
    EXPECT_EQ(StringCopy(narrow, r.size, r.src), r.copied) << r.what;
    EXPECT_STREQ(narrow, r.result) << r.what;
    EXPECT_EQ(narrow[r.size], 'x') << r.what << ": wrote past the size";
    EXPECT_EQ(StringCopy(wide, r.size, r.src), r.copied) << r.what;
    EXPECT_EQ(Text(wide), std::u16string(r.result, r.result + strlen(r.result))) << r.what;
    EXPECT_EQ(wide[r.size], 0x5555) << r.what << ": wrote past the size";
  }
  // Size 0 has no room even for the terminator, so this is the one case where nothing at all is
  // written.
  char untouched = 'x';
  EXPECT_EQ(StringCopy(&untouched, 0, "abc"), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(TextHelpers, PrintfAndConcatenationStayInsideTheBuffer) {
  char buffer[6];
  // "1234-abc" needs 9 bytes with its terminator; the 6 available keep five characters and the
  // terminator.
  StringNPrintf(buffer, sizeof buffer, "%d-%s", 1234, "abc");
  EXPECT_STREQ(buffer, "1234-");
  unsigned short wide[6] = {'a', 'b', 0};
  // The size is that of the whole buffer in characters, not the room left and not bytes: 2
  // present, 3 appended and the terminator make 6.
  ConcatenateString(wide, 6, "cdefgh");
  EXPECT_EQ(Text(wide), u"abcde");
  unsigned short full[3] = {'a', 'b', 'c'};  // no terminator within the size: nothing is appended
  ConcatenateString(full, 3, "d");
  EXPECT_EQ(full[2], 'c');
}

TEST(TextHelpers, TheSaveDateFollowsTheDisplaysRegion) {
  // The display flags are global, so they are saved here and restored on the last line. The checks
  // between are non-fatal, which lets a failing row still reach the restore.
  const u32 flags = bDisplayInfo.flags;
  const struct {
    const char* what;
    u32 region;
    std::u16string text;
  } rows[] = {
      {"NTSC: month first", BDDISPLAYFLAG_NTSC, u"03/07/2004 9:05:03"},
      {"PAL: day first", BDDISPLAYFLAG_PAL, u"07/03/2004 9:05:03"},
  };
  for (const auto& r : rows) {
    // Both region bits are cleared before one is set; otherwise the region in force at the start
    // could remain beside the row's own.
    bDisplayInfo.flags = (flags & ~(BDDISPLAYFLAG_NTSC | BDDISPLAYFLAG_PAL)) | r.region;
    // The old text must be replaced, not appended to.
    unsigned short text[128] = {'o', 'l', 'd', 0};
    // Month, day, minute and second are padded to two digits and the hour is not: 3, 7, 9, 5, 3
    // gives 03/07 and 9:05:03.
    ConstructDateTimeString(text, 128, 2004, 3, 7, 9, 5, 3);
    EXPECT_EQ(Text(text), r.text) << r.what;
  }
  // The full text has 18 characters; 8 elements hold 7 of them and the terminator. The array
  // starts uninitialised, so the length is right only if the function terminates it.
  unsigned short small[8];
  ConstructDateTimeString(small, 8, 2004, 3, 7, 9, 5, 3);
  EXPECT_EQ(Text(small).size(), 7u);
  bDisplayInfo.flags = flags;
}

TEST_F(StringTables, AGameWorldsParsedScriptSendsTheTablesItRegisteredForTheirPackages) {
  PutPackage("d/localstrings_savetext",
             qftools::BuildPackage("localstrings_savetext", {Table("quillfinsavetext.d", "SAVE_SLOT_1", "Quillfin")}));
  CLocalStringTableResource* table = Register("QuillfinSaveText", 0);
  const CFPackage* before = handler->GetPackageHandle("localstrings_savetext");
  // No handle at all and a handle of another priority both count as not yet asked for.
  EXPECT_TRUE(!before || before->priority != EFPACKAGEPRIORITY_NEEDED) << "not asked for yet";
  CGameMode_WorldBase* world = new ("File", 0, 0x1001) CGameMode_WorldBase(0, "Base");
  // Stands in the place where the other tests call ProcessStringTableList; the table has to be
  // registered before it.
  world->PostScriptParse();
  CFPackage* package = handler->GetPackageHandle("localstrings_savetext");
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->priority, EFPACKAGEPRIORITY_NEEDED);
  ASSERT_GE(FramesUntil([&] { return Manager().AreStringTablesLoaded() != 0; }), 0);
  EXPECT_EQ(Text(table->FindString("SAVE_SLOT_1")), u"Quillfin");
  table->Release();
  world->Release();
}

// String tables: lookups by key with probing, offsets into multi-part entries, the language-suffixed
// table names, empty tables, loading from packages, glyph textures, and a table of malformed images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bKernel/stringTable.h"
#include "packageFolder.h"
#include "stringTableWriter.h"
#include "textureWriter.h"

namespace {

using discfix::DiscTest;
using discfix::Get32;
using discfix::HeapCopy;
using discfix::Set32;
using qftools::StringEntryDesc;
using qftools::StringTableDesc;
namespace stab = qftools::stab;

// The audio name, extra columns and commands stay at their defaults; a test that needs them fills
// them in on the returned entry.
StringEntryDesc Entry(const std::string& id, const std::u16string& text) {
  StringEntryDesc e;
  e.id = id;
  e.text = text;
  return e;
}

// Copies UTF-16 units up to the terminator. A null pointer gives an empty string, so a missing
// text and an empty one compare alike here.
std::u16string Text(const unsigned short* s) {
  std::u16string out;
  while (s && *s) out.push_back((char16_t)*s++);
  return out;
}

// A table returned by Load belongs to the test, which ends by passing it to bDeleteStringTable.
// Tables loaded through a package are released with the package's resources instead.
class StringTables : public DiscTest {
 protected:
  // A table fixed up from a heap copy of its image, as a random-access package's loader would have it.
  _TBStringTable* Load(const StringTableDesc& desc) {
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    _TBStringTable* t = bFixupStringTable(HeapCopy(image), (int)image.size());
    // A refused image comes back as null and is passed on as null, so callers assert on the result
    // before they use it.
    if (t) t->resInfo.packageId.word = 0;
    return t;
  }
};

// An entry's home slot is its CRC modulo the slot count, and a taken slot sends it on to the next
// one. With one home slot for all three identifiers, finding the second and third depends on that
// probing.
TEST_F(StringTables, EntriesWhoseCRCsShareASlotAreEachFound) {
  // Three identifiers congruent modulo 6 (3 entries have 6 slots).
  std::vector<std::string> ids;
  // Names are tried in turn until three of them have a CRC that leaves 4 when divided by 6. From
  // home slot 4 only slot 5 is left before the end, so the third entry has to wrap round.
  for (int i = 0; ids.size() < 3; ++i) {
    std::string id = "id" + std::to_string(i);
    if (bkStringCRC(id.c_str(), 0) % 6 == 4) ids.push_back(id);
  }
  StringTableDesc desc;
  // The iterator pair widens the identifier one char at a time, which is enough because it is
  // plain ASCII.
  for (const std::string& id : ids) desc.entries.push_back(Entry(id, u"text " + std::u16string(id.begin(), id.end())));
  _TBStringTable* t = Load(desc);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->noofStrings, 3u);
  // The first entry takes slot 4, the second finds it taken and goes to 5, and the third wraps to
  // 0. Slots 1 to 3 stay null, and a null slot is what tells a search to stop.
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(t->hashTable.get()[slot].get() != nullptr, slot >= 4 || slot == 0) << slot;
  for (size_t i = 0; i < ids.size(); ++i) {
    _TBStringTableString* s = bkFindString(t, ids[i].c_str(), 0);
    ASSERT_NE(s, nullptr) << ids[i];
    // The result points into the table's own array, whose order is that of the description;
    // hashing does not reorder the entries.
    EXPECT_EQ(s, t->strings.get() + i);
    EXPECT_EQ(Text(s->string), u"text " + std::u16string(ids[i].begin(), ids[i].end()));
    // The length counts UTF-16 units without the terminator, so a text such as "one" has length 3.
    EXPECT_EQ(s->length, (int)Text(s->string).size());
  }
  EXPECT_EQ(bkFindString(t, "absent", 0), nullptr);
  bDeleteStringTable(t);
}

// The offset is added to the index of the entry the key finds, and the sum must still lie inside
// the array. The identifiers' number suffixes play no part in it.
TEST_F(StringTables, OffsetsReachTheOtherPartsOfAText) {
  StringTableDesc desc;
  // Order matters here: the indices are INTRO 0, INTRO_2 1, INTRO_3 2 and Intro 3, and the
  // expectations below are sums on these.
  desc.entries = {Entry("INTRO", u"one"), Entry("INTRO_2", u"two"), Entry("INTRO_3", u"three"), Entry("Intro", u"case")};
  _TBStringTable* t = Load(desc);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Text(bkFindString(t, "INTRO", 2)->string), u"three");
  EXPECT_EQ(Text(bkFindString(t, "INTRO_2", 1)->string), u"three");
  EXPECT_EQ(Text(bkFindString(t, "INTRO_3", 1)->string), u"case") << "one from the last-but-one is the last";
  // Index 3 plus 1 is 4, one more than the last valid index, so the result is null and not a wrap
  // to the first entry.
  EXPECT_EQ(bkFindString(t, "Intro", 1), nullptr) << "past the last";
  EXPECT_EQ(bkFindString(t, "INTRO", -1), nullptr) << "before the first";
  // Index 3 minus 3 is 0, so a negative offset is fine as long as it stays in the table.
  EXPECT_EQ(Text(bkFindString(t, "Intro", -3)->string), u"one");
  EXPECT_EQ(Text(bkFindString(t, "Intro", 0)->string), u"case") << "case is kept";
  // Lookups compare CRCs, so keys that differ only in case can be told apart only if their CRCs
  // differ.
  EXPECT_NE(bkStringCRC("Intro", 0), bkStringCRC("INTRO", 0));
  bDeleteStringTable(t);
}

// Both ways of having no hash table must end in a null result: a table without entries never gets
// one, and the second table has its own taken away.
TEST_F(StringTables, TablesWithNoEntriesOrNoHashTableFindNothing) {
  StringTableDesc empty;
  _TBStringTable* t = Load(empty);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->hashTable.get(), nullptr);
  EXPECT_EQ(bkFindString(t, "anything", 0), nullptr);
  bDeleteStringTable(t);
  StringTableDesc one;
  one.entries = {Entry("A", u"a")};
  t = Load(one);
  ASSERT_NE(t, nullptr);
  // The hash table is a heap block of its own. The pointer is cleared after the free so that
  // bDeleteStringTable does not release the same block again.
  bkHeapFree(t->hashTable);
  t->hashTable = nullptr;
  EXPECT_EQ(bkFindString(t, "A", 0), nullptr);
  EXPECT_EQ(bkFindStringByCRC(nullptr, 1, 0), nullptr);
  bDeleteStringTable(t);
}

// The suffix is fed into the CRC of the bare name, so a caller holding only the CRC of "menu" can
// reach "menu.d" without the text of the name. Suffixes may differ in length, as "d" and "fin" do.
TEST_F(StringTables, TheLanguageTableNameContinuesTheCRC) {
  bkSetLanguage(BLANGUAGEID_D);
  EXPECT_EQ(bkFixStringTableCRC(bkStringCRC("menu", 0)), bkStringCRC("menu.d", 0));
  bkSetLanguage(BLANGUAGEID_FIN);
  EXPECT_EQ(bkFixStringTableCRC(bkStringCRC("menu", 0)), bkStringCRC("menu.fin", 0));
}

// Textures have a real loader that checks the image: the glyph gets a valid one.
qftools::TextureDesc StarTexture() {
  qftools::TextureDesc t;
  t.frames = {qftools::MakeImage(4, 4)};
  return t;
}

// Follows one table from description to package to loaded resource, checking that each kind of
// reference in an entry has become a usable pointer.
TEST_F(StringTables, ColumnsAudioAndCommandsAreFixedUpAndGlyphsLookedUp) {
  // A texture for the glyph, registered first.
  std::vector<uint8_t> texImage = qftools::BuildPackage(
      "glyphs", {{"star", qftools::BuildTexture(StarTexture()), {qftools::Tag("TEXR")}}});
  _TBPackageIndex* glyphs = bFixupPackage("glyphs.gcp", 1, HeapCopy(texImage), (int)texImage.size());
  ASSERT_NE(glyphs, nullptr);
  // The return value counts the resources made, here the single texture. It has to exist before
  // the text package is loaded, because glyph CRCs are resolved while the table is being fixed up.
  ASSERT_EQ(bLoadPackageResources(glyphs, 0xFFFFFFFFu, 0, 0), 1);

  StringTableDesc desc;
  desc.noofExtraColumns = 2;
  StringEntryDesc a = Entry("A", u"\u00e9t\u00e9");
  a.audio = "vo_a";
  // The second column is left empty to show that an empty column is read back as a null pointer
  // and not as a pointer to an empty string.
  a.extra = {"first", ""};
  qftools::StringCommandDesc glyph;
  glyph.type = EBSTRINGCOMMAND_CUSTOMGLYPH;
  glyph.glyphCRC = bkStringCRC("star", 0);
  // Copies the glyph command and changes only the CRC, so that the failed lookup is the one
  // difference between the two.
  qftools::StringCommandDesc missing = glyph;
  missing.glyphCRC = bkStringCRC("nothing", 0);
  qftools::StringCommandDesc colour;
  colour.type = EBSTRINGCOMMAND_COLOUR;
  colour.params[0] = 127;
  colour.params[3] = 64;
  a.commands = {glyph, colour};
  StringEntryDesc b = Entry("B", u"b");
  b.commands = {missing};
  desc.entries = {a, b};
  std::vector<uint8_t> image = qftools::BuildStringTable(desc);
  std::vector<qftools::PackageFile> files = {{"menu.uk", image, {qftools::Tag("STAB")}}};
  std::vector<uint8_t> pkg = qftools::BuildPackage("text", files);
  _TBPackageIndex* p = bFixupPackage("text.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 1);
  bkSetLanguage(BLANGUAGEID_UK);
  // With the language set to UK the CRC of "menu" is continued to that of "menu.uk", the name the
  // file has in the package.
  _TBStringTable* t = (_TBStringTable*)bkFindResourceByCRC(
      EBRESTYPE_STRINGTABLE, bkFixStringTableCRC(bkStringCRC("menu", 0)), p->id, 0, 1);
  ASSERT_NE(t, nullptr);
  _TBStringTableString* sa = bkFindString(t, "A", 0);
  ASSERT_NE(sa, nullptr);
  EXPECT_EQ(Text(sa->string), u"\u00e9t\u00e9");
  EXPECT_STREQ(sa->audioFilename.get(), "vo_a");
  EXPECT_STREQ(sa->extraColumns.get()[0].get(), "first");
  EXPECT_EQ(sa->extraColumns.get()[1].get(), nullptr);
  ASSERT_NE(sa->commands.get(), nullptr);
  // The command held a CRC in the image; after loading, the same command holds the texture
  // registered under that CRC.
  EXPECT_EQ((void*)sa->commands->glyphParms.glyphTexture.get(),
            (void*)bFindResource(bkStringCRC("star", 0), EBRESTYPE_TEXTURE));
  // Parameter 0 of the description arrives as r and parameter 3 as a. The colour command is second
  // in the entry's list, hence index 1.
  EXPECT_EQ(sa->commands.get()[1].colourParms.r, 127);
  EXPECT_EQ(sa->commands.get()[1].colourParms.a, 64);
  _TBStringTableString* sb = bkFindString(t, "B", 0);
  ASSERT_NE(sb->commands.get(), nullptr);
  EXPECT_EQ(sb->commands->glyphParms.glyphTexture.get(), nullptr) << "a missing glyph texture is NULL";
  EXPECT_EQ(sb->audioFilename.get(), nullptr);

  // Loaded again from the same image: nothing is swapped twice and a new hash table is built.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  // Deleting the resources leaves the package's image in memory, so this load meets a table that
  // has already been fixed up once.
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 1);
  t = (_TBStringTable*)bFindResource(bkStringCRC("menu.uk", 0), EBRESTYPE_STRINGTABLE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Text(bkFindString(t, "A", 0)->string), u"\u00e9t\u00e9");
  EXPECT_STREQ(bkFindString(t, "A", 0)->extraColumns.get()[0].get(), "first");
  bkClosePackage(p);
  bkClosePackage(glyphs);
}

// Checks the text format by compiling a source, loading the result and reading it back, and then
// checks three sources that must be rejected.
TEST_F(StringTables, TheTextSourceOfTheSampleDiscCompiles) {
  StringTableDesc desc;
  std::string error;
  // The doubled backslashes reach the parser as escapes, which it turns into a newline and U+00E9.
  // Y holds the same letter as raw UTF-8 bytes, so both spellings must give one UTF-16 unit.
  ASSERT_TRUE(qftools::ParseStringTableSource("# c\ncolumns 1\nX = a\\nb \\u00e9\nX.audio = v\nX.extra1 = e\nY = \xc3\xa9\n",
                                              &desc, &error))
      << error;
  _TBStringTable* t = Load(desc);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Text(bkFindString(t, "X", 0)->string), u"a\nb \u00e9");
  EXPECT_EQ(Text(bkFindString(t, "Y", 0)->string), u"\u00e9");
  bDeleteStringTable(t);
  // The description still holds X and its one column from the first parse, but the source declares
  // no columns of its own, and that is what counts.
  EXPECT_FALSE(qftools::ParseStringTableSource("X.extra1 = e\n", &desc, &error)) << "a column beyond the columns";
  EXPECT_FALSE(qftools::ParseStringTableSource("X.audio = e\n", &desc, &error)) << "no text";
  EXPECT_FALSE(qftools::ParseStringTableSource("just words\n", &desc, &error));
}

// --- malformed tables -----------------------------------------------------------------------------------

struct Malformed {
  const char* name;
  // Spoils a valid image in place, before any fix-up, while its references are still byte offsets
  // from the start of the table.
  void (*mutate)(std::vector<uint8_t>& image);
};
// GoogleTest finds this by name and uses it to print the parameter as its case name instead of as
// raw bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

// Has an extra column, an audio name and a command, so that each mutation below finds the field it
// spoils. The texts are 5 and 4 units long, and "length past the text" relies on the 5.
StringTableDesc GoodDesc() {
  StringTableDesc desc;
  desc.noofExtraColumns = 1;
  StringEntryDesc a = Entry("A", u"alpha");
  a.audio = "vo";
  a.extra = {"col"};
  qftools::StringCommandDesc c;
  c.type = EBSTRINGCOMMAND_WAVE;
  a.commands = {c};
  desc.entries = {a, Entry("B", u"beta")};
  return desc;
}

// Byte offset of a field of entry i in the image. E(0, 0) is the header size, the start of the
// entry array, which two cases use as an offset that overlaps the entries.
size_t E(int i, size_t field) { return stab::kHeaderSize + (size_t)i * stab::kEntryBytes + field; }

// Each case breaks one thing in an otherwise valid image. The lambdas must not capture, as only
// then do they convert to the plain function pointer in Malformed.
const Malformed kMalformed[] = {
    {"truncated header", [](std::vector<uint8_t>& m) { m.resize(40); }},
    {"truncated entries", [](std::vector<uint8_t>& m) { m.resize(stab::kHeaderSize + 30); }},
    {"entry count past the end", [](std::vector<uint8_t>& m) { Set32(m, stab::kNoofStrings, 0x10000000u); }},
    {"negative entry count", [](std::vector<uint8_t>& m) { Set32(m, stab::kNoofStrings, 0xFFFFFFFFu); }},
    {"text past the end", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryString), 0x100000); }},
    {"text at an odd offset", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryString), Get32(m, E(0, stab::kEntryString)) + 1); }},
    {"text without terminator", [](std::vector<uint8_t>& m) {
       m.resize(Get32(m, E(1, stab::kEntryString)) + 4);  // "be" of the last text, no terminator
     }},
    {"text over the entries", [](std::vector<uint8_t>& m) { Set32(m, E(1, stab::kEntryString), (uint32_t)E(0, 0)); }},
    {"negative length", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryLength), 0xFFFFFFFFu); }},
    {"length past the text", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryLength), 6); }},
    {"audio name past the end", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryAudio), 0x7FFFFFFFu); }},
    {"audio name without terminator", [](std::vector<uint8_t>& m) {
       // The name starts on the last byte of the image, and that byte is made non-zero, so a scan
       // for the terminator would reach the end without finding one.
       Set32(m, E(0, stab::kEntryAudio), (uint32_t)m.size() - 1);
       m.back() = 'x';
     }},
    {"columns past the end", [](std::vector<uint8_t>& m) { Set32(m, stab::kNoofExtraColumns, 0x01000000u); }},
    {"column text past the end", [](std::vector<uint8_t>& m) { Set32(m, Get32(m, E(0, stab::kEntryExtra)), 0xFFFF0); }},
    {"misaligned columns", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryExtra), Get32(m, E(0, stab::kEntryExtra)) + 2); }},
    {"commands past the end", [](std::vector<uint8_t>& m) { Set32(m, stab::kNoofCommands, 0x00100000u); }},
    {"commands without an array", [](std::vector<uint8_t>& m) { Set32(m, stab::kCommands, 0); }},
    {"command array over the entries", [](std::vector<uint8_t>& m) { Set32(m, stab::kCommands, (uint32_t)E(0, 0)); }},
    {"entry commands outside the array", [](std::vector<uint8_t>& m) { Set32(m, E(0, stab::kEntryCommands), 8); }},
    {"unknown command", [](std::vector<uint8_t>& m) { m[Get32(m, stab::kCommands)] = 99; }},
    {"fixed-up flag in the file", [](std::vector<uint8_t>& m) { Set32(m, stab::kFlag, 1); }},
    {"entry array away from the header",
     [](std::vector<uint8_t>& m) { Set32(m, stab::kStrings, stab::kHeaderSize + 24); }},
    {"entry array outside the table", [](std::vector<uint8_t>& m) { Set32(m, stab::kStrings, 0x7FFFFFF0u); }},
};

// A table inside an in-memory package that claims to be fixed up already, with no entries, its
// entries pointer at its own address + 60 (guessable: the heap is deterministic) and its hash-table
// pointer at a live block of someone else: it is refused, and the block is never freed.
TEST_F(StringTables, AnEmptyTableClaimingToBeFixedUpNeverFreesTheBlockItNames) {
  std::vector<uint8_t> table = qftools::BuildStringTable(StringTableDesc());
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"menu", table, {qftools::Tag("STAB")}}});
  _TBPackageIndex* p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  void* victim = bkHeapAlloc(64, "Test", 0, 0x2001);
  ASSERT_NE(victim, nullptr);
  const unsigned int crc = bkStringCRC("menu", 0);
  // For an in-memory package this points into the package's own image, so the fields written below
  // are what the next load reads.
  _TBStringTable* image = (_TBStringTable*)bkLoadFileByCRC(p, crc, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(image, nullptr);
  // The bytes in host order, as a table fixed up in memory holds them; the flag reads as set either way.
  image->flag = 0x01000001u;
  image->noofStrings = 0;
  image->strings.setRaw((u32)(uintptr_t)image + 60);
  image->hashTable.setRaw((u32)(uintptr_t)victim);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("String table refused"), std::string::npos) << log;
  // A refused table must not be left registered as a resource either.
  EXPECT_TRUE(bResourceListEmpty());
  bkClosePackage(p);
  // Checked after the package is closed, so that both the refusal and the clean-up have had their
  // chance to release the block.
  EXPECT_EQ(bkHeapBlockSize(victim), 64u) << "the block it named is still allocated";
  bkHeapFree(victim);
}

// Made again from the same in-memory image, a table with entries keeps working and one without any
// never gains a hash table to free.
TEST_F(StringTables, TablesMadeAgainFromTheirImageAreTheSame) {
  StringTableDesc one;
  one.entries = {Entry("A", u"a")};
  std::vector<uint8_t> pkg = qftools::BuildPackage(
      "t", {{"one", qftools::BuildStringTable(one), {qftools::Tag("STAB")}},
            {"none", qftools::BuildStringTable(StringTableDesc()), {qftools::Tag("STAB")}}});
  _TBPackageIndex* p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  // Round 0 starts from the image as built, round 1 from the image as round 0 left it.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 2) << round;
    _TBStringTable* t = (_TBStringTable*)bFindResource(bkStringCRC("one", 0), EBRESTYPE_STRINGTABLE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(bkFindString(t, "A", 0)->string), u"a");
    _TBStringTable* none = (_TBStringTable*)bFindResource(bkStringCRC("none", 0), EBRESTYPE_STRINGTABLE);
    ASSERT_NE(none, nullptr);
    // Null in both rounds: with no entries there is nothing to hash, so deleting the table has no
    // second block to release.
    EXPECT_EQ(none->hashTable.get(), nullptr);
    // Without this the resources of round 0 would still be registered when the next round loads
    // the package.
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  bkClosePackage(p);
}

// Keeps the string table fixture and adds the parameter that TEST_P reads through GetParam.
class MalformedTables : public StringTables, public ::testing::WithParamInterface<Malformed> {};

// Every case runs twice, from a package on the disc and from one in memory, because the table's
// memory has a different owner in each.
TEST_P(MalformedTables, AreRefusedWithALogLine) {
  std::vector<uint8_t> image = qftools::BuildStringTable(GoodDesc());
  {
    // Proves that the refusals below come from the mutation. The fix-up works on a heap copy, so
    // the vector is still unspoilt when it is mutated.
    _TBStringTable* good = bFixupStringTable(HeapCopy(image), (int)image.size());
    ASSERT_NE(good, nullptr) << "the image loads before it is spoilt";
    good->resInfo.packageId.word = 0;
    bDeleteStringTable(good);
  }
  GetParam().mutate(image);
  // Read from a package on the disc: the refused block is freed by the loader.
  Put("t.gcp", qftools::BuildPackage("t", {{"menu", image, {qftools::Tag("STAB")}}}));
  _TBPackageIndex* p = bkOpenPackage("t");
  ASSERT_NE(p, nullptr);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("String table refused"), std::string::npos) << log;
  bkClosePackage(p);
  // And in place in an in-memory package.
  std::vector<uint8_t> pkg = qftools::BuildPackage("t", {{"menu", image, {qftools::Tag("STAB")}}});
  // Here the table is part of the package's block and not a block of its own, so a refusal has to
  // leave the memory to bkClosePackage.
  p = bFixupPackage("t.gcp", 1, HeapCopy(pkg), (int)pkg.size());
  ASSERT_NE(p, nullptr);
  log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("String table refused"), std::string::npos) << log;
  bkClosePackage(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTables, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so
                           // "fixed-up flag in the file" becomes "fixed_up_flag_in_the_file". The
                           // cast keeps isalnum within its valid range for negative chars.
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

}  // namespace

namespace {

// Builds the sample package from the source tree, so the test also fails when the sample texts are
// changed without updating the strings below.
TEST_F(StringTables, TheSampleDiscsMenuTablesLoadInEachLanguage) {
  std::vector<qftools::PackageFile> files;
  std::string error;
  ASSERT_TRUE(qftools::GatherPackageFolder(QF_SOURCE_DIR "/Data/packages/sample", true, &files, &error)) << error;
  Put("PACKAGES_GCN/sample.gcp", qftools::BuildPackage("sample", files));
  // The package was put under PACKAGES_GCN, so that folder has to be on the search path before it
  // can be opened by its bare name.
  bkSetFileSearchPath(0, 2, "PACKAGES_GCN", "AUDIOGCN");
  _TBPackageIndex* p = bkOpenPackage("sample");
  ASSERT_NE(p, nullptr);
  EXPECT_NE(bFindIndexFile(p, "readme.txt"), nullptr);
  // Two resources, one menu table per language; readme.txt is in the index but is not made into a
  // resource.
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 2);
  const struct {
    EBLanguageID language;
    std::u16string start, intro2;
  } cases[] = {{BLANGUAGEID_UK, u"Start game", u"a small bird set off\nto find the sea."},
               {BLANGUAGEID_D, u"Spiel starten", u"machte sich ein kleiner Vogel\nauf den Weg zum Meer."}};
  for (const auto& c : cases) {
    // Both tables are already loaded. Changing the language only changes the CRC the lookup
    // arrives at, so nothing is loaded again.
    bkSetLanguage(c.language);
    auto* t = (_TBStringTable*)bkFindResourceByCRC(EBRESTYPE_STRINGTABLE, bkFixStringTableCRC(bkStringCRC("menu", 0)),
                                                   p->id, BRESOURCE_KEEPGROUP, 1);
    ASSERT_NE(t, nullptr) << c.language;
    EXPECT_EQ(Text(bkFindString(t, "MENU_START", 0)->string), c.start);
    EXPECT_STREQ(bkFindString(t, "MENU_START", 0)->audioFilename.get(), "vo_menu_start");
    // Offset 1 from INTRO is the second part of the introduction, which must sit directly after
    // the first in each language's source.
    EXPECT_EQ(Text(bkFindString(t, "INTRO", 1)->string), c.intro2);
  }
  bkClosePackage(p);
}

}  // namespace

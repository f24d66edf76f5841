// Text overlays: the text sources and the glyph block, the layout (wrapping, forced breaks), the
// inline commands of a table entry (colour, and stray command characters skipped), the quads sent to
// the text vertex buffer, and the circular and scrolling variants.
#include <climits>
#include <string>
#include <vector>

#include "../Fonts/fontfix.h"
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFResource.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_CircularStringOverlay.h"
#include "qexp_ScrollingStringOverlay.h"
#include "overlay_support.h"
#include "../WorldRuntime/condition_support.h"
#include "stringTableWriter.h"
#include "worldScriptWriter.h"

namespace overlaytest {
namespace {

// Takes text overlays from a string to the quads they draw. The fixture supplies a world with
// vertex room and one font, and NewText hooks a callback that copies the vertices of a Render into
// quads. Most tests set a text or table entry, call Render and compare quads, glyph records and
// totals with values worked out by hand. The quads vector is shared and only grows, so a test that
// renders again clears it first. The circular and scrolling variants skip Render and get hand-made
// glyph records, with the time set on the world.
std::string Narrow(const unsigned short* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back((char)*s);
  return out;
}

// One glyph as drawn: its four corners, and the colour of the first corner only.
struct Quad {
  float x[4], y[4];
  unsigned char rgba[4];
};

class StringOverlayTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // At four vertices a glyph this is room for 256 glyphs; the longest text drawn here has 64.
    world->noofSharedVerts3D = 1024;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 1024);
    font_ = new ("File", 0, 0x1001) CFResource(0, bkStringLwrCRC("font", 0), EFRESCLIENT_FONT);
    font_->fontPtr = fontfix::HeapFont(fontfix::Font16({'a', 'b', 'c', 'd', ' ', 0x1B, '"', 0x30A2, 0x4E00}));
    // A fatal failure here keeps the test body from running, but TearDown still runs.
    ASSERT_NE(font_->fontPtr, nullptr);
  }
  void TearDown() override {
    // Overlays let go of their font and table first, while both still exist; the data they point
    // to is freed only after that.
    for (CFWorldNodeStringOverlay* o : overlays_) o->UnregisterResourceClients();
    if (table_) {
      bDeleteStringTable(table_->stringTablePtr);
      // Cleared before Release, so that nothing reached from there meets the freed table. The font
      // below is handled the same way.
      table_->stringTablePtr = nullptr;
      table_->Release();
    }
    bkHeapFree(font_->fontPtr);
    font_->fontPtr = nullptr;
    font_->Release();
    // The world is still needed here, so the base fixture's TearDown comes last.
    world->sharedVerts3D.Destroy();
    OverlayTest::TearDown();
  }
  /// A text overlay w x h with its top-left corner at the origin, drawing with the test font.
  CFWorldNodeStringOverlay* NewText(float w = 100.0f, float h = 20.0f) {
    CFWorldNodeStringOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "text");
    // Comes before the settings below, so that they have the last word over any defaults.
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->SetSize(w, h);
    o->pivot[0] = 0.0f, o->pivot[1] = 0.0f;
    // Colour values of 100 rather than the full 128 let a test tell a scaled colour from an
    // untouched one.
    o->colour = {100, 100, 100, 128};
    // One reference for each overlay. The fixture keeps its own, which TearDown releases.
    font_->AddRef();
    o->fontResource = font_;
    // The lambda captures nothing; it reaches the fixture's vector through ctx, which is set from
    // vertCallbackContext below.
    o->postProcessVertsCallback = [](CFWorldNodeStringOverlay*, void* ctx, _TBPrimVertex* v, int n) {
      auto* quads = (std::vector<Quad>*)ctx;
      // Takes whole groups of four only: with n = 10 it reads the quads at 0 and 4 and stops at 8,
      // since 8 + 3 is not below 10.
      for (int q = 0; q + 3 < n; q += 4) {
        Quad out;
        for (int k = 0; k < 4; ++k) out.x[k] = v[q + k].x, out.y[k] = v[q + k].y;
        for (int k = 0; k < 4; ++k) out.rgba[k] = v[q].rgba[k];
        quads->push_back(out);
      }
    };
    // All overlays made here append to the same vector, in the order they are rendered.
    o->vertCallbackContext = &quads;
    overlays_.push_back(o);
    return o;
  }
  /// A loaded table whose entries are given; the overlay shows entry `id`.
  void UseTable(CFWorldNodeStringOverlay* o, const qftools::StringTableDesc& desc, const char* id) {
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    // The vector ends with this function while the table stays in use until TearDown, so the
    // fix-up works on a separate heap block.
    void* block = fontfix::HeapImage(image);
    // Overwrites table_ without releasing an earlier one, so a test that calls this twice must
    // drop the first table itself.
    table_ = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("strings", 0));
    table_->stringTablePtr = bFixupStringTable((unsigned char*)block, (int)image.size());
    ASSERT_NE(table_->stringTablePtr, nullptr);
    o->SetString(table_, bkStringCRC(id, 0), 0);
  }
  std::vector<Quad> quads;
  CFResource* font_ = nullptr;
  CFStringTableResource* table_ = nullptr;
  // Not an owning list: it only tells TearDown which overlays must drop their font and table.
  // Overlays that a test adds directly are not in it.
  std::vector<CFWorldNodeStringOverlay*> overlays_;
};

TEST_F(StringOverlayTest, TextSourcesSizeTheBlockAndNumbersFitIt) {
  CFWorldNodeStringOverlay* o = NewText();
  o->SetString(0u, 0);
  EXPECT_EQ(o->strPtr, nullptr) << "an empty text allocates nothing";
  EXPECT_EQ(o->glyphs, nullptr);
  // The longest text an int can give: ten digits and a sign, 11 characters in a capacity of 12.
  o->SetIntAsString(INT_MIN);
  EXPECT_EQ(o->maxStringLength, 12);
  EXPECT_EQ(Narrow(o->strPtr), "-2147483648");
  o->SetFloatAsString(3.14159f, 2);
  EXPECT_EQ(Narrow(o->strPtr), "3.14");
  // The same call as at the start of the test, but now there is a block, so the text becomes an
  // empty string instead of a null pointer.
  o->SetString(0u, 0);
  EXPECT_NE(o->strPtr, nullptr) << "an empty literal keeps the block";
  EXPECT_EQ(Narrow(o->strPtr), "");

  // A table key already shown leaves the layout alone.
  o->SetString(0x1234u, 1);
  // Cleared by hand, so that a 1 afterwards could only come from the repeated call.
  o->stringFlags.dirtyGlyphs = 0;
  o->SetString(0x1234u, 1);
  EXPECT_EQ(o->stringFlags.dirtyGlyphs, 0);

  // A longer literal reallocates; a number longer than a preallocated capacity is cut to it.
  std::vector<unsigned short> longer = fontfix::Text("abcdabcdabcdabcd");
  // 16 characters do not fit the capacity of 12, and the new capacity is exactly the length of the
  // text.
  o->SetString(longer.data());
  EXPECT_EQ(o->maxStringLength, 16);
  EXPECT_EQ(Narrow(o->strPtr), "abcdabcdabcdabcd");
  CFWorldNodeStringOverlay* small = NewText();
  // The capacity must be set before AllocateGlyphData, which takes the size of the block from it.
  small->maxStringLength = 3;
  small->AllocateGlyphData();
  // Unlike a literal, a number does not enlarge the block: the first three digits stay and 456 is
  // lost.
  small->SetIntAsString(123456);
  EXPECT_EQ(Narrow(small->strPtr), "123");
}

TEST_F(StringOverlayTest, WrappingBreaksBeforeTheWordThatDoesNotFit) {
  // "ab " takes 30 of the 35 units and "cd" would end at 50, so the break falls before 'c'.
  CFWorldNodeStringOverlay* o = NewText(35.0f, 40.0f);
  o->stringFlags.wrapText = 1;
  std::vector<unsigned short> t = fontfix::Text("ab cd");
  o->SetString(t.data());
  o->Render();
  ASSERT_EQ(quads.size(), 5u) << "one quad per glyph, the space included";
  EXPECT_FLOAT_EQ(o->totalWidth, 20.0f) << "the trailing space is not part of the first line";
  // Two lines of 16.
  EXPECT_FLOAT_EQ(o->totalHeight, 32.0f);
  EXPECT_EQ(o->glyphs[3].line, 1);
  // 'c' starts the second line at the left edge, one line height down; corners TL, TR, BR, BL.
  EXPECT_FLOAT_EQ(quads[3].x[0], 0.0f);
  EXPECT_FLOAT_EQ(quads[3].y[0], -16.0f);
  EXPECT_FLOAT_EQ(quads[3].x[2], 10.0f);
  EXPECT_FLOAT_EQ(quads[3].y[2], -32.0f);
  EXPECT_EQ(quads[0].rgba[0], 100);
  EXPECT_EQ(quads[0].rgba[3], 128);

  // Without wrapping a line feed does not break.
  CFWorldNodeStringOverlay* flat = NewText(35.0f, 40.0f);
  std::vector<unsigned short> lf = fontfix::Text("ab\ncd");
  flat->SetString(lf.data());
  // The second overlay writes to the same vector, so the first one's quads must go.
  quads.clear();
  flat->Render();
  ASSERT_EQ(quads.size(), 5u);
  EXPECT_FLOAT_EQ(quads[4].y[0], 0.0f) << "every glyph on the first line";
  // Five glyphs of 10, well past the overlay's width of 35: without wrapping the width does not
  // break the line either.
  EXPECT_FLOAT_EQ(flat->totalWidth, 50.0f) << "the line feed drawn as the font's stand-in glyph";
}

TEST_F(StringOverlayTest, AWrappedTextPastTheLineTableIsCut) {
  // A letter and its space take 20; the next letter would end at 30, past 25, so each line holds
  // one pair.
  CFWorldNodeStringOverlay* o = NewText(25.0f, 40.0f);
  o->stringFlags.wrapText = 1;
  std::string text;
  // Asks for 40 lines, eight more than are kept.
  for (int i = 0; i < 40; ++i) text += "a ";
  std::vector<unsigned short> t = fontfix::Text(text);
  o->SetString(t.data());
  o->Render();
  EXPECT_EQ(quads.size(), 64u) << "32 lines of a letter and a space";
  // 512 units in an overlay 40 high: the limit is the number of lines, not the height of the
  // overlay.
  EXPECT_FLOAT_EQ(o->totalHeight, 32 * 16.0f);
  ASSERT_FALSE(quads.empty());
  EXPECT_FLOAT_EQ(quads.back().y[0], -31 * 16.0f);
}

TEST_F(StringOverlayTest, WordsFollowClosingQuotesAndChangesOfScript) {
  // Wide enough for both texts to stay on one line, so only the marking of words is tested. In
  // these checks wordWidth holds a word's full width on the glyph that opens it after a possible
  // break, and 0 on the glyphs inside a word and at the start of the text.
  CFWorldNodeStringOverlay* o = NewText(200.0f, 40.0f);
  o->stringFlags.wrapText = 1;
  // Glyph 0 is the opening mark, 1 is 'a', 2 the closing mark and 3 is 'b'.
  std::vector<unsigned short> quoted = fontfix::Text("\"a\"b");
  o->SetString(quoted.data());
  o->Render();
  EXPECT_FALSE(o->glyphs[0].flags & FGLYPH_TERMINATOR) << "the opening quotation mark";
  EXPECT_TRUE(o->glyphs[2].flags & FGLYPH_TERMINATOR) << "the closing one";
  EXPECT_FLOAT_EQ(o->glyphs[1].wordWidth, 0.0f);
  EXPECT_FLOAT_EQ(o->glyphs[3].wordWidth, 10.0f) << "a word starts after the closing mark";
  // Written as raw 16-bit units, so the closing 0 has to be given here.
  std::vector<unsigned short> kana = {0x30A2, 0x4E00, 0x4E00, 0};
  o->SetString(kana.data());
  o->Render();
  EXPECT_FLOAT_EQ(o->glyphs[0].wordWidth, 0.0f);
  // Both ideographs count towards the word: 2 x 10.
  EXPECT_FLOAT_EQ(o->glyphs[1].wordWidth, 20.0f) << "an ideograph after katakana starts a word";
  EXPECT_FLOAT_EQ(o->glyphs[2].wordWidth, 0.0f) << "two ideographs in a row are one word";
}

TEST_F(StringOverlayTest, AlignmentCentresTheLine) {
  CFWorldNodeStringOverlay* o = NewText(100.0f, 40.0f);
  o->horzFormat = EFSTRINGFORMATHORZ_CENTRE;
  o->vertFormat = EFSTRINGFORMATVERT_CENTRE;
  std::vector<unsigned short> t = fontfix::Text("ab");
  o->SetString(t.data());
  o->Render();
  ASSERT_EQ(quads.size(), 2u);
  // The text is 20 wide, so (100 - 20) / 2 = 40 is left on each side.
  EXPECT_FLOAT_EQ(quads[0].x[0], 40.0f);
  // (40 - 16) / 2 = 12, negative because y falls going down the overlay.
  EXPECT_FLOAT_EQ(quads[0].y[0], -12.0f) << "a 16-high line centred in 40";
}

TEST_F(StringOverlayTest, ColourCommandsScaleTheGlyphsTheyCover) {
  CFWorldNodeStringOverlay* o = NewText();
  qftools::StringTableDesc desc;
  qftools::StringEntryDesc e;
  e.id = "HELLO";
  // U+E000 picks the entry's command 0 and U+E001 its command 1. The escape takes exactly four
  // digits, so the 'a' and 'b' after it are letters of the text.
  e.text = u"\uE000a\uE001b";
  qftools::StringCommandDesc colour;
  colour.type = EBSTRINGCOMMAND_COLOUR;
  // 128 stands for a factor of one, so 64 turns 100 into 100 x 64 / 128 = 50.
  colour.params[0] = colour.params[1] = colour.params[2] = 64;
  colour.params[3] = 128;
  qftools::StringCommandDesc end;
  end.type = EBSTRINGCOMMAND_END;
  // The order matters: the characters in the text refer to commands by their position in this
  // list.
  e.commands = {colour, end};
  desc.entries.push_back(e);
  UseTable(o, desc, "HELLO");
  o->Render();
  ASSERT_EQ(quads.size(), 2u) << "commands draw nothing of their own";
  EXPECT_EQ(quads[0].rgba[0], 50) << "rgb halved";
  EXPECT_EQ(quads[0].rgba[3], 128) << "alpha kept";
  EXPECT_EQ(quads[1].rgba[0], 100) << "after the end the colour is the overlay's";
  // The command characters stay in the string, so it has four characters but draws two quads.
  EXPECT_EQ(Narrow(o->strPtr).size(), 4u);
}

TEST_F(StringOverlayTest, StrayCommandCharactersAreSkipped) {
  // An entry without commands, an index past the table's commands and an unknown command type.
  struct Case {
    const char* name;
    std::u16string text;
    bool withCommands;
    uint8_t type;
  };
  // Every text is 'a', one command character and 'b', so the same two quads are due in each case.
  // U+E005 asks for command 5 where the table has one.
  const Case cases[] = {
      {"no commands", u"a\uE000b", false, 0},
      {"past the array", u"a\uE005b", true, EBSTRINGCOMMAND_END},
      {"last command char", u"a\uE100b", true, EBSTRINGCOMMAND_END},
      {"unknown type", u"a\uE000b", true, EBSTRINGCOMMAND_END},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFWorldNodeStringOverlay* o = NewText();
    qftools::StringTableDesc desc;
    qftools::StringEntryDesc first;
    first.id = "FIRST";
    first.text = u"x";
    // Puts another entry ahead, so the one under test is not the first in the table.
    desc.entries.push_back(first);
    qftools::StringEntryDesc e;
    e.id = "STRAY";
    e.text = c.text;
    if (c.withCommands) {
      qftools::StringCommandDesc cmd;
      cmd.type = c.type;
      e.commands = {cmd};
    }
    desc.entries.push_back(e);
    // From the second case on, the old table goes before UseTable overwrites table_. The overlay
    // of the round before has already dropped it at the end of its round.
    if (table_) {
      o->UnregisterResourceClients();
      bDeleteStringTable(table_->stringTablePtr);
      table_->stringTablePtr = nullptr;
      table_->Release();
      table_ = nullptr;
      // Unregistering also took the new overlay's font away, so it is attached again with a fresh
      // reference.
      o->fontResource = font_;
      font_->AddRef();
    }
    UseTable(o, desc, "STRAY");
    // A type the loader does not know, as a table built by a newer tool could carry.
    if (std::string(c.name) == "unknown type") table_->stringTablePtr->commands[0].commandType = 9;
    quads.clear();
    o->Render();
    ASSERT_EQ(quads.size(), 2u);
    // 'b' follows 'a' directly, at the width of one glyph.
    EXPECT_FLOAT_EQ(quads[1].x[0], 10.0f) << "the command character takes no room";
    // Lets go of the table so the next round can delete it. The font goes back with a new
    // reference because TearDown unregisters this overlay once more.
    o->UnregisterResourceClients();
    font_->AddRef();
    o->fontResource = font_;
  }
}

TEST_F(StringOverlayTest, ATableTextIsFetchedIntoABlockOfItsLength) {
  CFWorldNodeStringOverlay* o = NewText();
  // Starts with a block too small for the eight characters of the entry.
  o->maxStringLength = 2;
  o->AllocateGlyphData();
  qftools::StringTableDesc desc;
  qftools::StringEntryDesc e;
  e.id = "LONG";
  e.text = u"abcdabcd";
  desc.entries.push_back(e);
  UseTable(o, desc, "LONG");
  // The entry's length is taken over at once, but the text itself is only fetched by the Render
  // below.
  o->GlobalPackageLoaded();
  EXPECT_EQ(o->maxStringLength, 8);
  EXPECT_EQ(o->strPtr, nullptr) << "the small block is gone before anything reads it";
  o->Render();
  EXPECT_EQ(Narrow(o->strPtr), "abcdabcd");
  EXPECT_EQ(quads.size(), 8u);
  // An unknown key draws nothing.
  o->SetString(table_, bkStringCRC("MISSING", 0), 0);
  quads.clear();
  o->Render();
  EXPECT_TRUE(quads.empty());
  // Nor does a font without the 16-bit glyph table.
  o->SetString(table_, bkStringCRC("LONG", 0), 0);
  // The overlay refers to the resource, not to the font data, so changing fontPtr is enough to
  // give it the other font.
  _TBFont* wide = font_->fontPtr;
  font_->fontPtr = fontfix::HeapFont(fontfix::Font8());
  ASSERT_NE(font_->fontPtr, nullptr);
  o->Render();
  EXPECT_TRUE(quads.empty());
  bkHeapFree(font_->fontPtr);
  // The original goes back so that TearDown frees it.
  font_->fontPtr = wide;
}

/// Parses a text overlay's record (after the node and overlay records) into node.
static void ParseText(CFMode_World* world, std::vector<unsigned char>& script, CFWorldNodeStringOverlay* node,
                      const qftools::StringOverlayRecordDesc& d, int cut, bool binary) {
  // The three records must stand in this order. The text record is last, so cut removes tokens
  // from its end.
  qftools::WorldScript s;
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteOverlayRecord(s, qftools::OverlayRecordDesc());
  qftools::WriteStringOverlayRecord(s, d);
  // Kept in the caller's buffer, so the bytes given to the world outlive this function.
  script = worldtest::Form(worldtest::DropLastTokens(s, cut), binary);
  world->fSetData(script.data(), (unsigned int)script.size());
  world->binaryFile = binary;
  // Set anew for each parse, or a failure in one case would carry over to the next.
  world->parseStatus = EFPARSESTATUS_PARSING;
  node->ParseNode(world);
}

TEST_F(StringOverlayTest, TheRecordGivesColourFontTableAndKey) {
  // The text and binary forms of a record must give the same node.
  for (bool binary : {false, true}) {
    CFWorldNodeStringOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "parsed");
    qftools::StringOverlayRecordDesc d;
    d.preallocate = 1;
    d.maxStringLength = 20;
    d.horzFormat = 2;
    d.shadowColour[0] = 9;
    ParseText(world, script, o, d, 0, binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED) << binary;
    // Colour bytes become fractions of 128, not of 255.
    EXPECT_FLOAT_EQ(o->properties[EFOVERLAYPROPERTY_R].value, 127.0f / 128.0f);
    EXPECT_EQ(o->properties[EFOVERLAYPROPERTY_A].flags, 2);
    EXPECT_EQ(o->maxStringLength, 20);
    EXPECT_NE(o->strPtr, nullptr);
    EXPECT_EQ(o->horzFormat, EFSTRINGFORMATHORZ_RIGHT);
    EXPECT_EQ(o->fontCRC, bkStringLwrCRC("hudfont", 0));
    EXPECT_EQ(o->stringTableCRC, bkStringLwrCRC("hud", 0));
    EXPECT_EQ(o->stringID, bkStringCRC("SCORE", 0));
    EXPECT_EQ(o->shadowColour.r, 9);
    // Under a parent of colour bytes 127 the parsed 127 becomes 126.
    CFWorldNodeOverlay parentOverlay;
    parentOverlay.colour = {127, 127, 127, 127};
    o->parentOverlay = &parentOverlay;
    o->dirtyColour = 2;
    o->RecalculateColour();
    // 127 / 128 x 127 is about 126.008, cut to 126.
    EXPECT_EQ(o->colour.r, 126);
    EXPECT_EQ(o->colour.a, 126);
    o->parentOverlay = nullptr;
    // Without preallocate the capacity is left to the first text.
    CFWorldNodeStringOverlay* lazy = Add(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "lazy");
    // The record still names a capacity of 20, but without the flag it is not used.
    d.preallocate = 0;
    ParseText(world, script, lazy, d, 0, binary);
    EXPECT_EQ(lazy->maxStringLength, 0);
    EXPECT_EQ(lazy->strPtr, nullptr);
  }
}

TEST_F(StringOverlayTest, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    qftools::StringOverlayRecordDesc d;
    int cut;
  };
  std::vector<Case> cases;
  qftools::StringOverlayRecordDesc d;
  // The cut counts tokens from the end of the record, so a larger number stops the parser earlier.
  cases.push_back({"cut before the shadow colour", d, 2});
  cases.push_back({"cut in the font", d, 12});
  cases.push_back({"cut in the colour", d, 24});
  d.colour[1] = 300;
  cases.push_back({"a colour byte out of range", d, 0});
  // Back to a valid record, so that each case has a single fault.
  d = qftools::StringOverlayRecordDesc();
  // One past 2, the value for right alignment and accepted in the test above.
  d.horzFormat = 3;
  cases.push_back({"an unknown alignment", d, 0});
  d = qftools::StringOverlayRecordDesc();
  d.preallocate = 1;
  d.maxStringLength = -4;
  cases.push_back({"a negative capacity", d, 0});
  // preallocate is still 1 from the case before. A short ends at 32767.
  d.maxStringLength = 70000;
  cases.push_back({"a capacity beyond a short", d, 0});
  d = qftools::StringOverlayRecordDesc();
  d.fontDeployLocation = 9;
  cases.push_back({"a deploy location out of range", d, 0});
  d = qftools::StringOverlayRecordDesc();
  d.shadowColour[3] = -1;
  cases.push_back({"a shadow colour byte out of range", d, 0});
  for (bool binary : {false, true}) {
    for (const Case& c : cases) {
      // Owned by this loop and not by the fixture, so a node left half read by a failed parse is
      // also destroyed here.
      CFWorldNodeStringOverlay* o = new ("File", 0, 0x1001) CFWorldNodeStringOverlay();
      // Keeps what the parser prints about the bad records out of the test output.
      testing::internal::CaptureStdout();
      ParseText(world, script, o, c.d, c.cut, binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete o;
    }
  }
}

// --- Circular and scrolling text ----------------------------------------------------------------

class VariantTest : public StringOverlayTest {
 protected:
  void SetUp() override {
    StringOverlayTest::SetUp();
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    // The tests set the time on world, so world has to be the current mode.
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    // The world belongs to the base fixture, so the stack gives it up before it is deleted.
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    StringOverlayTest::TearDown();
  }
  /// One glyph record whose four corners all lie at (x, y).
  static _TFGlyphPosColour At(float x, float y) {
    _TFGlyphPosColour g{};
    for (int c = 0; c < 4; ++c) g.xPos[c] = x, g.yPos[c] = y;
    g.colour = {100, 100, 100, 128};
    return g;
  }
};

TEST_F(VariantTest, ACircleOf360DegreesSpreadsTheTextAroundIt) {
  CFWorldNodeCircularStringOverlay o;
  CECCircularStringOverlay* ec = new ("File", 0, 0x1001) CIECCircularStringOverlay();
  ec->rotateSpeed = 0.25f;
  ec->angle = 360.0f;
  o.entityClass = ec;
  // Positions along the text become angles: 10 of 40 is 90 degrees and 20 of 40 is 180. The y of
  // 10 is the radius, and angle 0 points along positive x.
  o.totalWidth = 40.0f;
  _TFGlyphPosColour g[3] = {At(0.0f, 10.0f), At(10.0f, 10.0f), At(20.0f, 10.0f)};
  world->timeRunning60ths = 0.0f;
  // Goes through the callback pointer to show that the class has installed it; the call further
  // down uses the method directly.
  o.postProcessGlyphsCallback(&o, nullptr, g, 3);
  EXPECT_NEAR(g[0].xPos[0], 10.0f, 1e-4f);
  EXPECT_NEAR(g[1].yPos[0], 10.0f, 1e-4f) << "a quarter of the width is a quarter turn";
  EXPECT_NEAR(g[2].xPos[0], -10.0f, 1e-4f) << "half the width is half the circle";
  // A second at a quarter turn a second moves the start a quarter of the way round.
  _TFGlyphPosColour h = At(0.0f, 10.0f);
  // 60 sixtieths are one second, and 0.25 turns a second make 90 degrees, so x = 0 now lands where
  // x = 10 did before.
  world->timeRunning60ths = 60.0f;
  o.PostProcessGlyphs(&h, 1);
  EXPECT_NEAR(h.xPos[0], 0.0f, 1e-4f);
  EXPECT_NEAR(h.yPos[0], 10.0f, 1e-4f);
}

TEST_F(VariantTest, AScrollerRepeatsAndFadesAtTheEdges) {
  CFWorldNodeScrollingStringOverlay o;
  CECScrollingStringOverlay* ec = new ("File", 0, 0x1001) CIECScrollingStringOverlay();
  ec->xSpeed = 100.0f;
  ec->fadeDistance = 20.0f;
  o.entityClass = ec;
  o.size[0] = 300.0f, o.size[1] = 20.0f;
  o.pivot[0] = 0.0f, o.pivot[1] = 1.0f;
  o.totalWidth = 200.0f;
  // Builds a new glyph for each call, since PostProcessGlyphs changes it in place.
  auto run = [&](float seconds, float x0, float x1) {
    _TFGlyphPosColour g = At(x0, 10.0f);
    // In a glyph record the right-hand corners are 1 and 3, while in the vertex quads they are 1
    // and 2.
    g.xPos[1] = g.xPos[3] = x1;
    world->timeRunning60ths = seconds * 60.0f;
    o.PostProcessGlyphs(&g, 1);
    return g;
  };
  // With a (300 + 200) period at 100 a second the text comes back every 5 s.
  const _TFGlyphPosColour a = run(2.0f, 0.0f, 10.0f), b = run(7.0f, 0.0f, 10.0f);
  EXPECT_FLOAT_EQ(a.xPos[0], b.xPos[0]);
  EXPECT_FLOAT_EQ(a.xPos[0], 0.0f) << "200 along, less the text's width";
  EXPECT_EQ(a.colour.a, 0) << "on the left edge: transparent within the fade";
  // 300 along less the 200 of the text gives 100.
  const _TFGlyphPosColour mid = run(3.0f, 0.0f, 10.0f);
  EXPECT_FLOAT_EQ(mid.xPos[0], 100.0f);
  EXPECT_EQ(mid.colour.a, 128) << "clear of both fades";
  // 212.5 - 200 = 12.5, and 12.5 / 20 x 128 = 80.
  const _TFGlyphPosColour soft = run(2.125f, 0.0f, 10.0f);
  EXPECT_EQ(soft.colour.a, 80) << "12.5 into the 20-wide left fade";
  // 495 - 200 = 295, so the right side of the glyph lies at 305, beyond the 300 of the overlay.
  const _TFGlyphPosColour gone = run(4.95f, 0.0f, 10.0f);
  EXPECT_EQ(gone.colour.a, 0) << "past the right edge";
}

}  // namespace
}  // namespace overlaytest

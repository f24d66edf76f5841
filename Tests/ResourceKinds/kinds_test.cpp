// The plain resource kinds: each finds its resource in the package it is given (raw files, textures,
// string tables of the current language, splashes, resources of any one registry type, animation
// sets extended by the sets they require), drops it on unload, copies itself, and fails quietly when
// the resource is absent.
#include <string.h>

#include <tuple>

#include "bActor/actor.h"
#include "bDisplay/splash.h"
#include "bKernel/bkString.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFDataResource.h"
#include "feCore/CFSplashResource.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFTextureResource.h"
#include "../PackageHandler/packageFixture.h"
#include "fontWriter.h"
#include "splashWriter.h"
#include "textureWriter.h"

namespace {

using namespace pakfix;

// Turns an engine string, 16-bit units ended by a 0, into a string that can be compared and
// printed. NULL gives an empty string, so a failed look-up shows as a mismatch and not as a crash.
std::u16string Text(const unsigned short* s) {
  std::u16string out;
  while (s && *s) out += (char16_t)*s++;
  return out;
}

// An entry made without an audio name still has its text. The look-up test relies on this: the
// audio name of BYE must come back as NULL although BYE is in the table.
qftools::StringEntryDesc Entry(const std::string& id, const std::u16string& text, const std::string& audio = "") {
  qftools::StringEntryDesc e;
  e.id = id;
  e.text = text;
  e.audio = audio;
  return e;
}

/// A string table of the entries.
qftools::PackageFile Table(const std::string& name, const std::vector<qftools::StringEntryDesc>& entries) {
  qftools::StringTableDesc desc;
  desc.entries = entries;
  // The name already carries its language ending, such as "menu.uk". The tag is what marks the
  // file as a string table in the package.
  return {name, qftools::BuildStringTable(desc), {qftools::Tag("STAB")}};
}

/// A texture of three 8 x 4 frames shown for 12, 1 and 10 milliseconds.
std::vector<uint8_t> AnimatedTexture() {
  qftools::TextureDesc d;
  d.format = qftools::kTexRGB565;
  for (uint32_t c : {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu}) d.frames.push_back(qftools::MakeImage(8, 4, c));
  // One delay per frame, in the same order. Frame 0 covers milliseconds 0 to 11, frame 1 only 12,
  // and frame 2 runs from 13 to 22.
  d.frameDelays = {12, 1, 10};
  return qftools::BuildTexture(d);
}

// A single glyph is enough, since the tests look at the font's type and address and never at its
// contents.
std::vector<uint8_t> Font() {
  qftools::FontDesc d;
  d.glyphs.push_back({65, 0, 0, 8, 8});
  return qftools::BuildFont(d);
}

// One resource of each kind, so that asking for a name under the wrong kind can be tested too.
// data.bin has no tag and is a raw file. The menu exists for two languages only, and tests depend
// on the others having none.
std::vector<uint8_t> KindsPackage() {
  std::vector<qftools::PackageFile> files = {
      {"data.bin", discfix::Pattern(100), {}},
      {"tex", AnimatedTexture(), {qftools::Tag("TEXR")}},
      {"glyphs", Font(), {qftools::Tag("FONT")}},
      {"title", qftools::BuildSplash(qftools::MakeImage(16, 8, 0x808080FFu)), {qftools::Tag("SPLA")}},
      Table("menu.uk", {Entry("HELLO", u"Hello", "hello.wav"), Entry("BYE", u"Goodbye")}),
      Table("menu.f", {Entry("HELLO", u"Bonjour"), Entry("BYE", u"Au revoir")}),
  };
  return qftools::BuildPackage("kinds", files);
}

// Puts the test packages in place and keeps hold of the clients the tests register, so that a test
// can create clients freely and leave their release to the tear-down.
class KindsTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    PutPackage("kinds", KindsPackage());
    // These two packages hold nothing but padding. The animation tests add their actors by hand
    // once the package is in memory.
    for (const char* n : {"anims", "extra"}) PutPackage(n, qftools::BuildPackage(n, {{"pad.bin", discfix::Pattern(64), {}}}));
  }
  void TearDown() override {
    // The clients go first, while the handlers set up by the base fixture still exist.
    for (CFResourceClient* c : clients) c->Release();
    PackageTest::TearDown();
  }
  template <typename T>
  T* Reg(T* client) {
    // Tests go on with the pointer the handler returns, not with the one they passed in. When the
    // package is already in memory the client is loaded by the time this returns, which is why
    // tests check inMemory straight away.
    T* c = static_cast<T*>(feResourceHandler->RegisterClient(client, modeA, 0));
    clients.push_back(c);
    return c;
  }
  // Waits until the package is in memory and returns its handle. Called again after an unload it
  // brings the package back, but not the actors that FakeActor had added to it.
  CFPackage* Load(const char* name) {
    EXPECT_GE(LoadNeeded(name, modeA), 0) << name;
    return handler->GetPackageHandle(name);
  }
  void Unload(const char* name) {
    // The priority is lowered in the same mode that Load raised it in. The unload takes place over
    // later frames, so the helper runs frames until the package reports that it is gone.
    CFPackage* p = handler->SetPackagePriority(name, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
    EXPECT_GE(FramesUntil([p] { return p->state == EFPACKAGESTATE_NOTLOADED; }), 0) << name;
  }
  // Clients for TearDown to release. Whatever is pushed here must not be released by the test as
  // well.
  std::vector<CFResourceClient*> clients;
};

TEST_F(KindsTest, EachKindFindsItsResourceInThePackageAndDropsItOnUnload) {
  CFPackage* p = Load("kinds");
  ASSERT_NE(p, nullptr);
  const unsigned int pak = Lwr("kinds");
  CFDataResource* data = Reg(new ("File", 0, 0x100D) CFDataResource(pak, "data.bin"));
  CFTextureResource* tex = Reg(new ("File", 0, 0x100D) CFTextureResource(pak, "TEX"));  // names are lower-cased
  CFSplashResource* splash = Reg(new ("File", 0, 0x100D) CFSplashResource(pak, "title"));
  // The client is asked for "menu" and has to add the ending of the current language itself to
  // find "menu.uk".
  CFStringTableResource* table = Reg(new ("File", 0, 0x100D) CFStringTableResource(pak, "menu"));

  ASSERT_TRUE(data->clientFlags.inMemory);
  ASSERT_EQ(data->dataLength, 100);
  EXPECT_EQ(memcmp(data->dataPtr, discfix::Pattern(100).data(), 100), 0);
  // The file is used where it lies in the package's image, not copied.
  const char* image = (const char*)p->packagePtr;
  // The address must lie inside the package's image. This is also why the pointer has to be
  // dropped when the package unloads, as checked further down.
  EXPECT_TRUE(data->dataPtr > image && data->dataPtr < image + p->size);

  ASSERT_NE(tex->texturePtr, nullptr);
  EXPECT_EQ(tex->width, 8);
  EXPECT_EQ(tex->height, 4);
  EXPECT_EQ(tex->noofFrames, 3);
  EXPECT_EQ((int)tex->format, (int)qftools::kTexRGB565);

  ASSERT_NE(splash->splashPtr, nullptr);
  EXPECT_EQ(splash->splashPtr->resInfo.type, EBRESTYPE_SPLASH);
  EXPECT_EQ(splash->splashPtr->xDim, 16);

  ASSERT_NE(table->stringTablePtr, nullptr);
  EXPECT_EQ(Text(table->FindString("HELLO")), u"Hello");

  // The clients stay registered through the unload. They must let go of their pointers and then
  // answer calls as empty clients: -1 for a frame, the "NO STRING" text for a look-up.
  Unload("kinds");
  EXPECT_EQ(data->dataPtr, nullptr);
  EXPECT_EQ(data->dataLength, 0);
  EXPECT_EQ(tex->texturePtr, nullptr);
  EXPECT_EQ(tex->SetFrame(0), -1);
  EXPECT_EQ(tex->SetFrameByTime(1.0f), -1);
  EXPECT_EQ(splash->splashPtr, nullptr);
  EXPECT_EQ(table->stringTablePtr, nullptr);
  EXPECT_EQ(Text(table->FindString("HELLO")), u"NO STRING");
  for (CFResourceClient* c : clients) EXPECT_FALSE(c->clientFlags.inMemory);
}

TEST_F(KindsTest, AGenericResourceFindsOnlyResourcesOfItsOwnType) {
  Load("kinds");
  const unsigned int pak = Lwr("kinds");
  CFResource* font = Reg(new ("File", 0, 0x100D) CFResource(pak, "glyphs", EFRESCLIENT_FONT));
  // The name does exist in the package, but as a texture. A search by name alone would hand back a
  // texture to be used as a font.
  CFResource* textureAsFont = Reg(new ("File", 0, 0x100D) CFResource(pak, "tex", EFRESCLIENT_FONT));
  CFResource* texture = Reg(new ("File", 0, 0x100D) CFResource(pak, "tex", EFRESCLIENT_TEXTURE));
  // Not a registry type: nothing to find.
  CFResource* notAType = Reg(new ("File", 0, 0x100D) CFResource(pak, "data.bin", EFRESCLIENT_DATA));
  ASSERT_NE(font->fontPtr, nullptr);
  EXPECT_EQ(font->resourcePtr->type, EBRESTYPE_FONT);
  EXPECT_TRUE(font->clientFlags.basicResource);
  EXPECT_EQ(textureAsFont->resourcePtr, nullptr);
  EXPECT_FALSE(textureAsFont->clientFlags.inMemory);
  ASSERT_NE(texture->texturePtr, nullptr);
  EXPECT_EQ(texture->resourcePtr->type, EBRESTYPE_TEXTURE);
  EXPECT_FALSE(notAType->clientFlags.inMemory);
}

TEST_F(KindsTest, AnAbsentResourceLeavesTheClientUnloadedAndMissingWithoutAWord) {
  Load("kinds");
  const unsigned int pak = Lwr("kinds");
  std::vector<CFResourceClient*> absent;
  // The clients are created inside the captured call, because registering them is what triggers
  // the search. Anything logged by it would end up in the string compared below.
  const std::string log = LogOf([&] {
    absent = {Reg(new ("File", 0, 0x100D) CFDataResource(pak, "nothing.bin")),
              Reg(new ("File", 0, 0x100D) CFTextureResource(pak, "title")),  // a splash, not a texture
              Reg(new ("File", 0, 0x100D) CFSplashResource(pak, "tex")),
              Reg(new ("File", 0, 0x100D) CFStringTableResource(pak, "menu.f")),  // no "menu.f.uk"
              Reg(new ("File", 0, 0x100D) CFAnimationResource(pak, "walk")),
              Reg(new ("File", 0, 0x100D) CFResource(pak, "nothing", EFRESCLIENT_SAMPLE))};
  });
  EXPECT_EQ(log, "");
  for (CFResourceClient* c : absent) {
    EXPECT_FALSE(c->clientFlags.inMemory) << c->clientType;
    // Missing tells a resource that its loaded package does not hold from one that is merely not
    // loaded yet.
    EXPECT_EQ(c->Missing(), 1) << c->clientType;
  }
  // Direct loads with no package fail too.
  for (CFResourceClient* c : absent) EXPECT_EQ(c->Load(nullptr), 0) << c->clientType;
}

TEST_F(KindsTest, ARawFileIsTakenOnlyFromAPackageInMemory) {
  // A package opened for reads from the disc would give a copy of the file that nothing frees.
  _TBPackageIndex* onDisc = bkOpenPackage("kinds");
  ASSERT_NE(onDisc, nullptr);
  // The test depends on this: with the package in memory the load would succeed and prove nothing.
  ASSERT_FALSE(onDisc->id.loaded);
  // Measured after the package is opened, so that the memory taken by opening it does not count.
  // Any difference later comes from the load.
  const int freeBefore = bkHeapFreeSpace();
  // A local client that is never registered. Load is called on it directly, with the index opened
  // above.
  CFDataResource data(0, "data.bin");
  EXPECT_EQ(data.Load(onDisc), 0);
  EXPECT_EQ(data.dataPtr, nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
  bkClosePackage(onDisc);
}

TEST_F(KindsTest, AStringTableFollowsTheLanguageOnReload) {
  // The language is set before the table is registered, since the ending is chosen when the client
  // loads.
  bkSetLanguage(BLANGUAGEID_F);
  Load("kinds");
  CFStringTableResource* table = Reg(new ("File", 0, 0x100D) CFStringTableResource(Lwr("kinds"), "Menu"));
  ASSERT_NE(table->stringTablePtr, nullptr);
  // The CRC is that of the full name with its ending, in lower case, although the client was given
  // "Menu".
  EXPECT_EQ(table->stringTablePtr->resInfo.crc, bkStringCRC("menu.f", 0));
  EXPECT_EQ(Text(table->FindString("HELLO")), u"Bonjour");
  bkSetLanguage(BLANGUAGEID_UK);
  EXPECT_EQ(Text(table->FindString("HELLO")), u"Bonjour") << "the loaded table stays until a reload";
  EXPECT_EQ(table->Reload(), 1);
  EXPECT_EQ(table->stringTablePtr->resInfo.crc, bkStringCRC("menu.uk", 0));
  EXPECT_EQ(Text(table->FindString("HELLO")), u"Hello");
  // A language without a table of its own: the client stays unloaded.
  bkSetLanguage(BLANGUAGEID_D);
  // A failed reload must also drop the English table. Keeping it would leave text of the wrong
  // language on show.
  EXPECT_EQ(table->Reload(), 0);
  EXPECT_EQ(table->stringTablePtr, nullptr);
  // The language is global state, so it is put back for the tests that follow.
  bkSetLanguage(BLANGUAGEID_UK);
}

TEST_F(KindsTest, TextLookUpsGiveNoStringForWhatIsNotThere) {
  Load("kinds");
  CFStringTableResource* table = Reg(new ("File", 0, 0x100D) CFStringTableResource(Lwr("kinds"), "menu"));
  ASSERT_NE(table->stringTablePtr, nullptr);
  // Two strings make 0 and 1 the valid indices, so -1 and 2 below are the nearest wrong ones on
  // either side.
  ASSERT_EQ(table->stringTablePtr->noofStrings, 2u);
  const unsigned int hello = bkStringCRC("HELLO", 0), bye = bkStringCRC("BYE", 0);

  EXPECT_EQ(Text(CFStringTableResource::badString), u"NO STRING");
  struct Case {
    int index;
    std::u16string text;
  } cases[] = {{0, u"Hello"}, {1, u"Goodbye"}, {-1, u"NO STRING"}, {2, u"NO STRING"}, {-2147483647 - 1, u"NO STRING"}};
  // The last case is the lowest int, written as a subtraction because its positive counterpart
  // does not fit an int. It would catch a range check that negates the index.
  for (const Case& c : cases) EXPECT_EQ(Text(table->FindStringByIndex(c.index)), c.text) << c.index;

  EXPECT_EQ(Text(table->FindStringByCRC(bye)), u"Goodbye");
  // Pointers are compared here, not text. A failed look-up returns the shared badString itself, so
  // a caller can recognise failure by its address.
  EXPECT_EQ(table->FindString("NOPE"), CFStringTableResource::badString);
  EXPECT_EQ(table->FindStringByCRC(12345), CFStringTableResource::badString);
  EXPECT_EQ(table->FindString(nullptr), CFStringTableResource::badString);
  ASSERT_NE(table->FindStringTableEntry("BYE"), nullptr);
  EXPECT_EQ(table->FindStringTableEntry("BYE")->crc, bye);
  // The look-up by name and the one by CRC must reach the same entry, not two equal ones.
  EXPECT_EQ(table->FindStringTableEntryByCRC(hello), table->FindStringTableEntry("HELLO"));
  EXPECT_EQ(table->FindStringTableEntry("NOPE"), nullptr);
  ASSERT_NE(table->FindAudioNameByCRC(hello), nullptr);
  EXPECT_STREQ(table->FindAudioNameByCRC(hello), "hello.wav");
  // An entry without audio and an unknown CRC both answer NULL, so the audio look-up alone does
  // not tell whether the string exists.
  EXPECT_EQ(table->FindAudioNameByCRC(bye), nullptr);
  EXPECT_EQ(table->FindAudioNameByCRC(12345), nullptr);

  // Every look-up of an unloaded table.
  CFStringTableResource* unloaded = Reg(new ("File", 0, 0x100D) CFStringTableResource(Lwr("kinds"), "none"));
  // With no table behind the client, the text look-ups still return a string that can be shown,
  // while entry and audio look-ups return NULL and have to be checked by the caller.
  EXPECT_EQ(unloaded->FindString("HELLO"), CFStringTableResource::badString);
  EXPECT_EQ(unloaded->FindStringByCRC(hello), CFStringTableResource::badString);
  EXPECT_EQ(unloaded->FindStringByIndex(0), CFStringTableResource::badString);
  EXPECT_EQ(unloaded->FindStringTableEntry("HELLO"), nullptr);
  EXPECT_EQ(unloaded->FindStringTableEntryByCRC(hello), nullptr);
  EXPECT_EQ(unloaded->FindAudioNameByCRC(hello), nullptr);
}

TEST_F(KindsTest, TextureFramesAreSetByNumberAndByTimeInWholeMilliseconds) {
  Load("kinds");
  CFTextureResource* tex = Reg(new ("File", 0, 0x100D) CFTextureResource(Lwr("kinds"), "tex"));
  ASSERT_NE(tex->texturePtr, nullptr);
  EXPECT_EQ(tex->SetFrame(1), 1);
  // A negative number counts back from the end: -1 is the last of the frames 0 to 2.
  EXPECT_EQ(tex->SetFrame(-1), 2);
  // Frames last 12, 1 and 10 ms: 0.0125 s is 12 ms (truncated), the one millisecond of frame 1.
  struct Case {
    float seconds;
    int frame;
  } cases[] = {{0.0f, 0}, {0.0119f, 0}, {0.0125f, 1}, {0.0131f, 2}, {0.020f, 2}};
  // 0.0119 s shows the truncation best. It is 11 whole milliseconds and stays in frame 0, where
  // rounding would give 12 and frame 1. 0.0131 s becomes 13, the first millisecond of frame 2.
  for (const Case& c : cases) EXPECT_EQ(tex->SetFrameByTime(c.seconds), c.frame) << c.seconds;
}

// --- Animation sets ---

/// Registers, for the loaded package, an actor holding the segments (name, type, type index); it is a
/// heap block of its own that the actor deleter frees when the package goes.
_TBActor* FakeActor(CFPackage* package, const char* name,
                    const std::vector<std::tuple<const char*, const char*, int>>& segments) {
  const unsigned int n = (unsigned)segments.size();
  // One block holds the actor record, then n pointers, then n segments. The 4 is the size of a
  // stored 32-bit pointer. With a single block, one free by the deleter releases everything.
  const unsigned int size = sizeof(_TBActor) + n * (4 + sizeof(_TBActorAnimSegment));
  _TBActor* actor = (_TBActor*)bkHeapAlloc(size, "Test", 0, 0x2002);
  // Fields not set below must read as 0, for instance the frames of the segments.
  memset((void*)actor, 0, size);
  TBPtr32<_TBActorAnimSegment>* slots = (TBPtr32<_TBActorAnimSegment>*)(actor + 1);
  // The segments begin right behind the pointer table, so the order of these two must match the
  // size worked out above.
  _TBActorAnimSegment* seg = (_TBActorAnimSegment*)(slots + n);
  actor->numAnimSegments = n;
  actor->animSegments = slots;
  for (size_t i = 0; i < segments.size(); ++i) {
    slots[i] = &seg[i];
    // Segment names are hashed with their case kept, while the actor's own name further down is
    // hashed in lower case. A test that looks for "JUMP" relies on the difference.
    seg[i].crc = bkStringCRC(std::get<0>(segments[i]), 0);
    // A segment without a type gets type CRC 0 and can then be found only by its name.
    seg[i].typeCrc = std::get<1>(segments[i]) ? bkStringCRC(std::get<1>(segments[i]), 0) : 0;
    seg[i].typeIndex = (u8)std::get<2>(segments[i]);
    seg[i].actor = actor;
  }
  // A type group is the run of consecutive segments of one type.
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && seg[j].typeCrc == seg[i].typeCrc) ++j;
    // Every member of a run stores the length of the run. For walk, run and idle, the first two
    // share the type "move" and get 2, and idle gets 1. The same type appearing again after
    // another one would start a new run.
    for (size_t k = i; k < j; ++k) seg[k].animsOfType = (u8)(j - i);
    i = j;
  }
  actor->resInfo.crc = bkStringLwrCRC(name, 0);
  // Registering under the package's image ties the actor to that package, so it is found through
  // it and goes when it unloads.
  bAddGlobalResource(&actor->resInfo, package->packagePtr, EBRESTYPE_ACTOR, 0);
  actor->resInfo.packageId.loaded = 0;  // not inside the package's image: freed by its deleter
  return actor;
}

/// An actor client that records the sets it is told have gone.
class RecordingActor : public CFBaseAnimActorResource {
 public:
  // The name CRC is 0 because no actor is ever looked up. The flags decide whether the client
  // counts as animated through sets.
  RecordingActor(unsigned int pak, unsigned int flags) : CFBaseAnimActorResource(pak, 0u, 0, (int)flags) {}
  /// Loads as a bare client: the recorder has no actor of its own.
  int Load(_TBPackageIndex* pak) override { return CFResourceClient::Load(pak); }
  // Notes the call in place of reacting to it. The pointers are kept for comparison and are not
  // owned.
  void AdditionalAnimsUnloaded(CFAnimationResource* set) override { departed.push_back(set); }
  std::vector<CFAnimationResource*> departed;
};

class AnimTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    anims = Load("anims");
    extra = Load("extra");
    // The actors must exist before the sets are registered, because the sets search for them on
    // registration. Base has three segments and more has four, the numbers behind the counts in
    // the tests below.
    FakeActor(anims, "base", {{"walk", "move", 0}, {"run", "move", 1}, {"idle", nullptr, 0}});
    FakeActor(extra, "more", {{"jump", "air", 0}, {"fall", "air", 1}, {"swim", "move", 0}, {"air", nullptr, 0}});
    base = Reg(new ("File", 0, 0x100D) CFAnimationResource(anims->crc, "base"));
    more = Reg(new ("File", 0, 0x100D) CFAnimationResource(extra->crc, "more"));
  }
  // The handles change hands when a test unloads and loads a package again, so such a test stores
  // the new one here before adding actors to it.
  CFPackage* anims = nullptr;
  CFPackage* extra = nullptr;
  CFAnimationResource* base = nullptr;
  CFAnimationResource* more = nullptr;
};

TEST_F(AnimTest, ASetWithARequiredSetFindsSegmentsOfBothUntilTheRequiredSetUnloads) {
  ASSERT_TRUE(base->clientFlags.inMemory);
  ASSERT_TRUE(more->clientFlags.inMemory);
  EXPECT_EQ(base->noofSegments, 3);
  EXPECT_EQ(base->FindSegment("jump"), nullptr);
  feResourceHandler->CreateDependency(base, more);
  // Creating the dependency updates the count at once, 3 + 4 = 7, with no reload of either set.
  EXPECT_EQ(base->noofSegments, 7);
  ASSERT_NE(base->FindSegment("walk"), nullptr);
  // The actor pointer of a segment shows which set it came from. The set hands out the required
  // set's own segment and makes no copy.
  EXPECT_EQ(base->FindSegment("walk")->actor.get(), base->actorPtr);
  ASSERT_NE(base->FindSegment("jump"), nullptr);
  EXPECT_EQ(base->FindSegment("jump")->actor.get(), more->actorPtr);
  EXPECT_EQ(base->FindSegment("JUMP"), nullptr) << "segment names keep their case";
  EXPECT_EQ(base->FindSegment(bkStringCRC("nothing", 0)), nullptr);

  // Of a type: its own index-th first, then a segment named as the type, then the required sets (the
  // index counts within each set: the required set's only "move" is its 0th).
  struct Case {
    const char* type;
    int index;
    const char* expected;  // NULL: none
  } cases[] = {{"move", 1, "run"}, {"move", 0, "walk"}, {"move", 2, nullptr}, {"idle", 5, "idle"},
               {"air", 1, "fall"}, {"air", 2, "air"},   {"none", 0, nullptr}};
  // For "air" 2, the required set has only jump and fall of that type, so its segment named "air"
  // is taken. For "idle" 5 the name decides and the index is ignored. For "move" 2, base has two,
  // none is named "move", and the required set has just one, so nothing is found.
  for (const Case& c : cases) {
    _TBActorAnimSegment* s = base->FindSegmentOfType(bkStringCRC(c.type, 0), c.index);
    if (!c.expected) {
      EXPECT_EQ(s, nullptr) << c.type;
    } else {
      ASSERT_NE(s, nullptr) << c.type << " " << c.index;
      EXPECT_EQ(s->crc, bkStringCRC(c.expected, 0)) << c.type << " " << c.index;
    }
  }

  Unload("extra");
  EXPECT_FALSE(more->clientFlags.inMemory);
  // The four segments of the lost set are taken off the count, 7 - 4 = 3, though the dependency
  // itself remains.
  EXPECT_EQ(base->noofSegments, 3);
  EXPECT_EQ(base->FindSegment("jump"), nullptr);
  EXPECT_NE(base->FindSegment("walk"), nullptr);
  EXPECT_EQ(base->FindSegmentOfType(bkStringCRC("air", 0), 0), nullptr);

  // The required set comes back: counted again.
  extra = Load("extra");
  FakeActor(extra, "more", {{"jump", "air", 0}});
  // The actor was added after the package had loaded, so the set has to be told to search again.
  // It now has one segment, and base counts 3 + 1 = 4.
  EXPECT_EQ(more->Reload(), 1);
  EXPECT_EQ(base->noofSegments, 4);
  EXPECT_NE(base->FindSegment("jump"), nullptr);
  feResourceHandler->BreakDependency(base, more);
  EXPECT_EQ(base->noofSegments, 3);
  EXPECT_EQ(base->FindSegment("jump"), nullptr);
}

TEST_F(AnimTest, ASetLoadingAfterItsRequiredSetCountsItAndUnloadingLeavesNoCount) {
  feResourceHandler->CreateDependency(base, more);
  Unload("anims");
  // The count drops to 0 although the required set is still loaded and still searched. A count of
  // 0 therefore does not mean that every look-up fails.
  EXPECT_EQ(base->noofSegments, 0);
  EXPECT_EQ(base->FindSegment("walk"), nullptr) << "an unloaded set has no segments of its own";
  EXPECT_NE(base->FindSegment("jump"), nullptr) << "its loaded required set still has";
  anims = Load("anims");
  FakeActor(anims, "base", {{"walk", "move", 0}});
  EXPECT_EQ(base->Reload(), 1);
  // One segment of its own in the new actor and four in the required set. A count left over from
  // before the unload would make the sum larger.
  EXPECT_EQ(base->noofSegments, 5);
  EXPECT_NE(base->FindSegment("swim"), nullptr);
  feResourceHandler->BreakDependency(base, more);
}

TEST_F(AnimTest, ActorsAnimatedThroughTheSetAreToldWhenARequiredSetGoes) {
  RecordingActor* animated = Reg(new ("File", 0, 0x100D) RecordingActor(anims->crc, FACTORFLAG_ISANIMACTOR));
  RecordingActor* still = Reg(new ("File", 0, 0x100D) RecordingActor(anims->crc, 0));
  still->actorFlags.isAnimActor = 0;  // an actor client not animated through sets
  ASSERT_TRUE(animated->clientFlags.inMemory);
  feResourceHandler->CreateDependency(animated, base);
  feResourceHandler->CreateDependency(still, base);
  // The chain runs from the actors through base to more. The actors do not depend on more
  // directly, so base has to pass the news on.
  feResourceHandler->CreateDependency(base, more);
  Unload("extra");
  ASSERT_EQ(animated->departed.size(), 1u);
  // The set reported is the one that went, not the one the actor depends on, and it is reported
  // once.
  EXPECT_EQ(animated->departed[0], more);
  EXPECT_TRUE(still->departed.empty());
  // The set itself unloading is no departure of a required set.
  Unload("anims");
  // The count is still 1, so base going away with its own package was not reported as a lost
  // required set.
  EXPECT_EQ(animated->departed.size(), 1u);
  for (CFResourceClient* dependent : {(CFResourceClient*)animated, (CFResourceClient*)still})
    feResourceHandler->BreakDependency(dependent, base);
  feResourceHandler->BreakDependency(base, more);
}

TEST_F(AnimTest, SetsThatRequireEachOtherAreSearchedWithoutEndlessRecursion) {
  feResourceHandler->CreateDependency(base, more);
  feResourceHandler->CreateDependency(more, base);
  EXPECT_NE(base->FindSegment("jump"), nullptr);
  EXPECT_NE(more->FindSegment("walk"), nullptr);
  // A name found nowhere is the hardest case, because the search has to go through both sets and
  // then stop instead of returning to the first.
  EXPECT_EQ(base->FindSegment("nothing"), nullptr);
  EXPECT_EQ(base->FindSegmentOfType(bkStringCRC("none", 0), 0), nullptr);
  // Both directions are broken, so that neither set still requires the other when the tear-down
  // releases them.
  feResourceHandler->BreakDependency(base, more);
  feResourceHandler->BreakDependency(more, base);
}

// --- Copies ---

TEST_F(KindsTest, ACopyIsOfTheSameKindNamesTheSameResourceAndRegistersWithTheMode) {
  // The package is loaded first, so that a copy can find its resource as soon as it is registered
  // and its inMemory flag can be compared with the original's.
  CFPackage* p = Load("kinds");
  const unsigned int pak = p->crc;
  CFResourceClient* originals[] = {
      Reg(new ("File", 0, 0x100D) CFResource(pak, "glyphs", EFRESCLIENT_FONT)),
      Reg(new ("File", 0, 0x100D) CFDataResource(pak, "data.bin")),
      Reg(new ("File", 0, 0x100D) CFTextureResource(pak, "tex")),
      Reg(new ("File", 0, 0x100D) CFStringTableResource(pak, "menu")),
      Reg(new ("File", 0, 0x100D) CFSplashResource(pak, "title")),
      Reg(new ("File", 0, 0x100D) CFAnimationResource(pak, "walk")),
  };
  std::vector<CFResourceClient*> copies;
  for (CFResourceClient* o : originals) {
    // With no target given, the call creates the client, and the mode makes it register there. The
    // original stays in its own mode.
    CFResourceClient* copy = o->ReplicateResourceClient(nullptr, modeB);
    ASSERT_NE(copy, nullptr);
    // The copy did not come through Reg, so it is added by hand to be released with the rest.
    clients.push_back(copy);
    copies.push_back(copy);
    EXPECT_NE(copy, o) << o->clientType;
    // Taken through the pointers, typeid gives the real class of each object. A copy made as a
    // plain base client would be caught here.
    EXPECT_EQ(typeid(*copy), typeid(*o)) << o->clientType;
    EXPECT_EQ(copy->clientType, o->clientType);
    EXPECT_EQ(copy->nameCRC, o->nameCRC);
    EXPECT_EQ(copy->packageCRC, o->packageCRC);
    EXPECT_EQ(copy->clientFlags.basicResource, o->clientFlags.basicResource);
    EXPECT_EQ(copy->mode, modeB);
    EXPECT_TRUE(copy->clientFlags.registered);
    EXPECT_EQ(copy->clientFlags.inMemory, o->clientFlags.inMemory) << o->clientType;
  }
  // Both clients point at the same font in the package: copying a client does not duplicate the
  // resource.
  EXPECT_EQ(static_cast<CFResource*>(copies[0])->fontPtr, static_cast<CFResource*>(originals[0])->fontPtr);
  EXPECT_FALSE(copies[5]->clientFlags.inMemory) << "no set named walk, in the copy either";
  // A copy into a given client fills that one, unregistered without a mode.
  CFTextureResource into(0, 0u);
  // The target has the same class as the original, a texture client. It is a local object, so it
  // is not added to the list of clients to release.
  EXPECT_EQ(originals[2]->ReplicateResourceClient(&into, nullptr), &into);
  EXPECT_EQ(into.nameCRC, originals[2]->nameCRC);
  EXPECT_FALSE(into.clientFlags.registered);
}

}  // namespace

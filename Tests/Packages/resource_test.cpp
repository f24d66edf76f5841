// The resource registry: the type table, creating a package's resources, lookups by package, group
// and anywhere with the language retry, deletion by package, group or all, and the lookup cache.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "streamWriter.h"
#include "textureWriter.h"

namespace {

using discfix::DiscTest;
using discfix::HeapCopy;
using qftools::Tag;

// Checks the tree: links agree, every CRC lies on its side of each ancestor; returns the node count.
int CheckTree(_TBResourceInfo* node, unsigned long long lo, unsigned long long hi) {
  // An empty subtree adds nothing. The range is half-open and shrinks at each step down: child1
  // gets [lo, crc) and child2 gets [crc, hi). So a node deep in the tree is checked against its
  // whole path, and a CRC equal to its parent's is accepted only under child2.
  if (!node) return 0;
  EXPECT_GE(node->crc, lo);
  // The bounds are 64 bits wide because the topmost hi, 0x100000000, does not fit in 32 bits. With
  // it the highest CRC, 0xFFFFFFFF, still passes this strict comparison.
  EXPECT_LT(node->crc, hi);
  int n = 1;
  if (node->child1) {
    EXPECT_EQ(node->child1->parent.get(), node);
    n += CheckTree(node->child1, lo, node->crc);
  }
  if (node->child2) {
    EXPECT_EQ(node->child2->parent.get(), node);
    n += CheckTree(node->child2, node->crc, hi);
  }
  return n;
}
// Three nodes of the tree, the root bGlobalResourceList among them, are not loaded resources. With
// four resources registered the walk counts 7 and this gives 4.
int TreeSize() { return CheckTree(&bGlobalResourceList, 0, 0x100000000ull) - 3; }

// Makes one package member whose bytes suit its type tag. An extraTag of 0 means no second tag.
qftools::PackageFile Res(const std::string& name, const char* tag, uint16_t group = 0, uint32_t extraTag = 0) {
  qftools::PackageFile f;
  f.name = name;
  // The default contents are a resource header carrying the group, then four payload bytes. The
  // branches below replace them for the types whose loader looks further.
  f.data = qftools::ResourceImage(group, {1, 2, 3, 4});
  // Textures have a real loader that checks the image: give them a valid one.
  if (std::string(tag) == "TEXR") {
    qftools::TextureDesc t;
    t.frames = {qftools::MakeImage(4, 4)};
    t.groupId = group;
    f.data = qftools::BuildTexture(t);
  }
  // Actors too: the smallest valid one is a header without nodes or segments.
  if (std::string(tag) == "ACTR") f.data = qftools::ResourceImage(group, std::vector<uint8_t>(244 - 32, 0));
  // So have audio streams: a record whose short audio lies inside the package (its padding keeps
  // the package long enough).
  if (std::string(tag) == "ASTR") {
    qftools::StreamDesc d;
    d.sound = {std::vector<int16_t>(2000, 0)};
    qftools::StreamImage s;
    qftools::BuildStream(d, &s);
    // The record replaces the default image, so the group argument has no effect on a stream.
    f.data = s.record;
    f.data.resize(f.data.size() + 4096, 0);
  }
  // The type tag goes in first, because a member with two type tags is registered under the first
  // of them.
  f.tags = {Tag(tag)};
  if (extraTag) f.tags.push_back(extraTag);
  return f;
}

class Resources : public DiscTest {
 protected:
  // Opens a package from memory instead of from a file. The image is built as "pkg" but opened as
  // "pkg.gcp". Resources made from it lie inside the heap copy, so pointers to them must not be
  // used after the package is closed.
  _TBPackageIndex* InMemory(const std::string& name, const std::vector<qftools::PackageFile>& files) {
    qftools::PackageOptions o;
    std::vector<uint8_t> image = qftools::BuildPackage(name, files, o);
    return bFixupPackage((name + ".gcp").c_str(), 1, HeapCopy(image), (int)image.size());
  }
  static _TBPackageID Id(const std::string& name) { return bkPackageID(qftools::PackageID(name)); }
};

TEST_F(Resources, TheTypeTableHoldsTheTagsAndTheLoadOrder) {
  // A tag's position here is its type number. "SET " needs its trailing space to fill four
  // characters.
  const char* tags[BNOOFRESTYPES] = {"TEXR", "ACTR", "SAMP", "FONT", "STAB", "SPLA", "SET ", "CMES", "ASTR", "LIPS", "FMSH",
                                     "FWRL", "SBNK", "SPAT", "LTMX", "SIMD", "SUBT", "MTRL", "BLDR", "VSHR", "PSHR"};
  for (int t = 0; t < BNOOFRESTYPES; ++t) EXPECT_EQ(resourceTypeTag[t], Tag(tags[t])) << t;
  // A literal pins the byte order, which a comparison with Tag alone would not: T, E, X, R are 54,
  // 45, 58, 52 in hex, with the first letter in the top byte.
  EXPECT_EQ(resourceTypeTag[EBRESTYPE_TEXTURE], 0x54455852u);
  // Types 18 to 20 (BLDR, VSHR, PSHR) load first, then 17 (MTRL), then the rest in table order
  // from 0 to 16.
  const int order[BNOOFRESTYPES] = {18, 19, 20, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < BNOOFRESTYPES; ++i) EXPECT_EQ(bResLoadOrder[i], order[i]);
  // A null entry marks a type without a loader. Loading passes over members of such a type instead
  // of calling through the pointer.
  EXPECT_EQ(bResLoadFunction[EBRESTYPE_VANTORMESH], nullptr);
  EXPECT_EQ(bResLoadFunction[EBRESTYPE_VANTORWORLD], nullptr);
  EXPECT_TRUE(bResourceListEmpty());
}

TEST_F(Resources, APackagesResourcesAreCreatedByTypeAndTag) {
  _TBPackageIndex* p = InMemory("pkg", {Res("tex", "TEXR"), Res("act", "ACTR", 0, 0xAA), Res("mesh", "FMSH"),
                                        Res("mat", "MTRL"), Res("stream", "ASTR"), Res("other", "ACTR")});
  ASSERT_NE(p, nullptr);
  // A type's mask bit is its number: the stream is type 8, so 1 << 8 = 256. The third argument is
  // the group to assign, and a last argument of 0 means no filtering by extra tag.
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_AUDIOSTREAM, 5, 0), 1) << "mask 256: audio streams only";
  EXPECT_NE(bFindResource(bkStringCRC("stream", 0), EBRESTYPE_AUDIOSTREAM), nullptr);
  EXPECT_EQ(bFindResource(bkStringCRC("tex", 0), EBRESTYPE_TEXTURE), nullptr);
  // Mask and extra tag must both match: "act" carries ACTR and 0xAA, while "other" has the right
  // type but not the tag.
  EXPECT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_ACTOR, 5, 0xAA), 1) << "only the actor with the extra tag";
  EXPECT_NE(bFindResource(bkStringCRC("act", 0), EBRESTYPE_ACTOR), nullptr);
  EXPECT_EQ(bFindResource(bkStringCRC("other", 0), EBRESTYPE_ACTOR), nullptr);
  // Empties the registry again, because "stream" and "act" are still registered and would be
  // refused in the full load that follows.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  // FMSH has no loader and MTRL's creates nothing.
  EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 5, 0), 4);
  // Of the six members "tex", "act", "stream" and "other" remain, which makes 4.
  EXPECT_EQ(TreeSize(), 4);
  _TBResourceInfo* tex = bFindResource(bkStringCRC("tex", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->packageId.word, p->id.word);
  // The file says group 0; the group passed to the load replaces it.
  EXPECT_EQ(tex->groupId, 5);
  EXPECT_EQ(tex->type, EBRESTYPE_TEXTURE);
  EXPECT_EQ(tex->uiContext, 0u);
  // For a package in memory the resource is the member's own bytes, not a copy, so both addresses
  // are equal.
  EXPECT_EQ((u8*)tex, bkLoadFileByCRC(p, bkStringCRC("tex", 0), nullptr, nullptr, nullptr, 0)) << "used in place";
  // Closing must unregister these resources as well, or the tree would keep nodes that lie in the
  // closed package's image.
  bkClosePackage(p);
  EXPECT_TRUE(bResourceListEmpty());
}

TEST_F(Resources, RegisteringWithTheKeepGroupKeepsTheGroupWrittenInTheFile) {
  _TBPackageIndex* p = InMemory("pkg", {Res("tex", "TEXR", 77)});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0), 1);
  EXPECT_EQ(bFindResource(bkStringCRC("tex", 0), EBRESTYPE_TEXTURE)->groupId, 77);
  // Loading the same image again does not swap its header back.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  // The bytes are in host order since the first load. Swapping the 16-bit group a second time
  // would turn 77 (0x004D) into 0x4D00, which is 19712.
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0), 1);
  EXPECT_EQ(bFindResource(bkStringCRC("tex", 0), EBRESTYPE_TEXTURE)->groupId, 77);
  bkClosePackage(p);
}

TEST_F(Resources, ARandomAccessPackagesResourcesAreReadAndFreed) {
  Put("disk.gcp", qftools::BuildPackage("disk", {Res("tex", "TEXR", 9), Res("act", "ACTR")}));
  _TBPackageIndex* p = bkOpenPackage("disk");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0), 2);
  _TBResourceInfo* tex = bFindResource(bkStringCRC("tex", 0), EBRESTYPE_TEXTURE);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->groupId, 9);
  // Here there is no image in memory to point into, so the resource is a heap block that has to be
  // freed with it.
  EXPECT_EQ(bkIsHeapBlock(tex), 1) << "a block of its own";
  bkClosePackage(p);
  // This may run after the close because these resources do not lie in the package's memory.
  bDeleteAllResources();
  // The leak check at the end shows the delete functions freed both blocks.
}

TEST_F(Resources, LookupsGoByPackageThenGroupThenAnywhere) {
  // Both members have the same name and so the same CRC and type; only the package id and the
  // group given at load tell them apart.
  _TBPackageIndex* a = InMemory("pa", {Res("same", "TEXR")});
  _TBPackageIndex* b = InMemory("pb", {Res("same", "TEXR")});
  ASSERT_TRUE(a && b);
  ASSERT_EQ(bLoadPackageResources(a, 0xFFFFFFFFu, 1, 0), 1);
  ASSERT_EQ(bLoadPackageResources(b, 0xFFFFFFFFu, 2, 0), 1);
  const unsigned crc = bkStringCRC("same", 0);
  // The last argument, 1, limits the search to the given package. With 0 it goes on to the group
  // and then to the whole registry.
  _TBResourceInfo* ra = bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, a->id, BRESOURCE_KEEPGROUP, 1);
  _TBResourceInfo* rb = bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, b->id, BRESOURCE_KEEPGROUP, 1);
  ASSERT_TRUE(ra && rb);
  EXPECT_NE(ra, rb);
  EXPECT_TRUE(bkPackageIDsEqual(ra->packageId, a->id));
  EXPECT_TRUE(bkPackageIDsEqual(rb->packageId, b->id));
  // An id that belongs to neither package, so the package step cannot match below.
  const _TBPackageID other = bkPackageID(0x2468ACE0u);
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, other, 2, 1), nullptr) << "restricted to the package";
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, other, 2, 0), rb) << "then by group";
  // Group 9 holds nothing, so either of the two is a valid answer and only non-null is checked.
  EXPECT_NE(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, other, 9, 0), nullptr) << "then anywhere";
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_ACTOR, crc, a->id, 1, 0), nullptr) << "another type";
  EXPECT_EQ(bFindResourceByGroup(crc, BRESOURCE_ANYGROUP, EBRESTYPE_ANY) != nullptr, true);
  // Copied because a must not be read once it is closed.
  const _TBPackageID idA = a->id;
  bkClosePackage(a);
  // Neither a's id nor group 1 matches now, so the answer comes from the search anywhere. It also
  // shows that removing one of two nodes with equal CRCs leaves the other reachable.
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, idA, 1, 0), rb) << "b's survives a's deletion";
  bkClosePackage(b);
}

TEST_F(Resources, TheLanguageSuffixIsTriedOnlyWhenThePlainNameIsMissing) {
  _TBPackageIndex* p = InMemory("lang", {Res("logo_uk", "TEXR"), Res("logo_d", "TEXR"), Res("menu", "TEXR"),
                                         Res("menu_uk", "TEXR")});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 4);
  // There is no plain "logo", so the retry finds "logo_uk". The result's crc therefore differs
  // from the one asked for, and callers cannot count on the two being equal.
  _TBResourceInfo* found = bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC("logo", 0), p->id, 0, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->crc, bkStringCRC("logo_uk", 0));
  bkSetLanguage(BLANGUAGEID_D);
  // The same request as before the language change: an answer remembered for "logo" must not bring
  // back "logo_uk".
  found = bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC("logo", 0), p->id, 0, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->crc, bkStringCRC("logo_d", 0)) << "the suffix follows the language";
  // Back to UK so that "menu" and "menu_uk" both compete, and the plain name has to win.
  bkSetLanguage(BLANGUAGEID_UK);
  found = bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC("menu", 0), p->id, 0, 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->crc, bkStringCRC("menu", 0));
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, bkStringCRC("none", 0), p->id, 0, 0), nullptr);
  bkClosePackage(p);
}

TEST_F(Resources, TheLookupCacheNeverReturnsADeletedResource) {
  _TBPackageIndex* a = InMemory("pa", {Res("x", "TEXR")});
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(bLoadPackageResources(a, 0xFFFFFFFFu, 0, 0), 1);
  const unsigned crc = bkStringCRC("x", 0);
  _TBResourceInfo* r = bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, a->id, 0, 1);
  ASSERT_NE(r, nullptr);
  // The cache has two entries, and the test does not depend on which one is filled.
  EXPECT_TRUE(prevRes[0] == r || prevRes[1] == r);
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, a->id, 0, 1), r) << "from the cache";
  // Deletes the resource but leaves the package open, so the same id can be asked for again. The
  // entry in prevRes has to go together with the tree node.
  bDeletePackageResources(a->id, 0xFFFFFFFFu);
  EXPECT_EQ(bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, a->id, 0, 1), nullptr);
  // Deleting null is allowed and does nothing.
  bDeleteResource(nullptr);
  bkClosePackage(a);
}

TEST_F(Resources, DeletingAPackageKeepsTheOthersFindableAndTheTreeSound) {
  std::vector<qftools::PackageFile> fa, fb;
  for (int i = 0; i < 60; ++i) {
    // Even numbers become actors and odd ones textures, 30 of each, so a's resources can be loaded
    // and removed in two halves.
    fa.push_back(Res("a" + std::to_string(i), i % 2 ? "TEXR" : "ACTR"));
    fb.push_back(Res("b" + std::to_string(i), "TEXR"));
  }
  _TBPackageIndex* a = InMemory("pa", fa);
  _TBPackageIndex* b = InMemory("pb", fb);
  ASSERT_TRUE(a && b);
  // Interleave the two packages' nodes in the tree.
  ASSERT_EQ(bLoadPackageResources(a, 1u << EBRESTYPE_ACTOR, 1, 0), 30);
  ASSERT_EQ(bLoadPackageResources(b, 0xFFFFFFFFu, 2, 0), 60);
  // The halves of a go in before and after b, under groups 1 and 3, giving 30 + 60 + 30 = 120
  // nodes.
  ASSERT_EQ(bLoadPackageResources(a, 1u << EBRESTYPE_TEXTURE, 3, 0), 30);
  EXPECT_EQ(TreeSize(), 120);
  bDeletePackageResources(a->id, 1u << EBRESTYPE_ACTOR);
  EXPECT_EQ(TreeSize(), 90);
  // The group alone selects a's textures: b's are of the same type but in group 2, so 90 - 30 = 60
  // stay.
  bDeleteResourceGroup(1u << EBRESTYPE_TEXTURE, 3);
  EXPECT_EQ(TreeSize(), 60);
  for (int i = 0; i < 60; ++i)
    EXPECT_NE(bFindResourceByPackage(bkStringCRC(("b" + std::to_string(i)).c_str(), 0), b->id.crc, EBRESTYPE_TEXTURE),
              nullptr)
        << i;
  // Walking the type visits each once.
  std::set<_TBResourceInfo*> seen;
  // Null starts the walk and each result is passed back in to get the next. A failed insert means
  // a node was visited twice.
  for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_TEXTURE, nullptr); r; r = bkWalkResourceList(EBRESTYPE_TEXTURE, r))
    EXPECT_TRUE(seen.insert(r).second);
  EXPECT_EQ(seen.size(), 60u);
  // EBRESTYPE_ANY also returns nodes that are no loaded resources, so a caller walking with it has
  // to expect them.
  EXPECT_EQ(bkWalkResourceList(EBRESTYPE_ANY, nullptr), &bGlobalResourceList) << "the root comes first";
  bDeleteResourceGroup(0xFFFFFFFFu, BRESOURCE_ANYGROUP);
  EXPECT_TRUE(bResourceListEmpty());
  bkClosePackage(a);
  bkClosePackage(b);
}

TEST_F(Resources, AFileTooSmallForAResourceIsRefusedWithALogLine) {
  qftools::PackageFile tiny{"tiny", {1, 2, 3}, {Tag("TEXR")}};
  qftools::PackageFile empty{"empty", {}, {Tag("CMES")}};
  // At 31 bytes this is one short of the 32-byte resource header, the closest case to the limit.
  qftools::PackageFile justShort{"short", std::vector<uint8_t>(31, 0), {Tag("SIMD")}};
  Put("small.gcp", qftools::BuildPackage("small", {tiny, empty, justShort}));
  _TBPackageIndex* p = bkOpenPackage("small");
  ASSERT_NE(p, nullptr);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("Texture"), std::string::npos) << log;
  EXPECT_NE(log.find("Collision mesh"), std::string::npos) << log;
  EXPECT_NE(log.find("Simulation data"), std::string::npos) << log;
  EXPECT_TRUE(bResourceListEmpty());
  bkClosePackage(p);
}

TEST_F(Resources, AMemberWithSeveralTypeTagsIsRegisteredOnceUnderItsFirstType) {
  // A texture also tagged as a splash, and a plain member tagged as an actor and a sample.
  qftools::PackageFile both = Res("both", "TEXR", 0, Tag("SPLA"));
  qftools::PackageFile plain = Res("plain", "ACTR", 0, Tag("SAMP"));
  qftools::PackageFile late = Res("late", "SAMP", 0, 0xAA);
  // Replaces the tags Res set. 0xAA is skipped in the search for a type, so SUBT decides and SAMP
  // is not tried afterwards.
  late.tags = {0xAA, Tag("SUBT"), Tag("SAMP")};  // a tag that names no type comes first
  _TBPackageIndex* p = InMemory("pkg", {both, plain, late});
  ASSERT_NE(p, nullptr);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 2); });
  EXPECT_EQ(TreeSize(), 2) << log;
  EXPECT_NE(bFindResource(bkStringCRC("both", 0), EBRESTYPE_TEXTURE), nullptr);
  EXPECT_EQ(bFindResource(bkStringCRC("both", 0), EBRESTYPE_SPLASH), nullptr);
  EXPECT_NE(bFindResource(bkStringCRC("plain", 0), EBRESTYPE_ACTOR), nullptr);
  // "late" is a subtitle by its first type tag, and its bytes are not one: refused, never a sample.
  EXPECT_EQ(bFindResource(bkStringCRC("late", 0), EBRESTYPE_ANY), nullptr);
  // Made again by hand as another type while registered: refused with a log line, the tree stays sound.
  log = LogOf([&] {
    // A CRC registered from this package blocks a second record for the same member, even under
    // another type.
    EXPECT_EQ(bLoadResourceByCRC(p, bkStringCRC("both", 0), EBRESTYPE_SPLASH, 0), nullptr);
    EXPECT_EQ(bLoadResourceByCRC(p, bkStringCRC("plain", 0), EBRESTYPE_SAMPLE, 0), nullptr);
  });
  EXPECT_NE(log.find("registered already"), std::string::npos) << log;
  EXPECT_EQ(TreeSize(), 2);
  // A registered record handed to the registry again is not linked twice.
  _TBResourceInfo* plainRes = bFindResource(bkStringCRC("plain", 0), EBRESTYPE_ACTOR);
  log = LogOf([&] { bAddGlobalResource(plainRes, p, EBRESTYPE_ACTOR, 0); });
  EXPECT_NE(log.find("registered already"), std::string::npos) << log;
  EXPECT_EQ(TreeSize(), 2);
  // The unload ends (the fault was a cycle that made it loop for ever), and so does a new insert.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  EXPECT_TRUE(bResourceListEmpty());
  // Loading after the unload gives the same two resources, so neither the refusals nor the
  // deletion left anything behind.
  EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 2);
  EXPECT_EQ(TreeSize(), 2);
  bkClosePackage(p);
  EXPECT_TRUE(bResourceListEmpty());
  EXPECT_EQ(bkNoofFixedUpImages(), 0u) << "closing the package forgets what was fixed up inside it";
}

TEST_F(Resources, AnImageMadeAsOneKindIsNeverFixedUpAsAnother) {
  // One member loaded by hand as a texture, then as a string table: the second loader never sees the
  // first one's host-order image as its own.
  qftools::TextureDesc big;
  big.frames = {qftools::MakeImage(16, 16)};
  _TBPackageIndex* p = InMemory("pkg", {{"tex", qftools::BuildTexture(big), {Tag("TEXR")}}});
  ASSERT_NE(p, nullptr);
  const unsigned int crc = bkStringCRC("tex", 0);
  ASSERT_NE(bLoadResourceByCRC(p, crc, EBRESTYPE_TEXTURE, 0), nullptr);
  // Deleting unregisters the texture, but its bytes stay in the package image in host order. What
  // they were made into has to be remembered beyond the resource's life.
  bDeletePackageResources(p->id, 0xFFFFFFFFu);
  std::string log = LogOf([&] { EXPECT_EQ(bLoadResourceByCRC(p, crc, EBRESTYPE_STRINGTABLE, 0), nullptr); });
  EXPECT_NE(log.find("another kind"), std::string::npos) << log;
  EXPECT_NE(bLoadResourceByCRC(p, crc, EBRESTYPE_TEXTURE, 0), nullptr) << "made again as what it was";
  // Opened in place as a package while a texture is made of its bytes: refused, the texture untouched.
  const _TBFileIndex* e = bFindIndexFileByCRC(p, crc);
  ASSERT_NE(e, nullptr);
  // The offset counts units of pauSize, not bytes: an offset of 3 lies 3 * pauSize bytes into the
  // image.
  unsigned char* at = p->data.get() + e->offset * p->pauSize;
  // A copy to compare with, since a refusal that came after some header bytes were swapped would
  // damage the live texture.
  const std::vector<u8> before(at, at + e->size);
  log = LogOf([&] { EXPECT_EQ(bFixupPackage("tex.gcp", 0x100, at, e->size), nullptr); });
  EXPECT_NE(log.find("in use by resources"), std::string::npos) << log;
  EXPECT_EQ(std::vector<u8>(at, at + e->size), before);
  bkClosePackage(p);
}

TEST_F(Resources, APackageInsideAPackageIsNeverMadeAResourceToo) {
  std::vector<uint8_t> inner = qftools::BuildPackage("inner", {Res("tex", "TEXR")});
  _TBPackageIndex* p = InMemory("outer", {{"inner.gcp", inner, {Tag("TEXR")}}});
  ASSERT_NE(p, nullptr);
  const _TBFileIndex* e = bFindIndexFile(p, "inner.gcp");
  ASSERT_NE(e, nullptr);
  unsigned char* at = p->data.get() + e->offset * p->pauSize;
  // The first round leaves the inner package in host order, so the second shows that it can be
  // opened again without being swapped back.
  for (int round = 0; round < 2; ++round) {
    _TBPackageIndex* opened = bFixupPackage("inner.gcp", 0x100, at, e->size);
    ASSERT_NE(opened, nullptr) << "opened again in place: " << round;
    EXPECT_EQ(bLoadPackageResources(opened, 0xFFFFFFFFu, 0, 0), 1);
    bClosePackage(opened, 0);
  }
  // The member has a texture tag, but its bytes were already made into a package, so the outer
  // load creates nothing from it.
  std::string log = LogOf([&] { EXPECT_EQ(bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0), 0); });
  EXPECT_NE(log.find("another kind"), std::string::npos) << log;
  bkClosePackage(p);
  EXPECT_EQ(bkNoofFixedUpImages(), 0u);
}

}  // namespace

// The world mode's construction and settings: names and paths, the frame budget, storage-only worlds,
// the attachment pool and the audio packages.
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "load_support.h"

using namespace worldtest;

// Names are cut to fit and paths gain a separator. The 40-character name keeps its first 31
// characters, so "s_long_xx" is dropped, and the world package group is built from that cut name
// plus "world".
TEST_F(LoadTest, NamesAndRootPaths) {
  CFMode_World w(0, "CFMode_World");
  w.SetWorld("a_world_name_of_forty_characters_long_xx", "lv", nullptr);
  EXPECT_EQ(strlen(w.worldName), 31u);
  EXPECT_STREQ(w.packagePath, "lv\\");
  EXPECT_STREQ(w.worldPackageGroupName, "a_world_name_of_forty_characterworld");
  const struct {
    const char* in;
    // A separator is added only where the path does not already end in one, so "lv\" is not
    // doubled. Null and "" both give an empty path rather than a lone separator, and one inside
    // the path, as in "a\b", does not count as an ending.
    const char* out;
  } paths[] = {{"lv", "lv\\"}, {"lv\\", "lv\\"}, {"", ""}, {nullptr, ""}, {"a\\b", "a\\b\\"}};
  for (const auto& p : paths) {
    w.SetRootPath(p.in);
    EXPECT_STREQ(w.packagePath, p.out) << (p.in ? p.in : "null");
  }
  // Sets name and path again, because the loop above left the path at "a\b\".
  w.SetWorld("testworld", "lv", nullptr);
  EXPECT_STREQ(w.sectorPackageGroupName, "testworld");
  EXPECT_STREQ(w.worldPackageGroupName, "testworldworld");
  // Pushed names the script: "testworld" under "lv" is "testworld.vwtm" in "lv\testworld_vwtm".
  w.Pushed(nullptr);
  ASSERT_NE(w.vwtResource, nullptr);
  EXPECT_EQ(w.vwtResource->nameCRC, bkStringLwrCRC("testworld.vwtm", 0));
  EXPECT_EQ(w.vwtResource->packageCRC, bkStringLwrCRC("lv\\testworld_vwtm", 0));
  EXPECT_NE(w.fAttachmentInfo, nullptr);
}

// The expected values fit a 20 ms frame: 50 percent is 10 ms and 100 percent is 20 ms. With the
// variable unset the budget equals that of "50".
TEST_F(LoadTest, TheFrameBudgetIsAPercentageOfAFrame) {
  feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
  const struct {
    const char* value;
    float ms;
  } cases[] = {{nullptr, 10.0f}, {"50", 10.0f}, {"100", 20.0f}};
  for (const auto& c : cases) {
    // The variable has to be set before the world is made, since the budget is read back straight
    // after construction. The unset case must stay first, as a value once set remains for the
    // later cases.
    if (c.value) feEnvVars->SetVar("fixuptime", c.value, 1);
    CFMode_World w(0, "CFMode_World");
    EXPECT_FLOAT_EQ(w.fixupTimeMS, c.ms) << (c.value ? c.value : "default");
  }
  delete feEnvVars;
  feEnvVars = nullptr;
}

TEST_F(LoadTest, StorageOnlyWorldsAreNeverDrawn) {
  const unsigned int render = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
  CFMode_World drawn(0, "CFMode_World");
  EXPECT_TRUE(drawn.pollFlags.allFlags & render);
  EXPECT_TRUE(drawn.opaqueFlags.allFlags & render);
  EXPECT_EQ(drawn.maxRenderCallbacks, 24);
  TFWorldFlags flags;
  flags.allFlags = 0;
  // The flag is set by its bit and handed over as the whole word, so the word is cleared first to
  // keep stray bits out of the constructor.
  flags.storageOnly = 1;
  CFMode_World store(flags.allFlags, "CFMode_World");
  EXPECT_FALSE(store.pollFlags.allFlags & render);
  EXPECT_FALSE(store.opaqueFlags.allFlags & render);
  // Being storage-only takes away the render focus alone; the world is still polled for updates.
  EXPECT_TRUE(store.pollFlags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE));
  EXPECT_EQ(store.maxRenderCallbacks, 0);
  EXPECT_EQ(store.renderCallbacks, nullptr);
  EXPECT_EQ(store.renderCallbackActionLists, nullptr);
  EXPECT_TRUE(store.modeFlags.isWorld);
  EXPECT_EQ(store.parserWorldPtr, &store);
  // Loaded, a drawn world has its visibility lists and a storage-only one none.
  for (bool storage : {false, true}) {
    NewWorld(SmallWorld(), true);
    // Set after construction but before Load, so this part checks that loading itself looks at the
    // flag when it makes the lists.
    world->worldFlags.storageOnly = storage;
    Load();
    ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_EQ(world->visibleNodeList != nullptr, !storage);
    EXPECT_EQ(world->visibleSectorList != nullptr, !storage);
    EXPECT_EQ(world->prepList != nullptr, !storage);
  }
}

TEST_F(LoadTest, TheRenderCallbackTableIsMadeAtConstructionSoOnlyAFullTableRefuses) {
  // The world has to be built before the heap is filled, or its table could not be allocated at
  // all.
  CFMode_World w(0, "CFMode_World");
  ASSERT_NE(w.renderCallbacks, nullptr) << "made before any callback is added";
  ASSERT_EQ(w.maxRenderCallbacks, 24);
  // With the heap used up, every one of the 24 entries is still there to take.
  std::vector<void*> hog;
  testing::internal::CaptureStderr();
  // Takes the largest free block each time round, until no space is reported or an allocation
  // fails. The log is captured from here until the blocks are freed.
  for (int largest = 1; bkHeapFreeSpace(&largest) > 0 && largest > 0;) {
    void* p = bkHeapAlloc((unsigned int)largest, "File", 0, 0x2001);
    if (!p) break;
    hog.push_back(p);
  }
  const auto none = [](CFMode_World*, void*) {};
  for (int i = 0; i < 24; ++i) EXPECT_NE(w.AddRenderCallback(0, none, nullptr, 1, 0), 0u) << i << " of 24";
  // Zero means refused: calls 1 to 24 each return a non-zero value and the 25th returns 0.
  EXPECT_EQ(w.AddRenderCallback(0, none, nullptr, 1, 0), 0u) << "every entry used";
  for (void* p : hog) bkHeapFree(p);
  testing::internal::GetCapturedStderr();
}

TEST_F(LoadTest, TheAttachmentPool) {
  CFMode_World w(0, "CFMode_World");
  EXPECT_EQ(w.fAllocateAttachmentInfo(), nullptr) << "no pool until pushed";
  w.fCreateAttachmentPool();
  std::vector<TFAttachmentInfo*> taken;
  for (int i = 0; i < 128; ++i) {
    TFAttachmentInfo* info = w.fAllocateAttachmentInfo();
    // Entries are handed out in order, 0 to 127, from one array. The test marks each as taken
    // itself, by giving it a non-zero attachCRC.
    ASSERT_EQ(info, &w.fAttachmentInfo[i]);
    info->attachCRC = 1;  // in use
    taken.push_back(info);
  }
  EXPECT_EQ(w.fAllocateAttachmentInfo(), nullptr);
  EXPECT_EQ(w.lastAttachment, 127);
  w.fFreeAttachmentInfo(taken[5]);
  EXPECT_EQ(taken[5]->attachCRC, 0u);
  // The last entry given was 127 and only entry 5 is free, so the search has to wrap past the end
  // of the pool to find it.
  EXPECT_EQ(w.fAllocateAttachmentInfo(), taken[5]);
}

TEST_F(LoadTest, AudioPackagesChangeOnlyWhatChanged) {
  fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
  fePackageHandler->fInitialise();
  CFMode_World w(0, "CFMode_World");
  w.noofAudioHeaps = 6;
  const char* first[] = {"audio_a", "audio_b"};
  w.SetAudioPackages(first, 2);
  CFPackage* a = w.audioPackages[0];
  CFPackage* b = w.audioPackages[1];
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(a->name, "audio_a");
  EXPECT_EQ(a->fGetHighestPriority(), EFPACKAGEPRIORITY_NEEDED);
  // The same list again requests nothing new.
  w.SetAudioPackages(first, 2);
  EXPECT_EQ(w.audioPackages[0], a);
  EXPECT_EQ(w.audioPackages[1], b);
  // A list that drops a name releases exactly that package; a new first name is requested.
  const char* second[] = {"audio_c", "audio_b"};
  // Lists are compared slot by slot: slot 0 goes from audio_a to audio_c, while slot 1 keeps
  // audio_b and so must keep the same package at the same priority.
  w.SetAudioPackages(second, 2);
  EXPECT_EQ(w.audioPackages[1], b);
  EXPECT_EQ(b->fGetHighestPriority(), EFPACKAGEPRIORITY_NEEDED);
  ASSERT_NE(w.audioPackages[0], nullptr);
  EXPECT_STREQ(w.audioPackages[0]->name, "audio_c");
  CFPackage* gone = fePackageHandler->GetPackageHandle("audio_a");
  // The handler may have dropped the released package or may still hold it; if it is held, its
  // highest priority must have fallen to not needed.
  if (gone) {
    EXPECT_EQ(gone->fGetHighestPriority(), EFPACKAGEPRIORITY_NOTNEEDED);
  }
  // An empty list clears the slots. The world outlives the handler in this test, so its packages
  // are given up before the handler is shut down and deleted.
  w.SetAudioPackages(nullptr, 0);
  for (CFPackage* p : w.audioPackages) EXPECT_EQ(p, nullptr);
  fePackageHandler->fShutdown();
  delete fePackageHandler;
  fePackageHandler = nullptr;
}

// The package handler: per-mode priorities, loading by priority on the real loader thread, the fix-up
// on the next frame, the mode callbacks, unloading at once or when memory is needed, reviving inside
// the unload delay, per-language folders, missing and failed packages, the safety cushion, flushing,
// reserved slots (heap, single block, audio) and their set-up and tear-down, samples-only packages,
// the loading statistics and shutdown.
#include "packageFixture.h"

namespace {

using namespace pakfix;

// The 600000-byte request spans at least three blocks of 262144 bytes (600000 / 262144 is about
// 2.3), so the read cannot end in the frame that starts it and the stages in between can be seen.
TEST_F(PackageTest, ANeededPackageLoadsInTheBackgroundAndIsFixedUpOnTheNextFrame) {
  PutPackage("level", TablePackage("level", 600000));
  CFPackage* p = handler->SetPackagePriority("level", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  ASSERT_NE(p, nullptr);
  // The package is queued but no frame has run yet, so asking whether NEEDED loading is finished
  // must give 0. Otherwise a mode could start before its data is there.
  EXPECT_EQ(handler->FinishedLoading(EFPACKAGEPRIORITY_NEEDED), 0);
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_LOADING);
  EXPECT_TRUE(handler->IsLoading());
  // The end of the read shows only in fixupPending, because the state stays LOADING until the
  // fix-up. Waiting on the state would skip this stage.
  int read = FramesUntil([&] { return handler->fixupPending == p; });
  ASSERT_GE(read, 1) << "a 600 KB package is read in several 256 KB blocks, over several frames";
  EXPECT_EQ(p->state, EFPACKAGESTATE_LOADING) << "read, waiting for its fix-up";
  EXPECT_EQ(Events(), (std::vector<std::string>{})) << "nothing is reported before the fix-up";
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_LOADED);
  // Only modeA asked for the package, yet both modes are told. The preload call reaches both modes
  // before the first loaded call goes out.
  EXPECT_EQ(JoinedEvents(), "A:preload:level B:preload:level A:loaded:level B:loaded:level");
  // Finding the table by its CRC under this package's id shows that the fix-up registered the
  // contents, not merely that the bytes arrived.
  EXPECT_NE(bkFindResourceByCRC(EBRESTYPE_STRINGTABLE, bkStringCRC("table", 0), p->packagePtr->id, 0xDEFA, 1),
            nullptr);
  EXPECT_EQ(handler->IsPackageLoaded("LEVEL", 0), 1) << "names ignore case";
  EXPECT_EQ(handler->FinishedLoading(EFPACKAGEPRIORITY_NEEDED), 1);
  EXPECT_GT(p->loadingTime, 0.0f);
}

// "low" is requested before "high", so loading in order of request would fail here. "none" only
// gets a record through GetPackageHandle and no mode raises it.
TEST_F(PackageTest, TheHighestNonEmptyListLoadsFirstAndNotNeededNeverLoads) {
  for (const char* n : {"low", "high", "none"}) PutPackage(n, TablePackage(n));
  CFPackage* low = handler->SetPackagePriority("low", EFPACKAGEPRIORITY_LOW, modeA, 0);
  CFPackage* high = handler->SetPackagePriority("high", EFPACKAGEPRIORITY_HIGH, modeA, 0);
  CFPackage* none = handler->GetPackageHandle("none");
  Frame();
  EXPECT_EQ(high->state, EFPACKAGESTATE_LOADING);
  EXPECT_EQ(low->state, EFPACKAGESTATE_NOTLOADED) << "one read at a time";
  ASSERT_GE(FramesUntil([&] { return low->state == EFPACKAGESTATE_LOADED; }), 0);
  EXPECT_EQ(high->state, EFPACKAGESTATE_LOADED);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(none->state, EFPACKAGESTATE_NOTLOADED);
  // "none" is still not loaded at this point, yet the answer is 1: a package below the priority
  // asked about does not hold up the wait.
  EXPECT_EQ(handler->FinishedLoading(EFPACKAGEPRIORITY_LOW), 1);
}

// A package's priority is the highest that any mode holds on it. No frame runs in this test, so
// the changes of priority and of list have to happen inside the calls themselves.
TEST_F(PackageTest, EachModeHasItsOwnPriorityAndAFourthModeIsIgnored) {
  PackageMode c("C");
  CFPackage* p = handler->SetPackagePriority("shared", EFPACKAGEPRIORITY_LOW, modeA, 0);
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_HIGH, modeB, 0);
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_MEDIUM, &c, 0);
  EXPECT_EQ(p->priority, EFPACKAGEPRIORITY_HIGH);
  {
    // The inner scope ends d's life early. It was given no pair, so its going must leave the other
    // three as they are.
    PackageMode d("D");
    handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NEEDED, &d, 0);
    EXPECT_EQ(p->priority, EFPACKAGEPRIORITY_HIGH) << "three pairs only";
  }
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, modeB, 0);
  // With modeB's HIGH withdrawn, the highest of modeA's LOW and c's MEDIUM is left, which is
  // MEDIUM.
  EXPECT_EQ(p->priority, EFPACKAGEPRIORITY_MEDIUM);
  EXPECT_EQ(handler->packageLists[EFPACKAGEPRIORITY_MEDIUM].next, p) << "the record sits in its priority's list";
  {
    PackageMode e("E");
    // This request counts where d's did not, because NOTNEEDED gave modeB's pair back for another
    // mode to use.
    handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NEEDED, &e, 0);
    handler->ClearPriorites(&c);
    // c's MEDIUM is gone, leaving modeA's LOW and e's NEEDED. When e goes out of scope just below,
    // only LOW remains.
    EXPECT_EQ(p->priority, EFPACKAGEPRIORITY_NEEDED);
  }
  EXPECT_EQ(p->priority, EFPACKAGEPRIORITY_LOW) << "a mode going clears its priorities";
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 0);
  EXPECT_EQ(handler->packageLists[EFPACKAGEPRIORITY_NOTNEEDED].prev, p);
}

// The last argument of SetPackagePriority chooses the way out: 1 starts the unload inside the
// call, 0 only lowers the priority and leaves the package in memory.
TEST_F(PackageTest, InstantUnloadClosesAfterTheDelayOtherwiseThePackageStaysUntilMemoryIsNeeded) {
  PutPackage("a", TablePackage("a"));
  PutPackage("b", TablePackage("b"));
  CFPackage* a = handler->GetPackageHandle("a");
  CFPackage* b = handler->GetPackageHandle("b");
  ASSERT_GE(LoadNeeded("a", modeA), 0);
  ASSERT_GE(LoadNeeded("b", modeA), 0);

  Events().clear();
  handler->SetPackagePriority(a, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
  EXPECT_EQ(a->state, EFPACKAGESTATE_UNLOADING) << "instant unload begins at once";
  // The preclose calls arrive before any frame has run, so modes get the two frames of the delay
  // to let go of the contents.
  EXPECT_EQ(JoinedEvents(), "A:preclose:a B:preclose:a");
  Frame();
  Frame();
  EXPECT_EQ(a->state, EFPACKAGESTATE_UNLOADING) << "open for the two frames of the delay";
  Frame();
  EXPECT_EQ(a->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(a->packagePtr, nullptr);
  // By the third frame the predelete calls have gone to both modes, followed by the closed calls.
  // The pointer is null from then on, so nothing may be kept into the image past predelete.
  EXPECT_EQ(JoinedEvents(), "A:preclose:a B:preclose:a A:predelete:a B:predelete:a A:closed:a B:closed:a");

  handler->SetPackagePriority(b, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(b->state, EFPACKAGESTATE_LOADED) << "without instant unload it stays while memory lasts";
  // Memory runs short: the unneeded package makes room.
  handler->safetyCushionSize = bkHeapFreeSpace() + 1;
  // The cushion is now one byte larger than the free heap, so this update finds memory short even
  // though no package is waiting to load.
  Frame();
  EXPECT_EQ(b->state, EFPACKAGESTATE_UNLOADING);
  ASSERT_GE(FramesUntil([&] { return b->state == EFPACKAGESTATE_NOTLOADED; }), 0);
  // 0x40000 is 262144 bytes, or 256 KB. With the shortage lifted, the handler has no more reason
  // to unload.
  handler->safetyCushionSize = 0x40000;
}

TEST_F(PackageTest, AnUnloadingPackageRaisedAgainIsRevivedWithoutARead) {
  PutPackage("level", TablePackage("level"));
  CFPackage* p = handler->GetPackageHandle("level");
  ASSERT_GE(LoadNeeded("level", modeA), 0);
  // The drop from NEEDED to LOW serves two steps below: it makes the package a candidate for an
  // unload of those under NEEDED, and it leaves room to raise it again later.
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_LOW, modeA, 0);
  CFResourceClient* client = feResourceHandler->RegisterClient(
      new ("File", 0, 0x100D) CFResource(p->crc, bkStringCRC("table", 0), EFRESCLIENT_STRINGTABLE), modeA, 0);
  // The package is loaded already, so the client gets its resource during registration, with no
  // frame in between.
  ASSERT_TRUE(client->clientFlags.inMemory);
  handler->UnloadLowPriorityPackage(EFPACKAGEPRIORITY_NEEDED, 0);  // as when room is needed
  ASSERT_EQ(p->state, EFPACKAGESTATE_UNLOADING);
  // The client loses its resource when the unload begins, not when the package closes. Code that
  // holds a client has to check inMemory before each use, even while the image is still there.
  EXPECT_FALSE(client->clientFlags.inMemory);
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_UNLOADING) << "not revived while its priority is what it was";
  // The byte count taken here is the proof for both halves of the test: unchanged after the
  // revival, larger after the instant unload.
  const unsigned int bytes = bBytesTransferred;
  Events().clear();
  // One frame of the two-frame delay has passed, so the revival has to come in the very next
  // update, before the package closes.
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_HIGH, modeA, 0);
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_LOADED);
  EXPECT_EQ(bBytesTransferred, bytes) << "no read";
  EXPECT_FALSE(handler->flags.unloading);
  EXPECT_TRUE(client->clientFlags.inMemory) << "its clients are offered the package again";
  // There is no preload event, since nothing was read. A mode must therefore accept a loaded call
  // without a preload call before it.
  EXPECT_EQ(JoinedEvents(), "A:loaded:level B:loaded:level");

  // An instant unload must finish: raising the priority inside the delay does not revive it.
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
  // The raise comes before any frame has run, so the package is still whole in memory. Even so it
  // has to close first and then be read from disc again.
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_UNLOADING);
  ASSERT_GE(FramesUntil([&] { return p->state == EFPACKAGESTATE_LOADED; }), 0);
  EXPECT_GT(bBytesTransferred, bytes) << "read again";
  client->Release();
}

// Pairs the name a caller uses with the disc path where the file must lie for the UK language.
struct LanguageCase {
  const char* package;
  const char* path;
};

// The language folder goes in just before the last part of the name. So "levels\menu" becomes
// levels/uk/menu.gcp, and "menu2", which has no folder, becomes uk/menu2.gcp.
TEST_F(PackageTest, APerLanguagePackageLoadsFromItsLanguageFolder) {
  const LanguageCase cases[] = {{"levels\\menu", "PACKAGES_GCN/levels/uk/menu.gcp"},
                                {"menu2", "PACKAGES_GCN/uk/menu2.gcp"}};
  for (const LanguageCase& c : cases) {
    Put(c.path, TablePackage("x"));
    CFPackage* p = handler->GetPackageHandle(c.package);
    // The flag has to be set before the load is asked for, because the path is worked out from it.
    // Without it the handler would look for the file outside the language folder.
    p->flags.perLanguage = 1;
    ASSERT_GE(LoadNeeded(c.package, modeA), 0) << c.package;
    EXPECT_FALSE(p->flags.notFound) << c.package;
  }
  bkSetLanguage(BLANGUAGEID_D);
  char name[256];
  // The name is built from the language in force at the time of the call, so the same record now
  // gives the d folder. The result has neither the disc root nor the file extension.
  ASSERT_TRUE(handler->GetPackageHandle("levels\\menu")->fFileName(name, sizeof name));
  EXPECT_STREQ(name, "levels\\d\\menu");
  // The second argument picks out the per-language packages. They are still NEEDED, but this test
  // put no files in the d folders, so a reload cannot hide the flush.
  handler->Flush(0, 1);
  ASSERT_GE(FramesUntil([&] { return !handler->flags.unloading; }), 0);
  EXPECT_EQ(handler->GetPackageHandle("menu2")->state, EFPACKAGESTATE_NOTLOADED) << "per-language packages flushed";
  bkSetLanguage(BLANGUAGEID_UK);
}

// The missing package is asked for first at the same priority, and "there" still loads. A file
// that is not on the disc must not block the rest of its list.
TEST_F(PackageTest, AMissingPackageIsFlaggedNotFoundAndCountsAsDoneWhenAsked) {
  PutPackage("there", TablePackage("there"));
  CFPackage* missing = handler->SetPackagePriority("nowhere", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  ASSERT_GE(LoadNeeded("there", modeA), 0);
  EXPECT_TRUE(missing->flags.notFound);
  EXPECT_EQ(missing->state, EFPACKAGESTATE_NOTLOADED);
  // The record moves to the NOTNEEDED list although modeA's request for NEEDED still stands. That
  // keeps the handler from looking for the file in each frame.
  EXPECT_EQ(handler->packageLists[EFPACKAGEPRIORITY_NOTNEEDED].next, missing);
  EXPECT_EQ(handler->FinishedLoading(EFPACKAGEPRIORITY_NOTNEEDED), 1);
  EXPECT_EQ(handler->IsPackageLoaded("nowhere", 0), 0);
  // The flag widens the question to "loaded, or known to be missing", so a caller can stop
  // waiting. A name with no record still gives 0, as the next check shows.
  EXPECT_EQ(handler->IsPackageLoaded("nowhere", FPACKAGEFLAG_NOTFOUND), 1);
  EXPECT_EQ(handler->IsPackageLoaded("neverheardof", FPACKAGEFLAG_NOTFOUND), 0);
  // One that is there but empty is not found either, and the log says so.
  PutPackage("empty", {});
  CFPackage* empty = nullptr;
  std::string log = LogOf([&] {
    empty = handler->SetPackagePriority("empty", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
    for (int i = 0; i < 3; ++i) Frame();
  });
  EXPECT_TRUE(empty->flags.notFound);
  EXPECT_NE(log.find("CFPackage::fLoad: empty is empty"), std::string::npos) << log;
  // Flush lets it be tried again: it may be there now.
  PutPackage("nowhere", TablePackage("nowhere"));
  handler->Flush(0, 0);
  EXPECT_FALSE(missing->flags.notFound);
  // No priority is set again here. modeA's earlier NEEDED request outlived the failure, and
  // clearing notFound is enough to bring it back into force.
  ASSERT_GE(FramesUntil([&] { return missing->state == EFPACKAGESTATE_LOADED; }), 0);
}

// The group has a single slot, so a failed read that kept hold of it would leave the retry with
// nowhere to load.
TEST_F(PackageTest, AReadErrorReturnsThePackageToNotLoadedWithoutAPointerAndFreesItsSlot) {
  PutPackage("level", TablePackage("level"));
  handler->AddReservedBlockGroup(1, 64 * 1024, "LEVELSLOT", false, false);
  CFPackage* p = handler->GetPackageHandle("level");
  p->SetReservedBlockGroup(bkStringCRC("LEVELSLOT", 0));
  // Just one read fails, so the second attempt succeeds without any change to the set-up.
  PLDVDFailNextReads(1);
  handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  std::string log = LogOf([&] { FramesUntil([&] { return !Events().empty(); }); });
  // No preload event comes before the failure: preload belongs to the fix-up, which a failed read
  // does not reach.
  EXPECT_EQ(JoinedEvents(), "A:loadfailed:level B:loadfailed:level");
  EXPECT_EQ(p->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(p->packagePtr, nullptr);
  EXPECT_FALSE(p->flags.usingReservedBlock);
  EXPECT_EQ(handler->fGetReservedBlockGroup(p->reservedBlockGroup)->packages[0], nullptr) << "slot freed";
  EXPECT_FALSE(handler->flags.loading);
  EXPECT_NE(log.find("CFPackageHandler::fLoadCallback: level: System Error"), std::string::npos) << log;
  // It is tried again and loads once the drive reads again.
  ASSERT_GE(FramesUntil([&] { return p->state == EFPACKAGESTATE_LOADED; }), 0);
  // The retry lands in the same slot, which shows that both the slot and the package's claim on it
  // were cleared after the error.
  EXPECT_EQ((void*)p->packagePtr, handler->fGetReservedBlockGroup(p->reservedBlockGroup)->blocks[0]);
}

// A file that has gone is treated unlike a read error: the package is flagged and taken off its
// list, where a read error leaves it to be tried again.
TEST_F(PackageTest, APackageThatVanishesBeforeItsReadIsFlaggedNotFound) {
  PutPackage("level", TablePackage("level"));
  CFPackage* p = handler->SetPackagePriority("level", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  handler->fUpdate();  // measured and queued; the worker has not opened it yet
  // The size has been measured and the buffer taken by now, so the failure has to be undone from
  // the loading state and not caught by the first look for the file.
  ASSERT_EQ(p->state, EFPACKAGESTATE_LOADING);
  std::filesystem::remove(std::filesystem::path(disc) / "PACKAGES_GCN/level.gcp");
  std::string log = LogOf([&] { FramesUntil([&] { return !Events().empty(); }); });
  EXPECT_EQ(JoinedEvents(), "A:loadfailed:level B:loadfailed:level");
  EXPECT_EQ(p->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(p->packagePtr, nullptr) << "the loader freed the buffer";
  EXPECT_TRUE(p->flags.notFound);
  EXPECT_EQ(handler->packageLists[EFPACKAGEPRIORITY_NOTNEEDED].next, p);
  EXPECT_NE(log.find("CFPackageHandler::fLoadCallback: level: Not Found"), std::string::npos) << log;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_NOTLOADED) << "not tried again until a flush or a new priority";
}

// A refused start differs from a missing file: notFound stays clear and the package keeps its
// priority, so later updates try it again.
TEST_F(PackageTest, AReadThatCannotBeStartedIsUndoneAndTriedAgainLater) {
  PutPackage("level", TablePackage("level"));
  bKernelShutdownBkgLoad();  // the loader takes no command
  CFPackage* p = handler->SetPackagePriority("level", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  // The second frame makes the handler meet the same refusal once more, so the state has to be
  // clean after a repeat as well as after the first try.
  std::string log = LogOf([&] {
    Frame();
    Frame();
  });
  EXPECT_EQ(p->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_FALSE(handler->flags.loading) << "so shutdown does not wait for a read that never started";
  EXPECT_FALSE(p->flags.notFound);
  EXPECT_EQ(p->packagePtr, nullptr);
  EXPECT_NE(log.find("CFPackage::fLoad: the read of level could not be started; trying again later"),
            std::string::npos)
      << log;
  bKernelInitBkgLoad();
  // Restarting the loader is enough. No new priority is set, so the load comes from the request
  // made while the loader was down.
  ASSERT_GE(FramesUntil([&] { return p->state == EFPACKAGESTATE_LOADED; }), 0);
}

// The two low packages are loaded as NEEDED and lowered afterwards, so that they already fill
// memory when the other two are asked for.
TEST_F(PackageTest, ASecondNeededPackageWaitsWhileLowerPrioritiesAreUnloadedToMakeRoom) {
  for (const char* n : {"low1", "low2", "need1", "need2"}) PutPackage(n, TablePackage(n, 200000));
  ASSERT_GE(LoadNeeded("low1", modeA), 0);
  ASSERT_GE(LoadNeeded("low2", modeA), 0);
  CFPackage* low1 = handler->SetPackagePriority("low1", EFPACKAGEPRIORITY_LOW, modeA, 0);
  CFPackage* low2 = handler->SetPackagePriority("low2", EFPACKAGEPRIORITY_LOW, modeA, 0);
  // Room for one more package and the cushion, not two.
  handler->safetyCushionSize = bkHeapFreeSpace() - 300000;
  CFPackage* need1 = handler->SetPackagePriority("need1", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  CFPackage* need2 = handler->SetPackagePriority("need2", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  ASSERT_GE(FramesUntil([&] { return need1->state == EFPACKAGESTATE_LOADED; }), 0);
  EXPECT_EQ(need2->state, EFPACKAGESTATE_NOTLOADED) << "the first in the list loads first";
  Frame();
  EXPECT_EQ(low1->state, EFPACKAGESTATE_UNLOADING) << "one lower-priority package goes per try";
  EXPECT_EQ(low2->state, EFPACKAGESTATE_LOADED);
  ASSERT_GE(FramesUntil([&] { return need2->state == EFPACKAGESTATE_LOADED; }), 0);
  EXPECT_EQ(low1->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(low2->state, EFPACKAGESTATE_LOADED) << "one was enough";
  // The cushion still holds after both loads: room was made by unloading and not by eating into
  // the reserve.
  EXPECT_GE(bkHeapFreeSpace(), handler->safetyCushionSize);
  handler->safetyCushionSize = 0x40000;
}

// A package tied to a group is not read into the heap when its slot is too small. It is refused,
// and a second flag records why.
TEST_F(PackageTest, ReservedSlotsHoldPackagesAndRefuseOnesTooBigForThem) {
  PutPackage("fits", TablePackage("fits"));
  PutPackage("big", TablePackage("big", 100000));
  // Two slots of 20000 bytes each. The fourth argument asks for one block shared by the slots, the
  // fifth for an audio group.
  handler->AddReservedBlockGroup(2, 20000, "SLOTS2", true, false);
  CFReservedBlocks* group = handler->fGetReservedBlockGroup(bkStringCRC("SLOTS2", 0));
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->flags.allocPending);
  EXPECT_EQ(bkHeapBlockSize(group->blocks[1]), 20000u) << "each slot of the single block passes as a heap block";
  CFPackage* fits = handler->GetPackageHandle("fits");
  CFPackage* big = handler->GetPackageHandle("big");
  fits->SetReservedBlockGroup(group->crc);
  big->SetReservedBlockGroup(group->crc);
  ASSERT_GE(LoadNeeded("fits", modeA), 0);
  EXPECT_EQ((void*)fits->packagePtr, group->blocks[0]);
  EXPECT_EQ(group->packages[0], fits);
  EXPECT_EQ(handler->ReservedBlockAvailable(group->crc), 1);
  // The second slot is free, so only the size can stop this load: about 100000 bytes against
  // 20000.
  handler->SetPackagePriority(big, EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(big->flags.notFound);
  EXPECT_TRUE(big->flags.tooBigForBlock);
  EXPECT_EQ(big->state, EFPACKAGESTATE_NOTLOADED);
  handler->Flush(0, 0);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(fits->state, EFPACKAGESTATE_LOADED) << "a package in a slot is not flushed";
}

// A package may name a group that does not exist. It then loads from the heap, so callers need not
// check whether the groups were set up.
TEST_F(PackageTest, WithInitFlag4000NoGroupIsSetUpAndPackagesLoadFromTheHeap) {
  bBkInitFlags = BKINITFLAG_NOCOMMANDLINE;
  PutPackage("level", TablePackage("level"));
  handler->AddReservedBlockGroup(1, 20000, "NOSLOTS", false, false);
  EXPECT_EQ(handler->fGetReservedBlockGroup(bkStringCRC("NOSLOTS", 0)), nullptr);
  CFPackage* p = handler->GetPackageHandle("level");
  p->SetReservedBlockGroup(bkStringCRC("NOSLOTS", 0));
  ASSERT_GE(LoadNeeded("level", modeA), 0);
  EXPECT_FALSE(p->flags.usingReservedBlock);
}

// At 262144 bytes a block, 1500000 bytes take six reads, enough for progress to be sampled at
// several points.
TEST_F(PackageTest, ProgressRisesWhileLoadingAndTheStatisticsClearAfterwards) {
  PutPackage("big", TablePackage("big", 1500000));
  CFPackage* p = handler->SetPackagePriority("big", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  float last = 0.0f;
  int samples = 0;
  // The limit of 300 frames ends the loop if the package does not load, and the check after it
  // then fails the test.
  while (p->state != EFPACKAGESTATE_LOADED && samples < 300) {
    Frame();
    // Frames before the read starts or after it ends are skipped, since the statistics describe
    // only a load under way.
    if (handler->IsLoading() && p->state == EFPACKAGESTATE_LOADING) {
      EXPECT_EQ(handler->packagesToLoad, 1);
      EXPECT_GE(handler->loadingProgress, last);
      EXPECT_LE(handler->loadingProgress, 1.0f);
      last = handler->loadingProgress;
    }
    ++samples;
  }
  ASSERT_EQ(p->state, EFPACKAGESTATE_LOADED);
  // The statistics are not expected to be clear in the frame that completes the load, so two more
  // frames pass before they are read.
  Frame();
  Frame();
  EXPECT_EQ(handler->packagesToLoad, 0);
  EXPECT_EQ(handler->loadingProgress, 0.0f);
}

// GetPackageHandle makes a record for a name it has not met, even with no such file on the disc,
// so asking for handles alone uses the table up.
TEST_F(PackageTest, WithEveryRecordInUseANewNameIsRefused) {
  char name[32];
  for (int i = 0; i < handler->noofPackages; ++i) {
    snprintf(name, sizeof name, "p%d", i);
    ASSERT_NE(handler->GetPackageHandle(name), nullptr) << i;
  }
  // The refusal is a null return with a log line, so a caller that sets a priority by name has to
  // be ready for null.
  std::string log = LogOf([&] { EXPECT_EQ(handler->SetPackagePriority("onemore", EFPACKAGEPRIORITY_LOW, modeA, 0), nullptr); });
  EXPECT_NE(log.find("all 256 package records are in use"), std::string::npos);
  EXPECT_NE(handler->SetPackagePriority("p7", EFPACKAGEPRIORITY_LOW, modeA, 0), nullptr) << "known names still work";
}

TEST_F(PackageTest, ShutdownWaitsForAReadInProgressAndUnloadsEverything) {
  PutPackage("a", TablePackage("a"));
  PutPackage("b", TablePackage("b", 800000));
  ASSERT_GE(LoadNeeded("a", modeA), 0);
  CFPackage* b = handler->SetPackagePriority("b", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  Frame();
  ASSERT_EQ(b->state, EFPACKAGESTATE_LOADING);
  // The test runs no frames of its own from here on. Shutdown has to see the read of "b" through
  // by itself and also get past the unload delay that normally takes frames.
  handler->fShutdown();
  EXPECT_EQ(handler->GetPackageHandle("a")->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(b->state, EFPACKAGESTATE_NOTLOADED);
  EXPECT_EQ(b->packagePtr, nullptr);
  // An empty resource list shows that the tables of both packages were taken out of it before
  // their memory went.
  EXPECT_TRUE(bResourceListEmpty());
}

// The child is not put on the disc, so it can only come from the master. Its entry there carries
// the package name with the .gcp extension.
TEST_F(PackageTest, APackageInsideAnInMemoryMasterPackageLoadsAtOnce) {
  std::vector<uint8_t> child = TablePackage("child");
  std::vector<uint8_t> master = qftools::BuildPackage("master", {{"child.gcp", child, {}}});
  handler->masterPackagePtr = bFixupPackage("master.gcp", 1, discfix::HeapCopy(master), (int)master.size());
  ASSERT_NE(handler->masterPackagePtr, nullptr);
  CFPackage* p = handler->SetPackagePriority("child", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  Frame();
  // The completion arrives inside the call that starts the load, so the handler's loading state
  // must already be set up before that call is made.
  EXPECT_EQ(handler->fixupPending, p) << "reported before the start returned";
  Frame();
  EXPECT_EQ(p->state, EFPACKAGESTATE_LOADED);
}


// The package counts as loaded one frame before its image goes. Nothing may keep a pointer into
// the image beyond that frame.
TEST_F(PackageTest, ASamplesOnlyPackageReleasesItsImageAfterItsFixUp) {
  qftools::PackageOptions o;
  o.samplesOnly = true;
  // Only files without resources: the sample loader that copies sample headers out of the image is
  // not built yet, and a resource used in place must not outlive the image.
  PutPackage("sounds", qftools::BuildPackage("sounds", {{"sound.bin", discfix::Pattern(5000), {}}}, o));
  CFPackage* p = handler->SetPackagePriority("sounds", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  ASSERT_GE(FramesUntil([&] { return p->state == EFPACKAGESTATE_LOADED; }), 0);
  EXPECT_TRUE(p->flags.samplesOnly);
  EXPECT_EQ(handler->fixupPending, p) << "kept pending until its image is released";
  // The address is kept only to be compared. The image it points to is released in the next frame,
  // so it must not be read through afterwards.
  _TBPackageIndex* image = p->packagePtr;
  Frame();
  EXPECT_EQ(handler->fixupPending, nullptr);
  EXPECT_NE(p->packagePtr, image) << "a copy of the record stands for the released image";
  EXPECT_EQ(p->packagePtr->data.get(), nullptr);
}

// In an audio group the slot is a heap in auxiliary RAM, 0x10000 or 65536 bytes here, while the
// package image takes ordinary heap memory besides.
TEST_F(PackageTest, AnAudioGroupGivesEachSlotAnAuxiliaryRAMHeapAndLoadsThePackageFromTheHeap) {
  PutPackage("bank", TablePackage("bank"));
  handler->AddReservedBlockGroup(2, 0x10000, "AUDIO", false, true);
  CFReservedBlocks* group = handler->fGetReservedBlockGroup(bkStringCRC("AUDIO", 0));
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->flags.allocPending);
  // Index 1 is the second of the two slots, so this shows that the set-up went past the first.
  ASSERT_NE(group->aramHeaps[1], nullptr);
  EXPECT_EQ(group->aramHeaps[1]->aramSize, 0x10000u);
  CFPackage* p = handler->GetPackageHandle("bank");
  p->SetReservedBlockGroup(group->crc);
  ASSERT_GE(LoadNeeded("bank", modeA), 0);
  EXPECT_TRUE(p->flags.usingARAMHeap);
  EXPECT_EQ(p->aramHeapPtr, group->aramHeaps[0]);
  EXPECT_EQ(bkIsHeapBlock(p->packagePtr), 1) << "the image itself is in the heap";
  // The group cannot go while "bank" holds a slot. The call only marks it and the frames below
  // finish the job, so inUse stays set until the package has closed.
  handler->ClearReservedBlocks(group->crc);
  EXPECT_TRUE(group->flags.freePending) << "a slot is still held";
  ASSERT_GE(FramesUntil([&] { return !group->flags.inUse; }), 0);
  EXPECT_EQ(p->state, EFPACKAGESTATE_NOTLOADED) << "tearing the group down unloads its packages";
}

TEST_F(PackageTest, AGroupThatCannotGetItsMemoryUnloadsALowerPriorityPackageAndRetries) {
  PutPackage("filler", TablePackage("filler", 3000000));
  // A small hole below the filler takes the group's own arrays, so that the filler's memory joins
  // the largest free block when it goes.
  void* hole = bkHeapAlloc(1024, "Test", 0, 0x2001);
  CFPackage* filler = handler->SetPackagePriority("filler", EFPACKAGEPRIORITY_LOW, modeA, 0);
  ASSERT_GE(FramesUntil([&] { return filler->state == EFPACKAGESTATE_LOADED; }), 0);
  bkHeapFree(hole);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  // Just more than the largest block: only unloading the filler makes room.
  const int block = (largest / 2 + 0x100000) & ~31;
  handler->AddReservedBlockGroup(2, block, "BIG", true, false);
  CFReservedBlocks* group = handler->fGetReservedBlockGroup(bkStringCRC("BIG", 0));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->flags.allocPending);
  // The first attempt and the choice of what to unload happen inside AddReservedBlockGroup, before
  // any frame. The group stays on record as pending, so it can be retried.
  EXPECT_EQ(filler->state, EFPACKAGESTATE_UNLOADING);
  int frames = FramesUntil([&] { return !group->flags.allocPending; });
  int largestAfter = 0;
  int freeAfter = bkHeapFreeSpace(&largestAfter);
  ASSERT_GE(frames, 0) << largest << " " << block << " " << largestAfter << " " << freeAfter;
  EXPECT_EQ(filler->state, EFPACKAGESTATE_NOTLOADED);
  // The count of waiting groups has to return to zero along with the group's own flag, or the
  // handler would go on as if one were still waiting.
  EXPECT_EQ(handler->allocateBlocksPending, 0);
}


// Both packages are NEEDED, so there is no lower priority to unload from. The handler falls back
// on a flush and moves the newcomer to the front of the list, or "old" would be read straight back
// into the space.
TEST_F(PackageTest, ANeededPackageWithNoRoomFlushesTheOthersAndGoesFirst) {
  PutPackage("old", TablePackage("old", 300000));
  PutPackage("new", TablePackage("new", 300000));
  CFPackage* old = handler->GetPackageHandle("old");
  ASSERT_GE(LoadNeeded("old", modeA), 0);
  handler->safetyCushionSize = bkHeapFreeSpace() - 200000;  // no room for a second one
  CFPackage* fresh = handler->SetPackagePriority("new", EFPACKAGEPRIORITY_NEEDED, modeB, 0);
  // The fatal check sits inside a lambda, so a failure there leaves only the lambda and the checks
  // below still run.
  std::string log = LogOf([&] { ASSERT_GE(FramesUntil([&] { return old->state == EFPACKAGESTATE_UNLOADING; }), 0); });
  EXPECT_TRUE(old->flags.mustUnload) << "flushed, even though it is NEEDED too";
  EXPECT_EQ(handler->packageLists[EFPACKAGEPRIORITY_NEEDED].next, fresh) << "the newcomer goes first";
  EXPECT_NE(log.find("CFPackageHandler::fUpdate: no room for new (299"), std::string::npos) << log;
  // Two NEEDED packages that cannot fit together take turns; once the old one is let go, the new
  // one stays.
  handler->SetPackagePriority(old, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 0);
  ASSERT_GE(FramesUntil([&] { return fresh->state == EFPACKAGESTATE_LOADED; }), 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(fresh->state, EFPACKAGESTATE_LOADED);
  EXPECT_EQ(old->state, EFPACKAGESTATE_NOTLOADED);
  handler->safetyCushionSize = 0x40000;
}

// Nothing else is loaded, so a flush gains no memory: 200000 bytes above the cushion cannot take
// 300000. Without a lasting mark the handler would flush and retry without end.
TEST_F(PackageTest, ANeededPackageThatCanNeverFitIsRefusedOnceInsteadOfFlushingForEver) {
  PutPackage("huge", TablePackage("huge", 300000));
  handler->safetyCushionSize = bkHeapFreeSpace() - 200000;  // never room for it, whatever is flushed
  CFPackage* huge = handler->SetPackagePriority("huge", EFPACKAGEPRIORITY_NEEDED, modeA, 0);
  std::string log = LogOf([&] {
    for (int i = 0; i < 20; ++i) Frame();
    handler->Flush(0, 0);  // a flush for any other reason does not start it over
    for (int i = 0; i < 20; ++i) Frame();
  });
  EXPECT_EQ(huge->state, EFPACKAGESTATE_NOTLOADED);
  // The mark outlives the explicit Flush, unlike notFound, which a flush clears so that the file
  // is looked for again.
  EXPECT_TRUE(huge->neverFits);
  const std::string refused = "CFPackageHandler::fUpdate: huge (";
  const size_t at = log.find(refused);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("can never fit the heap", at), std::string::npos) << log;
  // The search resumes one character past the first match, so it finds only a second refusal. The
  // log covers 40 frames and the flush between them.
  EXPECT_EQ(log.find(refused, at + 1), std::string::npos) << "refused once: " << log;
  size_t flushes = 0;
  for (size_t k = log.find("flushing"); k != std::string::npos; k = log.find("flushing", k + 1)) ++flushes;
  EXPECT_EQ(flushes, 1u) << log;
  // A refused package counts as dealt with, so a mode waiting for loading to finish is not held up
  // by it.
  EXPECT_EQ(handler->FinishedLoading(EFPACKAGEPRIORITY_NOTNEEDED), 1);
  handler->safetyCushionSize = 0x40000;
}

}  // namespace

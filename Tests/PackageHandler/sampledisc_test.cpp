// End to end on the sample disc built by the tools: a test mode raises the sample package to NEEDED,
// the package is read in the background on the loader's own thread, its string table is found
// through a resource client and a text read from it, and lowering the package unloads it: at once
// with instant unload, otherwise only once memory is needed. The log shows each step.
#include <gtest/gtest.h>

#include <string>

#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/stringTable.h"
#include "bKernel/timer.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFResource.h"
#include "qftest.h"
#include "sdk/dvd.h"
#include "sdk/os.h"

namespace {

const char* const kReasonNames[] = {"PRELOAD", "LOADED", "LOADFAILED", "PRECLOSE", "PREDELETERESOURCES", "CLOSED"};

/// Raises "sample" to NEEDED on its first update, reads a text once the table is loaded, then
/// lowers the package again (with or without instant unload).
class CPackageTestMode : public CFMode {
 public:
  explicit CPackageTestMode(int instantUnload) : CFMode("CPackageTestMode"), instant(instantUnload) {}
  void Pushed(void*) override {
    SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE), FMODESTACKFOCUS_ALL);
    // The table of the current language: "menu", a dot and the language's code.
    table = static_cast<CFResource*>(feResourceHandler->RegisterClient(
        new ("File", 0, 0x100D) CFResource(bkStringLwrCRC("sample", 0),
                                           bkFixStringTableCRC(bkStringLwrCRC("menu", 0)), EFRESCLIENT_STRINGTABLE),
        this, 0));
  }
  void Update() override {
    if (!raised) {
      bkPrintf("CPackageTestMode: raising sample to NEEDED\n");
      fePackageHandler->SetPackagePriority("sample", EFPACKAGEPRIORITY_NEEDED, this, 0);
      raised = 1;
    }
    if (table->clientFlags.inMemory && !read) {
      _TBStringTableString* s = bkFindString((_TBStringTable*)table->resourcePtr, "MENU_START", 0);
      std::string text;
      for (const unsigned short* c = s ? s->string.get() : nullptr; c && *c; ++c) text += (char)*c;
      bkPrintf("CPackageTestMode: MENU_START reads \"%s\"\n", text.c_str());
      read = 1;
      bkPrintf("CPackageTestMode: lowering sample to NOTNEEDED (instant unload %d)\n", instant);
      fePackageHandler->SetPackagePriority("sample", EFPACKAGEPRIORITY_NOTNEEDED, this, instant);
    }
  }
  void PackageCallback(EFPackageReason reason, CFPackage* package) override {
    bkPrintf("CPackageTestMode: package %s %s\n", package->name, kReasonNames[reason]);
  }
  int instant;
  int raised = 0, read = 0;
  CFResource* table = nullptr;
};

struct SampleRun {
  std::string log;
  int framesLoadedAfterLowering = 0;  // frames the package stayed LOADED once lowered
  int closed = 0;
  int readByLoaderThread = 0;
};

// One run of the engine's frame order: the mode stack's poll, the package handler, then the flip's
// kernel update (where the loader reports finished reads).
SampleRun RunSampleDisc(int instantUnload) {
  SampleRun r;
  bInitCRCTable();
  if (bHeap.heapSize) bShutdownHeap();
  const std::string out = qftest::MakeTempDir("sampledisc");
  PLHostSetOutputDir(out.c_str());
  PLHostSetDiscDir((std::string(QF_BINARY_DIR) + "/disc").c_str());
  testing::internal::CaptureStderr();
  if (!bkInit(nullptr, 8u << 20, 0)) {
    r.log = testing::internal::GetCapturedStderr();
    return r;
  }
  bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
  bkSetLanguage(BLANGUAGEID_UK);
  feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
  fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
  fePackageHandler->fInitialise();
  feModeStack = new ("File", 0, 0x100D) CFModeStack();
  CPackageTestMode* mode = new ("File", 0, 0x100D) CPackageTestMode(instantUnload);
  feModeStack->Push(mode, nullptr);
  feModeStack->fRunActionQueue();
  CFPackage* sample = nullptr;
  int lowered = -1;
  for (int frame = 0; frame < 2000 && !r.closed; ++frame) {
    feModeStack->Poll(0);
    fePackageHandler->fUpdate();
    bkUpdate(0xFFFF);
    bkSleep(1, 1);
    if (!sample) sample = fePackageHandler->GetPackageHandleByCRC(bkStringLwrCRC("sample", 0));
    if (mode->read && lowered < 0) lowered = frame;
    if (lowered >= 0 && sample->state == EFPACKAGESTATE_LOADED) ++r.framesLoadedAfterLowering;
    // Without instant unload the package stays until memory runs short: make it run short.
    if (lowered >= 0 && frame == lowered + 10) {
      bkPrintf("test: the heap runs short\n");
      fePackageHandler->safetyCushionSize = bkHeapFreeSpace() + 1;
    }
    if (lowered >= 0 && sample->state == EFPACKAGESTATE_NOTLOADED) r.closed = 1;
  }
  fePackageHandler->safetyCushionSize = 0x40000;
  // Reads of the loader are issued by its worker thread only, for its channel.
  void* served[64];
  const int noofServed = PLDVDServedOrder(served, 64);
  for (int i = 0; i < noofServed; ++i) r.readByLoaderThread |= served[i] == &bkgChannel[EBBKGCHANNEL_DATA];
  r.readByLoaderThread &= workerThreadRunning;
  delete feModeStack;
  feModeStack = nullptr;
  fePackageHandler->fShutdown();
  delete fePackageHandler;
  fePackageHandler = nullptr;
  delete feResourceHandler;
  feResourceHandler = nullptr;
  bkShutdown();
  r.log = testing::internal::GetCapturedStderr();
  return r;
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

TEST(SampleDisc, ARaisedPackageLoadsOnTheLoaderThreadAndInstantUnloadClosesIt) {
  SampleRun r = RunSampleDisc(1);
  ASSERT_TRUE(r.closed) << r.log;
  EXPECT_TRUE(r.readByLoaderThread) << "the read was issued by the loader's worker for its data channel";
  EXPECT_EQ(r.framesLoadedAfterLowering, 0) << "instant unload begins at once";
  ExpectInOrder(r.log, {"CPackageTestMode: raising sample to NEEDED",
                        "CFPackage::fLoad: reading sample (",
                        "CFPackageHandler::fLoadCallback: sample read, fix-up next frame",
                        "CPackageTestMode: package sample PRELOAD",
                        "CFPackage::fFixup: sample loaded",
                        "CPackageTestMode: package sample LOADED",
                        "CPackageTestMode: MENU_START reads \"Start game\"",
                        "CPackageTestMode: lowering sample to NOTNEEDED (instant unload 1)",
                        "CPackageTestMode: package sample PRECLOSE",
                        "CFPackage::fBeginUnload: sample unloading (must unload)",
                        "CPackageTestMode: package sample PREDELETERESOURCES",
                        "CFPackage::fFinishUnload: sample closed",
                        "CPackageTestMode: package sample CLOSED",
                        "Resource list is clean"});
  EXPECT_EQ(r.log.find("test: the heap runs short"), std::string::npos);
  if (getenv("QF_SHOW_LOG")) printf("%s", r.log.c_str());
}

TEST(SampleDisc, WithoutInstantUnloadALoweredPackageStaysUntilMemoryIsNeeded) {
  SampleRun r = RunSampleDisc(0);
  ASSERT_TRUE(r.closed) << r.log;
  EXPECT_GE(r.framesLoadedAfterLowering, 10);
  ExpectInOrder(r.log, {"CPackageTestMode: MENU_START reads \"Start game\"",
                        "CPackageTestMode: lowering sample to NOTNEEDED (instant unload 0)",
                        "test: the heap runs short",
                        "CFPackageHandler::UnloadLowPriorityPackage: unloading sample (priority 0) to make room",
                        "CPackageTestMode: package sample PRECLOSE",
                        "CFPackage::fFinishUnload: sample closed",
                        "CPackageTestMode: package sample CLOSED",
                        "Resource list is clean"});
}

}  // namespace

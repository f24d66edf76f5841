// A disc of its own, the real background loader, the resource and package handlers and a mode stack
// for each test; modes that record their package callbacks; package images built by the tools.
#pragma once
#include <gtest/gtest.h>
#include <sched.h>

#include <functional>
#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bKernel/bkgload.h"
#include "bKernel/kernel.h"
#include "bKernel/stringTable.h"
#include "bSound/aram.h"
#include "bKernel/timer.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFModeStack.h"
#include "bSound/aram.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFResource.h"
#include "stringTableWriter.h"

namespace pakfix {

inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

inline const char* ReasonName(EFPackageReason r) {
  static const char* const names[] = {"preload", "loaded", "loadfailed", "preclose", "predelete", "closed"};
  return (unsigned)r < 6 ? names[r] : "?";
}

/// A mode that records "<tag>:<reason>:<package>" for each package callback.
class PackageMode : public CFMode {
 public:
  explicit PackageMode(const char* tag) : CFMode(tag), tag_(tag) {}
  void PackageCallback(EFPackageReason reason, CFPackage* package) override {
    Events().push_back(tag_ + ":" + ReasonName(reason) + ":" + (package ? package->name : "(null)"));
  }
  std::string tag_;
};

/// A string table with one entry, as a package file carrying the "STAB" tag.
inline qftools::PackageFile StringTableFile(const std::string& name, const std::string& id, const std::u16string& text) {
  qftools::StringTableDesc desc;
  qftools::StringEntryDesc e;
  e.id = id;
  e.text = text;
  desc.entries.push_back(e);
  return {name, qftools::BuildStringTable(desc), {qftools::Tag("STAB")}};
}

/// A package of one string table "table" (entry "ID") padded with a plain file to about `bytes`.
inline std::vector<uint8_t> TablePackage(const std::string& name, size_t bytes = 1000) {
  std::vector<qftools::PackageFile> files = {StringTableFile("table", "ID", u"text of " +
                                                                             std::u16string(name.begin(), name.end()))};
  if (bytes > 1000) files.push_back({"padding.bin", discfix::Pattern(bytes - 1000), {}});
  return qftools::BuildPackage(name, files);
}

inline unsigned int Lwr(const char* name) { return bkStringLwrCRC(name, 0); }

class PackageTest : public discfix::DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    Events().clear();
    bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
    bInitTimer();
    bKernelInitBkgLoad();
    // Audio reserved block groups carve their heaps out of auxiliary RAM.
    bInitVirtualMemory(0);
    bARAMInitHeap();
    freeAtStart = bkHeapFreeSpace();
    feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
    fePackageHandler = handler = new ("File", 0, 0x100D) CFPackageHandler();
    handler->fInitialise();
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    modeA = new ("File", 0, 0x100D) PackageMode("A");
    modeB = new ("File", 0, 0x100D) PackageMode("B");
    stack->fPushNow(modeA, nullptr);
    stack->fPushNow(modeB, nullptr);
  }

  void TearDown() override {
    handler->fShutdown();
    delete stack;
    feModeStack = nullptr;
    delete handler;
    fePackageHandler = nullptr;
    delete feResourceHandler;
    feResourceHandler = nullptr;
    bKernelShutdownBkgLoad();
    bkDeleteAllResources();
    bkDeleteFilenameTable(0);
    EXPECT_EQ(bkHeapFreeSpace(), freeAtStart) << "blocks left allocated";
    bARAMShutdownHeap(nullptr);
    checkLeaks = false;
    bBkInitFlags = 0;
    DiscTest::TearDown();
  }

  /// Puts a package on the disc under PACKAGES_GCN.
  void PutPackage(const std::string& name, const std::vector<uint8_t>& image) {
    Put("PACKAGES_GCN/" + name + ".gcp", image);
  }

  static bool AnyLoadRunning() {
    for (const _TBkgSchedulerChannel& ch : bkgChannel)
      if ((ch.state & 1) && !(ch.flags & BKGCHANNEL_ENDED)) return true;
    return false;
  }
  /// One frame: the handler's step, then the kernel's loader step (where "PAKLOADED" is raised), then
  /// a wait until the worker thread has done what it was woken for.
  void Frame() {
    handler->fUpdate();
    bUpdateBkgLoad();
    for (int i = 0; i < 2000000 && !bkgLoadWake && AnyLoadRunning(); ++i) sched_yield();
    PLDVDWaitIdle();
    ++frames;
  }
  /// Frames until done() holds (at most max); the frames it took, or -1.
  int FramesUntil(const std::function<bool()>& done, int max = 300) {
    for (int n = 0; n < max; ++n) {
      if (done()) return n;
      Frame();
    }
    return done() ? max : -1;
  }
  int LoadNeeded(const char* name, CFMode* mode) {
    CFPackage* p = handler->SetPackagePriority(name, EFPACKAGEPRIORITY_NEEDED, mode, 0);
    return p ? FramesUntil([p] { return p->state == EFPACKAGESTATE_LOADED; }) : -1;
  }
  std::string JoinedEvents() const {
    std::string s;
    for (const std::string& e : Events()) s += (s.empty() ? "" : " ") + e;
    return s;
  }

  CFPackageHandler* handler = nullptr;
  CFModeStack* stack = nullptr;
  PackageMode* modeA = nullptr;
  PackageMode* modeB = nullptr;
  int frames = 0;
};

}  // namespace pakfix

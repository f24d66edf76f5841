// What every fuzz target shares: the engine set up once (CRC table, heap, headless host, a disc folder
// of its own, the file layer, events and the resource registry), the seeds, and the checks made after
// each input: the engine heap's free space is back where it started, the registry is empty and no
// image is left in the record of images fixed up.
//
// A target is one file, Tests/Fuzz/fuzz_<name>.cpp, that includes this header once and defines
//   void QfFuzzSeeds(qffuzz::Seeds& seeds)   -- a few good inputs, made with the writers in Tools/;
//   void QfFuzzOne(const uint8_t* data, size_t size)  -- one input through the reader; everything it
//                                                     made must be gone when it returns.
// Defined before the include: QF_FUZZ_KERNEL for a target that needs the whole kernel up (bkInit; its
// heap QF_FUZZ_KERNEL_HEAP_MB megabytes, 8 unless the target says);
// QF_FUZZ_SETUP for one with set-up of its own (it then defines QfFuzzSetUp); and, for a slow one,
// "#define QF_FUZZ_BRIEF_RUNS N": the inputs ./test.sh gives it.
// Run it as libFuzzer runs any target. With QF_FUZZ_SEEDS=DIR it first writes its seeds into DIR
// (scripts/fuzz.sh and ./test.sh do this). With QF_FUZZ_EXIT_CHECK=1 its first input ends the program
// through the platform's exit path, which must show as a crash.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "packageWriter.h"
#include "sdk/dvd.h"

namespace qffuzz {

/// The seed inputs of a target, each with a name for its file.
struct Seeds {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
  void Add(const std::string& name, const std::vector<uint8_t>& bytes) { inputs.emplace_back(name, bytes); }
  void Add(const std::string& name, const std::string& text) {
    inputs.emplace_back(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
};

/// Reads a value so that the reads of a check are never optimised away.
inline volatile size_t gSink = 0;
inline void Touch(size_t value) { gSink = value; }

/// The disc folder of this run; files a target puts there are read through the disc stand-in.
inline std::string& DiscDir() {
  static std::string dir;
  return dir;
}

/// Writes bytes as the disc file name (folders made as needed).
inline bool PutOnDisc(const std::string& name, const uint8_t* data, size_t size) {
  std::filesystem::path p = std::filesystem::path(DiscDir()) / name;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  FILE* f = fopen(p.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

/// A heap copy of bytes, as the background loader would have read them; NULL when the heap is full.
inline unsigned char* HeapCopy(const uint8_t* data, size_t size) {
  unsigned char* p = (unsigned char*)bkHeapAlloc((unsigned)size + 1, "Fuzz", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
  if (p && size) memcpy(p, data, size);
  return p;
}

/// The input as a package image in memory, fixed up; NULL when the package refuses it.
inline _TBPackageIndex* InMemoryPackage(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFF0u) return nullptr;
  unsigned char* image = HeapCopy(data, size);
  return image ? bFixupPackage("fuzz.gcp", 1, image, (int)size) : nullptr;
}

/// A package of one member named "res" with the tag, holding bytes: the usual wrapping of a resource
/// kind's input.
inline std::vector<uint8_t> OneMemberPackage(const char* tag, const uint8_t* data, size_t size) {
  qftools::PackageFile f;
  f.name = "res";
  f.data.assign(data, data + size);
  f.tags = {qftools::Tag(tag)};
  return qftools::BuildPackage("fuzz", {f});
}

/// Loads the member "res" of an in-memory package holding bytes as type, twice over (the second time
/// from the image the first made), using each made resource with use; everything is gone after.
template <typename Use>
void LoadResourceTwice(EBResourceType type, const char* tag, const uint8_t* data, size_t size, Use use) {
  const std::vector<uint8_t> pkg = OneMemberPackage(tag, data, size);
  _TBPackageIndex* p = InMemoryPackage(pkg.data(), pkg.size());
  if (!p) return;
  for (int round = 0; round < 2; ++round) {
    if (bLoadPackageResources(p, 1u << type, 0, 0) == 1) {
      if (_TBResourceInfo* r = bFindResource(bkStringCRC("res", 0), type)) use(r);
    }
    bDeletePackageResources(p->id, 0xFFFFFFFFu);
  }
  bkClosePackage(p);
}

inline void Fail(const char* what) {
  fprintf(stderr, "fuzz: %s\n", what);
  fflush(stderr);
  abort();
}

inline void SetUpEngine() {
  static char prog[] = "fuzz", headless[] = "--headless";
  char* argv[] = {prog, headless, nullptr};
  int argc = 2;
  PLHostParseCommandLine(&argc, argv);
  PLPadResetHost();
  PLClockSetVirtual(1);
  bInitCRCTable();
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qf_fuzz_XXXXXX";
  const char* dir = mkdtemp(pattern.data());
  if (!dir) Fail("no scratch folder");
  DiscDir() = dir;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(DiscDir(), ec);
  });
  PLHostSetOutputDir(dir);
  PLHostSetDiscDir(dir);
  PLDVDResetHost();
#ifdef QF_FUZZ_KERNEL
  // The whole kernel, for readers that run on its frames (the card's operations, the save back-end).
#ifndef QF_FUZZ_KERNEL_HEAP_MB
#define QF_FUZZ_KERNEL_HEAP_MB 8
#endif
  if (!bkInit(nullptr, QF_FUZZ_KERNEL_HEAP_MB * 1024u * 1024u, 0)) Fail("the kernel does not start");
#else
  if (!bInitHeap(nullptr, 16u * 1024u * 1024u)) Fail("the engine heap does not start");
  DVDInit();
  bInitFile();
  bInitEvents();
  bPrepareDiskEvents();
  bInitResources();
#endif
  bFileSearchFlags = 0;
  bFileSearchPaths = 0;
  bHomeDirectory[0] = 0;
  bHomeSuffix[0] = 0;
  bLoadFilenameTables = 1;
}

inline void WriteSeeds(const char* dir, const Seeds& seeds) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& [name, bytes] : seeds.inputs) {
    const std::string path = std::string(dir) + "/seed_" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) Fail("cannot write a seed");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
}

}  // namespace qffuzz

void QfFuzzSeeds(qffuzz::Seeds& seeds);
void QfFuzzOne(const uint8_t* data, size_t size);
/// Set-up of the target's own beyond the engine's (optional: a target defines QF_FUZZ_SETUP first).
#ifdef QF_FUZZ_SETUP
void QfFuzzSetUp();
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qffuzz::SetUpEngine();
#ifdef QF_FUZZ_SETUP
  QfFuzzSetUp();
#endif
  // What a reader sets up on its first use stays for the whole run: one empty input first, so that
  // the heap check of the first real input (the only one, when a merge runs a file alone) sees none.
  static const uint8_t kNone = 0;
  QfFuzzOne(&kNone, 0);
  if (const char* dir = getenv("QF_FUZZ_SEEDS")) {
    qffuzz::Seeds seeds;
    QfFuzzSeeds(seeds);
    qffuzz::WriteSeeds(dir, seeds);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool exitCheck = getenv("QF_FUZZ_EXIT_CHECK") != nullptr;
  if (exitCheck) PLHostExit(0);
  const int freeBefore = bkHeapFreeSpace();
  QfFuzzOne(data, size);
  const int freeAfter = bkHeapFreeSpace();
  if (freeAfter != freeBefore) {
    fprintf(stderr, "fuzz: the engine heap's free space went from %d to %d bytes over one input\n", freeBefore,
            freeAfter);
    qffuzz::Fail("engine heap blocks left allocated");
  }
  // Nothing may stay registered, nor be remembered as fixed up in memory that has gone back.
  if (!bResourceListEmpty()) qffuzz::Fail("resources left in the registry");
  if (bkNoofFixedUpImages()) qffuzz::Fail("fixed-up images left in the record after their packages closed");
  return 0;
}

// The platform ends a run with _exit, which skips what libFuzzer does at exit: without this a fatal
// error or a heap panic inside a reader would end the fuzzer as if it had finished. The programs are
// linked with --wrap=_exit, so every call of the system's own code comes here and is a crash.
extern "C" [[noreturn]] void __wrap__exit(int status) {
  fprintf(stderr, "fuzz: the program ended through _exit(%d) inside a reader\n", status);
  fflush(stderr);
  abort();
}

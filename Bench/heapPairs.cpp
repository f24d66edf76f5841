// The heap benchmark's mixes run a fixed number of times without timing, for counting what one
// allocation and its free cost in instructions, on the engine heap (from the bottom or the top) and
// on the host's malloc and free alike. The timed benchmark's rounds depend on the machine's speed;
// these do not, so two builds' counts compare exactly. Under callgrind, collecting only inside the
// two calls:
//   valgrind --tool=callgrind --toggle-collect='*PairAlloc*' --toggle-collect='*PairFree*' build-rel/bench_heapPairs MIX SIDE
// and the total divided by the pairs it prints is the figure per pair (each call's few instructions
// of its own included, the same on both sides).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bKernel/heap.h"
#include "heapMixes.h"

namespace {

const int kRounds = 50;         // rounds of a fixed mix: kRounds x kLive pairs
const int kChurnCalls = 49000;  // churn calls after its first kLive allocations

enum Side { kBottom, kTop, kHost };
Side gSide = kBottom;

__attribute__((noinline)) void* PairAlloc(unsigned n) {
  return gSide == kHost ? malloc(n) : bkHeapAlloc(n, "File", 0, 0x2001);
}

__attribute__((noinline)) void PairFree(void* p) {
  if (gSide == kHost)
    free(p);
  else
    bkHeapFree(p);
}

// The pairs of one of the fixed mixes.
long RunMix(bool randomSizes, bool randomOrder) {
  const heapmix::Mix mix = heapmix::MakeMix(randomSizes, randomOrder);
  std::vector<void*> live(heapmix::kLive);
  for (int r = 0; r < kRounds; ++r) {
    for (int i = 0; i < heapmix::kLive; ++i) live[i] = PairAlloc(mix.sizes[i]);
    for (int i : mix.freeOrder) PairFree(live[i]);
  }
  return (long)kRounds * heapmix::kLive;
}

// The churn's pairs, its first allocations and last frees among them.
long RunChurn() {
  const heapmix::Churn churn;
  std::vector<void*> live(heapmix::kLive);
  for (int i = 0; i < heapmix::kLive; ++i) live[i] = PairAlloc(churn.sizes[i]);
  for (size_t k = 0; k < (size_t)kChurnCalls; ++k) {
    const int s = churn.slots[k % churn.slots.size()];
    PairFree(live[s]);
    live[s] = PairAlloc(churn.sizes[k % churn.sizes.size()]);
  }
  for (void* p : live) PairFree(p);
  return heapmix::kLive + kChurnCalls;
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const kMixes[] = {"FixedLifo", "FixedRandomOrder", "RandomSizesLifo", "RandomSizesRandomOrder",
                                       "Churn"};
  static const char* const kSides[] = {"bottom", "top", "host"};
  int mix = -1, side = -1;
  for (int i = 0; argc == 3 && i < 5; ++i)
    if (!strcmp(argv[1], kMixes[i])) mix = i;
  for (int i = 0; argc == 3 && i < 3; ++i)
    if (!strcmp(argv[2], kSides[i])) side = i;
  if (mix < 0 || side < 0) {
    fprintf(stderr, "usage: %s FixedLifo|FixedRandomOrder|RandomSizesLifo|RandomSizesRandomOrder|Churn bottom|top|host\n",
            argv[0]);
    return 2;
  }
  if (!bInitHeap(nullptr, heapmix::kHeapBytes)) return 1;
  gSide = (Side)side;
  // The timed benchmark's two engine sides: its start-up threshold, and threshold 0 as the engine
  // sets it once the kernel is up.
  bkHeapSetLargeBlockThreshold(gSide == kTop ? 0 : 0x100000);
  const long pairs = mix == 4 ? RunChurn() : RunMix(mix >= 2, mix & 1);
  printf("%s %s: %ld pairs\n", kMixes[mix], kSides[side], pairs);
  bShutdownHeap();
  return 0;
}

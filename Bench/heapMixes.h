// The allocation mixes of the heap benchmarks, shared by the timed benchmark (heap.cpp) and the
// fixed-count run for instruction counts (heapPairs.cpp), so that both measure the same requests.
#pragma once
#include <algorithm>
#include <random>
#include <vector>

namespace heapmix {

const unsigned kHeapBytes = 16u * 1024u * 1024u;
const int kLive = 1000;  // allocations alive at once in each round

// The sizes of one round and the order its allocations are freed in: small fixed sizes or random
// sizes, freed in LIFO or in random order.
struct Mix {
  std::vector<unsigned> sizes;
  std::vector<int> freeOrder;
};

inline Mix MakeMix(bool randomSizes, bool randomOrder) {
  std::mt19937 rng(1234);
  Mix m;
  std::uniform_int_distribution<unsigned> size(16, 4096);
  for (int i = 0; i < kLive; ++i) m.sizes.push_back(randomSizes ? size(rng) : 64u);
  for (int i = 0; i < kLive; ++i) m.freeOrder.push_back(kLive - 1 - i);
  if (randomOrder) std::shuffle(m.freeOrder.begin(), m.freeOrder.end(), rng);
  return m;
}

// The churn: allocations interleaved with frees of older ones, so the free list stays fragmented.
// Call k frees the allocation in slots[k % n] and allocates sizes[k % n] in its place.
struct Churn {
  std::vector<unsigned> sizes = std::vector<unsigned>(4096);
  std::vector<int> slots = std::vector<int>(4096);
  Churn() {
    std::mt19937 rng(99);
    std::uniform_int_distribution<unsigned> size(16, 2048);
    std::uniform_int_distribution<int> slot(0, kLive - 1);
    for (unsigned& s : sizes) s = size(rng);
    for (int& s : slots) s = slot(rng);
  }
};

}  // namespace heapmix

// The engine heap beside the plain walk of heap_reference.h: where their block layouts part, and the
// largest free block the walk holds.
#pragma once
#include <string>
#include <vector>

#include "heap_reference.h"
#include "heap_support.h"

/// The first difference between the engine heap's blocks and the walk's, "" when they are alike.
inline std::string LayoutDifference(const heapref::RefHeap& ref) {
  const std::vector<HeaderView> real = AddressList();
  const std::vector<heapref::Block>& model = ref.Blocks();
  if (real.size() != model.size())
    return "block count " + std::to_string(real.size()) + " vs " + std::to_string(model.size());
  for (size_t i = 0; i < real.size(); ++i)
    if ((uint64_t)(uintptr_t)real[i].addr != model[i].at || real[i].size != model[i].size ||
        (real[i].used != 0) != model[i].used)
      return "block " + std::to_string(i) + " differs";
  return "";
}

/// The walk's largest free block's data size, as bkHeapFreeSpace reports the heap's.
inline int ModelLargestFree(const heapref::RefHeap& ref) {
  uint32_t largest = 0;
  for (const heapref::Block& b : ref.Blocks())
    if (!b.used && b.size > largest) largest = b.size;
  return largest ? (int)(largest - heapref::RefHeap::kHeader) : 0;
}

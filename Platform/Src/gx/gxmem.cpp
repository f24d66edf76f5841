// Addresses in the command stream and the check that memory the processor reads or writes exists.
// The processor reads memory whose address came from a display list or a register; a malformed list
// must be refused rather than crash, so every range is checked against the process's mappings.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "sdk/gxhost.h"

namespace {

const u32 kHandle32 = 0xF0000000u;
const u32 kHandle24 = 0xF00000u;
const u32 kMaxHandles = 0x100000u;

struct Handles {
  std::mutex lock;
  std::vector<uintptr_t> ptrs;
  std::unordered_map<uintptr_t, u32> index;
};
Handles& H() {
  static Handles* h = new Handles();
  return *h;
}

u32 HandleOf(uintptr_t p) {
  Handles& h = H();
  std::lock_guard<std::mutex> g(h.lock);
  auto it = h.index.find(p);
  if (it != h.index.end()) return it->second;
  // A million distinct host buffers is far beyond what any test or tool draws with; past that the
  // address travels as 0 and nothing is read from it.
  if (h.ptrs.size() >= kMaxHandles) return kMaxHandles;
  u32 n = (u32)h.ptrs.size();
  h.ptrs.push_back(p);
  h.index[p] = n;
  return n;
}

u8* PtrOfHandle(u32 n) {
  Handles& h = H();
  std::lock_guard<std::mutex> g(h.lock);
  if (n >= h.ptrs.size()) return nullptr;
  return (u8*)h.ptrs[n];
}

struct Range {
  uintptr_t lo, hi;
  bool write;
};

struct Maps {
  std::mutex lock;
  std::vector<Range> ranges;  // sorted, from /proc/self/maps
  size_t last = 0;
};
Maps& M() {
  static Maps* m = new Maps();
  return *m;
}

void ReloadMaps(Maps& m) {
  m.ranges.clear();
  FILE* f = fopen("/proc/self/maps", "r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    unsigned long lo, hi;
    char perms[8] = {};
    if (sscanf(line, "%lx-%lx %7s", &lo, &hi, perms) != 3) continue;
    if (perms[0] != 'r') continue;
    Range r{(uintptr_t)lo, (uintptr_t)hi, perms[1] == 'w'};
    // Adjacent mappings with the same rights read as one range.
    if (!m.ranges.empty() && m.ranges.back().hi == r.lo && m.ranges.back().write == r.write) {
      m.ranges.back().hi = r.hi;
    } else {
      m.ranges.push_back(r);
    }
  }
  fclose(f);
  m.last = 0;
}

bool Within(const Maps& m, uintptr_t lo, uintptr_t hi, bool write, size_t* at) {
  auto it = std::upper_bound(m.ranges.begin(), m.ranges.end(), lo,
                             [](uintptr_t v, const Range& r) { return v < r.lo; });
  if (it == m.ranges.begin()) return false;
  --it;
  if (hi > it->hi || lo < it->lo) return false;
  if (write && !it->write) return false;
  *at = (size_t)(it - m.ranges.begin());
  return true;
}

int Check(const void* p, size_t n, bool write) {
  if (!p) return 0;
  uintptr_t lo = (uintptr_t)p;
  uintptr_t hi = lo + n;
  if (hi < lo) return 0;
  Maps& m = M();
  std::lock_guard<std::mutex> g(m.lock);
  if (m.last < m.ranges.size()) {
    const Range& r = m.ranges[m.last];
    if (lo >= r.lo && hi <= r.hi && (!write || r.write)) return 1;
  }
  size_t at;
  if (Within(m, lo, hi, write, &at)) {
    m.last = at;
    return 1;
  }
  // The mappings change as memory is mapped; look again before refusing.
  ReloadMaps(m);
  if (Within(m, lo, hi, write, &at)) {
    m.last = at;
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" {

u32 PLGXEncodeAddress32(const void* p) {
  uintptr_t a = (uintptr_t)p;
  if (a == 0) return 0;
  if (a < kHandle32) return (u32)a;
  u32 n = HandleOf(a);
  return n < kMaxHandles ? kHandle32 + n : 0;
}

u32 PLGXEncodeAddress24(const void* p) {
  uintptr_t a = (uintptr_t)p;
  if (a == 0) return 0;
  if (a < ((uintptr_t)kHandle24 << 5) && (a & 31) == 0) return (u32)(a >> 5);
  u32 n = HandleOf(a);
  return n < kMaxHandles ? kHandle24 + n : 0;
}

u8* PLGXResolveAddress32(u32 v) {
  if (v == 0) return nullptr;
  if (v >= kHandle32) return PtrOfHandle(v - kHandle32);
  return (u8*)(uintptr_t)v;
}

u8* PLGXResolveAddress24(u32 v) {
  v &= 0xFFFFFFu;
  if (v == 0) return nullptr;
  if (v >= kHandle24) return PtrOfHandle(v - kHandle24);
  return (u8*)((uintptr_t)v << 5);
}

int PLGXReadable(const void* p, size_t n) { return Check(p, n, false); }
int PLGXWritable(const void* p, size_t n) { return Check(p, n, true); }

}  // extern "C"

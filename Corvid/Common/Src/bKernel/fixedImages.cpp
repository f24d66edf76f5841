// The record of the images fixed up in this run: what lets a loader meet an image it has swapped and
// pointed into before (a resource of an in-memory package made again, a package inside another
// package opened again) without swapping it back. Nothing a file holds can put an image here: only
// the loaders do, after they have checked and fixed it up.
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/resource.h"

namespace {

struct FixedImage {
  u32 start;
  u32 size;
  const void* kind;  // what fixed it up
};

// Sorted by start. A fixed table: the record takes nothing from the heap, and no heap restart can
// leave it pointing at a block that has gone.
const u32 kCapacity = 8192;
FixedImage gImages[kCapacity];
u32 gCount = 0;

u32 Addr(const void* p) { return (u32)(uintptr_t)p; }

// The first record whose start is not below start.
u32 LowerBound(u32 start) {
  u32 low = 0, high = gCount;
  while (low < high) {
    const u32 mid = (low + high) / 2;
    if (gImages[mid].start < start)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

}  // namespace

int bkNoteImageFixedUp(const void* image, unsigned int size, const void* kind) {
  if (!image) return 0;
  const u32 start = Addr(image);
  const u32 at = LowerBound(start);
  if (at < gCount && gImages[at].start == start) {
    gImages[at].size = size;
    gImages[at].kind = kind;
    return 1;
  }
  if (gCount == kCapacity) {
    bkPrintf("bkNoteImageFixedUp: %u images recorded already: the image at %p is not\n", kCapacity, image);
    return 0;
  }
  memmove(gImages + at + 1, gImages + at, (gCount - at) * sizeof(FixedImage));
  gImages[at] = {start, size, kind};
  ++gCount;
  return 1;
}

static const FixedImage* Find(const void* image, unsigned int size) {
  if (!image || !gCount) return nullptr;
  const u32 at = LowerBound(Addr(image));
  return at < gCount && gImages[at].start == Addr(image) && gImages[at].size == size ? &gImages[at] : nullptr;
}

int bkImageFixedUp(const void* image, unsigned int size) { return Find(image, size) != nullptr; }

const void* bkImageFixedUpKind(const void* image, unsigned int size) {
  const FixedImage* f = Find(image, size);
  return f ? f->kind : nullptr;
}

unsigned int bkNoofFixedUpImagesIn(const void* start, unsigned long long size) {
  if (!start || !gCount) return 0;
  const unsigned long long end = (unsigned long long)Addr(start) + size;
  u32 last = LowerBound(Addr(start));
  const u32 first = last;
  while (last < gCount && gImages[last].start < end) ++last;
  return last - first;
}

void bkForgetFixedUpImages(const void* start, unsigned long long size) {
  if (!start || !gCount) return;
  const unsigned long long end = (unsigned long long)Addr(start) + size;
  const u32 first = LowerBound(Addr(start));
  u32 last = first;
  while (last < gCount && gImages[last].start < end) ++last;
  memmove(gImages + first, gImages + last, (gCount - last) * sizeof(FixedImage));
  gCount -= last - first;
}

void bkForgetAllFixedUpImages() { gCount = 0; }

unsigned int bkNoofFixedUpImages() { return gCount; }

// Sortable data arrays: creation in one heap block, the stable bottom-up merge sort and the in-place
// quicksort.
#include "bMaths/dataArray.h"

#include <stdint.h>

#include "bKernel/bTypes.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"

#define BDATAARRAY_ALIGN 64
#define BDATAARRAY_ALLOC_FLAGS (BALLOCFLAG_MALLOC | EBMODULEID_MATHS)

// --- Creation ---

// One block: the header, padding up to the first 64-byte boundary, the elements, then the scratch area.
template <typename TArray, typename TElement>
static TArray* bmDataArrayCreateBlock(int maxElements, int flags) {
  if (maxElements < 0) {
    bkPrintf("bmDataArrayCreate: negative element count %d\n", maxElements);
    return nullptr;
  }
  const uint64_t areas = (flags & BDATAARRAY_NOTEMP) ? 1 : 2;
  const uint64_t size = sizeof(TArray) + (BDATAARRAY_ALIGN - 1) + areas * (uint64_t)maxElements * sizeof(TElement);
  if (size > 0xFFFFFFFFu) {
    bkPrintf("bmDataArrayCreate: %d elements do not fit in one block\n", maxElements);
    return nullptr;
  }
  u8* block = (u8*)bkHeapAlloc((unsigned int)size, "File", 0, BDATAARRAY_ALLOC_FLAGS);
  if (!block) return nullptr;
  TArray* data = (TArray*)block;
  const uintptr_t first = ((uintptr_t)(block + sizeof(TArray)) + (BDATAARRAY_ALIGN - 1)) & ~(uintptr_t)(BDATAARRAY_ALIGN - 1);
  data->array = (TElement*)first;
  data->tempArray = (flags & BDATAARRAY_NOTEMP) ? nullptr : data->array + maxElements;
  data->maxElements = maxElements;
  data->noofElements = 0;
  data->flags = flags;
  return data;
}

TBDataArray* bmDataArrayCreate(int maxElements, int flags) {
  return bmDataArrayCreateBlock<TBDataArray, TBDataElement>(maxElements, flags);
}

TBDataArrayWide* bmDataArrayCreateWide(int maxElements, int flags) {
  return bmDataArrayCreateBlock<TBDataArrayWide, TBDataElementWide>(maxElements, flags);
}

// --- Stable merge sort ---

// Whether a belongs after b: only then does the merge take the second run's head first, so equal
// keys keep their order.
static inline bool bmAfter(const TBDataElement& a, const TBDataElement& b) { return a.value > b.value; }

static inline bool bmAfter(const TBDataElementWide& a, const TBDataElementWide& b) {
  return a.priority > b.priority || (a.priority == b.priority && a.value > b.value);
}

template <typename TElement>
static void bmMergeRuns(TElement* dest, const TElement* src, long start, long mid, long end) {
  long i = start, j = mid, k = start;
  while (i < mid || j < end) {
    if (i < mid && (j >= end || !bmAfter(src[i], src[j])))
      dest[k++] = src[i++];
    else
      dest[k++] = src[j++];
  }
}

// Without a scratch area: an in-place insertion sort, slow for long arrays but stable like the merge.
template <typename TElement>
static void bmInsertionSort(TElement* a, long n) {
  for (long i = 1; i < n; i++) {
    const TElement e = a[i];
    long j = i;
    for (; j > 0 && bmAfter(a[j - 1], e); j--) a[j] = a[j - 1];
    a[j] = e;
  }
}

template <typename TArray>
static void bmSortMerge(TArray* data) {
  const long n = data->noofElements;
  if (n <= 1) return;
  if (!data->tempArray) {
    bmInsertionSort(data->array, n);
    return;
  }
  auto* src = data->array;
  auto* dst = data->tempArray;
  for (long width = 1; width < n; width *= 2) {
    for (long start = 0; start < n; start += 2 * width) {
      const long mid = start + width < n ? start + width : n;
      const long end = start + 2 * width < n ? start + 2 * width : n;
      bmMergeRuns(dst, src, start, mid, end);
    }
    auto* t = src;
    src = dst;
    dst = t;
  }
  // After an odd number of passes the sorted elements lie in what was the scratch area.
  if (src != data->array) {
    data->tempArray = data->array;
    data->array = src;
  }
}

void bDataArraySortMerge(TBDataArray* data) { bmSortMerge(data); }

void bDataArraySortMerge(TBDataArrayWide* data) { bmSortMerge(data); }

// --- In-place quicksort ---

static inline void bmSwap(TBDataElement* a, TBDataElement* b) {
  const TBDataElement t = *a;
  *a = *b;
  *b = t;
}

static inline bool bmDiffers(float v, float p) { return v < p || v > p; }

// One partition of a[0..n-1] (n >= 2) about p: on return a[0..*leftCount-1] and a[*rightStart..n-1] are
// the parts still to sort; what lies between is in its final place.
static void bmPartitionOnce(TBDataElement* a, long n, float p, long* leftCount, long* rightStart) {
  long L = 0, R = n - 1;
  for (;;) {
    // The scans stop at the range's ends, so a pivot value outside the range's values stays safe.
    while (L < n - 1 && a[L].value < p) L++;
    while (R > 0 && a[R].value > p) R--;
    if (L >= R) break;
    if (a[L].value > a[R].value) {
      bmSwap(&a[L], &a[R]);
      continue;
    }
    // Both ends hold the pivot value: find an element between them that does not and move it to its side.
    long k = L + 1;
    while (k < R && !bmDiffers(a[k].value, p)) k++;
    if (k == R) {
      // L..R is a run of pivot values, already in its final place.
      *leftCount = L;
      *rightStart = R + 1;
      return;
    }
    if (a[k].value > p)
      bmSwap(&a[k], &a[R]);
    else
      bmSwap(&a[k], &a[L]);
  }
  if (L == R) {
    // The scans met on one element: it ends the left part, starts the right part, or (equal to the
    // pivot) stays where it is.
    *leftCount = a[L].value < p ? L + 1 : L;
    *rightStart = a[L].value > p ? L : L + 1;
  } else {
    *leftCount = R + 1;
    *rightStart = L;
  }
}

// Recurses into the smaller part only and loops on the larger, so the depth stays below log2(n) even
// for ordered input (where each partition splits off a single element).
static void bmQuickSort(TBDataElement* a, long n, float p) {
  while (n >= 2) {
    long leftCount, rightStart;
    bmPartitionOnce(a, n, p, &leftCount, &rightStart);
    const long rightCount = n - rightStart;
    if (leftCount <= rightCount) {
      if (leftCount >= 2) bmQuickSort(a, leftCount, a[0].value);
      a += rightStart;
      n = rightCount;
    } else {
      if (rightCount >= 2) bmQuickSort(a + rightStart, rightCount, a[rightStart].value);
      n = leftCount;
    }
    // Every part after the first partition takes its own first value as its pivot.
    if (n >= 2) p = a[0].value;
  }
}

void bDataArrayPartition(TBDataElement* firstIn, TBDataElement* lastIn, float partition) {
  if (!firstIn || !lastIn || lastIn <= firstIn) return;
  bmQuickSort(firstIn, lastIn - firstIn + 1, partition);
}

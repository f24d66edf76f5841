// Sortable arrays of keyed records: a stable bottom-up merge sort (with a scratch area) and an in-place
// quicksort. An array's header and element areas are one heap block: the elements start at the first
// 64-byte boundary after the header and the scratch area follows them. The owner fills elements 0 to
// noofElements - 1 directly, keeps noofElements (at most maxElements) and frees the whole array with
// bkHeapFree; there is no destroy function.
#pragma once
#include "bKernel/bPtr32.h"

/// A 32-bit slot for the caller's payload.
union UBContext32 {
  int i;
  unsigned int ui;
  short s[2];
  unsigned short us[2];
  float f;
  char c[4];
  unsigned char uc[4];
  TBPtr32<void> ptr;
};
static_assert(sizeof(UBContext32) == 4, "a context is one 32-bit word");

struct TBDataElement {
  float value;  // the sort key
  UBContext32 context;
};

struct TBDataElementWide {
  float value;   // the second key
  int priority;  // the first key
  UBContext32 context;
  UBContext32 context2;
};

/// flags bit 0: created without a scratch area (sort with bDataArrayPartition).
#define BDATAARRAY_NOTEMP 1

struct TBDataArray {
  TBDataElement* array;
  TBDataElement* tempArray;  // scratch of maxElements elements, or NULL
  int maxElements;
  int noofElements;
  int flags;
};

struct TBDataArrayWide {
  TBDataElementWide* array;
  TBDataElementWide* tempArray;
  int maxElements;
  int noofElements;
  int flags;
};

/// A new array with room for maxElements elements and, unless flags bit 0 is set, a scratch area of the
/// same length; noofElements = 0. NULL when the heap cannot give the block (or maxElements is negative).
TBDataArray* bmDataArrayCreate(int maxElements, int flags);
/// The same with wide elements.
TBDataArrayWide* bmDataArrayCreateWide(int maxElements, int flags);

/// Sorts elements 0 to noofElements - 1 by ascending value, stable. Afterwards array may point at what
/// was the scratch area (the two pointers are exchanged after an odd number of passes). An array without
/// a scratch area is sorted in place, still stable, by insertion (slow for long arrays).
void bDataArraySortMerge(TBDataArray* data);
/// Sorts by ascending priority (signed), then ascending value, stable; as the narrow form otherwise.
void bDataArraySortMerge(TBDataArrayWide* data);
/// Sorts firstIn..lastIn (both included) by ascending value in place, not stable; partition is the first
/// pivot value (callers pass firstIn's value). Recursion goes to the smaller part only, so the depth
/// stays below log2 of the length whatever the order of the input.
void bDataArrayPartition(TBDataElement* firstIn, TBDataElement* lastIn, float partition);

// A validation handle: one number from a global counter, taken afresh whenever an object's content
// changes (a resource client loading or unloading, render parameters changing), so that anything
// holding a copy of the old number knows that what it cached from the object is stale.
#pragma once

struct TFValidationHandle {
  unsigned int handle;

  /// The next number to hand out: read, then incremented.
  static unsigned int lastHandle;

  /// Takes a fresh number from the counter.
  void Refresh() { handle = lastHandle++; }
};
static_assert(sizeof(TFValidationHandle) == 4, "a validation handle is one word");

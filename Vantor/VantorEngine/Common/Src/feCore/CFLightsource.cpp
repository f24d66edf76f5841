// Light sources of the lighting contexts.
#include "feCore/CFLightsource.h"

// Counts references to a light and links it into a context's ring; it starts as a ring of one, so
// fUnlink works on an unlisted light and a bare light can head an empty list.
CFLightsource::CFLightsource()
    : _TBLightsource(), refCount(1), contextNext(this), contextPrev(this), contextrPtr(nullptr) {
  type = 0;
  next = prev = nullptr;
  lightFlags.allFlags = 0;
}

CFLightsource::~CFLightsource() {
  // Null from construction, so list heads skip the back end.
  if (next) baDeleteLight(this);
  fUnlink();
}

void CFLightsource::Update(float) {}

int CFLightsource::Release() {
  if (refCount == 1) {
    delete this;
    return 0;
  }
  return (int)--refCount;
}

void CFLightsource::fUnlink() {
  contextPrev->contextNext = contextNext;
  contextNext->contextPrev = contextPrev;
  contextNext = contextPrev = this;
}

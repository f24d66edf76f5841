// The ARAM request queue. A transfer is done by the emulated interrupt that ends it: at once when
// it is posted, or, while a test holds completions back, when they are let go. Held transfers are
// finished high priority first, each queue in the order posted.
#include <string.h>

#include <deque>

#include "../ax/axInternal.h"
#include "host/plsound.h"
#include "sdk/ar.h"
#include "sdk/os.h"

namespace {

struct ARQState {
  bool initialized = false;
  bool hold = false;
  std::deque<ARQRequest*> queue[2];  // low, high
};

ARQState& Q() {
  static ARQState* s = new ARQState();
  return *s;
}

// Copies one transfer and calls its callback, with interrupts disabled as at interrupt level.
void Finish(ARQRequest* r) {
  u8* aram = PLARHostAddress(r->type == ARQ_TYPE_MRAM_TO_ARAM ? r->dest : r->source, r->length);
  u8* main = (u8*)(uintptr_t)(r->type == ARQ_TYPE_MRAM_TO_ARAM ? r->source : r->dest);
  if (aram && main && r->length) {
    if (r->type == ARQ_TYPE_MRAM_TO_ARAM)
      memmove(aram, main, r->length);
    else
      memmove(main, aram, r->length);
  }
  PLSoundLogAdd("ARQComplete(%u, %u, 0x%x, 0x%x, %u)", r->type, r->priority, r->source, r->dest, r->length);
  BOOL level = OSDisableInterrupts();
  if (r->callback) r->callback(r);
  OSRestoreInterrupts(level);
}

void Drain(ARQState& q) {
  for (;;) {
    ARQRequest* r = nullptr;
    {
      BOOL level = OSDisableInterrupts();
      for (int p = 1; p >= 0 && !r; --p)
        if (!q.queue[p].empty()) {
          r = q.queue[p].front();
          q.queue[p].pop_front();
        }
      OSRestoreInterrupts(level);
    }
    if (!r) return;
    Finish(r);
  }
}

}  // namespace

void PLARQReset(void) {
  ARQState& q = Q();
  q.initialized = false;
  q.hold = false;
  q.queue[0].clear();
  q.queue[1].clear();
}

extern "C" {

void ARQInit(void) {
  PLSoundLogAdd("ARQInit()");
  Q().initialized = true;
}

void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, u32 source, u32 dest, u32 length,
                    ARQCallback callback) {
  PLSoundLogAdd("ARQPostRequest(%u, %u, %u, 0x%x, 0x%x, %u)", owner, type, priority, source, dest, length);
  if (!request) return;
  const u32 aramAddress = type == ARQ_TYPE_MRAM_TO_ARAM ? dest : source;
  if ((type != ARQ_TYPE_MRAM_TO_ARAM && type != ARQ_TYPE_ARAM_TO_MRAM) || !PLARHostAddress(aramAddress, length)) {
    OSReport("ARQPostRequest: transfer of %u bytes at ARAM 0x%x (type %u) is outside auxiliary RAM; refused\n", length,
             aramAddress, type);
    return;
  }
  request->next = nullptr;
  request->owner = owner;
  request->type = type;
  request->priority = priority ? ARQ_PRIORITY_HIGH : ARQ_PRIORITY_LOW;
  request->source = source;
  request->dest = dest;
  request->length = length;
  request->callback = callback;
  ARQState& q = Q();
  BOOL level = OSDisableInterrupts();
  q.queue[request->priority].push_back(request);
  const bool hold = q.hold;
  OSRestoreInterrupts(level);
  if (!hold) Drain(q);
}

void PLARQHoldCompletions(int hold) {
  Q().hold = hold != 0;
  if (!hold) Drain(Q());
}

u32 PLARQPending(void) {
  BOOL level = OSDisableInterrupts();
  const u32 n = (u32)(Q().queue[0].size() + Q().queue[1].size());
  OSRestoreInterrupts(level);
  return n;
}

void PLARQCompleteAll(void) { Drain(Q()); }

}  // extern "C"

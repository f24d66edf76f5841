// Auxiliary RAM and its request queue. ARAM is a block of the host (16 MB; tests may make it
// smaller before ARInit) addressed by byte offsets from 0; ARInit hands out its whole area from
// ARGetBaseAddress on. ARQ copies between main RAM (32-bit addresses, PL_ADDR32) and ARAM at two
// priorities; the emulated interrupt that ends a transfer calls its callback. Transfers are
// finished in order, the high-priority ones first, each queue first in first out; tests may hold
// the completions back (host/plsound.h).
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Starts ARAM (later calls do nothing); stack and numEntries are an allocation stack for ARAlloc.
/// Returns the base address.
u32 ARInit(u32* stack, u32 numEntries);
BOOL ARCheckInit(void);
u32 ARGetBaseAddress(void);
/// The bytes of ARAM from address 0.
u32 ARGetSize(void);
/// Takes length bytes from the bottom of the free area; 0 when they are not there.
u32 ARAlloc(u32 length);

#define ARQ_TYPE_MRAM_TO_ARAM 0
#define ARQ_TYPE_ARAM_TO_MRAM 1
#define ARQ_PRIORITY_LOW 0
#define ARQ_PRIORITY_HIGH 1

typedef struct ARQRequest ARQRequest;
typedef void (*ARQCallback)(ARQRequest* request);

struct ARQRequest {
  ARQRequest* next;
  u32 owner;
  u32 type;
  u32 priority;
  u32 source;  // main RAM or ARAM address, by type
  u32 dest;
  u32 length;
  ARQCallback callback;
};

void ARQInit(void);
/// Queues a transfer of length bytes. A transfer outside ARAM is refused with a report and never
/// completes.
void ARQPostRequest(ARQRequest* request, u32 owner, u32 type, u32 priority, u32 source, u32 dest, u32 length,
                    ARQCallback callback);

#ifdef __cplusplus
}
#endif

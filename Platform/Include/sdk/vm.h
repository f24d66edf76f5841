// Virtual memory paged over auxiliary RAM. On this host the calls are recorded (host/plsound.h)
// and the mapped range is not backed.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VMLogStatsCallback)(u32 virtualAddress, u32 physicalAddress, u32 pageNumber, u32 pageMissLatency,
                                   BOOL pageSwapped);

/// Takes aramSize bytes of ARAM from aramBase for paging through mainRamSwapSize bytes of main RAM.
void VMInit(u32 mainRamSwapSize, u32 aramBase, u32 aramSize);
BOOL VMAlloc(u32 virtualAddress, u32 size);
void VMSetLogStatsCallback(VMLogStatsCallback callback);

#ifdef __cplusplus
}
#endif

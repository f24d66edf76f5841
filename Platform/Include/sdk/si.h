// Serial interface: what device sits in each controller port.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SI_MAX_CHAN 4

// Error answers of a probe.
#define SI_ERROR_NO_RESPONSE 0x0008u
#define SI_ERROR_UNKNOWN 0x0040u
#define SI_ERROR_BUSY 0x0080u

// Device answers of a probe.
#define SI_GC_CONTROLLER 0x09000000u
#define SI_GC_RECEIVER 0x88000000u
#define SI_GC_WAVEBIRD 0x8B100000u
#define SI_GBA 0x00040000u
#define SI_N64_CONTROLLER 0x05000000u
#define SI_N64_MIC 0x00010000u
#define SI_N64_KEYBOARD 0x00020000u
#define SI_N64_MOUSE 0x02000000u

/// The device in port chan (SI_GC_..., SI_N64_..., SI_GBA), or an error answer: no response when
/// the port is empty, unknown for a device of no known kind. SI_ERROR_NO_RESPONSE for a port
/// outside 0..3.
u32 SIProbe(s32 chan);

#ifdef __cplusplus
}
#endif

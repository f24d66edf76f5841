// Auxiliary RAM: a host block at a fixed address below 2 GB, addressed from 0 by byte offsets.
#include <string.h>

#include "../ax/axInternal.h"
#include "host/plhost.h"
#include "host/plsound.h"
#include "sdk/ar.h"
#include "sdk/os.h"

namespace {

const uintptr_t kARAMHostAddress = 0x5E000000u;
const u32 kARAMMaxSize = 16u * 1024u * 1024u;

u8* gMemory = nullptr;
u32 gSize = kARAMMaxSize;
bool gInitialized = false;
u32 gAllocAt = 0;
u32* gStack = nullptr;
u32 gStackEntries = 0, gStackUsed = 0;

}  // namespace

u8* PLARMemory(u32* size) {
  if (size) *size = gInitialized ? gSize : 0;
  return gInitialized ? gMemory : nullptr;
}

void PLARReset(void) {
  // The block stays reserved for the next ARInit, and is cleared to its full size whatever gSize
  // was.
  if (gMemory) memset(gMemory, 0, kARAMMaxSize);
  gInitialized = false;
  gSize = kARAMMaxSize;
  gAllocAt = 0;
  gStack = nullptr;
  gStackEntries = gStackUsed = 0;
}

extern "C" {

u32 ARInit(u32* stack, u32 numEntries) {
  PLSoundLogAdd("ARInit(%u)", numEntries);
  if (gInitialized) return 0;
  if (!gMemory) gMemory = (u8*)PLReserveFixed(kARAMHostAddress, kARAMMaxSize, "auxiliary RAM");
  gInitialized = true;
  gAllocAt = 0;
  gStack = stack;
  gStackEntries = numEntries;
  gStackUsed = 0;
  return 0;
}

BOOL ARCheckInit(void) { return gInitialized; }
u32 ARGetBaseAddress(void) { return 0; }
u32 ARGetSize(void) { return gSize; }

u32 ARAlloc(u32 length) {
  PLSoundLogAdd("ARAlloc(%u)", length);
  // gAllocAt never passes gSize, so the subtraction cannot wrap, whereas adding length to gAllocAt
  // could.
  if (!gInitialized || length > gSize - gAllocAt) return 0;
  const u32 at = gAllocAt;
  gAllocAt += length;
  // A full or absent stack does not fail the allocation; the length just goes unrecorded.
  if (gStack && gStackUsed < gStackEntries) gStack[gStackUsed++] = length;
  return at;
}

// Takes effect only before ARInit, so the size cannot change under blocks already handed out.
void PLARSetSize(u32 bytes) {
  if (gInitialized) return;
  gSize = bytes == 0 || bytes > kARAMMaxSize ? kARAMMaxSize : bytes;
}

u8* PLARHostAddress(u32 address, u32 length) {
  // With 0x1000000 bytes, address 0xFFFFF0 leaves 0x10, so a length of 0x20 gives null. An address
  // equal to the size passes only with length 0.
  if (!gInitialized || address > gSize || length > gSize - address) return nullptr;
  return gMemory + address;
}

}  // extern "C"

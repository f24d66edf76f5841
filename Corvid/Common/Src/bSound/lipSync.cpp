// Lip-sync records: loading one or an array, deletion, and the values at a speech time.
#include "bSound/lipSync.h"

#include <math.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"

const float bLipSyncDefaultFrequencies[3] = {0.32f, 0.0092f, 0.0376f};

namespace {

const char kArrayName[] = "__lipsyncarray__";
const float kPi = 3.14159274f;

u32 ArrayCRC() { return bkStringCRC(kArrayName, 0); }

// Swaps a record from the file's byte order; what a run sets (links, marks) is dropped, whatever the
// file holds there. Called once per image: an image met again is known from the record of fixed images.
void SwapRecord(_TBLipSync* r) {
  bkSwapResourceInfo(&r->resInfo);
  r->noofSamples = bkBigEndian32(r->noofSamples);
  r->flags = bkBigEndian32(r->flags) & ~(u32)(BLIPSYNCFLAG_DELETED | BLIPSYNCFLAG_ARRAY);
  for (u16& p : r->pseudoFreqs) p = bkBigEndian16(p);
}

void SetDefaultFrequencies(_TBLipSync* r) {
  for (int i = 0; i < 3; ++i) r->pseudoFreqs[i] = (u16)(bLipSyncDefaultFrequencies[i] * 4096.0f);
}

// Bytes of data a recorded record needs after its 48 bytes.
u64 DataBytes(const _TBLipSync* r) {
  if (r->flags & BLIPSYNCFLAG_SYNTHESISED) return 0;
  u64 n = r->noofSamples;
  if (r->flags & BLIPSYNCFLAG_FREQUENCY) n += (u64)r->noofSamples * ((r->flags & BLIPSYNCFLAG_BANDS) ? 9 : 1);
  return n;
}

void* FixupRecord(unsigned char* image, int size, void* context) {
  const u32 crc = *(const u32*)context;
  if (size < (int)sizeof(_TBLipSync) || ((uintptr_t)image & 3)) {
    bkPrintf("Lip sync 0x%08x refused: %d bytes cannot hold its record\n", crc, size);
    return nullptr;
  }
  _TBLipSync* r = (_TBLipSync*)image;
  // A record this run made from this image before (an in-memory package whose resources are made
  // again) is in host order already; bkLoadFixedUpFile refuses an image made as another kind.
  if (!bkImageFixedUp(image, (unsigned int)size)) SwapRecord(r);
  const u64 need = DataBytes(r);
  if (need > (u64)size - sizeof(_TBLipSync)) {
    bkPrintf("Lip sync 0x%08x refused: %d bytes hold less than its %u entries\n", crc, size, r->noofSamples);
    return nullptr;
  }
  SetDefaultFrequencies(r);
  return r;
}

// The terminator of the array that holds the record, or NULL.
_TBLipSync* TerminatorOf(_TBLipSync* r) {
  const u32 end = ArrayCRC();
  for (; r->resInfo.crc != end; ++r)
    if (!(r->flags & BLIPSYNCFLAG_ARRAY)) return nullptr;
  return r;
}

}  // namespace

_TBLipSync* bLoadLipSyncByCRC(_TBPackageIndex* index, u32 crc) {
  return (_TBLipSync*)bkLoadFixedUpFile(index, crc, FixupRecord, &crc);
}

int bLoadLipSyncArray(_TBPackageIndex* index) {
  int size = 0;
  u8* file = bkLoadFileByCRC(index, ArrayCRC(), nullptr, &size, nullptr, 0);
  if (!file) return 0;
  const bool own = !index->id.loaded;
  _TBLipSync* records = (_TBLipSync*)file;
  const int slots = ((uintptr_t)file & 3) ? 0 : size / (int)sizeof(_TBLipSync);
  // An array of an in-memory package met again is in host order: only the record of the images
  // fixed up in this run says so, never the file's bytes. An image made as another kind is refused.
  const void* kind = own ? nullptr : bkImageFixedUpKind(file, (unsigned int)size);
  if (kind && kind != kArrayName) {
    bkPrintf("Lip-sync array of %s refused: its image was made as another kind of resource already\n",
             index->pakFilename);
    return 0;
  }
  const bool swapped = kind != nullptr;
  // The terminator must come before the end; nothing is swapped or registered before it is found.
  int count = -1;
  for (int i = 0; i < slots && count < 0; ++i) {
    const u32 stored = records[i].resInfo.crc;
    const u32 crc = swapped ? stored : bkBigEndian32(stored);
    if (crc == ArrayCRC()) count = i;
  }
  if (count < 0) {
    bkPrintf("Lip-sync array of %s refused: no terminator in its %d bytes\n", index->pakFilename, size);
    if (own) bkHeapFree(file);
    return 0;
  }
  if (!swapped) {
    if (!own && !bkNoteImageFixedUp(file, (unsigned int)size, kArrayName)) {
      bkPrintf("Lip-sync array of %s refused: no room to record it as fixed up\n", index->pakFilename);
      return 0;
    }
    for (int i = 0; i <= count; ++i) SwapRecord(&records[i]);
  }
  for (int i = 0; i < count; ++i) {
    _TBLipSync* r = &records[i];
    SetDefaultFrequencies(r);
    r->flags = (r->flags & ~(u32)BLIPSYNCFLAG_DELETED) | BLIPSYNCFLAG_ARRAY;
    bAddGlobalResource(&r->resInfo, index, EBRESTYPE_LIPSYNC, r->resInfo.groupId);
  }
  _TBLipSync* end = &records[count];
  end->resInfo.pContext = file;
  end->resInfo.packageId = index->id;
  end->resInfo.type = EBRESTYPE_LIPSYNC;
  if (count == 0 && own) bkHeapFree(file);
  return count;
}

void bDeleteLipSync(_TBLipSync* r) {
  if (!r) return;
  if (!(r->flags & BLIPSYNCFLAG_ARRAY)) {
    if (!r->resInfo.packageId.loaded) bkHeapFree(r);
    return;
  }
  r->flags |= BLIPSYNCFLAG_DELETED;
  _TBLipSync* end = TerminatorOf(r);
  if (!end || end->resInfo.packageId.loaded) return;
  _TBLipSync* first = (_TBLipSync*)end->resInfo.pContext.get();
  for (_TBLipSync* p = first; p != end; ++p)
    if (!(p->flags & BLIPSYNCFLAG_DELETED)) return;
  bkHeapFree(first);
}

int bsGetLipSyncData(_TBLipSync* r, float time1024, int* vol, int* freq, int* levels) {
  const float at = time1024 * 60.0f / 1024.0f;
  const u32 i = at > 0.0f ? (at < 4294967040.0f ? (u32)at : 0xFFFFFFFFu) : 0;
  const bool inside = i < r->noofSamples;
  if (levels) memset(levels, 0, 8 * sizeof(int));
  if (r->flags & BLIPSYNCFLAG_SYNTHESISED) {
    if (vol) {
      *vol = 0;
      if (inside) {
        float s = 0.0f;
        for (u16 p : r->pseudoFreqs) {
          const float x = (float)p * time1024 * (1.0f / 4194304.0f);
          const float f = x - floorf(x);
          s += sinf(f * 180.0f / kPi);
        }
        const float level = fabsf(s * 0.25f * ((float)r->averageVolume * 0.05f + 64.0f));
        *vol = level > 255.0f ? 255 : (int)level;
      }
    }
    if (freq) *freq = -1;
    return inside ? 1 : 0;
  }
  // Array records carry no data: they are silent (level 0, no frequency, zero bands).
  if (r->flags & BLIPSYNCFLAG_ARRAY) {
    if (vol) *vol = 0;
    if (freq) *freq = -1;
    return inside ? 1 : 0;
  }
  const u8* data = (const u8*)(r + 1);
  const bool hasFreq = (r->flags & BLIPSYNCFLAG_FREQUENCY) != 0;
  const bool hasBands = hasFreq && (r->flags & BLIPSYNCFLAG_BANDS);
  const u8* entry = data && inside && hasFreq ? data + r->noofSamples + (u64)i * (hasBands ? 9 : 1) : nullptr;
  if (vol) *vol = data && inside ? data[i] : 0;
  if (freq) *freq = hasFreq ? (entry ? 43 * entry[0] : 0) : -1;
  if (levels && hasBands && entry)
    for (int b = 0; b < 8; ++b) levels[b] = entry[1 + b];
  return inside ? 1 : 0;
}

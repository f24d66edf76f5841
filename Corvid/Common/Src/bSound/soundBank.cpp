// Sound banks: the loader (checked, swapped and fixed up in a heap copy), deletion, and the
// patches' registration as resources of their own.
#include "bSound/soundBank.h"

#include <string.h>

#include <vector>

#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

namespace {

const unsigned short kSoundAlloc = BALLOCFLAG_MALLOC | EBMODULEID_SOUND;
// A bank's resInfo.pad: the patches still registered, and this mark once the bank was deleted.
const u32 kBankDeleted = 0x80000000u;

u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
u16 Be16(const u8* p) { return (u16)((u32)p[0] << 8 | p[1]); }

// Checks every record of a bank image against its size and swaps it to host order, offsets still
// offsets; false with a reason for the log. Every record is claimed before it is swapped, so no bytes
// of the file are swapped twice or read as two records (a value checked and then changed by the swap
// of an overlapping record would reach the fix-up unchecked).
class BankWalker {
 public:
  BankWalker(u8* image, u32 size) : image_(image), size_(size), claims_(size / 4 + 1, 0) {}

  bool Walk(const char** why) {
    _TBSoundBank* bank = (_TBSoundBank*)image_;
    Swap32(&bank->totalSize);
    for (s32* c : {&bank->numPatches, &bank->numParts, &bank->numEnvelopes}) SwapS32(c);
    for (u32 off : {32u + 16u, 32u + 20u, 32u + 24u, 32u + 28u}) Swap32((u32*)(image_ + off));
    if (bank->numPatches < 0 || bank->numParts < 0 || bank->numEnvelopes < 0) return Fail(why, "a negative count");
    if (!bank->numPatches) bank->patchList.setRaw(0);
    if (bank->numPatches && !Range(bank->patchList.raw(), (u64)bank->numPatches * sizeof(_TBSoundPatch)))
      return Fail(why, "its patch list lies outside it");
    if (bank->partList.raw() && !Range(bank->partList.raw(), (u64)bank->numParts * sizeof(_TBSoundPart)))
      return Fail(why, "its part list lies outside it");
    if (bank->envelopeList.raw() && !Range(bank->envelopeList.raw(), (u64)bank->numEnvelopes * sizeof(_TBSoundEnvelope)))
      return Fail(why, "its envelope list lies outside it");
    if (bank->nodeCoordList.raw() && !Range(bank->nodeCoordList.raw(), 0)) return Fail(why, "its node data lies outside it");
    _TBSoundPatch* patches = (_TBSoundPatch*)(image_ + bank->patchList.raw());
    if (!Claim(bank->patchList.raw(), (u64)bank->numPatches * sizeof(_TBSoundPatch))) return Shared(why);
    for (s32 i = 0; i < bank->numPatches; ++i)
      if (!Patch(&patches[i], why)) return false;
    return true;
  }

 private:
  static bool Fail(const char** why, const char* text) {
    *why = text;
    return false;
  }
  static void Swap32(void* p) {
    u32 v;
    memcpy(&v, p, 4);
    v = Be32((const u8*)&v);
    memcpy(p, &v, 4);
  }
  static void SwapS32(s32* p) { Swap32(p); }
  static void Swap16(void* p) {
    u16 v;
    memcpy(&v, p, 2);
    v = Be16((const u8*)&v);
    memcpy(p, &v, 2);
  }
  // A non-zero, aligned offset whose bytes lie inside the bank.
  bool Range(u32 off, u64 bytes) const { return off >= 64 && (off & 3) == 0 && (u64)off + bytes <= size_; }
  // Marks the words of [off, off + bytes) as one record's (the range checked already); false when any
  // of them belongs to another record.
  bool Claim(u32 off, u64 bytes) {
    for (u64 w = off / 4; w < ((u64)off + bytes + 3) / 4; ++w) {
      if (claims_[w]) return false;
      claims_[w] = 1;
    }
    return true;
  }
  static bool Shared(const char** why) { return Fail(why, "two of its records share bytes"); }

  bool Patch(_TBSoundPatch* p, const char** why) {
    p->resInfo.pad1 = 0;  // nothing in the file says it was swapped
    bkSwapResourceInfo(&p->resInfo);
    Swap16(&p->activeCount);
    Swap16(&p->isSequence);
    Swap32(&p->parts);
    SwapS32(&p->numParts);
    Swap32(&p->flags);
    Swap16(&p->polyMode);
    Swap16(&p->priority);
    if (p->numParts < 0) return Fail(why, "a patch has a negative count");
    // An empty list's offset is never checked, so it is never used either.
    if (!p->numParts) {
      p->parts.setRaw(0);
      return true;
    }
    if (p->isSequence) {
      if (p->numParts > BSMAXSEQUENCETRACKS) return Fail(why, "a sequence has more than 64 tracks");
      if (!Range(p->tracks.raw(), (u64)p->numParts * sizeof(_TBSoundTrack))) return Fail(why, "a track list lies outside it");
      if (!Claim(p->tracks.raw(), (u64)p->numParts * sizeof(_TBSoundTrack))) return Shared(why);
      _TBSoundTrack* tracks = (_TBSoundTrack*)(image_ + p->tracks.raw());
      for (s32 t = 0; t < p->numParts; ++t)
        if (!Track(&tracks[t], why)) return false;
      return true;
    }
    if (!Range(p->parts.raw(), (u64)p->numParts * sizeof(_TBSoundPart))) return Fail(why, "a part list lies outside it");
    if (!Claim(p->parts.raw(), (u64)p->numParts * sizeof(_TBSoundPart))) return Shared(why);
    _TBSoundPart* parts = (_TBSoundPart*)(image_ + p->parts.raw());
    for (s32 k = 0; k < p->numParts; ++k)
      if (!Part(&parts[k], why)) return false;
    return true;
  }

  bool Part(_TBSoundPart* part, const char** why) {
    Swap32(&part->sampleCRC);
    for (TBPtr32<_TBSoundEnvelope>* e : {&part->envelopeVolume, &part->envelopePitch, &part->envelopePan}) {
      Swap32(e);
      if (!e->raw()) continue;
      if (!Range(e->raw(), sizeof(_TBSoundEnvelope))) return Fail(why, "an envelope lies outside it");
      for (u32 seen : envelopes_)
        if (seen == e->raw()) return Fail(why, "an envelope is used twice");
      envelopes_.push_back(e->raw());
      if (!Claim(e->raw(), sizeof(_TBSoundEnvelope))) return Shared(why);
      if (!Envelope((_TBSoundEnvelope*)(image_ + e->raw()), why)) return false;
    }
    for (s16* v : {&part->masterVolume, &part->masterPitch, &part->masterPan}) Swap16(v);
    Swap16(&part->flags);
    Swap16(&part->pitchRange);
    Swap32(&part->baseDurationMS);
    Swap32(&part->baseFrequency);
    return true;
  }

  bool Envelope(_TBSoundEnvelope* e, const char** why) {
    Swap32(&e->lfoFrequency);
    Swap32(&e->lfoAmplitude);
    Swap32(&e->nodesPtr);
    Swap32(&e->lfoDelay);
    Swap16(&e->flags);
    if (!e->numNodes) {
      e->nodesPtr.setRaw(0);
      return true;
    }
    if (!Range(e->nodesPtr.raw(), (u64)e->numNodes * 8)) return Fail(why, "envelope nodes lie outside it");
    if (!Claim(e->nodesPtr.raw(), (u64)e->numNodes * 8)) return Shared(why);
    float* nodes = (float*)(image_ + e->nodesPtr.raw());
    for (int i = 0; i < e->numNodes * 2; ++i) Swap32(&nodes[i]);
    return true;
  }

  bool Track(_TBSoundTrack* t, const char** why) {
    Swap32(&t->segments);
    SwapS32(&t->numSegments);
    Swap32(&t->startTime);
    Swap16(&t->masterVolume);
    if (t->numSegments < 0) return Fail(why, "a track has a negative count");
    if (!t->numSegments) {
      t->segments.setRaw(0);
      return true;
    }
    if (!Range(t->segments.raw(), (u64)t->numSegments * sizeof(_TBSoundSegment)))
      return Fail(why, "a segment list lies outside it");
    if (!Claim(t->segments.raw(), (u64)t->numSegments * sizeof(_TBSoundSegment))) return Shared(why);
    _TBSoundSegment* segments = (_TBSoundSegment*)(image_ + t->segments.raw());
    for (s32 s = 0; s < t->numSegments; ++s)
      if (!Segment(&segments[s], why)) return false;
    return true;
  }

  bool Segment(_TBSoundSegment* s, const char** why) {
    Swap32(&s->startTime);
    SwapS32(&s->numPatchRefs);
    Swap32(&s->data);
    Swap32(&s->minDelay);
    Swap32(&s->maxDelay);
    if (s->numPatchRefs < 0) return Fail(why, "a segment has a negative count");
    if (!s->numPatchRefs) s->data.setRaw(0);
    u32 at = s->data.raw();
    for (s32 r = 0; r < s->numPatchRefs; ++r) {
      if (!Range(at, sizeof(_TBSoundPatchRef))) return Fail(why, "a patch reference lies outside it");
      if (!Claim(at, sizeof(_TBSoundPatchRef))) return Shared(why);
      _TBSoundPatchRef* ref = (_TBSoundPatchRef*)(image_ + at);
      Swap32(&ref->delay);
      Swap16(&ref->numRandomDummies);
      Swap16(&ref->numRefs);
      if (ref->numRefs < 0 || ref->numRandomDummies < 0) return Fail(why, "a patch reference has a negative count");
      if (!Range(at, sizeof(_TBSoundPatchRef) + 4 * (u64)ref->numRefs)) return Fail(why, "a patch reference lies outside it");
      if (!Claim(at + (u32)sizeof(_TBSoundPatchRef), 4 * (u64)ref->numRefs)) return Shared(why);
      for (s16 k = 0; k < ref->numRefs; ++k) Swap32(&ref->refs()[k]);
      at += (u32)sizeof(_TBSoundPatchRef) + 4u * (u32)ref->numRefs;
    }
    return true;
  }

  u8* image_;
  u32 size_;
  std::vector<u32> envelopes_;
  std::vector<u8> claims_;  // one mark per word of the bank
};

template <typename T>
void Fix(u8* base, TBPtr32<T>& p) {
  p = p.raw() ? (T*)(base + p.raw()) : nullptr;
}

// Turns the checked offsets into addresses, resolves samples and patches, registers the patches.
void FixUp(_TBSoundBank* bank, _TBPackageIndex* index) {
  u8* base = (u8*)bank;
  Fix(base, bank->patchList);
  Fix(base, bank->partList);
  Fix(base, bank->envelopeList);
  Fix(base, bank->nodeCoordList);
  u32 registered = 0;
  for (s32 i = 0; i < bank->numPatches; ++i) {
    _TBSoundPatch* p = &bank->patchList.get()[i];
    if (p->isSequence) {
      Fix(base, p->tracks);
      for (s32 t = 0; t < p->numParts; ++t) {
        _TBSoundTrack* track = &p->tracks.get()[t];
        Fix(base, track->segments);
        for (s32 s = 0; s < track->numSegments; ++s) {
          _TBSoundSegment* seg = &track->segments.get()[s];
          Fix(base, seg->data);
          _TBSoundPatchRef* ref = seg->data.get();
          for (s32 r = 0; r < seg->numPatchRefs; ++r, ref = ref->next())
            for (s16 k = 0; k < ref->numRefs; ++k) {
              const u32 crc = ref->refs()[k].raw();
              ref->refs()[k] = (_TBSoundPatch*)bkFindResourceByCRC(EBRESTYPE_SOUNDPATCH, crc, index->id, 0xFFFF, 0);
            }
        }
      }
    } else {
      Fix(base, p->parts);
      for (s32 k = 0; k < p->numParts; ++k) {
        _TBSoundPart* part = &p->parts.get()[k];
        part->samplePtr = (_TBSample*)bkFindResourceByCRC(EBRESTYPE_SAMPLE, part->sampleCRC, index->id, 0xFFFF, 0);
        for (TBPtr32<_TBSoundEnvelope>* e : {&part->envelopeVolume, &part->envelopePitch, &part->envelopePan}) {
          Fix(base, *e);
          if (e->get() && (*e)->nodesPtr.raw()) Fix(base, (*e)->nodesPtr);
        }
      }
    }
    p->activeCount = 0;
    // The patch finds its bank again when it is deleted.
    p->resInfo.pad = PL_ADDR32(bank);
    bAddGlobalResource(&p->resInfo, index, EBRESTYPE_SOUNDPATCH, p->resInfo.groupId);
    ++registered;
  }
  bank->resInfo.pad = registered;
}

void FreeBankIfDone(_TBSoundBank* bank) {
  if (!(bank->resInfo.pad & kBankDeleted) || (bank->resInfo.pad & ~kBankDeleted)) return;
  bSoundPatchesForgetRange(bank, (const u8*)bank + bank->totalSize);
  bkHeapFree(bank);
}

}  // namespace

_TBSoundBank* bLoadSoundBankByCRC(_TBPackageIndex* index, u32 crc) {
  int size = 0;
  u8* file = bkLoadFileByCRC(index, crc, nullptr, &size, nullptr, 0);
  if (!file) return nullptr;
  const bool ownFile = !index->id.loaded;
  // The bank is read from a copy and never changes its image; an image another loader has fixed up
  // (in host order, with addresses in it) is no bank file.
  if (!ownFile && bkImageFixedUp(file, (unsigned int)size)) {
    bkPrintf("Sound bank 0x%08x refused: its image was made as another kind of resource already\n", crc);
    return nullptr;
  }
  const u32 total = size >= (int)sizeof(_TBSoundBank) ? Be32(file + 32) : 0;
  if (size < (int)sizeof(_TBSoundBank) || total < sizeof(_TBSoundBank) || total > (u32)size) {
    bkPrintf("Sound bank 0x%08x refused: its size %u does not fit the file of %d bytes\n", crc, total, size);
    if (ownFile) bkHeapFree(file);
    return nullptr;
  }
  // The bank is always worked on in a heap copy: the package's image stays as read, so a package
  // released after loading loses nothing, and a second load finds the file unchanged.
  u8* copy = (u8*)bkHeapAlloc(total, "File", 0, kSoundAlloc);
  if (!copy) {
    bkPrintf("Sound bank 0x%08x: out of memory for %u bytes\n", crc, total);
    if (ownFile) bkHeapFree(file);
    return nullptr;
  }
  memcpy(copy, file, total);
  if (ownFile) bkHeapFree(file);
  _TBSoundBank* bank = (_TBSoundBank*)copy;
  bank->resInfo.pad1 = 0;
  bkSwapResourceInfo(&bank->resInfo);
  BankWalker walker(copy, total);
  const char* why = "";
  if (!walker.Walk(&why)) {
    bkPrintf("Sound bank 0x%08x refused: %s\n", crc, why);
    bkHeapFree(copy);
    return nullptr;
  }
  bank->resInfo.pad1 = 1;  // a heap copy
  FixUp(bank, index);
  return bank;
}

void bDeleteSoundBank(_TBSoundBank* bank) {
  if (!bank) return;
  bank->resInfo.pad |= kBankDeleted;
  FreeBankIfDone(bank);
}

_TBResourceInfo* bLoadSoundPatchByCRC(_TBPackageIndex*, unsigned int) { return nullptr; }

void bDeleteSoundPatch(_TBResourceInfo* resource) {
  // The patch's memory is its bank's: the bank goes once it and all of its patches are deleted.
  if (!resource || !resource->pad) return;
  _TBSoundBank* bank = (_TBSoundBank*)(uintptr_t)resource->pad;
  resource->pad = 0;
  if (bank->resInfo.pad & ~kBankDeleted) --bank->resInfo.pad;
  FreeBankIfDone(bank);
}

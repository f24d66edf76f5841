// Audio streams (see audioStream.h): loading the records, the ring scheme, start, stop, the
// setters, the per-frame refill, the cursor and the markers.
#include <stdio.h>
#include <string.h>

#include "bInput/input.h"
#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/timer.h"
#include "bSound/audioStream.h"
#include "sdk/dvd.h"
#include "sdk/mix.h"
#include "sdk/os.h"

// Streams ADPCM audio from a package file on disc through a two-half staging buffer into looping
// ARAM rings, one ring per voice. bsPlayAudioStream claims a slot, builds the voices and queues
// the first read; BlockLoadedCallback and DMACompleteCallback then carry the preload on until the
// voices start. From there bUpdateMusic must run regularly: it refills the ring half the voice has
// left, moves the cursor and reports markers. nextBlock, nextPlayBuffer and nextWritePos in the
// record, with slotState, hold the place in this cycle. bsStopAudioStream waits for outstanding
// transfers before it frees the memory they use.
_TBAudioStream* bActiveAudioStream[BNOOFAUDIOSTREAMS];
// Kept equal to the number of filled slots: bsPlayAudioStream raises it as it fills one,
// bsStopAudioStream lowers it as it empties one.
int bNoofActiveAudioStreams = 0;
// A factor out of 256, so even 255 times a volume of 255 gives 254. A new value is heard only when
// a stream is started or its volume is set again.
int bGlobalStreamVolume = 255;
// One pair of events per slot: the slot number picks the name, so completions of one stream never
// reach the callbacks of the other.
const char* const bAudioBkgLoadEventName[BNOOFAUDIOSTREAMS] = {"_AudioBkgLoad1", "_AudioBkgLoad2"};
const char* const bAudioBkgDMAEventName[BNOOFAUDIOSTREAMS] = {"_AudioBkgDMA1", "_AudioBkgDMA2"};
// The CRC of this string serves twice: it finds the array file in a package, and it marks the
// record that ends the array.
const char bStreamArrayName[] = "__audiostreamarray__";

namespace {

const unsigned short kSoundAlloc = BALLOCFLAG_MALLOC | EBMODULEID_SOUND;
const int kSendOff = -904;
const u32 kStreamVoicePriority = 16;
const u32 kSector = 2048;
const char kStreamIdent[] = "__AudioStream";

// Timer reading at which the slot's cursor was last moved. It is set afresh when sound starts or
// resumes, so preload and pause time are not counted.
unsigned long long bStreamLastUpdateTime[BNOOFAUDIOSTREAMS];
// Index of the first extended marker not yet reported in this pass through the stream; it goes
// back to 0 when the cursor wraps.
u32 bStreamNextMarkerEx[BNOOFAUDIOSTREAMS];
int bMusicInitialised = 0;

// What the ring needs beyond the record, per slot: the reads of the block being staged, and each
// channel's decoder history at the end of each ring half. The mixer takes a looping voice's history
// from its loop context when it wraps, so before each wrap that context is set to the history the
// voice will have reached, and the ring plays on as one continuous sound.
struct SlotState {
  int readsLeft;     // reads of the staged block still out
  int readFailed;    // one of them failed
  int lastBlockRead; // the staged block is the short last one
  int primed;        // a block has gone to the ring
  s16 history[BAUDIOSTREAM_MAXSUBSTREAMS][2][2][2];  // [sub-stream][channel][half][yn1, yn2]
};
SlotState slotState[BNOOFAUDIOSTREAMS];

// Holds interrupts off for a scope. The destructor restores the level it found rather than
// enabling them, so scopes may nest, as when CreateSoundBuffer runs code that also needs them off.
struct Interrupts {
  BOOL level;
  Interrupts() : level(OSDisableInterrupts()) {}
  ~Interrupts() { OSRestoreInterrupts(level); }
};

u32 Swap32(u32 v) { return bkBigEndian32(v); }

// A packet holds 36 bytes for each channel. noofChannels must be set before this is called, which
// is why CheckRecord fills it in before counting packets.
u32 PacketBytes(const _TBAudioStream* s) { return s->noofChannels == 2 ? 72u : 36u; }
// The division drops a remainder: a single stereo stream has 131072 / 72 = 1820 packets to a
// block, which leaves 32 bytes of the block not counted as packets.
u32 PacketsPerBlock(const _TBAudioStream* s) { return bAudioStreamBlockSize(s) / PacketBytes(s); }
// Rounds up to whole sectors: 2049 gives 4096, 2048 stays 2048 and 0 stays 0. The 64-bit sum keeps
// the addition from wrapping.
u32 RoundSector(u64 n) { return (u32)((n + kSector - 1) / kSector * kSector); }

TBAudioStreamCallback CallbackOf(const _TBAudioStream* s) {
  return (TBAudioStreamCallback)(uintptr_t)s->callback;
}

// The callback runs synchronously and may start or stop streams, so callers must not rely on the
// stream's state after it returns.
void Notify(_TBAudioStream* s, EBSoundStreamCallbackReason reason, void* data) {
  TBAudioStreamCallback cb = CallbackOf(s);
  if (cb) cb(s, reason, data, s->context);
}

u32 ArrayCRC() { return bkStringCRC(bStreamArrayName, 0); }

// --- loading ----------------------------------------------------------------------------------------

void SwapADPCMHeaderInPlace(_TBADPCMHeader* h) {
  h->num_samples = Swap32(h->num_samples);
  h->num_adpcm_nibbles = Swap32(h->num_adpcm_nibbles);
  h->sample_rate = Swap32(h->sample_rate);
  h->loop_flag = bkBigEndian16(h->loop_flag);
  h->format = bkBigEndian16(h->format);
  h->sa = Swap32(h->sa);
  h->ea = Swap32(h->ea);
  h->ca = Swap32(h->ca);
  for (s16& c : h->coef) c = (s16)bkBigEndian16((u16)c);
  h->gain = bkBigEndian16(h->gain);
  h->ps = bkBigEndian16(h->ps);
  h->yn1 = (s16)bkBigEndian16((u16)h->yn1);
  h->yn2 = (s16)bkBigEndian16((u16)h->yn2);
  h->lps = bkBigEndian16(h->lps);
  h->lyn1 = (s16)bkBigEndian16((u16)h->lyn1);
  h->lyn2 = (s16)bkBigEndian16((u16)h->lyn2);
}

// A record's word at a byte offset, in host order whether or not it is swapped yet.
u32 Word(const u8* rec, u32 at, bool swapped) {
  u32 v;
  memcpy(&v, rec + at, 4);
  return swapped ? v : Swap32(v);
}

// The bytes of a record and its variable part; false for counts no file could hold.
bool RecordExtent(const u8* rec, bool swapped, u64* extent) {
  const u32 flags = Word(rec, 44, swapped);
  const s32 streams = (s32)Word(rec, 112, swapped);
  // Held in 64 bits so that a huge count from the file cannot wrap the sum into a small, plausible
  // extent.
  const u64 markers = Word(rec, 192, swapped), markersEx = Word(rec, 228, swapped);
  if (streams < 1 || streams > BAUDIOSTREAM_MAXSUBSTREAMS) return false;
  const u64 channels = (flags & BSTREAMFLAG_STEREO) ? 2 : 1;
  *extent = sizeof(_TBAudioStream) + markers * 4 + markersEx * ((flags & BSTREAMFLAG_LONGMARKERS) ? 64 : 8) +
            channels * 96 * (u64)streams;
  return true;
}

// The end of the package's contents: no file of it lies past it.
u64 PackageExtent(const _TBPackageIndex* index) {
  u64 end = 0;
  if (!index || !index->index) return 0;
  for (int i = 0; i < index->noofFiles; ++i) {
    const u64 e = (u64)(u32)index->index[i].offset * index->pauSize + (u64)(u32)index->index[i].size;
    if (e > end) end = e;
  }
  return end;
}

// Checks a swapped record against the limit bytes it may use from its start; false (logged).
bool CheckRecord(_TBAudioStream* s, u64 limit, const _TBPackageIndex* index) {
  const u32 crc = s->resInfo.crc;
  if (s->noofStreams < 1 || s->noofStreams > BAUDIOSTREAM_MAXSUBSTREAMS) {
    bkPrintf("Audio stream 0x%08x refused: %d sub-streams (1 to 4)\n", crc, s->noofStreams);
    return false;
  }
  if (s->noofBlocks < 1) {
    bkPrintf("Audio stream 0x%08x refused: %d blocks\n", crc, s->noofBlocks);
    return false;
  }
  if (s->originalFrequency <= 0) {
    bkPrintf("Audio stream 0x%08x refused: rate %d Hz\n", crc, s->originalFrequency);
    return false;
  }
  if (s->noofSamples < 0) {
    bkPrintf("Audio stream 0x%08x refused: %d samples\n", crc, s->noofSamples);
    return false;
  }
  const u32 channels = (s->originalFlags & BSTREAMFLAG_STEREO) ? 2 : 1;
  const u64 markerSize = (s->originalFlags & BSTREAMFLAG_LONGMARKERS) ? 64 : 8;
  // Offsets count from the record's start. One below the fixed part would overlay the record
  // itself, and the 64-bit sum keeps a large offset from wrapping round to pass.
  auto inside = [&](u32 offset, u64 bytes) {
    return offset >= sizeof(_TBAudioStream) && (offset & 3) == 0 && (u64)offset + bytes <= limit;
  };
  if (s->noofMarkers && !inside(s->markers.raw(), (u64)s->noofMarkers * 4)) {
    bkPrintf("Audio stream 0x%08x refused: its %u markers lie outside its %llu bytes\n", crc, s->noofMarkers,
             (unsigned long long)limit);
    return false;
  }
  if (s->noofMarkersEx && !inside(s->markersEx.raw(), (u64)s->noofMarkersEx * markerSize)) {
    bkPrintf("Audio stream 0x%08x refused: its %u markers lie outside its %llu bytes\n", crc, s->noofMarkersEx,
             (unsigned long long)limit);
    return false;
  }
  for (int i = 0; i < s->noofStreams; ++i)
    for (u32 c = 0; c < channels; ++c)
      if (!inside(s->adpcmHeader[i][c].raw(), sizeof(_TBADPCMHeader))) {
        bkPrintf("Audio stream 0x%08x refused: the ADPCM header of sub-stream %d channel %u lies outside its %llu bytes\n",
                 crc, i, c, (unsigned long long)limit);
        return false;
      }
  // The packets must fill every block but the last, which holds at least one.
  s->noofChannels = (s32)channels;
  // Depends on the noofChannels stored on the line before, since the packet size follows from it.
  const u64 perBlock = PacketsPerBlock(s);
  const u64 packets = (u64)(s->noofAdpcmPackets < 0 ? 0 : s->noofAdpcmPackets);
  // For a single mono stream of 3 blocks, with 3640 packets each, 7281 to 10920 packets pass. 7280
  // would leave the last block empty, and a negative count, taken as 0, is always refused.
  if (packets <= (u64)(s->noofBlocks - 1) * perBlock || packets > (u64)s->noofBlocks * perBlock) {
    bkPrintf("Audio stream 0x%08x refused: %d packets do not make %d blocks\n", crc, s->noofAdpcmPackets,
             s->noofBlocks);
    return false;
  }
  const u64 b = bAudioStreamBlockSize(s);
  const u64 rest = packets - (u64)(s->noofBlocks - 1) * perBlock;
  // A short last block occupies only its sectors on disc: 100 mono packets are 3600 bytes and take
  // 4096. This must agree with the tail size GetNextBlock reads.
  const u64 last = rest < perBlock ? (u64)RoundSector(rest * PacketBytes(s)) : b;
  const u64 bytes = (u64)(s->noofBlocks - 1) * s->noofStreams * b + (u64)s->noofStreams * last;
  // pakOffset counts pauSize units from the start of the package file, the same base GetNextBlock
  // reads from.
  const u64 at = (u64)s->pakOffset * (index ? index->pauSize : 0);
  const u64 end = PackageExtent(index);
  if (!index || at + bytes > end) {
    bkPrintf("Audio stream 0x%08x refused: its %llu bytes of audio at %llu lie past its package's %llu\n", crc,
             (unsigned long long)bytes, (unsigned long long)at, (unsigned long long)end);
    return false;
  }
  return true;
}

// Swaps a record's header and words to host order (once per image: the caller knows from the record of
// images fixed up, never from the image's own bytes).
void SwapRecord(_TBAudioStream* s) {
  bkSwapResourceInfo(&s->resInfo);
  u32* w = (u32*)((u8*)s + sizeof(_TBResourceInfo));
  for (size_t i = 0; i < (sizeof(_TBAudioStream) - sizeof(_TBResourceInfo)) / 4; ++i) w[i] = Swap32(w[i]);
}

// An image fixed up before keeps its host-order words; only the registry's links are cleared again.
void ClearRecordLinks(_TBAudioStream* s) {
  s->resInfo.child1 = nullptr;
  s->resInfo.child2 = nullptr;
  s->resInfo.parent = nullptr;
}

// Turns the checked record's offsets into addresses, swaps its variable part and readies it.
void PrepareRecord(_TBAudioStream* s, _TBPackageIndex* index, bool fresh) {
  u8* base = (u8*)s;
  if (fresh) {
    if (s->noofMarkers) {
      // The field holds first the offset, then the address, so the offset has to be read before it
      // is overwritten.
      s->markers = (s32*)(base + s->markers.raw());
      for (u32 i = 0; i < s->noofMarkers; ++i) s->markers[i] = (s32)Swap32((u32)s->markers[i]);
    } else {
      s->markers = nullptr;
    }
    const u32 markerSize = (s->originalFlags & BSTREAMFLAG_LONGMARKERS) ? 64 : 8;
    if (s->noofMarkersEx) {
      s->markersEx = base + s->markersEx.raw();
      for (u32 i = 0; i < s->noofMarkersEx; ++i) {
        // Only the first two words of an extended marker are swapped; the remaining 56 bytes of a
        // long marker stay as the file holds them.
        u32* m = (u32*)(s->markersEx.get() + i * markerSize);
        m[0] = Swap32(m[0]);
        m[1] = Swap32(m[1]);
      }
    } else {
      s->markersEx = nullptr;
    }
    for (int i = 0; i < BAUDIOSTREAM_MAXSUBSTREAMS; ++i)
      for (int c = 0; c < 2; ++c) {
        if (i < s->noofStreams && c < s->noofChannels) {
          s->adpcmHeader[i][c] = (_TBADPCMHeader*)(base + s->adpcmHeader[i][c].raw());
          SwapADPCMHeaderInPlace(s->adpcmHeader[i][c]);
        } else {
          s->adpcmHeader[i][c] = nullptr;
        }
      }
  }
  s->package = index;
  // Stale pointers here would pass for live voices: the setters and DeleteSoundBuffer go by
  // whether these are null.
  for (auto& b : s->soundBuffer) b = nullptr;
  s->status = EBSOUNDSTREAMSTATUS_IDLE;
  // The player's own run-time bits never come from the file: a stored "stopping" bit would make every
  // stop return at once and leave the stream's voices and staging buffer behind.
  s->originalFlags &= ~(u32)(BSTREAMFLAG_CALLERDATA | BSTREAMFLAG_DELETED | BSTREAMFLAG_ARRAY | BSTREAMFLAG_LOOPED |
                             BSTREAMFLAG_STOPPING | BSTREAMFLAG_READFAILED);
  // flags is the working copy that playing changes; originalFlags is the state each new play
  // starts from.
  s->flags = s->originalFlags;
  // The invalid channel is the mark of a stream that is not playing: bsStopAudioStream returns at
  // once on it and bsSetAudioStreamData requires it.
  s->backgroundChannel = EBBKGCHANNEL_INVALID;
  s->data = nullptr;
  // Worked out again because a record fixed up earlier does not pass through CheckRecord.
  s->noofChannels = (s->originalFlags & BSTREAMFLAG_STEREO) ? 2 : 1;
  s->loadsPending = 0;
  s->backgroundLoadEvent = nullptr;
  s->backgroundDMAEvent = nullptr;
  s->backgroundLoadHandle = nullptr;
  s->callback = 0;
  s->context = nullptr;
  s->streamNumber = 0;
  s->cursorPos = s->prevCursorPos = 0.0f;
  // 48000 samples at 32000 Hz give 1500 ms. CheckRecord has refused rates of 0 and below, so the
  // division is sound.
  s->durationMs = (float)((double)s->noofSamples * 1000.0 / (double)s->originalFrequency);
}

// What FixupSingle needs beyond the image: the CRC for its messages and the index that bounds the
// audio data.
struct LoadContext {
  u32 crc;
  _TBPackageIndex* index;
};

// Returns null to refuse the image. One that was fixed up before is not checked again; its links
// are cleared and its playing state is reset.
void* FixupSingle(unsigned char* image, int size, void* context) {
  const LoadContext* lc = (const LoadContext*)context;
  if (size < (int)sizeof(_TBAudioStream) || ((uintptr_t)image & 3)) {
    bkPrintf("Audio stream 0x%08x refused: %d bytes cannot hold its record\n", lc->crc, size);
    return nullptr;
  }
  _TBAudioStream* s = (_TBAudioStream*)image;
  const bool fresh = !bkImageFixedUp(image, (unsigned int)size);
  if (fresh) {
    // Checked before anything is swapped, so a refused image stays as it was.
    u64 extent = 0;
    if (!RecordExtent(image, false, &extent)) {
      bkPrintf("Audio stream 0x%08x refused: %d sub-streams (1 to 4)\n", lc->crc, (s32)Word(image, 112, false));
      return nullptr;
    }
    SwapRecord(s);
    if (!CheckRecord(s, (u64)size, lc->index)) {
      // Put the words back so that a second look sees the image as the file holds it.
      u32* w = (u32*)(image + sizeof(_TBResourceInfo));
      // Swapping is its own inverse, so the same loop run again returns the words to file order.
      // The resource header is swapped back separately, as in SwapRecord.
      for (size_t i = 0; i < (sizeof(_TBAudioStream) - sizeof(_TBResourceInfo)) / 4; ++i) w[i] = Swap32(w[i]);
      bkSwapResourceInfo(&s->resInfo);
      return nullptr;
    }
  } else {
    ClearRecordLinks(s);
  }
  PrepareRecord(s, lc->index, fresh);
  return s;
}

// --- the staging buffer and the ring ----------------------------------------------------------------

u8* StagingPart(_TBAudioStream* s, int half, int sub) {
  const u32 b = bAudioStreamBlockSize(s);
  return s->data.get() + (u64)half * s->noofStreams * b + (u64)sub * b;
}

s16 Clamp16(s32 v) { return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Decodes bytes of one channel's ADPCM frames from history (yn1, yn2) on, leaving the history at
// their end, as the mixer does.
void DecodeHistory(const u8* data, u32 bytes, const _TBADPCMHeader* h, s16* yn1, s16* yn2) {
  s32 h1 = *yn1, h2 = *yn2;
  for (u32 at = 0; at + 8 <= bytes; at += 8) {
    const u8 ps = data[at];
    // Three bits of predictor keep the pair of coefficients within the 16 of the header.
    const int pred = (ps >> 4) & 7, scale = ps & 15;
    for (int i = 0; i < 14; ++i) {
      const u8 byte = data[at + 1 + i / 2];
      int nib = (i & 1) ? (byte & 15) : (byte >> 4);
      // The nibble is signed: 7 stays 7, 8 becomes -8 and 15 becomes -1.
      if (nib >= 8) nib -= 16;
      // With nibble 3, scale 2, a first coefficient of 2048, a second of 0 and h1 = 100, this
      // gives (3 * 4 * 2048 + 204800) >> 11 = 112. The products together can exceed 32 bits, hence
      // s64.
      const s64 v = ((s64)nib * ((s64)1 << scale) * 2048 + (s64)h->coef[pred * 2] * h1 + (s64)h->coef[pred * 2 + 1] * h2) >> 11;
      h2 = h1;
      h1 = Clamp16((s32)v);
    }
  }
  *yn1 = (s16)h1;
  *yn2 = (s16)h2;
}

// Copies the staged half at nextWritePos into the ring half the voices are not due to play next.
// It also works out the decoder history at the end of that half, which the next upload starts
// from.
void UploadToARAM(_TBAudioStream* s) {
  const u32 b = bAudioStreamBlockSize(s), part = b / (u32)s->noofChannels;
  // The target is the half other than nextPlayBuffer: at the start nextPlayBuffer is 1, so the
  // first block goes to half 0.
  const int half = (s->nextPlayBuffer + 1) & 1;
  const int slot = s->streamNumber;
  SlotState& st = slotState[slot];
  const bool preloading = s->status == EBSOUNDSTREAMSTATUS_PRELOADING;
  for (int i = 0; i < s->noofStreams; ++i) {
    _TBAudioStreamBuffer* buf = s->soundBuffer[i];
    if (!buf) continue;
    for (int c = 0; c < s->noofChannels; ++c) {
      u8* src = StagingPart(s, s->nextWritePos, i) + (u32)c * part;
      const bool last = i == s->noofStreams - 1 && c == s->noofChannels - 1;
      // Only the last transfer of a preload block carries the event, so DMACompleteCallback runs
      // once per block and not once per channel. While playing no event is asked for, as
      // bNotifyADPCM goes by the voice's position instead.
      bkARAMUpload(src, buf->aram[c], preloading && last ? bAudioBkgDMAEventName[slot] : nullptr, (int)(half * part),
                   (int)part, nullptr, 0, s);
      // The history this half ends with follows from the one the other half ends with (the
      // header's for the stream's first block).
      const s16* from = st.primed ? st.history[i][c][half ^ 1] : nullptr;
      s16 yn1 = from ? from[0] : s->adpcmHeader[i][c]->yn1;
      s16 yn2 = from ? from[1] : s->adpcmHeader[i][c]->yn2;
      DecodeHistory(src, part, s->adpcmHeader[i][c], &yn1, &yn2);
      st.history[i][c][half][0] = yn1;
      st.history[i][c][half][1] = yn2;
      // The voice wraps at the end of half 1, so the history reached there is what it needs on
      // returning to half 0. An upload to half 0 leaves the loop context alone.
      if (half == 1 && buf->sample[c]) {
        Interrupts off;
        AXPBADPCMLOOP l = {(u16)src[0], (u16)yn1, (u16)yn2};
        AXSetVoiceAdpcmLoop(buf->sample[c], &l);
      }
    }
  }
  // Set only after the loop: within the first block each channel must still take its history from
  // its header.
  st.primed = 1;
}

void ClearHalf(_TBAudioStream* s, int half) {
  const u32 b = bAudioStreamBlockSize(s);
  for (int i = 0; i < s->noofStreams; ++i) memset(StagingPart(s, half, i), 0, b);
}

// Queues the read of nextBlock into the staging half at nextWritePos, or clears that half when
// there is nothing more to read. It returns before the data arrives; BlockLoadedCallback takes
// over then.
void GetNextBlock(_TBAudioStream* s) {
  if (s->flags & BSTREAMFLAG_STOPPING) {
    // Leaving the preloading state is what the second wait in bsStopAudioStream looks for.
    if (s->flags & BSTREAMFLAG_PRESEEK) s->status = EBSOUNDSTREAMSTATUS_PAUSED;
    return;
  }
  const int half = s->nextWritePos;
  SlotState& st = slotState[s->streamNumber];
  if (s->nextBlock >= s->noofBlocks) {
    if (s->flags & BSTREAMFLAG_LOOP) {
      s->nextBlock = 0;
      // Remembered so that bNotifyADPCM can report the loop later, when the first block is heard
      // rather than when it is read.
      s->flags = s->flags | (BSTREAMFLAG_LOOPED);
    } else {
      // From here -1 means that the cleared half is still to be uploaded, and -2 that it has been.
      // bNotifyADPCM ends the stream on -2, so the last block plays to its end first.
      s->nextBlock = -1;
      ClearHalf(s, half);
      return;
    }
  }
  if (s->nextBlock < 0) {
    ClearHalf(s, half);
    return;
  }
  const u32 b = bAudioStreamBlockSize(s), perBlock = PacketsPerBlock(s), bpp = PacketBytes(s);
  // Block 0 is read at the start and again on each loop, and the packet count has to start over
  // with it.
  if (s->nextBlock == 0) s->adpcmPacketsRead = 0;
  const u32 remaining = (u32)(s->noofAdpcmPackets - s->adpcmPacketsRead);
  // Full blocks lie one after another, each with the blocks of its sub-streams side by side: with
  // 2 sub-streams, block 3 starts 3 * 2 * 0x10000 bytes into the audio.
  const u64 at = (u64)s->pakOffset * s->package->pauSize + (u64)s->nextBlock * s->noofStreams * b;
  st.readFailed = 0;
  if (remaining < perBlock) {
    // The short last block: each sub-stream's tail, read into its own part of the half.
    const u32 tail = RoundSector((u64)remaining * bpp);
    // The tail covers only part of the half, so what an earlier block left behind it has to go.
    ClearHalf(s, half);
    s->adpcmPacketsRead = s->noofAdpcmPackets;
    st.lastBlockRead = 1;
    // Set before the reads are queued, so that the completion of an early one is not taken for the
    // last.
    st.readsLeft = s->noofStreams;
    for (int i = 0; i < s->noofStreams; ++i) {
      s->loadsPending = s->loadsPending + 1;
      // On disc the tails are packed one tail size apart, while in staging they lie a full block
      // apart. That is why each sub-stream needs its own read here.
      if (!bQueueBackgroundLoad((EBBkgChannel)s->backgroundChannel, StagingPart(s, half, i), s->backgroundLoadHandle,
                                kStreamIdent, kStreamIdent, 0, (int)(at + (u64)i * tail), (int)tail, 0,
                                bAudioBkgLoadEventName[s->streamNumber], BKGRESTYPE_CALLERMEMORY)) {
        s->loadsPending = s->loadsPending - 1;
        --st.readsLeft;
      }
    }
    return;
  }
  s->adpcmPacketsRead += (s32)perBlock;
  st.lastBlockRead = 0;
  st.readsLeft = 1;
  // Counted before queuing and taken back if that fails, so a completion always finds its read
  // counted. bsStopAudioStream waits on this number.
  s->loadsPending = s->loadsPending + 1;
  // One read covers the sub-streams together, because a full block has the same layout on disc as
  // in the staging half.
  if (!bQueueBackgroundLoad((EBBkgChannel)s->backgroundChannel, StagingPart(s, half, 0), s->backgroundLoadHandle,
                            kStreamIdent, kStreamIdent, 0, (int)at, (int)(s->noofStreams * b), 0,
                            bAudioBkgLoadEventName[s->streamNumber], BKGRESTYPE_CALLERMEMORY)) {
    s->loadsPending = s->loadsPending - 1;
    st.readsLeft = 0;
  }
}

// A short last block's stereo tail holds channel 1 at the middle of the tail: moved to its part.
void SpreadTail(_TBAudioStream* s) {
  // A mono tail already starts where its only channel is expected.
  if (s->noofChannels != 2) return;
  const u32 b = bAudioStreamBlockSize(s);
  // Worked out from the record's totals, as GetNextBlock has by now moved adpcmPacketsRead to the
  // end. A single stereo stream with 100 packets left has 7200 bytes, so its tail is 8192 and
  // channel 1 starts at 4096.
  const u32 remaining = (u32)(s->noofAdpcmPackets - (s->noofBlocks - 1) * (s32)PacketsPerBlock(s));
  const u32 tail = RoundSector((u64)remaining * PacketBytes(s));
  for (int i = 0; i < s->noofStreams; ++i) {
    u8* part = StagingPart(s, s->nextWritePos, i);
    memmove(part + b / 2, part + tail / 2, tail / 2);
    memset(part + tail / 2, 0, tail / 2);
  }
}

// Halts the voices but keeps them and their ring, so PlaySoundBuffer can set them running again.
void StopSoundBuffer(_TBAudioStream* s) {
  Interrupts off;
  for (int i = 0; i < s->noofStreams; ++i) {
    _TBAudioStreamBuffer* buf = s->soundBuffer[i];
    if (!buf) continue;
    for (int c = 0; c < s->noofChannels; ++c)
      if (buf->sample[c]) AXSetVoiceState(buf->sample[c], AX_PB_STATE_STOP);
  }
}

void PlaySoundBuffer(_TBAudioStream* s) {
  // With interrupts off the mixer cannot take over some of the channels and not the others, which
  // would put them out of step.
  Interrupts off;
  for (int i = 0; i < s->noofStreams; ++i) {
    _TBAudioStreamBuffer* buf = s->soundBuffer[i];
    if (!buf) continue;
    for (int c = 0; c < s->noofChannels; ++c)
      if (buf->sample[c]) AXSetVoiceState(buf->sample[c], AX_PB_STATE_RUN);
  }
}

// Runs once for each read of a block and acts when the last of them is in. During preload it
// uploads the block; during play the block stays staged until bNotifyADPCM finds its ring half
// free.
void BlockLoadedCallback(const char*, const char*, void* data, void* context) {
  _TBAudioStream* s = (_TBAudioStream*)context;
  // The event's data starts with a result word: 0, or no data at all, counts as success.
  const u32 result = data ? ((const u32*)data)[0] : 0;
  SlotState& st = slotState[s->streamNumber];
  if (result) st.readFailed = 1;
  if (st.readsLeft > 0) --st.readsLeft;
  if (st.readsLeft == 0) {
    if (st.readFailed) {
      bkPrintf("Audio stream 0x%08x: a disc read failed (%u); the stream ends\n", s->resInfo.crc, result);
      StopSoundBuffer(s);
      s->status = EBSOUNDSTREAMSTATUS_PAUSED;
      // The stream is only marked here and bNotifyADPCM stops it later. bsStopAudioStream would
      // wait for loadsPending to reach 0, and that still counts this read.
      s->flags = s->flags | (BSTREAMFLAG_PAUSED | BSTREAMFLAG_READFAILED);
    } else {
      // Has to come before the upload, which takes channel 1 from the middle of the block.
      if (st.lastBlockRead) SpreadTail(s);
      if (s->status == EBSOUNDSTREAMSTATUS_PRELOADING) UploadToARAM(s);
    }
  }
  s->loadsPending = s->loadsPending - 1;
}

// Steps the preload on: the first block goes to ring half 0, the second to half 1, and then the
// voices start. An event that arrives in another state is ignored.
void DMACompleteCallback(const char*, const char*, void*, void* context) {
  _TBAudioStream* s = (_TBAudioStream*)context;
  if (s->status != EBSOUNDSTREAMSTATUS_PRELOADING) return;
  const bool stopping = (s->flags & BSTREAMFLAG_STOPPING) != 0;
  // With several blocks, nextBlock is 0 when half 0 has been filled. It then becomes 1, the
  // indices flip and the second block is read; the next event finds 1 and goes on to start the
  // voices.
  if (s->nextBlock != 1 && s->noofBlocks != 1) {
    if (stopping) {
      // Ends the preload for bsStopAudioStream, which is waiting for this state to change.
      s->status = EBSOUNDSTREAMSTATUS_PAUSED;
      return;
    }
    s->nextBlock += 1;
    s->nextPlayBuffer ^= 1;
    s->nextWritePos ^= 1;
    GetNextBlock(s);
    return;
  }
  if (s->noofBlocks == 1) {
    if ((s->flags & BSTREAMFLAG_LOOP) && s->nextBlock == 0) {
      if (stopping) {
        s->status = EBSOUNDSTREAMSTATUS_PAUSED;
        return;
      }
      // Block 0 again, for the other half.
      s->nextPlayBuffer ^= 1;
      s->nextWritePos ^= 1;
      GetNextBlock(s);
      // Raised only after the call, so that block 0 is read a second time. At the next event
      // nextBlock is 1, which leads past this branch to the start.
      s->nextBlock += 1;
      return;
    }
    // A single block without looping has nothing to follow it. With -2 bNotifyADPCM stops the
    // stream as soon as the voice enters the second half.
    if (!(s->flags & BSTREAMFLAG_LOOP)) s->nextBlock = -2;
  }
  // A pre-seek stops short of sounding: the ring is full and the stream waits, paused, until
  // bsClearAudioStreamFlags clears the pause.
  if (s->flags & BSTREAMFLAG_PRESEEK) {
    s->status = EBSOUNDSTREAMSTATUS_PAUSED;
    s->flags = s->flags | (BSTREAMFLAG_PAUSED);
    Notify(s, BAUDIOSTREAM_PRESEEK_FINISHED, nullptr);
  } else {
    PlaySoundBuffer(s);
    s->status = EBSOUNDSTREAMSTATUS_PLAYING;
    bStreamLastUpdateTime[s->streamNumber] = bkTimerRead();
  }
}

// Called when a voice is taken away. Its pointer is cleared so that nothing drives or frees it
// again; if it was the first voice of the stream, bNotifyADPCM then stops the stream.
void bDropStreamCallback(void* voice) {
  const u32 ctx = ((AXVPB*)voice)->userContext;
  // Undoes the packing in CreateSoundBuffer: 13 is slot 1, sub-stream 2, channel 1.
  const u32 slot = ctx >> 3, sub = (ctx >> 1) & 3, channel = ctx & 1;
  if (slot >= BNOOFAUDIOSTREAMS) return;
  _TBAudioStream* s = bActiveAudioStream[slot];
  if (!s || (int)sub >= s->noofStreams || !s->soundBuffer[sub]) return;
  s->soundBuffer[sub]->sample[channel] = nullptr;
}

// Turns a sub-stream's volume and pan, the global volume and the output mode into a mixer level
// and pan. Stereo channels are placed hard left and right, so their balance is made by level
// instead.
void GetChannelVolumePan(const _TBAudioStream* s, int sub, int channel, int* level, int* pan) {
  int v = (s->volume[sub] * bGlobalStreamVolume) >> 8;
  v = v < 0 ? 0 : v > 255 ? 255 : v;
  const bool mono = bSoundInfo.soundMode == BSSOUNDMODE_MONO;
  int p = s->pan[sub] < -255 ? -255 : s->pan[sub] > 255 ? 255 : s->pan[sub];
  // Maps -255..255 to 0..127: -255 gives 0, 0 gives 63 and 255 gives 127.
  p = mono ? 64 : (p + 255) * 127 / 510;
  // The index is clamped to the table's 256 entries; the entries are divided by 10 to suit the
  // mixer's level argument.
  auto lut = [](int i) { return bByteToDecibelLUT[i < 0 ? 0 : i > 255 ? 255 : i] / 10; };
  if (s->noofChannels == 1) {
    *level = lut(v);
    *pan = p;
  } else if (mono) {
    *pan = 64;
    *level = lut((64 * v) >> 6);
  } else if (channel == 0) {
    *pan = 0;
    *level = lut(((127 - p < 64 ? 127 - p : 64) * v) >> 6);
  } else {
    *pan = 127;
    *level = lut(((p < 64 ? p : 64) * v) >> 6);
  }
}

// The ratio is source rate over output rate: 24000 Hz on a 32000 Hz output gives 0.75. While the
// output rate is unknown the voice keeps the ratio it has.
void SetRatio(AXVPB* voice, int frequency) {
  if (bSoundInfo.DSPRate <= 0) return;
  AXSetVoiceSrcRatio(voice, (float)frequency / (float)bSoundInfo.DSPRate);
}

// Goes through the maximum of sub-streams and both channels and skips what is null, so it also
// cleans up after a CreateSoundBuffer that failed half-way. The voice is silenced and stopped, and
// its mixer channel released, before the voice itself is freed.
void DeleteSoundBuffer(_TBAudioStream* s) {
  Interrupts off;
  for (int i = 0; i < BAUDIOSTREAM_MAXSUBSTREAMS; ++i) {
    _TBAudioStreamBuffer* buf = s->soundBuffer[i];
    if (!buf) continue;
    for (int c = 0; c < 2; ++c) {
      if (AXVPB* v = buf->sample[c]) {
        MIXSetInput(v, bByteToDecibelLUT[0] / 10);
        AXSetVoiceState(v, AX_PB_STATE_STOP);
        MIXReleaseChannel(v);
        AXFreeVoice(v);
      }
      bARAMHeapFree(buf->aram[c]);
    }
    bkHeapFree(buf);
    s->soundBuffer[i] = nullptr;
  }
}

// Makes a voice and an ARAM ring for each channel of each sub-stream. On failure it returns at
// once and leaves the pieces; the caller must call DeleteSoundBuffer.
bool CreateSoundBuffer(_TBAudioStream* s, int slot) {
  Interrupts off;
  const u32 part = bAudioStreamBlockSize(s) / (u32)s->noofChannels;
  for (int i = 0; i < s->noofStreams; ++i) {
    _TBAudioStreamBuffer* buf = (_TBAudioStreamBuffer*)bkHeapAlloc(sizeof(_TBAudioStreamBuffer), "File", 0, kSoundAlloc);
    if (!buf) return false;
    memset(buf, 0, sizeof *buf);
    // Stored before it is filled, as are the voice and the ring below, so that the cleanup after a
    // failure can find them.
    s->soundBuffer[i] = buf;
    for (int c = 0; c < s->noofChannels; ++c) {
      AXVPB* v = AXAcquireVoice(kStreamVoicePriority, bDropStreamCallback, (u32)((slot << 3) + 2 * i + c));
      if (!v) return false;
      buf->sample[c] = v;
      int level, pan;
      GetChannelVolumePan(s, i, c, &level, &pan);
      MIXInitChannel(v, 0, level, kSendOff, kSendOff, pan, 127, 0);
      // Room for two parts, one for each ring half.
      _TARAMBlock* ring = bARAMHeapAlloc(2 * part, 0);
      if (!ring) return false;
      buf->aram[c] = ring;
      // The ring plays whole: it starts and wraps at its first frame and ends at its last nibble.
      const u32 o = (u32)ring->offset;
      // Voice addresses count nibbles, two to a byte, and the end address is inclusive. A ring of
      // 0x20000 bytes at 0x8000 runs from 0x10000 to 0x4FFFF.
      const u32 start = 2 * o, end = 2 * (o + ring->size) - 1;
      AXPBADDR addr;
      addr.loopFlag = 1;
      addr.format = AX_PB_FORMAT_ADPCM;
      addr.loopAddressHi = (u16)(start >> 16);
      addr.loopAddressLo = (u16)start;
      addr.endAddressHi = (u16)(end >> 16);
      addr.endAddressLo = (u16)end;
      addr.currentAddressHi = (u16)(start >> 16);
      addr.currentAddressLo = (u16)start;
      AXSetVoiceAddr(v, &addr);
      AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
      // A fallback: SetRatio does nothing when the output rate is not known.
      AXSetVoiceSrcRatio(v, 1.0f);
      SetRatio(v, s->frequency);
      const _TBADPCMHeader* h = s->adpcmHeader[i][c];
      AXPBADPCM adpcm;
      for (int k = 0; k < 8; ++k) {
        adpcm.a[k][0] = (u16)h->coef[k * 2];
        adpcm.a[k][1] = (u16)h->coef[k * 2 + 1];
      }
      adpcm.gain = h->gain;
      adpcm.pred_scale = h->ps;
      adpcm.yn1 = (u16)h->yn1;
      adpcm.yn2 = (u16)h->yn2;
      AXSetVoiceAdpcm(v, &adpcm);
      // The header's loop values stand only until UploadToARAM first fills half 1 and replaces
      // them.
      AXPBADPCMLOOP l = {h->lps, (u16)h->lyn1, (u16)h->lyn2};
      AXSetVoiceAdpcmLoop(v, &l);
    }
  }
  return true;
}

void DeleteEvents(_TBAudioStream* s) {
  if (s->backgroundLoadEvent) bkDeleteEventClient(s->backgroundLoadEvent);
  if (s->backgroundDMAEvent) bkDeleteEventClient(s->backgroundDMAEvent);
  s->backgroundLoadEvent = nullptr;
  s->backgroundDMAEvent = nullptr;
}

// bsStopAudioStream asks this while it waits for reads. With the drive unable to deliver, the
// looping voices would go on repeating what is in the ring, so they are halted.
bool DriveInTrouble() {
  switch (DVDGetDriveStatus()) {
    case DVD_STATE_FATAL_ERROR:
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK:
    case 11:
      return true;
    default:
      return false;
  }
}

// The refill step: once the voice has entered the half at nextPlayBuffer, the staged block goes to
// the half it left and the read of the next one is queued.
void bNotifyADPCM() {
  for (int slot = 0; slot < BNOOFAUDIOSTREAMS; ++slot) {
    _TBAudioStream* s = bActiveAudioStream[slot];
    if (!s || s->type != EBSOUNDSTREAMTYPE_ADPCM) continue;
    if ((s->flags & BSTREAMFLAG_READFAILED) && !(s->flags & BSTREAMFLAG_STOPPING)) {
      bsStopAudioStream(s);
      continue;
    }
    if (s->status != EBSOUNDSTREAMSTATUS_PLAYING || !s->soundBuffer[0]) continue;
    // The first channel of the first sub-stream serves as the clock for the whole stream, so the
    // stream cannot go on without it.
    AXVPB* v = s->soundBuffer[0]->sample[0];
    if (!v) {
      bsStopAudioStream(s);
      continue;
    }
    u32 current, loop;
    {
      Interrupts off;
      current = (u32)v->pb.addr.currentAddressHi << 16 | v->pb.addr.currentAddressLo;
      loop = (u32)v->pb.addr.loopAddressHi << 16 | v->pb.addr.loopAddressLo;
    }
    // Nibbles to bytes. With a part of 0x10000, a distance of 0x30000 nibbles is byte 0x18000,
    // which lies in half 1.
    const u32 pos = (current - loop) / 2;
    const u32 part = bAudioStreamBlockSize(s) / (u32)s->noofChannels;
    if (pos < (u32)s->nextPlayBuffer * part || pos >= (u32)(s->nextPlayBuffer + 1) * part) continue;
    // Straight after the start this sends the second block to half 1 once more. From the next
    // crossing on it is a block read since then.
    UploadToARAM(s);
    // The cleared half has now been uploaded and the voice is in the last block. The next crossing
    // takes it out of that block and finds -2.
    if (s->nextBlock == -1) {
      s->nextBlock = -2;
      s->nextPlayBuffer ^= 1;
      s->nextWritePos ^= 1;
      return;
    }
    if (s->nextBlock == -2) {
      bsStopAudioStream(s);
      return;
    }
    s->nextBlock += 1;
    s->nextPlayBuffer ^= 1;
    s->nextWritePos ^= 1;
    // When a loop's block 0 is uploaded nextBlock goes to 1 and the voice is still in the last
    // block. At the next crossing it goes to 2 and the voice enters block 0, so the report comes
    // as the loop is heard.
    if (s->nextBlock == 2 && (s->flags & BSTREAMFLAG_LOOPED)) {
      s->flags = s->flags & (~(u32)BSTREAMFLAG_LOOPED);
      Notify(s, BAUDIOSTREAM_LOOPED, nullptr);
    }
    GetNextBlock(s);
  }
}

}  // namespace

u32 bAudioStreamBlockSize(const _TBAudioStream* stream) { return stream->noofStreams > 1 ? 0x10000u : 0x20000u; }
// Two halves of one block per sub-stream: 0x60000 for 3 sub-streams, 0x40000 for one. A buffer
// handed to bsSetAudioStreamData needs at least this much.
u32 bAudioStreamStagingSize(const _TBAudioStream* stream) {
  return stream->noofStreams > 1 ? (u32)stream->noofStreams << 17 : 0x40000u;
}

int bInitSpecificMusic() {
  for (int i = 0; i < BNOOFAUDIOSTREAMS; ++i) {
    bActiveAudioStream[i] = nullptr;
    bStreamLastUpdateTime[i] = 0;
    bStreamNextMarkerEx[i] = 0;
    memset(&slotState[i], 0, sizeof slotState[i]);
  }
  // A stream's reads complete through these events: without them no stream could ever play, so the
  // layer does not come up (and takes back the events it made).
  for (int i = 0; i < BNOOFAUDIOSTREAMS; ++i) {
    const int load = bkCreateEvent(bAudioBkgLoadEventName[i]);
    // The second event is only tried if the first was made, so dma being set means that both
    // exist.
    const int dma = load && bkCreateEvent(bAudioBkgDMAEventName[i]);
    if (dma) continue;
    bkPrintf("bInitSpecificMusic: the stream events cannot be made; music is not available\n");
    if (load) bkDeleteEvent(bAudioBkgLoadEventName[i]);
    for (int k = 0; k < i; ++k) {
      bkDeleteEvent(bAudioBkgLoadEventName[k]);
      bkDeleteEvent(bAudioBkgDMAEventName[k]);
    }
    return 0;
  }
  bNoofActiveAudioStreams = 0;
  bMusicInitialised = 1;
  return 1;
}

void bShutdownSpecificMusic() {
  if (!bMusicInitialised) return;
  // Has to come before the events are deleted, because a stop may still be waiting for completions
  // that arrive through them.
  bStopAllAudioStreams();
  for (int i = 0; i < BNOOFAUDIOSTREAMS; ++i) {
    bkDeleteEvent(bAudioBkgLoadEventName[i]);
    bkDeleteEvent(bAudioBkgDMAEventName[i]);
  }
  bMusicInitialised = 0;
}

_TBAudioStream* bLoadAudioStreamRecord(_TBPackageIndex* index, u32 crc) {
  LoadContext lc = {crc, index};
  return (_TBAudioStream*)bkLoadFixedUpFile(index, crc, FixupSingle, &lc);
}

_TBResourceInfo* bLoadAudioStreamByCRC(_TBPackageIndex* pak, unsigned int crc) {
  _TBAudioStream* s = bLoadAudioStreamRecord(pak, crc);
  return s ? &s->resInfo : nullptr;
}

// Undoes the &s->resInfo of bLoadAudioStreamByCRC; the cast holds only while resInfo is the first
// member of the record.
void bDeleteAudioStream(_TBResourceInfo* resource) { bDeleteAudioStreamRecord((_TBAudioStream*)resource); }

// Loads one file with many records, checks and readies them, then registers each as a resource.
// Returns their number, so 0 stands for an empty array as well as for a failure.
int bLoadAudioStreamArray(_TBPackageIndex* index) {
  int size = 0;
  u8* file = bkLoadFileByCRC(index, ArrayCRC(), nullptr, &size, nullptr, 0);
  if (!file) return 0;
  // When the package is not loaded in memory the file is a buffer of its own, which has to be
  // freed on a refusal; otherwise it is part of the package and must not be.
  const bool own = !index->id.loaded;
  const u32 end = ArrayCRC();
  // An array inside an in-memory package is met again when its resources are made anew: the record of
  // images fixed up tells, never the file's own bytes.
  const bool swapped = !own && bkImageFixedUp(file, (unsigned int)size);
  // Walk the records within the file to its terminator before anything is swapped or registered.
  u64 at = 0;
  // Starts at -1 and rises by one per record, so an array with only the terminator ends at -1 and
  // noof becomes 0.
  int count = -1;
  const char* why = nullptr;
  if ((uintptr_t)file & 3) why = "misaligned";
  while (!why) {
    // The terminator too must have room for a whole record, because fields of it are written at
    // the end of this function.
    if (at + sizeof(_TBAudioStream) > (u64)size) {
      why = "no terminator";
      break;
    }
    const u8* rec = file + at;
    u32 crc;
    memcpy(&crc, rec + 12, 4);
    if (!swapped) crc = Swap32(crc);
    if (crc == end) break;
    u64 extent = 0;
    if (!RecordExtent(rec, swapped, &extent)) {
      why = "a record with sub-streams outside 1 to 4";
      break;
    }
    at += extent;
    ++count;
  }
  if (why) {
    bkPrintf("Audio stream array of %s refused: %s in its %d bytes\n", index->pakFilename, why, size);
    if (own) bkHeapFree(file);
    return 0;
  }
  const int noof = count + 1;
  // Check every record before registering any.
  at = 0;
  for (int i = 0; i < noof; ++i) {
    _TBAudioStream* s = (_TBAudioStream*)(file + at);
    u64 extent = 0;
    // Read before SwapRecord changes the byte order, so that swapped still describes the bytes.
    RecordExtent((u8*)s, swapped, &extent);
    const bool fresh = !swapped;
    if (fresh)
      SwapRecord(s);
    else
      ClearRecordLinks(s);
    // The limit is the record's own extent, so its markers and headers cannot reach into the next
    // record.
    if (fresh && !CheckRecord(s, extent, index)) {
      bkPrintf("Audio stream array of %s refused: record %d is malformed\n", index->pakFilename, i);
      if (own) bkHeapFree(file);
      return 0;
    }
    PrepareRecord(s, index, fresh);
    at += extent;
  }
  at = 0;
  for (int i = 0; i < noof; ++i) {
    _TBAudioStream* s = (_TBAudioStream*)(file + at);
    u64 extent = 0;
    RecordExtent((u8*)s, true, &extent);
    // Set after PrepareRecord, which strips this bit. It tells bDeleteAudioStreamRecord that the
    // record shares its memory with others.
    s->flags = s->flags | (BSTREAMFLAG_ARRAY);
    s->originalFlags |= BSTREAMFLAG_ARRAY;
    bAddGlobalResource(&s->resInfo, index, EBRESTYPE_AUDIOSTREAM, s->groupId);
    at += extent;
  }
  _TBAudioStream* term = (_TBAudioStream*)(file + at);
  if (!swapped) bkSwapResourceInfo(&term->resInfo);
  // Noted once the terminator is swapped too, so a later load of the same package image reads its
  // words as they are.
  if (!own && !swapped) bkNoteImageFixedUp(file, (unsigned int)size, (const void*)&bLoadAudioStreamArray);
  // Keeps the start of the file, which bDeleteAudioStreamRecord needs to look over the records and
  // to free the block.
  term->resInfo.pContext = file;
  term->resInfo.packageId = index->id;
  term->resInfo.type = EBRESTYPE_AUDIOSTREAM;
  // With the array bit clear the terminator can be told from a real record.
  term->originalFlags = 0;
  // With no records there is no later delete that would free the file.
  if (noof == 0 && own) bkHeapFree(file);
  return noof;
}

// A single record is freed directly unless it lies in a loaded package. An array record is only
// marked, and the shared block goes with the last of them: of three records the first two deletes
// mark, the third frees.
void bDeleteAudioStreamRecord(_TBAudioStream* stream) {
  if (!stream) return;
  bsStopAudioStream(stream);
  bsFreeAudioStreamData(stream);
  if (!(stream->originalFlags & BSTREAMFLAG_ARRAY)) {
    if (!stream->resInfo.packageId.loaded) bkHeapFree(stream);
    return;
  }
  stream->originalFlags |= BSTREAMFLAG_DELETED;
  stream->flags = stream->flags | (BSTREAMFLAG_DELETED);
  // Find the terminator: the records follow one another up to it.
  const u32 end = ArrayCRC();
  u8* p = (u8*)stream;
  for (;;) {
    _TBAudioStream* s = (_TBAudioStream*)p;
    if (s->resInfo.crc == end && !(s->originalFlags & BSTREAMFLAG_ARRAY)) break;  // the terminator
    if (!(s->originalFlags & BSTREAMFLAG_ARRAY)) return;
    u64 extent = 0;
    RecordExtent(p, true, &extent);
    p += extent;
  }
  _TBAudioStream* term = (_TBAudioStream*)p;
  // Inside a loaded package the memory belongs to the package.
  if (term->resInfo.packageId.loaded) return;
  u8* first = (u8*)term->resInfo.pContext.get();
  for (u8* q = first; q != p;) {
    _TBAudioStream* s = (_TBAudioStream*)q;
    // One record still in use keeps the whole block alive.
    if (!(s->originalFlags & BSTREAMFLAG_DELETED)) return;
    u64 extent = 0;
    RecordExtent(q, true, &extent);
    q += extent;
  }
  bkHeapFree(first);
}

// Returns 1 once the stream has its slot and the preload is under way; sound begins later, in
// DMACompleteCallback. On a failure the voices, buffer and event traps made so far are given back.
int bsPlayAudioStream(_TBAudioStream* stream, u32 flags, u32 volume, int pan, u32 frequency,
                      TBAudioStreamCallback callback, void* context, int) {
  if (!stream || !bMusicInitialised) return 0;
  if (stream->type != EBSOUNDSTREAMTYPE_ADPCM) {
    bkPrintf("Audio stream 0x%08x: type %d is not played\n", stream->resInfo.crc, stream->type);
    return 0;
  }
  u32 f = (stream->flags & BSTREAMFLAG_CALLERDATA) | stream->originalFlags | (flags & BSTREAMFLAG_PRESEEK);
  // The caller's loop flag inverts the record's own: a looping record played with it plays once, a
  // non-looping one loops.
  if (flags & BSTREAMFLAG_LOOP) f ^= BSTREAMFLAG_LOOP;
  // A stream that is already playing is stopped first, which also frees its slot for the search
  // below.
  bsStopAudioStream(stream);
  stream->flags = f;
  if (bNoofActiveAudioStreams >= BNOOFAUDIOSTREAMS) return 0;
  int slot = 0;
  while (slot < BNOOFAUDIOSTREAMS && bActiveAudioStream[slot]) ++slot;
  if (slot >= BNOOFAUDIOSTREAMS) return 0;
  stream->streamNumber = slot;
  stream->backgroundChannel = slot + 1;
  // Clears primed among the rest, so the first upload takes its decoder history from the headers.
  memset(&slotState[slot], 0, sizeof slotState[slot]);
  // Traps left on these events would otherwise run beside the ones set next.
  bkDeleteEventTraps(bAudioBkgLoadEventName[slot]);
  bkDeleteEventTraps(bAudioBkgDMAEventName[slot]);
  stream->backgroundLoadEvent = bkTrapEventCallback(bAudioBkgLoadEventName[slot], BlockLoadedCallback, stream);
  stream->backgroundDMAEvent = bkTrapEventCallback(bAudioBkgDMAEventName[slot], DMACompleteCallback, stream);
  stream->frequency = frequency ? (s32)frequency : stream->originalFrequency;
  for (int i = 0; i < stream->noofStreams; ++i) {
    stream->volume[i] = (s32)volume;
    stream->pan[i] = pan;
  }
  bool ok = CreateSoundBuffer(stream, slot);
  const u32 staging = 2 * (u32)stream->noofStreams * bAudioStreamBlockSize(stream);
  if (ok && !(stream->flags & BSTREAMFLAG_CALLERDATA)) {
    stream->data = (u8*)bkHeapAlloc(staging, "File", 0, kSoundAlloc);
    ok = stream->data.get() != nullptr;
  }
  if (ok) memset(stream->data.get(), 0, staging);
  if (ok) {
    char name[300];
    const int n = snprintf(name, sizeof name, "%s.gcp", stream->package->pakFilename);
    _TBFileHandleType* fp = nullptr;
    // A name cut short by snprintf returns a length of at least the buffer's size and is refused
    // rather than opened.
    ok = n > 0 && n < (int)sizeof name && bkOpenFileReadOnly(name, &fp) && fp;
    if (ok) stream->backgroundLoadHandle = fp;
    else bkPrintf("Audio stream 0x%08x: cannot open %s\n", stream->resInfo.crc, name);
  }
  // The slot table and the count have not been touched yet, so neither needs undoing.
  if (!ok) {
    DeleteSoundBuffer(stream);
    if (!(stream->flags & BSTREAMFLAG_CALLERDATA) && stream->data) {
      bkHeapFree(stream->data);
      stream->data = nullptr;
    }
    DeleteEvents(stream);
    stream->backgroundChannel = EBBKGCHANNEL_INVALID;
    stream->status = EBSOUNDSTREAMSTATUS_IDLE;
    return 0;
  }
  int level = (int)((volume * (u32)bGlobalStreamVolume) >> 8);
  level = bByteToDecibelLUT[level > 255 ? 255 : level] / 10;
  stream->nextPlayBuffer = 1;
  // Must be set before the first read is queued, as BlockLoadedCallback and DMACompleteCallback
  // only step the preload on in this state.
  stream->status = EBSOUNDSTREAMSTATUS_PRELOADING;
  stream->nextWritePos = 0;
  stream->adpcmPacketsRead = 0;
  stream->nextBlock = 0;
  {
    Interrupts off;
    for (int i = 0; i < stream->noofStreams; ++i)
      for (int c = 0; c < stream->noofChannels; ++c) {
        AXVPB* v = stream->soundBuffer[i]->sample[c];
        if (!v) continue;
        MIXSetInput(v, level);
        if (frequency) SetRatio(v, (int)frequency);
      }
  }
  stream->callback = (u32)(uintptr_t)callback;
  stream->context = context;
  // From here on bUpdateMusic, bDropStreamCallback and bStopAllAudioStreams can see the stream.
  bActiveAudioStream[slot] = stream;
  ++bNoofActiveAudioStreams;
  bStreamLastUpdateTime[slot] = 0;
  bStreamNextMarkerEx[slot] = 0;
  stream->cursorPos = stream->prevCursorPos = 0.0f;
  GetNextBlock(stream);
  return 1;
}

// Blocks until the stream's reads and its preload have ended, then frees what it holds and returns
// it to idle. The stopping flag makes a call from within the waiting loops return at once.
void bsStopAudioStream(_TBAudioStream* stream) {
  if (!stream || stream->backgroundChannel == EBBKGCHANNEL_INVALID || (stream->flags & BSTREAMFLAG_STOPPING)) return;
  stream->flags = stream->flags | (BSTREAMFLAG_STOPPING);
  // Reads still out write into the staging buffer, so it cannot be freed before they complete. The
  // loop keeps loading and events running, since completions arrive through them.
  while (stream->loadsPending > 0) {
    bUpdateBkgLoad();
    if (DriveInTrouble()) StopSoundBuffer(stream);
    bReadPhysicalInputDevices(1);
    bkUpdate(0x10);
    bUpdateBkgLoad();
    bHandleDVDErrors(nullptr);
    bkSleep(0, 1);
  }
  // A preload may still have a transfer on its way to ARAM; DMACompleteCallback sees the stopping
  // flag and leaves the preloading state.
  while (stream->status == EBSOUNDSTREAMSTATUS_PRELOADING) {
    bkUpdate(0x18);
    bkUpdate(0x10);
    bUpdateBkgLoad();
    bHandleDVDErrors(nullptr);
    // A preload whose transfers have all completed and were reported cannot end by itself.
    if (bUpdateARAM() == 0 && stream->status == EBSOUNDSTREAMSTATUS_PRELOADING && stream->loadsPending == 0) break;
    bkSleep(0, 1);
  }
  DeleteSoundBuffer(stream);
  stream->status = EBSOUNDSTREAMSTATUS_IDLE;
  DeleteEvents(stream);
  if (stream->backgroundLoadHandle) {
    bkPrintf("Closing background load file handle\n");
    _TBFileHandleType* fp = stream->backgroundLoadHandle;
    bkPrintf("NULLing background load file handle\n");
    stream->backgroundLoadHandle = nullptr;
    bkCloseFile(fp);
    bkPrintf("Closed background load file handle\n");
  }
  // A buffer supplied by the caller is left in place, so it serves the next play as well.
  if (!(stream->flags & BSTREAMFLAG_CALLERDATA) && stream->data) {
    bkHeapFree(stream->data);
    stream->data = nullptr;
  }
  const int slot = stream->streamNumber;
  // The slot is given up only if it still holds this stream.
  if (slot >= 0 && slot < BNOOFAUDIOSTREAMS && bActiveAudioStream[slot] == stream) {
    bActiveAudioStream[slot] = nullptr;
    --bNoofActiveAudioStreams;
  }
  stream->backgroundChannel = EBBKGCHANNEL_INVALID;
  stream->flags = stream->flags & (~(u32)BSTREAMFLAG_STOPPING);
  // Comes last, when the stream is idle and its slot is free, so that the callback can start a
  // stream in it.
  Notify(stream, BAUDIOSTREAM_FINISHED, nullptr);
}

void bStopAllAudioStreams() {
  for (int i = 0; i < BNOOFAUDIOSTREAMS; ++i)
    if (bActiveAudioStream[i]) bsStopAudioStream(bActiveAudioStream[i]);
}

// A negative subStream means all of them. An idle stream has no voices and gives 0, and its volume
// is not stored.
int bsSetAudioStreamVolume(_TBAudioStream* stream, u32 volume, int pan, int subStream) {
  if (!stream || !stream->soundBuffer[0]) return 0;
  if (subStream >= stream->noofStreams) return 0;
  Interrupts off;
  for (int i = 0; i < stream->noofStreams; ++i) {
    if ((subStream >= 0 && i != subStream) || !stream->soundBuffer[i]) continue;
    stream->volume[i] = (s32)volume;
    stream->pan[i] = pan;
    for (int c = 0; c < stream->noofChannels; ++c) {
      AXVPB* v = stream->soundBuffer[i]->sample[c];
      if (!v) continue;
      int level, p;
      GetChannelVolumePan(stream, i, c, &level, &p);
      MIXSetInput(v, level);
      MIXSetPan(v, p);
    }
  }
  return 1;
}

int bsSetAudioStreamFrequency(_TBAudioStream* stream, u32 frequency) {
  if (!stream) return 0;
  // A rate of 0 restores the recorded one; others are held to 8000..48000, so 96000 becomes 48000.
  int f = frequency ? (int)(frequency > 48000 ? 48000 : frequency < 8000 ? 8000 : frequency) : stream->originalFrequency;
  stream->frequency = f;
  Interrupts off;
  for (int i = 0; i < stream->noofStreams; ++i)
    if (_TBAudioStreamBuffer* buf = stream->soundBuffer[i])
      for (int c = 0; c < stream->noofChannels; ++c)
        if (buf->sample[c]) SetRatio(buf->sample[c], f);
  return 1;
}

// A pause takes effect only on a playing stream; during preload it is ignored. The loop flag
// counts from the next time the stream runs past its last block, and lasts until the next play
// rebuilds the flags.
int bsSetAudioStreamFlags(_TBAudioStream* stream, u32 flags) {
  if (!stream) return 0;
  if ((flags & BSTREAMFLAG_PAUSED) && stream->status == EBSOUNDSTREAMSTATUS_PLAYING) {
    StopSoundBuffer(stream);
    stream->status = EBSOUNDSTREAMSTATUS_PAUSED;
    stream->flags = stream->flags | (BSTREAMFLAG_PAUSED);
  }
  if (flags & BSTREAMFLAG_LOOP) stream->flags = stream->flags | (BSTREAMFLAG_LOOP);
  return 1;
}

int bsClearAudioStreamFlags(_TBAudioStream* stream, u32 flags) {
  if (!stream) return 0;
  // After a failed read the ring is no longer being filled, so such a stream is not set running
  // again.
  if ((flags & BSTREAMFLAG_PAUSED) && stream->status == EBSOUNDSTREAMSTATUS_PAUSED &&
      !(stream->flags & BSTREAMFLAG_READFAILED)) {
    PlaySoundBuffer(stream);
    stream->status = EBSOUNDSTREAMSTATUS_PLAYING;
    stream->flags = stream->flags & (~(u32)BSTREAMFLAG_PAUSED);
    // Restarts the cursor's clock, so that the time spent paused does not move it.
    if (stream->streamNumber >= 0 && stream->streamNumber < BNOOFAUDIOSTREAMS)
      bStreamLastUpdateTime[stream->streamNumber] = bkTimerRead();
  }
  if (flags & BSTREAMFLAG_LOOP) stream->flags = stream->flags & (~(u32)BSTREAMFLAG_LOOP);
  return 1;
}

int bsSetAudioStreamData(_TBAudioStream* stream, void* data) {
  if (!stream) return 0;
  // The size can only be checked for a heap block. Other memory is accepted as it is, so the
  // caller must provide bAudioStreamStagingSize bytes.
  if (data && bkIsHeapBlock(data) == 1 && bkHeapBlockSize(data) < bAudioStreamStagingSize(stream)) return 0;
  // A playing stream keeps the buffer it streams into.
  if (stream->backgroundChannel != EBBKGCHANNEL_INVALID) return 0;
  stream->data = (u8*)data;
  if (data)
    stream->flags = stream->flags | (BSTREAMFLAG_CALLERDATA);
  else
    stream->flags = stream->flags & (~(u32)BSTREAMFLAG_CALLERDATA);
  return 1;
}

void bsFreeAudioStreamData(_TBAudioStream* stream) {
  if (!stream || !(stream->flags & BSTREAMFLAG_CALLERDATA)) return;
  // The caller's buffer stays the caller's: the stream only lets go of it (freeing it here freed a
  // buffer its owner frees again, such as a stream group's shared buffer).
  stream->data = nullptr;
  stream->flags = stream->flags & (~(u32)BSTREAMFLAG_CALLERDATA);
}

void bUpdateMusic() {
  if (!bMusicInitialised) return;
  // Comes first because it may stop streams; the loop below then finds their slots empty.
  bNotifyADPCM();
  const unsigned long long now = bkTimerRead();
  for (int slot = 0; slot < BNOOFAUDIOSTREAMS; ++slot) {
    _TBAudioStream* s = bActiveAudioStream[slot];
    if (!s || s->status != EBSOUNDSTREAMSTATUS_PLAYING) continue;
    const float ms = bkTimerToMilliseconds(bkTimerDelta(bStreamLastUpdateTime[slot], now));
    bStreamLastUpdateTime[slot] = now;
    s->prevCursorPos = s->cursorPos;
    // The cursor counts milliseconds at the recorded rate: 16 ms at 48000 Hz of a 24000 Hz stream
    // move it by 32.
    s->cursorPos += ms * (float)s->frequency / (float)s->originalFrequency;
    if (s->cursorPos > s->durationMs && s->durationMs > 0.0f) {
      s->cursorPos -= s->durationMs;
      bStreamNextMarkerEx[slot] = 0;
    }
    const u32 size = (s->flags & BSTREAMFLAG_LONGMARKERS) ? 64 : 8;
    // Needs the markers in ascending order of time, as it stops at the first one still ahead of
    // the cursor.
    for (u32 k = bStreamNextMarkerEx[slot]; k < s->noofMarkersEx && s->markersEx; ++k) {
      _TBAudioStreamMarker* m = (_TBAudioStreamMarker*)(s->markersEx.get() + k * size);
      if (m->time > s->cursorPos) break;
      // With the cursor going from 100 to 116, markers at 110 and 116 are reported; one at 100
      // belonged to the step before and one at 120 waits.
      if (m->time > s->prevCursorPos) {
        Notify(s, BAUDIOSTREAM_MARKER, m);
        bStreamNextMarkerEx[slot] = k + 1;
        // The callback may have stopped or replaced the stream, and then its markers are no longer
        // to be walked.
        if (bActiveAudioStream[slot] != s) break;
      }
    }
  }
}

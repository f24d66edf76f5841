// The DSP mixer's voices and frames. Each audio-interface DMA callback mixes the next 5 ms frame
// into one of two blocks and queues it, so the frames follow the DMA's clock (the virtual clock
// headless). The per-voice work: read the source sample by sample (decoding ADPCM as it goes),
// interpolate linearly at the 16.16 rate ratio, and add the sample times the voice's six gains into
// the buses.
#include <string.h>

#include "../thp/adpcmDecode.h"
#include "axInternal.h"
#include "host/plsound.h"
#include "sdk/ai.h"
#include "sdk/os.h"

namespace {

const u32 kMaxFramePairs = 240;  // 5 ms at 48 kHz

// The playing side of a voice, kept apart from the parameter block that callers see. Addresses
// count in the unit of the format: nibbles for ADPCM, samples for PCM16, bytes for PCM8.
struct VoiceMix {
  u32 ratio = 0x10000;  // 16.16
  u32 frac = 0;         // 0..0xFFFF
  s32 prev = 0, curr = 0;
  bool primed = false;
  bool ended = false;
  bool drained = false;
  u32 cur = 0, end = 0, loop = 0;
  u16 format = AX_PB_FORMAT_PCM16;
  u16 loopFlag = 0;
  u8 ps = 0;
  s32 yn1 = 0, yn2 = 0;
  s32 gain[6] = {};  // Q15
  float gainF[6] = {};
  u32 samplesPlayed = 0;
  u32 loops = 0;
  // Only ClearVoice resets this, so a voice reports at most once per acquisition, even when new
  // addresses are loaded.
  bool reportedBadAddress = false;
};

struct AXState {
  bool initialized = false;
  AXVPB voice[AX_MAX_VOICES];
  VoiceMix mix[AX_MAX_VOICES];
  AXUserCallback callback = nullptr;
  AXAuxCallback auxA = nullptr, auxB = nullptr;
  void* auxAContext = nullptr;
  void* auxBContext = nullptr;
  u32 mode = AX_MODE_STEREO;
  bool mono = false;
  AIDCallback previousDMACallback = nullptr;
  // Set when AXInit found the DMA stopped and started it itself; only then does AXQuit stop it.
  bool startedDMA = false;
  u32 block = 0;
  u32 intoFrame = 0;  // output samples of the current frame already mixed
  u64 mixed = 0;
};

AXState& X() {
  static AXState* s = [] {
    AXState* x = new AXState();
    for (u32 k = 0; k < AX_MAX_VOICES; ++k) x->voice[k].index = k;
    return x;
  }();
  return *s;
}

// The DMA blocks live in the program's data, which has 32-bit addresses.
alignas(32) s16 gBlocks[2][kMaxFramePairs * 2];

// Restores the level it found instead of enabling interrupts, so guards may nest, as when a
// callback run by the mixer calls the setters.
struct Guard {
  BOOL level;
  Guard() : level(OSDisableInterrupts()) {}
  ~Guard() { OSRestoreInterrupts(level); }
};

u32 Join(u16 hi, u16 lo) { return (u32)hi << 16 | lo; }

// Starts the voice afresh at the given address. The ADPCM state, ratio and gains are left alone,
// but frac is zeroed, so a fraction passed to AXSetVoiceSrc lasts only if that call comes after
// this one.
void LoadAddr(VoiceMix& m, const AXPBADDR& a) {
  m.format = a.format;
  m.loopFlag = a.loopFlag;
  m.loop = Join(a.loopAddressHi, a.loopAddressLo);
  m.end = Join(a.endAddressHi, a.endAddressLo);
  m.cur = Join(a.currentAddressHi, a.currentAddressLo);
  m.primed = false;
  m.ended = false;
  m.drained = false;
  m.frac = 0;
  m.prev = m.curr = 0;
  m.samplesPlayed = 0;
  m.loops = 0;
}

void StoreCurrent(AXVPB& v, const VoiceMix& m) {
  v.pb.addr.currentAddressHi = (u16)(m.cur >> 16);
  v.pb.addr.currentAddressLo = (u16)m.cur;
  v.pb.adpcm.pred_scale = m.ps;
  v.pb.adpcm.yn1 = (u16)m.yn1;
  v.pb.adpcm.yn2 = (u16)m.yn2;
  v.pb.src.currentAddressFrac = (u16)m.frac;
}

// The index must survive the wipe, because the setters use it to find the voice's VoiceMix. The
// fresh VoiceMix has ratio 1.0 and zero gains, so the voice stays silent until PLAXSetVoiceGains.
void ClearVoice(AXVPB& v, VoiceMix& m) {
  const u32 index = v.index;
  memset(&v, 0, sizeof v);
  v.index = index;
  m = VoiceMix();
}

// The next source sample of the voice, moving its address on; -1 in *stop when the voice ends.
s32 ReadNext(AXVPB& v, VoiceMix& m, const u8* aram, u32 aramSize, bool* stop) {
  // After the last sample, the next call returns 0 and sets drained; the call after that sets
  // *stop.
  if (m.ended) {
    // One sample of silence after the end lets the interpolation reach the last sample; then the
    // voice stops.
    if (m.drained) *stop = true;
    m.drained = true;
    return 0;
  }
  u32 a = m.cur;
  s32 s = 0;
  bool bad = false;
  switch (m.format) {
    case AX_PB_FORMAT_ADPCM: {
      // An ADPCM frame is 16 nibbles, the first two being its header byte. At 0x20 the header is
      // read from byte 0x10, and the sample comes from nibble 0x22, the high half of byte 0x11.
      if ((a & 15) < 2) {
        if (a / 2 >= aramSize) {
          bad = true;
          break;
        }
        // A start or loop address past the header skips this, so m.ps must already hold the value
        // set by AXSetVoiceAdpcm or the loop state.
        if ((a & 15) == 0) m.ps = aram[a / 2];
        a = (a & ~15u) + 2;
      }
      if (a / 2 >= aramSize) {
        bad = true;
        break;
      }
      const u8 b = aram[a / 2];
      const int nib = (a & 1) ? (b & 15) : (b >> 4);
      const u32 pred = (m.ps >> 4) & 7;
      s = PLAdpcmDecodeSample(nib, m.ps & 15, (s16)v.pb.adpcm.a[pred][0], (s16)v.pb.adpcm.a[pred][1], &m.yn1, &m.yn2);
      break;
    }
    case AX_PB_FORMAT_PCM16:
      // 64-bit arithmetic keeps a huge sample address from wrapping back into range.
      if ((u64)a * 2 + 1 >= aramSize) {
        bad = true;
        break;
      }
      // Samples lie in auxiliary RAM high byte first, whatever the host's order.
      s = (s16)(u16)((u32)aram[a * 2] << 8 | aram[a * 2 + 1]);
      break;
    case AX_PB_FORMAT_PCM8:
      if (a >= aramSize) {
        bad = true;
        break;
      }
      s = (s32)(s8)aram[a] * 256;
      break;
    default:
      bad = true;
      break;
  }
  if (bad) {
    if (!m.reportedBadAddress)
      OSReport("AX: voice %u reads outside auxiliary RAM (format %u, address 0x%x); stopped\n", v.index, m.format,
               a);
    m.reportedBadAddress = true;
    *stop = true;
    return 0;
  }
  ++m.samplesPlayed;
  // The end address is inclusive: with loop 100 and end 103 the addresses run 102, 103, 100.
  if (a >= m.end) {
    if (m.loopFlag) {
      a = m.loop;
      ++m.loops;
      if (m.format == AX_PB_FORMAT_ADPCM) {
        // The decoder predicts from its two previous outputs, so a jump back must restore the ones
        // that belong to the loop point, or the decoded sound would go wrong from there on.
        m.ps = (u8)v.pb.adpcmLoop.loop_pred_scale;
        m.yn1 = (s16)v.pb.adpcmLoop.loop_yn1;
        m.yn2 = (s16)v.pb.adpcmLoop.loop_yn2;
      }
    } else {
      m.ended = true;
    }
  } else {
    ++a;
  }
  m.cur = a;
  return s;
}

struct Buses {
  s32 main[2][kMaxFramePairs];
  // Per aux bus: left, right and a third channel. MixVoice never writes the third; only an aux
  // callback can fill it, and half of it then goes to each side.
  s32 aux[2][3][kMaxFramePairs];
};

void MixVoice(AXVPB& v, VoiceMix& m, Buses& b, u32 n, const u8* aram, u32 aramSize) {
  bool stop = false;
  if (!m.primed) {
    m.prev = 0;
    m.curr = ReadNext(v, m, aram, aramSize, &stop);
    m.primed = true;
  }
  const bool interpolate = v.pb.srcSelect != AX_SRC_TYPE_NONE;
  const s64 g0 = m.gain[0], g1 = m.gain[1], g2 = m.gain[2], g3 = m.gain[3], g4 = m.gain[4], g5 = m.gain[5];
  u32 i = 0;
  for (; i < n && !stop; ++i) {
    // Halfway (frac 0x8000) between 1000 and 2000 gives 1500. Without interpolation curr is used
    // as it is, but the ratio still sets the pace.
    const s64 s = interpolate ? m.prev + (((s64)(m.curr - m.prev) * (s64)m.frac) >> 16) : m.curr;
    b.main[0][i] += (s32)((s * g0) >> 15);
    b.main[1][i] += (s32)((s * g1) >> 15);
    if (g2 | g3) {
      b.aux[0][0][i] += (s32)((s * g2) >> 15);
      b.aux[0][1][i] += (s32)((s * g3) >> 15);
    }
    if (g4 | g5) {
      b.aux[1][0][i] += (s32)((s * g4) >> 15);
      b.aux[1][1][i] += (s32)((s * g5) >> 15);
    }
    m.frac += m.ratio;
    // At ratio 2.5 the reads per output alternate between 2 and 3. A ratio below 1.0 reuses the
    // same pair for several outputs.
    while (m.frac >= 0x10000 && !stop) {
      m.frac -= 0x10000;
      m.prev = m.curr;
      m.curr = ReadNext(v, m, aram, aramSize, &stop);
    }
  }
  if (stop) {
    // The voice has played its last sample (or ran off auxiliary RAM): it stops itself.
    v.pb.state = AX_PB_STATE_STOP;
    m.frac = 0;
  }
  StoreCurrent(v, m);
}

s16 Clamp16(s32 v) { return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Mixes n (at most one frame) output samples into out.
void MixChunk(AXState& x, s16* out, u32 n) {
  // One set is shared by all calls, so callers must hold a Guard, as DMACallback and PLAXAdvance
  // do. It is cleared each time because the voices add to it.
  static Buses b;
  memset(&b, 0, sizeof b);
  u32 aramSize = 0;
  const u8* aram = PLARMemory(&aramSize);
  for (u32 k = 0; k < AX_MAX_VOICES; ++k) {
    AXVPB& v = x.voice[k];
    if (v.priority == AX_PRIORITY_FREE || v.pb.state != AX_PB_STATE_RUN) continue;
    if (!aram) {
      v.pb.state = AX_PB_STATE_STOP;
      continue;
    }
    MixVoice(v, x.mix[k], b, n, aram, aramSize);
  }
  const AXAuxCallback aux[2] = {x.auxA, x.auxB};
  void* const context[2] = {x.auxAContext, x.auxBContext};
  for (int a = 0; a < 2; ++a) {
    // Without a callback the aux bus is not returned to the main mix, so whatever the voices sent
    // to it is not heard.
    if (!aux[a]) continue;
    AXAUX_BUFFERS buffers = {b.aux[a][0], b.aux[a][1], b.aux[a][2], n};
    aux[a](&buffers, context[a]);
    for (u32 i = 0; i < n; ++i) {
      b.main[0][i] += b.aux[a][0][i] + b.aux[a][2][i] / 2;
      b.main[1][i] += b.aux[a][1][i] + b.aux[a][2][i] / 2;
    }
  }
  for (u32 i = 0; i < n; ++i) {
    s32 l = b.main[0][i], r = b.main[1][i];
    // The sum is taken in 64 bits since both sides are still unclamped; clipping happens only
    // once, after voices and aux returns are added.
    if (x.mono) l = r = (s32)(((s64)l + r) / 2);
    out[i * 2] = Clamp16(l);
    out[i * 2 + 1] = Clamp16(r);
  }
  x.mixed += n;
}

u32 FramePairs() { return AIGetDSPSampleRate() == AI_SAMPLERATE_48KHZ ? 240u : 160u; }

// Mixes n output samples into out, running the frame callback at every frame start.
void Run(AXState& x, u32 n, s16* out) {
  const u32 frame = FramePairs();
  while (n) {
    // Needed when the rate falls between calls: intoFrame 200 was valid in a 240-pair frame but
    // lies past the end of a 160-pair one, and the subtraction below would wrap.
    if (x.intoFrame >= frame) x.intoFrame = 0;
    // The callback comes before mixing, so the voice changes it makes are heard in the frame that
    // follows.
    if (x.intoFrame == 0 && x.callback) x.callback();
    // With a frame of 160, intoFrame 100 and n 200, this mixes 60, runs the callback, then mixes
    // 140.
    const u32 chunk = n < frame - x.intoFrame ? n : frame - x.intoFrame;
    MixChunk(x, out, chunk);
    out += chunk * 2;
    n -= chunk;
    x.intoFrame += chunk;
    if (x.intoFrame >= frame) x.intoFrame = 0;
  }
}

// The audio interface's DMA callback: the block that just started was mixed last time; mix the
// one after it and queue it.
void DMACallback() {
  AXState& x = X();
  Guard g;
  // A callback chained in front of the mixer may go on calling here after AXQuit.
  if (!x.initialized) return;
  x.block ^= 1;
  s16* block = gBlocks[x.block];
  const u32 frame = FramePairs();
  x.intoFrame = 0;
  Run(x, frame, block);
  DCFlushRange(block, frame * 4);
  AIInitDMA(PL_ADDR32(block), frame * 4);
}

bool Valid(const AXVPB* voice) {
  AXState& x = X();
  return voice && voice >= x.voice && voice < x.voice + AX_MAX_VOICES;
}

}  // namespace

// Gains are limited to 0..3.99 and rounded to Q15: 0.5 becomes 16384. gainF keeps the limited
// value, which is what PLAXGetVoiceState reports.
void PLAXSetVoiceGains(AXVPB* voice, const float gains[6]) {
  if (!Valid(voice)) return;
  VoiceMix& m = X().mix[voice->index];
  for (int i = 0; i < 6; ++i) {
    float g = gains[i] < 0.0f ? 0.0f : gains[i] > 3.99f ? 3.99f : gains[i];
    m.gainF[i] = g;
    m.gain[i] = (s32)(g * 32768.0f + 0.5f);
  }
}

void PLAXSetMonoOutput(int mono) { X().mono = mono != 0; }

AXVPB* PLAXVoiceAt(u32 index) { return index < AX_MAX_VOICES ? &X().voice[index] : nullptr; }

// AXQuit leaves the registered callbacks and the mono setting in place, so a return to the initial
// state has to clear them here.
void PLAXReset(void) {
  AXQuit();
  AXState& x = X();
  Guard g;
  x.callback = nullptr;
  x.auxA = x.auxB = nullptr;
  x.auxAContext = x.auxBContext = nullptr;
  x.mode = AX_MODE_STEREO;
  x.mono = false;
  x.mixed = 0;
  x.intoFrame = 0;
}

extern "C" {

void AXInit(void) {
  PLSoundLogAdd("AXInit()");
  AXState& x = X();
  Guard g;
  if (x.initialized) return;
  for (u32 k = 0; k < AX_MAX_VOICES; ++k) {
    x.voice[k].index = k;
    ClearVoice(x.voice[k], x.mix[k]);
  }
  x.initialized = true;
  x.mixed = 0;
  x.intoFrame = 0;
  x.block = 0;
  memset(gBlocks, 0, sizeof gBlocks);
  if (!AICheckInit()) AIInit(nullptr);
  x.previousDMACallback = AIRegisterDMACallback(DMACallback);
  x.startedDMA = !AIGetDMAEnableFlag();
  AIInitDMA(PL_ADDR32(gBlocks[0]), FramePairs() * 4);
  if (x.startedDMA) AIStartDMA();
}

void AXQuit(void) {
  PLSoundLogAdd("AXQuit()");
  AXState& x = X();
  Guard g;
  if (!x.initialized) return;
  // Another system that chained itself in front of the mixer keeps its place.
  AIDCallback current = AIRegisterDMACallback(x.previousDMACallback);
  if (current != DMACallback) AIRegisterDMACallback(current);
  if (x.startedDMA) AIStopDMA();
  x.startedDMA = false;
  x.previousDMACallback = nullptr;
  // Voices are cleared without running their callbacks, so their holders are not told.
  for (u32 k = 0; k < AX_MAX_VOICES; ++k) ClearVoice(x.voice[k], x.mix[k]);
  x.initialized = false;
}

BOOL AXIsInit(void) { return X().initialized; }

// Takes the first free voice, or else takes one over from a strictly lower priority: with voices
// at 5, 3 and 3, a request at 4 gets the first 3, and a request at 3 gets null.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
  AXState& x = X();
  Guard g;
  AXVPB* chosen = nullptr;
  if (x.initialized && priority > AX_PRIORITY_FREE) {
    if (priority > AX_PRIORITY_MAX) priority = AX_PRIORITY_MAX;
    for (u32 k = 0; k < AX_MAX_VOICES && !chosen; ++k)
      if (x.voice[k].priority == AX_PRIORITY_FREE) chosen = &x.voice[k];
    if (!chosen) {
      // The lowest priority below the request; among equals the lowest index.
      for (u32 k = 0; k < AX_MAX_VOICES; ++k)
        if (x.voice[k].priority < priority && (!chosen || x.voice[k].priority < chosen->priority))
          chosen = &x.voice[k];
      if (chosen) {
        PLSoundLogAdd("AXDropVoice(%u, %u)", chosen->index, chosen->userContext);
        // Runs before the wipe, so the old holder can still read its voice; once it returns, the
        // voice belongs to the new holder.
        if (chosen->callback) chosen->callback(chosen);
      }
    }
    if (chosen) {
      ClearVoice(*chosen, x.mix[chosen->index]);
      chosen->priority = priority;
      chosen->callback = callback;
      chosen->userContext = userContext;
      chosen->pb.srcSelect = AX_SRC_TYPE_LINEAR;
    }
  }
  PLSoundLogAdd("AXAcquireVoice(%u, %u) = %d", priority, userContext, chosen ? (int)chosen->index : -1);
  return chosen;
}

void AXFreeVoice(AXVPB* voice) {
  if (!Valid(voice)) return;
  PLSoundLogAdd("AXFreeVoice(%u)", voice->index);
  Guard g;
  ClearVoice(*voice, X().mix[voice->index]);
}

void AXSetVoicePriority(AXVPB* voice, u32 priority) {
  if (!Valid(voice)) return;
  PLSoundLogAdd("AXSetVoicePriority(%u, %u)", voice->index, priority);
  Guard g;
  if (voice->priority != AX_PRIORITY_FREE && priority > AX_PRIORITY_FREE)
    voice->priority = priority > AX_PRIORITY_MAX ? AX_PRIORITY_MAX : priority;
}

void AXSetVoiceState(AXVPB* voice, u16 state) {
  if (!Valid(voice)) return;
  PLSoundLogAdd("AXSetVoiceState(%u, %u)", voice->index, state);
  Guard g;
  // Stopping keeps the position, so running again resumes there. A voice that played to its end
  // needs AXSetVoiceAddr before it can sound again.
  voice->pb.state = state ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr) {
  if (!Valid(voice) || !addr) return;
  PLSoundLogAdd("AXSetVoiceAddr(%u, loop %u, format %u, loop 0x%x, end 0x%x, current 0x%x)", voice->index,
                addr->loopFlag, addr->format, Join(addr->loopAddressHi, addr->loopAddressLo),
                Join(addr->endAddressHi, addr->endAddressLo), Join(addr->currentAddressHi, addr->currentAddressLo));
  Guard g;
  voice->pb.addr = *addr;
  LoadAddr(X().mix[voice->index], *addr);
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type) {
  if (!Valid(voice)) return;
  PLSoundLogAdd("AXSetVoiceSrcType(%u, %u)", voice->index, type);
  Guard g;
  voice->pb.srcSelect = (u16)type;
}

void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src) {
  if (!Valid(voice) || !src) return;
  PLSoundLogAdd("AXSetVoiceSrc(%u, %u.%05u)", voice->index, src->ratioHi, src->ratioLo);
  Guard g;
  voice->pb.src = *src;
  VoiceMix& m = X().mix[voice->index];
  u32 ratio = Join(src->ratioHi, src->ratioLo);
  // Capped at 8.0, which bounds the source reads per output sample; pb.src keeps the value as
  // given.
  m.ratio = ratio > 0x80000 ? 0x80000 : ratio;
  m.frac = src->currentAddressFrac;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio) {
  if (!Valid(voice)) return;
  PLSoundLogAdd("AXSetVoiceSrcRatio(%u, %.6f)", voice->index, (double)ratio);
  Guard g;
  if (!(ratio > 0.0f)) ratio = 0.0f;  // NaN too
  if (ratio > 8.0f) ratio = 8.0f;
  // In 16.16, 1.5 becomes 0x18000, stored as 1 and 0x8000. frac is not touched, so the pitch can
  // change mid-play without a jump in position.
  const u32 fixed = (u32)(ratio * 65536.0f);
  voice->pb.src.ratioHi = (u16)(fixed >> 16);
  voice->pb.src.ratioLo = (u16)fixed;
  X().mix[voice->index].ratio = fixed;
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm) {
  if (!Valid(voice) || !adpcm) return;
  PLSoundLogAdd("AXSetVoiceAdpcm(%u, ps 0x%02x, yn1 %d, yn2 %d)", voice->index, adpcm->pred_scale, (s16)adpcm->yn1,
                (s16)adpcm->yn2);
  Guard g;
  voice->pb.adpcm = *adpcm;
  VoiceMix& m = X().mix[voice->index];
  // The running decoder state is copied out, while ReadNext reads the coefficients from the
  // parameter block at each sample. The casts restore the sign: 0xFFFF is -1.
  m.ps = (u8)adpcm->pred_scale;
  m.yn1 = (s16)adpcm->yn1;
  m.yn2 = (s16)adpcm->yn2;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop) {
  if (!Valid(voice) || !loop) return;
  PLSoundLogAdd("AXSetVoiceAdpcmLoop(%u, ps 0x%02x, yn1 %d, yn2 %d)", voice->index, loop->loop_pred_scale,
                (s16)loop->loop_yn1, (s16)loop->loop_yn2);
  Guard g;
  // Read only when the voice wraps, so it can be replaced while the voice plays.
  voice->pb.adpcmLoop = *loop;
}

AXUserCallback AXRegisterCallback(AXUserCallback callback) {
  PLSoundLogAdd("AXRegisterCallback(%s)", callback ? "set" : "NULL");
  Guard g;
  AXUserCallback old = X().callback;
  X().callback = callback;
  return old;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
  PLSoundLogAdd("AXRegisterAuxACallback(%s)", callback ? "set" : "NULL");
  Guard g;
  X().auxA = callback;
  X().auxAContext = context;
}

void AXRegisterAuxBCallback(AXAuxCallback callback, void* context) {
  PLSoundLogAdd("AXRegisterAuxBCallback(%s)", callback ? "set" : "NULL");
  Guard g;
  X().auxB = callback;
  X().auxBContext = context;
}

void AXGetAuxACallback(AXAuxCallback* callback, void** context) {
  Guard g;
  if (callback) *callback = X().auxA;
  if (context) *context = X().auxAContext;
}

void AXSetMode(u32 mode) {
  PLSoundLogAdd("AXSetMode(%u)", mode);
  if (mode <= AX_MODE_DPL2) X().mode = mode;
}

u32 AXGetMode(void) { return X().mode; }

void AXARTInit(void) { PLSoundLogAdd("AXARTInit()"); }
void AXARTQuit(void) { PLSoundLogAdd("AXARTQuit()"); }
void AXARTServiceSounds(void) { PLSoundLogAdd("AXARTServiceSounds()"); }
void AXARTSet3DDopplerScale(f32 scale) { PLSoundLogAdd("AXARTSet3DDopplerScale(%.1f)", (double)scale); }
void AXARTSet3DDistanceScale(f32 scale) { PLSoundLogAdd("AXARTSet3DDistanceScale(%.1f)", (double)scale); }

int PLAXGetVoiceState(u32 index, PLAXVoiceState* state) {
  if (index >= AX_MAX_VOICES || !state) return 0;
  AXState& x = X();
  Guard g;
  const AXVPB& v = x.voice[index];
  const VoiceMix& m = x.mix[index];
  state->priority = v.priority;
  state->state = v.pb.state;
  state->format = m.format;
  state->loopFlag = m.loopFlag;
  state->current = m.cur;
  state->loop = m.loop;
  state->end = m.end;
  state->ratio = (f32)m.ratio / 65536.0f;
  state->gainLeft = m.gainF[0];
  state->gainRight = m.gainF[1];
  // One figure per aux bus: the louder of its two sides.
  state->gainAuxA = m.gainF[2] > m.gainF[3] ? m.gainF[2] : m.gainF[3];
  state->gainAuxB = m.gainF[4] > m.gainF[5] ? m.gainF[4] : m.gainF[5];
  state->samplesPlayed = m.samplesPlayed;
  state->loops = m.loops;
  return 1;
}

// Mixes without the DMA, in steps that fit the buses. With out null the samples are discarded, but
// voices and frame callbacks move on just the same; before AXInit, out is left untouched.
void PLAXAdvance(u32 samples, s16* out) {
  AXState& x = X();
  Guard g;
  if (!x.initialized) return;
  s16 scratch[kMaxFramePairs * 2];
  while (samples) {
    const u32 n = samples < kMaxFramePairs ? samples : kMaxFramePairs;
    Run(x, n, out ? out : scratch);
    if (out) out += n * 2;
    samples -= n;
  }
}

u32 PLAXFramePairs(void) { return FramePairs(); }
u64 PLAXSamplesMixed(void) { return X().mixed; }

}  // extern "C"

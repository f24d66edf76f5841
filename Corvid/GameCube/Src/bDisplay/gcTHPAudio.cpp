// The movie's sound: the audio DMA callback that plays the two mix buffers in turn, the mix of the
// decoded sound onto the other audio system's output with the volume ramp, and the volume.
#include <string.h>

#include "bDisplay/thpPlayer.h"
#include "sdk/ai.h"

// Produces the movie's sound one buffer at a time, in the audio DMA callback. Each callback flips
// SoundBufferIndex, queues that buffer and then fills it through MixAudio while the previous one
// plays. MixAudio draws decoded sound from a queue, returns emptied buffers to the decoder and
// counts the buffers taken, which PlayControl uses to pace the picture. The volume ramp is shared
// between THPPlayerSetVolume and the mixing, and advances once per stereo pair.
alignas(32) s16 SoundBuffer[2][THP_MIX_PAIRS * 2];
int SoundBufferIndex;
s16* LastAudioBuffer;
s16* CurAudioBuffer;

namespace {

// A square-law curve in 1.15 fixed point: 127 gives 32768, which is unity, while 64 gives 8321,
// about a quarter.
constexpr u16 VolumeEntry(int i) { return (u16)(32768u * (u32)(i * i) / (127u * 127u)); }

}  // namespace

u16 VolumeTable[128] = {
#define QF_V4(i) VolumeEntry(i), VolumeEntry(i + 1), VolumeEntry(i + 2), VolumeEntry(i + 3)
#define QF_V16(i) QF_V4(i), QF_V4(i + 4), QF_V4(i + 8), QF_V4(i + 12)
    QF_V16(0), QF_V16(16), QF_V16(32), QF_V16(48), QF_V16(64), QF_V16(80), QF_V16(96), QF_V16(112),
#undef QF_V16
#undef QF_V4
};

namespace {

// Saturates rather than wraps: 30000 + 10000 gives 32767.
s16 Clamp16(s32 v) { return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A pair is two 16-bit samples, hence 4 bytes. A null source gives silence.
void CopyOrClear(s16* destination, const s16* source, u32 pairs) {
  if (source)
    memmove(destination, source, (size_t)pairs * 4);
  else
    memset(destination, 0, (size_t)pairs * 4);
}

bool IsMixBuffer(const s16* p) { return p == SoundBuffer[0] || p == SoundBuffer[1]; }

}  // namespace

// Here `sample` counts stereo pairs. Whenever the movie has nothing to give, the rest of the
// buffer gets the other system's sound alone, or silence.
void MixAudio(s16* destination, const s16* source, u32 sample) {
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.internalState != THP_PLAYER_PLAY || !p.audioExist) {
    CopyOrClear(destination, source, sample);
    return;
  }
  while (sample > 0) {
    if (!p.playAudioBuffer) {
      p.playAudioBuffer = PopDecodedAudioBuffer(OS_MESSAGE_NOBLOCK);
      if (!p.playAudioBuffer) {
        CopyOrClear(destination, source, sample);
        return;
      }
      // Counts buffers taken, not finished; the end test in PlayControl therefore also asks that
      // no buffer is in hand.
      ++p.curAudioNumber;
    }
    THPAudioBuffer* b = p.playAudioBuffer;
    const u32 n = b->validSample < sample ? b->validSample : sample;
    for (u32 i = 0; i < n; ++i) {
      if (p.rampCount > 0) {
        --p.rampCount;
        p.curVolume += p.deltaVolume;
      } else {
        // Lands exactly on the target, removing the rounding the added steps have gathered.
        p.curVolume = p.targetVolume;
      }
      int index = (int)p.curVolume;
      index = index < 0 ? 0 : index > 127 ? 127 : index;
      const s32 gain = VolumeTable[index];
      for (int c = 0; c < 2; ++c) {
        const s32 under = source ? source[c] : 0;
        // The product cannot overflow: at most 32768 x 32768 = 2^30 in magnitude.
        destination[c] = Clamp16(under + ((gain * b->curPtr[c]) >> 15));
      }
      destination += 2;
      if (source) source += 2;
      b->curPtr += 2;
    }
    b->validSample -= n;
    sample -= n;
    // A buffer that arrives with no samples is also returned here, and the loop goes on to the
    // next.
    if (b->validSample == 0) {
      PushFreeAudioBuffer(b);
      p.playAudioBuffer = nullptr;
    }
  }
}

void THPAudioMixCallback() {
  const u32 bytes = sizeof SoundBuffer[0];
  if (AudioSystem == THP_MODE_ALONE) {
    SoundBufferIndex ^= 1;
    s16* mix = SoundBuffer[SoundBufferIndex];
    AIInitDMA(PL_ADDR32(mix), bytes);
    // Mixing runs with interrupts enabled, so that it does not hold up other handlers.
    BOOL level = OSEnableInterrupts();
    MixAudio(mix, nullptr, THP_MIX_PAIRS);
    DCFlushRange(mix, bytes);
    OSRestoreInterrupts(level);
    return;
  }
  if (LastAudioBuffer) CurAudioBuffer = LastAudioBuffer;
  if (OldAIDCallback) OldAIDCallback();
  // What the other system queued is the sound under the movie's in the next period. If it queued
  // nothing, the address is still one of the mix buffers, whose movie sound must not be mixed again.
  LastAudioBuffer = (s16*)(uintptr_t)AIGetDMAStartAddr();
  if (IsMixBuffer(LastAudioBuffer)) LastAudioBuffer = nullptr;
  SoundBufferIndex ^= 1;
  s16* mix = SoundBuffer[SoundBufferIndex];
  AIInitDMA(PL_ADDR32(mix), bytes);
  BOOL level = OSEnableInterrupts();
  if (CurAudioBuffer) DCInvalidateRange(CurAudioBuffer, bytes);
  MixAudio(mix, CurAudioBuffer, THP_MIX_PAIRS);
  DCFlushRange(mix, bytes);
  OSRestoreInterrupts(level);
}

int THPPlayerSetVolume(int vol, int time) {
  THPPlayer& p = ActivePlayer;
  if (!p.open || !p.audioExist) return 0;
  vol = vol < 0 ? 0 : vol > 127 ? 127 : vol;
  time = time < 0 ? 0 : time > 60000 ? 60000 : time;
  const int samplesPerMs = AIGetDSPSampleRate() != AI_SAMPLERATE_32KHZ ? 48 : 32;
  // The mixing callback reads and changes these fields, so they must change together.
  BOOL level = OSDisableInterrupts();
  p.targetVolume = (f32)vol;
  if (time > 0) {
    p.rampCount = samplesPerMs * time;
    // From 127 to 0 over 1000 ms at 48 pairs per ms is 48000 steps of about -0.0026.
    p.deltaVolume = (p.targetVolume - p.curVolume) / (f32)p.rampCount;
  } else {
    p.curVolume = p.targetVolume;
    p.rampCount = 0;
  }
  OSRestoreInterrupts(level);
  return 1;
}

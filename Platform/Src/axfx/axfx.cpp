// The reverbs of the auxiliary effects: a pre-delay and four damped comb filters per side, fed
// from the aux bus; their sum times the mix is the effect's return. The comb lengths are fixed
// (so that a settings call needs no new memory unless the pre-delay grows); the feedback follows
// the reverb time (the time for the tail to fall by 60 dB) and the damping lowers the feedback's
// high frequencies. The coloration tilts the return between its dull and bright parts.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "../ax/axInternal.h"
#include "host/plsound.h"
#include "sdk/ai.h"
#include "sdk/axfx.h"
#include "sdk/os.h"

// One block per reverb, reached through its state pointer, with ten sample buffers hanging off it:
// a pre-delay line and four combs for each of the two sides. Both sides share the positions
// preDelayAt and combAt, so they must advance once per sample, after both sides are done.
struct AXFXReverbState {
  u32 rate;
  // The allocated size, while preDelayLength is the part in use and stays at or below it; a length
  // of 0 bypasses the line.
  u32 preDelayCapacity;  // samples per side
  u32 preDelayLength;
  u32 preDelayAt;
  float* preDelay[2];
  u32 combLength[4];
  u32 combAt[4];
  float* comb[2][4];
  float combLow[2][4];
  float feedback[4];
  float damping;
  float coloration;
  float mix;
  u32 bytes;
};

namespace {

// Comb lengths in milliseconds, mutually prime in samples at both rates.
const float kCombMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};

void* HostAlloc(u32 size) { return malloc(size); }
void HostFree(void* block) { free(block); }

// Blocks are released through whichever gFree is set at that time, so a pair of hooks has to stay
// set while a state it allocated is alive.
AXFXAlloc gAlloc = HostAlloc;
AXFXFree gFree = HostFree;

u32 Rate() { return AIGetDSPSampleRate() == AI_SAMPLERATE_48KHZ ? 48000u : 32000u; }

// Every test is a positive comparison, so a NaN fails too. The lower bound on time also keeps the
// division in Apply away from zero.
bool SettingsValid(float time, float preDelay, float damping, float coloration, float mix) {
  return time >= 0.01f && time <= 10.0f && preDelay >= 0.0f && preDelay <= 0.1f && damping >= 0.0f &&
         damping <= 1.0f && coloration >= 0.0f && coloration <= 1.0f && mix >= 0.0f && mix <= 1.0f;
}

// Writes only scalars and leaves buffers and positions alone, so a tail that is sounding carries
// on under the new settings.
void Apply(AXFXReverbState* s, float time, float preDelay, float damping, float coloration, float mix) {
  s->preDelayLength = (u32)(preDelay * (float)s->rate);
  if (s->preDelayLength > s->preDelayCapacity) s->preDelayLength = s->preDelayCapacity;
  // The gain for one trip round a comb: 60 dB is a factor of 10^-3, spread over the trips that fit
  // into time. At 32000 Hz comb 0 has 950 samples, or 0.0297 s; with time 1 s its gain is
  // 10^-0.089, about 0.815. Longer combs get a smaller gain, so all four die away together.
  for (int k = 0; k < 4; ++k) s->feedback[k] = powf(10.0f, -3.0f * ((float)s->combLength[k] / (float)s->rate) / time);
  s->damping = damping;
  s->coloration = coloration;
  s->mix = mix;
}

// Also takes a state that NewState could only partly build, so gFree can be handed a null buffer.
void FreeState(AXFXReverbState* s) {
  if (!s) return;
  for (int c = 0; c < 2; ++c) {
    gFree(s->preDelay[c]);
    for (int k = 0; k < 4; ++k) gFree(s->comb[c][k]);
  }
  gFree(s);
}

AXFXReverbState* NewState(float preDelay) {
  AXFXReverbState* s = (AXFXReverbState*)gAlloc(sizeof(AXFXReverbState));
  if (!s) return nullptr;
  memset(s, 0, sizeof *s);
  s->rate = Rate();
  // The extra sample keeps the allocation above zero bytes when preDelay is 0. For 0.0625 s at
  // 32000 Hz the capacity is 2001, of which Apply uses 2000.
  s->preDelayCapacity = (u32)(preDelay * (float)s->rate) + 1;
  bool ok = true;
  for (int c = 0; c < 2; ++c) {
    s->preDelay[c] = (float*)gAlloc(s->preDelayCapacity * sizeof(float));
    ok = ok && s->preDelay[c];
    for (int k = 0; k < 4; ++k) {
      s->combLength[k] = (u32)(kCombMs[k] * (float)s->rate / 1000.0f);
      s->comb[c][k] = (float*)gAlloc(s->combLength[k] * sizeof(float));
      ok = ok && s->comb[c][k];
    }
  }
  // Tested only after all ten allocations were tried, so each pointer is either a block or null
  // when FreeState runs.
  if (!ok) {
    FreeState(s);
    return nullptr;
  }
  for (int c = 0; c < 2; ++c) {
    memset(s->preDelay[c], 0, s->preDelayCapacity * sizeof(float));
    for (int k = 0; k < 4; ++k) memset(s->comb[c][k], 0, s->combLength[k] * sizeof(float));
  }
  return s;
}

// The old state is freed here, so r->state must be null or a live state even before the first
// call. Refused settings leave it untouched; a failed allocation still drops it, and Process then
// gives silence.
template <typename R>
int Init(R* r, const char* name) {
  if (!r) return 0;
  PLSoundLogAdd("%sInit(time %.3f, preDelay %.4f, damping %.3f, coloration %.3f, mix %.3f)", name, (double)r->time,
                (double)r->preDelay, (double)r->damping, (double)r->coloration, (double)r->mix);
  if (!SettingsValid(r->time, r->preDelay, r->damping, r->coloration, r->mix)) return 0;
  // The pointer is swapped with interrupts off, and the old state is freed only once nothing can
  // reach it through r.
  BOOL level = OSDisableInterrupts();
  AXFXReverbState* s = NewState(r->preDelay);
  if (s) Apply(s, r->time, r->preDelay, r->damping, r->coloration, r->mix);
  AXFXReverbState* old = r->state;
  r->state = s;
  OSRestoreInterrupts(level);
  FreeState(old);
  return s ? 1 : 0;
}

template <typename R>
int Settings(R* r, const char* name) {
  if (!r) return 0;
  PLSoundLogAdd("%sSettings(time %.3f, preDelay %.4f, damping %.3f, coloration %.3f, mix %.3f)", name,
                (double)r->time, (double)r->preDelay, (double)r->damping, (double)r->coloration, (double)r->mix);
  if (!SettingsValid(r->time, r->preDelay, r->damping, r->coloration, r->mix)) return 0;
  // Repeats the size sum of NewState, so an unchanged pre-delay always fits. A changed output rate
  // also forces a rebuild, because the comb lengths are counted in samples.
  if (!r->state || (u32)(r->preDelay * (float)r->state->rate) + 1 > r->state->preDelayCapacity ||
      r->state->rate != Rate())
    return Init(r, name);
  BOOL level = OSDisableInterrupts();
  Apply(r->state, r->time, r->preDelay, r->damping, r->coloration, r->mix);
  OSRestoreInterrupts(level);
  return 1;
}

// Succeeds without a state as well, so a second call does no harm.
template <typename R>
int Shutdown(R* r, const char* name) {
  PLSoundLogAdd("%sShutdown()", name);
  if (!r) return 0;
  BOOL level = OSDisableInterrupts();
  AXFXReverbState* old = r->state;
  r->state = nullptr;
  OSRestoreInterrupts(level);
  FreeState(old);
  return 1;
}

template <typename R>
void Process(void* data, R* r) {
  AXAUX_BUFFERS* b = (AXAUX_BUFFERS*)data;
  if (!b) return;
  AXFXReverbState* s = r ? r->state : nullptr;
  // The buffers carry the return, so they are cleared rather than left holding the input. While
  // tempDisableFX is set the delay lines stand still, and the old tail resumes afterwards.
  if (!s || r->tempDisableFX) {
    memset(b->left, 0, b->samples * sizeof(s32));
    memset(b->right, 0, b->samples * sizeof(s32));
    memset(b->surround, 0, b->samples * sizeof(s32));
    return;
  }
  s32* side[2] = {b->left, b->right};
  const float keep = s->damping, pass = 1.0f - s->damping;
  for (u32 i = 0; i < b->samples; ++i) {
    // The surround send is spread over both sides.
    const float surround = (float)b->surround[i] * 0.5f;
    for (int c = 0; c < 2; ++c) {
      float in = (float)side[c][i] + surround;
      if (s->preDelayLength) {
        // The oldest sample is read before its place is overwritten, which makes the delay exactly
        // preDelayLength samples.
        float* line = s->preDelay[c];
        const float delayed = line[s->preDelayAt];
        line[s->preDelayAt] = in;
        in = delayed;
      }
      float dull = 0.0f, sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        float* comb = s->comb[c][k];
        const float out = comb[s->combAt[k]];
        // A one-pole low-pass: damping 0 passes the comb output unchanged, and values near 1
        // follow it slowly, so high notes fade first.
        s->combLow[c][k] = out * pass + s->combLow[c][k] * keep;
        comb[s->combAt[k]] = in + s->combLow[c][k] * s->feedback[k];
        sum += out;
        dull += s->combLow[c][k];
      }
      // With four outputs of 1000, four dull values of 600, coloration 0.5 and mix 0.4 this gives
      // (2000 + 1200) * 0.25 * 0.4 = 320.
      const float wet = (sum * s->coloration + dull * (1.0f - s->coloration)) * 0.25f * s->mix;
      side[c][i] = (s32)lrintf(wet);
    }
    b->surround[i] = 0;
    // Apply may have shortened the line below the current position; >= then wraps it on the next
    // step, and until then it is still inside the capacity.
    if (s->preDelayLength && ++s->preDelayAt >= s->preDelayLength) s->preDelayAt = 0;
    for (int k = 0; k < 4; ++k)
      if (++s->combAt[k] >= s->combLength[k]) s->combAt[k] = 0;
  }
}

}  // namespace

void PLAXFXReset(void) {
  gAlloc = HostAlloc;
  gFree = HostFree;
}

extern "C" {

void AXFXSetHooks(AXFXAlloc alloc, AXFXFree free) {
  PLSoundLogAdd("AXFXSetHooks(%s, %s)", alloc ? "set" : "NULL", free ? "set" : "NULL");
  gAlloc = alloc ? alloc : HostAlloc;
  gFree = free ? free : HostFree;
}

void AXFXGetHooks(AXFXAlloc* alloc, AXFXFree* free) {
  if (alloc) *alloc = gAlloc;
  if (free) *free = gFree;
}

int AXFXReverbStdInit(AXFX_REVERBSTD* reverb) { return Init(reverb, "AXFXReverbStd"); }
int AXFXReverbStdSettings(AXFX_REVERBSTD* reverb) { return Settings(reverb, "AXFXReverbStd"); }
int AXFXReverbStdShutdown(AXFX_REVERBSTD* reverb) { return Shutdown(reverb, "AXFXReverbStd"); }
void AXFXReverbStdCallback(void* data, void* context) { Process(data, (AXFX_REVERBSTD*)context); }

int AXFXReverbHiInitDpl2(AXFX_REVERBHI_DPL2* reverb) { return Init(reverb, "AXFXReverbHiDpl2"); }
int AXFXReverbHiSettingsDpl2(AXFX_REVERBHI_DPL2* reverb) { return Settings(reverb, "AXFXReverbHiDpl2"); }
int AXFXReverbHiShutdownDpl2(AXFX_REVERBHI_DPL2* reverb) { return Shutdown(reverb, "AXFXReverbHiDpl2"); }
void AXFXReverbHiCallbackDpl2(void* data, void* context) { Process(data, (AXFX_REVERBHI_DPL2*)context); }

}  // extern "C"

// Auxiliary effects: the standard reverb and the Dolby Pro Logic II reverb, each run as an aux
// callback over its bus. The records keep the settings (time and pre-delay in seconds, damping,
// coloration and mix 0 to 1) and a byte that switches the effect off for a while. Memory comes
// through the hooks given to AXFXSetHooks (the host's allocator until then): an init allocates the
// effect's delay lines, a settings call applies new settings to the lines it has (growing them
// only when the new pre-delay needs it), a shutdown frees them. The effect is a feedback-delay
// reverb: a pre-delay, four damped comb filters and their sum scaled by the mix.
#pragma once
#include "sdk/ax.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*AXFXAlloc)(u32 size);
typedef void (*AXFXFree)(void* block);

struct AXFXReverbState;

typedef struct AXFX_REVERBSTD {
  u8 tempDisableFX;  // non-zero: the effect returns silence
  f32 time;
  f32 preDelay;
  f32 damping;
  f32 coloration;
  f32 crosstalk;
  f32 mix;
  struct AXFXReverbState* state;  // the delay lines, NULL before the init
} AXFX_REVERBSTD;

typedef struct AXFX_REVERBHI_DPL2 {
  u8 tempDisableFX;
  f32 time;
  f32 preDelay;
  f32 damping;
  f32 coloration;
  f32 crosstalk;
  f32 mix;
  struct AXFXReverbState* state;
} AXFX_REVERBHI_DPL2;

void AXFXSetHooks(AXFXAlloc alloc, AXFXFree free);
void AXFXGetHooks(AXFXAlloc* alloc, AXFXFree* free);

/// 1, or 0 when the memory could not be had or a setting is out of range.
int AXFXReverbStdInit(AXFX_REVERBSTD* reverb);
int AXFXReverbStdSettings(AXFX_REVERBSTD* reverb);
int AXFXReverbStdShutdown(AXFX_REVERBSTD* reverb);
/// The aux callback; context is the record.
void AXFXReverbStdCallback(void* data, void* context);

int AXFXReverbHiInitDpl2(AXFX_REVERBHI_DPL2* reverb);
int AXFXReverbHiSettingsDpl2(AXFX_REVERBHI_DPL2* reverb);
int AXFXReverbHiShutdownDpl2(AXFX_REVERBHI_DPL2* reverb);
void AXFXReverbHiCallbackDpl2(void* data, void* context);

#ifdef __cplusplus
}
#endif

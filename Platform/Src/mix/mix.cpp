// Per-voice mixing settings: levels in tenths of a decibel, constant-power pans, aux sends and the
// sound mode, handed to the voices as linear gains by MIXUpdateSettings.
#include <math.h>
#include <string.h>

#include "../ax/axInternal.h"
#include "host/plsound.h"
#include "sdk/mix.h"
#include "sdk/os.h"

namespace {

// Holds one voice's settings as integers until they become six linear gains. The setters only
// store a value and mark the channel changed, and MIXUpdateSettings later converts and sends it.
// MIXInitChannel and MIXReleaseChannel send gains at once. The default levels of -960 lie below
// the silence threshold, so a fresh channel makes no sound until it is given levels.
struct Channel {
  bool used = false;
  bool changed = false;
  u32 mode = 0;
  int input = -960, auxA = -960, auxB = -960, pan = 64, span = 127, fader = 0;
};

struct MIXState {
  bool initialized = false;
  u32 soundMode = MIX_SOUND_MODE_STEREO;
  bool modeChanged = false;
  Channel channel[AX_MAX_VOICES];
};

// Created on first use and never deleted, so it stays valid while other static objects are being
// destroyed at exit.
MIXState& M() {
  static MIXState* s = new MIXState();
  return *s;
}

// Puts back the saved interrupt state rather than simply enabling interrupts, so guards can nest
// and early returns restore it too.
struct Guard {
  BOOL level;
  Guard() : level(OSDisableInterrupts()) {}
  ~Guard() { OSRestoreInterrupts(level); }
};

// Gives null for a null voice or an index past the table; setters then do nothing and getters
// return 0, which is also a valid setting.
Channel* Of(AXVPB* voice) {
  if (!voice || voice->index >= AX_MAX_VOICES) return nullptr;
  return &M().channel[voice->index];
}

// -904 tenths of a decibel and below is silence.
float Gain(int tenths) {
  if (tenths <= -904) return 0.0f;
  if (tenths > 60) tenths = 60;
  // Dividing by 200 turns tenths of a decibel into an amplitude exponent: -60 gives 10^-0.3, about
  // 0.501, and the cap of 60 gives about 1.995.
  return (float)pow(10.0, tenths / 200.0);
}

// Fills left and right pairs in the order main, aux A, aux B.
void Gains(const Channel& c, u32 soundMode, float out[6]) {
  float left, right;
  if (soundMode == MIX_SOUND_MODE_MONO) {
    // The squares of both sides add up to 1, as they do for the panned case, so mono keeps the
    // same power.
    left = right = 0.70710678f;
  } else {
    const int pan = c.pan < 0 ? 0 : c.pan > 127 ? 127 : c.pan;
    const double angle = pan / 127.0 * (M_PI / 2.0);
    // Pan 0 is fully left and 127 fully right; the default 64 gives about 0.703 left and 0.711
    // right.
    left = (float)cos(angle);
    right = (float)sin(angle);
  }
  const float level = Gain(c.input) * Gain(c.fader);
  out[0] = level * left;
  out[1] = level * right;
  // Sends after the fader unless the mode says before it.
  const float sendBase = (c.mode & 1) ? Gain(c.input) : level;
  // With input 0, fader -60 and auxA -60, a is about 0.251 after the fader, or 0.501 when bit 0 of
  // the mode is set.
  const float a = sendBase * Gain(c.auxA), b = sendBase * Gain(c.auxB);
  out[2] = a * left;
  out[3] = a * right;
  out[4] = b * left;
  out[5] = b * right;
}

}  // namespace

void PLMIXReset(void) {
  Guard g;
  MIXState& m = M();
  m.initialized = false;
  m.soundMode = MIX_SOUND_MODE_STEREO;
  for (Channel& c : m.channel) c = Channel();
  PLAXSetMonoOutput(0);
}

extern "C" {

void MIXInit(void) {
  PLSoundLogAdd("MIXInit()");
  Guard g;
  MIXState& m = M();
  // A repeated call leaves channels already in use untouched.
  if (m.initialized) return;
  for (Channel& c : m.channel) c = Channel();
  m.initialized = true;
}

void MIXQuit(void) {
  PLSoundLogAdd("MIXQuit()");
  Guard g;
  M().initialized = false;
}

void MIXSetSoundMode(u32 mode) {
  PLSoundLogAdd("MIXSetSoundMode(%u)", mode);
  // An out-of-range mode is ignored and the current one stays.
  if (mode > MIX_SOUND_MODE_DPL2) return;
  Guard g;
  M().soundMode = mode;
  M().modeChanged = true;
}

u32 MIXGetSoundMode(void) { return M().soundMode; }

void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader) {
  Channel* c = Of(voice);
  if (!c) return;
  PLSoundLogAdd("MIXInitChannel(%u, %u, %d, %d, %d, %d, %d, %d)", voice->index, mode, input, auxA, auxB, pan, span,
                fader);
  Guard g;
  c->used = true;
  c->mode = mode;
  c->input = input;
  c->auxA = auxA;
  c->auxB = auxB;
  c->pan = pan;
  c->span = span;
  c->fader = fader;
  // The first settings reach the voice at once, so that it never starts at an old level.
  float gains[6];
  Gains(*c, M().soundMode, gains);
  PLAXSetVoiceGains(voice, gains);
  c->changed = false;
}

void MIXReleaseChannel(AXVPB* voice) {
  Channel* c = Of(voice);
  if (!c) return;
  PLSoundLogAdd("MIXReleaseChannel(%u)", voice->index);
  Guard g;
  *c = Channel();
  const float silent[6] = {};
  // Silence has to be sent here, because MIXUpdateSettings skips channels that are not in use.
  PLAXSetVoiceGains(voice, silent);
}

#define MIX_SETTER(Name, field, text)                      \
  void Name(AXVPB* voice, int value) {                     \
    Channel* c = Of(voice);                                \
    if (!c) return;                                        \
    PLSoundLogAdd(text "(%u, %d)", voice->index, value);   \
    Guard g;                                               \
    c->field = value;                                      \
    c->changed = true;                                     \
  }

MIX_SETTER(MIXSetInput, input, "MIXSetInput")
MIX_SETTER(MIXSetFader, fader, "MIXSetFader")
MIX_SETTER(MIXSetPan, pan, "MIXSetPan")
MIX_SETTER(MIXSetSPan, span, "MIXSetSPan")
MIX_SETTER(MIXSetAuxA, auxA, "MIXSetAuxA")
MIX_SETTER(MIXSetAuxB, auxB, "MIXSetAuxB")

int MIXGetInput(AXVPB* voice) {
  Channel* c = Of(voice);
  return c ? c->input : 0;
}
int MIXGetPan(AXVPB* voice) {
  Channel* c = Of(voice);
  return c ? c->pan : 0;
}
int MIXGetAuxA(AXVPB* voice) {
  Channel* c = Of(voice);
  return c ? c->auxA : 0;
}
int MIXGetAuxB(AXVPB* voice) {
  Channel* c = Of(voice);
  return c ? c->auxB : 0;
}

void MIXUpdateSettings(void) {
  PLSoundLogAdd("MIXUpdateSettings()");
  Guard g;
  MIXState& m = M();
  PLAXSetMonoOutput(m.soundMode == MIX_SOUND_MODE_MONO);
  for (u32 k = 0; k < AX_MAX_VOICES; ++k) {
    Channel& c = m.channel[k];
    if (!c.used || !(c.changed || m.modeChanged)) continue;
    float gains[6];
    Gains(c, m.soundMode, gains);
    PLAXSetVoiceGains(PLAXVoiceAt(k), gains);
    c.changed = false;
  }
  // Cleared only after the loop, since every used channel must see a mode change even if its own
  // settings did not change.
  m.modeChanged = false;
}

}  // extern "C"

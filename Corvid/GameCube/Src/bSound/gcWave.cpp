// The platform wave layer: the mixer's start and end, its callbacks, the channel operations on
// voices, the sound mode and the global reverb, and the samples: their loader, deletion and the
// start of a voice for one.
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"
#include "bKernel/resource.h"
#include "bKernel/timer.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "sdk/ai.h"
#include "sdk/mix.h"
#include "sdk/os.h"

namespace {

// The sound layer's heap requests in this file all carry these flags: samples, their ADPCM headers
// and the reverb's own buffers.
const unsigned short kSoundAlloc = BALLOCFLAG_MALLOC | EBMODULEID_SOUND;
// MIX levels count in tenths of a decibel, so this is -90.4 dB, the level at which a send is
// silent.
const int kSendOff = -904;
// AX may take a voice back for a request of higher priority; bDropVoiceCallback then tidies the
// channel.
const u32 kSampleVoicePriority = 15;
_TBEventClient* dmaCompleteEvent = nullptr;

// Holds interrupts off for a scope. The destructor restores the level that was found, not simply
// "on", so a nested use such as bUpdateSoundChannelStatus calling bStopChannel leaves them off
// until the outer scope ends.
struct Interrupts {
  BOOL level;
  Interrupts() : level(OSDisableInterrupts()) {}
  ~Interrupts() { OSRestoreInterrupts(level); }
};

// Reads byte by byte, so the pointer needs no alignment. The cast comes before the shift because a
// byte of 0x80 or more shifted by 24 would overflow a signed int. Bytes 00 00 7D 00 give 32000.
u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
u16 Be16(const u8* p) { return (u16)((u32)p[0] << 8 | p[1]); }

}  // namespace

TBSoundInfo bSoundInfo;
_TBSoundChannelInfo bSoundChannel[BNOOFSOUNDCHANNELS];
int bGlobalSampleVolume = 255;
// Initialised means that an effect is set up and registered on aux A; enabled is what
// bSoundReverbSend and bsSetGlobalReverbLevel test. Enabling sets both and disabling clears both.
int bGlobalReverbInitialised = 0, bGlobalReverbEnabled = 0, bGlobalReverbType = 0, bGlobalReverbLevel = 0;
TBGlobalReverbSetting bGlobalReverbSetting;
// AX keeps a pointer to whichever of these two is registered, so they have to outlive the
// registration. The sound mode decides which one is in use: the second for surround, the first
// otherwise.
AXFX_REVERBSTD globalReverb;
AXFX_REVERBHI_DPL2 globalReverbPL2;
float soundRange = 1000.0f;

// Indexed directly by reverb type, so the rows must stay in the order of the type values and reach
// at least BSREVERBTYPE_PLATE.
const TBGCReverbParams reverbParams[39] = {
    {0.1f, 0.0f, 1.0f, 0.0f, 0.0f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.16060303f, 0.001f, 0.3842105f, 1.0f, 0.5f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {1.9276785f, 0.0066666664f, 0.31578946f, 1.0f, 0.5f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {1.3704473f, 0.004666667f, 0.02105263f, 0.59999996f, 0.5f},
    {0.045140706f, 0.00033333336f, 0.0f, 1.0f, 0.5f},
    {0.70779395f, 0.0023333335f, 0.23157896f, 0.59999996f, 0.5f},
    {0.21080402f, 0.001f, 0.0f, 1.0f, 0.5f},
    {1.1194422f, 0.004f, 0.2842105f, 1.0f, 0.5f},
    {2.1284826f, 0.0066666664f, 0.25789472f, 1.0f, 0.5f},
    {1.9276785f, 0.0066666664f, 0.31578946f, 1.0f, 0.5f},
    {1.4206483f, 0.005f, 0.6315789f, 1.0f, 0.5f},
    {3.5943518f, 0.0066666664f, 0.121052645f, 1.0f, 0.5f},
    {5.005f, 0.0066666664f, 0.06842105f, 1.0f, 0.5f},
    {0.70779395f, 0.0023333335f, 0.25789472f, 1.0f, 0.5f},
    {0.11040201f, 0.001f, 0.0f, 1.0f, 0.5f},
    {1.3152262f, 0.004f, 0.3631579f, 1.0f, 0.5f},
    {0.70779395f, 0.0023333335f, 0.4f, 1.0f, 0.5f},
    {0.70779395f, 0.054f, 0.23157896f, 1.0f, 0.5f},
    {0.70779395f, 0.0023333335f, 0.3f, 1.0f, 0.5f},
    {0.70779395f, 0.1f, 0.057894733f, 1.0f, 0.5f},
    {0.70779395f, 0.020333333f, 0.3842105f, 1.0f, 0.5f},
    {0.70779395f, 0.059666667f, 0.21052632f, 1.0f, 0.5f},
    {0.78811556f, 0.0026666669f, 0.7368421f, 1.0f, 0.5f},
    {1.3704473f, 0.004666667f, 0.02105263f, 0.59999996f, 0.5f},
    {0.70779395f, 0.0023333335f, 0.0f, 1.0f, 0.5f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
    {0.1f, 0.05f, 0.75f, 0.5f, 0.25f},
};

// --- levels ------------------------------------------------------------------------------------------

int bSoundMixerInput(int level) {
  // Scales by the global volume and looks up the result. Full level at full volume is 255 * 255 >>
  // 8 = 254, which the table also maps to 0 dB. Level 128 gives index 127, so -605 / 10 = -60. The
  // division turns the table's hundredths of a decibel into the mixer's tenths.
  int index = (level * bGlobalSampleVolume) >> 8;
  index = index < 0 ? 0 : index > 255 ? 255 : index;
  return bByteToDecibelLUT[index] / 10;
}

int bSoundMixerPan(int pan) {
  // Mono ignores the requested pan and uses the mixer's centre.
  if (bSoundInfo.soundMode == BSSOUNDMODE_MONO) return 64;
  pan = pan < -255 ? -255 : pan > 255 ? 255 : pan;
  // Maps -255..255 onto the mixer's 0..127: -255 gives 0, 0 gives 63 and 255 gives 127.
  return (pan + 255) * 127 / 510;
}

// Gives the aux A level for a voice that takes effects. The reverb level covers only the upper
// part of the table: 0 reads entry 150 (-460), 128 reads entry 202 (-202) and 255 reads entry 255
// (0).
int bSoundReverbSend() {
  if (!bGlobalReverbEnabled) return kSendOff;
  int level = bGlobalReverbLevel < 0 ? 0 : bGlobalReverbLevel > 255 ? 255 : bGlobalReverbLevel;
  return bByteToDecibelLUT[150 + level * 105 / 255];
}

// --- the platform layer ------------------------------------------------------------------------------

void bAXCallback() {
  // AX calls this for each audio frame from interrupt context, which is one reason why the channel
  // functions change voices with interrupts off.
  MIXUpdateSettings();
  AXARTServiceSounds();
}

// Runs when the "_WaveDMA" event reports an upload finished; data is the sample that
// bLoadSampleByCRC passed along. Only now may the file buffer go, since the transfer was reading
// from it. Clearing the pointer keeps bDeleteSample from freeing it a second time.
void WaveDMACompleteCallback(const char*, const char*, void* data, void*) {
  _TBSample* sample = (_TBSample*)data;
  if (!sample) return;
  sample->hal.uploadComplete = 1;
  if (sample->hal.ownedFile) {
    bkHeapFree(sample->hal.ownedFile);
    sample->hal.ownedFile = nullptr;
  }
}

// AX calls this when it takes a voice away. userContext is the channel number that bPlaySample
// gave at acquisition. With the pointer cleared, later operations on the channel find no voice and
// return, instead of changing one that now belongs to someone else.
void bDropVoiceCallback(void* voice) {
  const u32 channel = ((AXVPB*)voice)->userContext;
  if (channel >= BNOOFSOUNDCHANNELS) return;
  bSoundChannel[channel].status = BSCHSTATUS_IDLE;
  bSoundChannel[channel].hal.soundBuffer = nullptr;
}

int bInitSpecificWave() {
  memset(&bSoundInfo, 0, sizeof bSoundInfo);
  bSoundInfo.soundMode = BSSOUNDMODE_STEREO;
  const u32 osMode = OSGetSoundMode();
  // The cast relies on both enums giving mono and stereo the same values. Any other answer leaves
  // the stereo default. Surround is never picked here, because bsSetSoundMode stores it in the OS
  // as stereo.
  if (osMode == OS_SOUND_MODE_MONO || osMode == OS_SOUND_MODE_STEREO) bSoundInfo.soundMode = (EBSoundMode)osMode;
  bSoundInfo.valid = 1;
  bSoundInfo.support3DSound = 0;
  bARAMInitHeap();
  AIInit(nullptr);
  AXInit();
  MIXInit();
  AXARTInit();
  // Tests the top bit of the flags: set means 32 kHz, clear means 48 kHz. DSPRate must agree with
  // the rate given to AI, because every pitch ratio is divided by it.
  if ((int)bBkInitFlags < 0) {
    AISetDSPSampleRate(AI_SAMPLERATE_32KHZ);
    bSoundInfo.DSPRate = 32000;
  } else {
    AISetDSPSampleRate(AI_SAMPLERATE_48KHZ);
    bSoundInfo.DSPRate = 48000;
  }
  soundRange = 1000.0f;
  // With a range of 1000 the doppler scale comes to 100 and the distance scale to 200.
  AXARTSet3DDopplerScale(soundRange * 0.5f / 5.0f);
  AXARTSet3DDistanceScale(soundRange / 5.0f);
  AXRegisterCallback(bAXCallback);
  // Has to follow AXInit and MIXInit, since it sets the mode in both libraries.
  bsSetSoundMode(bSoundInfo.soundMode);
  bkCreateEvent("_WaveDMA");
  // The client is kept so that shutdown can remove it before the event itself is deleted.
  dmaCompleteEvent = bkTrapEventCallback("_WaveDMA", WaveDMACompleteCallback, nullptr);
  return 1;
}

void bShutdownSpecificWave() {
  // Goes first, while AX still runs: it unregisters the aux callback and shuts the effect down.
  bsDisableGlobalReverb();
  bARAMShutdownHeap(nullptr);
  AXARTQuit();
  MIXQuit();
  AXRegisterCallback(nullptr);
  AXQuit();
  if (dmaCompleteEvent) bkDeleteEventClient(dmaCompleteEvent);
  dmaCompleteEvent = nullptr;
  bkDeleteEvent("_WaveDMA");
  bSoundInfo.valid = 0;
}

// --- channels ----------------------------------------------------------------------------------------

void bStopChannel(int channel) {
  // The channel number is not checked here or in the other channel functions; the caller must keep
  // it below BNOOFSOUNDCHANNELS.
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  Interrupts off;
  AXVPB* voice = c.hal.soundBuffer;
  if (!voice) return;
  // Entry 0 of the table gives -1000, far below audible, before the voice is stopped. The mixer
  // channel is released while the voice is still ours; after AXFreeVoice another owner may acquire
  // it.
  MIXSetInput(voice, bByteToDecibelLUT[0] / 10);
  AXSetVoiceState(voice, AX_PB_STATE_STOP);
  MIXReleaseChannel(voice);
  AXFreeVoice(voice);
  c.hal.soundBuffer = nullptr;
}

// Works in two steps: a call that finds the voice finished frees it through bStopChannel, which
// leaves the status alone, and a later call that finds no voice marks the channel idle.
void bUpdateSoundChannelStatus(int channel) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  Interrupts off;
  AXVPB* voice = c.hal.soundBuffer;
  if (!voice) {
    c.status = BSCHSTATUS_IDLE;
    return;
  }
  // A paused voice is in the stop state too, so without the status test a pause would lose its
  // voice. KEEPCHANNEL holds on to a voice that has ended.
  if (c.status != BSCHSTATUS_PAUSED && voice->pb.state == AX_PB_STATE_STOP && !(c.playFlags & BSPLAYFLAG_KEEPCHANNEL))
    bStopChannel(channel);
}

void bPauseChannel(int channel, int pauseStatus) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  Interrupts off;
  AXVPB* voice = c.hal.soundBuffer;
  if (!voice) return;
  const _TBSample* s = c.sample;
  // Only a non-looping ADPCM voice needs the position check below.
  if (s && s->hal.format == BSAMPLEFORMAT_ADPCM && !(c.playFlags & BSPLAYFLAG_LOOPING) && s->hal.aramBlock &&
      s->hal.adpcmHeader) {
    // For ADPCM the voice's position counts nibbles, hence the doubling of the ARAM byte addresses
    // it is compared with.
    const u32 current = (u32)voice->pb.addr.currentAddressHi << 16 | voice->pb.addr.currentAddressLo;
    // A one-shot that has run past its end into the silence is left alone.
    if (current < 2 * (aramAddrSilence + 256) ||
        current < 2 * (u32)s->hal.aramBlock->offset + s->hal.adpcmHeader->sa)
      return;
  }
  // Exactly 1 pauses; any other value resumes. The channel's status is not touched, so the caller
  // has to keep it in step for bUpdateSoundChannelStatus.
  AXSetVoiceState(voice, pauseStatus == 1 ? AX_PB_STATE_STOP : AX_PB_STATE_RUN);
}

// Applies the volume and pan stored in the channel, so these must be written first. The global
// sample volume enters through bSoundMixerInput; the reverb send stays as it was.
void bUpdateChannelVolume(int channel) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  Interrupts off;
  AXVPB* voice = c.hal.soundBuffer;
  if (!voice) return;
  const int input = bSoundMixerInput(c.volume);
  MIXSetPan(voice, bSoundMixerPan(c.pan));
  MIXSetInput(voice, input);
}

void bSetChannelFrequency(int channel, int frequency) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  Interrupts off;
  AXVPB* voice = c.hal.soundBuffer;
  if (c.status != BSCHSTATUS_PLAYING || !voice || bSoundInfo.DSPRate <= 0) return;
  // A frequency of 0 means the sample's own rate. The ratio is source rate over output rate: 24000
  // on a 48000 mixer gives 0.5, half a source sample per output sample.
  const int f = frequency ? frequency : (c.sample ? c.sample->frequency : 0);
  AXSetVoiceSrcRatio(voice, (float)f / (float)bSoundInfo.DSPRate);
}

// --- sound mode and reverb ---------------------------------------------------------------------------

int bsSetSoundMode(EBSoundMode mode) {
  TBGlobalReverbSetting saved;
  const int reverbWasOn = bGlobalReverbEnabled;
  // The reverb must come down before soundMode changes, because bsDisableGlobalReverb reads the
  // mode to choose which of the two effects to shut down.
  if (reverbWasOn) {
    bsGetGlobalReverb(&saved);
    bsDisableGlobalReverb();
  }
  switch (mode) {
    case BSSOUNDMODE_MONO:
      OSSetSoundMode(OS_SOUND_MODE_MONO);
      MIXSetSoundMode(MIX_SOUND_MODE_MONO);
      break;
    case BSSOUNDMODE_STEREO:
      OSSetSoundMode(OS_SOUND_MODE_STEREO);
      MIXSetSoundMode(MIX_SOUND_MODE_STEREO);
      AXSetMode(AX_MODE_STEREO);
      break;
    case BSSOUNDMODE_SURROUND:
      // The OS setting knows only mono and stereo, so surround is recorded there as stereo while
      // MIX and AX switch to DPL2.
      OSSetSoundMode(OS_SOUND_MODE_STEREO);
      MIXSetSoundMode(MIX_SOUND_MODE_DPL2);
      AXSetMode(AX_MODE_DPL2);
      break;
    default:
      return 0;
  }
  bSoundInfo.soundMode = mode;
  // Comes after the new mode is stored, so that the effect matching it is the one built.
  if (reverbWasOn) bsEnableGlobalReverb(&saved);
  bsSetGlobalSampleVolume(bGlobalSampleVolume);
  return 1;
}

void* bAXFXAllocHook(u32 size) { return bkHeapAlloc(size, "File", 0, kSoundAlloc); }
void bAXFXFreeHook(void* block) { bkHeapFree(block); }

// A template because the two effect structures are different types that share these field names.
template <typename R>
static void LoadReverbRow(R* r, int type) {
  const TBGCReverbParams& p = reverbParams[type];
  r->tempDisableFX = 0;
  r->time = p.time;
  r->preDelay = p.preDelay;
  r->damping = p.damping;
  r->coloration = p.coloration;
  r->mix = p.mix;
}

// Turns the reverb on or changes its type while it runs. A null setting means type 0 at the
// current level. A refused type returns before anything has changed. Voices already playing are
// not touched here; bsSetGlobalReverbLevel is what updates their sends.
void bsEnableGlobalReverb(TBGlobalReverbSetting* setting) {
  const int type = setting ? setting->reverbType : 0;
  const int level = setting ? setting->level : bGlobalReverbLevel;
  // The parameter table has rows for the types up to the plate only.
  if (type < BSREVERBTYPE_NONE || type > BSREVERBTYPE_PLATE) {
    bkPrintf("bsEnableGlobalReverb: reverb type %d has no parameters; refused\n", type);
    return;
  }
  const bool surround = bSoundInfo.soundMode == BSSOUNDMODE_SURROUND;
  if (surround)
    LoadReverbRow(&globalReverbPL2, type);
  else
    LoadReverbRow(&globalReverb, type);
  if (!bGlobalReverbInitialised) {
    // The hooks must be in place before either init call, because the effect allocates its buffers
    // there.
    AXFXSetHooks(bAXFXAllocHook, bAXFXFreeHook);
    if (surround) {
      AXFXReverbHiInitDpl2(&globalReverbPL2);
      // Registered only after the init, so that AX never runs the effect on a structure that is
      // not set up.
      AXRegisterAuxACallback(AXFXReverbHiCallbackDpl2, &globalReverbPL2);
    } else {
      AXFXReverbStdInit(&globalReverb);
      AXRegisterAuxACallback(AXFXReverbStdCallback, &globalReverb);
    }
    bGlobalReverbInitialised = 1;
  } else if (surround) {
    // The effect already exists, so only the new parameters are applied and no second init is
    // made.
    AXFXReverbHiSettingsDpl2(&globalReverbPL2);
  } else {
    AXFXReverbStdSettings(&globalReverb);
  }
  bGlobalReverbType = type;
  bGlobalReverbEnabled = 1;
  bGlobalReverbLevel = level;
  if (setting) bGlobalReverbSetting = *setting;
}

void bsDisableGlobalReverb() {
  if (bGlobalReverbInitialised) {
    // The callback is detached before the shutdown frees the buffers; otherwise the next audio
    // frame could still process them.
    AXRegisterAuxACallback(nullptr, nullptr);
    if (bSoundInfo.soundMode == BSSOUNDMODE_SURROUND)
      AXFXReverbHiShutdownDpl2(&globalReverbPL2);
    else
      AXFXReverbStdShutdown(&globalReverb);
    bGlobalReverbInitialised = 0;
  }
  bGlobalReverbEnabled = 0;
}

// Does nothing while the reverb is off. Otherwise it stores the level for later voices and changes
// the send of those already sounding.
void bsSetGlobalReverbLevel(int level) {
  if (!bGlobalReverbEnabled) return;
  bGlobalReverbSetting.level = level;
  bGlobalReverbLevel = level;
  const int send = bSoundReverbSend();
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    _TBSoundChannelInfo& c = bSoundChannel[ch];
    // Interrupts are held off per channel, not for the whole loop, which keeps each blocked
    // stretch short. The voice pointer is tested inside because AX could drop the voice up to that
    // moment. NOEFFECTS voices keep the silent send they started with.
    Interrupts off;
    if (c.hal.soundBuffer && c.status != BSCHSTATUS_IDLE && !(c.playFlags & BSPLAYFLAG_NOEFFECTS))
      MIXSetAuxA(c.hal.soundBuffer, send);
  }
}

void bsGetGlobalReverb(TBGlobalReverbSetting* out) {
  if (out) *out = bGlobalReverbSetting;
}

// --- samples -----------------------------------------------------------------------------------------

namespace {

// Copies the big-endian header field by field, so the offsets are those of the file, not of the
// structure. The sixteen coefficients fill bytes 28 to 59.
void SwapADPCMHeader(_TBADPCMHeader* h, const u8* p) {
  h->num_samples = Be32(p);
  h->num_adpcm_nibbles = Be32(p + 4);
  h->sample_rate = Be32(p + 8);
  h->loop_flag = Be16(p + 12);
  h->format = Be16(p + 14);
  h->sa = Be32(p + 16);
  h->ea = Be32(p + 20);
  h->ca = Be32(p + 24);
  for (int i = 0; i < 16; ++i) h->coef[i] = (s16)Be16(p + 28 + i * 2);
  h->gain = Be16(p + 60);
  h->ps = Be16(p + 62);
  h->yn1 = (s16)Be16(p + 64);
  h->yn2 = (s16)Be16(p + 66);
  h->lps = Be16(p + 68);
  h->lyn1 = (s16)Be16(p + 70);
  h->lyn2 = (s16)Be16(p + 72);
  memcpy(h->pad, p + 74, sizeof h->pad);
}

// The file's checked shape: where its data starts and how many bytes the size rule gives.
struct SampleShape {
  _TBSampleFileHeader head;
  u32 format;
  // Kept in 64 bits so that a huge sample count cannot wrap round before it is compared with the
  // file's size.
  u64 length;  // the size rule: PCM bytes, or the ADPCM size
  u32 dataAt;
};

// Checks the file; false (logged) when it is malformed.
bool CheckSampleFile(const u8* file, int size, u32 crc, SampleShape* shape) {
  // Also catches a negative size, so the casts of size to unsigned further down are sound.
  if (size < 32) {
    bkPrintf("Sample 0x%08x refused: %d bytes cannot hold its header\n", crc, size);
    return false;
  }
  _TBSampleFileHeader& h = shape->head;
  h.noofSamples = (s32)Be32(file);
  h.frequency = (s32)Be32(file + 4);
  h.bitDepth = Be16(file + 8);
  h.noofChannels = Be16(file + 10);
  h.flags = Be32(file + 12);
  h.groupId = (s32)Be32(file + 16);
  h.encoded = Be32(file + 20);
  if (h.noofChannels == 0) h.noofChannels = 1;
  if (h.noofSamples < 0) {
    bkPrintf("Sample 0x%08x refused: negative sample count %d\n", crc, h.noofSamples);
    return false;
  }
  const u64 n = (u64)h.noofSamples * h.noofChannels;
  if (h.encoded) {
    shape->format = BSAMPLEFORMAT_ADPCM;
    shape->dataAt = 128;
    // Every 14 samples add two nibbles of frame header: 28 samples give (28 + 4 + 0) / 2 = 16
    // bytes. By this rule a remainder counts twice: 20 samples give (20 + 2 + 6) / 2 = 14.
    shape->length = (n + 2 * (n / 14) + n % 14) / 2;
  } else {
    if (h.bitDepth != 8 && h.bitDepth != 16) {
      bkPrintf("Sample 0x%08x refused: bit depth %u is neither 8 nor 16\n", crc, h.bitDepth);
      return false;
    }
    shape->format = h.bitDepth == 8 ? BSAMPLEFORMAT_PCM8 : BSAMPLEFORMAT_PCM16;
    shape->dataAt = 32;
    shape->length = (n * h.bitDepth) >> 3;
  }
  // The first test keeps the subtraction in the second from wrapping below zero. Passing both also
  // means that length fits in an int, which the later casts rely on.
  if ((u64)size < shape->dataAt || (u64)size - shape->dataAt < shape->length) {
    bkPrintf("Sample 0x%08x refused: %d bytes hold less than its %llu bytes of data\n", crc, size,
             (unsigned long long)shape->length);
    return false;
  }
  // Reads the ADPCM header only now, when the size is known to reach at least byte 128. The
  // addresses are nibble offsets that bPlaySample adds to the block's start, so one beyond the
  // data would play other memory. An encoded file without samples has 0 nibbles and is refused
  // here.
  if (h.encoded) {
    const u64 nibbles = shape->length * 2;
    const u32 sa = Be32(file + 32 + 16), ea = Be32(file + 32 + 20), ca = Be32(file + 32 + 24);
    if (sa >= nibbles || ea >= nibbles || ca >= nibbles) {
      bkPrintf("Sample 0x%08x refused: start %u, end %u or loop %u lies past its %llu nibbles\n", crc, sa, ea, ca,
               (unsigned long long)nibbles);
      return false;
    }
  }
  return true;
}

// The bytes of ARAM past the data that the block's rounding leaves: cleared so no voice plays stale
// memory there.
const u8 kZeros[32] = {};

// What the record of fixed images names a sample's image by: a sample writes its channel count back
// into the image, which must never be another kind of resource's.
const char kSampleKind[] = "SAMP";

}  // namespace

// Loads a sample and starts its upload to ARAM. Null means the load failed. A sample that is
// returned may still be uploading, or may have no ARAM block at all; bPlaySample returns 0 for
// both. bDeleteSample releases it.
_TBSample* bLoadSampleByCRC(_TBPackageIndex* index, u32 crc) {
  if (!bSoundInfo.valid) return nullptr;
  int size = 0;
  u8* file = bkLoadFileByCRC(index, crc, nullptr, &size, nullptr, 0);
  if (!file) return nullptr;
  // When the package is already in memory, the file lies inside its image and must not be freed;
  // otherwise the buffer belongs to this function until it is handed to the sample.
  const bool ownFile = !(index && index->id.loaded && index->data);
  if (!ownFile) {
    const void* kind = bkImageFixedUpKind(file, (unsigned int)size);
    // Kinds are compared by address, not by text, so an equal string elsewhere would not count as
    // this kind.
    if (kind && kind != kSampleKind) {
      bkPrintf("Sample 0x%08x refused: its image was made as another kind of resource already\n", crc);
      return nullptr;
    }
  }
  SampleShape shape;
  if (!CheckSampleFile(file, size, crc, &shape)) {
    if (ownFile) bkHeapFree(file);
    return nullptr;
  }
  // Done after the check, so a malformed file is not recorded, and before the write into the image
  // below.
  if (!ownFile && !bkNoteImageFixedUp(file, (unsigned int)size, kSampleKind)) {
    bkPrintf("Sample 0x%08x refused: no room to record its image\n", crc);
    return nullptr;
  }
  _TBSample* s = (_TBSample*)bkHeapAlloc(sizeof(_TBSample), "File", 0, kSoundAlloc);
  _TBADPCMHeader* adpcm =
      s && shape.format == BSAMPLEFORMAT_ADPCM
          ? (_TBADPCMHeader*)bkHeapAlloc(sizeof(_TBADPCMHeader), "File", 0, kSoundAlloc)
          : nullptr;
  if (!s || (shape.format == BSAMPLEFORMAT_ADPCM && !adpcm)) {
    bkPrintf("Sample 0x%08x: out of memory\n", crc);
    bkHeapFree(adpcm);
    bkHeapFree(s);
    if (ownFile) bkHeapFree(file);
    return nullptr;
  }
  // Leaves aramBlock, adpcmHeader and ownedFile null until they are set, which the later tests
  // depend on.
  memset(s, 0, sizeof *s);
  // The header's channel count is written back as read (0 becomes 1).
  file[10] = (u8)(shape.head.noofChannels >> 8);
  file[11] = (u8)shape.head.noofChannels;
  s->resInfo.packageId.word = index ? index->id.word : 0;
  s->resInfo.groupId = (u16)shape.head.groupId;
  s->resInfo.type = EBRESTYPE_SAMPLE;
  s->resInfo.crc = crc;
  s->frequency = shape.head.frequency;
  s->playbackFlags = shape.head.flags;
  s->noofChannels = (u8)shape.head.noofChannels;
  s->hal.format = shape.format;
  const u32 length = (u32)shape.length;
  // ADPCM keeps its exact length, while PCM is rounded up to 32 bytes, so a PCM voice also plays
  // the cleared tail: 100 bytes become 128.
  if (adpcm) {
    SwapADPCMHeader(adpcm, file + 32);
    s->hal.adpcmHeader = adpcm;
    s->hal.sampleLength = length;
  } else {
    s->hal.sampleLength = (length + 31) & ~31u;
  }
  s->hal.dataLength = (length + 31) & ~31u;
  s->hal.aramBlock = bARAMHeapAlloc(s->hal.dataLength, 0);
  s->hal.uploadComplete = 0;
  if (!s->hal.aramBlock) {
    // Without an ARAM block no upload will run, so the file is released at once and the sample
    // goes back unplayable.
    if (ownFile) bkHeapFree(file);
    return s;
  }
  // Must be set before the upload is queued, because the completion callback frees the buffer
  // through this field.
  if (ownFile) s->hal.ownedFile = file;
  // Only the bytes the file holds are read; the block's tail is cleared from a buffer of zeros.
  const u32 tail = s->hal.dataLength - length;
  // The tail is at most 31 bytes, so the 32 zeros are enough. No event is named: the source is
  // static and nothing waits for this copy.
  if (tail) bkARAMUpload((void*)kZeros, s->hal.aramBlock, nullptr, (int)length, (int)tail, nullptr, 0, nullptr);
  // The sample travels as the event's data, which is how WaveDMACompleteCallback knows which one
  // to mark. With a length of 0 no upload is requested and no event follows.
  if (length == 0 ||
      !bkARAMUpload(file + shape.dataAt, s->hal.aramBlock, "_WaveDMA", 0, (int)length, index, 0, s)) {
    // Nothing to copy: the sample is ready as it is.
    s->hal.uploadComplete = 1;
    if (ownFile) {
      bkHeapFree(file);
      s->hal.ownedFile = nullptr;
    }
  }
  return s;
}

void bDeleteSample(_TBSample* sample) {
  if (!sample) return;
  // An upload in flight would still read the file and then report to this sample, so the deletion
  // waits, calling bUpdateARAM to move the queue along.
  while (sample->hal.aramBlock && !sample->hal.uploadComplete) {
    if (bUpdateARAM() == 0 && !sample->hal.uploadComplete) {
      // Nothing is in flight any more, so no completion will come (the sound layer went down).
      break;
    }
  }
  // Voices are stopped before their ARAM block is given back, so none goes on playing memory that
  // a new sample may fill.
  bsStopSample(sample);
  bSoundPatchesForgetSample(sample);
  bARAMHeapFree(sample->hal.aramBlock);
  sample->hal.aramBlock = nullptr;
  // Still set only when no completion ever arrived.
  if (sample->hal.ownedFile) bkHeapFree(sample->hal.ownedFile);
  bkHeapFree(sample->hal.adpcmHeader);
  bkHeapFree(sample);
}

// Starts a voice and returns 1, or 0 when the sample is not ready or AX has no voice to give. The
// channel should hold no voice beforehand, since its pointer is overwritten. The channel's volume,
// pan and sample fields are not filled in here, though other channel functions read them.
int bPlaySample(_TBSample* sample, int volume, int pan, int frequency, u32 flags, int channel) {
  if (!bSoundInfo.valid || !sample || !sample->hal.aramBlock || !sample->hal.uploadComplete) return 0;
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  // Held to the end of the function, so that AX neither drops the voice nor processes it half set
  // up.
  Interrupts off;
  AXVPB* voice = AXAcquireVoice(kSampleVoicePriority, bDropVoiceCallback, (u32)channel);
  c.hal.soundBuffer = voice;
  if (!voice) return 0;
  const int input = bSoundMixerInput(volume);
  const int auxA = (flags & BSPLAYFLAG_NOEFFECTS) ? kSendOff : bSoundReverbSend();
  MIXInitChannel(voice, 0, input, auxA, kSendOff, bSoundMixerPan(pan), 127, 0);

  // The block offset is in bytes, but a voice's addresses count in units of its format: nibbles
  // for ADPCM, bytes for PCM8 and 16-bit words for PCM16.
  const int o = sample->hal.aramBlock->offset;
  const int L = (int)sample->hal.sampleLength;
  const bool loop = (flags & BSPLAYFLAG_LOOPING) != 0;
  int start, end, loopAt;
  if (sample->hal.format == BSAMPLEFORMAT_ADPCM) {
    const _TBADPCMHeader* h = sample->hal.adpcmHeader;
    start = 2 * o + (int)h->sa;
    end = 2 * o + (int)h->ea;
    // Without looping, the loop address is where the voice is left after its end: on its last
    // sample with LOOPTOEND, otherwise in the silence. The extra 2 steps over the two header
    // nibbles of an ADPCM frame.
    loopAt = loop ? 2 * o + (int)h->ca
                  : (flags & BSPLAYFLAG_LOOPTOEND) ? end : 2 * (int)aramAddrSilence + 2;
  } else {
    start = o;
    // The end address is the last unit played, not one past it. A 64-byte PCM16 sample at offset
    // 32768 runs from 16384 to 16415, which is 32 samples.
    end = o + L - 1;
    loopAt = loop ? o : (flags & BSPLAYFLAG_LOOPTOEND) ? end : (int)aramAddrSilence;
    if (sample->hal.format == BSAMPLEFORMAT_PCM16) {
      start /= 2;
      end /= 2;
      loopAt /= 2;
    }
  }
  AXPBADDR addr;
  addr.loopFlag = loop ? 1 : 0;
  addr.format = (u16)sample->hal.format;
  addr.loopAddressHi = (u16)((u32)loopAt >> 16);
  addr.loopAddressLo = (u16)loopAt;
  addr.endAddressHi = (u16)((u32)end >> 16);
  addr.endAddressLo = (u16)end;
  addr.currentAddressHi = (u16)((u32)start >> 16);
  addr.currentAddressLo = (u16)start;
  AXSetVoiceAddr(voice, &addr);
  AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
  const int f = frequency ? frequency : sample->frequency;
  float ratio = bSoundInfo.DSPRate > 0 ? (float)f / (float)bSoundInfo.DSPRate : 0.0f;
  // Written as a negated test so that it catches NaN as well as zero and negative ratios.
  if (!(ratio > 0.0f)) ratio = 0.0f;
  if (ratio > 8.0f) ratio = 8.0f;
  AXPBSRC src;
  memset(&src, 0, sizeof src);
  // Splits the ratio into 16.16 fixed point: 48000 on a 32000 mixer is 1.5, stored as 1 and 32768.
  src.ratioHi = (u16)(int)ratio;
  src.ratioLo = (u16)(int)((ratio - (float)(int)ratio) * 65536.0f);
  AXSetVoiceSrc(voice, &src);
  if (sample->hal.format == BSAMPLEFORMAT_ADPCM) {
    const _TBADPCMHeader* h = sample->hal.adpcmHeader;
    AXPBADPCM adpcm;
    for (int i = 0; i < 8; ++i) {
      adpcm.a[i][0] = (u16)h->coef[i * 2];
      adpcm.a[i][1] = (u16)h->coef[i * 2 + 1];
    }
    adpcm.gain = h->gain;
    adpcm.pred_scale = h->ps;
    adpcm.yn1 = (u16)h->yn1;
    adpcm.yn2 = (u16)h->yn2;
    AXSetVoiceAdpcm(voice, &adpcm);
    // Jumping back to the loop point needs the predictor, scale and two previous samples that
    // belong there; otherwise decoding would go on from the history at the sample's end.
    if (loop) {
      AXPBADPCMLOOP l = {h->lps, (u16)h->lyn1, (u16)h->lyn2};
      AXSetVoiceAdpcmLoop(voice, &l);
    }
  }
  c.status = BSCHSTATUS_PLAYING;
  // Kept because pausing, the status update and the reverb level all decide by these flags later.
  c.playFlags = flags;
  c.timeStarted = bkTimerRead();
  AXSetVoiceState(voice, AX_PB_STATE_RUN);
  return 1;
}

// Hundredths of a decibel for a linear level, close to 2000 * log10(i / 255): entry 128 is -598,
// about half amplitude. Entry 0 would be minus infinity, so -10000 serves as silence.
const int bByteToDecibelLUT[256] = {
    -10000, -4813, -4211, -3858, -3608, -3415, -3256, -3122, -3006, -2904, -2813, -2730, -2654, -2585, -2520, -2460,
    -2404, -2352, -2302, -2255, -2211, -2168, -2128, -2089, -2052, -2017, -1983, -1950, -1918, -1888, -1858, -1830,
    -1802, -1776, -1750, -1724, -1700, -1676, -1653, -1630, -1608, -1587, -1566, -1546, -1526, -1506, -1487, -1468,
    -1450, -1432, -1415, -1397, -1381, -1364, -1348, -1332, -1316, -1301, -1286, -1271, -1256, -1242, -1228, -1214,
    -1200, -1187, -1173, -1160, -1148, -1135, -1122, -1110, -1098, -1086, -1074, -1062, -1051, -1040, -1028, -1017,
    -1006, -996, -985, -974, -964, -954, -944, -934, -924, -914, -904, -894, -885, -876, -866, -857,
    -848, -839, -830, -821, -813, -804, -795, -787, -779, -770, -762, -754, -746, -738, -730, -722,
    -714, -706, -699, -691, -684, -676, -669, -661, -654, -647, -640, -633, -626, -619, -612, -605,
    -598, -591, -585, -578, -571, -565, -558, -552, -546, -539, -533, -527, -520, -514, -508, -502,
    -496, -490, -484, -478, -472, -466, -460, -455, -449, -443, -438, -432, -426, -421, -415, -410,
    -404, -399, -394, -388, -383, -378, -372, -367, -362, -357, -352, -347, -342, -336, -331, -327,
    -322, -317, -312, -307, -302, -297, -292, -288, -283, -278, -274, -269, -264, -260, -255, -251,
    -246, -241, -237, -233, -228, -224, -219, -215, -211, -206, -202, -198, -193, -189, -185, -181,
    -176, -172, -168, -164, -160, -156, -152, -148, -144, -140, -136, -132, -128, -124, -120, -116,
    -112, -108, -104, -101, -97, -93, -89, -85, -82, -78, -74, -70, -67, -63, -59, -56,
    -52, -49, -45, -41, -38, -34, -31, -27, -24, -20, -17, -13, -10, -6, 0, 0,};
// A second name for the same table, not a copy.
const int (&bLinearToMillibelsLUT)[256] = bByteToDecibelLUT;

// The generic wave layer: the public channel operations, the plays of samples (plain, positional,
// tracking, on a chosen channel) with their play flags, the distance model, the listener, the
// per-frame update, the pitch shift by semitones and the start of the channel table.
#include <math.h>
#include <string.h>

#include "bDisplay/view.h"
#include "bKernel/modules.h"
#include "bMaths/matrix.h"
#include "bSound/sound.h"
#include "bSound/wave.h"
#include "sdk/os.h"

namespace {

// Keeps one record per sample channel in bSoundChannel and drives the platform's voices from it. A
// play merges the call's flags with the sample's, finds or clears a channel, works out level and
// pan, starts the voice and then fills in the record. bsUpdate refreshes the listener and
// recomputes level, pan and pitch for playing channels that track a position. A stored status can
// be out of date, so bUpdateSoundChannelStatus is called before it is relied on. bInitGenericWave
// has to run before the first play, since it wipes the table without stopping voices.
bool Valid(int channel) { return channel >= 0 && channel < noofSampleChannels; }

struct Interrupts {
  BOOL level;
  Interrupts() : level(OSDisableInterrupts()) {}
  ~Interrupts() { OSRestoreInterrupts(level); }
};

const float kSmallestNormal = 1.17549435e-38f;

// The channel's pitch shift for its distance t, sent to its voice.
void ApplyDistancePitch(int channel, float t) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  // maxPitchShift is the amount added across the whole distance range, not the shift reached at
  // its end. With min -2 and max 4, t 0.5 gives 0 semitones and t 1 gives 2.
  const float shift = t * c.maxPitchShift + c.minPitchShift;
  // The shift starts from the unshifted rate, so repeated updates do not pile up. A channel
  // frequency of 0 falls back to the sample's own rate.
  const int base = c.frequency ? c.frequency : (c.sample ? c.sample->frequency : 0);
  c.actualFrequency = (int)bSoundPatchShiftPitch((float)base, shift);
  bSetChannelFrequency(channel, c.actualFrequency);
}

void StopSampleChannels(const _TBSample* sample, bool sameGroup) {
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    const _TBSample* s = bSoundChannel[ch].sample;
    if (!s) continue;
    if (sameGroup ? s->resInfo.groupId == sample->resInfo.groupId : s == sample) bsStopChannel(ch);
  }
}

// The status is refreshed before the test because a record can still name its sample after the
// voice has run out. A paused channel is not idle and so counts as active.
bool AnyActive(const _TBSample* sample, bool sameGroup) {
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    bUpdateSoundChannelStatus(ch);
    const _TBSoundChannelInfo& c = bSoundChannel[ch];
    if (c.status == BSCHSTATUS_IDLE || !c.sample) continue;
    if (sameGroup ? c.sample->resInfo.groupId == sample->resInfo.groupId : c.sample == sample) return true;
  }
  return false;
}

// A chosen channel is stopped before a new play takes it, so that its old voice is not orphaned.
void ClearChannelForPlay(int channel) {
  bUpdateSoundChannelStatus(channel);
  if (bSoundChannel[channel].hal.soundBuffer) bsStopChannel(channel);
}

// Clearing flags ends tracking left over from the channel's last play, so bsUpdate leaves the
// channel alone. A factor of 256 is unity in sums that shift right by 8.
void RecordPlain(int channel, _TBSample* sample, int volume, int pan) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  c.volume = c.clientVolume = (u16)volume;
  c.pan = (s16)pan;
  c.positionalFactor = 256;
  c.flags = 0;
  c.sample = sample;
  c.minPitchShift = c.maxPitchShift = 0.0f;
  c.frequency = 0;
}

void CopyPosition(float* to, const float* from) {
  if (from)
    memcpy(to, from, 4 * sizeof(float));
  else
    memset(to, 0, 4 * sizeof(float));
}

// clientVolume keeps the level asked for and volume the level after distance, so later updates
// scale from the request and do not compound.
void RecordPositional(int channel, _TBSample* sample, const float* pos, int volume, int level, int v, int pan,
                      float minDistance, float maxDistance) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  c.clientVolume = (u16)volume;
  c.volume = (u16)level;
  c.positionalFactor = (u16)v;
  c.pan = (s16)pan;
  c.minSoundDistance = minDistance;
  c.maxSoundDistance = maxDistance;
  CopyPosition(c.position, pos);
  c.sample = sample;
  c.minPitchShift = c.maxPitchShift = 0.0f;
  c.frequency = 0;
  c.flags = 0;
}

// Has to follow RecordPositional, which clears the flags set here. With a callback, positionPtr is
// null and bsUpdate hands the callback the channel's own position. Without one the caller's
// pointer is kept, so its four floats must stay valid while the channel plays.
void RecordTracking(int channel, u32 combined, float* pos, TBSoundTrackingCallback callback, void* context) {
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  c.flags = BSCHFLAG_TRACKING | ((combined & BSPLAYFLAG_VOLUMEONLY) ? BSCHFLAG_VOLUMEONLY : 0);
  c.trackingCallback = callback;
  c.trackingContext = context;
  c.positionPtr = callback ? nullptr : pos;
  CopyPosition(c.oldPosition, pos);
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// Written by bsUpdate while bAutoListener is nonzero and by bsSetListener otherwise; distances are
// measured from this position.
float bSoundListenerPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
float bSoundListenerOrientation[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
float bSoundListenerMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
int bAutoListener = 1;

// Frequency ratios for semitones -24 to 24, stored at index semitone + 24: index 12 is 0.5, 24 is
// 1 and 36 is 2.
const float pitchShiftLookups[49] = {
    0.25f, 0.264865774f, 0.280615512f, 0.297301779f, 0.314980262f, 0.333709964f, 0.353553391f,
    0.374576769f, 0.396850263f, 0.420448208f, 0.445449359f, 0.471937156f, 0.5f, 0.529731547f,
    0.561231024f, 0.594603558f, 0.629960525f, 0.667419927f, 0.707106781f, 0.749153538f, 0.793700526f,
    0.840896415f, 0.890898718f, 0.943874313f, 1.0f, 1.05946309f, 1.12246205f, 1.18920712f,
    1.25992105f, 1.33483985f, 1.41421356f, 1.49830708f, 1.58740105f, 1.68179283f, 1.78179744f,
    1.88774863f, 2.0f, 2.11892619f, 2.2449241f, 2.37841423f, 2.5198421f, 2.66967971f,
    2.82842712f, 2.99661415f, 3.1748021f, 3.36358566f, 3.56359487f, 3.77549725f, 4.0f};

// --- start ---------------------------------------------------------------------------------------------

int bInitGenericWave() {
  memset(bSoundChannel, 0, sizeof bSoundChannel);
  bsResetSoundPatches();
  return 1;
}

void bShutdownGenericWave() { bsStopAllChannels(); }

// --- public channel operations -------------------------------------------------------------------------

void bsStopChannel(int channel) {
  if (!Valid(channel)) return;
  bUpdateSoundChannelStatus(channel);
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  // A voice that has already ended is not stopped again, and this return leaves the record's
  // sample pointer as it is.
  if (c.status == BSCHSTATUS_IDLE) return;
  bStopChannel(channel);
  c.sample = nullptr;
  c.status = BSCHSTATUS_IDLE;
}

void bsStopAllChannels() {
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    bUpdateSoundChannelStatus(ch);
    if (bSoundChannel[ch].status != BSCHSTATUS_IDLE) bsStopChannel(ch);
  }
}

void bsPauseChannel(int channel, int pauseState) {
  if (!Valid(channel)) return;
  bUpdateSoundChannelStatus(channel);
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  if (c.status == BSCHSTATUS_IDLE) return;
  bPauseChannel(channel, pauseState);
  // 1 is the one value that records a pause; 0 or 2 alike record the channel as playing.
  c.status = pauseState == 1 ? BSCHSTATUS_PAUSED : BSCHSTATUS_PLAYING;
}

void bsPauseAllChannels(int pauseState) {
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    bUpdateSoundChannelStatus(ch);
    _TBSoundChannelInfo& c = bSoundChannel[ch];
    // Idle channels match neither case, so a resume cannot mark them as playing. A channel that
    // was paused on its own is resumed here too.
    if (pauseState == 1 && c.status == BSCHSTATUS_PLAYING) {
      bPauseChannel(ch, 1);
      c.status = BSCHSTATUS_PAUSED;
    } else if (pauseState != 1 && c.status == BSCHSTATUS_PAUSED) {
      bPauseChannel(ch, pauseState);
      c.status = BSCHSTATUS_PLAYING;
    }
  }
}

void bsSetChannelVolume(int channel, int volume) {
  if (!Valid(channel)) return;
  // Out-of-range values are clamped, so 300 becomes 255. Both fields are set because bsUpdate
  // recomputes volume from clientVolume on a tracking channel.
  bSoundChannel[channel].volume = bSoundChannel[channel].clientVolume = (u16)Clamp255(volume);
  bUpdateChannelVolume(channel);
}

void bsSetChannelPan(int channel, int pan) {
  if (!Valid(channel)) return;
  bSoundChannel[channel].pan = (s16)(pan < -255 ? -255 : pan > 255 ? 255 : pan);
  bUpdateChannelVolume(channel);
}

void bsSetChannelFrequency(int channel, int frequency) {
  if (!Valid(channel)) return;
  // This is the base that ApplyDistancePitch shifts from, so on a tracking channel the next
  // bsUpdate sends the new rate with the distance shift applied.
  bSoundChannel[channel].frequency = frequency;
  bSetChannelFrequency(channel, frequency);
}

// Gives the rate asked for, which is 0 if the play passed 0, and not the shifted rate in
// actualFrequency.
int bsGetChannelFrequency(int channel) { return Valid(channel) ? bSoundChannel[channel].frequency : 0; }

EBSoundChannelStatus bsGetChannelStatus(int channel) {
  if (!Valid(channel)) return BSCHSTATUS_IDLE;
  bUpdateSoundChannelStatus(channel);
  return bSoundChannel[channel].status;
}

void bsSetGlobalSampleVolume(int volume) {
  bGlobalSampleVolume = Clamp255(volume);
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    bUpdateSoundChannelStatus(ch);
    if (bSoundChannel[ch].status != BSCHSTATUS_IDLE) bUpdateChannelVolume(ch);
  }
}

// --- plays -----------------------------------------------------------------------------------------------

u32 CombineFlags(_TBSample* sample, u32 flags) {
  // Exclusive or lets the call toggle the sample's defaults: BSPLAYFLAG_LOOPING passed for a
  // sample that already loops turns looping off. The force flags give a definite result; they are
  // read from the call alone, and on wins if both are set.
  u32 f = flags ^ sample->playbackFlags;
  if (flags & BSPLAYFLAG_FORCELOOPON)
    f |= BSPLAYFLAG_LOOPING;
  else if (flags & BSPLAYFLAG_FORCELOOPOFF)
    f &= ~(u32)BSPLAYFLAG_LOOPING;
  return f;
}

int ProcessPlaybackFlags(_TBSample* sample, u32 flags) {
  // The first flag set in this order decides and the rest are ignored. Zero, a refusal, comes just
  // from the two "not if playing" flags; the stop flags let the play go on.
  if (flags & BSPLAYFLAG_STOPSAMESAMPLE) {
    StopSampleChannels(sample, false);
    return 1;
  }
  if (flags & BSPLAYFLAG_NOTIFPLAYING) return AnyActive(sample, false) ? 0 : 1;
  if (flags & BSPLAYFLAG_STOPSAMEGROUP) {
    StopSampleChannels(sample, true);
    return 1;
  }
  if (flags & BSPLAYFLAG_NOTIFGROUPPLAYING) return AnyActive(sample, true) ? 0 : 1;
  return 1;
}

int FindIdleChannel(_TBSample* sample, u32 flags) {
  // The flags are handled first so that a channel they stop can be picked by the search below. A
  // refusal and a full table both give -1.
  if (!ProcessPlaybackFlags(sample, flags)) return -1;
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    bUpdateSoundChannelStatus(ch);
    // A channel flagged BSCHFLAG_PATCHPART is passed over even when idle, since recording a play
    // would wipe that flag.
    if (bSoundChannel[ch].status == BSCHSTATUS_IDLE && !(bSoundChannel[ch].flags & BSCHFLAG_PATCHPART)) return ch;
  }
  return -1;
}

int bsPlaySample(_TBSample* sample, int volume, int pan, int frequency, u32 flags) {
  if (!sample) return -1;
  const u32 f = CombineFlags(sample, flags);
  const int ch = FindIdleChannel(sample, f);
  if (ch < 0 || !bPlaySample(sample, volume, pan, frequency, f, ch)) return -1;
  // RecordPlain zeroes frequency, so the requested rate has to be stored after it.
  RecordPlain(ch, sample, volume, pan);
  bSoundChannel[ch].frequency = frequency;
  return ch;
}

int bsPlaySampleOnChannel(int channel, _TBSample* sample, int volume, int pan, int frequency, u32 flags) {
  if (!Valid(channel) || !sample) return -1;
  const u32 f = CombineFlags(sample, flags);
  // Checked before the channel is cleared, so a refusal leaves a different sample on it running.
  // The check covers the whole table, the target channel included.
  if (!ProcessPlaybackFlags(sample, f)) return -1;
  ClearChannelForPlay(channel);
  if (!bPlaySample(sample, volume, pan, frequency, f, channel)) return -1;
  RecordPlain(channel, sample, volume, pan);
  bSoundChannel[channel].frequency = frequency;
  return channel;
}

int bsPlayPositionalSample(_TBSample* sample, float* pos, int volume, int frequency, u32 flags, float minDistance,
                           float maxDistance) {
  if (!sample || !pos) return -1;
  const u32 f = CombineFlags(sample, flags);
  const int ch = FindIdleChannel(sample, f);
  if (ch < 0) return -1;
  int v = 0, pan = 0;
  CalculatePositionalVolumes(pos, &v, &pan, minDistance, maxDistance);
  // v is 0 to 255, so volume 200 at v 128 gives 100, and 255 at v 255 gives 254.
  const int level = (volume * v) >> 8;
  // -2 tells an inaudible sound from a failed play, and no voice is started. The play flags have
  // already been acted on by now. Volume 1 at v 255 also ends up here, as 255 >> 8 is 0.
  if (level == 0) return -2;
  if (!bPlaySample(sample, level, pan, frequency, f, ch)) return -1;
  RecordPositional(ch, sample, pos, volume, level, v, pan, minDistance, maxDistance);
  bSoundChannel[ch].frequency = frequency;
  return ch;
}

int bsPlayPositionalSampleOnChannel(int channel, _TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                                    float minDistance, float maxDistance) {
  if (!Valid(channel) || !sample || !pos) return -1;
  const u32 f = CombineFlags(sample, flags);
  ProcessPlaybackFlags(sample, f);  // a refusal does not stop this play
  ClearChannelForPlay(channel);
  int v = 0, pan = 0;
  CalculatePositionalVolumes(pos, &v, &pan, minDistance, maxDistance);
  const int level = (volume * v) >> 8;
  // Unlike bsPlayPositionalSample, a level of 0 still starts the voice on the chosen channel.
  if (!bPlaySample(sample, level, pan, frequency, f, channel)) return -1;
  RecordPositional(channel, sample, pos, volume, level, v, pan, minDistance, maxDistance);
  bSoundChannel[channel].frequency = frequency;
  return channel;
}

int bsPlayTrackingSample(_TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                         TBSoundTrackingCallback callback, void* context, float minDistance, float maxDistance) {
  if (!sample || !pos) return -1;
  const u32 f = CombineFlags(sample, flags);
  const int ch = FindIdleChannel(sample, f);
  if (ch < 0) return -1;
  int v = 0, pan = 0;
  CalculatePositionalVolumes(pos, &v, &pan, minDistance, maxDistance);
  // Silent until the next update gives it its level.
  if (!bPlaySample(sample, 0, pan, frequency, f, ch)) return -1;
  // Level 0 and factor 256 hold until bsUpdate replaces them, scaling from the volume stored as
  // clientVolume.
  RecordPositional(ch, sample, pos, volume, 0, 256, pan, minDistance, maxDistance);
  RecordTracking(ch, f, pos, callback, context);
  bSoundChannel[ch].frequency = frequency;
  return ch;
}

int bsPlayTrackingSampleOnChannel(int channel, _TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                                  TBSoundTrackingCallback callback, void* context, float minDistance,
                                  float maxDistance) {
  if (!Valid(channel) || !sample || !pos) return -1;
  const u32 f = CombineFlags(sample, flags);
  ProcessPlaybackFlags(sample, f);  // a refusal does not stop this play
  ClearChannelForPlay(channel);
  int v = 0, pan = 0;
  CalculatePositionalVolumes(pos, &v, &pan, minDistance, maxDistance);
  // The level is used at once here, whereas bsPlayTrackingSample starts silent.
  const int level = (volume * v) >> 8;
  if (!bPlaySample(sample, level, pan, frequency, f, channel)) return -1;
  RecordPositional(channel, sample, pos, volume, level, v, pan, minDistance, maxDistance);
  RecordTracking(channel, f, pos, callback, context);
  bSoundChannel[channel].frequency = frequency;
  return channel;
}

int bsStopSample(const _TBSample* sample) {
  if (!sample) return 0;
  int stopped = 0;
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    if (bSoundChannel[ch].sample != sample) continue;
    bUpdateSoundChannelStatus(ch);
    if (bSoundChannel[ch].status != BSCHSTATUS_IDLE) ++stopped;
    bsStopChannel(ch);
    // bsStopChannel returns early on a channel that has already ended, so the pointer is cleared
    // here as well. After the loop no channel names this sample, while the count covers just those
    // still active.
    bSoundChannel[ch].sample = nullptr;
  }
  return stopped;
}

// --- distance ------------------------------------------------------------------------------------------

float CalculatePositionalVolumes(float* pos, int* volume, int* pan, float minDistance, float maxDistance) {
  // pos needs four writable floats, because pos[3] is set to 1 for the transform below.
  const float dx = pos[0] - bSoundListenerPosition[0], dy = pos[1] - bSoundListenerPosition[1],
              dz = pos[2] - bSoundListenerPosition[2];
  const float d = sqrtf(dx * dx + dy * dy + dz * dz);
  if (d > maxDistance) {
    *volume = 0;
    *pan = 0;
    return 0.0f;
  }
  // Equal distances would make the divisor for t zero. The widening follows the range test, so it
  // does not extend the sound's reach.
  if (maxDistance == minDistance) maxDistance += 0.1f;
  pos[3] = 1.0f;
  float view[4];
  bdXFormWorldToView(view, pos, 1);
  const float len = sqrtf(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
  // A sound at the viewer's own position has no direction; it is centred and a division by zero is
  // avoided.
  float sx = len < kSmallestNormal ? 0.0f : view[0] / len;
  // Within a quarter of maxDistance the pan is drawn to the centre, so a sound passing the
  // listener does not jump from side to side. With maxDistance 40, a sound 5 away with sx 1 gets 1
  // * 5 / 10 = 0.5, a pan of 127.
  const float nearEdge = maxDistance * 0.25f;
  if (d < nearEdge) sx = sx * d / nearEdge;
  *pan = (int)(sx * 255.0f);
  // With distances 10 and 30, a sound 20 away has t 0.5 and volume 255 - 127 = 128. Nearer than
  // minDistance, t stays 0 and the volume 255.
  const float t = (d < minDistance ? 0.0f : d - minDistance) / (maxDistance - minDistance);
  *volume = 255 - (int)(t * 255.0f);
  return t;
}

float bSoundPatchShiftPitch(float frequency, float shiftBy) {
  float s = shiftBy < -24.0f ? -24.0f : shiftBy > 24.0f ? 24.0f : shiftBy;
  // NaN fails both clamp comparisons and comes through them; converting it to int for the index
  // would be undefined.
  if (!(s == s)) s = 0.0f;  // NaN
  const int n = (int)s;
  float m = pitchShiftLookups[n + 24];
  // Blends neighbouring semitones: 7.5 takes half of entry 31 and half of 32, about 1.543. The
  // test on n keeps n + 25 inside the table, and a shift of exactly 24 uses the last entry alone.
  if (s >= 0.0f && n < 24) {
    const float r = s - (float)n;
    m = pitchShiftLookups[n + 24] * (1.0f - r) + pitchShiftLookups[n + 25] * r;
  } else if (s < 0.0f && n > -24) {
    // The cast truncates towards zero, so the neighbour is one entry lower here: -0.5 has n 0 and
    // r 0.5 and blends entries 24 and 23 to about 0.972.
    const float r = (float)n - s;
    m = pitchShiftLookups[n + 24] * (1.0f - r) + pitchShiftLookups[n + 23] * r;
  }
  return frequency * m;
}

void bsSetChannelRange(int channel, float minDistance, float maxDistance) {
  if (!Valid(channel)) return;
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  c.minSoundDistance = minDistance;
  c.maxSoundDistance = maxDistance;
  // bsUpdate applies the new range from the tracked position, which c.position need not hold.
  if (c.flags & BSCHFLAG_TRACKING) return;
  int v = 0, pan = 0;
  const float t = CalculatePositionalVolumes(c.position, &v, &pan, minDistance, maxDistance);
  ApplyDistancePitch(channel, t);
  c.positionalFactor = (u16)v;
  c.volume = (u16)((c.clientVolume * v) >> 8);
  c.pan = (s16)((c.flags & BSCHFLAG_VOLUMEONLY) ? 0 : pan);
  bUpdateChannelVolume(channel);
}

void bsSetChannelPitchShift(int channel, float minPitchShift, float maxPitchShift) {
  if (!Valid(channel)) return;
  _TBSoundChannelInfo& c = bSoundChannel[channel];
  c.minPitchShift = minPitchShift;
  c.maxPitchShift = maxPitchShift;
  int v = 0, pan = 0;
  // On a channel followed by pointer, c.position is still the starting point; the next bsUpdate
  // works the pitch out again from the current one.
  const float t = CalculatePositionalVolumes(c.position, &v, &pan, c.minSoundDistance, c.maxSoundDistance);
  ApplyDistancePitch(channel, t);
}

void bsSetListener(float (*matrix)[4]) {
  if (!matrix) {
    // The old listener stays in force until the next bsUpdate copies the view's.
    bAutoListener = 1;
    return;
  }
  bAutoListener = 0;
  memcpy(bSoundListenerMatrix, matrix, sizeof bSoundListenerMatrix);
  memcpy(bSoundListenerOrientation, matrix, sizeof bSoundListenerOrientation);
  bSoundListenerOrientation[3][0] = bSoundListenerOrientation[3][1] = bSoundListenerOrientation[3][2] = 0.0f;
  bSoundListenerOrientation[3][3] = 1.0f;
  TBMatrix inverse;
  // The matrix maps world to listener space, so the last row of its inverse is the listener's
  // place in the world. It has to be invertible.
  bmVanillaMatInverseNonSingular(inverse, matrix);
  memcpy(bSoundListenerPosition, inverse[3], sizeof bSoundListenerPosition);
}

void bsUpdate() {
  // The listener is refreshed first so that the channels below are measured from its new position.
  if (bAutoListener) {
    memcpy(bSoundListenerMatrix, bViewInfo.worldToView, sizeof bSoundListenerMatrix);
    memcpy(bSoundListenerOrientation, bViewInfo.rotMatrix, sizeof bSoundListenerOrientation);
    memcpy(bSoundListenerPosition, bViewInfo.position, sizeof bSoundListenerPosition);
  }
  for (int ch = 0; ch < noofSampleChannels; ++ch) {
    _TBSoundChannelInfo& c = bSoundChannel[ch];
    if (!(c.flags & BSCHFLAG_TRACKING)) continue;
    bUpdateSoundChannelStatus(ch);
    // Skips paused channels and also finished ones whose tracking flag still stands, so their
    // positionPtr is not read.
    if (c.status != BSCHSTATUS_PLAYING) continue;
    float* pos = c.position;
    if (c.trackingCallback)
      c.trackingCallback(c.position, 0, c.trackingContext);
    else if (c.positionPtr)
      pos = c.positionPtr;
    int v = 0, pan = 0;
    const float t = CalculatePositionalVolumes(pos, &v, &pan, c.minSoundDistance, c.maxSoundDistance);
    c.volume = (u16)((c.clientVolume * v) >> 8);
    c.pan = (s16)pan;
    c.positionalFactor = (u16)v;
    ApplyDistancePitch(ch, t);
    // A patch part has its new volume recorded but not sent from here, though its pitch has been
    // sent above.
    if (!(c.flags & BSCHFLAG_PATCHPART)) bUpdateChannelVolume(ch);
  }
}

// The sound context and its managed sounds (see CFSoundContext.h).
#include "feCore/CFSoundContext.h"

#include <string.h>

#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "bKernel/timer.h"
#include "bMaths/scalar.h"
#include "bSound/soundBank.h"
#include "bSound/wave.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTransform.h"

namespace {

// Trigger passes these two distances to the positional play calls whenever the sound's range flag
// is clear, so a sound on which SetRange was not called keeps this very wide range.
const float kDefaultMin = 900000.0f, kDefaultMax = 1000000.0f;

// The result is in milliseconds, so delayTime, fadeInTime and fadeOutTime, which are compared with
// it or divided into it, must be in milliseconds too.
float MsSince(u64 then, u64 now) { return bkTimerToMilliseconds(bkTimerDelta(then, now)); }

}  // namespace

// --- CFSoundResource --------------------------------------------------------------------------------

CFSoundResource::CFSoundResource(unsigned int pakNameCRC, unsigned int soundCRC)
    : CFResourceClient(pakNameCRC, soundCRC, EFRESCLIENT_SOUNDPATCH) {
  id = 0;
  soundFlags.allFlags = 0;
  // A sound outside any list is a ring of one. Unlink relies on this: it follows both links
  // without a null check.
  contextNext = contextPrev = this;
  memset(position, 0, sizeof position);
  transform = nullptr;
  minRange = kDefaultMin;
  maxRange = kDefaultMax;
  volume = 0;
  minDelay = maxDelay = 0.0f;
  repeatCount = repeatsLeft = 0;
  delayTime = 0.0f;
  startTime = triggerTime = fadeTriggerTime = 0;
  fadeInTime = fadeOutTime = 0.0f;
  minPitchShift = maxPitchShift = 0.0f;
  samplePtr = nullptr;
  patchPtr = nullptr;
  soundContext = nullptr;
  channel = -1;
}

// The sound gives up its hard reference on the transform and takes itself out of the context's
// ring, so no neighbour keeps a link to freed memory.
CFSoundResource::~CFSoundResource() {
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = nullptr;
  Unlink();
}

// Joins the two neighbours and makes the sound a ring of one again, so a second call changes
// nothing.
void CFSoundResource::Unlink() {
  contextPrev->contextNext = contextNext;
  contextNext->contextPrev = contextPrev;
  contextNext = contextPrev = this;
}

// Looks for a sample first and for a patch only when there is none, so at most one of the two
// pointers is set; the other methods use that to choose the back-end call. A null index clears
// both and returns 0.
int CFSoundResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  samplePtr = nullptr;
  patchPtr = nullptr;
  if (pakIndexIn) {
    samplePtr = (_TBSample*)bkFindResourceByCRC(EBRESTYPE_SAMPLE, nameCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
    if (!samplePtr)
      patchPtr = (_TBSoundPatch*)bkFindResourceByCRC(EBRESTYPE_SOUNDPATCH, nameCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  }
  // A sound started before its package was there begins now.
  if (soundFlags.playing) Start();
  return samplePtr || patchPtr ? 1 : 0;
}

// The playing flag is left as it is, so if the resource is loaded again, Load calls Start and the
// sound begins anew.
void CFSoundResource::Unload() {
  samplePtr = nullptr;
  patchPtr = nullptr;
  channel = -1;
  CFResourceClient::Unload();
}

CFResourceClient* CFSoundResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  // With no destination given, an object of this very class is created, so the base method has
  // something of the right type to fill.
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFSoundResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

// Turns the sound's own flags into back-end play flags. Volume without direction is requested only
// when the sound is positional as well.
u32 CFSoundResource::PlayFlags() const {
  u32 f = soundFlags.bypassEffects ? BSPLAYFLAG_NOEFFECTS : 0u;
  if (soundFlags.positional && soundFlags.noDirection) f |= BSPLAYFLAG_VOLUMEONLY;
  return f;
}

// Marks the sound as playing and either triggers it at once or leaves that to Update after a
// random delay. It may run before the resource is there: Trigger then returns early and the
// playing flag makes Load call Start again.
void CFSoundResource::Start() {
  soundFlags.playing = 1;
  soundFlags.triggered = 0;
  repeatsLeft = repeatCount;
  startTime = bkTimerRead();
  // If maxDelay is not above minDelay, the sound starts with no delay at all, even when minDelay
  // is positive.
  const float m = maxDelay > minDelay ? maxDelay : minDelay;
  if (m > minDelay) {
    const int r = bmVanillaRand();
    // The delays are given in seconds and stored in milliseconds. With minDelay 1, maxDelay 3 and
    // r 16384, the factor is about 0.5, which gives 1 + 2 * 0.5 = 2 seconds, stored as roughly
    // 2000.
    delayTime = (minDelay + (m - minDelay) * (float)r * 3.051851e-5f) * 1000.0f;
  } else {
    delayTime = 0.0f;
    Trigger();
  }
}

// Chooses one of six back-end calls by patch or sample and by tracking, positional or plain. When
// paused or without a resource it leaves triggered clear, so Update keeps calling it.
void CFSoundResource::Trigger() {
  if (soundFlags.paused || (!patchPtr && !samplePtr)) return;
  soundFlags.triggered = 1;
  // Cleared for each new voice, so that Update waits until this one has been seen sounding before
  // it takes a zero status for the end.
  soundFlags.keyedOn = 0;
  triggerTime = bkTimerRead();
  // The transform's position has precedence over the sound's own copy. The back-end call receives
  // a pointer to one of the two arrays.
  float* at = transform ? &transform->position[0] : position;
  const float lo = soundFlags.range ? minRange : kDefaultMin, hi = soundFlags.range ? maxRange : kDefaultMax;
  const u32 flags = PlayFlags();
  if (soundFlags.positional && soundFlags.tracking) {
    if (patchPtr)
      patchHandle = bsPlayTrackingSoundPatch(patchPtr, at, volume, 0, flags, nullptr, nullptr, lo, hi, nullptr);
    else
      channel = bsPlayTrackingSample(samplePtr, at, volume, 0, flags, nullptr, nullptr, lo, hi);
  } else if (soundFlags.positional) {
    if (patchPtr)
      patchHandle = bsPlayPositionalSoundPatch(patchPtr, at, volume, 0, flags, lo, hi, nullptr);
    else
      channel = bsPlayPositionalSample(samplePtr, at, volume, 0, flags, lo, hi);
  } else {
    if (patchPtr) {
      patchHandle = bsPlaySoundPatch(patchPtr, volume, 0, 0, flags, nullptr, nullptr);
      // The voice has just been started at its full volume, so it is silenced here and Update
      // raises it from 0 along the fade-in.
      if (fadeInTime > 0.0f && patchHandle) bsSetPatchVolume(patchHandle, 0);
    } else {
      channel = bsPlaySample(samplePtr, volume, 0, 0, flags);
      if (fadeInTime > 0.0f && channel >= 0) bsSetChannelVolume(channel, 0);
    }
  }
  if (patchPtr ? patchHandle != 0 : channel >= 0) {
    if (patchPtr)
      bsSetPatchPitchShift(patchHandle, minPitchShift, maxPitchShift);
    else
      bsSetChannelPitchShift(channel, minPitchShift, maxPitchShift);
  } else {
    // No voice, or out of range: the next updates try again.
    soundFlags.triggered = 0;
  }
}

// With a fade-out time set this returns without stopping anything: Update lowers the volume first
// and calls Stop again once it has cleared that time.
void CFSoundResource::Stop() {
  if (fadeOutTime > 0.0f || !soundFlags.playing) return;
  if (patchPtr && patchHandle != 0)
    bsStopSoundPatch(patchHandle);
  else if (samplePtr && channel >= 0)
    bsStopChannel(channel);
  channel = -1;
  soundFlags.playing = 0;
}

// Waits out the start delay, then runs the fades, and finally watches the back-end status to
// repeat or end the sound. The elapsed time comes from the timer, so the frame time argument is
// not used.
void CFSoundResource::Update(float) {
  if (!soundFlags.playing) return;
  const u64 now = bkTimerRead();
  if (!soundFlags.triggered) {
    // delayTime stays elapsed after a failed Trigger, so a sound that got no voice is tried again
    // on each update.
    if ((patchPtr || samplePtr) && MsSince(startTime, now) >= delayTime) Trigger();
    return;
  }
  const float t = MsSince(triggerTime, now);
  auto backEndVolume = [&](int v) {
    if (patchPtr && patchHandle != 0)
      bsSetPatchVolume(patchHandle, v);
    else if (samplePtr && channel >= 0)
      bsSetChannelVolume(channel, v);
  };
  auto fadeInLevel = [&] {
    // A volume of 100 with 250 ms gone of a 1000 ms fade gives 25. Past the end of the fade the
    // result is held at the target volume.
    const int v = (int)((float)volume * t / fadeInTime);
    return v > volume ? volume : v;
  };
  if (fadeInTime > 0.0f) {
    backEndVolume(fadeInLevel());
    if (t >= fadeInTime) fadeInTime = 0.0f;
  }
  if (fadeOutTime > 0.0f) {
    if (fadeInTime > 0.0f) {
      // A fade-out that cuts into a fade-in continues from the level reached so far: that level
      // becomes the new volume, and the fade-out clock starts on a later update.
      volume = fadeInLevel();
      backEndVolume(volume);
      fadeInTime = 0.0f;
    } else if (fadeTriggerTime == 0) {
      fadeTriggerTime = now;
    } else {
      // With fadeOutTime 500 and 125 ms gone, remaining is 0.75, so a volume of 80 is sent as 60.
      const float remaining = 1.0f - MsSince(fadeTriggerTime, now) / fadeOutTime;
      if (remaining <= 0.0f) {
        // Must be cleared before Stop, which returns at once while a fade-out time is set.
        fadeOutTime = 0.0f;
        Stop();
        return;
      }
      backEndVolume((int)((float)volume * remaining));
    }
  }
  const int status = patchPtr ? (int)bsGetSoundPatchIDStatus(patchHandle) : (int)bsGetChannelStatus(channel);
  // A new voice may still report 0 before it sounds. Only after a non-zero status has been seen
  // does 0 mean that the sound has ended.
  if (!soundFlags.keyedOn) {
    if (status != 0) soundFlags.keyedOn = 1;
    return;
  }
  if (status == 0) {
    if (repeatsLeft > 0 || repeatsLeft == -1) {
      // Start resets repeatsLeft to repeatCount, so the old value is saved and written back one
      // lower. A repeatCount of 2 gives three plays in all, and -1 repeats without end. Each
      // repeat draws a new delay.
      const int before = repeatsLeft;
      Start();
      repeatsLeft = before == -1 ? -1 : before - 1;
    } else {
      Stop();
    }
    return;
  }
  // Needed only when the two bounds differ; equal bounds were already sent by Trigger or
  // SetPitchShift.
  if (patchPtr && minPitchShift != maxPitchShift) bsSetPatchPitchShift(patchHandle, minPitchShift, maxPitchShift);
}

// Setting the range flag makes later triggers use these distances in place of the defaults; a
// voice that is already sounding is changed at once.
void CFSoundResource::SetRange(float vMinRange, float vMaxRange) {
  minRange = vMinRange;
  maxRange = vMaxRange;
  soundFlags.range = 1;
  if (!soundFlags.playing) return;
  if (patchPtr && patchHandle != 0)
    bsSetPatchRange(patchHandle, minRange, maxRange);
  else if (samplePtr && channel >= 0)
    bsSetChannelRange(channel, minRange, maxRange);
}

void CFSoundResource::SetPitchShift(float minShift, float maxShift) {
  minPitchShift = minShift;
  maxPitchShift = maxShift;
  if (!soundFlags.playing) return;
  if (patchPtr && patchHandle != 0)
    bsSetPatchPitchShift(patchHandle, minShift, maxShift);
  else if (samplePtr && channel >= 0)
    bsSetChannelPitchShift(channel, minShift, maxShift);
}

// The value is also the level that the fades in Update scale, so during a fade the next update
// replaces what is sent here.
void CFSoundResource::SetVolume(int vVolume) {
  volume = vVolume;
  if (!soundFlags.playing) return;
  if (patchPtr && patchHandle != 0)
    bsSetPatchVolume(patchHandle, vVolume);
  else if (samplePtr && channel >= 0)
    bsSetChannelVolume(channel, vVolume);
}

// Holds a hard reference for as long as the transform is in use. A null transform makes the sound
// non-positional.
void CFSoundResource::SetPosition(CFTransform* posTransform) {
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = posTransform;
  if (transform) {
    transform->AddRef(EFREFTYPE_HARD);
    soundFlags.positional = 1;
  } else {
    soundFlags.positional = 0;
  }
}

void CFSoundResource::SetPosition(float* vPosition) {
  if (transform) transform->Release(EFREFTYPE_HARD);
  transform = nullptr;
  // The coordinates are copied, so the caller's array need not outlive the call. A null pointer
  // keeps the previous coordinates, yet the sound still becomes positional.
  if (vPosition) memcpy(position, vPosition, sizeof position);
  soundFlags.positional = 1;
}

// --- CFSoundContext ---------------------------------------------------------------------------------

CFSoundContext::CFSoundContext(const char* classNameIn)
    : CFFactoryClass(classNameIn), nextSoundID(0), modePtr(nullptr), soundList(0, 0u) {}

// StopSound unlinks its sound, so each pass shortens the ring until the head points at itself.
CFSoundContext::~CFSoundContext() {
  while (soundList.contextNext != &soundList) StopSound(soundList.contextNext);
}

void CFSoundContext::fUpdate(float deltaT60ths) {
  for (CFSoundResource* s = soundList.contextNext; s != &soundList;) {
    CFSoundResource* next = s->contextNext;
    s->Update(deltaT60ths);
    s = next;
  }
}

void CFSoundContext::fActivate() {}
void CFSoundContext::fDeactivate() {}

// Fire and forget: the sound does not join the list, so fUpdate and StopSound do not reach it. The
// result is a patch handle or a channel, or -1 when neither resource is found.
int CFSoundContext::PlaySound(unsigned int soundCRC, int volume, unsigned int flags) {
  TFSoundResourceFlags f;
  f.allFlags = flags;
  // A temporary sound that is not registered with anything; it serves only to run the caller's
  // flags through PlayFlags.
  CFSoundResource probe(0, 0u);
  probe.soundFlags = f;
  const u32 playFlags = probe.PlayFlags();
  if (_TBSoundPatch* patch = (_TBSoundPatch*)bLoadResourceByCRC(nullptr, soundCRC, EBRESTYPE_SOUNDPATCH, 0))
    return (int)bsPlaySoundPatch(patch, volume, 0, 0, playFlags, nullptr, nullptr);
  if (_TBSample* sample = (_TBSample*)bLoadResourceByCRC(nullptr, soundCRC, EBRESTYPE_SAMPLE, 0))
    return bsPlaySample(sample, volume, 0, 0, playFlags);
  return -1;
}

int CFSoundContext::PlaySoundPositional(unsigned int soundCRC, int volume, float* position, float minRange,
                                        float maxRange, unsigned int flags) {
  // Only the effects bypass is carried over here, unlike in PlaySound, which goes through
  // PlayFlags.
  const u32 playFlags = (flags & FSOUND_BYPASSEFFECTS) ? BSPLAYFLAG_NOEFFECTS : 0u;
  const bool tracking = (flags & FSOUND_TRACKING) != 0;
  if (_TBSoundPatch* patch = (_TBSoundPatch*)bLoadResourceByCRC(nullptr, soundCRC, EBRESTYPE_SOUNDPATCH, 0)) {
    if (tracking)
      return (int)bsPlayTrackingSoundPatch(patch, position, volume, 0, playFlags, nullptr, nullptr, minRange, maxRange,
                                           nullptr);
    return (int)bsPlayPositionalSoundPatch(patch, position, volume, 0, playFlags, minRange, maxRange, nullptr);
  }
  if (_TBSample* sample = (_TBSample*)bLoadResourceByCRC(nullptr, soundCRC, EBRESTYPE_SAMPLE, 0)) {
    if (tracking)
      return bsPlayTrackingSample(sample, position, volume, 0, playFlags, nullptr, nullptr, minRange, maxRange);
    return bsPlayPositionalSample(sample, position, volume, 0, playFlags, minRange, maxRange);
  }
  return -1;
}

// Adds at the tail. The sound is unlinked first, so one that is already in the list moves to the
// end instead of damaging the ring.
void CFSoundContext::Append(CFSoundResource* sound) {
  sound->Unlink();
  sound->contextPrev = soundList.contextPrev;
  sound->contextNext = &soundList;
  soundList.contextPrev->contextNext = sound;
  soundList.contextPrev = sound;
}

CFSoundResource* CFSoundContext::Make(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                      CFTransform* transform, int volume, unsigned int flags, bool start,
                                      bool positional) {
  CFSoundResource* sound = new ("File", 0, 0x100D) CFSoundResource(pakCRC, soundCRC);
  if (!sound) return nullptr;
  if (feResourceHandler) feResourceHandler->RegisterClient(sound, modePtr, 0);
  sound->id = soundID;
  Append(sound);
  // This overwrites the whole flag word, so it must come before SetPosition and Start, which set
  // the positional and playing bits in it.
  sound->soundFlags.allFlags = flags;
  sound->SetVolume(volume);
  if (positional) sound->SetPosition(transform);
  // Comes last, because without a delay Start triggers at once and needs the volume and position
  // in place.
  if (start) sound->Start();
  return sound;
}

CFSoundResource* CFSoundContext::StartSound(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                            int volume, unsigned int flags) {
  return Make(pakCRC, soundCRC, soundID, nullptr, volume, flags, true, false);
}

CFSoundResource* CFSoundContext::CreateSound(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                             int volume, unsigned int flags) {
  return Make(pakCRC, soundCRC, soundID, nullptr, volume, flags, false, false);
}

CFSoundResource* CFSoundContext::StartSoundPositional(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                                      CFTransform* transform, int volume, unsigned int flags) {
  return Make(pakCRC, soundCRC, soundID, transform, volume, flags, true, true);
}

CFSoundResource* CFSoundContext::CreateSoundPositional(unsigned int pakCRC, unsigned int soundCRC,
                                                       unsigned int soundID, CFTransform* transform, int volume,
                                                       unsigned int flags) {
  return Make(pakCRC, soundCRC, soundID, transform, volume, flags, false, true);
}

// Takes a reference for the list, which the Release in StopSound gives back.
CFSoundResource* CFSoundContext::StartSound(CFSoundResource* sound) {
  if (!sound) return nullptr;
  Append(sound);
  sound->Start();
  sound->AddRef();
  return sound;
}

int CFSoundContext::StopSound(CFSoundResource* sound) {
  if (!sound) return 0;
  sound->Stop();
  sound->Unlink();
  sound->Release();
  return 1;
}

// Stops only the first match in list order. It returns straight away, because the loop could not
// go on from a sound that has been unlinked and released.
int CFSoundContext::StopSound(unsigned int soundCRC) {
  for (CFSoundResource* s = soundList.contextNext; s != &soundList; s = s->contextNext)
    if (s->nameCRC == soundCRC) return StopSound(s);
  return 0;
}

int CFSoundContext::StopSoundsByID(unsigned int soundID) {
  int n = 0;
  for (CFSoundResource* s = soundList.contextNext; s != &soundList;) {
    // Read beforehand, because StopSound links the sound to itself and drops a reference, which
    // may destroy it.
    CFSoundResource* next = s->contextNext;
    if (s->id == soundID) {
      StopSound(s);
      ++n;
    }
    s = next;
  }
  return n;
}

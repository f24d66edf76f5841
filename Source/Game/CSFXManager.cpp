// The sound-effect manager (see the header).
#include "CSFXManager.h"

#include "bKernel/heap.h"
#include "bSound/soundBank.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFMode_World.h"

// Allocation goes through an operator new that takes extra arguments; Track tests its result for
// null.
#define GAME_NEW new ("File", 0, 0x1001)

// --- Tuning ---
static const float kMaxPatchShiftSemitones = 24.0f;
// These limits are for the channel of a sample only; a patch is limited in semitones instead. A
// shifted frequency of 50 is set as 100, and one of 120000 as 100000.
static const int kMinChannelFrequency = 100;
static const int kMaxChannelFrequency = 100000;

CSFXManager::CSFXManager(CFMode_World* world)
    : m_pxReverbTypeElement(nullptr),
      m_pxReverbLevelElement(nullptr),
      m_pxReverbDelayElement(nullptr),
      m_pxReverbFeedbackElement(nullptr),
      m_pxReverbPlatformTypeElement(nullptr),
      m_nReverbPresetType(0),
      m_eReverbType(BSREVERBTYPE_NONE),
      m_nReverbLevel(127),
      m_nReverbDelay(127),
      m_nReverbFeedback(127),
      m_pxWorld(world),
      m_boPaused(0) {}

CSFXManager::~CSFXManager() { m_xSFXList.Clear(1); }

// Looked up afresh on each call, so a context that the world gains or drops later is noticed. It
// is null without a world or a context, and callers must be ready for that.
CFSoundContext* CSFXManager::Context() const { return m_pxWorld ? m_pxWorld->soundContext : nullptr; }

// The sounds go first, because ClearSoundList works on the context's list and leaves m_xSFXList
// alone. The entries still point at the stopped resources, so they are dropped right after.
void CSFXManager::Shutdown() {
  ClearSoundList();
  m_xSFXList.Clear(1);
}

// Every sound of the context, first to last (the list's head is a sentinel).
template <class F>
static void ForEachSound(CFSoundContext* context, F f) {
  if (!context) return;
  CFSoundResource* head = &context->soundList;
  for (CFSoundResource* s = head->contextNext; s && s != head;) {
    // Read before f runs, so that f may take s itself out of the list. It must not remove the
    // sound after s, which is visited next.
    CFSoundResource* next = s->contextNext;
    f(s);
    s = next;
  }
}

// Does not go through the tracked entries, so effects started by PlaySound are stopped as well.
void CSFXManager::ClearSoundList() {
  CFSoundContext* context = Context();
  if (!context) return;
  // Stopping a sound takes it out of the context's list (and releases it), so the list shrinks to
  // empty one sound at a time.
  CFSoundResource* head = &context->soundList;
  while (head->contextNext && head->contextNext != head) context->StopSound(head->contextNext);
}

// The common core of the StopSound calls and RefreshSoundList. It looks at tracked entries only,
// so an effect started by PlaySound is not found here. With 20 matching entries, one call handles
// the first 16 and leaves 4 for the next.
template <class F>
int CSFXManager::StopMatching(F matches) {
  CFSoundContext* context = Context();
  if (!context || !m_xSFXList.GetNumEntries()) return 0;
  // Matches are gathered first and removed afterwards, because deleting an entry during the walk
  // would leave e pointing at freed memory.
  CSFXData* batch[SFX_MAX_ENTRIES_PER_CALL];
  int n = 0;
  Util_CListEntry* e = m_xSFXList.GetFirst();
  for (int i = 0; i < m_xSFXList.GetNumEntries() && n < SFX_MAX_ENTRIES_PER_CALL; ++i, e = m_xSFXList.GetNext(e)) {
    CSFXData* data = static_cast<CSFXData*>(e);
    if (matches(data)) batch[n++] = data;
  }
  // Each sound is stopped while its entry still names it, and the entry is unlinked before it is
  // deleted, so the list never holds a freed entry.
  for (int i = 0; i < n; ++i) {
    if (batch[i]->m_pxSoundResource) context->StopSound(batch[i]->m_pxSoundResource);
    m_xSFXList.SubEntry(batch[i]);
    delete batch[i];
  }
  return n;
}

// A preserved entry stays listed after its sound has ended, until a StopSound call or the clearing
// of the list removes it.
void CSFXManager::RefreshSoundList() {
  StopMatching([](CSFXData* d) {
    return d->m_pxSoundResource && !d->m_pxSoundResource->soundFlags.playing && !d->m_boPreserveResource;
  });
}

int CSFXManager::PlaySound(unsigned int soundCRC, unsigned char volume, float* position, int boTracking,
                           float minRange, float maxRange) {
  CFSoundContext* context = Context();
  if (!context || !soundCRC) return 0;
  // A null position selects the flat call, which takes neither the ranges nor the tracking flag.
  const int result = position ? context->PlaySoundPositional(soundCRC, volume, position, minRange, maxRange,
                                                             boTracking ? FSOUND_TRACKING : 0)
                              : context->PlaySound(soundCRC, volume, 0);
  // Only -1 counts as a failure, so a result of 0 is still a started sound.
  return result != -1;
}

// Null passes straight through, so a play method can hand over a failed start unchecked. If no
// entry can be allocated, the sound plays on and is still returned, but StopMatching will not find
// it.
CFSoundResource* CSFXManager::Track(CFSoundResource* resource, int preserve) {
  if (!resource) return nullptr;
  CSFXData* data = GAME_NEW CSFXData(resource, preserve);
  if (data) m_xSFXList.AddEntry(data, 1);
  return resource;
}

CFSoundResource* CSFXManager::PlayAdvancedSound(unsigned int soundCRC, unsigned char volume, int boPreserveResource,
                                                CFTransform* transform, float* position, int boTracking,
                                                unsigned int flags, unsigned int soundIDCRC, unsigned int soundPak,
                                                float fadeInMilliseconds) {
  CFSoundContext* context = Context();
  if (!context || !soundCRC) return nullptr;
  CFSoundResource* resource;
  if (transform || position) {
    const unsigned int playFlags = flags | (boTracking ? FSOUND_TRACKING : 0);
    // Without an id of its own, a positional sound is given its CRC as the id.
    resource = context->StartSoundPositional(soundPak, soundCRC, soundIDCRC ? soundIDCRC : soundCRC, transform, volume,
                                             playFlags);
    if (resource) {
      if (fadeInMilliseconds > 0.0f) resource->fadeInTime = fadeInMilliseconds;
      // The transform wins when both are given; the point is used only without one.
      if (!transform) resource->SetPosition(position);
    }
  } else if (fadeInMilliseconds > 0.0f) {
    // A flat sound is known by its own CRC: the id argument is not used.
    resource = context->CreateSound(soundPak, soundCRC, soundCRC, volume, 0);
    // Creating and starting are separate steps here so that the fade time is in place before the
    // sound begins. The caller's flags and tracking choice do not reach a flat sound.
    if (resource) {
      resource->fadeInTime = fadeInMilliseconds;
      resource->Start();
    }
  } else {
    resource = context->StartSound(soundPak, soundCRC, soundCRC, volume, 0);
  }
  return Track(resource, boPreserveResource);
}

CFSoundResource* CSFXManager::PlayPositionalRangeSound(unsigned int soundCRC, unsigned char volume,
                                                       int boPreserveResource, float minRange, float maxRange,
                                                       CFTransform* transform, float* position, int boTracking,
                                                       unsigned int flags, unsigned int soundIDCRC,
                                                       unsigned int soundPak, float fadeInMilliseconds) {
  CFSoundContext* context = Context();
  // With neither a transform nor a point there is no place for the sound, so it is refused;
  // PlayAdvancedSound would play it flat instead.
  if (!context || !soundCRC || (!transform && !position)) return nullptr;
  const unsigned int playFlags = flags | FSOUND_RANGE | (boTracking ? FSOUND_TRACKING : 0);
  CFSoundResource* resource = context->CreateSoundPositional(soundPak, soundCRC, soundIDCRC ? soundIDCRC : soundCRC,
                                                             transform, volume, playFlags);
  if (!resource) return nullptr;
  // Fade, position and range are all set before Start, so the sound does not begin with other
  // values.
  if (fadeInMilliseconds > 0.0f) resource->fadeInTime = fadeInMilliseconds;
  if (!transform) resource->SetPosition(position);
  resource->SetRange(minRange, maxRange);
  resource->Start();
  return Track(resource, boPreserveResource);
}

int CSFXManager::StopSound(unsigned int soundCRC) {
  if (!soundCRC) return 0;
  return StopMatching([soundCRC](CSFXData* d) { return d->m_pxSoundResource && d->m_pxSoundResource->nameCRC == soundCRC; }) > 0;
}

// The pointer is only compared, never read, so one whose entry has already gone simply gives 0.
int CSFXManager::StopSound(CFSoundResource* resource) {
  if (!resource) return 0;
  return StopMatching([resource](CSFXData* d) { return d->m_pxSoundResource == resource; }) > 0;
}

int CSFXManager::StopSoundByID(unsigned int soundIDCRC) {
  if (!soundIDCRC) return 0;
  return StopMatching([soundIDCRC](CSFXData* d) { return d->m_pxSoundResource && d->m_pxSoundResource->id == soundIDCRC; }) > 0;
}

// The playing flag of the context's first sound that matches; 0 when none does.
template <class F>
static int FirstMatchPlaying(CFSoundContext* context, F matches) {
  // Starts at -1 so that a stopped first match, which gives 0, settles the answer too. With two
  // copies of a sound, the first stopped and the second playing, the result is 0.
  int answer = -1;
  ForEachSound(context, [&](CFSoundResource* s) {
    if (answer < 0 && matches(s)) answer = s->soundFlags.playing ? 1 : 0;
  });
  return answer > 0;
}

// Searches the context's list rather than the tracked entries, so effects from PlaySound are found
// too.
int CSFXManager::IsSoundPlaying(unsigned int soundCRC) {
  if (!soundCRC) return 0;
  return FirstMatchPlaying(Context(), [soundCRC](CFSoundResource* s) { return s->nameCRC == soundCRC; });
}

int CSFXManager::IsSoundPlaying(CFSoundResource* resource) {
  if (!resource) return 0;
  return FirstMatchPlaying(Context(), [resource](CFSoundResource* s) { return s == resource; });
}

int CSFXManager::IsSoundPlayingByID(unsigned int soundIDCRC) {
  if (!soundIDCRC) return 0;
  return FirstMatchPlaying(Context(), [soundIDCRC](CFSoundResource* s) { return s->id == soundIDCRC; });
}

static int ClampVolume(int volume) { return volume < 0 ? 0 : volume > 255 ? 255 : volume; }
// Limited before scaling, and the fraction is cut off: 0.5 gives 127, and 1.5 gives 255.
static int ScaleVolume(float volume) {
  const float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  return (int)(v * 255.0f);
}

// Changes every sound of the context with this CRC, tracked or not. A volume of 300 is set as 255.
void CSFXManager::SetSoundVolumeByCRC(unsigned int soundCRC, int volume) {
  if (!soundCRC) return;
  const int v = ClampVolume(volume);
  ForEachSound(Context(), [&](CFSoundResource* s) {
    if (s->nameCRC == soundCRC) s->SetVolume(v);
  });
}

void CSFXManager::SetSoundVolumeByCRC(unsigned int soundCRC, float volume) {
  SetSoundVolumeByCRC(soundCRC, ScaleVolume(volume));
}

// The resource is used directly and not looked up in a list, so the caller must pass one that is
// still alive.
void CSFXManager::SetSoundVolume(CFSoundResource* resource, int volume) {
  if (!resource || !Context()) return;
  resource->SetVolume(ClampVolume(volume));
}

void CSFXManager::SetSoundVolume(CFSoundResource* resource, float volume) { SetSoundVolume(resource, ScaleVolume(volume)); }

// The bSound calls receive just the flag, with no world or context, so the pause is not confined
// to this manager's tracked effects.
void CSFXManager::PauseSFX(int on) {
  m_boPaused = on;
  bsPauseAllChannels(on);
  bsPauseAllSoundPatches(on);
}

void CSFXManager::ShiftSoundResourceFrequency(CFSoundResource* resource, float semitones) {
  if (!resource) return;
  if (resource->patchPtr) {
    if (!resource->patchHandle) return;
    // The limit applies to patches only: 30 semitones become 24, and -30 become -24.
    const float shift = semitones < -kMaxPatchShiftSemitones  ? -kMaxPatchShiftSemitones
                        : semitones > kMaxPatchShiftSemitones ? kMaxPatchShiftSemitones
                                                              : semitones;
    bsSetPatchPitchShift(resource->patchHandle, shift);
    return;
  }
  if (!resource->samplePtr || resource->channel == -1) return;
  // Worked out from the sample's own frequency, not from the channel's present one, so repeated
  // calls do not add up.
  int frequency = (int)bSoundPatchShiftPitch((float)resource->samplePtr->frequency, semitones);
  if (frequency == bsGetChannelFrequency(resource->channel)) return;
  frequency = frequency < kMinChannelFrequency ? kMinChannelFrequency
              : frequency > kMaxChannelFrequency ? kMaxChannelFrequency
                                                 : frequency;
  bsSetChannelFrequency(resource->channel, frequency);
}

void CSFXManager::SetGlobalReverb(EBReverbType type, int level, int delay, int feedback, bool force) {
  // This type switches the reverb off whatever the other arguments are, force included.
  if (type == BSREVERBTYPE_NONE) {
    bsDisableGlobalReverb();
    return;
  }
  // When type, delay and feedback equal the stored fields, only the level is sent and the reverb
  // is not enabled anew. The level is left out of the test because it can be set on its own; force
  // skips this shortcut.
  if (!force && type == m_eReverbType && delay == m_nReverbDelay && feedback == m_nReverbFeedback) {
    bsSetGlobalReverbLevel(level);
    return;
  }
  TBGlobalReverbSetting setting = {type, level, delay, feedback};
  bsEnableGlobalReverb(&setting);
}

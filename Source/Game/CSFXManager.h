// The game's front to one world's sound effects: fire-and-forget effects, positional effects that
// follow a transform or sit at a point, ranged ones, and tracked effects whose resources are
// remembered so that they can be found, stopped, re-volumed and cleaned up when they end. It also
// pauses every effect, shifts the pitch of a playing one and sets the global reverb.
#pragma once
#include "Util_CDebugObject.h"
#include "Util_CList.h"
#include "bSound/wave.h"

class CFMode_World;
class CFSoundContext;
class CFSoundResource;
class CFTransform;

/// The most tracked entries that one stop or refresh handles.
#define SFX_MAX_ENTRIES_PER_CALL 16

class CSFXData : public Util_CListEntry {
 public:
  CSFXData(CFSoundResource* resource, int preserve) : m_pxSoundResource(resource), m_boPreserveResource(preserve) {}
  ~CSFXData() override {}
  CFSoundResource* m_pxSoundResource;
  int m_boPreserveResource;
};

class CSFXManager : public Util_CDebugObject {
 public:
  explicit CSFXManager(CFMode_World* world);
  ~CSFXManager();
  /// Stops every sound of the world and forgets the tracked ones.
  void Shutdown();
  /// Stops every sound of the world's sound context.
  void ClearSoundList();
  /// Forgets (and stops) up to 16 tracked sounds that have finished and are not preserved.
  void RefreshSoundList();

  /// A fire-and-forget effect, at the position when given; 1 when it started.
  int PlaySound(unsigned int soundCRC, unsigned char volume, float* position, int boTracking, float minRange,
                float maxRange);
  /// A tracked effect, following the transform or at the position when either is given; null when it
  /// did not start.
  CFSoundResource* PlayAdvancedSound(unsigned int soundCRC, unsigned char volume, int boPreserveResource,
                                     CFTransform* transform, float* position, int boTracking, unsigned int flags,
                                     unsigned int soundIDCRC, unsigned int soundPak, float fadeInMilliseconds);
  /// A tracked positional effect with its own range; needs a transform or a position.
  CFSoundResource* PlayPositionalRangeSound(unsigned int soundCRC, unsigned char volume, int boPreserveResource,
                                            float minRange, float maxRange, CFTransform* transform, float* position,
                                            int boTracking, unsigned int flags, unsigned int soundIDCRC,
                                            unsigned int soundPak, float fadeInMilliseconds);

  int StopSound(unsigned int soundCRC);
  int StopSound(CFSoundResource* resource);
  int StopSoundByID(unsigned int soundIDCRC);
  int IsSoundPlaying(unsigned int soundCRC);
  int IsSoundPlaying(CFSoundResource* resource);
  int IsSoundPlayingByID(unsigned int soundIDCRC);
  /// Volumes: integers clamped to 0..255, floats to 0..1 then scaled to 255.
  void SetSoundVolumeByCRC(unsigned int soundCRC, int volume);
  void SetSoundVolumeByCRC(unsigned int soundCRC, float volume);
  void SetSoundVolume(CFSoundResource* resource, int volume);
  void SetSoundVolume(CFSoundResource* resource, float volume);
  void PauseSFX(int on);
  /// Shifts a playing patch (by at most 24 semitones either way) or sample channel.
  static void ShiftSoundResourceFrequency(CFSoundResource* resource, float semitones);
  void SetGlobalReverb(EBReverbType type, int level, int delay, int feedback, bool force);

  void* m_pxReverbTypeElement;
  void* m_pxReverbLevelElement;
  void* m_pxReverbDelayElement;
  void* m_pxReverbFeedbackElement;
  void* m_pxReverbPlatformTypeElement;
  int m_nReverbPresetType;
  EBReverbType m_eReverbType;
  int m_nReverbLevel, m_nReverbDelay, m_nReverbFeedback;
  Util_CList m_xSFXList;
  CFMode_World* m_pxWorld;
  int m_boPaused;

 private:
  CFSoundContext* Context() const;
  /// Stops and forgets up to 16 tracked entries that match; the number stopped.
  template <class F>
  int StopMatching(F matches);
  CFSoundResource* Track(CFSoundResource* resource, int preserve);
};

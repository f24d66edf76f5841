// The sound context: the sound effects of one mode. Fire-and-forget sounds are looked up by name
// CRC among the loaded sound patches and samples and handed to the sound library at once, flat or
// at a position. Managed sounds are CFSoundResource clients that find their patch or sample when
// their package loads and keep volume, range, pitch shift, a random start delay, repeats, fades
// and a followed transform; the context updates those in its list every frame.
#pragma once
#include "bKernel/bTypes.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFResourceClient.h"

class CFMode;
class CFTransform;
class CFSoundContext;
struct _TBSample;
struct _TBSoundPatch;

/// The sound flag word, most significant bit first.
union TFSoundResourceFlags {
  u32 allFlags;
  struct {
    u32 unused : 23;
    u32 paused : 1;         // 0x00800000: a trigger is held back
    u32 keyedOn : 1;        // 0x01000000: the back-end has reported it sounding
    u32 triggered : 1;      // 0x02000000
    u32 noDirection : 1;    // 0x04000000
    u32 tracking : 1;       // 0x08000000: the back-end follows the position every frame
    u32 bypassEffects : 1;  // 0x10000000
    u32 playing : 1;        // 0x20000000
    u32 range : 1;          // 0x40000000: minRange / maxRange apply
    u32 positional : 1;     // 0x80000000
  };
};
static_assert(sizeof(TFSoundResourceFlags) == 4, "a flag word is 32 bits");

#define FSOUND_POSITIONAL 0x80000000u
#define FSOUND_RANGE 0x40000000u
#define FSOUND_PLAYING 0x20000000u
#define FSOUND_BYPASSEFFECTS 0x10000000u
#define FSOUND_TRACKING 0x08000000u
#define FSOUND_NODIRECTION 0x04000000u
#define FSOUND_TRIGGERED 0x02000000u
#define FSOUND_KEYEDON 0x01000000u
#define FSOUND_PAUSED 0x00800000u

class CFSoundResource : public CFResourceClient {
 public:
  CFSoundResource(unsigned int pakNameCRC, unsigned int soundCRC);
  ~CFSoundResource() override;
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  void Update(float deltaT60ths);
  void Start();
  void Trigger();
  void Stop();
  void SetRange(float vMinRange, float vMaxRange);
  void SetPitchShift(float minShift, float maxShift);
  void SetVolume(int vVolume);
  void SetPosition(CFTransform* posTransform);
  void SetPosition(float* vPosition);

  u32 id;
  TFSoundResourceFlags soundFlags;
  CFSoundResource* contextNext;
  CFSoundResource* contextPrev;
  float position[4];
  CFTransform* transform;
  float minRange, maxRange;
  int volume;
  float minDelay, maxDelay;
  int repeatCount;
  int repeatsLeft;
  float delayTime;
  u64 startTime;
  u64 triggerTime;
  float fadeInTime;
  float fadeOutTime;
  u64 fadeTriggerTime;
  float minPitchShift, maxPitchShift;
  _TBSample* samplePtr;
  _TBSoundPatch* patchPtr;
  CFSoundContext* soundContext;
  union {
    int channel;
    u32 patchHandle;
  };

  /// The back-end play flags of the sound flags.
  u32 PlayFlags() const;
  /// Unlinks the sound from whatever list holds it (self-linked afterwards).
  void Unlink();
};

class CFSoundContext : public CFFactoryClass {
 public:
  explicit CFSoundContext(const char* classNameIn);
  ~CFSoundContext() override;
  void fUpdate(float deltaT60ths);
  void fActivate();
  void fDeactivate();

  virtual int PlaySound(unsigned int soundCRC, int volume, unsigned int flags);
  virtual int PlaySoundPositional(unsigned int soundCRC, int volume, float* position, float minRange, float maxRange,
                                  unsigned int flags);
  virtual CFSoundResource* StartSound(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID, int volume,
                                      unsigned int flags);
  virtual CFSoundResource* CreateSound(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID, int volume,
                                       unsigned int flags);
  virtual CFSoundResource* StartSoundPositional(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                                CFTransform* transform, int volume, unsigned int flags);
  virtual CFSoundResource* CreateSoundPositional(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID,
                                                 CFTransform* transform, int volume, unsigned int flags);
  virtual CFSoundResource* StartSound(CFSoundResource* sound);
  virtual int StopSound(CFSoundResource* sound);
  virtual int StopSound(unsigned int soundCRC);
  virtual int StopSoundsByID(unsigned int soundID);

  u32 nextSoundID;
  CFMode* modePtr;  // the owning mode, set when the mode takes the context
  CFSoundResource soundList;

 private:
  CFSoundResource* Make(unsigned int pakCRC, unsigned int soundCRC, unsigned int soundID, CFTransform* transform,
                        int volume, unsigned int flags, bool start, bool positional);
  void Append(CFSoundResource* sound);
};

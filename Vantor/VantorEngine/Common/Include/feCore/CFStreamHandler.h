// The stream handler: the engine's manager of streamed audio. Streams are the audio-stream
// resources of loaded packages; each plays in a named stream group, which plays one stream at a
// time, queues further ones and moves between them by crossfade, simple fade, instant cut or
// gapless pre-seek; groups pause, and push and pop levels (a push suspends what the group plays,
// the matching pop resumes it). At most two streams play at once, one fewer while the package
// handler loads a package. Stream emitters are points in the world whose stream sounds when the
// listener is within their range, with volume from the distance and pan from the direction.
#pragma once
#include "bKernel/bTypes.h"
#include "bSound/audioStream.h"

struct _TBPackageIndex;
struct _TFStreamGroup;
struct _TFStreamHandle;

enum EFStreamStatus {
  EFSTREAMSTATUS_NONE = 0,
  EFSTREAMSTATUS_QUEUED = 1,
  EFSTREAMSTATUS_SEEKING = 2,
  EFSTREAMSTATUS_PAUSED = 3,
  EFSTREAMSTATUS_FADINGIN = 4,
  EFSTREAMSTATUS_FADINGOUT = 5,
  EFSTREAMSTATUS_PLAYING = 6,
};

enum EFStreamPlayMode {
  EFSTREAMPLAY_CROSSFADE = 0,
  EFSTREAMPLAY_SIMPLEFADE = 1,
  EFSTREAMPLAY_INSTANT = 2,
  EFSTREAMPLAY_PRESEEK = 3,
};

// PlayStream flags.
#define FSTREAMFLAG_LOOP 0x2
#define FSTREAMFLAG_STARTPAUSED 0x4
#define FSTREAMFLAG_MAYCANCELSEEK 0x20
#define FSTREAMFLAG_KEEPGROUP 0x40
#define FSTREAMFLAG_RESUME 0x80
#define FSTREAMFLAG_REVERB 0x100

typedef int (*TFStreamCallback)(_TFStreamHandle* stream, EBSoundStreamCallbackReason reason, void* params,
                                void* context);

struct _TFStreamHandle {
  _TBAudioStream* audioStream;
  EFStreamStatus status;
  int stackLevel;
  _TFStreamGroup* group;
  int startSamplePos;
  float fadeVolume;
  float fadeDelta;
  float playbackSpeed;
  float timePlaying;
  float volume[4], targetVolume[4], volumeDelta[4];
  float pan[4], targetPan[4], panDelta[4];
  EFStreamPlayMode playMode;
  union {
    u32 allFlags;
    struct {  // most significant first
      u32 unused : 23;
      u32 applyReverb : 1;
      u32 isTracking : 1;
      u32 resumePlayback : 1;
      u32 mayCancelSeek : 1;
      u32 withinRange : 1;
      u32 holdFlag : 1;
      u32 startPaused : 1;
      u32 loopFlag : 1;
      u32 inUse : 1;
    } flags;
  };
  _TFStreamHandle* prev;
  _TFStreamHandle* next;
  TFStreamCallback callback;
  void* context;
};

struct _TFStreamGroup {
  char groupName[32];
  u32 groupCRC;
  int stackLevel;
  int queueLength;
  int volume;
  int pauseFlag;
  _TFStreamHandle* streamPlaying;
  _TFStreamHandle* nextStream;
  _TFStreamGroup* prev;
  _TFStreamGroup* next;
  void* staticData;
};

struct _TFStreamEmitter {
  _TFStreamEmitter* prev;
  _TFStreamEmitter* next;
  _TFStreamEmitter* parentSharer;
  _TFStreamHandle* streamHandle;
  float (*position)[3];
  float masterVolume;
  float externalVolume;
  float minRange, maxRange;
  u32 streamCRC;
  u32 groupCRC;
  u32 subStream;
  u32 savedPlaybackPoint;
  union {
    u32 allFlags;
    struct {  // most significant first
      u32 unused : 24;
      u32 preservePlayPosition : 1;
      u32 findSharedStream : 1;
      u32 shareStream : 1;
      u32 looping : 1;
      u32 trackPan : 1;
      u32 trackVolume : 1;
      u32 withinRange : 1;
      u32 enabled : 1;
    } flags;
  };
};

#define FSTREAM_MAXPACKAGES 16

// The operations the game's audio services and the world's emitters call are virtual, so that
// tests can stand a recording handler in for the real one.
class CFStreamHandler {
 public:
  CFStreamHandler();
  virtual ~CFStreamHandler();
  void fInitialise();
  void fUpdate();

  virtual int LoadStreamPackage(const char* pakName);
  virtual int RemoveStreamPackage(const char* pakName);

  virtual _TFStreamHandle* PlayStream(u32 streamCRC, u32 groupCRC, EFStreamPlayMode playMode, u32 streamFlags,
                              float fadeTimeSeconds, float speed, TFStreamCallback callback, void* context,
                              int startSamplePos);
  virtual int StopStream(_TFStreamHandle* stream, float fadeTimeSeconds);
  virtual int SetStreamVolume(_TFStreamHandle* streamHandle, float volume, int subStream, float fadeTimeSeconds);
  int SetStreamPan(_TFStreamHandle* streamHandle, float pan, int subStream, float fadeTimeSeconds);
  virtual float GetStreamLength(_TFStreamHandle* stream);
  virtual float GetStreamTimeLeft(_TFStreamHandle* stream);
  _TFStreamHandle* GetFirstQueuedStream(u32 groupCRC);

  virtual int PushStreamGroup(const char* groupName, float fadeCurrentTime, int initialVolume);
  virtual int PopStreamGroup(u32 groupCRC, float fadeCurrentTime);
  virtual int PauseStreamGroup(const char* groupName);
  virtual int UnpauseStreamGroup(const char* groupName);
  int StopGroup(u32 groupCRC, float fadeCurrentTime);
  virtual void SetStreamGroupStaticData(const char* groupName, void* staticData);
  virtual int SetGroupVolume(u32 groupCRC, int groupVolume);
  virtual _TFStreamGroup* FindGroup(u32 groupCRC);

  virtual _TFStreamEmitter* AddStreamEmitter(float (*pos)[3], u32 streamCRC, u32 groupCRC, u32 subStream, float minRange,
                                     float maxRange);
  virtual int RemoveStreamEmitter(_TFStreamEmitter* streamEmitter);
  _TFStreamEmitter* FindEmitterSharer(u32 streamCRC, _TFStreamEmitter* self);
  _TFStreamEmitter* FindEmitterDependant(_TFStreamEmitter* owner, _TFStreamEmitter* start);
  void StopEmitterDependants(_TFStreamEmitter* owner);

  static void CorvidStreamCallback(_TBAudioStream* stream, EBSoundStreamCallbackReason reason, void* params,
                                   void* context);

  int fStopStream(_TFStreamHandle* stream, float fadeTimeSeconds, bool hold);
  int fAvailableChannels();
  _TFStreamHandle* fGetPotentiallyAvailableChannel();
  void fSetStreamData(_TFStreamHandle* slot);
  void fUnsetStreamData(_TFStreamHandle* slot);
  void fUpdateStreamVolume(_TFStreamHandle* slot);
  void fUpdateEmitters();

  _TFStreamHandle* streamHandles;
  int noofStreamHandles;
  _TFStreamHandle* activeStreams[2];
  int fStreamsPlaying;
  _TBPackageIndex* streamPackages[FSTREAM_MAXPACKAGES];
  u32 streamPackageCRCs[FSTREAM_MAXPACKAGES];
  _TFStreamHandle streams;
  _TFStreamGroup streamGroups;
  _TFStreamEmitter emitters;
};

extern CFStreamHandler* feStreamHandler;


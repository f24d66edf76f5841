// Two world nodes that give a place in the world a sound. The sound emitter owns one positional
// sound, made from a sample or patch by name, and starts and stops it as the sound listener comes
// within or leaves its range. The audio-stream emitter registers a streamed-audio source with the
// stream handler, which then plays, shares and fades the stream by itself.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFSoundResource;
struct _TFStreamEmitter;

enum EFPositionalSoundType {
  EFPOSITIONALSOUNDTYPE_VOLUMEONLY_STATIC = 0,
  EFPOSITIONALSOUNDTYPE_VOLUMEONLY_TRACKING = 1,
  EFPOSITIONALSOUNDTYPE_STATIC = 2,
  EFPOSITIONALSOUNDTYPE_TRACKING = 3,
  EFPOSITIONALSOUNDTYPE_2D = 4,
  EFPOSITIONALSOUNDTYPE_NOOF = 5,
};

/// The settings a sound emitter made at run time takes (InitialiseFromStructure).
struct _TSoundEmitterParams {
  EFPositionalSoundType positionalType;
  unsigned int soundCRC;
  int masterVolume;
  float minRange, maxRange;
  float minDelay, maxDelay;
  float minPitchShift, maxPitchShift;  // not taken: the emitter keeps no pitch shift
  int repeatCount;
  signed char bypassEffects;
};

/// The settings an audio-stream emitter made at run time takes (InitialiseFromStructure).
struct _TAudioStreamEmitterParams {
  EFPositionalSoundType positionalType;
  unsigned int streamCRC;
  unsigned int groupCRC;
};

class CFWorldNodeSoundEmitter : public CFWorldNode {
 public:
  CFWorldNodeSoundEmitter() : CFWorldNode(EFWORLDNODETYPE_SOUNDEMITTER, EFWORLDNODESUBTYPE_FIRST) {}
  ~CFWorldNodeSoundEmitter() override;
  void ParseNode(CFMode_World* world) override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void PreShutdown(int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void EnableNode(int isEnabled) override;
  void InitialiseFromStructure(void* params) override;
  /// Whether the sound listener is nearer than maxRange.
  virtual int IsInListenerRange();

  int masterVolume = 0;
  float minRange = 100.0f, maxRange = 200.0f;
  float minDelay = 0.0f, maxDelay = 0.0f;
  float minPitchShift = 0.0f, maxPitchShift = 0.0f;
  int repeatCount = 0;
  signed char bypassEffects = 0;
  signed char isActive = 0;
  signed char updateDelay = 20;  // frames before the first range test
  EFPositionalSoundType positionalType = EFPOSITIONALSOUNDTYPE_VOLUMEONLY_STATIC;
  unsigned int soundCRC = 0;
  CFSoundResource* soundResource = nullptr;

 private:
  void StartSound();
  void StopSound();
};

class CFWorldNodeAudioStreamEmitter : public CFWorldNode {
 public:
  CFWorldNodeAudioStreamEmitter() : CFWorldNode(EFWORLDNODETYPE_AUDIOSTREAMEMITTER, EFWORLDNODESUBTYPE_FIRST) {}
  ~CFWorldNodeAudioStreamEmitter() override;
  void ParseNode(CFMode_World* world) override;
  void PreShutdown(int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void EnableNode(int isEnabled) override;
  void InitialiseFromStructure(void* params) override;

  float masterVolume = 0.0f;  // 0 to 1
  int subStream = 0;
  float minRange = 0.0f, maxRange = 0.0f;
  float minDelay = 0.0f, maxDelay = 0.0f;
  signed char bypassEffects = 0;
  signed char shareStream = 0;
  signed char findSharedStream = 0;
  signed char looping = 0;
  signed char preservePlayPosition = 0;
  EFPositionalSoundType positionalType = EFPOSITIONALSOUNDTYPE_VOLUMEONLY_STATIC;
  unsigned int streamCRC = 0;
  unsigned int groupCRC = 0;
  _TFStreamEmitter* streamEmitter = nullptr;
};

// Animated actor resources: actors that take their segments from an animation set (a resource client
// they depend on). The animating kind plays segments through the actor library's queue, with a
// default that returns whenever the queue runs dry and requests kept while the set is not loaded;
// the tree kind drives the library's animation trees. Animation events carrying action-list text are
// read into action lists when an actor loads and run when an animation passes their frame.
#pragma once
#include "bActor/animTree.h"
#include "feCore/CFActorResource.h"

class CFAnimationResource;
class CFAnimatingActorResource;

enum EFAnimLoopStyle {
  EFANIMLOOPSTYLE_NONE = 0,
  EFANIMLOOPSTYLE_SEGMENT = 1,
  EFANIMLOOPSTYLE_TYPE = 2,
};
enum EFAnimIgnore {
  EFANIMIGNORE_NONE = 0,
  EFANIMIGNORE_SEGMENT = 1,
  EFANIMIGNORE_TYPE = 2,
};

// Playback flags.
#define FANIMPLAYBACK_APPEND 0x80000000u
#define FANIMPLAYBACK_RELATIVESTART 0x40000000u
#define FANIMPLAYBACK_NOREPEAT 0x20000000u

typedef void (*TFAnimCallback)(EBQueueCallbackReason reason, CFAnimatingActorResource* resource,
                               _TBActorAnimSegment* segment, void* context);

struct _TFAnimCallbackOverideData {
  CFAnimatingActorResource* actorResource;
  TFAnimCallback overrideCallback;
  void* overrideContext;
};

struct _TFAnimationQueueData {
  unsigned int baseAnimCRC;
  short animIndex;
  EFAnimLoopStyle loopStyle;
  unsigned int playbackFlags;
  float playbackSpeed;
  float restartPos;
  _TFAnimCallbackOverideData* callbackOverride;
};

class CFBaseAnimActorResource : public CFActorResource {
 public:
  CFBaseAnimActorResource(unsigned int pakNameCRC, const char* actorName, int queueLength, int flags);
  CFBaseAnimActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, int queueLength, int flags);
  ~CFBaseAnimActorResource() override;
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;
  void RequirementNotification(CFResourceClient* requirement, EFResourceClientReason reason) override;
  void fRemoveRequirement(CFResourceClient* client) override;

  // --- Virtual operations, in slot order ---
  using CFActorResource::IsAnimPlaying;
  virtual int IsAnimPlaying(unsigned int animCRC);
  virtual int AnimationResourceLoaded();
  virtual int AnimationResourceUnloaded();
  virtual int SetDefaultAnim(unsigned int defaultAnim, int playNow, int animOfType);
  /// The set's segments are gone: stop using them. The base does nothing.
  virtual void AdditionalAnimsUnloaded(CFAnimationResource*) {}

  void SetAnimationResource(CFAnimationResource* resource);
  void SetAnimationResource(unsigned int pakNameCRC, const char* resourceName, int allowSharing);
  void SetAnimationResource(unsigned int pakNameCRC, unsigned int resourceCRC, int allowSharing);
  /// Whether the animation set is there with its segments.
  bool AnimationSetLoaded() const;

  CFAnimationResource* animationResource;
  CFBaseAnimActorResource* animListNext;
  unsigned int defaultAnimCRC;
};

class CFAnimatingActorResource : public CFBaseAnimActorResource {
 public:
  CFAnimatingActorResource(unsigned int pakNameCRC, const char* actorName, int queueLength, int flags);
  CFAnimatingActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, int queueLength, int flags);
  ~CFAnimatingActorResource() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;
  int IsAnimPlaying() override;
  int IsAnimPlaying(unsigned int animCRC) override;
  int AnimationResourceLoaded() override;
  int AnimationResourceUnloaded() override;
  int SetDefaultAnim(unsigned int defaultAnim, int playNow, int animOfType) override;
  void AdditionalAnimsUnloaded(CFAnimationResource* set) override;
  void CopyStateFrom(CFActorResource* srcActor, int forceRemap) override;
  virtual int PlayDefaultAnim(float blend, unsigned int playbackFlags);
  virtual void FlushAnims();

  int PlayAnimSegment(_TBActorAnimSegment* segment, EFAnimLoopStyle loopStyle, unsigned int playbackFlags, float blend,
                      float playbackSpeed, float startPos, _TFAnimCallbackOverideData* callbackOverride);
  int PlayAnim(unsigned int animCRC, EFAnimLoopStyle loopStyle, unsigned int playbackFlags, float blend,
               float playbackSpeed, float startPos, _TFAnimCallbackOverideData* callbackOverride);
  int PlayAnimOfType(unsigned int baseAnimCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore, unsigned int playbackFlags,
                     int animIndex, float blend, float playbackSpeed, float startPos,
                     _TFAnimCallbackOverideData* callbackOverride);
  void UnloopQueue();
  float GetAnimProgress();
  void SetAnimFrame(unsigned int animCRC, float animPos);
  void SetMeshWithAnimation(unsigned int meshCRC, unsigned int animCRC, unsigned int defaultAnimCRC, int lod,
                            int forceReload);
  static int AnimCallback(EBQueueCallbackReason reason, _TBActorInstance* instance, _TBActorAnimSegment* segment,
                          void* context);
  static int OverriddenAnimCallback(EBQueueCallbackReason reason, _TBActorInstance* instance,
                                    _TBActorAnimSegment* segment, void* context);
  void OnAnimEnded(_TBActorAnimSegment* segment);

  float restartPos;
  unsigned int restartAnim;
  _TFAnimationQueueData* animQueueData;
  int currQueueLength;
  TFAnimCallback animCallback;
  void* animCallbackContext;

 private:
  int Defer(unsigned int crc, short index, EFAnimLoopStyle loopStyle, unsigned int playbackFlags, float speed,
            float startPos, _TFAnimCallbackOverideData* callbackOverride);
  _TBQueuedAnim* CurrentEntry();
};

class CFAnimTreeActorResource : public CFBaseAnimActorResource {
 public:
  CFAnimTreeActorResource(unsigned int pakNameCRC, const char* actorName, int queueLength, int flags);
  CFAnimTreeActorResource(unsigned int pakNameCRC, unsigned int actorNameCRC, int queueLength, int flags);
  int IsAnimPlaying() override;
  int IsAnimPlaying(unsigned int animCRC) override;
  int AnimationResourceLoaded() override;
  int AnimationResourceUnloaded() override;
  int SetDefaultAnim(unsigned int defaultAnim, int playNow, int animOfType) override;
  void AdditionalAnimsUnloaded(CFAnimationResource* set) override;
  void CopyStateFrom(CFActorResource* srcActor, int forceRemap) override;
  virtual void FlushAnims();

  _TBAnimTreeNode* AttachAnimationNode(_TBAnimTreeNode* parentNode, unsigned int animCRC, float segTime,
                                       float startOffset, unsigned short flags, int repeatCount);
  _TBAnimTreeNode* AttachAnimationNodeOfType(_TBAnimTreeNode* parentNode, unsigned int typeCRC, float segTime,
                                             float startOffset, unsigned short flags, int repeatCount);
  _TBAnimTreeNode* AttachStateNode(_TBAnimTreeNode* parentNode, int stateCRC, unsigned short flags);
  void fAnimTreeCopyNodeState(CFAnimTreeActorResource* dest, _TBAnimTreeNode* parentNode, _TBAnimTreeNode* srcNode,
                              unsigned char* indices);

 private:
  _TBAnimTreeNode* AttachSegment(_TBAnimTreeNode* parentNode, _TBActorAnimSegment* seg, float segTime, float startOffset,
                                 unsigned short flags, int repeatCount);
  void AttachDefault();
};

// --- Animation events ---

struct _TFPlayAnimEventParms {
  _TBActorInstance* fAnimEventActorInstance;
  _TBActorNodeInstance* fAnimEventActorNodeInstance;
  _TBActorAnimSegment* fAnimEventActorAnimSegment;
  int oldFrame;
  int newFrame;
};
extern _TFPlayAnimEventParms fAnimEventParms;
extern int fDisableAnimationEvents;

/// Reads the event's text into an action list (a bad text leaves the event without one, logged).
void FixupAnimationEvent(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
/// Deletes the event's action list.
void FreeAnimationEvent(_TBActor* actor, _TBActorNode* node, _TBActorAnimEvent* event);
/// Runs the event's action list for the node owning the instance, only while a world mode is current.
void PlayAnimationEvent(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, _TBActorAnimEvent* event,
                        _TBActorAnimSegment* segment, int oldFrame, int newFrame);

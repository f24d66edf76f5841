// The camera actor resource.
#include "CCameraActorResource.h"

#include <string.h>

#include "bActor/actor.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"

// The node's flags while the camera animation drives it.
static const unsigned int kCameraNodeAnimFlags = 0x5C0;
// Frames advance by half a frame (1/1024 frames) per sixtieth: the animations run at 30 frames a second.
static const int kCameraAnimFrameStep = 512;

CCameraActorResource::CCameraActorResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResource(pakNameCRC, resourceCRC, EFRESCLIENT_ACTOR), m_cameraNode(nullptr), m_cameraCutting60ths(0.0f) {
  // A null actor in the instance means there is nothing to free; Load, Unload and the destructor
  // all rely on this.
  memset(&m_actorInstance, 0, sizeof m_actorInstance);
}

CCameraActorResource::~CCameraActorResource() {
  if (m_actorInstance.actor) baFreeActorInstance(&m_actorInstance);
}

static void SetIdentity(_TBAnimState& s) {
  static const float kOrigin[4] = {0, 0, 0, 1}, kUnit[4] = {1, 1, 1, 1}, kIdentity[4] = {0, 0, 0, 1};
  memcpy(s.position, kOrigin, sizeof s.position);
  memcpy(s.scale, kUnit, sizeof s.scale);
  memcpy(s.orientation, kIdentity, sizeof s.orientation);
}

// Succeeds only with an actor, an instance of it and the camera node. Each failure returns 0 with
// the instance's actor null.
int CCameraActorResource::Load(_TBPackageIndex* pakIndex) {
  m_actorInstance.actor = nullptr;
  m_cameraNode = nullptr;
  if (!CFResource::Load(pakIndex) || !actorPtr) return 0;
  if (!baInitActorInstance(&m_actorInstance, actorPtr, 1, 0)) {
    m_actorInstance.actor = nullptr;
    return 0;
  }
  m_cameraNode = baFindNodeByCRC(m_actorInstance.rootNodeInstance, bkStringCRC(CAMERA_ACTOR_NODE_NAME, 0));
  if (!m_cameraNode) {
    bkPrintf("CCameraActorResource::Load: *** WARNING camera actor %08x has no node \"%s\"; it is not used\n",
             nameCRC, CAMERA_ACTOR_NODE_NAME);
    baFreeActorInstance(&m_actorInstance);
    // Cleared after the free so that the destructor or Unload does not free the instance a second
    // time.
    m_actorInstance.actor = nullptr;
    return 0;
  }
  static const float kOrigin[4] = {0, 0, 0, 1}, kUnit[4] = {1, 1, 1, 1}, kIdentity[4] = {0, 0, 0, 1};
  memcpy(m_actorInstance.position, kOrigin, sizeof kOrigin);
  memcpy(m_actorInstance.orientation, kIdentity, sizeof kIdentity);
  memcpy(m_actorInstance.scale, kUnit, sizeof kUnit);
  return 1;
}

void CCameraActorResource::Unload() {
  // The instance was made from the resource's actor, so it goes before the base unloads.
  if (m_actorInstance.actor) baFreeActorInstance(&m_actorInstance);
  m_actorInstance.actor = nullptr;
  m_cameraNode = nullptr;
  CFResource::Unload();
}

void CCameraActorResource::Update(float dt) {
  if (!m_actorInstance.actor) return;
  // The countdown may end below zero: 1.5 with steps of 1 goes to 0.5, then -0.5, and the cut is
  // over after the second update. The nodes keep animating during the cut.
  if (m_cameraCutting60ths > 0.0f) m_cameraCutting60ths -= dt;
  baUpdateNodes(&m_actorInstance, dt, nullptr, nullptr);
}

void CCameraActorResource::PlayCameraAnim(unsigned int crc) {
  if (!m_actorInstance.actor || !m_cameraNode) return;
  m_cameraNode->flags |= kCameraNodeAnimFlags;
  // The pose is reset and the queue flushed even when the animation is not found, so an unknown
  // CRC leaves the node at the origin with nothing queued.
  SetIdentity(m_cameraNode->animState);
  _TBActorAnimSegment* segment = baFindAnimSegmentByCRC(m_actorInstance.actor, crc);
  baFlushAnimQueue(&m_actorInstance, 0);
  if (!segment) {
    bkPrintf("CCameraActorResource::PlayCameraAnim: *** WARNING camera actor %08x has no animation %08x\n", nameCRC,
             crc);
    return;
  }
  baQueueAnim(&m_actorInstance, BANIMTYPE_NORMAL, segment, kCameraAnimFrameStep, segment->startFrame, 0.0f, 0, nullptr,
              nullptr, 1);
}

// No instance or no queue also counts as ended, so a caller waiting for the end is not held up by
// a missing actor.
int CCameraActorResource::AnimEnded() {
  if (!m_actorInstance.actor) return 1;
  if (!m_actorInstance.animQueue || !m_actorInstance.queueSize) return 1;
  // The queue index is wrapped to the queue's size: index 5 in a queue of 4 reads entry 1.
  return m_actorInstance.animQueue[m_actorInstance.currentQueue % m_actorInstance.queueSize].active ? 0 : 1;
}

// A placement as a matrix: the normalised orientation, then the translation.
static void PlacementMatrix(TBMatrix m, const float* orientation, const float* position) {
  // Normalised first because the matrix conversion expects a unit quaternion, and
  // SetPositionAndOrientation stores what it is given.
  float q[4];
  bmVanillaQuatNorm(q, orientation);
  bmVanillaQuatToMatrix(m, q);
  m[3][0] = position[0];
  m[3][1] = position[1];
  m[3][2] = position[2];
  m[3][3] = 1.0f;
}

int CCameraActorResource::GetCameraNodeInfo(float* pos, float* orient, float* fovScale) {
  // The outputs are left unwritten here, so the caller must test the result before using them.
  if (m_cameraCutting60ths > 0.0f) return 0;
  if (!m_actorInstance.actor || !m_cameraNode) {
    // With no instance or node the answer is still a success: the origin, no rotation and a scale
    // of 1.
    pos[0] = pos[1] = pos[2] = 0.0f;
    pos[3] = 1.0f;
    orient[0] = orient[1] = orient[2] = 0.0f;
    orient[3] = 1.0f;
    *fovScale = 1.0f;
    return 1;
  }
  TBMatrix instance, node, m;
  PlacementMatrix(instance, m_actorInstance.orientation, m_actorInstance.position);
  PlacementMatrix(node, m_cameraNode->animState.orientation, m_cameraNode->animState.position);
  // The node's placement is relative to the instance, so moving the instance carries the whole
  // animated camera path with it. Neither scale enters the matrices; the node's x scale is
  // returned separately.
  bmGCMatMultiply44(m, instance, node);
  pos[0] = m[3][0];
  pos[1] = m[3][1];
  pos[2] = m[3][2];
  pos[3] = 1.0f;
  bmVanillaMatrixToQuat(orient, m);
  *fovScale = m_cameraNode->animState.scale[0];
  return 1;
}

// Places the instance, not the camera node, whose pose belongs to the animation. Load puts the
// instance back at the origin, so a placement must be set after loading.
void CCameraActorResource::SetPositionAndOrientation(const float* pos, const float* orient) {
  for (int i = 0; i < 4; ++i) {
    m_actorInstance.position[i] = pos[i];
    m_actorInstance.orientation[i] = orient[i];
    m_actorInstance.scale[i] = 1.0f;
  }
}

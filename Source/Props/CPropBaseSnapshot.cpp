// The prop's two snapshot records: the fade record (the fader's state) and the graphic record (place,
// orientation, node flags, simulation, room, body flags and the animating actor's restart point and
// queue). Records come from save files: every field is checked against the record's end, and a count
// outside the actor's queue replays nothing.
#include <string.h>

#include "CFadePropMesh.h"
#include "CPropBase.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bKernel/debug.h"
#include "feCore/CFAnimationResource.h"
#include "frRuntime/CFWorldNodeRoom.h"

// Body flags that say who owns the body's storage: a record never changes them.
static const unsigned int kBodyOwnershipFlags = BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION |
                                                BBODYFLAG_OWNSCONTEXT | BBODYFLAG_SINGLEBLOCK | BBODYFLAG_CALLERSTORAGE;

// Whether the next n bytes of the record are there; logs the refusal when not.
static bool Fits(char** cursor, int n, bool aligned, const char* what, unsigned int node) {
  if (UtilSaveDataFits(cursor, n, aligned)) return true;
  bkPrintf("CPropBase: the snapshot record of node %08x is cut short at its %s; the rest is not read\n", node, what);
  return false;
}

// --- Fade record ----------------------------------------------------------------------------------------

int CPropBase::SaveFadeStatus(void*) {
  const int live = m_pxFadeManager && m_pxFadeManager->m_boInitialised;
  // The flag tells the reader whether a fader record follows; without a live fader the record is
  // this one integer.
  UtilWriteInt(g_ppSaveDataPos, live);
  if (live) m_pxFadeManager->UserFunction1(nullptr);
  return 1;
}

int CPropBase::LoadFadeStatus(void*) {
  char** c = g_ppSaveDataPos;
  if (!Fits(c, 4, true, "fade flag", crc)) return 0;
  int live = 0;
  UtilReadInt(c, &live);
  if (!live) return 1;
  if (!Fits(c, FADE_PROP_MESH_RECORD_SIZE, true, "fader", crc)) return 0;
  // The record was saved with a fader that this prop does not have. Its bytes are stepped over so
  // that the next reader starts at the right place.
  if (!m_pxFadeManager) {
    *c += FADE_PROP_MESH_RECORD_SIZE;
    return 1;
  }
  m_pxFadeManager->UserFunction2(nullptr);
  if (!m_pxFadeManager->m_boInitialised) return 1;
  UpdateDistanceFade();
  // False forces the alpha onto the actor even if the value is equal, so that the render flags and
  // the render lists match the restored state.
  ApplyFadeAlpha(false);
  return 1;
}

// --- Graphic record -------------------------------------------------------------------------------------

int CPropBase::SaveGraphicStatus(void*) {
  char** c = g_ppSaveDataPos;
  // Serves for both writes: as a position it is the origin, as an orientation the quaternion of no
  // rotation.
  static const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  UtilWriteShortVector(c, transform ? transform->position : origin, false);
  UtilWriteShortVector(c, transform ? transform->orientation : origin, true);
  UtilWriteUint32(c, nodeFlags.allFlags);
  UtilWriteInt(c, object && object->simulation ? 1 : 0);
  UtilWriteUint32(c, room ? ((CFWorldNode*)room)->crc : 0);
  // Written only for a prop with a body, and there is no marker for it. LoadGraphicStatus makes
  // the same test, so the prop must have a body at load exactly when it had one at save.
  if (simObjectType == EFSIMOBJECT_BODY && body) UtilWriteInt(c, (int)body->flags);
  if (CFAnimatingActorResource* actor = AnimatingActor()) SaveAnimationStatus(actor);
  return 1;
}

// The order and types must match ReadQueueEntry. The fields add up to 22 bytes; the entry size of
// 24 allows for the two that align the value after the short.
static void WriteQueueEntry(char** c, const _TFAnimationQueueData& d) {
  UtilWriteFloat(c, d.restartPos);
  UtilWriteShort(c, d.animIndex);
  UtilWriteUint32(c, d.baseAnimCRC);
  UtilWriteInt(c, PropEnumValue(d.loopStyle));
  UtilWriteFloat(c, d.playbackSpeed);
  UtilWriteUint32(c, d.playbackFlags);
}

static void ReadQueueEntry(char** c, _TFAnimationQueueData& d) {
  int loop = 0;
  UtilReadFloat(c, &d.restartPos);
  UtilReadShort(c, &d.animIndex);
  UtilReadUint32(c, &d.baseAnimCRC);
  UtilReadInt(c, &loop);
  // A loop style outside the enumeration becomes none, so a damaged record cannot put an invalid
  // value into the queue.
  d.loopStyle = loop >= EFANIMLOOPSTYLE_NONE && loop <= EFANIMLOOPSTYLE_TYPE ? (EFAnimLoopStyle)loop : EFANIMLOOPSTYLE_NONE;
  UtilReadFloat(c, &d.playbackSpeed);
  UtilReadUint32(c, &d.playbackFlags);
  // The callback is a pointer and is not part of the record.
  d.callbackOverride = nullptr;
}

// Fills the actor's queue record from the instance's playing queue; the number of entries filled, at
// most the record's length.
static int CaptureQueue(CFAnimatingActorResource* actor) {
  _TBActorInstance* instance = actor->actorInstance;
  int count = 0;
  for (int k = 0; k < instance->queueSize && count < actor->animQueueLength; ++k) {
    // Walks the ring from the entry now playing: with 4 slots and the current one at 3, the order
    // is 3, 0, 1, 2. The caller has checked that the size is not zero. Inactive slots are skipped,
    // so the captured entries are packed from index 0.
    const _TBQueuedAnim& q = instance->animQueue[(instance->currentQueue + k) % instance->queueSize];
    if (!q.active) continue;
    _TFAnimationQueueData& d = actor->animQueueData[count++];
    _TBActorAnimSegment* segment = q.animSeg1;
    d = _TFAnimationQueueData{};
    // A segment without length has no span in which to express a position, so its entry keeps the
    // cleared position, index and CRC.
    if (segment && segment->endFrame != segment->startFrame) {
      d.restartPos = baAnimSegmentFrameToDelta(segment, q.frame1);
      d.animIndex = segment->typeIndex;
      d.baseAnimCRC = segment->typeCrc;
    }
    // Flag 0x10 wins when both bits are set.
    d.loopStyle = (q.flags & 0x10) ? EFANIMLOOPSTYLE_TYPE : (q.flags & 0x01) ? EFANIMLOOPSTYLE_SEGMENT : EFANIMLOOPSTYLE_NONE;
    // Turns the per-frame step back into a speed: a step of 65536 with 16 ticks per frame gives
    // 1.0.
    d.playbackSpeed = segment ? (float)q.deltaFrame1 * (float)segment->ticksPerFrame / 1048576.0f : 0.0f;
    // LoadAnimationStatus masks off the top bit, so a captured entry is replayed with no playback
    // flags.
    d.playbackFlags = 0x80000000u;
  }
  return count;
}

void CPropBase::SaveAnimationStatus(CFAnimatingActorResource* actor) {
  char** c = g_ppSaveDataPos;
  UtilWriteFloat(c, actor->restartPos);
  UtilWriteUint32(c, actor->restartAnim);
  _TBActorInstance* instance = actor->actorInstance;
  const bool deferred = actor->actorFlags.allowDeferredAnimation && actor->animQueueData;
  int count;
  // A playing actor is captured from its live queue. Otherwise the entries still waiting in the
  // actor's own queue data are saved as they stand.
  if (instance && deferred && actor->IsAnimPlaying() && instance->animQueue && instance->queueSize)
    count = CaptureQueue(actor);
  else
    count = actor->currQueueLength;
  if (count > actor->animQueueLength) count = actor->animQueueLength;
  if (count <= 0 || !deferred) {
    UtilWriteInt(c, 0);
    return;
  }
  UtilWriteInt(c, 1);
  // The whole queue is written, not just the used entries, so the size depends only on the queue
  // length: 4 entries take 96 bytes plus 4 for the count. The loader works out the size from its
  // own actor's length, so the two lengths must agree.
  for (int i = 0; i < actor->animQueueLength; ++i) WriteQueueEntry(c, actor->animQueueData[i]);
  UtilWriteInt(c, count);
}

int CPropBase::LoadGraphicStatus(void*) {
  char** c = g_ppSaveDataPos;
  // Seven shorts, three of position and four of orientation. A refusal here changes nothing, while
  // one further down leaves in force what has been applied by then.
  if (!Fits(c, 14, false, "place", crc)) return 0;
  float position[4], orientation[4];
  UtilReadShortVector(c, position, false);
  UtilReadShortVector(c, orientation, true);
  if (!Fits(c, 12, true, "flags", crc)) return 0;
  unsigned int flags = 0, roomCrc = 0;
  int inSimulation = 0;
  UtilReadUint32(c, &flags);
  UtilReadInt(c, &inSimulation);
  if (object) ExcludeFromSimulation(inSimulation == 0);
  UtilReadUint32(c, &roomCrc);
  CFWorldNodeRoom* newRoom = nullptr;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (roomCrc && level) {
    CFWorldNode* found = level->FindNodeByCrc(roomCrc, nullptr, 1);
    // The stored CRC may lead to a node that is not a room; then the room that node is in is used.
    // If nothing is found, the teleport gets a null room.
    if (found) newRoom = found->type == EFWORLDNODETYPE_ROOM ? (CFWorldNodeRoom*)found : found->room;
  }
  TeleportToPoint(position, orientation, newRoom);
  TFWorldNodeFlags saved;
  saved.allFlags = flags;
  // Of the saved node flags only visibility and enabling are applied; the others stay as the level
  // set them.
  ShowNode(saved.visible);
  EnableNode(saved.enabled);
  if (simObjectType == EFSIMOBJECT_BODY && body) {
    if (!Fits(c, 4, true, "body flags", crc)) return 0;
    int bodyFlags = 0;
    UtilReadInt(c, &bodyFlags);
    bcBodySetFlags(body, ~kBodyOwnershipFlags, (unsigned int)bodyFlags);
  }
  CFAnimatingActorResource* actor = AnimatingActor();
  return actor ? LoadAnimationStatus(actor) : 1;
}

int CPropBase::LoadAnimationStatus(CFAnimatingActorResource* actor) {
  char** c = g_ppSaveDataPos;
  if (!Fits(c, 12, true, "animation", crc)) return 0;
  unsigned int restartAnim = 0;
  int queuePresent = 0;
  UtilReadFloat(c, &actor->restartPos);
  UtilReadUint32(c, &restartAnim);
  actor->restartAnim = restartAnim;
  // Cleared so that the test further down sees only an animation started during this load.
  actor->actorFlags.animPlaying = 0;
  UtilReadInt(c, &queuePresent);
  bool replayed = false;
  if (queuePresent == 1) {
    const int length = actor->animQueueLength;
    // The extra 4 bytes are the count that follows the entries.
    if (!Fits(c, length * PROP_GRAPHIC_QUEUE_ENTRY_SIZE + 4, true, "animation queue", crc)) return 0;
    for (int i = 0; i < length; ++i) {
      _TFAnimationQueueData entry;
      ReadQueueEntry(c, entry);
      // Entries are read even when the actor has no queue to hold them, because the count lies
      // behind them.
      if (actor->animQueueData) actor->animQueueData[i] = entry;
    }
    int count = 0;
    UtilReadInt(c, &count);
    if (count < 0 || count > length || !actor->animQueueData) {
      bkPrintf("CPropBase: the snapshot of node %08x queues %d animations, its actor holds %d; none is replayed\n", crc,
               count, length);
      count = 0;
    }
    actor->currQueueLength = count;
    if (actor->actorInstance && count > 0) {
      // The entries are read into the record the replay itself queues into: take them aside first.
      _TFAnimationQueueData entries[128];
      memcpy(entries, actor->animQueueData, (size_t)count * sizeof entries[0]);
      // Goes backwards so that entry 0, the one that was playing, is started last. restartPos
      // therefore ends as the position of the lowest entry that started.
      for (int i = count - 1; i >= 0; --i) {
        const _TFAnimationQueueData& d = entries[i];
        if (PlayAnimOfType(d.baseAnimCRC, d.loopStyle, EFANIMIGNORE_NONE, d.playbackFlags & 0x7FFFFFFFu, d.animIndex, 0.0f,
                           d.playbackSpeed, d.restartPos)) {
          actor->restartPos = d.restartPos;
          replayed = true;
        }
      }
      // The entries have been handed to the actor's instance, so none is left waiting to be played
      // a second time.
      actor->currQueueLength = 0;
    }
    // Without an instance the entries stay deferred, to be played when the actor arrives.
  }
  // Reached with nothing replayed: no queue in the record, a refused count or no entry that would
  // start.
  if (actor->actorInstance && actor->actorFlags.isAnimActor && !replayed) {
    bool placed = false;
    if (defaultAnimCRC) actor->PlayDefaultAnim(0.0f, 0);
    if (actor->restartAnim && !actor->actorFlags.animPlaying && actor->animationResource) {
      if (_TBActorAnimSegment* segment = actor->animationResource->FindSegmentOfType(actor->restartAnim, -1)) {
        // Shows the saved animation at its saved position without queuing it.
        baSetAnimSegmentFrame(actor->actorInstance, segment, actor->restartPos);
        placed = true;
      }
    }
    if (!placed) ResetAnimatingActorAnimation(actor, 0);
  }
  return 1;
}

void ResetAnimatingActorAnimation(CFAnimatingActorResource* i_pAAResource, unsigned int i_unResetAnimCRC) {
  CFAnimationResource* set = i_pAAResource ? i_pAAResource->animationResource : nullptr;
  // Data and instance are both needed: the segment comes from one and is applied to the other.
  if (!set || !set->actorPtr || !i_pAAResource->actorInstance) return;
  _TBActorAnimSegment* segment = i_unResetAnimCRC ? set->FindSegment(i_unResetAnimCRC) : nullptr;
  if (!segment) segment = set->FindSegment("vostrel");
  _TBActor* data = set->actorPtr;
  // The last resort is the first segment, taken only if both the count and the table are there.
  if (!segment && data->numAnimSegments && data->animSegments) segment = data->animSegments[0];
  if (!segment) return;
  baSetAnimSegmentFrame(i_pAAResource->actorInstance, segment, 0.0f);
}

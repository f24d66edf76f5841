// Stream emitters (see CFStreamHandler.h): their list, sharing, and the per-frame range, volume and
// pan.
#include <math.h>
#include <string.h>

#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bSound/wave.h"
#include "feCore/CFStreamHandler.h"

namespace {

// PanOf uses this to extend atanf, which covers only half a circle, to the full angle.
const float kPi = 3.14159265358979f;

// The pan of a listener-space point: the sine of its angle around the listener, 0 level with it.
float PanOf(float x, float z) {
  float a;
  if (z == 0.0f)
    a = 0.0f;
  else if (z < 0.0f)
    a = -atanf(x / z);
  else if (x > 0.0f)
    a = kPi - atanf(x / z);
  else
    a = -kPi - atanf(x / z);
  // Moves negative angles into the range 0 to 2 pi; the sine stays the same. For example x 1, z -1
  // gives pi/4 and a pan of about 0.71, and x -1, z -1 gives about -0.71.
  if (a < 0.0f) a += 2.0f * kPi;
  return sinf(a);
}

}  // namespace

// Adds an emitter at the tail of the list. The position pointer is kept, not copied, so the four
// floats behind it must outlive the emitter. All flags start at 0, so nothing plays until enabled
// is set.
_TFStreamEmitter* CFStreamHandler::AddStreamEmitter(float (*pos)[3], u32 streamCRC, u32 groupCRC, u32 subStream,
                                                    float minRange, float maxRange) {
  _TFStreamEmitter* e = (_TFStreamEmitter*)bkHeapAlloc(sizeof(_TFStreamEmitter), "File", 0, 0x200D);
  if (!e) return nullptr;
  memset(e, 0, sizeof *e);
  e->position = pos;
  e->streamCRC = streamCRC;
  e->groupCRC = groupCRC;
  e->subStream = subStream;
  e->minRange = minRange;
  e->maxRange = maxRange;
  e->masterVolume = e->externalVolume = 1.0f;
  e->prev = emitters.prev;
  e->next = &emitters;
  emitters.prev->next = e;
  emitters.prev = e;
  return e;
}

int CFStreamHandler::RemoveStreamEmitter(_TFStreamEmitter* e) {
  if (!e) return 0;
  // The slot is stopped under every emitter that shares it: none of them may keep it.
  for (_TFStreamEmitter* d = emitters.next; d != &emitters; d = d->next)
    if (d != e && d->parentSharer == e) d->streamHandle = nullptr;
  // Must follow the loop above, which recognises the sharers by parentSharer, the field that this
  // call clears.
  StopEmitterDependants(e);
  if (e->streamHandle) StopStream(e->streamHandle, 1.0f);
  e->prev->next = e->next;
  e->next->prev = e->prev;
  bkHeapFree(e);
  return 1;
}

_TFStreamEmitter* CFStreamHandler::FindEmitterSharer(u32 streamCRC, _TFStreamEmitter* self) {
  for (_TFStreamEmitter* e = emitters.next; e != &emitters; e = e->next)
    if (e != self && e->flags.shareStream && e->streamHandle && e->streamHandle->audioStream &&
        e->streamCRC == streamCRC)
      return e;
  return nullptr;
}

// Searches from the emitter after start, or from the head when start is null, so a caller can step
// through all dependants.
_TFStreamEmitter* CFStreamHandler::FindEmitterDependant(_TFStreamEmitter* owner, _TFStreamEmitter* start) {
  for (_TFStreamEmitter* e = start ? start->next : emitters.next; e != &emitters; e = e->next)
    if (e->parentSharer == owner) return e;
  return nullptr;
}

void CFStreamHandler::StopEmitterDependants(_TFStreamEmitter* owner) {
  for (_TFStreamEmitter* e = emitters.next; e != &emitters; e = e->next)
    if (e != owner && e->parentSharer == owner) {
      e->parentSharer = nullptr;
      // With this clear, the next update treats the emitter as newly arrived and finds it a stream
      // again if it is still in range.
      e->flags.withinRange = 0;
    }
}

void CFStreamHandler::fUpdateEmitters() {
  for (_TFStreamEmitter* e = emitters.next; e != &emitters; e = e->next) {
    // A slot that has been given up (its stream ended) is forgotten.
    if (e->streamHandle && !e->streamHandle->flags.inUse) {
      e->streamHandle = nullptr;
      e->flags.withinRange = 0;
    }
    float local[4] = {0, 0, 0, 1};
    // An emitter that is disabled or has no position keeps this distance and so takes the
    // out-of-range path below.
    float d = e->maxRange + 1.0f;
    if (e->flags.enabled && e->position) {
      // The caller's point carries its w (1) after the three coordinates.
      const float* q = (const float*)e->position;
      float p[4] = {q[0], q[1], q[2], q[3]};
      bmGCMatMultiplyVector2(local, bSoundListenerMatrix, p);
      d = sqrtf(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
    }
    const int sub = (int)e->subStream;
    if (d < e->maxRange) {
      // Full volume up to minRange, then a straight line down to 0 at maxRange: with 10 and 30, a
      // distance of 25 gives 5 / 20 = 0.25.
      float v = d <= e->minRange ? 1.0f : (e->maxRange - d) / (e->maxRange - e->minRange);
      v *= e->masterVolume * e->externalVolume;
      if (!e->flags.withinRange) {
        // While it has dependants, an emitter that leaves its range keeps its stream running
        // silently, so on return only the volume has to be restored.
        if (FindEmitterDependant(e, nullptr) && e->streamHandle) {
          e->flags.withinRange = 1;
          SetStreamVolume(e->streamHandle, v, sub, 0.0f);
        } else if (_TFStreamEmitter* sharer = e->flags.findSharedStream ? FindEmitterSharer(e->streamCRC, nullptr) : nullptr;
                   sharer && sharer != e) {
          e->parentSharer = sharer;
          e->streamHandle = sharer->streamHandle;
          SetStreamVolume(e->streamHandle, v, sub, 0.0f);
          e->flags.withinRange = 1;
        } else {
          // FSTREAMFLAG_KEEPGROUP is not among the flags, so PlayStream stops what else the group
          // has on its current level.
          const u32 flags = (e->flags.looping ? FSTREAMFLAG_LOOP : 0u) | (e->flags.preservePlayPosition ? FSTREAMFLAG_RESUME : 0u);
          _TFStreamHandle* h = PlayStream(e->streamCRC, e->groupCRC, EFSTREAMPLAY_INSTANT, flags, 0.0f, 1.0f, nullptr,
                                          nullptr, 0);
          if (h) {
            e->streamHandle = h;
            // All sub-streams are silenced first; then only the emitter's own one rises. If no
            // slot was available, withinRange stays clear and the next update tries again.
            SetStreamVolume(h, 0.0f, -1, 0.0f);
            SetStreamVolume(h, v, sub, 1.0f);
            e->flags.withinRange = 1;
          }
        }
      } else if (e->streamHandle) {
        if (e->flags.trackVolume) SetStreamVolume(e->streamHandle, v, sub, 0.0f);
        if (e->flags.trackPan) SetStreamPan(e->streamHandle, PanOf(local[0], local[2]), sub, 0.0f);
      }
    } else if (e->flags.withinRange) {
      if (e->parentSharer) {
        // The stream belongs to the sharer, so a dependant only silences its own sub-stream and
        // lets go of the handle.
        if (e->streamHandle) SetStreamVolume(e->streamHandle, 0.0f, sub, 0.0f);
        e->streamHandle = nullptr;
        e->parentSharer = nullptr;
        e->flags.withinRange = 0;
      } else if (!FindEmitterDependant(e, nullptr)) {
        if (e->streamHandle) StopStream(e->streamHandle, 0.0f);
        e->streamHandle = nullptr;
        e->flags.withinRange = 0;
        StopEmitterDependants(e);
      } else {
        // Others still use this stream, so it is silenced for this emitter but neither stopped nor
        // forgotten.
        if (e->streamHandle) SetStreamVolume(e->streamHandle, 0.0f, sub, 0.0f);
        e->flags.withinRange = 0;
      }
    }
  }
}

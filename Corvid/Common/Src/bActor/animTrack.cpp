// Segment look-ups, the first segment, and key-track evaluation.
#include <string.h>

#include "bActor/actor.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"

_TBActorAnimSegment* baFindAnimSegmentByCRC(_TBActor* actor, unsigned int crc) {
  if (!actor) return nullptr;
  for (u32 i = 0; i < actor->numAnimSegments; ++i)
    if (actor->animSegments[i]->crc == crc) return actor->animSegments[i];
  return nullptr;
}

_TBActorAnimSegment* baFindAnimSegmentOfTypeByCRC(_TBActor* actor, unsigned int typeCrc, int index) {
  if (!actor) return nullptr;
  u32 i = 0;
  while (i < actor->numAnimSegments && actor->animSegments[i]->typeCrc != typeCrc) {
    const u32 group = actor->animSegments[i]->animsOfType;
    i += group ? group : 1;
  }
  if (i >= actor->numAnimSegments) return nullptr;
  const int members = actor->animSegments[i]->animsOfType ? actor->animSegments[i]->animsOfType : 1;
  if (index < 0) index = bmVanillaRand() % members;
  if (index >= members || i + (u32)index >= actor->numAnimSegments) return nullptr;
  return actor->animSegments[i + (u32)index];
}

_TBActorAnimSegment* baGetFirstFrame(_TBActor* actor, int* animTime) {
  if (!actor || !actor->numAnimSegments) return nullptr;
  _TBActorAnimSegment* first = actor->animSegments[0];
  for (u32 i = 1; i < actor->numAnimSegments; ++i)
    if (actor->animSegments[i]->startFrame < first->startFrame) first = actor->animSegments[i];
  if (animTime) *animTime = first->startFrame;
  return first;
}

namespace {

/// The key at frame f or the last before it (the first for a time before it), through the cache.
template <typename Key, typename Quant>
int FindKey(Quant* q, int n, Key* keys, int animTime) {
  const int f = animTime >> 10;
  if (q->lastAnimTrack.get() == keys) {
    const int c = q->lastKeyOffset;
    if (c < n) {
      if (c == n - 1) {
        if (f == keys[c].time) return c;
      } else if (keys[c].time <= f && f <= keys[c + 1].time) {
        const int found = f == keys[c + 1].time ? c + 1 : c;
        q->lastKeyOffset = (u16)found;
        return found;
      }
    }
  }
  int lo = 0, hi = n - 1, found = 0;
  for (;;) {
    const int mid = lo + (hi - lo) / 2;
    if (keys[mid].time == f) {
      found = mid;
      break;
    }
    if (keys[mid].time > f) {
      hi = mid - 1;
      if (hi < lo) {
        found = hi < 0 ? 0 : hi;
        break;
      }
    } else {
      lo = mid + 1;
      if (lo > hi) {
        found = mid;
        break;
      }
    }
  }
  q->lastAnimTrack = keys;
  q->lastKeyOffset = (u16)found;
  return found;
}

}  // namespace

void bEvalAnimTrack3(float* destVec, _TBAnimQuantisation3* q, int noofKeys, _TBAnimKey3* keys, int animTime) {
  const int k = FindKey(q, noofKeys, keys, animTime);
  auto value = [&](const _TBAnimKey3& key, float* out) {
    out[0] = q->xQuantBase + key.x * q->xQuantScale;
    out[1] = q->yQuantBase + key.y * q->yQuantScale;
    out[2] = q->zQuantBase + key.z * q->zQuantScale;
  };
  if (keys[k].time * 1024 == animTime || k == noofKeys - 1) {
    value(keys[k], destVec);
    return;
  }
  float a[3], b[3];
  value(keys[k], a);
  value(keys[k + 1], b);
  const float u = (float)(animTime - keys[k].time * 1024) / (float)(keys[k + 1].time * 1024 - keys[k].time * 1024);
  for (int i = 0; i < 3; ++i) destVec[i] = a[i] + (b[i] - a[i]) * u;
}

void bEvalAnimTrack4(float* destVec, _TBAnimQuantisation4* q, int noofKeys, _TBAnimKey4* keys, int animTime) {
  const int k = FindKey(q, noofKeys, keys, animTime);
  auto value = [&](const _TBAnimKey4& key, float* out) {
    out[0] = q->xQuantBase + key.x * q->xQuantScale;
    out[1] = q->yQuantBase + key.y * q->yQuantScale;
    out[2] = q->zQuantBase + key.z * q->zQuantScale;
    out[3] = q->wQuantBase + key.w * q->wQuantScale;
  };
  if (keys[k].time * 1024 == animTime || k == noofKeys - 1) {
    value(keys[k], destVec);
    return;
  }
  float a[4], b[4];
  value(keys[k], a);
  value(keys[k + 1], b);
  const float u = (float)(animTime - keys[k].time * 1024) / (float)(keys[k + 1].time * 1024 - keys[k].time * 1024);
  bmVanillaQuatSlerp(destVec, a, b, u);
}

// Segment look-ups, the first segment, and key-track evaluation.
#include <string.h>

#include "bActor/actor.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"

// Finds animation segments in an actor and turns quantised key tracks into values at a given time.
// Segments are found by a linear walk of the actor's list, by name CRC, by type or by earliest
// start. The track evaluators take times in 1/1024ths of a frame, find the key at or before the
// time by binary search, expand the stored numbers with a base and a scale, and interpolate to the
// next key. Each remembers its last key in the quantisation or track record it is given, so
// evaluation writes to that shared data.
_TBActorAnimSegment* baFindAnimSegmentByCRC(_TBActor* actor, unsigned int crc) {
  if (!actor) return nullptr;
  for (u32 i = 0; i < actor->numAnimSegments; ++i)
    if (actor->animSegments[i]->crc == crc) return actor->animSegments[i];
  return nullptr;
}

// Segments of one type must be stored together, since the walk jumps from group to group by
// animsOfType. A negative index picks a member at random; one past the group gives NULL.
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

// On a tie the earlier segment in the list wins. Without segments animTime is left unwritten.
_TBActorAnimSegment* baGetFirstFrame(_TBActor* actor, int* animTime) {
  if (!actor || !actor->numAnimSegments) return nullptr;
  _TBActorAnimSegment* first = actor->animSegments[0];
  for (u32 i = 1; i < actor->numAnimSegments; ++i)
    if (actor->animSegments[i]->startFrame < first->startFrame) first = actor->animSegments[i];
  if (animTime) *animTime = first->startFrame;
  return first;
}

int bAnimKeyCacheEnabled = 1;

namespace {

/// The binary search of keys lo..hi for frame f: the key at f, else the last before it (the first
/// for a frame before them all).
template <typename Key>
int SearchKeys(const Key* keys, int lo, int hi, int f) {
  // There must be at least one key, as keys[0] is read even for an empty range. With keys at 0,
  // 10, 20 and 30 and f = 25, mid goes 1, 2, 3, then hi drops to 2, the key at 20.
  for (;;) {
    const int mid = lo + (hi - lo) / 2;
    if (keys[mid].time == f) return mid;
    if (keys[mid].time > f) {
      hi = mid - 1;
      if (hi < lo) return hi < 0 ? 0 : hi;
    } else {
      lo = mid + 1;
      if (lo > hi) return mid;
    }
  }
}

/// The key at frame f or the last before it (the first for a time before it), through the cache.
template <typename Key, typename Quant>
int FindKey(Quant* q, int n, Key* keys, int animTime) {
  const int f = animTime >> 10;
  if (bAnimKeyCacheEnabled && q->lastAnimTrack.get() == keys) {
    const int c = q->lastKeyOffset;
    // The remembered index may come from a longer track or another time, so it is used only if it
    // lies inside this track and its interval holds f.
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
  const int found = SearchKeys(keys, 0, n - 1, f);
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
  // An exact hit needs no blend, and the last key has no successor, so its value holds from there
  // on.
  if (keys[k].time * 1024 == animTime || k == noofKeys - 1) {
    value(keys[k], destVec);
    return;
  }
  float a[3], b[3];
  value(keys[k], a);
  value(keys[k + 1], b);
  // Keys at frames 10 and 20 with animTime 12800 (frame 12.5) give 2560 / 10240 = 0.25.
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
  // Orientations are interpolated along the arc, as a straight blend of the components would not
  // keep unit length.
  bmVanillaQuatSlerp(destVec, a, b, u);
}

namespace {

float Weight(const _TBAnimTrackTarget3* track, const _TBAnimKeyTarget3& key, int slot) {
  return track->quantBase[slot] + key.weight[slot] * track->quantScale[slot];
}

}  // namespace

void baEvalAnimTrackTarget3(float* weights, unsigned char* targets, _TBAnimTrackTarget3* track, int animTime) {
  const int n = track->noofKeys;
  const _TBAnimKeyTarget3* k = track->keys;
  // An empty track leaves both output arrays unwritten, so callers must test for keys first.
  if (!n || !k) return;
  const int f = animTime >> 10;
  // The cache narrows the search to one interval; a stored index past the track is ignored.
  int lo = 0, hi = n - 1;
  const int c = track->lastKeyOffset;
  // Equal bounds mean the remembered interval still holds the frame, and the search is skipped.
  if (c + 1 < n && k[c].time <= f && f < k[c + 1].time) lo = hi = c;
  int found = lo;
  if (lo != hi) {
    found = SearchKeys(k, lo, hi, f);
  }
  track->lastKeyOffset = (u16)found;
  const _TBAnimKeyTarget3& a = k[found];
  for (int i = 0; i < 6; ++i) weights[i] = 0.0f, targets[i] = 0;
  if (a.time * 1024 == animTime || found == n - 1) {
    for (int i = 0; i < 3; ++i) {
      weights[i] = Weight(track, a, i);
      targets[i] = a.target[i];
    }
    return;
  }
  const _TBAnimKeyTarget3& b = k[found + 1];
  const float u = (float)(animTime - a.time * 1024) / (float)(b.time * 1024 - a.time * 1024);
  // The two keys may name different targets, so up to six slots are blended. Targets {5, 7, 0}
  // then {7, 9, 0} give slots 5, 7, 9: 5 fades toward 0, 7 blends between its two weights, and 9
  // is placed in slot 2.
  float w0[6] = {0, 0, 0, 0, 0, 0}, w1[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    targets[i] = a.target[i];
    w0[i] = Weight(track, a, i);
    for (int j = 0; j < 3; ++j)
      if (b.target[j] == a.target[i]) {
        w1[i] = Weight(track, b, j);
        break;
      }
  }
  // New targets go after the last non-zero target of the first key, reusing its empty trailing
  // slots.
  int p = 0;
  for (int i = 0; i < 3; ++i)
    if (a.target[i]) p = i + 1;
  for (int j = 0; j < 3 && p < 6; ++j) {
    if (b.target[j] == a.target[0] || b.target[j] == a.target[1] || b.target[j] == a.target[2]) continue;
    targets[p] = b.target[j];
    w1[p] = Weight(track, b, j);
    ++p;
  }
  for (int i = 0; i < 6; ++i) weights[i] = w0[i] + (w1[i] - w0[i]) * u;
}

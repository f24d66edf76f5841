// Patch playback: the tables of playing parts and sequences, play ids, the public interface, and
// the per-frame engine (sequences, starts with random variation, polyphony, culling, envelopes and
// oscillators, ends).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "bMaths/scalar.h"
#include "bSound/sound.h"
#include "bSound/soundBank.h"

// Plays patches from two fixed tables, one of parts and one of sequences, whose entries move from
// pending to playing to ending to stopped. The play functions only fill a stopped entry and give
// it an id; bUpdateSoundPatches, called with the time in milliseconds, does the rest. It steps the
// sequences first, which queue further plays under their own id, then starts, modulates and ends
// the parts on the sound channels. The stop, pause, status and setter functions find entries by
// that id, which all parts of one play share. The next id is kept in bSoundPartHandle, which a
// sequence borrows while it queues its plays.
u32 bSoundPartHandle = 1;
// An entry is free exactly when its state is STOPPED. Its handle and patch stay behind after that,
// so a search by either has to test the state as well.
_TBSoundPartInstance bPlayingParts[BSMAXPLAYINGPARTS];
int bNumPlayingParts = 0;
_TBSoundSequenceInstance bPlayingSequences[BSMAXPLAYINGSEQUENCES];
int bNumPlayingSequences = 0;

namespace {

// Lets the first reset skip the stop pass, which later resets make over the entries left from the
// run before.
int gResets = 0;

// A range test, so it depends on the numeric order of the enum's values from PENDING to ENDING.
bool Live(BSPATCHSTATUS s) { return s >= BSPATCHSTATUS_PENDING && s <= BSPATCHSTATUS_ENDING; }
// Leaves PENDING out, since such an entry has no channel yet and can be neither a rival nor a
// victim.
bool Sounding(BSPATCHSTATUS s) {
  return s == BSPATCHSTATUS_PLAYING || s == BSPATCHSTATUS_PAUSED || s == BSPATCHSTATUS_ENDING;
}

// Skips 0 on wrap-around (0xFFFFFFFF is followed by 1), because 0 is the failure result of a play
// and means every entry to stop and pause.
u32 NextHandle(u32 h) { return h == 0xFFFFFFFFu ? 1u : h + 1u; }

template <typename T>
T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// Whole values of the floats a bank's numbers lead to (frequencies, delays, envelope levels): held
// inside what the type holds, a value that is no number being 0.
int WholeInt(float v) {
  // Only a NaN differs from itself. It has to go first, as the range tests below are false for it
  // and would let it reach the cast.
  if (!(v == v)) return 0;
  // Casting a float outside the int range is undefined. 2147483520 is the largest float below 2^31
  // and equals 0x7FFFFF80, so anything from there up gets that value; 3e9 gives 0x7FFFFF80, and
  // -3e9 gives 0x80000000.
  return v <= -2147483648.0f ? (int)0x80000000u : v >= 2147483520.0f ? 0x7FFFFF80 : (int)v;
}
// 4294967040 is the largest float below 2^32, which is 0xFFFFFF00. Negative values and NaN fail
// the first comparison and give 0.
u32 WholeU32(float v) { return v > 0.0f ? (v < 4294967040.0f ? (u32)v : 0xFFFFFF00u) : 0; }

// Frees a live entry and takes it off its track's count. The channel is not touched, so
// bStopPatchPart has to come first, while channelID still names it. A second call for the same
// entry would lower bNumPlayingParts twice.
void DropPart(_TBSoundPartInstance& e) {
  e.part = nullptr;
  e.state = BSPATCHSTATUS_STOPPED;
  if (e.refCount) --*e.refCount;
  --bNumPlayingParts;
}

// The pitch ratio of a shift in semitones; the side of the table follows the integer part of the
// shift, so a shift between -1 and 0 extends the segment from 0 to +1.
float PitchRatio(float shift) {
  // NaN is replaced before the clamp, which would pass it through to the integer cast and the
  // table index.
  const float s = shift == shift ? Clamp(shift, -24.0f, 24.0f) : 0.0f;
  const int n = (int)s;
  // Entry n + 24 belongs to a shift of n. For 1.5, n is 1 and r is 0.5, which gives the mean of
  // entries 25 and 26. For -0.5, n is 0 and r is -0.5, so the result is 1.5 times entry 24 less
  // half of entry 25.
  if (n >= 0 && n < 24) {
    const float r = s - (float)n;
    return pitchShiftLookups[n + 24] * (1.0f - r) + pitchShiftLookups[n + 25] * r;
  }
  // Here the neighbour lies below: for -2.25, n is -2 and r is 0.25, so entry 22 counts three
  // quarters and entry 21 one quarter.
  if (n < 0 && n > -24) {
    const float r = (float)n - s;
    return pitchShiftLookups[n + 24] * (1.0f - r) + pitchShiftLookups[n + 23] * r;
  }
  // Reached at exactly 24 or -24, the two ends of the table, where there is no neighbour to blend
  // with.
  return pitchShiftLookups[n + 24];
}

// A deviation bounded by v, signed by the flags (2 down, 0 at random, otherwise up).
int Deviation(int v, u8 signFlags) {
  // Gives 0 to v, both included. v must not be negative, as -1 would divide by zero;
  // bInitPartInstance calls this only for values above 0.
  const int d = rand() % (v + 1);
  if (signFlags == 2) return -d;
  if (signFlags == 0) return (rand() & 1) ? d : -d;
  return d;
}

float SegmentDelay(const _TBSoundSegment* s) {
  if (s->maxDelay <= 0.0f) return 0.0f;
  // The delay is the minimum plus a whole number below the range: 100 and 250 give 100 to 249. A
  // range that comes out at 0 or less skips the modulo, which would otherwise divide by zero.
  const int range = WholeInt(s->maxDelay - s->minDelay);
  return range > 0 ? s->minDelay + (float)(bmVanillaRand() % range) : s->minDelay;
}

void StartSegment(_TBSoundTrackInstance& t, float now) {
  // Starting just below 0 lets a reference with delay 0 fire, since FireReferences wants its delay
  // strictly above the previous time. With steps of 16 ms the first window runs from -0.001 to
  // 15.999.
  t.curElapsedTime = -0.001f;
  t.prevElapsedTime = 0.0f;
  t.startTime = t.lastUpdateTime = now;
  t.peakCount = 0;
  t.segmentDelay = t.segment ? SegmentDelay(t.segment) : 0.0f;
}

// Queues the references whose delay falls in the window from prevElapsedTime (excluded) to
// curElapsedTime (included), so consecutive updates fire each one once. They are played under the
// sequence's own id, which is how stopping or pausing that id reaches them too.
void FireReferences(_TBSoundSequenceInstance& q, _TBSoundTrackInstance& t) {
  const _TBSoundSegment* seg = t.segment;
  _TBSoundPatchRef* ref = seg->data.get();
  const u32 saved = bSoundPartHandle;
  for (s32 r = 0; r < seg->numPatchRefs; ++r, ref = ref->next()) {
    if (!(t.prevElapsedTime < ref->delay && ref->delay <= t.curElapsedTime)) continue;
    // Counted even when the draw below picks silence; otherwise a segment whose draws all came out
    // silent would never be seen as finished.
    ++t.peakCount;
    _TBSoundPatch* chosen = nullptr;
    if (ref->numRefs == 1) {
      chosen = ref->refs()[0];
    } else if (ref->numRefs + ref->numRandomDummies > 0) {
      // A draw past the real references means silence: with 2 references and 1 dummy, 0 and 1 play
      // and 2 plays nothing. A single reference is taken without a draw.
      const int pick = bmVanillaRand() % (ref->numRefs + ref->numRandomDummies);
      if (pick < ref->numRefs) chosen = ref->refs()[pick];
    }
    // Null after a silent draw, and also where the patch was not found at load or was cleared by
    // bSoundPatchesForgetRange.
    if (!chosen) continue;
    // Set again for each reference, because a successful bsPlaySoundPatch moves the handle on to
    // the next id.
    bSoundPartHandle = q.handle;
    // The track's volume is a fraction of 256: a user volume of 200 and a master volume of 128
    // give 100. The track's refCount goes along so that UpdateSequence can tell when the parts
    // started here have ended.
    bsPlaySoundPatch(chosen, (q.userVolume * t.track->masterVolume) >> 8, q.userPan, q.userFrequency, (u32)q.userFlags,
                     q.info3d.type ? &q.info3d : nullptr, &t.refCount);
    // Has to follow the play, which sets the new entry's pitch shift to 0. The entry is still
    // pending here, a state this setter includes.
    bsSetPatchPitchShift(q.handle, q.userPitchShift);
  }
  // Gives back the id meant for the next outside play, which the loop has overwritten.
  bSoundPartHandle = saved;
}

// Moves one sequence on to the time now. Tracks wait for their start time and then work through
// their segments one after another, each with a delay, a clock and references of its own.
void UpdateSequence(_TBSoundSequenceInstance& q, float now) {
  if (q.state == BSPATCHSTATUS_PENDING) {
    q.startTime = q.lastUpdateTime = now;
    q.curElapsedTime = -0.001f;
    q.prevElapsedTime = 0.0f;
    const _TBSoundPatch* p = q.sequence;
    for (s32 k = 0; k < p->numParts && k < BSMAXSEQUENCETRACKS; ++k) {
      _TBSoundTrackInstance& t = q.tracks[k];
      // Clears what an earlier sequence left in this table entry, above all refCount and
      // segmentNum.
      memset(&t, 0, sizeof t);
      t.track = &p->tracks.get()[k];
      t.segment = t.track->numSegments > 0 ? t.track->segments.get() : nullptr;
    }
    // The switch below runs in the same call, but with no time passed. A track with start time 0
    // therefore becomes active on the next update, when the window runs from -0.001 past 0.
    q.state = BSPATCHSTATUS_PLAYING;
  }
  switch (q.state) {
    case BSPATCHSTATUS_PLAYING: {
      q.prevElapsedTime = q.curElapsedTime;
      q.curElapsedTime += now - q.lastUpdateTime;
      q.lastUpdateTime = now;
      const int tracks = std::min<int>(q.sequence->numParts, BSMAXSEQUENCETRACKS);
      int done = 0;
      for (int k = 0; k < tracks; ++k) {
        _TBSoundTrackInstance& t = q.tracks[k];
        if (!t.active) {
          if (q.prevElapsedTime < t.track->startTime && t.track->startTime <= q.curElapsedTime &&
              t.segmentNum < t.track->numSegments) {
            t.active = 1;
            StartSegment(t, now);
          }
          continue;
        }
        // An active track without a segment has finished. It is counted again on every update, as
        // done starts from 0 each time.
        if (!t.segment) {
          ++done;
          continue;
        }
        // A segment is over once a reference has come due and no part started from it is left.
        // Without the peakCount test it would end at once, since refCount is 0 before anything
        // fires.
        if (t.peakCount > 0 && t.refCount == 0) {
          if (t.segmentNum + 1 < t.track->numSegments) {
            ++t.segmentNum;
            // The segments of a track lie in one array, so the next is one step on; the test of
            // segmentNum above keeps this inside the list.
            ++t.segment;
            StartSegment(t, now);
          } else {
            t.segment = nullptr;
            ++done;
            continue;
          }
        }
        if (t.segmentDelay > 0.0f) {
          t.segmentDelay -= now - t.lastUpdateTime;
          t.lastUpdateTime = now;
          // Once the delay has run out, the segment's clock starts at this update and the
          // overshoot is not carried over: a delay of 20 in steps of 16 goes to 4, then to -12,
          // and the clock moves on from there with 0 added.
          if (t.segmentDelay >= 0.0f) continue;
          t.segmentDelay = 0.0f;
        }
        t.prevElapsedTime = t.curElapsedTime;
        t.curElapsedTime += now - t.lastUpdateTime;
        t.lastUpdateTime = now;
        FireReferences(q, t);
      }
      // Also true at once for a sequence without tracks, where both numbers are 0.
      if (done == tracks) q.state = BSPATCHSTATUS_ENDING;
      break;
    }
    case BSPATCHSTATUS_PAUSED:
      // Keeps the clock from jumping by the length of the pause when the sequence goes on.
      q.lastUpdateTime = now;
      break;
    // Ending lasts one update, during which bsGetSoundPatchIDStatus still reports the sequence as
    // playing.
    case BSPATCHSTATUS_ENDING:
      q.state = BSPATCHSTATUS_STOPPED;
      --bNumPlayingSequences;
      break;
    default:
      break;
  }
}

// One node pair's interpolation, or false when x is outside the nodes.
bool EnvelopeValue(const _TBSoundEnvelope* e, float x, float* out) {
  // Nodes are pairs of floats, a time followed by a value. The time is compared with the part's
  // relative time, which runs from 0 to 1.
  const float* n = e->nodesPtr.get();
  if (!n) return false;
  for (int i = 0; i + 1 < e->numNodes; ++i) {
    const float t0 = n[i * 2], t1 = n[i * 2 + 2];
    // The strict upper bound means t1 is above t0 whenever this holds, so two nodes at the same
    // time cannot cause a division by zero. Nodes (0, 0) and (0.5, 200) give 100 at x = 0.25.
    if (t0 <= x && x < t1) {
      const float v0 = n[i * 2 + 1], v1 = n[i * 2 + 3];
      *out = v0 + (v1 - v0) * (x - t0) / (t1 - t0);
      return true;
    }
  }
  return false;
}

bool OscillatorValue(const _TBSoundEnvelope* e, float ms, float* out) {
  if (ms < e->lfoDelay) return false;
  // Cycles since the delay ended, the frequency being per second: at 850 ms with a delay of 500
  // and a frequency of 2, that is 0.7.
  float phase = (ms - e->lfoDelay) * e->lfoFrequency / 1000.0f;
  // Keeps only the fraction of a cycle. From 2^23 on a float has no fraction, and far beyond that
  // the cast to int would overflow, so such values count as 0.
  phase = phase == phase && fabsf(phase) < 8388608.0f ? phase - (float)(int)phase : 0.0f;
  const float p = (e->flags & 0x100) ? -1.0f : 1.0f;
  const float phi = p < 0.0f ? 1.0f - phase : phase;
  float o;
  switch (e->flags & 0xFF) {
    case 0:
      o = sinf(2.0f * p * phase * 3.14159f);
      break;
    case 1:
      o = fabsf(p * phase) > 0.5f ? -1.0f : 1.0f;
      break;
    case 2:
      o = (phi - 0.5f) * 2.0f;
      break;
    case 3:
      // A triangle from 0 up to 1 at a quarter, down to -1 at three quarters and back to 0. The
      // pieces meet at their ends, so the output has no steps.
      o = phi < 0.25f ? 4.0f * phi : phi < 0.75f ? -4.0f * (phi - 0.5f) : -4.0f * (1.0f - phi);
      break;
    default:
      return false;
  }
  // Folding comes before inverting, so both flags together give values from -1 to 0; the other
  // order would lose the inversion.
  if (e->flags & 0x400) o = fabsf(o);
  if (e->flags & 0x200) o = -o;
  *out = o * e->lfoAmplitude;
  return true;
}

}  // namespace

// --- reset and plays ---------------------------------------------------------------------------------

void bsResetSoundPatches() {
  if (gResets++ > 0) {
    // The counters behind the entries belonged to the run that ended.
    for (_TBSoundPartInstance& e : bPlayingParts) e.refCount = nullptr;
    bsStopSoundPatch(0);
  }
  bNumPlayingParts = 0;
  bNumPlayingSequences = 0;
  // bsPlaySoundPatch hands out only STOPPED entries, so this is what makes the whole table
  // available.
  for (_TBSoundPartInstance& e : bPlayingParts) {
    e.state = BSPATCHSTATUS_STOPPED;
    e.part = nullptr;
    e.channelID = -1;
  }
  for (_TBSoundSequenceInstance& q : bPlayingSequences) q.state = BSPATCHSTATUS_STOPPED;
}

u32 bsPlaySoundPatch(_TBSoundPatch* patch, int volume, int pan, int frequency, u32 flags, _TBSoundPatch3dInfo* info3d,
                     int* refCount) {
  // Nothing sounds yet: the play is entered as pending and bUpdateSoundPatches starts it. A
  // sequence takes one entry, any other patch one for each part, all under the same id. The result
  // is that id, or 0 when no entry was free.
  if (!patch) return 0;
  const u32 id = bSoundPartHandle;
  if (patch->isSequence) {
    _TBSoundSequenceInstance* q = nullptr;
    for (_TBSoundSequenceInstance& s : bPlayingSequences)
      if (s.state == BSPATCHSTATUS_STOPPED) {
        q = &s;
        break;
      }
    if (!q) return 0;
    q->sequence = patch;
    q->state = BSPATCHSTATUS_PENDING;
    q->handle = id;
    // Copied by value, since the positional and tracking plays pass a local variable that is gone
    // before the entry starts.
    if (info3d)
      q->info3d = *info3d;
    else
      memset(&q->info3d, 0, sizeof q->info3d);
    q->userPitchShift = 0.0f;
    q->userFlags = (int)flags;
    q->userFrequency = frequency;
    q->userPan = pan;
    q->userVolume = volume;
    bSoundPartHandle = NextHandle(bSoundPartHandle);
    ++bNumPlayingSequences;
    return id;
  }
  bool any = false;
  for (s32 k = 0; k < patch->numParts; ++k) {
    _TBSoundPartInstance* e = nullptr;
    for (_TBSoundPartInstance& p : bPlayingParts)
      if (p.state == BSPATCHSTATUS_STOPPED) {
        e = &p;
        break;
      }
    // With the table full, the parts entered so far still play and the rest are left out.
    if (!e) break;
    any = true;
    _TBSoundPart* part = &patch->parts.get()[k];
    e->state = BSPATCHSTATUS_PENDING;
    e->userParams.flags = 0;
    e->part = part;
    e->patch = patch;
    e->handle = id;
    e->refCount = refCount;
    if (info3d)
      e->info3d = *info3d;
    else
      memset(&e->info3d, 0, sizeof e->info3d);
    e->userVolume = volume;
    e->userPan = pan;
    e->userFrequency = frequency;
    e->userFlags = (int)flags;
    e->userPitchShift = 0.0f;
    // Set in both words because bStartPatchPart passes userFlags for plain sounds but info3d.flags
    // for positional and tracking ones.
    if (patch->flags & BSOUNDPATCHFLAG_NOEFFECTS) {
      e->userFlags |= BSPLAYFLAG_NOEFFECTS;
      e->info3d.flags |= BSPLAYFLAG_NOEFFECTS;
    }
    e->channelID = -1;
    // A part without a sample gives its entry back before it is counted, so DropPart must not be
    // used for it.
    if (!bInitPatchPart(e)) {
      e->state = BSPATCHSTATUS_STOPPED;
      e->part = nullptr;
      continue;
    }
    ++bNumPlayingParts;
  }
  if (!any) return 0;
  // Moved on only after a play that got an entry, so a refused one uses up no id.
  bSoundPartHandle = NextHandle(bSoundPartHandle);
  return id;
}

u32 bsPlayPositionalSoundPatch(_TBSoundPatch* patch, float* pos, int volume, int frequency, u32 flags, float minDistance,
                               float maxDistance, int*) {
  if (!patch || !pos) return 0;
  const float dx = pos[0] - bSoundListenerPosition[0], dy = pos[1] - bSoundListenerPosition[1],
              dz = pos[2] - bSoundListenerPosition[2];
  // Compares squares to save the root. A sound out of range now is not entered at all, so it will
  // not be heard if the listener comes closer later.
  if (dx * dx + dy * dy + dz * dz > maxDistance * maxDistance) return 0;
  _TBSoundPatch3dInfo info;
  memset(&info, 0, sizeof info);
  memcpy(info.position, pos, sizeof info.position);
  info.minDistance = minDistance;
  info.maxDistance = maxDistance;
  info.flags = flags;
  info.volume = volume;
  info.frequency = frequency;
  info.type = 1;
  return bsPlaySoundPatch(patch, volume, 0, frequency, flags, &info, nullptr);
}

u32 bsPlayTrackingSoundPatch(_TBSoundPatch* patch, float* pos, int volume, int frequency, u32 flags,
                             TBSoundTrackingCallback callback, void* context, float minDistance, float maxDistance,
                             int*) {
  if (!patch || !pos) return 0;
  _TBSoundPatch3dInfo info;
  memset(&info, 0, sizeof info);
  memcpy(info.position, pos, sizeof info.position);
  // Without a callback bStartPatchPart passes this pointer on, not the copy, so pos has to stay
  // valid at least until the part has started in a later update.
  info.positionPtr = pos;
  info.minDistance = minDistance;
  info.maxDistance = maxDistance;
  info.flags = flags;
  info.volume = volume;
  info.frequency = frequency;
  info.type = 2;
  info.callback = callback;
  info.context = context;
  return bsPlaySoundPatch(patch, volume, 0, frequency, flags, &info, nullptr);
}

// --- stop, pause, status, setters ----------------------------------------------------------------------

int bsStopSoundPatch(u32 id) {
  // Counts table entries, not ids: a sequence with three live parts gives 4. An id of 0 matches
  // everything. Entries go straight to STOPPED, without an ending update.
  int stopped = 0;
  for (_TBSoundSequenceInstance& q : bPlayingSequences) {
    if (!Live(q.state) || (id && q.handle != id)) continue;
    q.state = BSPATCHSTATUS_STOPPED;
    --bNumPlayingSequences;
    ++stopped;
  }
  for (_TBSoundPartInstance& e : bPlayingParts) {
    if (!Live(e.state) || (id && e.handle != id)) continue;
    bStopPatchPart(&e);
    DropPart(e);
    ++stopped;
  }
  return stopped;
}

int bsStopAllSoundPatches() { return bsStopSoundPatch(0); }

int bsPauseSoundPatch(u32 id, int pause) {
  int changed = 0;
  for (_TBSoundSequenceInstance& q : bPlayingSequences) {
    if (id && q.handle != id) continue;
    if (pause && (q.state == BSPATCHSTATUS_PENDING || q.state == BSPATCHSTATUS_PLAYING)) {
      // Remembered so that an entry paused while pending still goes through its start when it
      // resumes. Pausing twice cannot overwrite it with PAUSED, as a paused entry no longer passes
      // the test above.
      q.prevState = q.state;
      q.state = BSPATCHSTATUS_PAUSED;
      ++changed;
    } else if (!pause && q.state == BSPATCHSTATUS_PAUSED) {
      q.state = q.prevState;
      ++changed;
    }
  }
  for (_TBSoundPartInstance& e : bPlayingParts) {
    if (id && e.handle != id) continue;
    if (pause && (e.state == BSPATCHSTATUS_PENDING || e.state == BSPATCHSTATUS_PLAYING)) {
      e.prevState = e.state;
      e.state = BSPATCHSTATUS_PAUSED;
      bPausePatchPart(&e);
      ++changed;
    } else if (!pause && e.state == BSPATCHSTATUS_PAUSED) {
      e.state = e.prevState;
      bUnpausePatchPart(&e);
      ++changed;
    }
  }
  return changed;
}

int bsPauseAllSoundPatches(int pause) { return bsPauseSoundPatch(0, pause); }

BSPATCHSTATUS bsGetSoundPatchIDStatus(u32 id) {
  for (const _TBSoundSequenceInstance& q : bPlayingSequences) {
    // The sequence's own entry decides for its id, and the parts it started are not looked at.
    // Pending and ending both read as playing.
    if (q.handle != id || id == 0) continue;
    if (q.state == BSPATCHSTATUS_STOPPED) return BSPATCHSTATUS_STOPPED;
    return q.state == BSPATCHSTATUS_PAUSED ? BSPATCHSTATUS_PAUSED : BSPATCHSTATUS_PLAYING;
  }
  int count = 0, paused = 0, stopped = 0;
  for (const _TBSoundPartInstance& e : bPlayingParts) {
    if (id == 0 || e.handle != id) continue;
    ++count;
    paused += e.state == BSPATCHSTATUS_PAUSED;
    stopped += e.state == BSPATCHSTATUS_STOPPED;
  }
  if (count == 0 || stopped == count) return BSPATCHSTATUS_STOPPED;
  if (paused == count) return BSPATCHSTATUS_PAUSED;
  return BSPATCHSTATUS_PLAYING;
}

namespace {

template <typename F>
int ForSoundingParts(u32 id, F f) {
  // Entries that are still pending are passed over, as the callers work on the channel, which
  // those do not have yet.
  const BSPATCHSTATUS s = bsGetSoundPatchIDStatus(id);
  if (s != BSPATCHSTATUS_PLAYING && s != BSPATCHSTATUS_PAUSED) return 0;
  int n = 0;
  for (_TBSoundPartInstance& e : bPlayingParts)
    if (e.handle == id && (e.state == BSPATCHSTATUS_PLAYING || e.state == BSPATCHSTATUS_PAUSED)) {
      f(e);
      ++n;
    }
  return n;
}

}  // namespace

int bsSetPatchRange(u32 id, float minDistance, float maxDistance) {
  return ForSoundingParts(id, [&](_TBSoundPartInstance& e) {
    bsSetChannelRange(e.channelID, minDistance, maxDistance);
    // Takes the channel's pan as the new base, to which bUpdatePatchPart adds the part's own pan.
    if (e.channelID >= 0 && e.channelID < noofSampleChannels) e.positionalPan = bSoundChannel[e.channelID].pan;
  });
}

int bsSetPatchPitchShift(u32 id, float minPitchShift, float maxPitchShift) {
  return ForSoundingParts(
      id, [&](_TBSoundPartInstance& e) { bsSetChannelPitchShift(e.channelID, minPitchShift, maxPitchShift); });
}

int bsSetPatchVolume(u32 id, int volume) {
  return ForSoundingParts(id, [&](_TBSoundPartInstance& e) {
    e.userVolume = volume;
    // Replaces the volume drawn at the start, random deviation included. The next update's
    // envelope and oscillator work from this value.
    if (e.part) e.initialVolume = (e.part->masterVolume * volume) >> 8;
    if (e.info3d.type == 2 && e.channelID >= 0 && e.channelID < noofSampleChannels)
      bSoundChannel[e.channelID].clientVolume = (u16)Clamp(volume, 0, 255);
  });
}

int bsSetPatchPitchShift(u32 id, float pitchShift) {
  // Unlike stop and pause, 0 does not mean every entry here. Pending entries are included because
  // the shift is only stored, to be read at the start and on each update; a sequence passes its
  // own on to the references it fires later.
  if (!id) return 0;
  int n = 0;
  for (_TBSoundPartInstance& e : bPlayingParts)
    if (e.handle == id && e.state >= BSPATCHSTATUS_PENDING && e.state <= BSPATCHSTATUS_PAUSED) {
      e.userPitchShift = pitchShift;
      ++n;
    }
  for (_TBSoundSequenceInstance& q : bPlayingSequences)
    if (q.handle == id && q.state >= BSPATCHSTATUS_PENDING && q.state <= BSPATCHSTATUS_PAUSED) {
      q.userPitchShift = pitchShift;
      ++n;
    }
  return n;
}

// --- the engine ------------------------------------------------------------------------------------------

void bInitPartInstance(_TBSoundPartInstance* e, _TBSoundPart* part) {
  e->initialVolume = (part->masterVolume * e->userVolume) >> 8;
  // All the bits of 0x7E start on, and one goes off only when the part's flags hold it and the
  // random number does too. With part flags 0x06 and a draw holding only 0x02 of them, the result
  // is 0x7C. bEvaluateSoundEnvelope reads these bits to decide which envelopes and oscillators run
  // for this play.
  e->flags = 0x7E ^ (part->flags & rand() & 0x7E);
  if (part->varyVolume > 0)
    e->initialVolume = Clamp(e->initialVolume + Deviation(part->varyVolume, part->varyVolumeFlags), 0, 255);
  // The master pitch is in tenths, so 25 is a shift of 2.5.
  float f = bSoundPatchShiftPitch((float)part->baseFrequency, (float)part->masterPitch * 0.1f);
  if (part->varyPitch > 0) {
    const int p = part->varyPitch;
    float s;
    if (part->flags & 0x1) {
      // Whole steps only: a variation of 35 draws 0, 1, 2 or 3. The other branch draws in fine
      // steps from 0 to just under 3.5.
      s = (float)(rand() % (p / 10 + 1));
    } else {
      const int a = rand() % p;
      s = ((float)a + (float)(rand() % 100) * 0.01f) * 0.1f;
    }
    const u8 sign = part->varyPitchFlags;
    if (sign == 2 || (sign == 0 && !(rand() & 1))) s = -s;
    f = bSoundPatchShiftPitch(f, s);
  }
  // A pitch shifted past what a frequency word holds is held at its top (a file's base frequency and
  // pitch are any numbers).
  e->initialFrequency = WholeU32(f);
  e->initialPan = part->masterPan;
  if (part->varyPan > 0) e->initialPan = Clamp(e->initialPan + Deviation(part->varyPan, part->varyPanFlags), -255, 255);
}

int bEvaluateSoundEnvelope(_TBSoundPartInstance* e, float ms, int type) {
  const _TBSoundPart* part = e->part;
  const _TBSoundEnvelope* env = type == 0 ? part->envelopeVolume.get()
                                : type == 1 ? part->envelopePitch.get()
                                            : part->envelopePan.get();
  const int envBit = type == 0 ? BSPARTFLAG_VOLUMEENVELOPE : type == 1 ? BSPARTFLAG_PITCHENVELOPE : BSPARTFLAG_PANENVELOPE;
  // Each oscillator's bit is the one directly above its envelope's.
  const int lfoBit = envBit << 1;
  // The envelope follows relativeTime, which speeds up with the pitch, while the oscillator below
  // gets the real milliseconds.
  const float x = std::min(e->relativeTime, 1.0f);
  float ev = 0.0f, ov = 0.0f;
  // Needs both the envelope's own flag and the bit drawn for this play. If either is missing, or x
  // is outside the nodes, the start value goes through unchanged.
  const bool hasEnv = env && (env->flags & 0x1000) && (e->flags & envBit) && EnvelopeValue(env, x, &ev);
  const bool hasLfo = env && (env->flags & 0x800) && (e->flags & lfoBit) && OscillatorValue(env, ms, &ov);
  switch (type) {
    case 0: {
      float v = (float)e->initialVolume;
      // The envelope scales the volume with 255 as full, so 200 at a level of 127.5 gives 100; the
      // oscillator is then added as a share of 255.
      if (hasEnv) v = v * ev / 255.0f;
      if (hasLfo) v += ov * 255.0f;
      return WholeInt(v);
    }
    case 1: {
      float f = (float)e->initialFrequency;
      if (env) {
        // Levels are multiplied by the part's pitch range to get a shift: 0.5 with a range of 12
        // is 6 up. The two ratios multiply, so their shifts add.
        if (hasEnv) f *= PitchRatio(ev * (float)part->pitchRange);
        if (hasLfo) f *= PitchRatio(ov * (float)part->pitchRange);
      }
      return WholeInt(f);
    }
    default: {
      float p = (float)e->initialPan;
      if (hasEnv) p += ev;
      if (hasLfo) p += ov * 255.0f;
      return WholeInt(p);
    }
  }
}

int bAllowPatchPlay(_TBSoundPartInstance* entry) {
  // The rule is that of the patch about to start; the modes of those already sounding are not
  // consulted. Besides answering, the exclusive modes stop the rivals they find.
  const int mode = entry->patch->polyMode;
  for (_TBSoundPartInstance& o : bPlayingParts) {
    if (&o == entry || !Sounding(o.state) || !o.patch) continue;
    switch (mode) {
      case SOUNDPATCHPOLYMODE_IGNORE:
        if (o.patch == entry->patch && o.part == entry->part) return 0;
        break;
      case SOUNDPATCHPOLYMODE_EXCLUSIVE:
        if (o.patch != entry->patch || o.part != entry->part) break;
        // The plays of one sequence share its id: stopping that id would stop the sequence and the
        // entry being started with it, so an earlier play under the same id is stopped alone.
        if (o.handle == entry->handle) {
          bStopPatchPart(&o);
          DropPart(o);
        } else {
          bsStopSoundPatch(o.handle);
        }
        break;
      case SOUNDPATCHPOLYMODE_GROUPIGNORE:
        // Parts under the same id are skipped, or the first part of a patch to start would keep
        // out its others.
        if (o.handle != entry->handle && o.patch->resInfo.groupId == entry->patch->resInfo.groupId) return 0;
        break;
      case SOUNDPATCHPOLYMODE_GROUPEXCLUSIVE:
        if (o.handle != entry->handle && o.patch->resInfo.groupId == entry->patch->resInfo.groupId)
          bsStopSoundPatch(o.handle);
        break;
      default:
        return 1;
    }
  }
  return 1;
}

int bFindChannelToCull(_TBSoundPartInstance* entry) {
  _TBSoundPartInstance* victim = nullptr;
  for (_TBSoundPartInstance& o : bPlayingParts) {
    if (&o == entry || !Sounding(o.state) || !o.patch || o.patch->priority > entry->patch->priority) continue;
    // An entry paused before it started counts as sounding but has no channel to give.
    if (o.channelID < 0) continue;
    // The lowest priority first and, among those, the one that has played longest (table order
    // among equals).
    if (!victim || o.patch->priority < victim->patch->priority ||
        (o.patch->priority == victim->patch->priority && o.elapsedTimeReal > victim->elapsedTimeReal))
      victim = &o;
  }
  if (!victim) return 0;
  // Read before bStopPatchPart, which sets the victim's channelID to -1.
  const int channel = victim->channelID;
  bStopPatchPart(victim);
  DropPart(*victim);
  // With this set, the next bStartPatchPart plays on exactly this channel instead of asking for a
  // free one.
  entry->channelID = channel;
  return 1;
}

int bInitPatchPart(_TBSoundPartInstance* e) {
  e->sample = e->part ? e->part->samplePtr.get() : nullptr;
  return e->sample ? 1 : 0;
}

int bStartPatchPart(_TBSoundPartInstance* e) {
  const u32 frequency = WholeU32(bSoundPatchShiftPitch((float)e->curFrequency, e->userPitchShift));
  // Kept because the next update uses it to work out how far the sample has moved on.
  e->lastFrequency = frequency;
  _TBSoundPatch3dInfo& i = e->info3d;
  const bool own = e->channelID >= 0;
  int ch = -1;
  switch (i.type) {
    case 0:
      ch = own ? bsPlaySampleOnChannel(e->channelID, e->sample, (int)e->curVolume, e->curPan, (int)frequency,
                                       (u32)e->userFlags)
               : bsPlaySample(e->sample, (int)e->curVolume, e->curPan, (int)frequency, (u32)e->userFlags);
      break;
    case 1: {
      const int volume = (i.volume * (int)e->curVolume) >> 8;
      ch = own ? bsPlayPositionalSampleOnChannel(e->channelID, e->sample, i.position, volume, (int)frequency, i.flags,
                                                 i.minDistance, i.maxDistance)
               : bsPlayPositionalSample(e->sample, i.position, volume, (int)frequency, i.flags, i.minDistance,
                                        i.maxDistance);
      break;
    }
    case 2: {
      // With a callback the channel gets the entry's own copy of the position, otherwise the
      // caller's pointer.
      float* pos = i.callback ? i.position : i.positionPtr;
      ch = own ? bsPlayTrackingSampleOnChannel(e->channelID, e->sample, pos, i.volume, (int)frequency, i.flags,
                                               i.callback, i.context, i.minDistance, i.maxDistance)
               : bsPlayTrackingSample(e->sample, pos, i.volume, (int)frequency, i.flags, i.callback, i.context,
                                      i.minDistance, i.maxDistance);
      break;
    }
    default:
      ch = -1;
      break;
  }
  // Stored even when negative, because bUpdateSoundPatches tells -2 from other failures before it
  // looks for a victim.
  e->channelID = ch;
  if (ch < 0) return 0;
  if (i.type == 1 || i.type == 2) bsSetChannelPitchShift(ch, i.minPitchShift, i.maxPitchShift);
  e->positionalPan = bSoundChannel[ch].pan;
  bSoundChannel[ch].flags |= BSCHFLAG_PATCHPART;
  return 1;
}

int bUpdatePatchPart(_TBSoundPartInstance* e) {
  if (!e || e->channelID < 0 || e->channelID >= noofSampleChannels) return 1;
  const int ch = e->channelID;
  _TBSoundChannelInfo& c = bSoundChannel[ch];
  const u32 frequency = WholeU32(bSoundPatchShiftPitch((float)e->curFrequency, e->userPitchShift));
  e->lastFrequency = frequency;
  switch (e->info3d.type) {
    case 0:
      bsSetChannelVolume(ch, e->userVolume * (int)e->curVolume / 255);
      bsSetChannelFrequency(ch, (int)frequency);
      bsSetChannelPan(ch, Clamp(e->curPan + e->userPan, -255, 255));
      break;
    case 1:
      // The product of three values is brought back by 16 bits: a client volume of 200, a factor
      // of 256 and a current volume of 128 give 100.
      c.volume = (u16)Clamp((int)(((u32)c.clientVolume * c.positionalFactor * e->curVolume) >> 16), 0, 255);
      bsSetChannelFrequency(ch, (int)frequency);
      // The part's pan goes on the positional pan of the start, not on last update's sum.
      bsSetChannelPan(ch, Clamp(e->positionalPan + e->curPan, -255, 255));
      break;
    case 2:
      c.volume = (u16)Clamp((int)((c.volume * e->curVolume) >> 8), 0, 255);
      bsSetChannelFrequency(ch, (int)frequency);
      bsSetChannelPan(ch, Clamp(c.pan + e->curPan, -255, 255));
      break;
    default:
      break;
  }
  return 1;
}

int bStopPatchPart(_TBSoundPartInstance* e) {
  // Returns early without a channel, so a second stop does nothing. This matters because the
  // channel may belong to another part by then.
  if (!e || e->channelID < 0 || e->channelID >= noofSampleChannels) return 1;
  bsStopChannel(e->channelID);
  bSoundChannel[e->channelID].flags &= ~(u32)BSCHFLAG_PATCHPART;
  e->channelID = -1;
  return 1;
}

int bPausePatchPart(_TBSoundPartInstance* e) {
  // A pending entry has no channel; for it the pause is only the state its caller has set.
  if (e && e->channelID >= 0) bsPauseChannel(e->channelID, 1);
  return 1;
}

int bUnpausePatchPart(_TBSoundPartInstance* e) {
  if (e && e->channelID >= 0) bsPauseChannel(e->channelID, 0);
  return 1;
}

int bUpdateSoundPatches(unsigned int milliseconds) {
  const float now = (float)milliseconds;
  // Sequences go first so that the parts they queue start in this same update and raise their
  // track's refCount. The other way round, the next update would find a reference fired and no
  // part counted, and would end the segment early.
  for (_TBSoundSequenceInstance& q : bPlayingSequences)
    if (q.state != BSPATCHSTATUS_STOPPED) UpdateSequence(q, now);
  int updated = 0;
  for (_TBSoundPartInstance& e : bPlayingParts) {
    switch (e.state) {
      case BSPATCHSTATUS_PENDING: {
        bInitPartInstance(&e, e.part);
        if (e.refCount) ++*e.refCount;
        e.curVolume = (u32)Clamp(e.initialVolume, 0, 255);
        e.curFrequency = e.initialFrequency;
        e.curPan = e.initialPan;
        e.channelID = -1;
        e.startTime = e.lastUpdateTime = now;
        e.elapsedTimeReal = e.elapsedTimeVirtual = e.relativeTime = 0.0f;
        e.lastFrequency = e.initialFrequency;
        [[fallthrough]];
      }
      case BSPATCHSTATUS_PLAYING: {
        const float dt = now - e.lastUpdateTime;
        e.elapsedTimeReal += dt;
        e.lastUpdateTime = now;
        // A base frequency of 0 would divide by zero below, so 1 stands in for it.
        const float base = e.part->baseFrequency ? (float)e.part->baseFrequency : 1.0f;
        // Time as the sample sees it: 16 ms at 44100 with a base of 22050 counts as 32, so a part
        // of 1000 ms ends after 500.
        e.elapsedTimeVirtual += dt * (float)e.lastFrequency / base;
        // A part without a duration is at its end from the start. If it does not loop it still
        // starts, as the pending state is exempt below, and ends on the next update.
        e.relativeTime = e.part->baseDurationMS > 0.0f ? e.elapsedTimeVirtual / e.part->baseDurationMS : 1.0f;
        if (e.relativeTime >= 1.0f) {
          if (e.sample && (e.sample->playbackFlags & BSPLAYFLAG_LOOPING)) {
            // A loop sets the clocks back so that envelopes and oscillators run again from their
            // beginning; the channel itself is left alone.
            e.startTime = e.lastUpdateTime = now;
            e.elapsedTimeReal = e.elapsedTimeVirtual = e.relativeTime = 0.0f;
          } else if (e.state != BSPATCHSTATUS_PENDING) {
            e.relativeTime = 1.0f;
            e.state = BSPATCHSTATUS_ENDING;
            break;
          }
        }
        // Worked out before the start below, so the channel begins with the modulated values
        // rather than the plain ones.
        e.curVolume = (u32)Clamp(bEvaluateSoundEnvelope(&e, e.elapsedTimeReal, 0), 0, 255);
        e.curFrequency = (u32)Clamp(bEvaluateSoundEnvelope(&e, e.elapsedTimeReal, 1), 100, 100000);
        e.curPan = Clamp(bEvaluateSoundEnvelope(&e, e.elapsedTimeReal, 2), -255, 255);
        if (e.state == BSPATCHSTATUS_PENDING) {
          bool started = false;
          const bool allowed = bAllowPatchPlay(&e) != 0;
          // An entry the rule has stopped meanwhile is dropped and counted already: it never starts.
          if (e.state != BSPATCHSTATUS_PENDING || !e.part) break;
          if (allowed) {
            started = bStartPatchPart(&e) != 0;
            // One retry, on the channel taken from a victim. A result of -2 is not retried, so no
            // other sound is cut off for it.
            if (!started && e.channelID != -2 && bFindChannelToCull(&e)) started = bStartPatchPart(&e) != 0;
          }
          if (!started) {
            if (e.channelID >= 0) bStopPatchPart(&e);
            e.channelID = -1;
            DropPart(e);
            break;
          }
        }
        bUpdatePatchPart(&e);
        e.state = BSPATCHSTATUS_PLAYING;
        ++updated;
        break;
      }
      case BSPATCHSTATUS_PAUSED:
        // Time spent paused is not added to the part's clocks.
        e.lastUpdateTime = now;
        break;
      case BSPATCHSTATUS_ENDING:
        bStopPatchPart(&e);
        DropPart(e);
        break;
      default:
        break;
    }
  }
  return updated;
}

void bSoundPatchesForgetSample(const _TBSample* sample) {
  // Call this before the sample's memory goes. Clearing the pointer in the registered patches
  // makes bInitPatchPart turn later plays of those parts down.
  if (!sample) return;
  for (_TBSoundPartInstance& e : bPlayingParts)
    if (e.state != BSPATCHSTATUS_STOPPED && e.sample == sample) {
      bStopPatchPart(&e);
      DropPart(e);
    }
  for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, nullptr); r;
       r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, r)) {
    _TBSoundPatch* p = (_TBSoundPatch*)r;
    // A sequence's list holds tracks, not parts, so there are no sample pointers in it.
    if (p->isSequence) continue;
    for (s32 k = 0; k < p->numParts; ++k)
      if (p->parts.get()[k].samplePtr.get() == sample) p->parts.get()[k].samplePtr = nullptr;
  }
}

void bSoundPatchesForgetRange(const void* from, const void* to) {
  const u8* lo = (const u8*)from;
  const u8* hi = (const u8*)to;
  // The end is excluded, so the range fits a bank's start and its start plus size, as
  // FreeBankIfDone passes them before it frees the memory.
  auto inside = [&](const void* p) { return (const u8*)p >= lo && (const u8*)p < hi; };
  // Stopping by id also ends the parts a sequence has started, even those whose patch lies outside
  // the range.
  for (_TBSoundSequenceInstance& q : bPlayingSequences)
    if (q.state != BSPATCHSTATUS_STOPPED && inside(q.sequence)) bsStopSoundPatch(q.handle);
  for (_TBSoundPartInstance& e : bPlayingParts)
    if (e.state != BSPATCHSTATUS_STOPPED && inside(e.patch)) bsStopSoundPatch(e.handle);
  for (_TBResourceInfo* r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, nullptr); r;
       r = bkWalkResourceList(EBRESTYPE_SOUNDPATCH, r)) {
    _TBSoundPatch* p = (_TBSoundPatch*)r;
    // Sequences inside the range are going away themselves. Those outside it may refer to patches
    // in it, and a reference cleared here is skipped by FireReferences.
    if (!p->isSequence || inside(p)) continue;
    for (s32 t = 0; t < p->numParts; ++t) {
      _TBSoundTrack* track = &p->tracks.get()[t];
      for (s32 g = 0; g < track->numSegments; ++g) {
        _TBSoundSegment* seg = &track->segments.get()[g];
        _TBSoundPatchRef* ref = seg->data.get();
        // The records differ in length with their number of references, so they can only be walked
        // with next() and not by index.
        for (s32 k = 0; k < seg->numPatchRefs; ++k, ref = ref->next())
          for (s16 c = 0; c < ref->numRefs; ++c)
            if (inside(ref->refs()[c].get())) ref->refs()[c] = nullptr;
      }
    }
  }
}

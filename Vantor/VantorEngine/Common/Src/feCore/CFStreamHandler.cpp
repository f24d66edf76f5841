// The stream handler (see CFStreamHandler.h): stream packages, queueing, stopping, groups, the
// per-frame update and the back-end's notifications.
#include "feCore/CFStreamHandler.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSystem.h"

// Plays streamed audio in groups. PlayStream only reserves a slot and queues it; fUpdate starts it
// once a channel is free and its play mode allows. A group has up to two active slots,
// streamPlaying and nextStream, so that streams can overlap in a crossfade or be sought ahead.
// fStopStream fades a slot out, frees it or, on hold, queues it again, which lets a pushed group
// level set streams aside until the pop. Back-end notifications reach the slots through
// CorvidStreamCallback. Until fInitialise has allocated the slots, PlayStream returns null.
CFStreamHandler* feStreamHandler = nullptr;

namespace {

const unsigned short kAlloc = 0x200D;
bool stopGuard = false;  // set while the back-end stops a stream (its notification may come back)

// The head is itself a node of the ring, so an empty list is a head that points at itself and no
// link is ever null.
template <typename T>
void SelfLink(T* head) {
  head->prev = head->next = head;
}

// New items go to the tail, which keeps the streams in the order they were queued;
// GetFirstQueuedStream depends on that.
template <typename T>
void Append(T* head, T* item) {
  item->prev = head->prev;
  item->next = head;
  head->prev->next = item;
  head->prev = item;
}

template <typename T>
void Unlink(T* item) {
  item->prev->next = item->next;
  item->next->prev = item->prev;
  item->prev = item->next = item;
}

// Moves value by at most step and stops exactly at the target: from 0.9 towards 1 with a step of
// 0.2 the result is 1.
float Toward(float value, float target, float step) {
  if (value < target) return value + step > target ? target : value + step;
  if (value > target) return value - step < target ? target : value - step;
  return value;
}

// The result is held between 1 and 4, because the per-slot volume and pan arrays are walked with
// it. A slot without a stream counts as 1.
int SubStreams(const _TFStreamHandle* slot) {
  const int n = slot->audioStream ? slot->audioStream->noofStreams : 1;
  return n < 1 ? 1 : n > 4 ? 4 : n;
}

}  // namespace

CFStreamHandler::CFStreamHandler() : streamHandles(nullptr), noofStreamHandles(0), fStreamsPlaying(0) {
  activeStreams[0] = activeStreams[1] = nullptr;
  for (int i = 0; i < FSTREAM_MAXPACKAGES; ++i) {
    streamPackages[i] = nullptr;
    streamPackageCRCs[i] = 0;
  }
  memset(&streams, 0, sizeof streams);
  memset(&streamGroups, 0, sizeof streamGroups);
  memset(&emitters, 0, sizeof emitters);
  // The heads are linked only after the memset calls above, which would wipe the links.
  SelfLink(&streams);
  SelfLink(&streamGroups);
  SelfLink(&emitters);
}

// Allocates the fixed pool of slots. A configured count below 1 is replaced by 16.
void CFStreamHandler::fInitialise() {
  noofStreamHandles = feGetVarInt("maxstreams", "maxs", 16);
  if (noofStreamHandles < 1) noofStreamHandles = 16;
  streamHandles = (_TFStreamHandle*)bkHeapAlloc((unsigned)(noofStreamHandles * (int)sizeof(_TFStreamHandle)), "File",
                                                0, kAlloc);
  if (!streamHandles) {
    bkPrintf("CFStreamHandler: no memory for %d stream slots\n", noofStreamHandles);
    // With a count of 0 the search in PlayStream finds no slot, so a failed allocation only means
    // that nothing can be played.
    noofStreamHandles = 0;
    return;
  }
  // A zeroed slot has inUse clear, which marks it as free.
  memset(streamHandles, 0, (size_t)noofStreamHandles * sizeof(_TFStreamHandle));
}

// The order matters: stopping a stream reads its group, and removing an emitter reads its slot, so
// streams go first, then emitters, then groups and the slot array. The packages that hold the
// stream resources are closed last.
CFStreamHandler::~CFStreamHandler() {
  while (streams.next != &streams) {
    _TFStreamHandle* s = streams.next;
    if (!fStopStream(s, 0.0f, false) || streams.next == s) {
      // A slot that will not stop (a nested stop) leaves the list all the same.
      Unlink(s);
      s->flags.inUse = 0;
    }
  }
  while (emitters.next != &emitters) RemoveStreamEmitter(emitters.next);
  while (streamGroups.next != &streamGroups) {
    _TFStreamGroup* g = streamGroups.next;
    Unlink(g);
    bkHeapFree(g);
  }
  bkHeapFree(streamHandles);
  streamHandles = nullptr;
  for (int i = 0; i < FSTREAM_MAXPACKAGES; ++i)
    if (streamPackages[i]) {
      bDeletePackageResources(streamPackages[i]->id, 1u << EBRESTYPE_AUDIOSTREAM);
      bkClosePackage(streamPackages[i]);
      streamPackages[i] = nullptr;
    }
}

// --- stream packages --------------------------------------------------------------------------------

int CFStreamHandler::LoadStreamPackage(const char* pakName) {
  if (!pakName) return 0;
  int slot = 0;
  while (slot < FSTREAM_MAXPACKAGES && streamPackages[slot]) ++slot;
  if (slot >= FSTREAM_MAXPACKAGES) return 0;
  _TBPackageIndex* p = bkOpenPackage(pakName);
  if (!p) {
    bkPrintf("CFStreamHandler::LoadStreamPackage: cannot open %s\n", pakName);
    return 0;
  }
  streamPackages[slot] = p;
  // RemoveStreamPackage hashes its name in the same way and compares it with this value. The names
  // are not checked for duplicates, so a package loaded twice takes two places.
  streamPackageCRCs[slot] = bkStringLwrCRC(pakName, 0);
  // The mask has only the audio stream bit set, so other resource types in the package are not
  // loaded.
  bLoadPackageResources(p, 1u << EBRESTYPE_AUDIOSTREAM, BRESOURCE_KEEPGROUP, 0);
  return 1;
}

int CFStreamHandler::RemoveStreamPackage(const char* pakName) {
  if (!pakName) return 0;
  const u32 crc = bkStringLwrCRC(pakName, 0);
  // Only the first match is closed; a package that was loaded twice needs two calls.
  for (int i = 0; i < FSTREAM_MAXPACKAGES; ++i)
    if (streamPackages[i] && streamPackageCRCs[i] == crc) {
      bDeletePackageResources(streamPackages[i]->id, 0xFFFFFFFFu);
      bkClosePackage(streamPackages[i]);
      streamPackages[i] = nullptr;
      streamPackageCRCs[i] = 0;
      return 1;
    }
  return 0;
}

// --- queueing and stopping --------------------------------------------------------------------------

_TFStreamHandle* CFStreamHandler::PlayStream(u32 streamCRC, u32 groupCRC, EFStreamPlayMode playMode, u32 streamFlags,
                                             float fadeTimeSeconds, float speed, TFStreamCallback callback,
                                             void* context, int startSamplePos) {
  // The group must have been created by PushStreamGroup beforehand; otherwise nothing is queued
  // and null is returned.
  _TFStreamGroup* group = FindGroup(groupCRC);
  if (!group) {
    bkPrintf("CFStreamHandler::PlayStream: no stream group 0x%08x\n", groupCRC);
    return nullptr;
  }
  // By default a new stream replaces what the group has on its current stack level; the keep flag
  // queues it behind those streams instead.
  if (!(streamFlags & FSTREAMFLAG_KEEPGROUP)) StopGroup(group->groupCRC, fadeTimeSeconds);
  _TBPackageID any;
  any.word = 0;
  _TBAudioStream* resource = (_TBAudioStream*)bkFindResourceByCRC(EBRESTYPE_AUDIOSTREAM, streamCRC, any, 0, 0);
  if (!resource) return nullptr;
  const bool fading = playMode == EFSTREAMPLAY_CROSSFADE || playMode == EFSTREAMPLAY_SIMPLEFADE;
  // Affects only the new stream. The outgoing ones have already been given the caller's fade time
  // by StopGroup.
  if (playMode == EFSTREAMPLAY_INSTANT) fadeTimeSeconds = 0.0f;
  _TFStreamHandle* slot = nullptr;
  for (int i = 0; i < noofStreamHandles && !slot; ++i)
    if (!streamHandles[i].flags.inUse) slot = &streamHandles[i];
  if (!slot) return nullptr;
  ++group->queueLength;
  // Clears whatever the slot's previous stream left behind. It must come before Append, because
  // the links lie in the slot too.
  memset(slot, 0, sizeof *slot);
  Append(&streams, slot);
  slot->group = group;
  slot->audioStream = resource;
  // Ties the stream to the level at which it was queued: after a further push it is passed over
  // until a pop returns to this level.
  slot->stackLevel = group->stackLevel;
  slot->callback = callback;
  slot->context = context;
  slot->playMode = playMode;
  // Nothing reaches the back-end yet; fUpdate looks for this status to find streams to start.
  slot->status = EFSTREAMSTATUS_QUEUED;
  // A fade over no time is no fade: the stream starts at full volume (from 0 it would never rise).
  slot->fadeVolume = fading && fadeTimeSeconds > 0.0f ? 0.0f : 1.0f;
  // The change in volume per second: a fade of 2 seconds gives 0.5.
  slot->fadeDelta = fadeTimeSeconds > 0.0f ? 1.0f / fadeTimeSeconds : 0.0f;
  slot->playbackSpeed = speed;
  slot->startSamplePos = startSamplePos;
  slot->timePlaying = 0.0f;
  slot->flags.inUse = 1;
  slot->flags.loopFlag = (streamFlags & FSTREAMFLAG_LOOP) ? 1 : 0;
  slot->flags.startPaused = (streamFlags & FSTREAMFLAG_STARTPAUSED) ? 1 : 0;
  slot->flags.mayCancelSeek = (streamFlags & FSTREAMFLAG_MAYCANCELSEEK) ? 1 : 0;
  slot->flags.resumePlayback = (streamFlags & FSTREAMFLAG_RESUME) ? 1 : 0;
  slot->flags.applyReverb = (streamFlags & FSTREAMFLAG_REVERB) ? 1 : 0;
  // SubStreams reads the resource, so audioStream must be set by now. Sub-streams that the
  // resource does not have stay at 0.
  for (int i = 0; i < SubStreams(slot); ++i) {
    slot->volume[i] = slot->targetVolume[i] = 1.0f;
    slot->pan[i] = slot->targetPan[i] = 0.0f;
  }
  return slot;
}

int CFStreamHandler::StopStream(_TFStreamHandle* stream, float fadeTimeSeconds) {
  return fStopStream(stream, fadeTimeSeconds, false);
}

// Stops a slot, at once or through a fade. A result of 1 may mean that a fade-out has only begun
// and the slot is still in use; 0 means that nothing was done. With hold, the slot returns to the
// queue instead of being freed.
int CFStreamHandler::fStopStream(_TFStreamHandle* slot, float fadeTimeSeconds, bool hold) {
  // The guard rejects nested calls: stopping a stream may make the back-end report it as finished,
  // and CorvidStreamCallback would then stop the same slot a second time.
  if (stopGuard || !slot || !slot->flags.inUse) return 0;
  _TFStreamGroup* g = slot->group;
  auto backEndStop = [&] {
    stopGuard = true;
    bsStopAudioStream(slot->audioStream);
    stopGuard = false;
    fUnsetStreamData(slot);
    // Balances the increment made in fUpdate when the stream was started, so this runs only for
    // slots that reached the back-end.
    --fStreamsPlaying;
  };
  switch (slot->status) {
    case EFSTREAMSTATUS_NONE:
    case EFSTREAMSTATUS_QUEUED:
      // A queued slot was not handed to the back-end, so there is nothing to stop or to subtract
      // from the playing count.
      slot->flags.holdFlag = hold;
      break;
    case EFSTREAMSTATUS_SEEKING:
    case EFSTREAMSTATUS_PAUSED:
      backEndStop();
      slot->status = EFSTREAMSTATUS_NONE;
      slot->flags.holdFlag = hold;
      break;
    case EFSTREAMSTATUS_FADINGIN:
    case EFSTREAMSTATUS_PLAYING:
      if (fadeTimeSeconds > 0.0f) {
        // The rest happens in fUpdate, which lowers fadeVolume from its present level and calls
        // back with no fade time once it drops below 0. The hold flag is stored so that it is
        // known by then.
        slot->status = EFSTREAMSTATUS_FADINGOUT;
        slot->flags.holdFlag = hold;
        slot->fadeDelta = 1.0f / fadeTimeSeconds;
        return 1;
      }
      backEndStop();
      slot->status = EFSTREAMSTATUS_NONE;
      slot->flags.holdFlag = hold;
      break;
    case EFSTREAMSTATUS_FADINGOUT:
      if (fadeTimeSeconds > 0.0f) {
        slot->flags.holdFlag = 0;
        slot->fadeDelta = 1.0f / fadeTimeSeconds;
        return 1;
      }
      backEndStop();
      slot->status = EFSTREAMSTATUS_NONE;
      slot->flags.holdFlag = hold;
      break;
  }
  // The playing stream is ending while its successor waits, already sought and paused, so the
  // successor is released now instead of going through the queue.
  if (g && g->streamPlaying == slot && g->nextStream && g->nextStream->status == EFSTREAMSTATUS_PAUSED) {
    _TFStreamHandle* next = g->nextStream;
    if (slot->flags.startPaused) {
      PauseStreamGroup(g->groupName);
      slot->flags.startPaused = 0;
    } else {
      bsClearAudioStreamFlags(next->audioStream, BSTREAMFLAG_PAUSED);
      next->status = EFSTREAMSTATUS_FADINGIN;
    }
    // CorvidStreamCallback did not pass on the end of the seek while this stream was waiting
    // behind another, so its owner is told here.
    if (next->callback) next->callback(next, BAUDIOSTREAM_PRESEEK_FINISHED, nullptr, next->context);
  }
  // A held slot keeps its place in the list and its inUse flag. The queueLength is not raised
  // here: PushStreamGroup recounts it, and the fade-out in fUpdate adds the slot itself.
  if (slot->flags.holdFlag) {
    if (g && g->streamPlaying == slot) {
      g->streamPlaying = g->nextStream;
      g->nextStream = nullptr;
    } else if (g && g->nextStream == slot) {
      g->nextStream = nullptr;
    }
    slot->status = EFSTREAMSTATUS_QUEUED;
    return 1;
  }
  // The next stream moves up when the playing one ends. A slot that is neither of the two was
  // still waiting, so it comes off the queue count instead.
  if (g && g->streamPlaying == slot) {
    g->streamPlaying = g->nextStream;
    g->nextStream = nullptr;
  } else if (g && g->nextStream == slot) {
    g->nextStream = nullptr;
  } else if (g && g->queueLength > 0) {
    --g->queueLength;
  }
  Unlink(slot);
  // The slot is only marked free; its memory stays in the pool, and PlayStream may hand it to
  // another stream.
  slot->flags.inUse = 0;
  return 1;
}

// A negative subStream sets all four entries. With no fade time the value jumps, otherwise
// fUpdateStreamVolume moves it; in both cases the back-end hears of it only there.
int CFStreamHandler::SetStreamVolume(_TFStreamHandle* s, float volume, int subStream, float fadeTimeSeconds) {
  if (!s) return 0;
  for (int i = 0; i < 4; ++i) {
    if (subStream >= 0 && i != subStream) continue;
    s->targetVolume[i] = volume;
    if (fadeTimeSeconds > 0.0f) {
      // The rate does not depend on the distance: with a fade time of 1 second, going from 0 to
      // 0.5 takes only half a second.
      s->volumeDelta[i] = 1.0f / fadeTimeSeconds;
    } else {
      s->volume[i] = volume;
      s->volumeDelta[i] = 0.0f;
    }
  }
  return 1;
}

int CFStreamHandler::SetStreamPan(_TFStreamHandle* s, float pan, int subStream, float fadeTimeSeconds) {
  if (!s) return 0;
  for (int i = 0; i < 4; ++i) {
    if (subStream >= 0 && i != subStream) continue;
    s->targetPan[i] = pan;
    if (fadeTimeSeconds > 0.0f) {
      s->panDelta[i] = 1.0f / fadeTimeSeconds;
    } else {
      s->pan[i] = pan;
      s->panDelta[i] = 0.0f;
    }
  }
  return 1;
}

// Playing time in seconds at the slot's speed: 88200 samples at 44100 Hz and speed 2 last 1
// second. The checks keep the divisor above 0, and unusable input gives 0.
float CFStreamHandler::GetStreamLength(_TFStreamHandle* s) {
  if (!s || !s->audioStream || s->audioStream->originalFrequency <= 0 || s->playbackSpeed <= 0.0f) return 0.0f;
  return (float)s->audioStream->noofSamples / ((float)s->audioStream->originalFrequency * s->playbackSpeed);
}

// A looping stream keeps adding to timePlaying, so its result can fall below 0; fUpdate asks only
// for streams that do not loop.
float CFStreamHandler::GetStreamTimeLeft(_TFStreamHandle* s) { return GetStreamLength(s) - (s ? s->timePlaying : 0.0f); }

// Returns the longest waiting stream of the group's current level. Streams set aside on lower
// levels are passed over until the group is popped back to them.
_TFStreamHandle* CFStreamHandler::GetFirstQueuedStream(u32 groupCRC) {
  for (_TFStreamHandle* s = streams.next; s != &streams; s = s->next)
    if (s->status == EFSTREAMSTATUS_QUEUED && s->group && s->group->groupCRC == groupCRC &&
        s->stackLevel == s->group->stackLevel)
      return s;
  return nullptr;
}

// --- groups -----------------------------------------------------------------------------------------

_TFStreamGroup* CFStreamHandler::FindGroup(u32 groupCRC) {
  for (_TFStreamGroup* g = streamGroups.next; g != &streamGroups; g = g->next)
    if (g->groupCRC == groupCRC) return g;
  return nullptr;
}

int CFStreamHandler::StopGroup(u32 groupCRC, float fade) {
  _TFStreamGroup* g = FindGroup(groupCRC);
  if (!g) return 0;
  for (_TFStreamHandle* s = streams.next; s != &streams;) {
    // Taken first, because stopping may unlink the slot and point its links at itself, which would
    // leave the walk circling there.
    _TFStreamHandle* next = s->next;
    if (s->group == g && s->stackLevel == g->stackLevel) StopStream(s, fade);
    s = next;
  }
  // Lifts the pause as well, so that streams queued after this can start.
  g->pauseFlag = 0;
  return 1;
}

// For an existing group this opens a new level and puts the sounding streams on hold; otherwise it
// creates the group at level 1.
int CFStreamHandler::PushStreamGroup(const char* groupName, float fadeCurrentTime, int) {
  if (!groupName) return 0;
  const u32 crc = bkStringCRC(groupName, 0);
  if (_TFStreamGroup* g = FindGroup(crc)) {
    ++g->stackLevel;
    if (_TFStreamHandle* next = g->nextStream) {
      const bool wasPaused = next->status == EFSTREAMSTATUS_PAUSED;
      // The next stream is stopped first and so leaves the group; otherwise ending the playing one
      // could move it up or start it.
      fStopStream(next, 0.0f, true);
      // If the next stream was merely waiting, the playing one is still the current one and is
      // held. If the next one had already begun, the playing one was on its way out and is not
      // brought back.
      if (g->streamPlaying) fStopStream(g->streamPlaying, fadeCurrentTime, wasPaused);
    } else if (g->streamPlaying) {
      fStopStream(g->streamPlaying, fadeCurrentTime, true);
    }
    // The count covers only the current level, so streams waiting on lower levels must not be
    // included.
    g->queueLength = 0;
    for (_TFStreamHandle* s = streams.next; s != &streams; s = s->next)
      if (s->group == g && s->status == EFSTREAMSTATUS_QUEUED && s->stackLevel == g->stackLevel) ++g->queueLength;
    return 1;
  }
  _TFStreamGroup* g = (_TFStreamGroup*)bkHeapAlloc(sizeof(_TFStreamGroup), "File", 0, kAlloc);
  if (!g) return 0;
  memset(g, 0, sizeof *g);
  // The memory was zeroed and the last byte is not written, so the name always ends in a null.
  strncpy(g->groupName, groupName, sizeof g->groupName - 1);
  g->groupCRC = crc;
  g->stackLevel = 1;
  g->volume = 127;
  Append(&streamGroups, g);
  return 1;
}

// Stops the current level and returns to the one below. When no level is left, the group itself is
// freed.
int CFStreamHandler::PopStreamGroup(u32 groupCRC, float fadeCurrentTime) {
  _TFStreamGroup* g = FindGroup(groupCRC);
  if (!g) return 0;
  StopGroup(groupCRC, fadeCurrentTime);
  --g->stackLevel;
  // A stream that is still fading out moves down with the group, so that it belongs to the level
  // that is now current and StopGroup can reach it.
  if (g->streamPlaying && g->streamPlaying->stackLevel > g->stackLevel) g->streamPlaying->stackLevel = g->stackLevel;
  if (g->nextStream && g->nextStream->stackLevel > g->stackLevel) g->nextStream->stackLevel = g->stackLevel;
  if (g->stackLevel > 0) {
    g->queueLength = 0;
    for (_TFStreamHandle* s = streams.next; s != &streams; s = s->next)
      if (s->group == g && s->stackLevel == g->stackLevel) {
        // The streams of the uncovered level are ordinary ones again; those that are waiting are
        // counted so that fUpdate starts them.
        s->flags.holdFlag = 0;
        if (s->status == EFSTREAMSTATUS_QUEUED) ++g->queueLength;
      }
    return 1;
  }
  // The last level: whatever of the group still sounds (fading out) ends now, since nothing may
  // refer to the group once it is freed.
  for (_TFStreamHandle* s = streams.next; s != &streams;) {
    _TFStreamHandle* next = s->next;
    if (s->group == g) {
      s->flags.holdFlag = 0;
      if (!fStopStream(s, 0.0f, false)) {
        Unlink(s);
        s->flags.inUse = 0;
      }
      s->group = nullptr;
    }
    s = next;
  }
  // Emitters must forget the slots just freed, because PlayStream may give them to other streams.
  for (_TFStreamEmitter* e = emitters.next; e != &emitters; e = e->next)
    if (e->groupCRC == groupCRC && e->streamHandle && !e->streamHandle->flags.inUse) e->streamHandle = nullptr;
  Unlink(g);
  bkHeapFree(g);
  return 1;
}

// Pauses the group's active streams and keeps fUpdate from advancing it. Returns 0 when the group
// is unknown or already paused.
int CFStreamHandler::PauseStreamGroup(const char* groupName) {
  if (!groupName) return 0;
  _TFStreamGroup* g = FindGroup(bkStringCRC(groupName, 0));
  if (!g || g->pauseFlag) return 0;
  g->pauseFlag = 1;
  if (_TFStreamHandle* next = g->nextStream) {
    // A stream that has been sought but is waiting is not kept on its channel: it is stopped and
    // goes back to being queued.
    if (next->status == EFSTREAMSTATUS_PAUSED)
      fStopStream(next, 0.0f, true);
    else
      bsSetAudioStreamFlags(next->audioStream, BSTREAMFLAG_PAUSED);
  }
  // A seeking stream needs no pause flag here: when its seek ends, CorvidStreamCallback sees the
  // group's pauseFlag and does not clear the back-end's own.
  if (g->streamPlaying && g->streamPlaying->status != EFSTREAMSTATUS_SEEKING)
    bsSetAudioStreamFlags(g->streamPlaying->audioStream, BSTREAMFLAG_PAUSED);
  return 1;
}

int CFStreamHandler::UnpauseStreamGroup(const char* groupName) {
  if (!groupName) return 0;
  const u32 crc = bkStringCRC(groupName, 0);
  for (_TFStreamGroup* g = streamGroups.next; g != &streamGroups; g = g->next) {
    if (g->groupCRC != crc) continue;
    // Returns 0 if the group was not paused. A name that matches no group falls through the loop
    // and gives 1.
    if (!g->pauseFlag) return 0;
    g->pauseFlag = 0;
    if (g->nextStream) bsClearAudioStreamFlags(g->nextStream->audioStream, BSTREAMFLAG_PAUSED);
    if (g->streamPlaying) bsClearAudioStreamFlags(g->streamPlaying->audioStream, BSTREAMFLAG_PAUSED);
  }
  return 1;
}

void CFStreamHandler::SetStreamGroupStaticData(const char* groupName, void* staticData) {
  if (!groupName) return;
  // The pointer reaches the back-end when a stream of the group starts, so streams that are
  // already playing are not changed by this call.
  if (_TFStreamGroup* g = FindGroup(bkStringCRC(groupName, 0))) g->staticData = staticData;
}

int CFStreamHandler::SetGroupVolume(u32 groupCRC, int groupVolume) {
  _TFStreamGroup* g = FindGroup(groupCRC);
  if (!g) return 0;
  // Stored as given, without limits; streams that are being updated pick it up on the next
  // fUpdate.
  g->volume = groupVolume;
  return 1;
}

// --- the update -------------------------------------------------------------------------------------

int CFStreamHandler::fAvailableChannels() {
  // At most two streams are to play at once, and one of those places is kept free while packages
  // load. One stream playing during a load therefore leaves 0.
  const int free = 2 - fStreamsPlaying;
  if (free < 1) return free;
  return free - ((fePackageHandler && fePackageHandler->IsLoading()) ? 1 : 0);
}

// Finds a stream whose channel may be taken: it must allow this and must still be seeking or
// waiting, so an audible stream is not chosen.
_TFStreamHandle* CFStreamHandler::fGetPotentiallyAvailableChannel() {
  for (_TFStreamHandle* s = streams.next; s != &streams; s = s->next)
    if (s->flags.mayCancelSeek && (s->status == EFSTREAMSTATUS_SEEKING || s->status == EFSTREAMSTATUS_PAUSED)) return s;
  return nullptr;
}

void CFStreamHandler::fSetStreamData(_TFStreamHandle* slot) {
  if (slot && slot->audioStream && slot->group) bsSetAudioStreamData(slot->audioStream, slot->group->staticData);
}

void CFStreamHandler::fUnsetStreamData(_TFStreamHandle* slot) {
  if (slot && slot->audioStream && slot->group && slot->group->staticData) bsSetAudioStreamData(slot->audioStream, nullptr);
}

void CFStreamHandler::fUpdateStreamVolume(_TFStreamHandle* slot) {
  _TBAudioStream* a = slot->audioStream;
  if (!a || !slot->group) return;
  const float dt = CFSystem::deltaTDebugSeconds;
  const float groupVolume = (float)slot->group->volume;
  if (a->noofStreams > 1) {
    for (int i = 0; i < SubStreams(slot); ++i) {
      slot->volume[i] = Toward(slot->volume[i], slot->targetVolume[i], slot->volumeDelta[i] * dt);
      slot->pan[i] = Toward(slot->pan[i], slot->targetPan[i], slot->panDelta[i] * dt);
      bsSetAudioStreamVolume(a, (u32)(int)(slot->fadeVolume * slot->volume[i] * groupVolume), (int)(slot->pan[i] * 255.0f),
                             i);
    }
  } else {
    slot->volume[0] = Toward(slot->volume[0], slot->targetVolume[0], slot->volumeDelta[0] * dt);
    // A resource with a single stream is sent with pan 0, so values from SetStreamPan have no
    // effect on it.
    bsSetAudioStreamVolume(a, (u32)(int)(slot->fadeVolume * slot->volume[0] * groupVolume), 0, -1);
  }
  float f = slot->playbackSpeed * (float)a->originalFrequency;
  // Time stretch scales the rate on top of the playback speed: 44100 Hz at speed 1.5 and a stretch
  // of 0.5 becomes 33075.
  if (feSystem && feSystem->enableTimeStretch) f *= feSystem->timeStretch;
  bsSetAudioStreamFrequency(a, (u32)(int)f);
}

// First advances the active streams of each group, then the emitters, and at last starts queued
// streams on the channels that are left.
void CFStreamHandler::fUpdate() {
  const float dt = CFSystem::deltaTDebugSeconds;
  for (_TFStreamGroup* g = streamGroups.next; g != &streamGroups; g = g->next) {
    // Nothing in a paused group moves on: playing time, fades and volumes all stay where they are.
    if (g->pauseFlag) continue;
    if (_TFStreamHandle* s = g->streamPlaying) {
      // Time is counted only while the back-end really plays the stream, so a delay before it
      // sounds does not shorten GetStreamTimeLeft.
      if (s->audioStream && s->audioStream->status == EBSOUNDSTREAMSTATUS_PLAYING) {
        s->timePlaying += dt;
        fUpdateStreamVolume(s);
      }
      switch (s->status) {
        case EFSTREAMSTATUS_FADINGIN:
          s->fadeVolume += dt * s->fadeDelta;
          if (s->fadeVolume >= 1.0f) {
            s->fadeVolume = 1.0f;
            s->status = EFSTREAMSTATUS_PLAYING;
          }
          break;
        case EFSTREAMSTATUS_FADINGOUT:
          s->fadeVolume -= dt * s->fadeDelta;
          if (s->fadeVolume < 0.0f) {
            if (s->flags.holdFlag) {
              // If the group was pushed during the fade, the stream belongs to a lower level and
              // is left out of the count; PopStreamGroup counts it again later.
              const bool sameLevel = s->stackLevel == g->stackLevel;
              fStopStream(s, 0.0f, true);
              if (sameLevel) ++g->queueLength;
            } else {
              fStopStream(s, 0.0f, false);
            }
          }
          break;
        case EFSTREAMSTATUS_PLAYING:
          if (!s->flags.loopFlag) {
            // The time needed for the fade plus one second of margin: a fadeDelta of 0.5 means a 2
            // second fade and a lead of 3. Without a fade it is 0.
            const float lead = s->fadeDelta > 0.0f ? 1.0f / s->fadeDelta + 1.0f : 0.0f;
            if (GetStreamTimeLeft(s) <= lead) {
              if (s->playMode == EFSTREAMPLAY_CROSSFADE || s->playMode == EFSTREAMPLAY_SIMPLEFADE) {
                s->status = EFSTREAMSTATUS_FADINGOUT;
              } else if (!g->nextStream) {
                _TFStreamHandle* q = GetFirstQueuedStream(g->groupCRC);
                // A queued crossfade can join a busy group only while the playing stream is fading
                // out, so that state is set here for a stream that does not fade by its own mode.
                if (q && q->playMode == EFSTREAMPLAY_CROSSFADE) s->status = EFSTREAMSTATUS_FADINGOUT;
              }
            }
          }
          break;
        default:
          break;
      }
    }
    // Read again from the group, because a stop above may have moved the next stream up and left
    // this place empty.
    if (_TFStreamHandle* s = g->nextStream) {
      s->timePlaying += dt;
      fUpdateStreamVolume(s);
      if (s->status == EFSTREAMSTATUS_FADINGIN) {
        s->fadeVolume += dt * s->fadeDelta;
        if (s->fadeVolume > 1.0f) {
          s->fadeVolume = 1.0f;
          s->status = EFSTREAMSTATUS_PLAYING;
        }
      } else if (s->status == EFSTREAMSTATUS_FADINGOUT) {
        s->fadeVolume -= dt * s->fadeDelta;
        if (s->fadeVolume < 0.0f) fStopStream(s, 0.0f, s->flags.holdFlag);
      }
    }
  }

  // Runs before the queue is served, so a stream that an emitter asks for now can start in this
  // same update.
  fUpdateEmitters();

  const int a = fAvailableChannels();
  _TFStreamHandle* c = nullptr;
  // With no free channel, a new stream can start only by taking the place of one that allows it;
  // if there is none, the queue waits.
  if (a == 0) {
    c = fGetPotentiallyAvailableChannel();
    if (!c) return;
  }
  for (_TFStreamGroup* g = streamGroups.next; g != &streamGroups;) {
    _TFStreamGroup* nextGroup = g->next;
    // Nothing is waiting on the current level, or both of the group's places are taken.
    if (g->queueLength == 0 || g->nextStream) {
      g = nextGroup;
      continue;
    }
    _TFStreamHandle* q = GetFirstQueuedStream(g->groupCRC);
    // A paused group may still seek ahead but start nothing else. A stream whose own seek may be
    // cancelled does not take a channel from another of its kind, or the two could keep displacing
    // each other.
    if (!q || (g->pauseFlag && q->playMode != EFSTREAMPLAY_PRESEEK) || (c && q->flags.mayCancelSeek)) {
      g = nextGroup;
      continue;
    }
    u32 playFlags = (q->flags.loopFlag ? 1u : 0u) | (q->flags.resumePlayback ? 0x02000000u : 0u) |
                    (q->flags.applyReverb ? 0x400u : 0u);
    bool start = false;
    u32 volume = 0;
    switch (q->playMode) {
      case EFSTREAMPLAY_CROSSFADE:
        // A crossfade starts at once in a silent group, or as the next stream beside one that is
        // fading out; otherwise it stays queued.
        if (!g->streamPlaying) {
          g->streamPlaying = q;
          start = true;
        } else if (g->streamPlaying->status == EFSTREAMSTATUS_FADINGOUT) {
          g->nextStream = q;
          start = true;
        }
        if (start) {
          q->status = EFSTREAMSTATUS_FADINGIN;
          volume = (u32)(int)(q->fadeVolume * (float)g->volume);
        }
        break;
      case EFSTREAMPLAY_SIMPLEFADE:
        // A simple fade does not overlap: it waits until the previous stream has gone completely.
        if (!g->streamPlaying) {
          g->streamPlaying = q;
          q->status = EFSTREAMSTATUS_FADINGIN;
          volume = (u32)(int)(q->fadeVolume * (float)g->volume);
          start = true;
        }
        break;
      case EFSTREAMPLAY_INSTANT:
        if (!g->streamPlaying) {
          g->streamPlaying = q;
          q->status = EFSTREAMSTATUS_PLAYING;
          volume = (u32)g->volume;
          start = true;
        }
        break;
      case EFSTREAMPLAY_PRESEEK:
        // Seeking may begin behind a playing stream. The slot stays in the seeking state until the
        // back-end reports that the data is ready.
        if (g->streamPlaying)
          g->nextStream = q;
        else
          g->streamPlaying = q;
        q->status = EFSTREAMSTATUS_SEEKING;
        volume = (u32)g->volume;
        playFlags |= 0x20;
        start = true;
        break;
    }
    if (start) {
      if (c) {
        // The other stream gives up its channel only now that a start is certain. It is held, so
        // it returns to the queue instead of being lost.
        fStopStream(c, 0.0f, true);
        c = nullptr;
      }
      if (g->queueLength > 0) --g->queueLength;
      fSetStreamData(q);
      // Taken back by fStopStream when it stops the stream in the back-end.
      ++fStreamsPlaying;
      _TBAudioStream* as = q->audioStream;
      // The slot itself is passed as the context, from which CorvidStreamCallback finds it again.
      bsPlayAudioStream(as, playFlags, volume, 0, (u32)(int)(q->playbackSpeed * (float)as->originalFrequency),
                        CorvidStreamCallback, q, q->startSamplePos);
    }
    if (q->flags.startPaused) PauseStreamGroup(g->groupName);
    g = nextGroup;
  }
}

void CFStreamHandler::CorvidStreamCallback(_TBAudioStream*, EBSoundStreamCallbackReason reason, void* params,
                                           void* context) {
  _TFStreamHandle* slot = (_TFStreamHandle*)context;
  // A notification may arrive after its slot was freed, and is then ignored.
  if (!slot || !slot->flags.inUse) return;
  _TFStreamGroup* g = slot->group;
  switch (reason) {
    case BAUDIOSTREAM_PRESEEK_FINISHED:
      // The front stream begins as soon as its seek is done, unless its group is paused, in which
      // case the back-end's pause flag stays set. Any other stream waits as paused until
      // fStopStream ends the one before it.
      if (g && g->streamPlaying == slot) {
        slot->status = EFSTREAMSTATUS_FADINGIN;
        if (!g->pauseFlag) bsClearAudioStreamFlags(slot->audioStream, BSTREAMFLAG_PAUSED);
        if (slot->callback) slot->callback(slot, reason, nullptr, slot->context);
      } else {
        slot->status = EFSTREAMSTATUS_PAUSED;
      }
      break;
    case BAUDIOSTREAM_FINISHED:
      // The owner is told before the stop, because the slot may be freed by it.
      if (slot->callback) slot->callback(slot, reason, nullptr, slot->context);
      // This function has no object of its own, so it goes through the global handler. If the
      // notification came from a stop in progress, the guard makes this call return 0.
      if (feStreamHandler) feStreamHandler->fStopStream(slot, 0.0f, false);
      break;
    case BAUDIOSTREAM_LOOPED:
      if (slot->callback) slot->callback(slot, reason, nullptr, slot->context);
      break;
    case BAUDIOSTREAM_MARKER:
      // Only a marker passes the back-end's params on to the owner; the other reasons give null.
      if (slot->callback) slot->callback(slot, reason, params, slot->context);
      break;
    default:
      break;
  }
}


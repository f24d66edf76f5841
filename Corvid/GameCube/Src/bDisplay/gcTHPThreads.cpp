// The movie player's three threads and their queues: the read thread fills read buffers from the
// disc, the audio-decode thread decodes each frame's sound, the video-decode thread each frame's
// picture into a texture set. They hand frames on only through the message queues.
//
// Every size and offset used here comes from the file, so each is checked against the buffers
// before use: a frame that the read buffers cannot hold, a read that ends short, or components that
// run past their frame stop the movie with an error instead of overrunning or waiting for ever.
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bDisplay/thpPlayer.h"
#include "bKernel/debug.h"
#include "host/plhost.h"
#include "sdk/dvd.h"
#include "sdk/thp.h"

namespace {

const u32 kStackSize = 4096;

OSMessageQueue FreeReadBufferQueue, ReadedBufferQueue, ReadedBufferQueue2;
OSMessage FreeReadBufferMessage[THP_READ_BUFFERS], ReadedBufferMessage[THP_READ_BUFFERS],
    ReadedBufferMessage2[THP_READ_BUFFERS];
OSMessageQueue FreeTextureSetQueue, DecodedTextureSetQueue, UsedTextureSetQueue;
OSMessage FreeTextureSetMessage[THP_TEXTURE_SETS], DecodedTextureSetMessage[THP_TEXTURE_SETS],
    UsedTextureSetMessage[THP_TEXTURE_SETS];
OSMessageQueue FreeAudioBufferQueue, DecodedAudioBufferQueue;
OSMessage FreeAudioBufferMessage[THP_AUDIO_BUFFERS], DecodedAudioBufferMessage[THP_AUDIO_BUFFERS];
OSMessageQueue PrepareReadyQueue;
OSMessage PrepareReadyMessage[1];

OSThread ReadThread, AudioDecodeThread, VideoDecodeThread;
u8 ReadThreadStack[kStackSize], AudioDecodeThreadStack[kStackSize], VideoDecodeThreadStack[kStackSize];
int ReadThreadCreated, AudioDecodeThreadCreated, VideoDecodeThreadCreated;

// The first frame has not been decoded yet.
volatile int First;

// What each thread is waiting on, so that a headless run can tell when the threads have done all
// they can (THPPlayerSettle), and a stop request that each thread sees at the top of its loop.
struct TThreadWatch {
  std::atomic<OSMessageQueue*> queue{nullptr};
  std::atomic<int> forSend{0};
  std::atomic<int> parked{0};
  std::atomic<u32> activity{0};
  std::atomic<int> stop{0};
};
enum { WATCH_READ, WATCH_AUDIO, WATCH_VIDEO, WATCH_NOOF };
TThreadWatch gWatch[WATCH_NOOF];
thread_local TThreadWatch* tWatch = nullptr;
std::atomic<int> gSettleEnabled{1};

void WatchReset(TThreadWatch* w) {
  w->queue = nullptr;
  w->forSend = 0;
  w->parked = 0;
  w->activity = 0;
  w->stop = 0;
}

// Messages put into and taken from each queue, counted once the call has returned: a thread waiting
// on a queue has nothing to do only when the counts say its wait cannot end (an empty queue for a
// receive, a full one for a send), which a look at the queue alone cannot tell while a message is
// half taken.
struct TQueueCount {
  OSMessageQueue* queue = nullptr;
  std::atomic<u32> sent{0};
  std::atomic<u32> received{0};
};
const int kMaxQueues = 16;
TQueueCount gCounts[kMaxQueues];

TQueueCount* CountOf(OSMessageQueue* q) {
  for (TQueueCount& c : gCounts)
    if (c.queue == q) return &c;
  return nullptr;
}

void CountSent(OSMessageQueue* q) {
  if (TQueueCount* c = CountOf(q)) ++c->sent;
}

void CountReceived(OSMessageQueue* q) {
  if (TQueueCount* c = CountOf(q)) ++c->received;
}

bool Put(OSMessageQueue* q, OSMessage m, s32 flags) {
  if (!OSSendMessage(q, m, flags)) return false;
  CountSent(q);
  return true;
}

bool Get(OSMessageQueue* q, OSMessage* m, s32 flags) {
  if (!OSReceiveMessage(q, m, flags)) return false;
  CountReceived(q);
  return true;
}

void ExitIfStopped() {
  if (tWatch && tWatch->stop) OSExitThread(nullptr);
}

void EnterWait(OSMessageQueue* q, int forSend) {
  if (!tWatch) return;
  tWatch->forSend = forSend;
  tWatch->queue = q;
}

// The thread has left its wait. It says so before the queue's count shows its message put or taken:
// a thread whose count is updated but whose wait still shows would look as though it waited on an
// empty (or full) queue for good while it goes on working, and a loaded host can hold it right there
// for longer than THPPlayerSettle looks.
void LeaveWait() {
  if (!tWatch) return;
  tWatch->queue = nullptr;
  ++tWatch->activity;
}

// A blocking receive or send that the watch can see.
OSMessage Receive(OSMessageQueue* q) {
  OSMessage m = nullptr;
  EnterWait(q, 0);
  const BOOL got = OSReceiveMessage(q, &m, OS_MESSAGE_BLOCK);
  LeaveWait();
  if (got) CountReceived(q);
  ExitIfStopped();
  return m;
}

void Send(OSMessageQueue* q, void* m) {
  EnterWait(q, 1);
  const BOOL put = OSSendMessage(q, m, OS_MESSAGE_BLOCK);
  LeaveWait();
  if (put) CountSent(q);
  ExitIfStopped();
}

// The thread is done for good: it waits here until it is cancelled.
[[noreturn]] void Park() {
  if (tWatch) tWatch->parked = 1;
  OSSuspendThread(OSGetCurrentThread());
  OSExitThread(nullptr);
}

u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

u32 ReadBufferCapacity() { return (ActivePlayer.header.bufSize + 31u) & ~31u; }

// The smallest frame: the two frame sizes and one size per component.
u32 MinimumFrameSize() { return 8u + 4u * ActivePlayer.compInfo.numComponents; }

bool FrameSizeFits(u32 size) { return size >= MinimumFrameSize() && size <= ReadBufferCapacity(); }

int LastFrame(const THPReadBuffer* buffer) {
  const THPPlayer& p = ActivePlayer;
  return (int)(((u32)buffer->frameNumber + (u32)p.initReadFrame) % p.header.numFrames) == (int)p.header.numFrames - 1;
}

// Finds component `type` in a frame: its data and size within the frame, or NULL when the frame has
// none or its component sizes run past the frame. An audio component holds sndNumTracks tracks of
// the listed size.
const u8* FindComponent(const THPReadBuffer* buffer, u8 type, u32* size) {
  const THPPlayer& p = ActivePlayer;
  const u32 n = p.compInfo.numComponents;
  if (buffer->frameSize < MinimumFrameSize()) return nullptr;
  u64 at = MinimumFrameSize();
  for (u32 c = 0; c < n; ++c) {
    const u32 compSize = Be32(buffer->ptr + 8 + 4 * c);
    const u64 span = p.compInfo.frameComp[c] == THP_AUDIO_COMP ? (u64)compSize * p.audioInfo.sndNumTracks : compSize;
    if (at + span > buffer->frameSize) return nullptr;
    if (p.compInfo.frameComp[c] == type) {
      *size = compSize;
      return buffer->ptr + at;
    }
    at += span;
  }
  return nullptr;
}

// --- the read thread ---------------------------------------------------------------------------------

// The drive's completion of the reader's read.
OSMessageQueue ReadDoneQueue;
OSMessage ReadDoneMessage[1];

void ReadDone(s32 result, DVDFileInfo*) {
  Put(&ReadDoneQueue, (OSMessage)(intptr_t)result, OS_MESSAGE_NOBLOCK);
}

// Reads a frame at priority 2 and waits for it: the result is the length read or an error. The
// wait is for the drive's completion callback, so that a read cancelled while it still waits in the
// drive's queue (THPPlayerStop) ends the wait too.
s32 ReadFrame(u8* dest, u32 size, s64 offset) {
  if (!DVDReadAsyncPrio(&ActivePlayer.fileInfo->handle, dest, (s32)size, (s32)offset, ReadDone, 2))
    return DVD_RESULT_FATAL_ERROR;
  OSMessage m = nullptr;
  // Not a wait that THPPlayerSettle counts as idle: the drive is working for this thread.
  Get(&ReadDoneQueue, &m, OS_MESSAGE_BLOCK);
  return (s32)(intptr_t)m;
}

void* Reader(void*) {
  tWatch = &gWatch[WATCH_READ];
  THPPlayer& p = ActivePlayer;
  const s64 fileLength = bFileLength(p.fileInfo);
  s64 offset = p.initOffset;
  u32 size = (u32)p.initReadSize;
  for (s32 i = 0;; ++i) {
    THPReadBuffer* buffer = (THPReadBuffer*)Receive(&FreeReadBufferQueue);
    // A read that would end past the file is a short read: on this host the drive fills it with
    // zeros and reports it whole, so it is found here.
    s32 got = DVD_RESULT_FATAL_ERROR;
    if (offset + size <= fileLength) got = ReadFrame(buffer->ptr, size, offset);
    if (got != (s32)size) {
      // A failed read and a short one are both disc errors: without dvdError the player would wait
      // for frames that never come.
      if (got != DVD_RESULT_CANCELED && !tWatch->stop) {
        bkPrintf("THPPlayer: reading frame %d (%u bytes at %lld) failed\n", (int)i + p.initReadFrame, size,
                 (long long)offset);
        p.dvdError = -1;
      }
      if (i == 0) PrepareReady(0);
      Park();
    }
    buffer->frameNumber = i;
    buffer->frameSize = size;
    offset += size;
    const u32 next = Be32(buffer->ptr);
    const bool last = LastFrame(buffer);
    Send(&ReadedBufferQueue, buffer);
    if (last) {
      if (!(p.playFlag & 1)) Park();
      offset = p.header.movieDataOffsets;
    }
    // The next frame's size is its read length: it must fit the read buffers.
    if (!FrameSizeFits(next)) {
      bkPrintf("THPPlayer: frame %d claims a size of %u bytes; the read buffers hold %u\n",
               (int)((i + 1 + p.initReadFrame) % (s32)p.header.numFrames), next, ReadBufferCapacity());
      p.dvdError = -1;
      Park();
    }
    size = next;
  }
}

// --- the audio-decode thread ---------------------------------------------------------------------------

// Decodes one frame's sound into a free audio buffer; false when the track is malformed.
bool AudioDecode(THPReadBuffer* readBuffer) {
  THPPlayer& p = ActivePlayer;
  THPAudioBuffer* audio = (THPAudioBuffer*)Receive(&FreeAudioBufferQueue);
  u32 size = 0;
  const u8* comp = FindComponent(readBuffer, THP_AUDIO_COMP, &size);
  s32 pairs = -1;
  if (comp)
    pairs = THPAudioDecode(audio->buffer, comp + (size_t)size * (u32)p.curAudioTrack, 0, size, p.audioInfo.sndChannels,
                           p.header.audioMaxSamples);
  if (pairs < 0) {
    Put(&FreeAudioBufferQueue, audio, OS_MESSAGE_NOBLOCK);
    return false;
  }
  audio->validSample = (u32)pairs;
  audio->curPtr = audio->buffer;
  Send(&DecodedAudioBufferQueue, audio);
  return true;
}

void* AudioDecoder(void*) {
  tWatch = &gWatch[WATCH_AUDIO];
  THPPlayer& p = ActivePlayer;
  for (s32 i = 0;; ++i) {
    THPReadBuffer* buffer = (THPReadBuffer*)Receive(&ReadedBufferQueue);
    if (!AudioDecode(buffer)) {
      bkPrintf("THPPlayer: the sound of frame %d does not decode\n",
               (int)(((u32)buffer->frameNumber + (u32)p.initReadFrame) % p.header.numFrames));
      p.audioError = 1;
      // The video thread never sees this frame, so it is this thread that tells the preparation.
      if (i == 0) PrepareReady(0);
      Park();
    }
    Send(&ReadedBufferQueue2, buffer);
  }
}

// --- the video-decode thread ---------------------------------------------------------------------------

void VideoDecode(THPReadBuffer* readBuffer) {
  THPPlayer& p = ActivePlayer;
  THPTextureSet* set = (THPTextureSet*)Receive(&FreeTextureSetQueue);
  u32 size = 0;
  const u8* comp = FindComponent(readBuffer, THP_VIDEO_COMP, &size);
  const s32 error = comp ? THPVideoDecode(comp, set->ytexture, set->utexture, set->vtexture, p.thpWork, size,
                                          p.videoInfo.xSize, p.videoInfo.ySize)
                         : THP_ERR_DATA;
  p.videoError = error;
  if (error != THP_OK) {
    bkPrintf("THPPlayer: the picture of frame %d does not decode (error %d)\n",
             (int)(((u32)readBuffer->frameNumber + (u32)p.initReadFrame) % p.header.numFrames), (int)error);
    if (First) {
      First = 0;
      PrepareReady(0);
    }
    Park();
  }
  set->frameNumber = readBuffer->frameNumber;
  Send(&DecodedTextureSetQueue, set);
  BOOL level = OSDisableInterrupts();
  p.videoAhead = p.videoAhead + 1;
  OSRestoreInterrupts(level);
  if (First) {
    First = 0;
    PrepareReady(1);
  }
}

void* VideoDecoder(void*) {
  tWatch = &gWatch[WATCH_VIDEO];
  THPPlayer& p = ActivePlayer;
  for (;;) {
    if (p.audioExist) {
      // The display wanted frames that were not ready: drop frames until the picture catches up
      // with the sound, but never the last frame of a movie that does not loop.
      while (p.videoAhead < 0) {
        THPReadBuffer* buffer = (THPReadBuffer*)Receive(&ReadedBufferQueue2);
        if (LastFrame(buffer) && !(p.playFlag & 1)) VideoDecode(buffer);
        PushFreeReadBuffer(buffer);
        BOOL level = OSDisableInterrupts();
        p.videoAhead = p.videoAhead + 1;
        OSRestoreInterrupts(level);
      }
    }
    THPReadBuffer* buffer = (THPReadBuffer*)Receive(p.audioExist ? &ReadedBufferQueue2 : &ReadedBufferQueue);
    VideoDecode(buffer);
    PushFreeReadBuffer(buffer);
  }
}

// Sets a queue up empty. The host keeps a record for each queue it sets up, so a queue set up before
// is emptied instead of set up again (its threads have all ended by then).
void SetUpQueue(OSMessageQueue* q, OSMessage* messages, s32 count) {
  TQueueCount* c = CountOf(q);
  if (!c) c = CountOf(nullptr);  // the first set-up: a free slot
  if (!q->host) {
    OSInitMessageQueue(q, messages, count);
  } else {
    while (OSReceiveMessage(q, nullptr, OS_MESSAGE_NOBLOCK)) {
    }
  }
  c->queue = q;
  c->sent = 0;
  c->received = 0;
}

bool Create(OSThread* thread, void* (*entry)(void*), u8* stack, s32 priority, TThreadWatch* watch) {
  WatchReset(watch);
  if (!OSCreateThread(thread, entry, nullptr, stack + kStackSize, kStackSize, priority, OS_THREAD_ATTR_DETACH)) {
    bkPrintf("THPPlayer: cannot create a thread of priority %d\n", (int)priority);
    return false;
  }
  return true;
}

// Cancels a thread and waits until it has ended: on this host a cancelled thread leaves at its next
// wait, and the buffers it works on may be freed as soon as the cancel returns. A read still waiting
// on the drive is cancelled again until the thread is gone.
void Cancel(OSThread* thread, int* created, TThreadWatch* watch, bool reader) {
  if (!*created) return;
  watch->stop = 1;
  OSCancelThread(thread);
  while (!OSIsThreadTerminated(thread)) {
    if (reader && ActivePlayer.fileInfo) DVDCancel(&ActivePlayer.fileInfo->handle.cb);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // The thread may have left while its read was in the drive: cancelling now waits until the drive
  // is done with the buffer, or takes the read out of its queue.
  if (reader && ActivePlayer.fileInfo) DVDCancel(&ActivePlayer.fileInfo->handle.cb);
  *created = 0;
}

bool Settled(const TThreadWatch& w, int created) {
  if (!created || w.parked) return true;
  OSMessageQueue* q = w.queue;
  const TQueueCount* c = q ? CountOf(q) : nullptr;
  if (!c) return false;
  // Read in this order, a message half put or half taken never makes a wait look final.
  const u32 sent = c->sent;
  const s32 held = (s32)(sent - c->received);
  return w.forSend ? held >= q->msgCount : held == 0;
}

}  // namespace

// --- queues ------------------------------------------------------------------------------------------------

void PushFreeReadBuffer(THPReadBuffer* buffer) { Send(&FreeReadBufferQueue, buffer); }

THPTextureSet* PopDecodedTextureSet(s32 flag) {
  OSMessage m = nullptr;
  if (flag == OS_MESSAGE_BLOCK) return (THPTextureSet*)Receive(&DecodedTextureSetQueue);
  if (!Get(&DecodedTextureSetQueue, &m, OS_MESSAGE_NOBLOCK)) return nullptr;
  return (THPTextureSet*)m;
}

void PushUsedTextureSet(THPTextureSet* set) { Put(&UsedTextureSetQueue, set, OS_MESSAGE_NOBLOCK); }

THPTextureSet* PopUsedTextureSet() {
  OSMessage m = nullptr;
  if (!Get(&UsedTextureSetQueue, &m, OS_MESSAGE_NOBLOCK)) return nullptr;
  return (THPTextureSet*)m;
}

void PushFreeTextureSet(THPTextureSet* set) { Put(&FreeTextureSetQueue, set, OS_MESSAGE_NOBLOCK); }

THPAudioBuffer* PopDecodedAudioBuffer(s32 flag) {
  OSMessage m = nullptr;
  if (flag == OS_MESSAGE_BLOCK) return (THPAudioBuffer*)Receive(&DecodedAudioBufferQueue);
  if (!Get(&DecodedAudioBufferQueue, &m, OS_MESSAGE_NOBLOCK)) return nullptr;
  return (THPAudioBuffer*)m;
}

void PushFreeAudioBuffer(THPAudioBuffer* buffer) { Put(&FreeAudioBufferQueue, buffer, OS_MESSAGE_NOBLOCK); }

void PrepareReady(int flag) { Put(&PrepareReadyQueue, (OSMessage)(uintptr_t)flag, OS_MESSAGE_BLOCK); }

int WaitUntilPrepare() {
  OSMessage m = nullptr;
  Get(&PrepareReadyQueue, &m, OS_MESSAGE_BLOCK);
  return (int)(uintptr_t)m;
}

void InitUsedTextureSetQueue() { SetUpQueue(&UsedTextureSetQueue, UsedTextureSetMessage, THP_TEXTURE_SETS); }

void InitAllMessageQueue() {
  THPPlayer& p = ActivePlayer;
  for (int i = 0; i < THP_READ_BUFFERS; ++i) Put(&FreeReadBufferQueue, &p.readBuffer[i], OS_MESSAGE_NOBLOCK);
  for (int i = 0; i < THP_TEXTURE_SETS; ++i) PushFreeTextureSet(&p.textureSet[i]);
  if (p.audioExist)
    for (int i = 0; i < THP_AUDIO_BUFFERS; ++i) PushFreeAudioBuffer(&p.audioBuffer[i]);
  SetUpQueue(&PrepareReadyQueue, PrepareReadyMessage, 1);
}

// --- threads -------------------------------------------------------------------------------------------------

int CreateReadThread(s32 priority) {
  if (!Create(&ReadThread, Reader, ReadThreadStack, priority, &gWatch[WATCH_READ])) return 0;
  SetUpQueue(&FreeReadBufferQueue, FreeReadBufferMessage, THP_READ_BUFFERS);
  SetUpQueue(&ReadedBufferQueue, ReadedBufferMessage, THP_READ_BUFFERS);
  SetUpQueue(&ReadedBufferQueue2, ReadedBufferMessage2, THP_READ_BUFFERS);
  SetUpQueue(&ReadDoneQueue, ReadDoneMessage, 1);
  ReadThreadCreated = 1;
  return 1;
}

int CreateVideoDecodeThread(s32 priority, u8* ptr) {
  // Playing from memory is not supported (THPPlayerOpen refuses it), so there is no in-memory entry.
  if (ptr) return 0;
  if (!Create(&VideoDecodeThread, VideoDecoder, VideoDecodeThreadStack, priority, &gWatch[WATCH_VIDEO])) return 0;
  SetUpQueue(&FreeTextureSetQueue, FreeTextureSetMessage, THP_TEXTURE_SETS);
  SetUpQueue(&DecodedTextureSetQueue, DecodedTextureSetMessage, THP_TEXTURE_SETS);
  First = 1;
  VideoDecodeThreadCreated = 1;
  return 1;
}

int CreateAudioDecodeThread(s32 priority, u8* ptr) {
  if (ptr) return 0;
  if (!Create(&AudioDecodeThread, AudioDecoder, AudioDecodeThreadStack, priority, &gWatch[WATCH_AUDIO])) return 0;
  SetUpQueue(&FreeAudioBufferQueue, FreeAudioBufferMessage, THP_AUDIO_BUFFERS);
  SetUpQueue(&DecodedAudioBufferQueue, DecodedAudioBufferMessage, THP_AUDIO_BUFFERS);
  AudioDecodeThreadCreated = 1;
  return 1;
}

void ReadThreadStart() {
  if (ReadThreadCreated) OSResumeThread(&ReadThread);
}
void VideoDecodeThreadStart() {
  if (VideoDecodeThreadCreated) OSResumeThread(&VideoDecodeThread);
}
void AudioDecodeThreadStart() {
  if (AudioDecodeThreadCreated) OSResumeThread(&AudioDecodeThread);
}

void ReadThreadCancel() { Cancel(&ReadThread, &ReadThreadCreated, &gWatch[WATCH_READ], true); }
void VideoDecodeThreadCancel() { Cancel(&VideoDecodeThread, &VideoDecodeThreadCreated, &gWatch[WATCH_VIDEO], false); }
void AudioDecodeThreadCancel() { Cancel(&AudioDecodeThread, &AudioDecodeThreadCreated, &gWatch[WATCH_AUDIO], false); }

// --- settling on the virtual clock ---------------------------------------------------------------------------

void THPPlayerSetSettle(int enable) { gSettleEnabled = enable ? 1 : 0; }

void THPPlayerSettle() {
  if (!gSettleEnabled || !PLClockIsVirtual()) return;
  const int created[WATCH_NOOF] = {ReadThreadCreated, AudioDecodeThreadCreated, VideoDecodeThreadCreated};
  if (!created[WATCH_READ] && !created[WATCH_AUDIO] && !created[WATCH_VIDEO]) return;
  // All threads waiting where they cannot go on, over a few looks with no activity between them: a
  // thread woken between two looks shows as active in the next one. The time limit is real time and
  // only there so that a thread that never settles (a fault) cannot stop the run; a loaded machine (a
  // parallel test run) settles well within it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  u32 last[WATCH_NOOF] = {};
  int quiet = 0;
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      OSReport("THPPlayerSettle: the movie's threads did not settle; the retrace goes ahead\n");
      return;
    }
    bool settled = true, same = true;
    for (int k = 0; k < WATCH_NOOF; ++k) {
      settled = settled && Settled(gWatch[k], created[k]);
      const u32 a = gWatch[k].activity;
      same = same && a == last[k];
      last[k] = a;
    }
    quiet = settled && same ? quiet + 1 : 0;
    if (quiet >= 3) return;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

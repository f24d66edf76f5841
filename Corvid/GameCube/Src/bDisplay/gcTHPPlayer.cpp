// The movie player's control: starting and ending the player, opening a movie and checking its
// records, preparing and playing, stopping, and the post-retrace callback that chooses the frame
// shown, keeps the picture in step with the sound and the frame rate, and detects the end.
#include <math.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/thpPlayer.h"
#include "bKernel/debug.h"
#include "sdk/ai.h"
#include "sdk/dvd.h"
#include "sdk/thp.h"
#include "sdk/vi.h"

// Runs one movie at a time, with its state in ActivePlayer. The order is THPPlayerInit, Open,
// Prepare, Play, then Stop before Close or another Prepare. Prepare starts the reading and
// decoding threads and installs PlayControl, which on each retrace may take a decoded picture from
// the queue. `state` is what callers see, while `internalState` gates the sound in MixAudio.
// Pictures replaced on screen go to a used queue, and THPPlayerDrawDone recycles them once the
// graphics processor has finished.
THPPlayer ActivePlayer;
int Initialized;
int AudioSystem;
// The DMA callback found by THPPlayerInit: chained to by the mixing callback when another audio
// system runs, and put back by THPPlayerQuit.
void (*OldAIDCallback)(void);
void (*OldVIPostCallback)(u32 retraceCount);

namespace {

// For header reads: 64 bytes, 32-byte aligned, as the drive reads whole 32-byte units.
alignas(32) u8 WorkBuffer[64];

// Bounds on what a header may ask for. The console's movies are far below them; a header beyond
// them is corrupt, and the bounds keep every size computed from it within 32 bits.
const u32 kMaxReadBuffer = 8u << 20;
const u32 kMaxDimension = 4096;
const u32 kMaxAudioPairs = 1u << 18;
const u32 kMaxAudioTracks = 64;
const float kMaxFrameRate = 240.0f;

// Whether this call of PlayControl tried to take a frame.
bool FrameTried;

// Builds the value byte by byte, so it is right for either processor byte order and any alignment.
u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

// Converts big-endian words in place to the processor's order. It works on raw bits, so a float
// field is handled too.
void SwapWords(void* record, size_t words) {
  u8* p = (u8*)record;
  for (size_t i = 0; i < words; ++i) {
    const u32 v = Be32(p + i * 4);
    memcpy(p + i * 4, &v, 4);
  }
}

// Reads `bytes` (at most 64) at `offset` into WorkBuffer; false when the file does not hold them.
bool ReadRecord(_TBFileHandleType* fp, u32 offset, u32 bytes) {
  // The sum is taken in 64 bits, so that a huge offset from a corrupt header cannot wrap and pass.
  if ((s64)offset + bytes > bFileLength(fp)) return false;
  if (!bkSeekFile(fp, (int)offset, EHOSTSEEK_SET)) return false;
  memset(WorkBuffer, 0, sizeof WorkBuffer);
  // Rounds up to the drive's unit, so 8 bytes become 32. Near the end of the file the rounded read
  // may come up short, which is accepted as long as the wanted bytes arrived.
  const u32 want = (bytes + 31u) & ~31u;
  return (u32)bkReadFromFile(fp, WorkBuffer, (int)want) >= bytes;
}

// The header's checks; the reason a movie is refused, or NULL.
const char* CheckHeader(const THPHeader& h) {
  // Four bytes are compared, so the zero after the letters must match as well.
  if (memcmp(h.magic, "THP", 4) != 0) return "it is no THP file";
  if (h.version != THP_VERSION) return "its version is not 1.1";
  if (h.numFrames == 0) return "it has no frames";
  if (h.bufSize == 0 || h.bufSize > kMaxReadBuffer) return "its read-buffer size is out of range";
  // The frame timing works in hundredths of a frame per second; a rate below 0.01 would become 0
  // there and the picture would never advance.
  if (!isfinite(h.frameRate) || h.frameRate * 100.0f < 1.0f || h.frameRate > kMaxFrameRate)
    return "its frame rate is out of range";
  return nullptr;
}

const char* CheckComponents(const THPPlayer& p, int videos, int audios) {
  if (videos != 1) return "it needs exactly one video component";
  if (audios > 1) return "it has more than one audio component";
  const THPVideoInfo& v = p.videoInfo;
  // A picture of 640 x 480 passes; 640 x 360 is refused, as 360 leaves 8 over.
  if (v.xSize == 0 || v.ySize == 0 || v.xSize % 16 || v.ySize % 16 || v.xSize > kMaxDimension ||
      v.ySize > kMaxDimension)
    return "its picture size is not a multiple of 16 within 4096";
  if (v.videoType > THP_VIDEO_EVEN_INTERLACE) return "its video type is unknown";
  // The least a frame can be: 8 bytes and a 4-byte word for each component, so 16 for a movie with
  // picture and sound.
  const u32 minFrame = 8u + 4u * p.compInfo.numComponents;
  if (p.header.firstFrameSize < minFrame || p.header.firstFrameSize > ((p.header.bufSize + 31u) & ~31u))
    return "its first frame does not fit the read buffer";
  if (audios) {
    const THPAudioInfo& a = p.audioInfo;
    if (a.sndChannels != 1 && a.sndChannels != 2) return "its sound has neither one nor two channels";
    if (a.sndNumTracks == 0 || a.sndNumTracks > kMaxAudioTracks) return "its sound-track count is out of range";
    if (p.header.audioMaxSamples == 0 || p.header.audioMaxSamples > kMaxAudioPairs)
      return "its most samples per frame is out of range";
  }
  return nullptr;
}

// Reads the component list and its records into the player; the reason for a refusal, or NULL.
const char* ReadComponents(THPPlayer& p) {
  if (!ReadRecord(p.fileInfo, p.header.compInfoDataOffsets, sizeof(THPFrameCompInfo)))
    return "its component list lies outside the file";
  memcpy(&p.compInfo, WorkBuffer, sizeof p.compInfo);
  SwapWords(&p.compInfo.numComponents, 1);
  // Checked before the loop below uses the count to index the component list.
  if (p.compInfo.numComponents == 0 || p.compInfo.numComponents > THP_MAX_COMPONENTS)
    return "its component count is not 1 to 16";
  // The records follow the list in component order, so `at` moves on by the size of each record
  // read. An unknown type ends the walk, since its record's size is not known.
  u32 at = p.header.compInfoDataOffsets + (u32)sizeof(THPFrameCompInfo);
  int videos = 0, audios = 0;
  for (u32 c = 0; c < p.compInfo.numComponents; ++c) {
    switch (p.compInfo.frameComp[c]) {
      case THP_VIDEO_COMP:
        if (!ReadRecord(p.fileInfo, at, sizeof(THPVideoInfo))) return "a component record lies outside the file";
        memcpy(&p.videoInfo, WorkBuffer, sizeof p.videoInfo);
        SwapWords(&p.videoInfo, 3);
        at += (u32)sizeof(THPVideoInfo);
        // A repeated component overwrites the earlier record here; the counts let CheckComponents
        // refuse the movie afterwards.
        ++videos;
        break;
      case THP_AUDIO_COMP:
        if (!ReadRecord(p.fileInfo, at, sizeof(THPAudioInfo))) return "a component record lies outside the file";
        memcpy(&p.audioInfo, WorkBuffer, sizeof p.audioInfo);
        SwapWords(&p.audioInfo, 4);
        at += (u32)sizeof(THPAudioInfo);
        p.audioExist = 1;
        ++audios;
        break;
      default:
        return "it has a component of an unknown type";
    }
  }
  return CheckComponents(p, videos, audios);
}

// The buffers come from outside the player's control code and must be in place before
// THPPlayerPrepare. Sound buffers are asked for only when the movie has sound.
bool BuffersSupplied(const THPPlayer& p) {
  for (const THPReadBuffer& b : p.readBuffer)
    if (!b.ptr) return false;
  for (const THPTextureSet& t : p.textureSet)
    if (!t.ytexture || !t.utexture || !t.vtexture) return false;
  if (p.audioExist)
    for (const THPAudioBuffer& a : p.audioBuffer)
      if (!a.buffer) return false;
  return true;
}

// Also called when only some threads were created, and for movies without sound, so each cancel
// has to accept a thread that does not exist.
void CancelThreads() {
  VideoDecodeThreadCancel();
  AudioDecodeThreadCancel();
  ReadThreadCancel();
}

// --- timing ----------------------------------------------------------------------------------------------

bool ProperTimingForStart() {
  // Interlaced movies may start only on the retrace where the matching field comes next; others
  // may start on any.
  const u32 type = ActivePlayer.videoInfo.videoType;
  if (type == THP_VIDEO_ODD_INTERLACE) return VIGetNextField() == 0;
  if (type == THP_VIDEO_EVEN_INTERLACE) return VIGetNextField() == 1;
  return true;
}

bool ProperTimingForGettingNextFrame() {
  THPPlayer& p = ActivePlayer;
  if (p.videoInfo.videoType == THP_VIDEO_ODD_INTERLACE) return VIGetNextField() == 0;
  if (p.videoInfo.videoType == THP_VIDEO_EVEN_INTERLACE) return VIGetNextField() == 1;
  // Turns retraces into a frame number in integers. At 30 frames per second on a 59.94 Hz display,
  // retraces 1, 2, 3 and 4 give 0, 1, 1 and 2, so a frame is due on every second one.
  const s64 rate = (s64)(p.header.frameRate * 100.0f);
  p.curCount = (s32)(p.retraceCount * rate / (VIGetTvFormat() == VI_PAL ? 5000 : 5994));
  if (p.curCount == p.prevCount) return false;
  // The slot is used up even if PlayControl then holds the picture back for the sound.
  p.prevCount = p.curCount;
  return true;
}

// Takes the next decoded frame for display, if one is ready; returns it.
THPTextureSet* TakeFrame() {
  THPPlayer& p = ActivePlayer;
  FrameTried = true;
  THPTextureSet* set = PopDecodedTextureSet(OS_MESSAGE_NOBLOCK);
  // With sound, the number advances even when no picture was ready: it counts display slots, so a
  // late decoder does not shift the picture against the sound.
  if (p.audioExist) {
    ++p.curVideoNumber;
    p.videoAhead = p.videoAhead - 1;
  }
  if (set) {
    // The old picture may still be being drawn, so it goes to the used queue and not straight back
    // to the decoder.
    if (p.dispTextureSet) PushUsedTextureSet(p.dispTextureSet);
    p.dispTextureSet = set;
  }
  return set;
}

void SetBothStates(u8 state) {
  ActivePlayer.state = state;
  ActivePlayer.internalState = state;
}

}  // namespace

// --- starting and ending ------------------------------------------------------------------------------------

int THPPlayerInit(int audioSystem) {
  // Wipes the whole player, including buffer pointers, so buffers have to be supplied after this
  // call.
  memset(&ActivePlayer, 0, sizeof ActivePlayer);
  if (!bEnableLockedCache) LCEnable();
  InitUsedTextureSetQueue();
  if (!THPInit()) {
    if (!bEnableLockedCache) LCDisable();
    return 0;
  }
  // The mixing callback must not run before AudioSystem and OldAIDCallback are both set.
  BOOL level = OSDisableInterrupts();
  AudioSystem = audioSystem;
  SoundBufferIndex = 0;
  LastAudioBuffer = CurAudioBuffer = nullptr;
  OldAIDCallback = AIRegisterDMACallback(THPAudioMixCallback);
  if (!OldAIDCallback && audioSystem != THP_MODE_ALONE) {
    // Nothing was registered before, so clearing the callback restores what was found.
    AIRegisterDMACallback(nullptr);
    OSRestoreInterrupts(level);
    if (!bEnableLockedCache) LCDisable();
    bkPrintf("THPPlayerInit: no audio callback is installed for the other audio system\n");
    return 0;
  }
  if (audioSystem == THP_MODE_ALONE) {
    // The DMA starts on silence in buffer 0; the first callback then flips the index and fills
    // buffer 1.
    memset(SoundBuffer, 0, sizeof SoundBuffer);
    DCFlushRange(SoundBuffer, sizeof SoundBuffer);
    AIInitDMA(PL_ADDR32(SoundBuffer[0]), sizeof SoundBuffer[0]);
    AIStartDMA();
  }
  Initialized = 1;
  OSRestoreInterrupts(level);
  return 1;
}

void THPPlayerQuit() {
  if (!bEnableLockedCache) LCDisable();
  BOOL level = OSDisableInterrupts();
  // The callback found at the start goes back; in the mode alone with none before, no callback is
  // left behind that would mix for a player that has ended.
  if (Initialized) AIRegisterDMACallback(OldAIDCallback);
  OldAIDCallback = nullptr;
  Initialized = 0;
  OSRestoreInterrupts(level);
  bSetZBuffer(BDZDEPTH_LINEAR);
}

// --- opening and closing ----------------------------------------------------------------------------------

int THPPlayerOpen(const char* fileName, int onMemory) {
  THPPlayer& p = ActivePlayer;
  // A movie already open must be closed first, as there is only one player record.
  if (!Initialized || p.open) return 0;
  if (onMemory) {
    bkPrintf("THPPlayerOpen: playing a movie from memory is not supported\n");
    return 0;
  }
  memset(&p.videoInfo, 0, sizeof p.videoInfo);
  memset(&p.audioInfo, 0, sizeof p.audioInfo);
  if (!fileName || !bkOpenFileReadOnly(fileName, &p.fileInfo)) return 0;
  p.audioExist = 0;
  const char* reason = nullptr;
  if (!ReadRecord(p.fileInfo, 0, sizeof(THPHeader))) {
    reason = "it is too short for a header";
  } else {
    memcpy(&p.header, WorkBuffer, sizeof p.header);
    // Starts after the magic, which is bytes and must not be swapped.
    SwapWords(&p.header.version, 11);
    reason = CheckHeader(p.header);
    if (!reason) reason = ReadComponents(p);
  }
  if (reason) {
    bkPrintf("THPPlayerOpen: %s is refused: %s\n", fileName, reason);
    bkCloseFile(p.fileInfo);
    p.fileInfo = nullptr;
    // ReadComponents may have set this before the refusal.
    p.audioExist = 0;
    return 0;
  }
  p.playFlag = 0;
  p.rampCount = 0;
  p.onMemory = onMemory;
  p.open = 1;
  p.curVolume = p.targetVolume = 127.0f;
  SetBothStates(THP_PLAYER_STOP);
  return 1;
}

int THPPlayerClose() {
  THPPlayer& p = ActivePlayer;
  // The reading thread uses the file, so THPPlayerStop has to come first, even after the movie has
  // played to its end.
  if (!p.open || p.state != THP_PLAYER_STOP) return 0;
  p.open = 0;
  bkCloseFile(p.fileInfo);
  p.fileInfo = nullptr;
  return 1;
}

// --- preparing and playing ------------------------------------------------------------------------------

int THPPlayerPrepare(int frameNum, int playFlag, int audioTrack) {
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.state != THP_PLAYER_STOP || frameNum < 0) return 0;
  if (frameNum > 0) {
    // Starting at a later frame needs the offset table; frame 0 takes its place and size from the
    // header.
    if (!p.header.offsetDataOffsets || (u32)frameNum >= p.header.numFrames) return 0;
    // Entry n-1 of the table is where frame n begins and entry n where it ends, relative to the
    // movie data. For frame 1 that means entries 0 and 1.
    if (!ReadRecord(p.fileInfo, p.header.offsetDataOffsets + (u32)(frameNum - 1) * 4u, 8)) return 0;
    const u32 begin = Be32(WorkBuffer), end = Be32(WorkBuffer + 4);
    const u32 capacity = (p.header.bufSize + 31u) & ~31u;
    // The frame must hold its own header, fit the read buffer and begin at an offset that fits a
    // signed 32-bit value.
    if (end < begin || end - begin < 8u + 4u * p.compInfo.numComponents || end - begin > capacity ||
        (u64)p.header.movieDataOffsets + begin > 0x7FFFFFFFu) {
      bkPrintf("THPPlayerPrepare: the frame-offset table's entry for frame %d is corrupt\n", frameNum);
      return 0;
    }
    p.initOffset = (s32)(p.header.movieDataOffsets + begin);
    p.initReadSize = (s32)(end - begin);
  } else {
    p.initOffset = (s32)p.header.movieDataOffsets;
    p.initReadSize = (s32)p.header.firstFrameSize;
  }
  if (p.audioExist && (audioTrack < 0 || (u32)audioTrack >= p.audioInfo.sndNumTracks)) return 0;
  if (!BuffersSupplied(p)) {
    bkPrintf("THPPlayerPrepare: the movie's buffers were not supplied\n");
    return 0;
  }
  p.initReadFrame = frameNum;
  if (p.audioExist) p.curAudioTrack = audioTrack;
  p.playFlag = (u8)(playFlag & 1);
  p.videoAhead = 0;
  p.dvdError = 0;
  p.videoError = 0;
  p.audioError = 0;

  // Creation stops at the first failure; no thread has been started by then.
  if (!CreateVideoDecodeThread(20, nullptr) || (p.audioExist && !CreateAudioDecodeThread(12, nullptr)) ||
      !CreateReadThread(8)) {
    CancelThreads();
    return 0;
  }
  p.curVideoNumber = -1;
  p.curAudioNumber = 0;
  InitAllMessageQueue();
  VideoDecodeThreadStart();
  AudioDecodeThreadStart();
  ReadThreadStart();
  // Waits for preparation to finish. On failure the state is still STOP, so Prepare can be called
  // again.
  if (!WaitUntilPrepare()) {
    CancelThreads();
    p.dvdError = 0;
    p.videoError = 0;
    p.audioError = 0;
    return 0;
  }
  p.curAudioNumber = 0;
  p.state = THP_PLAYER_PREPARE;
  p.internalState = THP_PLAYER_STOP;
  p.dispTextureSet = nullptr;
  p.playAudioBuffer = nullptr;
  p.curVideoNumber = 0;
  // Installed last, so that PlayControl never sees a half-prepared player.
  OldVIPostCallback = VISetPostRetraceCallback(PlayControl);
  return 1;
}

int THPPlayerPlay() {
  THPPlayer& p = ActivePlayer;
  // Starts a prepared movie or resumes a paused one.
  if (!p.open || (p.state != THP_PLAYER_PREPARE && p.state != THP_PLAYER_PAUSE)) return 0;
  BOOL level = OSDisableInterrupts();
  p.state = THP_PLAYER_PLAY;
  // PlayControl counts up before testing, so its next call sees 0 and goes through the start case
  // again, after a pause too.
  p.retraceCount = -1;
  p.prevCount = p.curCount = 0;
  OSRestoreInterrupts(level);
  return 1;
}

int THPPlayerPause() {
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.state != THP_PLAYER_PLAY) return 0;
  BOOL level = OSDisableInterrupts();
  // Setting both states silences the sound together with the picture.
  SetBothStates(THP_PLAYER_PAUSE);
  OSRestoreInterrupts(level);
  return 1;
}

void THPPlayerStop() {
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.state == THP_PLAYER_STOP) return;
  BOOL level = OSDisableInterrupts();
  // States and callback change in one step, so PlayControl cannot run for a movie being stopped.
  SetBothStates(THP_PLAYER_STOP);
  VISetPostRetraceCallback(OldVIPostCallback);
  OldVIPostCallback = nullptr;
  OSRestoreInterrupts(level);
  // Cancels a drive read still under way before the threads are ended.
  DVDCancel(&p.fileInfo->handle.cb);
  CancelThreads();
  // Empties the used queue without recycling the sets.
  while (PopUsedTextureSet()) {
  }
  // A ramp cut short by the stop jumps to its goal.
  p.curVolume = p.targetVolume;
  p.rampCount = 0;
  p.videoError = 0;
  p.dvdError = 0;
  p.audioError = 0;
}

// --- the post-retrace callback -------------------------------------------------------------------------

void PlayControl(u32 retraceCount) {
  // The earlier callback is called first and whatever the player's state, as PlayControl took its
  // place.
  if (OldVIPostCallback) OldVIPostCallback(retraceCount);
  FrameTried = false;
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.state != THP_PLAYER_PLAY) return;
  if (p.dvdError || p.videoError || p.audioError) {
    // The error stays until THPPlayerStop clears the flags.
    SetBothStates(THP_PLAYER_ERROR);
    return;
  }
  ++p.retraceCount;
  THPTextureSet* taken = nullptr;
  if (p.retraceCount == 0) {
    if (ProperTimingForStart()) {
      // On resuming, the picture may already be ahead; then no frame is taken and the sound starts
      // at once to catch up.
      if (!p.audioExist || p.curVideoNumber - p.curAudioNumber <= 1)
        taken = TakeFrame();
      else
        p.internalState = THP_PLAYER_PLAY;
    } else {
      // The wrong field is next, so the following retrace tries the start again.
      p.retraceCount = -1;
    }
  } else {
    // The sound starts on the second retrace, after the first picture.
    if (p.retraceCount == 1) p.internalState = THP_PLAYER_PLAY;
    // Holds the picture while it is two or more ahead: with video number 2 and audio number 0 it
    // waits until a sound buffer is taken.
    if (ProperTimingForGettingNextFrame() && (!p.audioExist || p.curVideoNumber - p.curAudioNumber < 2))
      taken = TakeFrame();
  }
  // A movie played with this flag is never marked as played to its end.
  if (p.playFlag & 1) return;
  if (p.audioExist) {
    // One sound buffer is counted per frame: starting at frame 40 of 100, the end comes after 60
    // buffers, once the last is used up.
    if (p.curAudioNumber + p.initReadFrame == (s32)p.header.numFrames && !p.playAudioBuffer)
      SetBothStates(THP_PLAYER_PLAYED);
  } else {
    const s32 shown = p.dispTextureSet ? p.dispTextureSet->frameNumber + p.initReadFrame : p.initReadFrame - 1;
    // Waits until a further frame was due and none came, so the last picture keeps its full time
    // on screen.
    if (shown == (s32)p.header.numFrames - 1 && FrameTried && !taken) SetBothStates(THP_PLAYER_PLAYED);
  }
}

// --- drawing and information -------------------------------------------------------------------------------

int THPPlayerDrawCurrentFrame(GXRenderModeObj* rmode, unsigned int x, unsigned int y, unsigned int polygonW,
                              unsigned int polygonH) {
  THPPlayer& p = ActivePlayer;
  if (!p.open || p.state == THP_PLAYER_STOP || !p.dispTextureSet || !rmode) return -1;
  THPTextureSet* set = p.dispTextureSet;
  THPGXYuv2RgbSetup(rmode);
  THPGXYuv2RgbDraw(set->ytexture, set->utexture, set->vtexture, (s16)x, (s16)y, (s16)p.videoInfo.xSize,
                   (s16)p.videoInfo.ySize, (s16)polygonW, (s16)polygonH);
  THPGXRestore();
  // Decoded frames are numbered from the starting frame, so that is added and the sum wrapped: 65
  // + 40 in a movie of 100 frames gives 5.
  return (int)(((u32)set->frameNumber + (u32)p.initReadFrame) % p.header.numFrames);
}

void THPPlayerDrawDone() {
  // Must come before recycling: the decoder may overwrite a set as soon as it is free, and until
  // now the graphics processor could still be reading it.
  GXDrawDone();
  if (!Initialized) return;
  while (THPTextureSet* set = PopUsedTextureSet()) PushFreeTextureSet(set);
}

int THPPlayerGetVideoInfo(THPVideoInfo* videoInfo) {
  if (!ActivePlayer.open || !videoInfo) return 0;
  *videoInfo = ActivePlayer.videoInfo;
  return 1;
}

int THPPlayerGetAudioInfo(THPAudioInfo* audioInfo) {
  if (!ActivePlayer.open || !audioInfo) return 0;
  *audioInfo = ActivePlayer.audioInfo;
  return 1;
}

// The value can change between calls, as PlayControl sets PLAYED or ERROR from the retrace
// callback.
int THPPlayerGetState() { return ActivePlayer.state; }

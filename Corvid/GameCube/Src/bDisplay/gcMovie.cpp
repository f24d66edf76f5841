// Movie playback around the THP player: the arguments and flags, the caller's callback, where the
// player's memory comes from, the audio DMA block that stands in for the game's sound while a movie
// plays, and the loop that draws, flips, reads the controllers and watches for disc errors, reset
// and the quit buttons.
#include <string.h>

#include "bDisplay/display.h"
#include "bDisplay/movie.h"
#include "bDisplay/subtitle.h"
#include "bDisplay/texture.h"
#include "bDisplay/thpPlayer.h"
#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/timer.h"
#include "host/plhost.h"
#include "sdk/ai.h"
#include "sdk/vi.h"

_TBVideo* bVideoInfo;
int bGlobalVideoVolume = 255;
int bStopVideoFlag;
int bVideoFrameCount;
TBVideoCallback videoUserCallback;
void* videoUserCallbackContext;
const int quitButton[8] = {BIINPUT_GAMECUBE_A, BIINPUT_GAMECUBE_B, BIINPUT_GAMECUBE_X,     BIINPUT_GAMECUBE_Y,
                           BIINPUT_GAMECUBE_Z, BIINPUT_GAMECUBE_START, BIINPUT_GAMECUBE_L, BIINPUT_GAMECUBE_R};

namespace {

const unsigned short kMovieAllocFlags = 0x2003;
const u32 kAudioDMABytes = 8192;
const u32 kAudioHalfBytes = 4096;
const u32 kWorkingBytes = 4096;
const size_t kNameBuffer = 256;

// What the audio DMA plays once the movie's block is given back, so that it never reads freed memory.
alignas(32) s16 bVideoSilence[kAudioHalfBytes / 2];
// Whether the DMA ran before the movie started it; if not, it is stopped again at the end.
bool bVideoDMAWasRunning;

u32 Align32(u32 n) { return (n + 31u) & ~31u; }

// A block of movie memory: first asked of the callback, else from the heap (32-byte aligned).
bool TakeBlock(TMemInfo* info, EBVideoMemReq kind, u32 size) {
  void* p = requestUserSupplyMemoryEntry(kind, size);
  if (p && ((uintptr_t)p & 31u)) {
    // The drive, the graphics processor and the audio DMA all work on 32-byte units.
    bkPrintf("bdVideoPlayStream: *** WARNING the block supplied for memory kind %d is not 32-byte aligned; "
             "using the heap\n",
             (int)kind);
    requestUserSupplyMemoryExit(kind, p);
    p = nullptr;
  }
  if (p) {
    info->memDataPtr = p;
    info->userAllocFlag = 1;
    return true;
  }
  info->memDataPtr = bkHeapAllocEx(size, "File", 0, kMovieAllocFlags, bGetCurrentGroup(), 32);
  info->userAllocFlag = 0;
  return info->memDataPtr != nullptr;
}

void GiveBlock(TMemInfo* info, EBVideoMemReq kind) {
  if (info->userAllocFlag)
    requestUserSupplyMemoryExit(kind, info->memDataPtr);
  else
    bkHeapFree(info->memDataPtr);
  info->memDataPtr = nullptr;
  info->userAllocFlag = 0;
}

// The built-in quit channels.
_TBIChannelMap* gQuitMap;
_TBIInputChannel* gQuitChannel[8];

void CreateQuitMap(unsigned int flags) {
  gQuitMap = biCreateMap(8);
  for (int i = 0; i < 8; ++i) gQuitChannel[i] = nullptr;
  if (!gQuitMap) return;
  for (int i = 0; i < 8; ++i) {
    _TBIInputChannel* ch = biCreateChannel(gQuitMap, "Quit", BICHANNELTYPE_DIGITAL, 1, 0, 0, 0);
    if (!ch) continue;
    // Port selector 0xE: the button on the first two controllers.
    biBindInput(ch, quitButton[i] | 0xE0000, 0);
    // A button already held when the movie starts does not skip it.
    biForceDebounce(ch);
    gQuitChannel[i] = ch;
  }
  if (!(flags & BVIDEOFLAG_NONEXCLUSIVEQUIT)) bExclusiveMap = gQuitMap;
}

void DeleteQuitMap(unsigned int flags) {
  if (!(flags & BVIDEOFLAG_NONEXCLUSIVEQUIT) && bExclusiveMap == gQuitMap) bExclusiveMap = nullptr;
  if (gQuitMap) biDeleteMap(gQuitMap);
  gQuitMap = nullptr;
}

bool QuitPressed() {
  for (_TBIInputChannel* ch : gQuitChannel)
    if (ch && ch->value) return true;
  return false;
}

void FreeRecord() {
  bkHeapFree(bVideoInfo);
  bVideoInfo = nullptr;
}

void VideoDims(int* data) {
  data[0] = bVideoInfo ? bVideoInfo->width : 0;
  data[1] = bVideoInfo ? bVideoInfo->height : 0;
  data[2] = bVideoInfo ? bVideoInfo->frames : 0;
}

}  // namespace

// --- memory -------------------------------------------------------------------------------------------------

void* requestUserSupplyMemoryEntry(EBVideoMemReq memReqType, unsigned int memSize) {
  if (!videoUserCallback) return nullptr;
  TBVideoData_RequestMemory request = {memReqType, nullptr, memSize};
  videoUserCallback(EBVIDEOREASONCODE_REQMEMENTRY, 0, &request, videoUserCallbackContext);
  return request.data;
}

void requestUserSupplyMemoryExit(EBVideoMemReq memReqType, void* data) {
  if (!videoUserCallback) return;
  TBVideoData_RequestMemory request = {memReqType, data, 0};
  videoUserCallback(EBVIDEOREASONCODE_REQMEMEXIT, 0, &request, videoUserCallbackContext);
}

int allocAndSetTHPBuffers() {
  _TBVideo* v = bVideoInfo;
  THPPlayer& p = ActivePlayer;
  const u32 readSize = Align32(p.header.bufSize);
  if (!TakeBlock(&v->readBufMem, EBVIDEOMEMREQ_GCTHPREADBUF, THP_READ_BUFFERS * readSize)) return 0;
  for (int i = 0; i < THP_READ_BUFFERS; ++i) p.readBuffer[i].ptr = (u8*)v->readBufMem.memDataPtr + i * readSize;

  const u32 ySize = Align32(p.videoInfo.xSize * p.videoInfo.ySize);
  const u32 uvSize = Align32(p.videoInfo.xSize * p.videoInfo.ySize / 4);
  for (int i = 0; i < THP_TEXTURE_SETS; ++i) {
    if (!TakeBlock(&v->textureBufMem[i], (EBVideoMemReq)(EBVIDEOMEMREQ_GCTHPTEXTUREBUFA + i), ySize + 2 * uvSize))
      return 0;
    THPTextureSet& t = p.textureSet[i];
    t.ytexture = (u8*)v->textureBufMem[i].memDataPtr;
    t.utexture = t.ytexture + ySize;
    t.vtexture = t.utexture + uvSize;
    DCInvalidateRange(t.ytexture, ySize);
    DCInvalidateRange(t.utexture, uvSize);
    DCInvalidateRange(t.vtexture, uvSize);
  }

  if (p.audioExist) {
    const u32 audioSize = Align32(p.header.audioMaxSamples * 4);
    if (!TakeBlock(&v->audioBufMem, EBVIDEOMEMREQ_GCTHPAUDIOBUF, THP_AUDIO_BUFFERS * audioSize)) return 0;
    for (int i = 0; i < THP_AUDIO_BUFFERS; ++i) {
      THPAudioBuffer& a = p.audioBuffer[i];
      a.buffer = (s16*)((u8*)v->audioBufMem.memDataPtr + i * audioSize);
      a.curPtr = a.buffer;
      a.validSample = 0;
    }
  }

  if (!TakeBlock(&v->workingMem, EBVIDEOMEMREQ_GCTHPWORKING, kWorkingBytes)) return 0;
  p.thpWork = v->workingMem.memDataPtr;
  return 1;
}

void freeTHPBuffers() {
  _TBVideo* v = bVideoInfo;
  GiveBlock(&v->readBufMem, EBVIDEOMEMREQ_GCTHPREADBUF);
  for (int i = 0; i < THP_TEXTURE_SETS; ++i)
    GiveBlock(&v->textureBufMem[i], (EBVideoMemReq)(EBVIDEOMEMREQ_GCTHPTEXTUREBUFA + i));
  GiveBlock(&v->audioBufMem, EBVIDEOMEMREQ_GCTHPAUDIOBUF);
  GiveBlock(&v->workingMem, EBVIDEOMEMREQ_GCTHPWORKING);
}

// --- the audio DMA block -----------------------------------------------------------------------------------------

int bVideoAudioInit() {
  _TBVideo* v = bVideoInfo;
  void* block = nullptr;
  if (v->flags & BVIDEOFLAG_THP) {
    if (!TakeBlock(&v->audioDMABufMem, EBVIDEOMEMREQ_GCTHPAUDIODMA, kAudioDMABytes)) return 0;
    block = v->audioDMABufMem.memDataPtr;
  } else {
    v->audioDMABufMem.memDataPtr = bkHeapAllocEx(kAudioDMABytes, "File", 0, kMovieAllocFlags, bGetCurrentGroup(), 32);
    v->audioDMABufMem.userAllocFlag = 0;
    block = v->audioDMABufMem.memDataPtr;
    if (!block) return 0;
  }
  v->SoundBuffer[0] = (short*)block;
  v->SoundBuffer[1] = (short*)((u8*)block + kAudioHalfBytes);
  v->CurrentSoundBuffer = 0;
  if (!AICheckInit()) AIInit(nullptr);
  bVideoDMAWasRunning = AIGetDMAEnableFlag() != 0;
  BOOL level = OSDisableInterrupts();
  v->oldAudioCallback = AIRegisterDMACallback(bVideoAudioCallBack);
  memset(v->SoundBuffer[0], 0, kAudioHalfBytes);
  DCFlushRange(v->SoundBuffer[0], kAudioHalfBytes);
  AIInitDMA(PL_ADDR32(v->SoundBuffer[0]), kAudioHalfBytes);
  AIStartDMA();
  OSRestoreInterrupts(level);
  return 1;
}

void bVideoAudioCallBack() {
  _TBVideo* v = bVideoInfo;
  if (!v) return;
  v->CurrentSoundBuffer ^= 1;
  short* half = v->SoundBuffer[v->CurrentSoundBuffer];
  if (!half) return;
  memset(half, 0, kAudioHalfBytes);
  if (v->flags & BVIDEOFLAG_THP) THPPlayerSetVolume(bGlobalVideoVolume / 2, 0);
  DCFlushRange(half, kAudioHalfBytes);
  AIInitDMA(PL_ADDR32(half), kAudioHalfBytes);
}

void bVideoAudioShutdown() {
  _TBVideo* v = bVideoInfo;
  BOOL level = OSDisableInterrupts();
  AIRegisterDMACallback(v->oldAudioCallback);
  v->CurrentSoundBuffer = 0;
  // The block is about to go: the DMA plays silence from here (or stops, if the movie started it).
  AIInitDMA(PL_ADDR32(bVideoSilence), sizeof bVideoSilence);
  if (!bVideoDMAWasRunning) AIStopDMA();
  OSRestoreInterrupts(level);
  if (v->audioDMABufMem.userAllocFlag)
    requestUserSupplyMemoryExit(EBVIDEOMEMREQ_GCTHPAUDIODMA, v->SoundBuffer[0]);
  else
    bkHeapFree(v->audioDMABufMem.memDataPtr);
  v->audioDMABufMem.memDataPtr = nullptr;
  v->audioDMABufMem.userAllocFlag = 0;
  v->SoundBuffer[0] = v->SoundBuffer[1] = nullptr;
}

// --- pause, continue, stop ------------------------------------------------------------------------------------

void bVideoPause() {
  if (!bVideoInfo) return;
  const unsigned int f = (unsigned int)bVideoInfo->flags;
  if ((f & BVIDEOFLAG_THP) && (f & BVIDEOFLAG_OPEN)) {
    THPPlayerPause();
    bVideoInfo->flags |= BVIDEOFLAG_PAUSED;
  }
}

void bVideoContinue() {
  if (!bVideoInfo) return;
  const unsigned int f = (unsigned int)bVideoInfo->flags;
  if ((f & BVIDEOFLAG_THP) && (f & BVIDEOFLAG_PAUSED)) {
    THPPlayerPlay();
    bVideoInfo->flags &= ~(int)BVIDEOFLAG_PAUSED;
  }
}

void bStopVideo() { bStopVideoFlag = 1; }

// --- playing a movie -------------------------------------------------------------------------------------------

namespace {

// Undoes what was set up before the loop when opening or preparing fails; the result is ERROR.
int FailBeforeLoop(bool opened) {
  if (opened) {
    THPPlayerStop();
    THPPlayerClose();
  }
  THPPlayerQuit();
  if (opened) freeTHPBuffers();
  bVideoInfo->flags &= ~(int)(BVIDEOFLAG_OPEN | BVIDEOFLAG_PAUSED);
  bVideoAudioShutdown();
  FreeRecord();
  return EBVIDEOPLAYSTREAM_ERROR;
}

// One pass's state changes around the subtitles, then the subtitles themselves.
void UpdateSubtitlePass(unsigned long long now, unsigned long long* previous) {
  bInvalidateRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bInvalidateRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_TEXTUREENABLE, 1, 0);
  bdSetTexture(0, nullptr);
  bVideoUpdateSubtitles(bkTimerToMilliseconds(bkTimerDelta(*previous, now)), nullptr);
  *previous = now;
  bdPopRenderState(BDRENDERSTATE_LIGHTING);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
}

// Headless, the player's threads finish their work before each retrace (see THPPlayerSettle).
void WaitForRetrace() {
  THPPlayerSettle();
  VIWaitForRetrace();
}

}  // namespace

int bdVideoPlayStream(const char* filename, unsigned int flags, TBVideoCallback callback, void* context,
                      unsigned int volume, int audioChannel) {
  (void)audioChannel;
  // The name is copied into a buffer of 256 characters: a longer one is refused, not cut.
  const size_t nameLength = filename ? strlen(filename) : 0;
  if (!filename || nameLength >= kNameBuffer) {
    bkPrintf("bdVideoPlayStream: the movie's name is missing or longer than %d characters\n", (int)kNameBuffer - 1);
    return EBVIDEOPLAYSTREAM_ERROR;
  }
  videoUserCallback = callback;
  videoUserCallbackContext = context;
  bStopVideoFlag = 0;
  bVideoInfo = (_TBVideo*)bkHeapAlloc(sizeof(_TBVideo), "File", 0, kMovieAllocFlags);
  if (!bVideoInfo) {
    bkPrintf("bdVideoPlayStream: Unable to allocate working buffer\n");
    return EBVIDEOPLAYSTREAM_ERROR;
  }
  memset(bVideoInfo, 0, sizeof *bVideoInfo);
  _TBVideo* v = bVideoInfo;
  v->flags = (int)flags;
  v->callback = callback;
  v->context = context;
  bGlobalVideoVolume = (int)(volume > 255 ? 255 : volume);
  int result = EBVIDEOPLAYSTREAM_FINISHED;
  const bool thp = (flags & BVIDEOFLAG_THP) != 0;

  if (!bVideoAudioInit()) {
    bkPrintf("bdVideoPlayStream: Unable to allocate working buffer\n");
    FreeRecord();
    return EBVIDEOPLAYSTREAM_ERROR;
  }
  v->framebufferlist[0] = bDisplayInfo.frameBuffer1;
  v->framebufferlist[1] = bDisplayInfo.frameBuffer2;
  v->framebuffercnt = 0;
  if (thp && !THPPlayerInit(THP_MODE_WITH_AX)) {
    bkPrintf("bdVideoPlayStream: Unable to start the movie player\n");
    bVideoAudioShutdown();
    FreeRecord();
    return EBVIDEOPLAYSTREAM_ERROR;
  }
  char name[kNameBuffer];
  for (size_t i = 0; i <= nameLength; ++i) name[i] = filename[i] == '\\' ? '/' : filename[i];

  int x = 0, y = 0;
  u32 lastRetrace = 0;
  bool playerOpen = false;
  if (thp) {
    if (!THPPlayerOpen(name, 0)) {
      bkPrintf("bdVideoPlayStream: Unable to load %s [as %s]\n", filename, name);
      THPPlayerQuit();
      bVideoAudioShutdown();
      FreeRecord();
      return EBVIDEOPLAYSTREAM_ERROR;
    }
    playerOpen = true;
    v->flags |= BVIDEOFLAG_OPEN;
    bHandleDVDErrors(nullptr);
    bResetCheck(0);
    THPVideoInfo videoInfo;
    THPAudioInfo audioInfo;
    THPPlayerGetVideoInfo(&videoInfo);
    THPPlayerGetAudioInfo(&audioInfo);
    v->width = (int)videoInfo.xSize;
    v->height = (int)videoInfo.ySize;
    v->frames = -1;
    x = ((int)bDisplayInfo.rmode.fbWidth - v->width) >> 1;
    y = ((int)bDisplayInfo.rmode.efbHeight - v->height) >> 1;
    if (!allocAndSetTHPBuffers()) {
      bkPrintf("bdVideoPlayStream: Unable to allocate working buffer\n");
      return FailBeforeLoop(true);
    }
    if (!THPPlayerPrepare(0, 0, 0)) {
      bkPrintf("bdVideoPlayStream: Preload failed\n");
      return FailBeforeLoop(true);
    }
    bHandleDVDErrors(nullptr);
    bResetCheck(0);
    // Headless, play starts on a retrace. The disc waits of the opening move the virtual clock a
    // little; a retrace passed during them would otherwise be caught up in the first pass together
    // with the first retrace of play, and the sound would start a retrace early against the picture.
    if (PLClockIsVirtual()) WaitForRetrace();
    THPPlayerPlay();
    lastRetrace = VIGetRetraceCount();
  }
  if (flags & BVIDEOFLAG_VERBOSE) bkPrintf("bdVideoPlayStream:   Dimensions : %d x %d\n", v->width, v->height);
  if (!(flags & BVIDEOFLAG_NOQUITBUTTONS)) CreateQuitMap(flags);

  bool loop = true;
  if (callback) {
    TBVideoData_Init init;
    VideoDims(&init.xDim);
    if (!callback(EBVIDEOREASONCODE_INIT, 0, &init, context)) {
      result = EBVIDEOPLAYSTREAM_INITFAILED;
      loop = false;
    }
  }
  bVideoFrameCount = 0;
  if (!thp) loop = false;

  unsigned long long previousTime = 0;
  while (loop) {
    bdPushRenderState(BDRENDERSTATE_ALPHATEST, 1, 0);
    const int drawn = THPPlayerDrawCurrentFrame(&bDisplayInfo.rmode, (unsigned int)x, (unsigned int)y,
                                                (unsigned int)v->width, (unsigned int)v->height);
    bdPopRenderState(BDRENDERSTATE_ALPHATEST);
    THPPlayerDrawDone();
    if (callback) {
      TBVideoData_Render render;
      memset(&render, 0, sizeof render);
      VideoDims(&render.xDim);
      callback(EBVIDEOREASONCODE_POSTRENDER, bVideoFrameCount, &render, context);
    }
    const unsigned long long now = bkTimerRead();
    if (bVideoFrameCount++ == 0) previousTime = now;
    UpdateSubtitlePass(now, &previousTime);

    const int discError = bHandleDVDErrors(nullptr);
    bResetCheck(0);
    if (discError && bSubtitlesEnabled) break;

    while (VIGetRetraceCount() < lastRetrace + 1) WaitForRetrace();
    if (drawn >= 0) {
      THPPlayerSettle();
      bdFlip(0, 0, 0, 0, 0);
    }
    bSetZBuffer(BDZDEPTH_LINEAR);
    lastRetrace = VIGetRetraceCount();

    const int state = THPPlayerGetState();
    if (state == THP_PLAYER_PLAYED) break;
    if (state == THP_PLAYER_ERROR) {
      // A read or decode error while playing is reported, not passed off as the end of the movie.
      result = EBVIDEOPLAYSTREAM_ERROR;
      break;
    }
    if (bStopVideoFlag) {
      THPPlayerStop();
      THPPlayerClose();
      playerOpen = false;
      bStopVideoFlag = 0;
      result = EBVIDEOPLAYSTREAM_USERQUIT;
      break;
    }
    if (!(flags & BVIDEOFLAG_NOINPUTREAD)) biReadDevices(0.016666668f);
    if (!(flags & BVIDEOFLAG_NOQUITBUTTONS) && QuitPressed()) {
      result = EBVIDEOPLAYSTREAM_USERQUIT;
      break;
    }
    if (callback) {
      TBVideoData_TestQuit testQuit;
      VideoDims(&testQuit.xDim);
      if (!callback(EBVIDEOREASONCODE_TESTQUIT, bVideoFrameCount, &testQuit, context)) {
        result = EBVIDEOPLAYSTREAM_CALLBACKQUIT;
        break;
      }
    }
  }

  // The ending.
  if (playerOpen) {
    THPPlayerStop();
    THPPlayerClose();
  }
  TBVideoData_Shutdown shutdown;
  VideoDims(&shutdown.xDim);
  if (thp) {
    freeTHPBuffers();
    THPPlayerQuit();
    v->flags &= ~(int)(BVIDEOFLAG_OPEN | BVIDEOFLAG_PAUSED);
  }
  bVideoAudioShutdown();
  FreeRecord();
  if (callback) callback(EBVIDEOREASONCODE_SHUTDOWN, bVideoFrameCount, &shutdown, context);
  if (!(flags & BVIDEOFLAG_NOQUITBUTTONS)) DeleteQuitMap(flags);
  return result;
}

// Movie playback: bdVideoPlayStream plays one THP movie full-screen and returns when it has ended,
// was skipped or failed. For the whole movie it owns the main thread, the screen and the audio
// output: its own loop draws the current frame, flips, reads the controllers and checks for disc
// errors and the reset button. The THP player (thpPlayer.h) reads, decodes, times and mixes.
#pragma once
#include "bDisplay/primitive.h"
#include "bKernel/bTypes.h"

struct _TBTexture;

// --- Flags of bdVideoPlayStream (other bits have no effect on this platform) -----------------------------
#define BVIDEOFLAG_NOQUITBUTTONS 0x0001u     // only the TESTQUIT callback can end the movie early
#define BVIDEOFLAG_VERBOSE 0x0002u           // log the movie's dimensions
#define BVIDEOFLAG_NONEXCLUSIVEQUIT 0x0004u  // the quit map is not made the exclusive input map
#define BVIDEOFLAG_THP 0x0040u               // play the file with the THP player; without it nothing plays
#define BVIDEOFLAG_OPEN 0x0080u              // set by the engine: the movie is open in the player
#define BVIDEOFLAG_PAUSED 0x0100u            // set by the engine: paused by bVideoPause
#define BVIDEOFLAG_NOINPUTREAD 0x8000u       // the loop does not read the input devices

/// The callback's reason.
enum EBVideoReasonCode {
  EBVIDEOREASONCODE_INIT = 0,
  EBVIDEOREASONCODE_SHUTDOWN = 1,
  EBVIDEOREASONCODE_RENDER = 2,
  EBVIDEOREASONCODE_POSTRENDER = 3,
  EBVIDEOREASONCODE_TESTQUIT = 4,
  EBVIDEOREASONCODE_REQMEMENTRY = 5,
  EBVIDEOREASONCODE_REQMEMEXIT = 6,
  EBVIDEOREASONCODE_CLEAR = 7,
  EBVIDEOREASONCODE_POSTENDSCENE = 8,
};

/// The result of bdVideoPlayStream.
enum EBVideoPlayStream {
  EBVIDEOPLAYSTREAM_FINISHED = 0,
  EBVIDEOPLAYSTREAM_MEMCARDCHANGE = 1,
  EBVIDEOPLAYSTREAM_PADCHANGE = 2,
  EBVIDEOPLAYSTREAM_USERQUIT = 3,
  EBVIDEOPLAYSTREAM_CALLBACKQUIT = 4,
  EBVIDEOPLAYSTREAM_INITFAILED = 5,
  EBVIDEOPLAYSTREAM_ERROR = 6,
};

/// The kind of movie memory asked of the callback.
enum EBVideoMemReq {
  EBVIDEOMEMREQ_GCTHPAUDIODMA = 0,
  EBVIDEOMEMREQ_GCTHPREADBUF = 1,
  EBVIDEOMEMREQ_GCTHPTEXTUREBUFA = 2,
  EBVIDEOMEMREQ_GCTHPTEXTUREBUFB = 3,
  EBVIDEOMEMREQ_GCTHPTEXTUREBUFC = 4,
  EBVIDEOMEMREQ_GCTHPAUDIOBUF = 5,
  EBVIDEOMEMREQ_GCTHPWORKING = 6,
  EBVIDEOMEMREQ_NOOF = 7,
};

// --- Callback data ---------------------------------------------------------------------------------------------

struct TBVideoData_Init {
  int xDim, yDim, noofFrames;  // the movie's size, and -1
};
struct TBVideoData_TestQuit {
  int xDim, yDim, noofFrames;
};
struct TBVideoData_Shutdown {
  int xDim, yDim, noofFrames;
};
struct TBVideoData_Render {
  _TBPrimVertex verts[4];  // not filled on this platform
  float matrix[4][4];      // not filled on this platform
  _TBTexture* texture;     // NULL on this platform
  int xDim, yDim, noofFrames;
  unsigned int projectionMode;  // not filled on this platform
};
struct TBVideoData_RequestMemory {
  EBVideoMemReq memReqType;
  void* data;              // REQMEMENTRY: the callback stores a block here; REQMEMEXIT: the block given back
  unsigned int sizeReqd;   // bytes wanted; 0 for REQMEMEXIT
};

typedef int (*TBVideoCallback)(EBVideoReasonCode reason, int frame, void* data, void* context);

// --- The running movie -------------------------------------------------------------------------------------------

struct TMemInfo {
  void* memDataPtr;
  u8 userAllocFlag;  // 1: the callback supplied it and gets it back; 0: from the engine heap
};

struct _TBVideo {
  int flags;
  int width, height;
  int frames;  // -1: not reported on this platform
  void* framebufferlist[2];
  int framebuffercnt;
  void* picturebuf[2];  // not used on this platform
  int picturebufcnt;
  _TBTexture* texture;  // NULL on this platform
  short* SoundBuffer[2];         // the two 4096-byte halves of the audio DMA block
  u32 CurrentSoundBuffer;        // the half queued last
  void (*oldAudioCallback)(void);  // the audio DMA callback installed before the movie
  void* verts;                   // not used on this platform
  TBVideoCallback callback;
  void* context;
  TMemInfo audioDMABufMem;
  TMemInfo readBufMem;
  TMemInfo textureBufMem[3];
  TMemInfo audioBufMem;
  TMemInfo workingMem;
};

/// The running movie; NULL while none runs.
extern _TBVideo* bVideoInfo;
/// The movie volume, 0 to 255 (initially 255).
extern int bGlobalVideoVolume;
/// Nonzero asks the running movie to stop (result USERQUIT); set by bStopVideo().
extern int bStopVideoFlag;
/// Passes of the playback loop so far: the callbacks' frame argument.
extern int bVideoFrameCount;
extern TBVideoCallback videoUserCallback;
extern void* videoUserCallbackContext;
/// The inputs of the built-in quit channels: A, B, X, Y, Z, START, L, R.
extern const int quitButton[8];

// --- Playback ----------------------------------------------------------------------------------------------------

/// Plays a THP movie (the full path; '\' read as '/') and blocks until it is over. callback may be
/// NULL; volume is 0 to 255; audioChannel is not used. Returns an EBVideoPlayStream: FINISHED at
/// the end, USERQUIT (quit button, bStopVideo), CALLBACKQUIT (TESTQUIT returned 0), INITFAILED
/// (INIT returned 0), ERROR when the movie cannot be opened or prepared, its memory cannot be had,
/// the name does not fit 256 characters, or a read or decode fails while it plays.
int bdVideoPlayStream(const char* filename, unsigned int flags, TBVideoCallback callback, void* context,
                      unsigned int volume, int audioChannel);
/// Pauses a running THP movie (disc errors); nothing otherwise.
void bVideoPause();
/// Resumes a paused THP movie; nothing otherwise.
void bVideoContinue();
/// Asks the running movie to stop (the reset handling); the loop ends it within one pass.
void bStopVideo();

// --- Inside playback ---------------------------------------------------------------------------------------------
void* requestUserSupplyMemoryEntry(EBVideoMemReq memReqType, unsigned int memSize);
void requestUserSupplyMemoryExit(EBVideoMemReq memReqType, void* data);
int allocAndSetTHPBuffers();
void freeTHPBuffers();
int bVideoAudioInit();
void bVideoAudioShutdown();
void bVideoAudioCallBack();

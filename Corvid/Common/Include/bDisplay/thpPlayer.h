// The THP movie player: a read thread, an audio-decode thread and a video-decode thread work ahead
// of the display through message queues; the post-retrace callback chooses the frame shown, keeping
// the picture in step with the sound and the movie's frame rate, and detects the end; the audio DMA
// callback mixes the movie's sound into the output with a volume ramp; drawing converts a frame's
// Y, U and V planes to RGB on the graphics processor and puts the display's cached state back.
//
// All memory is supplied by the caller (bdVideoPlayStream) between THPPlayerOpen and
// THPPlayerPrepare; the player allocates nothing while playing.
#pragma once
#include "bKernel/bTypes.h"
#include "bKernel/file.h"
#include "sdk/gxstruct.h"
#include "sdk/os.h"

// --- The file (big-endian on disc; host order once read) -------------------------------------------

#define THP_VERSION 0x11000u
#define THP_READ_BUFFERS 10
#define THP_TEXTURE_SETS 3
#define THP_AUDIO_BUFFERS 3
#define THP_MAX_COMPONENTS 16

struct THPHeader {
  char magic[4];  // "THP" and a zero byte
  u32 version;    // THP_VERSION
  u32 bufSize;    // one read buffer: at least the largest frame
  u32 audioMaxSamples;  // most sample pairs in one frame's sound
  f32 frameRate;
  u32 numFrames;
  u32 firstFrameSize;
  u32 movieDataSize;
  u32 compInfoDataOffsets;
  u32 offsetDataOffsets;  // 0 when the file has no frame-offset table
  u32 movieDataOffsets;
  u32 finalFrameDataOffsets;
};
static_assert(sizeof(THPHeader) == 48, "THPHeader is 48 bytes");

struct THPFrameCompInfo {
  u32 numComponents;
  u8 frameComp[THP_MAX_COMPONENTS];  // THPComponent per component
};
static_assert(sizeof(THPFrameCompInfo) == 20, "THPFrameCompInfo is 20 bytes");

struct THPVideoInfo {
  u32 xSize;
  u32 ySize;
  u32 videoType;  // THPVideoType
};
static_assert(sizeof(THPVideoInfo) == 12, "THPVideoInfo is 12 bytes");

struct THPAudioInfo {
  u32 sndChannels;
  u32 sndFrequency;
  u32 sndNumSamples;
  u32 sndNumTracks;
};
static_assert(sizeof(THPAudioInfo) == 16, "THPAudioInfo is 16 bytes");

enum THPPlayerState {
  THP_PLAYER_STOP = 0,
  THP_PLAYER_PREPARE = 1,
  THP_PLAYER_PLAY = 2,
  THP_PLAYER_PLAYED = 3,
  THP_PLAYER_PAUSE = 4,
  THP_PLAYER_ERROR = 5,
};

enum THPPlayerMode {
  THP_MODE_ALONE = 0,
  THP_MODE_WITH_AX = 1,
  THP_MODE_WITH_MUSYX = 2,
};

enum THPVideoType {
  THP_VIDEO_NON_INTERLACE = 0,
  THP_VIDEO_ODD_INTERLACE = 1,
  THP_VIDEO_EVEN_INTERLACE = 2,
};

enum THPComponent {
  THP_VIDEO_COMP = 0,
  THP_AUDIO_COMP = 1,
  THP_NOCOMP_COMP = 255,
};

// --- The player's records ----------------------------------------------------------------------------

struct THPReadBuffer {
  u8* ptr;           // ALIGN32(bufSize) bytes
  s32 frameNumber;   // counted from the first frame read
  volatile s32 isValid;  // not used
  u32 frameSize;     // the bytes read into it
};

struct THPTextureSet {
  u8* ytexture;  // xSize x ySize, I8 tiles
  u8* utexture;  // (xSize / 2) x (ySize / 2), I8 tiles
  u8* vtexture;
  s32 frameNumber;
};

struct THPAudioBuffer {
  s16* buffer;      // up to audioMaxSamples stereo pairs
  s16* curPtr;      // the next pair to play
  u32 validSample;  // pairs left
};

struct THPPlayer {
  _TBFileHandleType* fileInfo;
  THPHeader header;
  THPFrameCompInfo compInfo;
  THPVideoInfo videoInfo;
  THPAudioInfo audioInfo;
  void* thpWork;
  s32 open;
  u8 state;          // THPPlayerState
  u8 internalState;  // the state the mixer follows
  u8 playFlag;       // bit 0: loop
  u8 audioExist;
  volatile s32 dvdError;    // -1 after a failed or short disc read, or a frame the buffers cannot hold
  volatile s32 videoError;  // the video decoder's error
  volatile s32 audioError;  // 1 after a sound track that did not decode
  s32 onMemory;
  u8* movieData;
  s32 initOffset;
  s32 initReadSize;
  s32 initReadFrame;
  s64 retraceCount;  // retraces since play started, -1 before the first
  s32 prevCount;
  s32 curCount;
  volatile s32 videoAhead;  // decoded frames not yet taken for display
  f32 curVolume;
  f32 targetVolume;
  f32 deltaVolume;
  s32 rampCount;
  s32 curAudioTrack;
  s32 curVideoNumber;
  s32 curAudioNumber;
  THPTextureSet* dispTextureSet;
  THPAudioBuffer* playAudioBuffer;
  THPReadBuffer readBuffer[THP_READ_BUFFERS];
  THPTextureSet textureSet[THP_TEXTURE_SETS];
  THPAudioBuffer audioBuffer[THP_AUDIO_BUFFERS];
};

/// The player's one record.
extern THPPlayer ActivePlayer;

// --- The player ------------------------------------------------------------------------------------------

/// Starts the player with an audio mode (THPPlayerMode); 0 when the decoder does not start or, in
/// a mode with another audio system, no audio DMA callback was installed before.
int THPPlayerInit(int audioSystem);
/// Ends the player: the audio callback found at THPPlayerInit goes back, the pixel format is restored.
void THPPlayerQuit();
/// Opens a movie: 0 when not initialised, a movie is open already, the file cannot be read, or its
/// header or component records are not those of a movie this player can play (each logged).
/// Playing from memory (onMemory nonzero) is not supported and refused.
int THPPlayerOpen(const char* fileName, int onMemory);
/// Closes the movie; 0 unless a movie is open and stopped.
int THPPlayerClose();
/// Starts the threads from frame frameNum (looping with bit 0 of playFlag, sound track audioTrack)
/// and returns once the first frame is decoded; 0 when refused or the first frame fails.
int THPPlayerPrepare(int frameNum, int playFlag, int audioTrack);
/// Starts or resumes; 0 unless prepared or paused.
int THPPlayerPlay();
/// Pauses; 0 unless playing.
int THPPlayerPause();
/// Stops playback and ends the threads; nothing unless a movie is open and not stopped.
void THPPlayerStop();
/// Draws the frame on display at (x, y) stretched to polygonW x polygonH (all four cut to signed
/// 16 bits); the frame's number within the movie, or -1 when nothing was drawn.
int THPPlayerDrawCurrentFrame(GXRenderModeObj* rmode, unsigned int x, unsigned int y, unsigned int polygonW,
                              unsigned int polygonH);
/// Waits for the graphics processor, then frees the frames taken off the screen for decoding.
void THPPlayerDrawDone();
/// Copy the open movie's records; 0 when no movie is open.
int THPPlayerGetVideoInfo(THPVideoInfo* videoInfo);
int THPPlayerGetAudioInfo(THPAudioInfo* audioInfo);
/// The public state (THPPlayerState).
int THPPlayerGetState();
/// The volume (0 to 127) reached after time milliseconds (0 to 60000); 0 when no movie with sound
/// is open.
int THPPlayerSetVolume(int vol, int time);

/// Headless runs only: waits (a bounded time) until the player's threads have done all the work
/// they can do, so that on the virtual clock decoding takes no time and a run repeats exactly.
/// Does nothing in a window or when disabled with THPPlayerSetSettle(0) (tests of a slow decoder).
void THPPlayerSettle();
void THPPlayerSetSettle(int enable);

// --- Inside the player (shared by its files) -------------------------------------------------------------

/// The post-retrace callback: chooses the frame shown and detects the end.
void PlayControl(u32 retraceCount);
/// The audio DMA callback and the mix of movie sound onto a source.
void THPAudioMixCallback();
void MixAudio(s16* destination, const s16* source, u32 sample);

void InitAllMessageQueue();
int CreateReadThread(s32 priority);
int CreateVideoDecodeThread(s32 priority, u8* ptr);
int CreateAudioDecodeThread(s32 priority, u8* ptr);
void ReadThreadStart();
void VideoDecodeThreadStart();
void AudioDecodeThreadStart();
void ReadThreadCancel();
void VideoDecodeThreadCancel();
void AudioDecodeThreadCancel();

void PushFreeReadBuffer(THPReadBuffer* buffer);
THPTextureSet* PopDecodedTextureSet(s32 flag);
void PushUsedTextureSet(THPTextureSet* set);
THPTextureSet* PopUsedTextureSet();
void PushFreeTextureSet(THPTextureSet* set);
THPAudioBuffer* PopDecodedAudioBuffer(s32 flag);
void PushFreeAudioBuffer(THPAudioBuffer* buffer);
void PrepareReady(int flag);
int WaitUntilPrepare();
/// Sets up UsedTextureSetQueue (THPPlayerInit).
void InitUsedTextureSetQueue();

/// The YUV to RGB conversion: set-up, one quad, and the display's state put back.
void THPGXYuv2RgbSetup(GXRenderModeObj* rmode);
void THPGXYuv2RgbDraw(u8* yTexture, u8* uTexture, u8* vTexture, s16 x, s16 y, s16 textureWidth, s16 textureHeight,
                      s16 polygonWidth, s16 polygonHeight);
void THPGXRestore();
void THPGXReset();

// --- Module state (shared by the player's files) ---------------------------------------------------------

#define THP_MIX_PAIRS 160  // one audio DMA period of the mix: 5 ms at 32 kHz
extern int Initialized;
extern int AudioSystem;  // THPPlayerMode
extern void (*OldAIDCallback)(void);
extern void (*OldVIPostCallback)(u32 retraceCount);
/// The two mix buffers the audio interface plays in turn (640 bytes each, 32-byte aligned).
extern s16 SoundBuffer[2][THP_MIX_PAIRS * 2];
extern int SoundBufferIndex;
/// The other audio system's output of the latest and of the previous DMA period.
extern s16* LastAudioBuffer;
extern s16* CurAudioBuffer;
/// floor(32768 x (i / 127) squared).
extern u16 VolumeTable[128];

// THP movie decoder library: decodes one frame's video component into Y, U and V planes and one
// audio track into 16-bit stereo pairs.
//
// The encodings are the console's own, so the project's movies are ordinary THP files:
// - A video component is a baseline JPEG with 4:2:0 sampling (Y 2x2, Cb and Cr 1x1) whose entropy-
//   coded scan is stored without byte stuffing: where a standard JPEG scan has FF 00, the component
//   has a bare FF. It starts with SOI, carries its own tables, has no restart interval and ends with
//   EOI. The decoder restores the stuffing and decodes it with libjpeg-turbo.
// - An audio track is a header (big-endian: channel size u32, sample count u32, 16 s16 coefficients
//   per channel, then two s16 history samples per channel, the most recent first; 8 + 36 x channels
//   bytes) followed by each channel's 4-bit ADPCM data, channel c at header + c x channel size. The
//   data is frames of 8 bytes for 14 samples (a header byte: predictor index in the high nibble,
//   scale in the low nibble; then 14 signed nibbles, high nibble first), the last frame short
//   (1 + half its sample count rounded up). A sample is
//   (nibble x 2^scale x 2048 + c1 x h1 + c2 x h2) >> 11, clamped to 16 bits, with no rounding term;
//   h1 and h2 carry on from frame to frame.
//
// Both calls take the sizes the player knows from the file (the component's size, the movie's
// dimensions, the audio buffer's capacity and channel count) and refuse data that does not fit
// them, so a malformed movie is reported and never read or written out of bounds.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The size of the work area THPVideoDecode takes.
#define THP_WORK_SIZE 4096

/// Results of THPVideoDecode.
#define THP_OK 0
#define THP_ERR_NOT_INITIALIZED 1  // THPInit has not run
#define THP_ERR_BAD_ARGUMENT 2     // missing planes, or dimensions that are not multiples of 16
#define THP_ERR_FORMAT 3           // not a THP picture: markers, segments or JPEG kind are wrong
#define THP_ERR_SIZE 4             // the picture's dimensions are not those of the movie
#define THP_ERR_DATA 5             // the compressed picture is corrupt or cut short

/// Starts the decoder; returns TRUE when it is ready. Calling it again does no harm.
BOOL THPInit(void);

/// Decodes the video component at file (fileSize bytes) of an xSize by ySize movie into the three
/// planes: Y of xSize x ySize samples, U and V of (xSize / 2) x (ySize / 2), each in the graphics
/// processor's 8-bit intensity (I8) texture layout of 8 x 4 texel tiles of 32 bytes, row of tiles
/// after row of tiles, so the planes load directly as I8 textures. xSize and ySize must be
/// multiples of 16. work is the THP_WORK_SIZE-byte work area (not needed on this host; may be NULL).
/// Returns THP_OK, or an error above with the planes' contents unspecified.
s32 THPVideoDecode(const void* file, void* tileY, void* tileU, void* tileV, void* work, u32 fileSize, u32 xSize,
                   u32 ySize);

/// Decodes the audio track at audioFrame (frameSize bytes, channels 1 or 2) into audioBuffer as
/// interleaved 16-bit (left, right) pairs in host order, a mono track playing on both sides; flag
/// must be 0. Returns the number of pairs written, or -1 when the track is malformed or holds more
/// than maxPairs pairs (then nothing is written).
s32 THPAudioDecode(s16* audioBuffer, const void* audioFrame, s32 flag, u32 frameSize, u32 channels, u32 maxPairs);

#ifdef __cplusplus
}
#endif

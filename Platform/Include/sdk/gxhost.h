// Host side of the graphics stand-in: how addresses travel in the command stream, counters for
// benchmarks and tests, and the embedded frame buffer's size. The system's code does not use these.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Addresses in the stream. The system's memory lies below 2 GB, so an address usually travels as
// itself: in 32-bit fields (array bases) the address, in 24-bit fields (image addresses, as the
// console keeps them) the address divided by 32. Memory that does not fit (host allocations of
// tests and tools, or an image not aligned to 32 bytes) travels as a handle that the stand-in
// resolves: 0xF0000000 + n in 32-bit fields, 0xF00000 + n in 24-bit fields.
u32 PLGXEncodeAddress32(const void* p);
u32 PLGXEncodeAddress24(const void* p);
/// The memory behind a field value, or NULL for 0 or an unknown handle.
u8* PLGXResolveAddress32(u32 v);
u8* PLGXResolveAddress24(u32 v);
/// Whether bytes [p, p + n) are mapped readable (writable) memory of this process.
int PLGXReadable(const void* p, size_t n);
int PLGXWritable(const void* p, size_t n);

typedef struct PLGXStats {
  u64 vertices;    // vertices decoded
  u64 triangles;   // triangles set up after clipping and culling
  u64 pixels;      // pixels written to the frame buffer
  u64 errors;      // malformed commands refused
} PLGXStats;
void PLGXGetStats(PLGXStats* stats);
void PLGXResetStats(void);

/// Threads the rasteriser draws the tiles of the frame on (1 .. 16; the default is the processors the
/// process may run on, up to 8, or QF_RASTER_THREADS). The frames are the same at any count.
void PLGXSetRasterThreads(int n);
int PLGXRasterThreads(void);
/// With general set, the rasteriser draws by its general paths only (depth tested with the other
/// tests, every texture through the full sampler, one thread, every vertex transformed on its own):
/// tests compare the fast paths with it.
void PLGXSetRasterGeneral(int general);
/// With base set, the fast paths use only the instructions every x86-64 processor has, even where
/// wider ones are there: tests compare that copy of them with the one the processor would choose.
/// With base 2 they use at most the 256-bit instructions of AVX2 (not those of AVX-512), where the
/// processor has them: the copy for processors without AVX-512.
void PLGXSetRasterBaseVectors(int base);

#define PL_GX_EFB_WIDTH 640
#define PL_GX_EFB_HEIGHT 528

#ifdef __cplusplus
}
#endif

// THP video components: the JPEG picture of one frame, stored with its scan unstuffed, restored to a
// standard JPEG stream and decoded by libjpeg-turbo straight to its Y, Cb and Cr planes (no colour
// conversion, no upsampling), which are then laid out as I8 texture tiles.
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <vector>

#include <jpeglib.h>

#include "sdk/thp.h"

namespace {

std::atomic<int> gInitialized{0};

// The largest picture accepted; the console's movies are far smaller, and a bound keeps a bad
// size from asking for a huge buffer.
const u32 kMaxDimension = 4096;

u32 Be16(const u8* p) { return (u32)p[0] << 8 | p[1]; }

// Buffers kept per decoding thread so that a frame allocates nothing once the first has run.
struct Scratch {
  std::vector<u8> jpeg;
  std::vector<u8> plane[3];
};
thread_local Scratch tScratch;

// Walks the segments from SOI to SOS. Returns the offset of the first scan byte, or 0 when the
// markers are not those of a THP picture.
u32 FindScan(const u8* p, u32 size) {
  if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return 0;
  u32 pos = 2;
  for (;;) {
    if (pos >= size || p[pos] != 0xFF) return 0;
    while (pos < size && p[pos] == 0xFF) ++pos;  // fill bytes before a marker
    if (pos + 3 > size) return 0;
    const u8 marker = p[pos];
    // Markers without a length (TEM, RSTn, SOI, EOI) have no place in the header part.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) return 0;
    const u32 len = Be16(p + pos + 1);
    if (len < 2 || pos + 1 + len > size) return 0;
    const u8* body = p + pos + 3;
    // Only baseline pictures: the other frame kinds (extended, progressive, lossless, arithmetic).
    if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return 0;
    // A restart marker in an unstuffed scan cannot be told from data, so THP pictures have none.
    if (marker == 0xDD && (len < 4 || Be16(body) != 0)) return 0;
    pos += 1 + len;
    if (marker == 0xDA) return pos;
  }
}

// Rebuilds the standard stream: the header part as it is, the scan with FF 00 for every FF, EOI.
// Returns false when the component does not end with EOI (zero padding after it is allowed).
bool Restuff(const u8* p, u32 size, u32 scanStart, std::vector<u8>* out) {
  u32 end = size;
  while (end > scanStart && p[end - 1] == 0x00) --end;
  if (end < scanStart + 2 || p[end - 2] != 0xFF || p[end - 1] != 0xD9) return false;
  end -= 2;
  size_t ffs = 0;
  for (u32 i = scanStart; i < end; ++i) ffs += p[i] == 0xFF;
  out->resize(scanStart + (size_t)(end - scanStart) + ffs + 2);
  u8* o = out->data();
  memcpy(o, p, scanStart);
  o += scanStart;
  for (u32 i = scanStart; i < end; ++i) {
    *o++ = p[i];
    if (p[i] == 0xFF) *o++ = 0x00;
  }
  *o++ = 0xFF;
  *o++ = 0xD9;
  return true;
}

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
  ErrorManager* e = (ErrorManager*)cinfo->err;
  longjmp(e->jump, 1);
}

// Warnings (corrupt data, a premature end) are counted and make the frame fail; nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) cinfo->err->num_warnings++;
}
void OutputMessage(j_common_ptr) {}

bool SamplingIs420(const jpeg_decompress_struct& c) {
  if (c.num_components != 3) return false;
  const jpeg_component_info* ci = c.comp_info;
  return ci[0].h_samp_factor == 2 && ci[0].v_samp_factor == 2 && ci[1].h_samp_factor == 1 &&
         ci[1].v_samp_factor == 1 && ci[2].h_samp_factor == 1 && ci[2].v_samp_factor == 1;
}

// Decodes the standard stream into three linear planes. Kept free of objects with destructors,
// because libjpeg leaves by longjmp on an error.
s32 DecodeJpeg(const u8* jpeg, size_t size, u32 xSize, u32 ySize, u8* planes[3]) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  volatile s32 result = THP_ERR_DATA;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return result;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg, (unsigned long)size);
  result = THP_ERR_FORMAT;
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.progressive_mode || cinfo.arith_code ||
      cinfo.data_precision != 8 || !SamplingIs420(cinfo)) {
    jpeg_destroy_decompress(&cinfo);
    return THP_ERR_FORMAT;
  }
  if (cinfo.image_width != xSize || cinfo.image_height != ySize) {
    jpeg_destroy_decompress(&cinfo);
    return THP_ERR_SIZE;
  }
  result = THP_ERR_DATA;
  cinfo.out_color_space = JCS_YCbCr;
  cinfo.raw_data_out = TRUE;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  // Sixteen luma rows and eight rows of each chroma plane per call, straight into the planes.
  JSAMPROW rows[3][16];
  JSAMPARRAY arrays[3] = {rows[0], rows[1], rows[2]};
  const u32 cw = xSize / 2;
  while (cinfo.output_scanline < ySize) {
    const u32 y0 = cinfo.output_scanline;
    for (int r = 0; r < 16; ++r) rows[0][r] = planes[0] + (size_t)(y0 + r) * xSize;
    for (int r = 0; r < 8; ++r) {
      rows[1][r] = planes[1] + (size_t)(y0 / 2 + r) * cw;
      rows[2][r] = planes[2] + (size_t)(y0 / 2 + r) * cw;
    }
    if (jpeg_read_raw_data(&cinfo, arrays, 16) != 16) break;
  }
  const bool complete = cinfo.output_scanline == ySize;
  if (complete) jpeg_finish_decompress(&cinfo);
  const bool clean = complete && err.pub.num_warnings == 0;
  jpeg_destroy_decompress(&cinfo);
  return clean ? THP_OK : THP_ERR_DATA;
}

// Lays a linear plane out as I8 tiles: 8 x 4 texels, 32 bytes each.
void TileI8(const u8* src, u32 w, u32 h, u8* dst) {
  const u32 tilesX = w / 8;
  for (u32 ty = 0; ty < h / 4; ++ty) {
    for (u32 tx = 0; tx < tilesX; ++tx) {
      u8* t = dst + ((size_t)ty * tilesX + tx) * 32;
      for (u32 r = 0; r < 4; ++r) memcpy(t + r * 8, src + (size_t)(ty * 4 + r) * w + tx * 8, 8);
    }
  }
}

}  // namespace

extern "C" {

BOOL THPInit(void) {
  gInitialized.store(1);
  return TRUE;
}

s32 THPVideoDecode(const void* file, void* tileY, void* tileU, void* tileV, void* work, u32 fileSize, u32 xSize,
                   u32 ySize) {
  (void)work;
  if (!gInitialized.load()) return THP_ERR_NOT_INITIALIZED;
  if (!tileY || !tileU || !tileV || xSize == 0 || ySize == 0 || xSize % 16 || ySize % 16 ||
      xSize > kMaxDimension || ySize > kMaxDimension)
    return THP_ERR_BAD_ARGUMENT;
  if (!file) return THP_ERR_FORMAT;
  const u8* p = (const u8*)file;
  const u32 scan = FindScan(p, fileSize);
  if (scan == 0) return THP_ERR_FORMAT;
  Scratch& s = tScratch;
  if (!Restuff(p, fileSize, scan, &s.jpeg)) return THP_ERR_DATA;
  const size_t luma = (size_t)xSize * ySize;
  s.plane[0].resize(luma);
  s.plane[1].resize(luma / 4);
  s.plane[2].resize(luma / 4);
  u8* planes[3] = {s.plane[0].data(), s.plane[1].data(), s.plane[2].data()};
  const s32 rc = DecodeJpeg(s.jpeg.data(), s.jpeg.size(), xSize, ySize, planes);
  if (rc != THP_OK) return rc;
  TileI8(planes[0], xSize, ySize, (u8*)tileY);
  TileI8(planes[1], xSize / 2, ySize / 2, (u8*)tileU);
  TileI8(planes[2], xSize / 2, ySize / 2, (u8*)tileV);
  return THP_OK;
}

}  // extern "C"

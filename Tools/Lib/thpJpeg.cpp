// Pictures of THP movies: PNG sources, baseline 4:2:0 JPEG encoding with libjpeg-turbo, and the
// conversion of a standard JPEG into the THP form (scan stored without byte stuffing).
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

#include "thpWriter.h"

namespace qftools {

// Uses libpng's simplified API, which converts whatever the PNG holds to 8-bit RGB. The size
// fields are set before the pixels are decoded, so a false return can leave the image changed.
bool ReadPngRgb(const std::string& path, ThpImage* image, std::string* error) {
  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  image->width = (int)png.width;
  image->height = (int)png.height;
  // With row stride 0 below, libpng packs rows with no padding, which is the width x 3 layout that
  // Compress steps through.
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

namespace {

// pub must stay the first member: libjpeg hands back only a pointer to it, and JpegErrorExit casts
// that pointer to the whole struct.
struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would exit the process. It must not return, so it
// jumps back to the setjmp in Compress with the text already formatted.
void JpegErrorExit(j_common_ptr cinfo) {
  JpegError* e = (JpegError*)cinfo->err;
  cinfo->err->format_message(cinfo, e->message);
  longjmp(e->jump, 1);
}

// Kept free of objects with destructors: libjpeg leaves by longjmp on an error.
bool Compress(const ThpImage& image, int quality, unsigned char** out, unsigned long* outSize, char* message) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  // Armed before the compressor is created, since any libjpeg call from there on may report an
  // error and land here.
  if (setjmp(err.jump)) {
    memcpy(message, err.message, sizeof err.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With *out null on entry, libjpeg allocates the buffer with malloc and grows it as needed;
  // EncodeJpeg420 frees it.
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = (JDIMENSION)image.width;
  cinfo.image_height = (JDIMENSION)image.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, JCS_YCbCr);
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline quantisation tables
  // This and the sampling factors must follow jpeg_set_colorspace, which sets them itself.
  cinfo.write_JFIF_header = FALSE;
  cinfo.optimize_coding = FALSE;
  cinfo.restart_interval = 0;
  cinfo.dct_method = JDCT_ISLOW;
  // Luma at 2x2 against chroma at 1x1 halves the chroma both ways, giving the 0x22, 0x11, 0x11
  // bytes that JpegToThpVideo requires.
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  for (int c = 1; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = (JSAMPROW)(image.rgb.data() + (size_t)cinfo.next_scanline * image.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

uint32_t Be16(const uint8_t* p) { return (uint32_t)p[0] << 8 | p[1]; }

}  // namespace

bool EncodeJpeg420(const ThpImage& image, int quality, std::vector<uint8_t>* jpeg, std::string* error) {
  // At 4:2:0 one coded block group covers 16 x 16 pixels, so 640x480 passes and 640x360 is refused
  // (360 % 16 = 8).
  if (image.width <= 0 || image.height <= 0 || image.width % 16 || image.height % 16) {
    *error = "picture size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             " is not a multiple of 16";
    return false;
  }
  // Compress reads rows straight from the buffer by width and height, so a shorter buffer would be
  // read past its end.
  if (image.rgb.size() != (size_t)image.width * image.height * 3) {
    *error = "picture data does not match its size";
    return false;
  }
  if (quality < 1 || quality > 100) {
    *error = "quality must be 1 to 100";
    return false;
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool ok = Compress(image, quality, &out, &outSize, message);
  if (ok) jpeg->assign(out, out + outSize);
  free(out);
  if (!ok) *error = std::string("JPEG encoding failed: ") + message;
  return ok;
}

// Copies the header segments up to and including the scan header, then the scan with its stuffing
// removed. Output is written as parsing goes, so a later failure leaves a partial component.
bool JpegToThpVideo(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* component, std::string* error) {
  const uint8_t* p = jpeg.data();
  const size_t size = jpeg.size();
  auto fail = [&](const char* why) {
    *error = std::string("JPEG not convertible to THP: ") + why;
    return false;
  };
  if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return fail("no SOI");
  std::vector<uint8_t>& out = *component;
  out.assign(p, p + 2);
  size_t pos = 2;
  bool haveFrame = false;
  for (;;) {
    if (pos + 4 > size || p[pos] != 0xFF) return fail("bad marker");
    const uint8_t marker = p[pos + 1];
    // A marker may be preceded by extra FF bytes; stepping one byte drops them.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    const uint32_t len = Be16(p + pos + 2);
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the step
    // of 2 + len.
    if (len < 2 || pos + 2 + len > size) return fail("segment runs past the end");
    const uint8_t* body = p + pos + 4;
    // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditioning).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (marker != 0xC0) return fail("not a baseline JPEG");
      // Precision 8, three components sampled 2x2, 1x1, 1x1.
      if (len != 17 || body[0] != 8 || body[5] != 3 || body[7] != 0x22 || body[10] != 0x11 || body[13] != 0x11)
        return fail("not 8-bit YCbCr with 4:2:0 sampling");
      haveFrame = true;
    }
    // A DRI segment with interval 0 means no restarts and is kept like other segments.
    if (marker == 0xDD && (len < 4 || Be16(body) != 0)) return fail("restart interval");
    // Application segments (E0 to EF) and comments (FE) are dropped, as they play no part in
    // decoding the picture.
    const bool keep = !(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE;
    if (keep) out.insert(out.end(), p + pos, p + pos + 2 + len);
    pos += 2 + len;
    if (marker == 0xDA) break;
  }
  if (!haveFrame) return fail("no frame header before the scan");
  // The scan: FF 00 is a data byte FF; any other marker ends it, and it must be EOI.
  while (pos < size) {
    const uint8_t b = p[pos];
    if (b != 0xFF) {
      out.push_back(b);
      ++pos;
      continue;
    }
    if (pos + 1 >= size) return fail("scan cut short");
    // For example, FF 00 3A in the JPEG becomes FF 3A in the component.
    if (p[pos + 1] == 0x00) {
      out.push_back(0xFF);
      pos += 2;
      continue;
    }
    if (p[pos + 1] == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    // Restart markers and the tables or headers of a further scan also end up here, so just one
    // uninterrupted scan is accepted.
    if (p[pos + 1] != 0xD9) return fail("more than one scan");
    // The end marker is written back whole; bytes after it in the JPEG are ignored.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return true;
  }
  return fail("no EOI");
}

// The conversion runs only if encoding succeeded, so *error comes from the step that failed.
bool EncodeThpVideo(const ThpImage& image, int quality, std::vector<uint8_t>* component, std::string* error) {
  std::vector<uint8_t> jpeg;
  return EncodeJpeg420(image, quality, &jpeg, error) && JpegToThpVideo(jpeg, component, error);
}

}  // namespace qftools

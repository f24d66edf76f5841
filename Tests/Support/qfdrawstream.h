// The draws sent to the graphics processor, read back from its command stream: the calls made while
// a Stream lives are recorded as a display list (nothing is drawn) and Prims() returns each primitive
// with its vertices, stepping over register loads. Every vertex is sent in the single vertex type's
// layout (position, normal, colour, one texture coordinate pair), 2D ones included.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "sdk/gx.h"

namespace qftest {

/// One vertex of a draw as the stream carries it (the single vertex type: position, normal, colour,
/// one texture coordinate pair).
struct StreamVertex {
  float x, y, z, u, v;
  unsigned char rgba[4];
};
struct StreamPrim {
  int op;
  std::vector<StreamVertex> verts;
};

inline float StreamFloat(const u8* p) {
  const u32 w = ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
  float f;
  memcpy(&f, &w, 4);
  return f;
}

/// The commands sent inside it, recorded as a display list (nothing drawn); Prims() reads the draws
/// back, stepping over register loads.
class Stream {
 public:
  Stream() : raw_((1 << 16) + 64, 0) {
    data_ = (u8*)(((uintptr_t)raw_.data() + 31) & ~(uintptr_t)31);
    GXBeginDisplayList(data_, 1 << 16);
  }
  std::vector<StreamPrim> Prims() {
    const u32 size = GXEndDisplayList();
    std::vector<StreamPrim> out;
    u32 at = 0;
    while (at < size) {
      const u8 op = data_[at];
      if (op == 0x00 || op == 0x48) {
        ++at;
      } else if (op == 0x08) {
        at += 6;
      } else if (op == 0x10) {
        at += 5 + 4 * (((u32)data_[at + 1] << 8 | data_[at + 2]) + 1);
      } else if (op == 0x61 || op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) {
        at += 5;
      } else if (op == 0x40) {
        at += 9;
      } else if (op & 0x80) {
        StreamPrim p{op & 0xF8, {}};
        const int n = data_[at + 1] << 8 | data_[at + 2];
        at += 3;
        const u32 bytes = 36, colour = 24;
        for (int i = 0; i < n && at + bytes <= size; ++i, at += bytes) {
          StreamVertex v;
          v.x = StreamFloat(data_ + at), v.y = StreamFloat(data_ + at + 4), v.z = StreamFloat(data_ + at + 8);
          memcpy(v.rgba, data_ + at + colour, 4);
          v.u = StreamFloat(data_ + at + colour + 4), v.v = StreamFloat(data_ + at + colour + 8);
          p.verts.push_back(v);
        }
        out.push_back(p);
      } else {
        ADD_FAILURE() << "unexpected command 0x" << std::hex << (int)op;
        break;
      }
    }
    return out;
  }

 private:
  std::vector<u8> raw_;
  u8* data_;
};

}  // namespace qftest

// The save-stream primitives, byte for byte.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "Game/UtilSaveStream.h"

namespace {

// Checks the save-stream helpers by writing values into a small buffer, comparing the raw bytes,
// then rewinding and reading them back. The helpers take the address of the cursor and move it, so
// a read must follow the order of the writes. The buffer is aligned to four so that padding
// computed from the address matches the offset. The 0xEE fill shows which bytes a write skipped. A
// copied Stream would still point its cursor into the source's buffer.
struct Stream {
  alignas(4) char buffer[256];
  char* cursor = buffer;
  Stream() { memset(buffer, 0xEE, sizeof buffer); }
  int Offset() const { return (int)(cursor - buffer); }
  std::vector<unsigned char> Bytes(int from, int n) const {
    return std::vector<unsigned char>((const unsigned char*)buffer + from, (const unsigned char*)buffer + from + n);
  }
  void Rewind() { cursor = buffer; }
};

using B = std::vector<unsigned char>;

}  // namespace

TEST(SaveStream, AlignedValuesAreBigEndianAndShortsAreNotAligned) {
  Stream s;
  EXPECT_EQ(UtilWriteShort(&s.cursor, -2), 2);
  // The short left the cursor at 2, so the result counts 2 bytes of padding plus 4 of data.
  EXPECT_EQ(UtilWriteInt(&s.cursor, 0x01020304), 6);  // two padding bytes first
  EXPECT_EQ(s.Offset(), 8);
  EXPECT_EQ(s.Bytes(0, 8), (B{0xFF, 0xFE, 0xEE, 0xEE, 1, 2, 3, 4}));  // padding is skipped, not written
  EXPECT_EQ(UtilWriteUint32(&s.cursor, 0xCAFEF00Du), 4);
  EXPECT_EQ(UtilWriteFloat(&s.cursor, 1.0f), 4);
  EXPECT_EQ(s.Bytes(8, 8), (B{0xCA, 0xFE, 0xF0, 0x0D, 0x3F, 0x80, 0, 0}));
  s.Rewind();
  short sh;
  int i;
  unsigned int u;
  float f;
  EXPECT_EQ(UtilReadShort(&s.cursor, &sh), 2);
  EXPECT_EQ(UtilReadInt(&s.cursor, &i), 6);
  UtilReadUint32(&s.cursor, &u);
  UtilReadFloat(&s.cursor, &f);
  EXPECT_EQ(sh, -2);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(u, 0xCAFEF00Du);
  EXPECT_EQ(f, 1.0f);
  char* at = s.buffer + 4;
  EXPECT_EQ(UtilEnsureDataAlignment(&at), 0);
  // Offset 5 needs 3 bytes to reach 8; an aligned cursor needs none.
  at = s.buffer + 5;
  EXPECT_EQ(UtilEnsureDataAlignment(&at), 3);
}

TEST(SaveStream, StringsAndByteRunsMoveByTheirLengthRoundedUpToFour) {
  const struct {
    const char* text;
    int length;
    // A length of 0 means the text plus its terminator: "abcd" takes 5 bytes, rounded up to 8. Any
    // other length is the field size, so "abcdefgh" with 4 is cut to 4 bytes.
    int advance;
  } cases[] = {{"abc", 0, 4}, {"abcd", 0, 8}, {"", 0, 4}, {"ab", 6, 8}, {"abcdefgh", 4, 4}};
  for (const auto& c : cases) {
    Stream s;
    EXPECT_EQ(UtilWriteString(&s.cursor, c.text, c.length), c.advance) << c.text;
    EXPECT_EQ(s.Offset(), c.advance);
  }
  // A fixed field: zero fill after a shorter string, the padding left alone.
  Stream s;
  UtilWriteString(&s.cursor, "ab", 6);
  EXPECT_EQ(s.Bytes(0, 8), (B{'a', 'b', 0, 0, 0, 0, 0xEE, 0xEE}));
  // A name as long as its 64-byte field has no terminator and reads back as 64 characters.
  Stream l;
  const std::string name(64, 'n');
  UtilWriteString(&l.cursor, name.c_str(), 64);
  EXPECT_EQ(l.Offset(), 64);
  l.Rewind();
  char field[64];
  UtilReadString(&l.cursor, field, 64);
  char copy[65];
  UtilCopyNameField(copy, sizeof copy, field, 64);
  EXPECT_EQ(std::string(copy), name);
  char small[10];
  // Nine characters and the terminator fill the ten bytes.
  UtilCopyNameField(small, sizeof small, field, 64);  // bounded by the destination too
  EXPECT_EQ(std::string(small), std::string(9, 'n'));

  Stream b;
  const char bytes[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(UtilWriteBytes(&b.cursor, bytes, 0), 0);
  EXPECT_EQ(UtilWriteBytes(&b.cursor, bytes, 5), 8);
  b.Rewind();
  char back[5] = {};
  EXPECT_EQ(UtilReadBytes(&b.cursor, back, 5), 8);
  EXPECT_EQ(memcmp(back, bytes, 5), 0);
}

TEST(SaveStream, ShortQuaternionsDropTheSignOfWAndShortVectorsKeepAScale) {
  Stream s;
  const float negIdentity[4] = {0, 0, 0, -1};
  // q and -q are the same rotation, so a negative w flips all four parts and only x, y and z are
  // stored. The result is 8 although the cursor moves by 6.
  EXPECT_EQ(UtilWriteShortVector(&s.cursor, negIdentity, true), 8);
  EXPECT_EQ(s.Offset(), 6);
  EXPECT_EQ(s.Bytes(0, 6), (B{0, 0, 0, 0, 0, 0}));
  const float q[4] = {0.5f, -0.5f, 0.5f, -0.5f};  // stored negated
  UtilWriteShortVector(&s.cursor, q, true);
  EXPECT_EQ(s.Bytes(6, 6), (B{0xC1, 0x80, 0x3E, 0x80, 0xC1, 0x80}));  // -16000, 16000, -16000
  s.Rewind();
  float back[4];
  UtilReadShortVector(&s.cursor, back, true);
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_EQ(back[3], 1.0f);
  UtilReadShortVector(&s.cursor, back, true);
  EXPECT_FLOAT_EQ(back[0], -0.5f);
  // w is rebuilt from the unit length: 1 - 3 * 0.25 = 0.25, whose root is 0.5.
  EXPECT_FLOAT_EQ(back[3], 0.5f);

  const struct {
    float v[4];
    B bytes;
    // The first short is a scale and the parts lose their fraction, so -3.5 comes back as -3.
    // 40000 exceeds a short's 32767, so it is stored as 20000 with scale 2.
    float back[3];
  } vectors[] = {{{100.75f, -3.5f, 0.0f, 1.0f}, {0, 1, 0, 100, 0xFF, 0xFD, 0, 0}, {100.0f, -3.0f, 0.0f}},
                 {{40000.0f, 0.0f, 0.0f, 1.0f}, {0, 2, 0x4E, 0x20, 0, 0, 0, 0}, {40000.0f, 0.0f, 0.0f}}};
  for (const auto& c : vectors) {
    Stream v;
    EXPECT_EQ(UtilWriteShortVector(&v.cursor, c.v, false), 8);
    EXPECT_EQ(v.Bytes(0, 8), c.bytes);
    v.Rewind();
    float r[4] = {9, 9, 9, 9};
    UtilReadShortVector(&v.cursor, r, false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i], c.back[i]);
    EXPECT_EQ(r[3], 1.0f);
  }
}

TEST(SaveStream, VectorsAreThreeOrFourFloatsAndReadBackWithWOne) {
  Stream s;
  const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_EQ(UtilWriteVector(&s.cursor, v, false), 16);
  // Three floats move the cursor by 12 while the result is 16; the four-float form then ends at 12
  // + 16 = 28.
  EXPECT_EQ(s.Offset(), 12);
  UtilWriteVector(&s.cursor, v, true);
  EXPECT_EQ(s.Offset(), 28);
  s.Rewind();
  float r[4] = {0, 0, 0, 0};
  EXPECT_EQ(UtilReadVector(&s.cursor, r, false), 16);
  EXPECT_EQ(r[2], 3.0f);
  // r[3] started at 0, so this 1 was set by the read.
  EXPECT_EQ(r[3], 1.0f);
  UtilReadVector(&s.cursor, r, true);
  EXPECT_EQ(r[3], 4.0f);
}

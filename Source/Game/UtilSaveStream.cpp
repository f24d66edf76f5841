/*
 * Packs numbers, strings and vectors into a byte buffer and unpacks them again, moving the
 * caller's cursor along. Numbers are stored with the highest byte first, and 32-bit values start
 * at an address divisible by 4. Reads must follow the order, lengths and flags of the writes,
 * because the stream holds no type marks. Only UtilSaveDataFits looks at the record's end, so
 * callers ask it for room before they write.
 */
#include "UtilSaveStream.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

char** g_ppSaveDataPos = nullptr;
// Null means that no limit is set, and UtilSaveDataFits then agrees to any size.
const char* g_pSaveDataRecordEnd = nullptr;

static const float kShortQuatScale = 32000.0f;
static const int kShortVectorRange = 32000;

static int RoundUp4(int n) { return (n + 3) & ~3; }

bool UtilSaveDataFits(char** cursor, int n, bool aligned) {
  if (!g_pSaveDataRecordEnd) return true;
  const char* at = *cursor + (aligned ? (int)((4 - ((uintptr_t)*cursor & 3)) & 3) : 0);
  // The first test keeps the difference from being negative; n is compared with the room left, so
  // no pointer beyond the buffer is formed from n.
  return at <= g_pSaveDataRecordEnd && n <= g_pSaveDataRecordEnd - at;
}

int UtilEnsureDataAlignment(char** cursor) {
  const uintptr_t at = (uintptr_t)*cursor;
  // An address ending in binary 10 skips 2 bytes. The outer mask turns 4 into 0 for one already
  // aligned.
  const int skip = (int)((4 - (at & 3)) & 3);
  *cursor += skip;
  return skip;
}

static void Put32(char* p, uint32_t v) {
  p[0] = (char)(v >> 24);
  p[1] = (char)(v >> 16);
  p[2] = (char)(v >> 8);
  p[3] = (char)v;
}

static uint32_t Get32(const char* p) {
  // Unsigned bytes are needed: a signed byte from 0x80 up would spread its sign over the higher
  // bits.
  const unsigned char* u = (const unsigned char*)p;
  return ((uint32_t)u[0] << 24) | ((uint32_t)u[1] << 16) | ((uint32_t)u[2] << 8) | u[3];
}

int UtilWriteUint32(char** cursor, unsigned int value) {
  const int skip = UtilEnsureDataAlignment(cursor);
  Put32(*cursor, value);
  *cursor += 4;
  return skip + 4;
}

int UtilReadUint32(char** cursor, unsigned int* value) {
  const int skip = UtilEnsureDataAlignment(cursor);
  *value = Get32(*cursor);
  *cursor += 4;
  return skip + 4;
}

int UtilWriteInt(char** cursor, int value) { return UtilWriteUint32(cursor, (unsigned int)value); }

int UtilReadInt(char** cursor, int* value) {
  unsigned int u;
  const int n = UtilReadUint32(cursor, &u);
  *value = (int)u;
  return n;
}

int UtilWriteFloat(char** cursor, float value) {
  uint32_t bits;
  // Copies the bits, so the value comes back exactly.
  memcpy(&bits, &value, 4);
  return UtilWriteUint32(cursor, bits);
}

int UtilReadFloat(char** cursor, float* value) {
  unsigned int bits;
  const int n = UtilReadUint32(cursor, &bits);
  memcpy(value, &bits, 4);
  return n;
}

// Not aligned first, so shorts lie side by side; the next 32-bit value skips any gap.
int UtilWriteShort(char** cursor, short value) {
  (*cursor)[0] = (char)((unsigned short)value >> 8);
  (*cursor)[1] = (char)value;
  *cursor += 2;
  return 2;
}

int UtilReadShort(char** cursor, short* value) {
  const unsigned char* u = (const unsigned char*)*cursor;
  *value = (short)(((unsigned)u[0] << 8) | u[1]);
  *cursor += 2;
  return 2;
}

int UtilWriteString(char** cursor, const char* string, int length) {
  int count = length;
  if (length > 0) {
    // A positive length is a fixed field padded with zeros, and a string that fills it has no
    // terminator. Otherwise the terminator is stored: "abcd" takes 5 bytes and moves the cursor 8.
    const int n = (int)strnlen(string, (size_t)length);
    memcpy(*cursor, string, (size_t)n);
    memset(*cursor + n, 0, (size_t)(length - n));
  } else {
    count = (int)strlen(string) + 1;
    memcpy(*cursor, string, (size_t)count);
  }
  *cursor += RoundUp4(count);
  return RoundUp4(count);
}

int UtilReadString(char** cursor, char* string, int length) {
  int count = length;
  if (length > 0)
    memcpy(string, *cursor, (size_t)length);
  else {
    count = (int)strlen(*cursor) + 1;
    memcpy(string, *cursor, (size_t)count);
  }
  *cursor += RoundUp4(count);
  return RoundUp4(count);
}

int UtilWriteBytes(char** cursor, const char* bytes, int n) {
  if (n <= 0) return 0;
  memcpy(*cursor, bytes, (size_t)n);
  *cursor += RoundUp4(n);
  return RoundUp4(n);
}

int UtilReadBytes(char** cursor, char* bytes, int n) {
  if (n <= 0) return 0;
  memcpy(bytes, *cursor, (size_t)n);
  *cursor += RoundUp4(n);
  return RoundUp4(n);
}

int UtilWriteVector(char** cursor, const float* vector, bool fourComponents) {
  for (int i = 0; i < (fourComponents ? 4 : 3); ++i) UtilWriteFloat(cursor, vector[i]);
  return 16;
}

int UtilReadVector(char** cursor, float* vector, bool fourComponents) {
  // Set first, so that reading three components leaves w at 1.
  vector[3] = 1.0f;
  for (int i = 0; i < (fourComponents ? 4 : 3); ++i) UtilReadFloat(cursor, &vector[i]);
  return 16;
}

int UtilWriteShortVector(char** cursor, const float* vector, bool quaternion) {
  if (quaternion) {
    // w is rebuilt on reading, so a quaternion with negative w is stored negated.
    const int sign = vector[3] < 0.0f ? -1 : 1;
    for (int i = 0; i < 3; ++i) UtilWriteShort(cursor, (short)((int)(vector[i] * kShortQuatScale) * sign));
    return 8;
  }
  int largest = (int)fmaxf(fabsf(vector[0]), fmaxf(fabsf(vector[1]), fabsf(vector[2])));
  // Divides so that the largest component fits a short. For 70000 the scale is 3 and 23333 is
  // stored, which reads back as 69999; fractions are lost.
  const int scale = largest / kShortVectorRange + 1;
  UtilWriteShort(cursor, (short)scale);
  for (int i = 0; i < 3; ++i) UtilWriteShort(cursor, (short)(int)(vector[i] / (float)scale));
  return 8;
}

int UtilReadShortVector(char** cursor, float* vector, bool quaternion) {
  short s;
  if (quaternion) {
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
      UtilReadShort(cursor, &s);
      vector[i] = (float)s / kShortQuatScale;
      sq += vector[i] * vector[i];
    }
    // Rounding can bring the sum to 1 or more, where the root would fail; w is then 0.
    vector[3] = sq < 1.0f ? sqrtf(1.0f - sq) : 0.0f;
    return 8;
  }
  vector[3] = 1.0f;
  UtilReadShort(cursor, &s);
  const int scale = s;
  for (int i = 0; i < 3; ++i) {
    UtilReadShort(cursor, &s);
    vector[i] = (float)(s * scale);
  }
  return 8;
}

// Field need not be terminated, but the copy is: with dstSize 4, "LANTERN" becomes "LAN".
void UtilCopyNameField(char* dst, int dstSize, const char* field, int fieldLength) {
  if (dstSize <= 0) return;
  int n = 0;
  while (n < fieldLength && n < dstSize - 1 && field[n]) {
    dst[n] = field[n];
    ++n;
  }
  dst[n] = 0;
}

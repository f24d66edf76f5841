// Name CRCs.
#include "bKernel/crc.h"

// Computes 32-bit CRCs, most significant bit first, over byte blocks and strings through a shared
// table that bInitCRCTable must fill beforehand.
unsigned int bCRCtable[256];

void bInitCRCTable() {
  for (unsigned int i = 0; i < 256; ++i) {
    unsigned int c = i << 24;
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
    bCRCtable[i] = c;
  }
}

unsigned int bkCRC32(const unsigned char* data, int size, unsigned int accum) {
  for (int i = 0; i < size; ++i) accum = (accum << 8) ^ bCRCtable[(accum >> 24) ^ data[i]];
  return accum;
}

// Passing one result as the next accum continues the CRC, so "ab" then "cd" equals "abcd".
unsigned int bkStringCRC(const char* data, unsigned int accum) {
  for (const unsigned char* p = (const unsigned char*)data; *p; ++p) accum = (accum << 8) ^ bCRCtable[(accum >> 24) ^ *p];
  return accum;
}

unsigned int bkStringLwrCRC(const char* data, unsigned int accum) {
  for (const unsigned char* p = (const unsigned char*)data; *p; ++p) {
    unsigned char b = *p;
    // Only ASCII capitals are folded; other bytes are hashed unchanged.
    if (b >= 'A' && b <= 'Z') b += 0x20;
    accum = (accum << 8) ^ bCRCtable[(accum >> 24) ^ b];
  }
  return accum;
}

// 8-bit and 16-bit strings: conversion, length, copy, comparison and bounded 8-bit printing.
#include "bKernel/bkString.h"

#include <stdio.h>
#include <string.h>

// Formatting goes through a scratch buffer of this size for short targets, so that a target that is
// also one of the arguments (appending to a name in place) reads its old text intact.
#define BSTRING_SCRATCH_SIZE 1024

unsigned short* bkString8to16(unsigned short* dest, const char* src) {
  unsigned short* d = dest;
  const unsigned char* s = (const unsigned char*)src;
  while ((*d++ = *s++) != 0) {
  }
  return dest;
}

char* bkString16to8(char* dest, const unsigned short* src) {
  char* d = dest;
  do {
    *d++ = (char)(*src & 0xFF);
  } while (*src++ != 0);
  return dest;
}

int bkStringLength16(const unsigned short* str) {
  int n = 0;
  while (str[n]) ++n;
  return n;
}

unsigned short* bkStringCopy16(unsigned short* dst, const unsigned short* src) {
  unsigned short* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

template <typename C>
static int CompareText(const C* src, const C* dst, int length) {
  if (length > 0) {
    for (int i = 0; i < length; ++i)
      if (src[i] != dst[i]) return src[i] < dst[i] ? -1 : 1;
    return 0;
  }
  for (int i = 0;; ++i) {
    if (src[i] != dst[i]) return src[i] < dst[i] ? -1 : 1;
    if (dst[i] == 0) return 0;
  }
}

int bkStringCompare16(const unsigned short* src, const unsigned short* dst, int length) {
  return CompareText(src, dst, length);
}

int bkStringCompare(const char* src, const char* dst, int length) {
  return CompareText((const signed char*)src, (const signed char*)dst, length);
}

int bkStringNPrintf(char* target, unsigned int maxLen, const char* format, ...) {
  if (maxLen == 0) return 0;
  va_list argp;
  va_start(argp, format);
  int result;
  if (maxLen < BSTRING_SCRATCH_SIZE) {
    char scratch[BSTRING_SCRATCH_SIZE];
    int n = vsnprintf(scratch, sizeof(scratch), format, argp);
    result = n > 0 ? (n < (int)maxLen - 1 ? n : (int)maxLen - 1) : 0;
    memcpy(target, scratch, (size_t)result);
  } else {
    // Bounded by the target's size: a longer text is cut, never written past the end.
    int n = vsnprintf(target, maxLen, format, argp);
    result = n > 0 ? ((unsigned int)n < maxLen ? n : (int)maxLen - 1) : 0;
  }
  va_end(argp);
  target[result] = 0;
  return result;
}

int pow10(int exp) {
  static const int kPowers[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  return exp >= 0 && exp <= 9 ? kPowers[exp] : 0;
}

// The game's text helpers.
#include "UtilText.h"

#include <stdarg.h>
#include <stdio.h>
#include "bDisplay/display.h"

void StringNPrintf(char* buffer, unsigned int size, const char* format, ...) {
  if (!buffer || !size) return;
  va_list args;
  va_start(args, format);
  const int n = format ? vsnprintf(buffer, size, format, args) : 0;
  va_end(args);
  // A null format or a vsnprintf error leaves the buffer's contents unreliable, so it is cut to an
  // empty string.
  if (!format || n < 0) buffer[0] = 0;
}

int StringCopy(char* dst, unsigned int size, const char* src) {
  if (!dst || !size) return 0;
  unsigned int n = 0;
  if (src)
    for (; n + 1 < size && src[n]; ++n) dst[n] = src[n];
  // The loop stops with n at most size - 1, so the terminator fits: size 4 and "abcde" store "abc"
  // and return 3. A null src gives an empty string.
  dst[n] = 0;
  return (int)n;
}

int StringCopy(unsigned short* dst, unsigned int size, const char* src) {
  if (!dst || !size) return 0;
  unsigned int n = 0;
  // Going through unsigned char keeps characters from 0x80 up from being sign-extended: 0xE9 is
  // stored as 0x00E9, not 0xFFE9.
  if (src)
    for (; n + 1 < size && src[n]; ++n) dst[n] = (unsigned char)src[n];
  dst[n] = 0;
  return (int)n;
}

void ConcatenateString(unsigned short* dst, unsigned int size, const char* src) {
  if (!dst) return;
  unsigned int length = 0;
  while (length < size && dst[length]) ++length;
  // No terminator was found within size, so dst is left as it is. Past this check at least one
  // element remains, enough for StringCopy's terminator.
  if (length >= size) return;
  StringCopy(dst + length, size - length, src);
}

void ConstructDateTimeString(unsigned short* dst, unsigned int size, unsigned short year, unsigned char month,
                             unsigned char day, unsigned char hour, unsigned char minute, unsigned char second) {
  if (!dst || !size) return;
  // The pieces below are all appended, so dst has to start as a valid empty string.
  dst[0] = 0;
  char piece[12];
  if (bDisplayInfo.flags & BDDISPLAYFLAG_NTSC)
    StringNPrintf(piece, sizeof piece, "%02d/%02d/%04d", month, day, year);
  else
    StringNPrintf(piece, sizeof piece, "%02d/%02d/%04d", day, month, year);
  ConcatenateString(dst, size, piece);
  ConcatenateString(dst, size, " ");
  StringNPrintf(piece, sizeof piece, "%d:%02d:%02d", hour, minute, second);
  ConcatenateString(dst, size, piece);
}

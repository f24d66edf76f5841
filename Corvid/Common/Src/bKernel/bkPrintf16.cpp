// The 16-bit printf engine, for 16-bit and 8-bit format strings. It keeps no state, allocates
// nothing and writes straight into the target, so it may run on any thread.
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "bKernel/bkString.h"

namespace {

// Widths and precisions are clamped here while they are read, so that a format from outside (a
// string table) cannot overflow the number; the sink bounds what is stored in any case.
const int kMaxField = 0xFFFF;
// The largest precision of a floating conversion: 10^precision must fit a 32-bit integer.
const int kMaxFloatPrecision = 9;

// Where the engine writes. Characters beyond the room are dropped; count is of those stored. The
// terminator's place is kept outside the room.
struct TBPrintSink {
  unsigned short* out;
  size_t room;
  int count;

  void Put(unsigned int c) {
    if (!room) return;
    *out++ = (unsigned short)c;
    --room;
    ++count;
  }
  void Fill(unsigned int c, int n) {
    for (; n > 0 && room; --n) Put(c);
  }
  void PutAscii(const char* text) {
    while (*text) Put((unsigned char)*text++);
  }
};

inline unsigned int Widen(char c) { return (unsigned char)c; }
inline unsigned int Widen(unsigned short c) { return c; }

inline bool IsDigit(unsigned int c) { return c >= '0' && c <= '9'; }

template <typename C>
int ReadNumber(const C*& f) {
  int value = 0;
  while (IsDigit(Widen(*f))) {
    value = value * 10 + (int)(Widen(*f++) - '0');
    if (value > kMaxField) value = kMaxField;
  }
  return value;
}

// --- Integers ---

void PutInteger(TBPrintSink& sink, unsigned int magnitude, bool negative, int width, int precision,
                unsigned int pad) {
  if (negative) sink.Put('-');  // before the padding, and not counted in the width
  char digits[10];
  int count = 0;
  for (; magnitude; magnitude /= 10) digits[count++] = (char)('0' + magnitude % 10);
  if (precision < 0) precision = 1;
  int digitField = count > precision ? count : precision;
  int fieldWidth = width > digitField ? width : digitField;
  sink.Fill(pad, fieldWidth - digitField);
  sink.Fill('0', digitField - count);
  while (count) sink.Put((unsigned char)digits[--count]);
}

// --- Floating point: single precision, digits truncated ---

float PowerOfTen(int k) {
  if (k <= kMaxFloatPrecision) return (float)pow10(k);
  float p = (float)pow10(kMaxFloatPrecision);
  for (int i = kMaxFloatPrecision; i < k; ++i) p *= 10.0f;
  return p;
}

// The digit k places from the right of the scaled value y: floor(y / 10^k) modulo 10, the modulo
// taken as z - 10 * trunc(z / 10). Beyond the exact range (or for a scaled value that overflowed)
// the digit is whatever lands in 0 to 9, else 0.
int DigitAt(float y, int k) {
  float z = floorf(y / PowerOfTen(k));
  float tenths = z / 10.0f;
  float whole = tenths < 2147483648.0f ? (float)(int)tenths : truncf(tenths);
  float digit = z - 10.0f * whole;
  return digit >= 0.0f && digit <= 9.0f ? (int)digit : 0;
}

// Writes count digits of the scaled value, most significant first.
char* PutDigits(char* p, float y, int count) {
  for (int k = count - 1; k >= 0; --k) *p++ = (char)('0' + DigitAt(y, k));
  return p;
}

// Drops trailing zeros after the point, and the point when no digit follows it.
char* StripFraction(char* point, char* end) {
  while (end > point + 1 && end[-1] == '0') --end;
  if (end == point + 1) --end;
  return end;
}

int IntegerDigitCount(float magnitude) {
  int n = 0;
  for (; magnitude >= 1.0f; magnitude /= 10.0f) ++n;
  return n > 0 ? n : 1;
}

// Brings a non-zero magnitude into [1, 10); returns the exponent. 0 keeps exponent 0.
int Normalise(float& m) {
  int exponent = 0;
  if (m == 0.0f) return 0;
  while (m >= 10.0f) {
    m /= 10.0f;
    ++exponent;
  }
  while (m < 1.0f) {
    m *= 10.0f;
    --exponent;
  }
  return exponent;
}

char* PutFixed(char* p, float magnitude, int precision, bool strip) {
  int n = IntegerDigitCount(magnitude);
  float y = magnitude * (float)pow10(precision);
  char digits[64];
  PutDigits(digits, y, n + precision);
  for (int i = 0; i < n; ++i) *p++ = digits[i];
  char* point = p;
  *p++ = '.';
  for (int i = 0; i < precision; ++i) *p++ = digits[n + i];
  return strip ? StripFraction(point, p) : p;
}

char* PutExponentForm(char* p, float magnitude, int precision, char letter, bool strip) {
  int exponent = Normalise(magnitude);
  float y = magnitude * (float)pow10(precision);
  char digits[16];
  PutDigits(digits, y, 1 + precision);
  *p++ = digits[0];
  char* point = p;
  *p++ = '.';
  for (int i = 1; i <= precision; ++i) *p++ = digits[i];
  if (strip) p = StripFraction(point, p);
  *p++ = letter;
  *p++ = exponent < 0 ? '-' : '+';
  int e = exponent < 0 ? -exponent : exponent;
  *p++ = (char)('0' + e / 100 % 10);
  *p++ = (char)('0' + e / 10 % 10);
  *p++ = (char)('0' + e % 10);
  return p;
}

void PutFloat(TBPrintSink& sink, double arg, unsigned int conversion, int precision) {
  // Reduced to single precision; a finite double beyond the float range counts as infinite.
  float v = (isfinite(arg) && fabs(arg) > FLT_MAX) ? (arg < 0 ? -INFINITY : INFINITY) : (float)arg;
  if (precision < 0) precision = 6;
  if (precision > kMaxFloatPrecision) precision = kMaxFloatPrecision;
  char text[96];
  char* p = text;
  if (isnan(v)) {
    sink.PutAscii("nan");
    return;
  }
  if (v < 0.0f) {
    *p++ = '-';
    v = -v;
  }
  if (isinf(v)) {
    p[0] = 'i', p[1] = 'n', p[2] = 'f', p += 3;
  } else if (conversion == 'f') {
    p = PutFixed(p, v, precision, false);
  } else if (conversion == 'e' || conversion == 'E') {
    p = PutExponentForm(p, v, precision, (char)conversion, false);
  } else {
    char letter = conversion == 'G' ? 'E' : 'e';
    if (v == 0.0f || (v >= 1.0f && v <= (float)pow10(precision)))
      p = PutFixed(p, v, precision, true);
    else
      p = PutExponentForm(p, v, precision, letter, true);
  }
  *p = 0;
  sink.PutAscii(text);
}

// --- Strings ---

template <typename C>
void PutString(TBPrintSink& sink, const C* str, int precision) {
  if (!str) {
    sink.PutAscii("(null)");
    return;
  }
  for (int i = 0; (precision < 0 || i < precision) && str[i]; ++i) sink.Put(Widen(str[i]));
}

// --- The engine ---

int Stop(TBPrintSink& sink) {
  *sink.out = 0;
  return 0;
}

template <typename C>
int Format(TBPrintSink& sink, const C* format, va_list argp) {
  const C* f = format;
  for (;;) {
    unsigned int c = Widen(*f++);
    if (c == 0) break;
    if (c != '%') {
      sink.Put(c);
      continue;
    }
    unsigned int pad = Widen(*f) == '0' ? '0' : ' ';
    int width = ReadNumber(f);
    int precision = -1;
    if (Widen(*f) == '.') {
      ++f;
      precision = ReadNumber(f);
    }
    bool isLong = false;
    c = Widen(*f++);
    if (c == 'l') {
      isLong = true;
      c = Widen(*f++);
    }
    switch (c) {
      case 'd':
      case 'i': {
        int v = va_arg(argp, int);
        PutInteger(sink, v < 0 ? 0u - (unsigned int)v : (unsigned int)v, v < 0, width, precision, pad);
        break;
      }
      case 'u':
        PutInteger(sink, va_arg(argp, unsigned int), false, width, precision, pad);
        break;
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        PutFloat(sink, va_arg(argp, double), c, precision);
        break;
      case 's':
        if (isLong)
          PutString(sink, va_arg(argp, const unsigned short*), precision);
        else
          PutString(sink, va_arg(argp, const char*), precision);
        break;
      case 'S':
        PutString(sink, va_arg(argp, const unsigned short*), precision);
        break;
      case 'c':
      case 'C':
        sink.Put((unsigned int)va_arg(argp, int) & 0xFFFFu);
        break;
      case '%':
        if (isLong) return Stop(sink);
        sink.Put('%');
        break;
      default:  // an unknown letter or flag, a second 'l', or the end of the format
        return Stop(sink);
    }
  }
  *sink.out = 0;
  return sink.count;
}

TBPrintSink MakeSink(unsigned short* target, size_t room) { return TBPrintSink{target, room, 0}; }

}  // namespace

int bkStringVSprintf16(unsigned short* target, const unsigned short* format, va_list argp) {
  TBPrintSink sink = MakeSink(target, SIZE_MAX);
  return Format(sink, format, argp);
}

int bkStringVSprintf16(unsigned short* target, const char* format, va_list argp) {
  TBPrintSink sink = MakeSink(target, SIZE_MAX);
  return Format(sink, format, argp);
}

int bkStringVNSprintf16(unsigned short* target, unsigned int maxLen, const unsigned short* format, va_list argp) {
  if (maxLen == 0) return 0;
  TBPrintSink sink = MakeSink(target, maxLen - 1);
  return Format(sink, format, argp);
}

int bkStringVNSprintf16(unsigned short* target, unsigned int maxLen, const char* format, va_list argp) {
  if (maxLen == 0) return 0;
  TBPrintSink sink = MakeSink(target, maxLen - 1);
  return Format(sink, format, argp);
}

int bkStringSprintf16(unsigned short* target, const unsigned short* format, ...) {
  va_list argp;
  va_start(argp, format);
  int result = bkStringVSprintf16(target, format, argp);
  va_end(argp);
  return result;
}

int bkStringSprintf16(unsigned short* target, const char* format, ...) {
  va_list argp;
  va_start(argp, format);
  int result = bkStringVSprintf16(target, format, argp);
  va_end(argp);
  return result;
}

int bkStringNSprintf16(unsigned short* target, unsigned int maxLen, const unsigned short* format, ...) {
  va_list argp;
  va_start(argp, format);
  int result = bkStringVNSprintf16(target, maxLen, format, argp);
  va_end(argp);
  return result;
}

int bkStringNSprintf16(unsigned short* target, unsigned int maxLen, const char* format, ...) {
  va_list argp;
  va_start(argp, format);
  int result = bkStringVNSprintf16(target, maxLen, format, argp);
  va_end(argp);
  return result;
}

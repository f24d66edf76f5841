// Strings: all text that reaches the screen is 16-bit (zero-terminated arrays of unsigned 16-bit
// characters). Conversions between 8-bit and 16-bit text, length, copy and comparison, and the
// library's own printf engine, which writes 16-bit text from a 16-bit or an 8-bit format.
//
// The engine is not the C library's printf. It knows d, i, u, f, e, E, g, G, s, S, c, C and %, each
// but % also after one 'l'; a leading '0' (pad with zeros), a width and a '.' precision. Integers
// are 32-bit; the minus sign stands before the padding and does not count in the width. Floating
// values are reduced to single precision and their digits truncated, never rounded; exponents have
// at least three digits ("1.234560e+002"). Any other conversion or flag stops the engine: the text
// so far is terminated and the call returns 0.
#pragma once
#include <stdarg.h>

// --- Conversion, length, copy, compare ---
/// Widens each byte (0 to 255) to a character; copies the terminator; returns dest.
unsigned short* bkString8to16(unsigned short* dest, const char* src);
/// Keeps the low 8 bits of each character; copies the terminator; returns dest.
char* bkString16to8(char* dest, const unsigned short* src);
/// The number of characters before the terminator.
int bkStringLength16(const unsigned short* str);
/// Copies up to and including the terminator; returns dst.
unsigned short* bkStringCopy16(unsigned short* dst, const unsigned short* src);
/// The sign (-1, 0, 1) of the first difference, src minus dst, characters unsigned. With length above
/// 0 exactly length characters are compared (terminators do not stop it); otherwise up to the end.
int bkStringCompare16(const unsigned short* src, const unsigned short* dst, int length);
/// As bkStringCompare16 on 8-bit strings, the bytes compared as signed values.
int bkStringCompare(const char* src, const char* dst, int length);

// --- The 16-bit printf engine ---
// Each returns the number of characters stored (not counting the terminator), or 0 when formatting
// stopped at a conversion that the engine does not know.

/// Formats into target, which the caller guarantees is large enough.
int bkStringVSprintf16(unsigned short* target, const unsigned short* format, va_list argp);
int bkStringVSprintf16(unsigned short* target, const char* format, va_list argp);
int bkStringSprintf16(unsigned short* target, const unsigned short* format, ...);
int bkStringSprintf16(unsigned short* target, const char* format, ...);

/// Formats into target, storing at most maxLen - 1 characters and the terminator (nothing at all
/// when maxLen is 0). Use these whenever the format comes from outside (a string table).
int bkStringVNSprintf16(unsigned short* target, unsigned int maxLen, const unsigned short* format, va_list argp);
int bkStringVNSprintf16(unsigned short* target, unsigned int maxLen, const char* format, va_list argp);
int bkStringNSprintf16(unsigned short* target, unsigned int maxLen, const unsigned short* format, ...);
int bkStringNSprintf16(unsigned short* target, unsigned int maxLen, const char* format, ...);

// --- 8-bit ---
/// The C library's formatting into target, storing at most maxLen - 1 characters and the
/// terminator; returns the number stored, 0 when the formatting failed or produced nothing (or
/// maxLen is 0, when nothing is written).
int bkStringNPrintf(char* target, unsigned int maxLen, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// 10 to the power exp, for exp from 0 to 9; 0 for any other exp.
int pow10(int exp);

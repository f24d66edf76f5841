// The game's small text helpers: bounded formatting and copies into 8-bit and wide buffers, wide
// concatenation and the date-and-time text of a save.
#pragma once

/// printf-style formatting into the buffer: at most size - 1 characters and a terminator (nothing
/// for size 0).
void StringNPrintf(char* buffer, unsigned int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// Copies at most size - 1 characters, stopping at the terminator, and always terminates; the count
/// copied. Size 0 does nothing.
int StringCopy(char* dst, unsigned int size, const char* src);
/// The same into a wide buffer, each 8-bit character stored as a 16-bit value.
int StringCopy(unsigned short* dst, unsigned int size, const char* src);
/// Appends src to the wide string dst with the space left (size - current length); nothing when no
/// space is left.
void ConcatenateString(unsigned short* dst, unsigned int size, const char* src);
/// "MM/DD/YYYY H:MM:SS" on an NTSC display, "DD/MM/YYYY H:MM:SS" otherwise.
void ConstructDateTimeString(unsigned short* dst, unsigned int size, unsigned short year, unsigned char month,
                             unsigned char day, unsigned char hour, unsigned char minute, unsigned char second);

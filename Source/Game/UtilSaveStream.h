// The save-stream primitives with which the game and its world nodes write and read persistent
// state: big-endian values on a cursor (a char* advanced as values go by). Ints, u32s and floats
// start at the next multiple of 4; shorts are not aligned; strings and byte runs move the cursor by
// their length rounded up to 4. Each returns the bytes it consumed, padding included.
#pragma once

/// The cursor of the stream in progress, for the node operations that take part in a snapshot.
extern char** g_ppSaveDataPos;
/// Where the record being read ends, while a snapshot is read record by record (null otherwise): a
/// node's reader checks its fields against it and refuses a record cut short.
extern const char* g_pSaveDataRecordEnd;
/// Whether n bytes, starting at the next multiple of 4 when aligned, lie before the record's end (always
/// true while no end is set).
bool UtilSaveDataFits(char** cursor, int n, bool aligned);

/// Moves the cursor up to the next multiple of 4; the bytes skipped (0 to 3).
int UtilEnsureDataAlignment(char** cursor);
int UtilWriteInt(char** cursor, int value);
int UtilReadInt(char** cursor, int* value);
int UtilWriteUint32(char** cursor, unsigned int value);
int UtilReadUint32(char** cursor, unsigned int* value);
int UtilWriteFloat(char** cursor, float value);
int UtilReadFloat(char** cursor, float* value);
int UtilWriteShort(char** cursor, short value);
int UtilReadShort(char** cursor, short* value);
/// With a length: exactly that many bytes (zero fill after a shorter string, no terminator for one as
/// long); with 0: the string and its terminator. The padding to 4 is skipped, not written.
int UtilWriteString(char** cursor, const char* string, int length);
/// With a length: exactly that many bytes, no terminator added (the caller's field holds them);
/// with 0: up to and including the terminator.
int UtilReadString(char** cursor, char* string, int length);
int UtilWriteBytes(char** cursor, const char* bytes, int n);
int UtilReadBytes(char** cursor, char* bytes, int n);
/// x, y, z (and w with fourComponents) as floats; returns 16.
int UtilWriteVector(char** cursor, const float* vector, bool fourComponents);
/// Sets w to 1 first; returns 16.
int UtilReadVector(char** cursor, float* vector, bool fourComponents);
/// A quaternion as three shorts (w rebuilt on reading), or a vector as a scale and three shorts;
/// returns 8.
int UtilWriteShortVector(char** cursor, const float* vector, bool quaternion);
int UtilReadShortVector(char** cursor, float* vector, bool quaternion);

/// A bounded copy of a fixed-length name field into a C string: at most fieldLength characters and
/// never past dstSize - 1, always terminated.
void UtilCopyNameField(char* dst, int dstSize, const char* field, int fieldLength);

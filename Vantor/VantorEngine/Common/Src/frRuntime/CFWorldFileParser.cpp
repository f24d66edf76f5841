// The token reader of world scripts, text and binary form.
#include "frRuntime/CFWorldFileParser.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/// Appends one character to a token being built, keeping room for the terminating zero.
struct TokenSink {
  char* token;
  int capacity;
  int length = 0;
  void Put(char c) {
    // The last place is kept for the zero: a capacity of 4 takes three characters and drops the
    // rest silently.
    if (token && length < capacity - 1) token[length++] = c;
  }
  void End() {
    if (token && capacity > 0) token[length] = 0;
  }
};

/// Copies text into token within its capacity (NULL token: nothing).
void StoreText(char* token, int capacity, const char* text) {
  TokenSink sink{token, capacity};
  for (const char* p = text; *p; ++p) sink.Put(*p);
  sink.End();
}

// The -1 also covers the terminating zero, which is how fGetNextHex8 stops at the end of a short
// token.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Reverses the order of the bits: bit 0 goes to bit 31, so 1 becomes 0x80000000. A second call
// restores the value.
unsigned int fBitSwap32(unsigned int val) {
  unsigned int result = 0;
  for (int i = 0; i < 32; ++i)
    if (val & (1u << i)) result |= 0x80000000u >> i;
  return result;
}

CFWorldFileParser::CFWorldFileParser()
    : parserWorldPtr(nullptr),
      vwtVersion(0),
      vwtPos(nullptr),
      vwtLine(0),
      binaryFile(0),
      parseStatus(EFPARSESTATUS_NOTPARSED),
      parseWarnings(0),
      vwtEnd(nullptr),
      actionListDepth(0),
      tokensRead(0) {}

// The data is not copied, so it must stay in memory while tokens are read. Null data makes both
// ends null, which the readers see as the end.
void CFWorldFileParser::fSetData(const void* data, unsigned int size) {
  vwtPos = (const unsigned char*)data;
  vwtEnd = vwtPos ? vwtPos + size : nullptr;
}

void CFWorldFileParser::fStartScript(const void* data, unsigned int size) {
  fSetData(data, size);
  // A leading '#' marks the text form; other data, empty data included, is read as binary.
  binaryFile = !(size > 0 && vwtPos[0] == '#');
  vwtLine = 1;
  parseWarnings = 0;
  tokensRead = 0;
}

void CFWorldFileParser::fSkipSeparators() {
  // The signed comparison makes bytes from 0x80 on negative, so they are skipped as separators
  // too.
  while (vwtPos < vwtEnd && (signed char)*vwtPos < 33) {
    if (*vwtPos == 10) ++vwtLine;
    ++vwtPos;
  }
}

void CFWorldFileParser::fSkipToTextToken() {
  fSkipSeparators();
  // A comment runs to its line end; the last line of the data may have none.
  while (vwtPos < vwtEnd && *vwtPos == '#') {
    while (vwtPos < vwtEnd && *vwtPos != 10 && *vwtPos != 13) ++vwtPos;
    fSkipSeparators();
  }
}

int CFWorldFileParser::fTokenFollows() {
  if (vwtPos >= vwtEnd) return 0;
  // A binary token of any type is there; another byte starts a token by the text rules.
  if (binaryFile && (signed char)*vwtPos >= EFEBTOKEN_S8 && (signed char)*vwtPos < EFEBTOKEN_NOOF) return 1;
  // Skipping moves the position and counts lines, so both are saved and put back: this is only a
  // look ahead.
  const unsigned char* pos = vwtPos;
  const int line = vwtLine;
  fSkipToTextToken();
  const int follows = vwtPos < vwtEnd;
  vwtPos = pos;
  vwtLine = line;
  return follows;
}

// Reads a quoted string or a run of characters above 32. At the end of the data the token is empty
// and tokensRead does not move.
void CFWorldFileParser::fReadTextToken(char* token, int capacity) {
  TokenSink sink{token, capacity};
  fSkipToTextToken();
  if (vwtPos < vwtEnd) ++tokensRead;
  if (vwtPos < vwtEnd && *vwtPos == '"') {
    ++vwtPos;
    while (vwtPos < vwtEnd) {
      const signed char c = (signed char)*vwtPos;
      // A string cut by its line end (or a byte from 0x80 on) ends there; that byte is left.
      if (c < 32) break;
      // The only escape: a backslash before a quote gives the quote. Any other backslash is kept
      // as a plain character.
      if (c == '\\' && vwtPos + 1 < vwtEnd && vwtPos[1] == '"') {
        sink.Put('"');
        vwtPos += 2;
      } else if (c == '"') {
        ++vwtPos;
        break;
      } else {
        sink.Put((char)c);
        ++vwtPos;
      }
    }
  } else {
    while (vwtPos < vwtEnd && (signed char)*vwtPos > 32) sink.Put((char)*vwtPos++);
  }
  sink.End();
}

// Reads size bytes after the type byte, highest first: 01 02 gives 0x0102. A payload cut off by
// the end of the data gives 0 and moves to the end, so reading cannot go on inside a broken token.
unsigned int CFWorldFileParser::fReadBinaryWord(int size) {
  if (vwtPos < vwtEnd) ++tokensRead;
  if (vwtEnd - vwtPos < 1 + size) {
    vwtPos = vwtEnd;
    return 0;
  }
  unsigned int word = 0;
  for (int i = 1; i <= size; ++i) word = (word << 8) | vwtPos[i];
  vwtPos += 1 + size;
  return word;
}

int CFWorldFileParser::fReadBinaryInt(int* ok) {
  *ok = 0;
  if (vwtPos >= vwtEnd) return 0;
  switch ((signed char)*vwtPos) {
    // The casts set the sign: a payload of 0xFF is -1 here and 255 as U8.
    case EFEBTOKEN_S8: *ok = 1; return (signed char)fReadBinaryWord(1);
    case EFEBTOKEN_U8: *ok = 1; return (int)fReadBinaryWord(1);
    case EFEBTOKEN_S16: *ok = 1; return (short)fReadBinaryWord(2);
    case EFEBTOKEN_U16: *ok = 1; return (int)fReadBinaryWord(2);
    case EFEBTOKEN_S32: *ok = 1; return (int)fReadBinaryWord(4);
    // A token of another type is not consumed; the position stays on it.
    default: return 0;
  }
}

// Gives any token as text, so callers need not know the form of the script. A null token skips it.
void CFWorldFileParser::fReadToken(char* token, int capacity) {
  if (capacity <= 0) capacity = FWORLDFILEPARSER_DEFAULT_TOKEN;
  if (!binaryFile) {
    fReadTextToken(token, capacity);
    return;
  }
  if (vwtPos >= vwtEnd) {
    StoreText(token, capacity, "");
    return;
  }
  char text[64];
  const signed char type = (signed char)*vwtPos;
  // Payload bytes, indexed by token type, so the entries must follow the order of the enum.
  static const int kPayload[EFEBTOKEN_STRING] = {1, 1, 2, 2, 4, 4, 4};
  if (type >= EFEBTOKEN_S8 && type < EFEBTOKEN_STRING && vwtEnd - vwtPos < 1 + kPayload[type]) {
    ++tokensRead;
    vwtPos = vwtEnd;
    StoreText(token, capacity, "");
    return;
  }
  // A skipped number needs no text.
  if (!token && type >= EFEBTOKEN_S8 && type < EFEBTOKEN_STRING) {
    ++tokensRead;
    vwtPos += 1 + kPayload[type];
    return;
  }
  if (type >= EFEBTOKEN_S8 && type <= EFEBTOKEN_S32) {
    int ok;
    snprintf(text, sizeof text, "%d", fReadBinaryInt(&ok));
  } else if (type == EFEBTOKEN_U32) {
    // The same shape fGetNextHex8 reads in text form, two prefix characters and eight digits: 255
    // becomes 0x000000ff.
    snprintf(text, sizeof text, "0x%.8x", fReadBinaryWord(4));
  } else if (type == EFEBTOKEN_FLOAT) {
    const unsigned int bits = fReadBinaryWord(4);
    float f;
    memcpy(&f, &bits, sizeof f);
    // The longest finite float needs 47 characters here, sign and decimals included, so text has
    // room.
    snprintf(text, sizeof text, "%f", (double)f);
  } else if (type == EFEBTOKEN_STRING) {
    TokenSink sink{token, capacity};
    ++tokensRead;
    ++vwtPos;
    while (vwtPos < vwtEnd && *vwtPos) sink.Put((char)*vwtPos++);
    if (vwtPos < vwtEnd) ++vwtPos;  // the zero byte
    sink.End();
    return;
  } else {
    // A byte that is no token type starts a text token, even in a binary script.
    fReadTextToken(token, capacity);
    return;
  }
  StoreText(token, capacity, text);
}

void CFWorldFileParser::fGetNextToken(char* token, int bufferSize) { fReadToken(token, bufferSize); }

// With a null token nothing is stored; the capacity only has to be positive.
void CFWorldFileParser::fSkipNextToken() { fReadToken(nullptr, 1 << 30); }

// A lookAhead of 0 gives the next token. Each read overwrites the one before, so the last remains.
// The buffer must hold FWORLDFILEPARSER_DEFAULT_TOKEN characters; a negative lookAhead leaves it
// untouched.
void CFWorldFileParser::fPeekToken(char* token, int lookAhead) {
  if (lookAhead < 0) return;
  const unsigned char* pos = vwtPos;
  const int line = vwtLine, read = tokensRead;
  for (int i = 0; i <= lookAhead; ++i) fReadToken(token, FWORLDFILEPARSER_DEFAULT_TOKEN);
  vwtPos = pos;
  vwtLine = line;
  tokensRead = read;
}

// In binary form a token that is no signed or small integer gives 0 and stays unread.
int CFWorldFileParser::fGetNextInt() {
  if (binaryFile) {
    int ok;
    return fReadBinaryInt(&ok);
  }
  char token[32];
  fReadTextToken(token, sizeof token);
  const long value = strtol(token, nullptr, 10);
  // Matters where long is wider than int: a larger number is held at the limit instead of
  // wrapping.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return (int)value;
}

// Text "0x1F" gives 31, or 0xF8000000 as a bit field. In binary form only a U32 token is taken;
// another gives 0 and stays unread.
unsigned int CFWorldFileParser::fGetNextHex8(int isBitField) {
  unsigned int word = 0;
  if (binaryFile) {
    if (vwtPos < vwtEnd && (signed char)*vwtPos == EFEBTOKEN_U32) word = fReadBinaryWord(4);
  } else {
    char token[32];
    fReadTextToken(token, sizeof token);
    // The two prefix characters are not examined; a short token gives the digits it has.
    if (token[0] && token[1]) {
      for (int i = 2; i < 10; ++i) {
        const int digit = HexDigit(token[i]);
        if (digit < 0) break;
        word = (word << 4) | (unsigned int)digit;
      }
    }
  }
  return isBitField ? fBitSwap32(word) : word;
}

float CFWorldFileParser::fGetNextFloat() {
  if (binaryFile) {
    if (vwtPos >= vwtEnd || (signed char)*vwtPos != EFEBTOKEN_FLOAT) return 0.0f;
    const unsigned int bits = fReadBinaryWord(4);
    float f;
    // The word was put together from bytes; copying its bits gives the float without a numeric
    // conversion.
    memcpy(&f, &bits, sizeof f);
    return f;
  }
  char token[64];
  fReadTextToken(token, sizeof token);
  return (float)strtod(token, nullptr);
}

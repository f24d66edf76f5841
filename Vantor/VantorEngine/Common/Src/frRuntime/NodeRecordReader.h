// A checked reader of a node kind's own record: every item is read only when the next token is there
// and is of the item's kind (in the binary form its type byte; in the text form its spelling: an integer
// is decimal digits with an optional sign, a float any number, a hex word "0x" and its digits). The
// first missing or mistyped item stops the reader: later reads yield 0 or the empty token without
// moving, and the caller refuses the record when ok is clear.
#pragma once
#include <stdlib.h>
#include <string.h>

#include "frRuntime/CFWorldFileParser.h"

class FNodeRecordReader {
 public:
  explicit FNodeRecordReader(CFWorldFileParser* vParser) : parser(vParser) {}

  int Int() { return Next(EFEBTOKEN_S8) ? parser->fGetNextInt() : 0; }
  float Float() { return Next(EFEBTOKEN_FLOAT) ? parser->fGetNextFloat() : 0.0f; }
  unsigned int Hex8() { return Next(EFEBTOKEN_U32) ? parser->fGetNextHex8(0) : 0u; }
  /// A name or word into token (capacity size bytes).
  void Token(char* token, int size) {
    if (Next(EFEBTOKEN_STRING))
      parser->fGetNextToken(token, size);
    else if (size > 0)
      token[0] = 0;
  }

  bool ok = true;

 private:
  /// Whether the next token is there and of the kind (S8 standing for every integer type).
  bool Next(EFEBToken kind) {
    if (!ok) return false;
    if (parser->binaryFile) {
      if (parser->vwtPos >= parser->vwtEnd) return ok = false;
      const signed char type = (signed char)*parser->vwtPos;
      if (kind == EFEBTOKEN_S8) return ok = type >= EFEBTOKEN_S8 && type <= EFEBTOKEN_S32;
      return ok = type == kind;
    }
    if (!parser->fTokenFollows()) return ok = false;
    char text[FWORLDFILEPARSER_DEFAULT_TOKEN];
    parser->fPeekToken(text, 0);
    switch (kind) {
      case EFEBTOKEN_S8: {
        const char* digits = text[0] == '-' || text[0] == '+' ? text + 1 : text;
        if (!*digits) return ok = false;
        for (const char* c = digits; *c; ++c)
          if (*c < '0' || *c > '9') return ok = false;
        return true;
      }
      case EFEBTOKEN_FLOAT: {
        char* end = nullptr;
        strtod(text, &end);
        return ok = end != text && *end == 0;
      }
      case EFEBTOKEN_U32:
        return ok = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
      default:
        return true;
    }
  }

  CFWorldFileParser* parser;
};

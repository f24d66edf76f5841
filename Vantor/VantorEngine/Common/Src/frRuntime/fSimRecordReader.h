// The field reader of the simulation node kinds' records: each read refuses a record cut short (the
// data end before the field) and, in the binary form, a token of the wrong type (the parser leaves
// such a token unread), logging the field and failing the load. After a failure every read yields 0.
#pragma once
#include "bKernel/debug.h"
#include "frRuntime/CFMode_World.h"

struct FSimRecordReader {
  CFMode_World* world;
  const char* who;
  bool ok = true;

  FSimRecordReader(CFMode_World* w, const char* kind) : world(w), who(kind) {
    if (world->parseStatus == EFPARSESTATUS_FAILED) ok = false;
  }
  int Int(const char* field) {
    if (!Before(field)) return 0;
    const unsigned char* at = world->vwtPos;
    const int v = world->fGetNextInt();
    After(at, field);
    return ok ? v : 0;
  }
  float Float(const char* field) {
    if (!Before(field)) return 0.0f;
    const unsigned char* at = world->vwtPos;
    const float v = world->fGetNextFloat();
    After(at, field);
    return ok ? v : 0.0f;
  }
  unsigned int Hex(const char* field) {
    if (!Before(field)) return 0;
    const unsigned char* at = world->vwtPos;
    const unsigned int v = world->fGetNextHex8(0);
    After(at, field);
    return ok ? v : 0;
  }
  void Token(char* token, int size, const char* field) {
    token[0] = 0;
    if (!Before(field)) return;
    world->fGetNextToken(token, size);
  }
  /// Logs a value out of its range (the record is read on; the caller refuses the value).
  void Warn(const char* field, long long value) {
    bkPrintf("%s::ParseNode: *** WARNING %s %lld out of range, refused (line %d)\n", who, field, value,
             world->vwtLine);
    world->parseWarnings++;
  }
  void Fail(const char* field, const char* why) {
    if (!ok) return;
    ok = false;
    bkPrintf("%s::ParseNode: *** ERROR %s: %s (line %d)\n", who, field, why, world->vwtLine);
    world->parseStatus = EFPARSESTATUS_FAILED;
  }

 private:
  bool Before(const char* field) {
    if (!ok) return false;
    if (world->parseStatus == EFPARSESTATUS_FAILED) {
      ok = false;
      return false;
    }
    // Trailing separators and comments are no token; an empty string is one.
    if (!world->fTokenFollows()) {
      Fail(field, "the record is cut short");
      return false;
    }
    return true;
  }
  void After(const unsigned char* at, const char* field) {
    // Separators may end the data; only a binary token of another type is left where it was.
    if (world->binaryFile && world->vwtPos == at) Fail(field, "a token of the wrong type");
  }
};

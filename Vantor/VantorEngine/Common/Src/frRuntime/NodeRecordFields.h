// Checked reading of a node kind's own fields: each value must be there and of its token type (a binary
// token of another type reads nothing and would shift every later field), so that a cut or mistyped
// record fails the load with a message rather than filling the node with whatever follows.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"

namespace frrecord {

/// Reads one record's fields in order; after the first bad field every read gives 0 and ok() is false.
class FieldReader {
 public:
  FieldReader(CFMode_World* world, const char* recordName) : world_(world), name_(recordName) {}

  int Int(const char* field) {
    if (!Check(field, false)) return 0;
    return world_->fGetNextInt();
  }
  float Float(const char* field) {
    if (!Check(field, true)) return 0.0f;
    return world_->fGetNextFloat();
  }
  bool ok() const { return ok_; }

 private:
  bool Check(const char* field, bool isFloat) {
    if (!ok_) return false;
    if (world_->parseStatus == EFPARSESTATUS_FAILED) return ok_ = false;
    CFWorldFileParser* parser = world_;
    bool good, missing;
    if (parser->binaryFile) {
      missing = parser->vwtPos >= parser->vwtEnd;
      const signed char kind = missing ? -1 : (signed char)*parser->vwtPos;
      good = isFloat ? kind == EFEBTOKEN_FLOAT : kind >= EFEBTOKEN_S8 && kind <= EFEBTOKEN_S32;
    } else {
      char token[FWORLDFILEPARSER_DEFAULT_TOKEN];
      parser->fPeekToken(token, 0);
      char* end = token;
      if (isFloat)
        (void)strtod(token, &end);
      else
        (void)strtol(token, &end, 10);
      missing = !parser->fTokenFollows();
      good = !missing && end != token && *end == 0;
    }
    if (good) return true;
    char reason[128];
    snprintf(reason, sizeof reason, "%s record: %s is %s", name_, field,
             missing ? "missing (the record is cut short)" : isFloat ? "not a number" : "not an integer");
    world_->fFailParse(reason);
    return ok_ = false;
  }

  CFMode_World* world_;
  const char* name_;
  bool ok_ = true;
};

}  // namespace frrecord

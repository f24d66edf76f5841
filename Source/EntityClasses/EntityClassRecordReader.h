// The checked reading of an entity class's record: the generated classes whose schema rows say
// "checked" read through it, and so do the classes still written by hand.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/debug.h"
#include "feCore/fColour.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/fAttributeTypes.h"

/// Reads one record's values in order, refusing the record at its first bad value: the data ends
/// before it, its token is not of its type, or (checked by the caller) it is out of range. After a
/// refusal every read gives 0 and the world's load has failed.
class EntityClassRecordReader {
 public:
  EntityClassRecordReader(CFWorldFileParser* parser, const char* record) : p_(parser), record_(record) {
    if (p_->parseStatus == EFPARSESTATUS_FAILED) ok_ = false;
  }
  int Int(const char* field) { return Check(field, 'i') ? p_->fGetNextInt() : 0; }
  float Float(const char* field) { return Check(field, 'f') ? p_->fGetNextFloat() : 0.0f; }
  unsigned int Hex(const char* field) { return Check(field, 'x') ? p_->fGetNextHex8(0) : 0u; }
  /// A game flag word: the script's word bit-reversed, so that its value 1 is the word's first flag.
  unsigned int Flags(const char* field) { return Check(field, 'x') ? p_->fGetNextHex8(1) : 0u; }
  void Token(char* out, int size, const char* field) {
    out[0] = 0;
    if (Check(field, 's')) p_->fGetNextToken(out, size);
  }
  void Node(TFWorldNodeRef& ref, const char* field) {
    ref.nodeCrc = Hex(field);
    ref.nodePtr = nullptr;
    ref.isSector = 0;
  }
  void Attribute(TFAssetAttribute& attr, const char* field) {
    attr.assetCRC = Hex(field);
    attr.attributeCRC = Hex(field);
  }
  void Colour(TFColour& c, const char* field) {
    c.r = (unsigned char)Int(field);
    c.g = (unsigned char)Int(field);
    c.b = (unsigned char)Int(field);
    c.a = (unsigned char)Int(field);
  }
  void Vector(float (&v)[4], const char* field) {
    for (int i = 0; i < 3; ++i) v[i] = Float(field);
    v[3] = 1.0f;
  }
  /// An enumeration value in [0, count).
  int Enum(const char* field, int count) {
    const int v = Int(field);
    if (ok_ && (v < 0 || v >= count)) Refuse(field, "out of range", v);
    return ok_ ? v : 0;
  }
  /// An integer in [low, high].
  int Ranged(const char* field, int low, int high) {
    const int v = Int(field);
    if (ok_ && (v < low || v > high)) Refuse(field, "out of range", v);
    return ok_ ? v : 0;
  }
  /// A float in [low, high].
  float RangedFloat(const char* field, float low, float high) {
    const float v = Float(field);
    if (ok_ && !(v >= low && v <= high))
      Refuse(field, "out of range", v != v ? 0 : v > 1e9f ? 1000000000 : v < -1e9f ? -1000000000 : (int)v);
    return ok_ ? v : 0.0f;
  }
  /// An asset reference's CRC and deploy location (one of the known locations).
  void Asset(TFAssetRef& ref, const char* field) {
    ref.resourceCrc = Hex(field);
    ref.clientPtr = nullptr;
    ref.deployLocation = (EFDeployLocation)Enum(field, EFDEPLOYLOCATION_NOOF);
    if (!ok_) ref.resourceCrc = 0;
  }
  /// The action count and its entries; null when there are none or the record is refused.
  CFActionListEntry* Actions(const char* field) {
    const int count = Int(field);
    if (!ok_) return nullptr;
    // Every action takes several tokens, so a count beyond the bytes left cannot be met.
    if (count < 0 || count > (int)(p_->vwtEnd - p_->vwtPos)) {
      Refuse(field, "a count the data cannot hold", count);
      return nullptr;
    }
    CFActionListEntry* list = p_->fParseActionList(count);
    if (p_->parseStatus == EFPARSESTATUS_FAILED) {
      frFreeActionList(&list);
      ok_ = false;
    }
    return list;
  }
  bool ok() const { return ok_; }

 private:
  bool Check(const char* field, char kind) {
    if (!ok_) return false;
    if (p_->parseStatus == EFPARSESTATUS_FAILED) return ok_ = false;
    bool missing, good;
    if (p_->binaryFile) {
      missing = p_->fAtEnd();
      const int type = missing ? -1 : *p_->vwtPos;
      good = kind == 's'   ? type >= 0 && type < EFEBTOKEN_NOOF
             : kind == 'f' ? type == EFEBTOKEN_FLOAT
             : kind == 'x' ? type == EFEBTOKEN_U32
                           : type >= EFEBTOKEN_S8 && type <= EFEBTOKEN_S32;
    } else {
      // The end of the record is told from an empty token: "" is a string like any other.
      missing = !p_->fTokenFollows();
      char token[FWORLDFILEPARSER_DEFAULT_TOKEN];
      p_->fPeekToken(token, 0);
      char* end = token;
      if (kind == 'f')
        (void)strtod(token, &end);
      else if (kind == 'x')
        (void)strtoul(token, &end, 16);
      else if (kind == 'i')
        (void)strtol(token, &end, 10);
      good = !missing && (kind == 's' || (end != token && *end == 0));
    }
    if (good) return true;
    Refuse(field, missing ? "missing (the record is cut short)" : "a token of the wrong type", 0);
    return false;
  }
  void Refuse(const char* field, const char* why, int value) {
    ok_ = false;
    if (!strcmp(why, "out of range") || !strcmp(why, "a count the data cannot hold"))
      bkPrintf("%s::Parse: *** ERROR %s %d is %s; the record is refused (line %d)\n", record_, field, value, why,
               p_->vwtLine);
    else
      bkPrintf("%s::Parse: *** ERROR %s is %s; the record is refused (line %d)\n", record_, field, why, p_->vwtLine);
    char reason[128];
    snprintf(reason, sizeof reason, "a refused %s record", record_);
    if (p_->parserWorldPtr) p_->parserWorldPtr->fFailParse(reason);
    p_->parseStatus = EFPARSESTATUS_FAILED;
  }

  CFWorldFileParser* p_;
  const char* record_;
  bool ok_ = true;
};


// STAND-INS for the conversation entity classes (see the header).
#include "ConversationEntityClassStandIns.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"

// Supplies the four entity classes that hold conversation data and the factories that create them
// by class id. A factory makes an object with default values, Parse fills it through a
// RecordReader, and PostLoadFixup turns the node CRCs it read into node pointers on pass 0. A
// record with one bad value is dropped whole: Parse puts the defaults back and returns 1. The
// conversation and override classes each own an action list, which is freed before it is replaced
// and duplicated when the object is copied. The macro holds the heap arguments shared by the
// allocations here.
#define CONVERSATION_CLASS_TAG "File", 0, 0x1001

namespace {

// The node CRC that a conversation's defaultCamera carries until a record gives another.
const unsigned int kDefaultCameraCRC = 0x04F58157u;

/// Reads one record's values in order, refusing the record at its first bad value: the data ends
/// before it, its token is not of its type, or (checked by the caller) it is out of range. After a
/// refusal every read gives 0 and the world's load has failed.
class RecordReader {
 public:
  // A parser that has already failed makes the reader start out refused, so a record after a bad
  // one consumes no tokens and ends in its defaults.
  RecordReader(CFWorldFileParser* parser, const char* record) : p_(parser), record_(record) {
    if (p_->parseStatus == EFPARSESTATUS_FAILED) ok_ = false;
  }
  // Check only looks at the next token and leaves it in place, so the read after it takes that
  // same token. A refused read consumes nothing.
  int Int(const char* field) { return Check(field, 'i') ? p_->fGetNextInt() : 0; }
  float Float(const char* field) { return Check(field, 'f') ? p_->fGetNextFloat() : 0.0f; }
  unsigned int Hex(const char* field) { return Check(field, 'x') ? p_->fGetNextHex8(0) : 0u; }
  // The buffer is emptied first, so a refused read leaves an empty string and not old text. The
  // size must be at least 1.
  void Token(char* out, int size, const char* field) {
    out[0] = 0;
    if (Check(field, 's')) p_->fGetNextToken(out, size);
  }
  // Only the CRC is in the data. The pointer is cleared so that a node resolved earlier cannot
  // outlive the CRC it belonged to; PostLoadFixup finds the new one.
  void Node(TFWorldNodeRef& ref, const char* field) {
    ref.nodeCrc = Hex(field);
    ref.nodePtr = nullptr;
    ref.isSector = 0;
  }
  // Takes two hex tokens, the asset before the attribute; a refusal of either is logged under the
  // same field name.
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
  // The data holds three components; the fourth is not read and is set to 1.
  void Vector(float (&v)[4], const char* field) {
    for (int i = 0; i < 3; ++i) v[i] = Float(field);
    v[3] = 1.0f;
  }
  /// An enumeration value in [0, count).
  int Enum(const char* field, int count) {
    const int v = Int(field);
    // The ok_ test keeps a failed read from being refused twice. With a count of 4 the values 0 to
    // 3 pass, and -1 or 4 refuses the record.
    if (ok_ && (v < 0 || v >= count)) Refuse(field, "out of range", v);
    return ok_ ? v : 0;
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
      // Parsing can fail partway through the list, so what was built is freed here and the caller
      // has nothing to release. Refuse is not called, as the parser has already marked itself
      // failed.
      frFreeActionList(&list);
      ok_ = false;
    }
    return list;
  }
  bool ok() const { return ok_; }

 private:
  // Decides whether the next token can be read as the wanted kind: i, f, x or s. Binary data is
  // judged by its type byte, text by whether the whole token converts. Once ok_ is false it stays
  // false, which lets a Parse method read all its fields in a row and test ok only at the end.
  bool Check(const char* field, char kind) {
    if (!ok_) return false;
    // The parser can also fail by itself between two reads, so its status is looked at again each
    // time.
    if (p_->parseStatus == EFPARSESTATUS_FAILED) return ok_ = false;
    bool missing, good;
    if (p_->binaryFile) {
      missing = p_->fAtEnd();
      const int type = missing ? -1 : *p_->vwtPos;
      // Strings accept any known token type, but a float must be stored as a float and a hex value
      // as an unsigned 32-bit token. The last case, for integers, relies on the signed types
      // standing together in the enumeration from S8 to S32.
      good = kind == 's'   ? type >= 0 && type < EFEBTOKEN_NOOF
             : kind == 'f' ? type == EFEBTOKEN_FLOAT
             : kind == 'x' ? type == EFEBTOKEN_U32
                           : type >= EFEBTOKEN_S8 && type <= EFEBTOKEN_S32;
    } else {
      char token[FWORLDFILEPARSER_DEFAULT_TOKEN];
      p_->fPeekToken(token, 0);
      missing = token[0] == 0;
      char* end = token;
      if (kind == 'f')
        (void)strtod(token, &end);
      else if (kind == 'x')
        (void)strtoul(token, &end, 16);
      else if (kind == 'i')
        (void)strtol(token, &end, 10);
      else
        end = token + strlen(token);
      // The conversion must use at least one character and reach the end of the token. As an
      // integer "12" passes, while "12abc" stops at the a and "1.5" at the point, and both are
      // refused.
      good = !missing && end != token && *end == 0;
    }
    if (good) return true;
    Refuse(field, missing ? "missing (the record is cut short)" : "a token of the wrong type", 0);
    return false;
  }
  void Refuse(const char* field, const char* why, int value) {
    ok_ = false;
    // The reason's text also selects the message: these two wordings print the value with it. A
    // caller that changes its wording must change it here too, or the value drops out of the log.
    if (!strcmp(why, "out of range") || !strcmp(why, "a count the data cannot hold"))
      bkPrintf("%s::Parse: *** ERROR %s %d is %s; the record is refused (line %d)\n", record_, field, value, why,
               p_->vwtLine);
    else
      bkPrintf("%s::Parse: *** ERROR %s is %s; the record is refused (line %d)\n", record_, field, why, p_->vwtLine);
    char reason[128];
    snprintf(reason, sizeof reason, "a refused %s record", record_);
    // The world is told only when the parser has one, but the status is set either way, so later
    // readers on this parser start out refused.
    if (p_->parserWorldPtr) p_->parserWorldPtr->fFailParse(reason);
    p_->parseStatus = EFPARSESTATUS_FAILED;
  }

  CFWorldFileParser* p_;
  const char* record_;
  bool ok_ = true;
};

// Clears all class flags, so a flag such as global has to be set after construction, as the
// factories do.
void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC, unsigned int runtimeCRC) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classFlags.allFlags = 0;
  c->classContentsCrc = contentsCRC;
  c->runtimeCRC = runtimeCRC;
  c->classEnum = (short)id;
}

void ClearRef(TFWorldNodeRef& ref, unsigned int crc = 0) {
  ref.nodeCrc = crc;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

// Without a world there is nothing to search, so the pointer is dropped while the CRC stays and
// can still be resolved later.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
}

// The colour is a parameter because the two speaker classes start from different subtitle colours
// and share the other defaults.
void InitSettings(TSpeakerSettings& s, const TFColour& colour) {
  s.speakerType = EPSESPEAKER_TYPE_UNDEFINED;
  s.defaultTalkAnimation = s.defaultListenAnimation = s.cameraFocusNode = TFAssetAttribute{0, 0};
  s.cameraFocusOffset[0] = s.cameraFocusOffset[1] = s.cameraFocusOffset[2] = 0.0f;
  s.cameraFocusOffset[3] = 1.0f;
  s.speakerPrefix[0] = 0;
  s.subtitleColour = colour;
}

// The reads follow the order of the values in the record, so moving a line would give later fields
// the wrong tokens. It reports nothing itself; the caller tests the reader afterwards.
void ReadSettings(RecordReader& in, TSpeakerSettings& s) {
  s.speakerType = (EPSESpeakerType)in.Enum("speakerType", EPSESPEAKER_TYPE_NOOF_ENTRIES);
  in.Attribute(s.defaultTalkAnimation, "defaultTalkAnimation");
  in.Attribute(s.defaultListenAnimation, "defaultListenAnimation");
  in.Attribute(s.cameraFocusNode, "cameraFocusNode");
  in.Vector(s.cameraFocusOffset, "cameraFocusOffset");
  in.Token(s.speakerPrefix, sizeof s.speakerPrefix, "speakerPrefix");
  in.Colour(s.subtitleColour, "subtitleColour");
}

// Copies the whole structure but keeps the destination's own fourth offset component, which is not
// part of the record: if it was 1 it stays 1 whatever the source holds. The last byte of the
// prefix is then forced to zero so that the string ends inside its buffer.
void CopySettings(TSpeakerSettings& d, const TSpeakerSettings& s) {
  const float w = d.cameraFocusOffset[3];
  d = s;
  d.cameraFocusOffset[3] = w;
  d.speakerPrefix[sizeof d.speakerPrefix - 1] = 0;
}

}  // namespace

// --- The conversation ------------------------------------------------------------------------------

CECConversation::CECConversation() : postConversationActions(nullptr) {
  InitNames(this, "Conversation", GAME_ENTITYCLASS_CONVERSATION, 0x1AA4DEE1u, bkStringCRC("CConversation", 0));
  // The list pointer must already be null here, since InitEntityClass starts by freeing whatever
  // it points to.
  InitEntityClass();
}

void CECConversation::InitEntityClass() {
  // Lets a used object be reset as well: its action list is released before the defaults go in.
  FreeData();
  baseLine = TFAssetAttribute{0, 0};
  ClearRef(defaultCamera, kDefaultCameraCRC);
  ClearRef(standardSpeakers, bkStringLwrCRC(GAME_STANDARD_SPEAKER_SETTINGS_NAME, 0));
  ClearRef(conversationOverride);
  freeRoaming = 0;
  ClearRef(restoreCamera);
  playDefaultAnimAtEnd = 1;
}

// Returns 0 when the record was read and 1 when it was refused. The old actions are freed first
// because the pointer is overwritten below, and a refusal runs InitEntityClass so that no
// half-read record remains.
int CECConversation::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversation");
  FreeData();
  in.Attribute(baseLine, "baseLine");
  in.Node(defaultCamera, "defaultCamera");
  in.Node(standardSpeakers, "standardSpeakers");
  in.Node(conversationOverride, "conversationOverride");
  freeRoaming = (char)in.Int("freeRoaming");
  postConversationActions = in.Actions("postConversationActions");
  in.Node(restoreCamera, "restoreCamera");
  playDefaultAnimAtEnd = (char)in.Int("playDefaultAnimAtEnd");
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

// Gives a new object with default values, not a copy of this one; CopyEntityClass carries the
// contents over.
CFEntityClass* CECConversation::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECConversation();
}

void CECConversation::PostLoadFixup(CFMode_World* world, int passNumber) {
  // References are resolved once, on the first pass; later passes change nothing.
  if (passNumber != 0) return;
  Fixup(world, defaultCamera);
  Fixup(world, standardSpeakers);
  Fixup(world, conversationOverride);
  if (postConversationActions) fPostLoadFixupActionList(postConversationActions, world);
  Fixup(world, restoreCamera);
}

void CECConversation::CopyEntityClass(CFEntityClass* src) {
  const CECConversation* s = dynamic_cast<const CECConversation*>(src);
  // A source of another class is ignored. Copying onto itself must stop here too, because FreeData
  // would release the list before it could be duplicated.
  if (!s || s == this) return;
  FreeData();
  baseLine = s->baseLine;
  defaultCamera = s->defaultCamera;
  standardSpeakers = s->standardSpeakers;
  conversationOverride = s->conversationOverride;
  freeRoaming = s->freeRoaming;
  // Each object gets a list of its own; with a shared pointer both would free the same actions.
  postConversationActions = frReplicateActionList(s->postConversationActions);
  restoreCamera = s->restoreCamera;
  playDefaultAnimAtEnd = s->playDefaultAnimAtEnd;
}

void CECConversation::FreeData() { frFreeActionList(&postConversationActions); }

// --- Speaker rows ----------------------------------------------------------------------------------

CECConversationSpeakersHeader::CECConversationSpeakersHeader() {
  // Sets only the class identity. The defaults of the members come from InitEntityClass, which the
  // factory calls.
  InitNames(this, "Conversation Speakers Header", GAME_ENTITYCLASS_CONVERSATION_SPEAKERS_HEADER, 0xF915C64Du, 0);
}

void CECConversationSpeakersHeader::InitEntityClass() {
  ClearRef(speaker);
  ClearRef(startPoint);
  InitSettings(settings, TFColour{0, 0, 0, 0});
}

// This class owns no action list, so there is nothing to free before reading.
int CECConversationSpeakersHeader::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversationSpeakersHeader");
  in.Node(speaker, "speaker");
  in.Node(startPoint, "startPoint");
  ReadSettings(in, settings);
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

CFEntityClass* CECConversationSpeakersHeader::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECConversationSpeakersHeader();
}

void CECConversationSpeakersHeader::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  Fixup(world, speaker);
  Fixup(world, startPoint);
}

void CECConversationSpeakersHeader::CopyEntityClass(CFEntityClass* src) {
  const CECConversationSpeakersHeader* s = dynamic_cast<const CECConversationSpeakersHeader*>(src);
  if (!s || s == this) return;
  speaker = s->speaker;
  startPoint = s->startPoint;
  CopySettings(settings, s->settings);
}

CECStandardConversationSpeakersHeader::CECStandardConversationSpeakersHeader() {
  InitNames(this, "Standard Conversation Speakers Header", GAME_ENTITYCLASS_STANDARD_CONVERSATION_SPEAKERS_HEADER,
            0xB5E37C07u, 0);
  InitEntityClass();
}

void CECStandardConversationSpeakersHeader::InitEntityClass() { InitSettings(settings, TFColour{0, 127, 127, 127}); }

// The record is the speaker settings alone, with no node references to resolve after the load.
int CECStandardConversationSpeakersHeader::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECStandardConversationSpeakersHeader");
  ReadSettings(in, settings);
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

CFEntityClass* CECStandardConversationSpeakersHeader::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECStandardConversationSpeakersHeader();
}

void CECStandardConversationSpeakersHeader::CopyEntityClass(CFEntityClass* src) {
  const CECStandardConversationSpeakersHeader* s = dynamic_cast<const CECStandardConversationSpeakersHeader*>(src);
  if (s && s != this) CopySettings(settings, s->settings);
}

// --- Override rows ---------------------------------------------------------------------------------

CECConversationOverrideHeader::CECConversationOverrideHeader() : actions(nullptr) {
  InitNames(this, "Conversation Override Header", GAME_ENTITYCLASS_CONVERSATION_OVERRIDE_HEADER, 0x39DCAA63u, 0);
  InitEntityClass();
}

void CECConversationOverrideHeader::InitEntityClass() {
  // Has to come before anything else touches the actions; the constructor nulls the pointer so
  // that this also works on a new object.
  FreeData();
  speech = preSpeakAnim = animation = postSpeakAnim = TFAssetAttribute{0, 0};
  ClearRef(speaker);
  expression = EPSEEXPRESSION_NONE;
  loopingAnim = 1;
  cameraType = EPSECONVERSATION_CAM_TYPE_RANDOM;
  ClearRef(cameraOverride);
  delayAfterSpeech = 0.0f;
}

// Follows the same course as CECConversation::Parse. Both enumerations are checked against their
// entry counts, so an unknown expression or camera type refuses the whole record.
int CECConversationOverrideHeader::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversationOverrideHeader");
  FreeData();
  in.Attribute(speech, "speech");
  in.Node(speaker, "speaker");
  expression = (EPSEExpression)in.Enum("expression", EPSEEXPRESSION_NOOF_ENTRIES);
  in.Attribute(preSpeakAnim, "preSpeakAnim");
  in.Attribute(animation, "animation");
  in.Attribute(postSpeakAnim, "postSpeakAnim");
  loopingAnim = (char)in.Int("loopingAnim");
  cameraType = (EPSEConversationCamType)in.Enum("cameraType", EPSECONVERSATION_CAM_TYPE_NOOF_ENTRIES);
  in.Node(cameraOverride, "cameraOverride");
  actions = in.Actions("actions");
  delayAfterSpeech = in.Float("delayAfterSpeech");
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

CFEntityClass* CECConversationOverrideHeader::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECConversationOverrideHeader();
}

void CECConversationOverrideHeader::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  Fixup(world, speaker);
  Fixup(world, cameraOverride);
  if (actions) fPostLoadFixupActionList(actions, world);
}

void CECConversationOverrideHeader::CopyEntityClass(CFEntityClass* src) {
  const CECConversationOverrideHeader* s = dynamic_cast<const CECConversationOverrideHeader*>(src);
  // The self test protects the action list, which is freed on the next line and duplicated from
  // the source further down.
  if (!s || s == this) return;
  FreeData();
  speech = s->speech;
  speaker = s->speaker;
  expression = s->expression;
  preSpeakAnim = s->preSpeakAnim;
  animation = s->animation;
  postSpeakAnim = s->postSpeakAnim;
  loopingAnim = s->loopingAnim;
  cameraType = s->cameraType;
  cameraOverride = s->cameraOverride;
  actions = frReplicateActionList(s->actions);
  delayAfterSpeech = s->delayAfterSpeech;
}

void CECConversationOverrideHeader::FreeData() { frFreeActionList(&actions); }

// --- Factories -------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_Conversation() {
  CFEntityClass* c = new (CONVERSATION_CLASS_TAG) CECConversation();
  // Set after construction because InitNames clears every flag.
  c->classFlags.global = 1;
  return c;
}
CFEntityClass* EntityClassFactory_ConversationSpeakersHeader() {
  CECConversationSpeakersHeader* c = new (CONVERSATION_CLASS_TAG) CECConversationSpeakersHeader();
  // Needed here because this class's constructor does not set its defaults, unlike the other
  // three.
  c->InitEntityClass();
  c->classFlags.global = 1;
  return c;
}
CFEntityClass* EntityClassFactory_StandardConversationSpeakersHeader() {
  CFEntityClass* c = new (CONVERSATION_CLASS_TAG) CECStandardConversationSpeakersHeader();
  c->classFlags.global = 1;
  return c;
}
CFEntityClass* EntityClassFactory_ConversationOverrideHeader() {
  CFEntityClass* c = new (CONVERSATION_CLASS_TAG) CECConversationOverrideHeader();
  c->classFlags.global = 1;
  return c;
}

// Ties each class id to its factory. The id and name given here must match those the class's
// constructor passes to InitNames, or an object would report another class than the one asked for.
void GameAddConversationEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_CONVERSATION, "Conversation", EntityClassFactory_Conversation);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_CONVERSATION_SPEAKERS_HEADER, "Conversation Speakers Header",
                             EntityClassFactory_ConversationSpeakersHeader);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_STANDARD_CONVERSATION_SPEAKERS_HEADER,
                             "Standard Conversation Speakers Header",
                             EntityClassFactory_StandardConversationSpeakersHeader);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_CONVERSATION_OVERRIDE_HEADER, "Conversation Override Header",
                             EntityClassFactory_ConversationOverrideHeader);
}

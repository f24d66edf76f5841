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
#include "EntityClassRecordReader.h"

// Creates, reads, resolves and copies the settings of conversations, their speakers and their
// per-line overrides. A factory makes an object flagged global, Parse fills it from a record in a
// fixed token order, and PostLoadFixup turns node CRCs into pointers on pass 0.
// ReplicateEntityClass gives a new object without the source's values, which CopyEntityClass then
// brings over. Conversations and override rows also own an action list, which is freed before it
// is replaced and duplicated when copied.
#define CONVERSATION_CLASS_TAG "File", 0, 0x1001

namespace {

// Camera node a conversation refers to until a record names another one.
const unsigned int kDefaultCameraCRC = 0x04F58157u;

using RecordReader = EntityClassRecordReader;

// Clears all flags, so anything that sets a flag, as the factories do with global, has to come
// after construction. The class CRC is computed from ident, so changing that text changes the CRC
// as well.
void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC, unsigned int runtimeCRC) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classFlags.allFlags = 0;
  c->classContentsCrc = contentsCRC;
  c->runtimeCRC = runtimeCRC;
  c->classEnum = (short)id;
}

// Leaves a reference unresolved. With a CRC it still names a node that Fixup can look up later;
// with the default 0 it names none.
void ClearRef(TFWorldNodeRef& ref, unsigned int crc = 0) {
  ref.nodeCrc = crc;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

// Without a world the pointer is dropped but nodeCrc is kept, so a later call with a world can
// still resolve the reference.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
}

// Only the first byte of the prefix is cleared, which is enough for an empty string. The offset's
// fourth component is set to 1 here, and CopySettings depends on that.
void InitSettings(TSpeakerSettings& s, const TFColour& colour) {
  s.speakerType = EPSESPEAKER_TYPE_UNDEFINED;
  s.defaultTalkAnimation = s.defaultListenAnimation = s.cameraFocusNode = TFAssetAttribute{0, 0};
  s.cameraFocusOffset[0] = s.cameraFocusOffset[1] = s.cameraFocusOffset[2] = 0.0f;
  s.cameraFocusOffset[3] = 1.0f;
  s.speakerPrefix[0] = 0;
  s.subtitleColour = colour;
}

// The calls follow the token order of the record and must not be rearranged. Nothing is reported
// from here; the caller checks in.ok() once its own reads are done too.
void ReadSettings(RecordReader& in, TSpeakerSettings& s) {
  s.speakerType = (EPSESpeakerType)in.Enum("speakerType", EPSESPEAKER_TYPE_NOOF_ENTRIES);
  in.Attribute(s.defaultTalkAnimation, "defaultTalkAnimation");
  in.Attribute(s.defaultListenAnimation, "defaultListenAnimation");
  in.Attribute(s.cameraFocusNode, "cameraFocusNode");
  in.Vector(s.cameraFocusOffset, "cameraFocusOffset");
  in.Token(s.speakerPrefix, sizeof s.speakerPrefix, "speakerPrefix");
  in.Colour(s.subtitleColour, "subtitleColour");
}

// Takes everything from the source except the offset's fourth component, which stays the
// destination's own: {0, 0, 0, 1} receiving {2, 3, 4, 0.5} becomes {2, 3, 4, 1}. The last prefix
// byte is forced to zero, so a source that fills all 32 bytes is cut to 31 characters.
void CopySettings(TSpeakerSettings& d, const TSpeakerSettings& s) {
  const float w = d.cameraFocusOffset[3];
  d = s;
  d.cameraFocusOffset[3] = w;
  d.speakerPrefix[sizeof d.speakerPrefix - 1] = 0;
}

}  // namespace

// --- The conversation ------------------------------------------------------------------------------

CECConversation::CECConversation() : postConversationActions(nullptr) {
  // The only class here with a runtime CRC; the three row classes pass 0.
  InitNames(this, "Conversation", GAME_ENTITYCLASS_CONVERSATION, 0x1AA4DEE1u, bkStringCRC("CConversation", 0));
  // Frees the action list first, which is why the initialiser above must already have set the
  // pointer to null.
  InitEntityClass();
}

// Serves both as the constructor's defaults and as the way back to a known state after a failed
// Parse.
void CECConversation::InitEntityClass() {
  FreeData();
  baseLine = TFAssetAttribute{0, 0};
  ClearRef(defaultCamera, kDefaultCameraCRC);
  // Refers to the level's standard speakers by their agreed node name, so a conversation finds
  // them without its record naming them.
  ClearRef(standardSpeakers, bkStringLwrCRC(GAME_STANDARD_SPEAKER_SETTINGS_NAME, 0));
  ClearRef(conversationOverride);
  freeRoaming = 0;
  ClearRef(restoreCamera);
  playDefaultAnimAtEnd = 1;
}

// Returns 0 on success and 1 on failure.
int CECConversation::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversation");
  // The old list has to go before in.Actions overwrites the only pointer to it.
  FreeData();
  in.Attribute(baseLine, "baseLine");
  in.Node(defaultCamera, "defaultCamera");
  in.Node(standardSpeakers, "standardSpeakers");
  in.Node(conversationOverride, "conversationOverride");
  freeRoaming = (char)in.Int("freeRoaming");
  postConversationActions = in.Actions("postConversationActions");
  in.Node(restoreCamera, "restoreCamera");
  playDefaultAnimAtEnd = (char)in.Int("playDefaultAnimAtEnd");
  // One check covers all the reads above. On failure the reset also frees an action list that was
  // read before the bad token, so no half-read conversation remains.
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

// The new object holds defaults, not this object's values, and its global flag is clear.
CFEntityClass* CECConversation::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECConversation();
}

// Later passes do nothing, so references are resolved once.
void CECConversation::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  Fixup(world, defaultCamera);
  Fixup(world, standardSpeakers);
  Fixup(world, conversationOverride);
  if (postConversationActions) fPostLoadFixupActionList(postConversationActions, world);
  Fixup(world, restoreCamera);
}

void CECConversation::CopyEntityClass(CFEntityClass* src) {
  const CECConversation* s = dynamic_cast<const CECConversation*>(src);
  // A null source or one of another class leaves this object unchanged. Copying onto itself must
  // stop here, because FreeData would destroy the list about to be duplicated.
  if (!s || s == this) return;
  FreeData();
  baseLine = s->baseLine;
  defaultCamera = s->defaultCamera;
  standardSpeakers = s->standardSpeakers;
  conversationOverride = s->conversationOverride;
  freeRoaming = s->freeRoaming;
  // Duplicated rather than shared, since each conversation frees its own list.
  postConversationActions = frReplicateActionList(s->postConversationActions);
  restoreCamera = s->restoreCamera;
  playDefaultAnimAtEnd = s->playDefaultAnimAtEnd;
}

// Passes the pointer's address so that it can be cleared too; InitEntityClass followed by Parse
// frees twice in a row and relies on that.
void CECConversation::FreeData() { frFreeActionList(&postConversationActions); }

// --- Speaker rows ----------------------------------------------------------------------------------

CECConversationSpeakersHeader::CECConversationSpeakersHeader() {
  InitNames(this, "Conversation Speakers Header", GAME_ENTITYCLASS_CONVERSATION_SPEAKERS_HEADER, 0xF915C64Du, 0);
}

void CECConversationSpeakersHeader::InitEntityClass() {
  ClearRef(speaker);
  ClearRef(startPoint);
  InitSettings(settings, TFColour{0, 0, 0, 0});
}

int CECConversationSpeakersHeader::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversationSpeakersHeader");
  in.Node(speaker, "speaker");
  in.Node(startPoint, "startPoint");
  // The rest of a speaker row has the same layout as a complete standard speaker row, so both use
  // one reader.
  ReadSettings(in, settings);
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

// The values of the returned row are not set yet; they come from InitEntityClass, Parse or a copy.
CFEntityClass* CECConversationSpeakersHeader::ReplicateEntityClass() const {
  return new (CONVERSATION_CLASS_TAG) CECConversationSpeakersHeader();
}

// Only these two members are node references; the shared settings hold attributes and plain
// values, which is why the standard row needs no fixup at all.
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

// Differs from an ordinary speaker row only in the subtitle colour, which is all zeros there.
void CECStandardConversationSpeakersHeader::InitEntityClass() { InitSettings(settings, TFColour{0, 127, 127, 127}); }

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

// The list is freed first, so the constructor has to null the pointer before calling this.
void CECConversationOverrideHeader::InitEntityClass() {
  FreeData();
  speech = preSpeakAnim = animation = postSpeakAnim = TFAssetAttribute{0, 0};
  ClearRef(speaker);
  expression = EPSEEXPRESSION_NONE;
  loopingAnim = 1;
  cameraType = EPSECONVERSATION_CAM_TYPE_RANDOM;
  ClearRef(cameraOverride);
  delayAfterSpeech = 0.0f;
}

int CECConversationOverrideHeader::Parse(CFWorldFileParser* parser) {
  RecordReader in(parser, "CECConversationOverrideHeader");
  FreeData();
  in.Attribute(speech, "speech");
  in.Node(speaker, "speaker");
  // Only NONE has a name, but the bound is 9, so values 0 to 8 are accepted and 9 is refused.
  expression = (EPSEExpression)in.Enum("expression", EPSEEXPRESSION_NOOF_ENTRIES);
  in.Attribute(preSpeakAnim, "preSpeakAnim");
  in.Attribute(animation, "animation");
  in.Attribute(postSpeakAnim, "postSpeakAnim");
  loopingAnim = (char)in.Int("loopingAnim");
  cameraType = (EPSEConversationCamType)in.Enum("cameraType", EPSECONVERSATION_CAM_TYPE_NOOF_ENTRIES);
  in.Node(cameraOverride, "cameraOverride");
  actions = in.Actions("actions");
  delayAfterSpeech = in.Float("delayAfterSpeech");
  // As with the conversation, a failed read falls back to defaults and releases any list already
  // read.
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
  // Leaving before FreeData keeps the current actions when the source is unsuitable, and protects
  // the list in a self-copy.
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
  // Has to follow construction, which zeroes the flags. Objects made by ReplicateEntityClass do
  // not get this mark.
  c->classFlags.global = 1;
  return c;
}
CFEntityClass* EntityClassFactory_ConversationSpeakersHeader() {
  CECConversationSpeakersHeader* c = new (CONVERSATION_CLASS_TAG) CECConversationSpeakersHeader();
  // This constructor sets no values, unlike those of the other three classes, so the defaults are
  // filled in here.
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

// Each id and name repeats what the class's constructor gives to InitNames; change them together,
// or the descriptor and the objects its factory makes will disagree.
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

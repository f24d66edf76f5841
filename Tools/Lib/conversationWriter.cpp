// Conversation records for the world-script writer (see conversationWriter.h).
#include "conversationWriter.h"

#include "toolImage.h"

namespace qftools {

namespace {

// An attribute takes two values in the stream: a zero, then its CRC. Fields written with a bare
// Hex take one, so swapping the two forms shifts every value after them.
void Attribute(WorldScript& s, uint32_t crc) { s.Hex(0).Hex(crc); }

// Both SpeakerRowValues and StandardSpeakerValues go through here, which keeps their shared block
// in one order. The prefix is written as a single word, so a space in it would upset the values
// that follow.
void Settings(WorldScript& s, const SpeakerSettingsDesc& d) {
  s.Int(d.speakerType);
  Attribute(s, d.talkAnimCRC);
  Attribute(s, d.listenAnimCRC);
  Attribute(s, d.focusBoneCRC);
  for (float f : d.focusOffset) s.Float(f);
  s.Word(d.prefix);
  for (int c : d.colour) s.Int(c);
}

// The count comes first and is written even for an empty list, which is then just a 0 with no
// action data after it.
void Actions(WorldScript& s, const WsActionList& list) {
  s.Int((int64_t)list.size());
  if (!list.empty()) WriteActionList(s, list);
}

// The contents CRC is a constant given by the caller and is not derived from v, so a change to the
// order or number of values does not show up in it.
EntityClassRecordDesc ClassRecord(const char* name, uint32_t contentsCRC, uint32_t runtimeCRC, const WorldScript& v) {
  EntityClassRecordDesc d;
  d.name = name;
  d.kind = 1;
  d.runtimeCRC = runtimeCRC;
  d.contentsCRC = contentsCRC;
  d.values = v;
  return d;
}

}  // namespace

uint32_t StandardSpeakerSettingsCRC() { return StringLwrCRC("Standard Speaker Settings"); }

WorldScript ConversationValues(const ConversationDesc& d) {
  WorldScript s;
  Attribute(s, d.baseLineCRC);
  s.Hex(d.defaultCameraCRC);
  // Zero selects the default name's CRC here, so a zero is not written for this field. The
  // override CRC below has no such default and goes out as it is.
  s.Hex(d.standardSpeakersCRC ? d.standardSpeakersCRC : StandardSpeakerSettingsCRC());
  s.Hex(d.overrideCRC);
  s.Int(d.freeRoaming);
  Actions(s, d.postActions);
  s.Hex(d.restoreCameraCRC);
  s.Int(d.playDefaultAnimAtEnd);
  return s;
}

WorldScript SpeakerRowValues(const SpeakerRowDesc& d) {
  WorldScript s;
  // These two CRCs come before the shared settings; a standard row starts directly with the
  // settings.
  s.Hex(d.speakerCRC).Hex(d.startPointCRC);
  Settings(s, d.settings);
  return s;
}

WorldScript StandardSpeakerValues(const SpeakerSettingsDesc& d) {
  WorldScript s;
  Settings(s, d);
  return s;
}

WorldScript OverrideRowValues(const OverrideRowDesc& d) {
  WorldScript s;
  Attribute(s, d.speechCRC);
  s.Hex(d.speakerCRC);
  s.Int(d.expression);
  Attribute(s, d.preSpeakAnimCRC);
  Attribute(s, d.animationCRC);
  Attribute(s, d.postSpeakAnimCRC);
  s.Int(d.loopingAnim);
  s.Int(d.cameraType);
  s.Hex(d.cameraOverrideCRC);
  Actions(s, d.actions);
  s.Float(d.delayAfterSpeech);
  return s;
}

EntityClassRecordDesc ConversationClass(const WorldScript& v) {
  // Of the four records, this is the one with a runtime class CRC; the others pass 0.
  return ClassRecord("Conversation", 0x1AA4DEE1u, StringCRC("CConversation"), v);
}
EntityClassRecordDesc SpeakerRowClass(const WorldScript& v) {
  return ClassRecord("Conversation Speakers Header", 0xF915C64Du, 0, v);
}
EntityClassRecordDesc StandardSpeakerClass(const WorldScript& v) {
  return ClassRecord("Standard Conversation Speakers Header", 0xB5E37C07u, 0, v);
}
EntityClassRecordDesc OverrideRowClass(const WorldScript& v) {
  return ClassRecord("Conversation Override Header", 0x39DCAA63u, 0, v);
}

}  // namespace qftools

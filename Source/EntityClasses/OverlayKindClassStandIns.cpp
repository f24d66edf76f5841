// STAND-INS for the moving and self-drawing overlay kinds' entity classes (see the header).
#include "OverlayKindClassStandIns.h"

#include <typeinfo>

#include "EntityClassRecordReader.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "frRuntime/CFMode_World.h"

// Builds the entity classes for overlays that move, pulse, animate or show timed text, and
// registers a factory for each. Construction sets identity and defaults, ReadValues replaces the
// defaults from a record in token order, and FixupRefs resolves node references in the two classes
// that have them. Copying is left to the TOverlayKindClass template, which assigns the attribute
// block as a whole, so no CopyValues appears here. The descriptors must be added before the
// runtime builds its class tables.
#define OVERLAY_KIND_CLASS_NEW new ("File", 0, 0x1001)

namespace {

// The info-text set's message node unless the record says.
const unsigned int kDefaultInfoStringCRC = 0xCD5C89E4u;

// Leaves the reference unresolved. A non-zero crc gives it a default node to look up at fix-up
// time.
void ClearRef(TFWorldNodeRef& ref, unsigned int crc = 0) {
  ref.nodeCrc = crc;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}
// With no world, the resolved pointer and sector flag are cleared but nodeCrc is kept, so the
// reference can still be resolved by a later call.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
}

}  // namespace

// --- Target pointer and floating text -----------------------------------------------------------------

CECTargetPointerOverlay::CECTargetPointerOverlay() {
  SetIdentity("Target Pointer Overlay", GAME_ENTITYCLASS_TARGET_POINTER_OVERLAY, 0xB79C8CA5u, "COverlayTargetPointer");
  // Virtual calls made from a constructor go no further down than the class under construction, so
  // the defaults applied here are this class's own.
  InitEntityClass();
}
CFEntityClass* CECTargetPointerOverlay::ReplicateEntityClass() const {
  // The new object carries default values; this object's fields are not copied into it.
  return OVERLAY_KIND_CLASS_NEW CECTargetPointerOverlay();
}
void CECTargetPointerOverlay::InitValues() {
  // The block is not zero-filled first, so each field needs its line here; one left out would hold
  // an indeterminate value.
  ClearRef(target);
  ClearRef(pointer);
  distanceOffset = 0.0f;
  speed = 0.5f;
  flipUvs = 0;
  flipSpeed = 1.0f;
}
void CECTargetPointerOverlay::ReadValues(EntityClassRecordReader& in) {
  // The reads follow the record's field order and must keep it, since a token is matched to a
  // field by position.
  in.Node(target, "target");
  in.Node(pointer, "pointer");
  distanceOffset = in.Float("distanceOffset");
  speed = in.Float("speed");
  flipUvs = (char)in.Int("flipUvs");
  flipSpeed = in.Float("flipSpeed");
}
void CECTargetPointerOverlay::FixupRefs(CFMode_World* world) {
  // Both references need a call: ReadValues supplies CRCs, and nodePtr becomes usable only after
  // this step.
  Fixup(world, target);
  Fixup(world, pointer);
}

CECFloatingTextOverlay::CECFloatingTextOverlay() {
  SetIdentity("Floating Text Overlay", GAME_ENTITYCLASS_FLOATING_TEXT_OVERLAY, 0xAF8D1A41u, "COverlayFloatingText");
  InitEntityClass();
}
CFEntityClass* CECFloatingTextOverlay::ReplicateEntityClass() const {
  return OVERLAY_KIND_CLASS_NEW CECFloatingTextOverlay();
}
void CECFloatingTextOverlay::InitValues() {
  // By default the text has vertical motion only, 50 per second, and no sideways drift.
  timeToDisplay = 2.0f;
  scale = 2.5f;
  xMotionPerSecond = 0.0f;
  yMotionPerSecond = 50.0f;
}
void CECFloatingTextOverlay::ReadValues(EntityClassRecordReader& in) {
  timeToDisplay = in.Float("timeToDisplay");
  scale = in.Float("scale");
  xMotionPerSecond = in.Float("xMotionPerSecond");
  yMotionPerSecond = in.Float("yMotionPerSecond");
}

// --- Pulsing, animated, alpha-tested ---------------------------------------------------------------------

CECPulsingOverlay::CECPulsingOverlay() {
  SetIdentity("Pulsing Overlay", GAME_ENTITYCLASS_PULSING_OVERLAY, 0x275490CFu, "CPulsingOverlay");
  InitEntityClass();
}
CFEntityClass* CECPulsingOverlay::ReplicateEntityClass() const { return OVERLAY_KIND_CLASS_NEW CECPulsingOverlay(); }
void CECPulsingOverlay::InitValues() {
  pulseTime = 0.5f;
  alphaFade = 2;
}
void CECPulsingOverlay::ReadValues(EntityClassRecordReader& in) {
  pulseTime = in.Float("pulseTime");
  // The bounds match the unsigned char field, so the cast cannot change an accepted value; 256
  // would wrap to 0 but is outside them.
  alphaFade = (unsigned char)in.Ranged("alphaFade", 0, 255);
}

CECPulsingStringOverlay::CECPulsingStringOverlay() {
  // The CECPulsingOverlay constructor has already set pulseTime to 0.5 and alphaFade to 2, so only
  // the identity is replaced. Reading and copying are inherited as well.
  SetIdentity("Pulsing String Overlay", GAME_ENTITYCLASS_PULSING_STRING_OVERLAY, 0x275490CFu, "CPulsingStringOverlay");
}
CFEntityClass* CECPulsingStringOverlay::ReplicateEntityClass() const {
  return OVERLAY_KIND_CLASS_NEW CECPulsingStringOverlay();
}

CECAnimatedTextureOverlay::CECAnimatedTextureOverlay() {
  // The attribute block is empty, so there are no defaults to set after the identity, and no
  // ReadValues override is needed.
  SetIdentity("Animated Texture Overlay", GAME_ENTITYCLASS_ANIMATED_TEXTURE_OVERLAY, 0, "CAnimatedTextureOverlay");
}
CFEntityClass* CECAnimatedTextureOverlay::ReplicateEntityClass() const {
  return OVERLAY_KIND_CLASS_NEW CECAnimatedTextureOverlay();
}

CECAlphaThresholdTextureOverlay::CECAlphaThresholdTextureOverlay() {
  SetIdentity("Alpha Threshold Texture Overlay", GAME_ENTITYCLASS_ALPHA_THRESHOLD_TEXTURE_OVERLAY, 0,
              "CTextureOverlayAlphaThreshold");
}
CFEntityClass* CECAlphaThresholdTextureOverlay::ReplicateEntityClass() const {
  return OVERLAY_KIND_CLASS_NEW CECAlphaThresholdTextureOverlay();
}

// --- Info text ----------------------------------------------------------------------------------------

CECInfoTextOverlay::CECInfoTextOverlay() {
  SetIdentity("Info Text Overlay", GAME_ENTITYCLASS_INFO_TEXT_OVERLAY, 0x3906F5DCu, "COverlayInfoText");
  InitEntityClass();
}
CFEntityClass* CECInfoTextOverlay::ReplicateEntityClass() const { return OVERLAY_KIND_CLASS_NEW CECInfoTextOverlay(); }
void CECInfoTextOverlay::InitValues() {
  // A class made without a record still names a message node. Only the CRC is set; the pointer
  // stays null until FixupRefs runs.
  ClearRef(quickInfoString, kDefaultInfoStringCRC);
  displayForTime = 7.5f;
}
void CECInfoTextOverlay::ReadValues(EntityClassRecordReader& in) {
  // Replaces the default message reference with the one in the record.
  in.Node(quickInfoString, "quickInfoString");
  displayForTime = in.Float("displayForTime");
}
void CECInfoTextOverlay::FixupRefs(CFMode_World* world) { Fixup(world, quickInfoString); }

// --- Factories ------------------------------------------------------------------------------------------

namespace {
// Lies in an unnamed namespace, so helpers of the same name in other source files do not clash
// with it.
template <class T>
CFEntityClass* MakeGlobal() {
  CFEntityClass* c = OVERLAY_KIND_CLASS_NEW T();
  // Marks the instance global after construction; objects made by ReplicateEntityClass do not pass
  // through this line.
  if (c) c->classFlags.global = 1;
  return c;
}
}  // namespace

void GameAddOverlayKindEntityClassDescriptors() {
  // One row per class, with the same id and name that its constructor passes to SetIdentity. The
  // two places have to agree, or a class would be registered under one id and report another.
  const struct {
    int id;
    const char* name;
    TFEntityClassFactory factory;
  } rows[] = {
      {GAME_ENTITYCLASS_TARGET_POINTER_OVERLAY, "Target Pointer Overlay", MakeGlobal<CECTargetPointerOverlay>},
      {GAME_ENTITYCLASS_FLOATING_TEXT_OVERLAY, "Floating Text Overlay", MakeGlobal<CECFloatingTextOverlay>},
      {GAME_ENTITYCLASS_INFO_TEXT_OVERLAY, "Info Text Overlay", MakeGlobal<CECInfoTextOverlay>},
      {GAME_ENTITYCLASS_ANIMATED_TEXTURE_OVERLAY, "Animated Texture Overlay", MakeGlobal<CECAnimatedTextureOverlay>},
      {GAME_ENTITYCLASS_PULSING_OVERLAY, "Pulsing Overlay", MakeGlobal<CECPulsingOverlay>},
      {GAME_ENTITYCLASS_ALPHA_THRESHOLD_TEXTURE_OVERLAY, "Alpha Threshold Texture Overlay",
       MakeGlobal<CECAlphaThresholdTextureOverlay>},
      {GAME_ENTITYCLASS_PULSING_STRING_OVERLAY, "Pulsing String Overlay", MakeGlobal<CECPulsingStringOverlay>},
  };
  for (const auto& r : rows) frAddEntityClassDescriptor(r.id, r.name, r.factory);
}

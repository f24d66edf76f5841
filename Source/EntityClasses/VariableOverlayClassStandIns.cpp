// STAND-INS for the variable overlay entity classes (see the header).
#include "VariableOverlayClassStandIns.h"

#include <string.h>
#include <initializer_list>
#include <typeinfo>

#include "EntityClassRecordReader.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFMode_World.h"

// Expands to the start of a new-expression, so the class name and its parentheses follow it
// directly. ReplicateEntityClass and MakeGlobal both allocate through it, which keeps the
// allocation arguments the same for replicas and factory-made objects.
#define OVERLAY_CLASS_NEW new ("File", 0, 0x1001)

namespace {

// The name CRC of "residentstringtable": the switch's strings come from it unless the record says.
const unsigned int kResidentStringTableCRC = 0x8FDC6A5Fu;
// The info overlay's message node unless the record says.
const unsigned int kDefaultInfoStringCRC = 0xCD5C89E4u;
const int kGameVariableGameInfo = 70;

// Puts a reference into its unresolved state: a CRC naming the node, or 0 by default, with no
// pointer behind it. This overwrites nodeCrc, so it belongs in InitValues and not in fix-up, where
// the CRC read from the record must survive.
void ClearRef(TFWorldNodeRef& ref, unsigned int crc = 0) {
  ref.nodeCrc = crc;
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}
// The counterpart of ClearRef for asset references, which are bound by registering a resource
// client and not by node fix-up.
void ClearAsset(TFAssetRef& ref) {
  ref.resourceCrc = 0;
  ref.clientPtr = nullptr;
  ref.deployLocation = EFDEPLOYLOCATION_DONT;
}
// Resolves one node reference against the world. Without a world it drops the pointer and the
// sector mark but leaves nodeCrc as it was, so no stale pointer lingers and a later call with a
// world still has the CRC to work from.
void Fixup(CFMode_World* world, TFWorldNodeRef& ref) {
  if (world)
    fFixupNodeRef(world, ref);
  else
    ref.nodePtr = nullptr, ref.isSector = 0;
}
// Flags occupy one byte in the attribute blocks, so the integer read is narrowed; 0 and 1 pass
// through unchanged.
char Flag(EntityClassRecordReader& in, const char* field) { return (char)in.Int(field); }

}  // namespace

// --- The set -----------------------------------------------------------------------------------------

CECVariableOverlaySet::CECVariableOverlaySet() {
  // As a base constructor this runs before a widget's own constructor, so a widget first carries
  // this identity (id 88) and then replaces it.
  SetIdentity("Variable Overlay Set", GAME_ENTITYCLASS_VARIABLE_OVERLAY_SET, 0xE178856Bu, "COverlayVariableSet");
  // Virtual calls made during construction reach no further than the class being constructed, and
  // the qualified name states this outright. The fields of a widget's block are left for the
  // widget's own constructor.
  CECVariableOverlaySet::InitValues();
}

// Makes two CRCs with different functions, classCrc from the ident and runtimeCRC from the node
// class name, so the two are not interchangeable. The id is narrowed to short; the largest one
// here is 354. Zeroing allFlags also clears the global flag, so a flag set before this call is
// lost.
void CECVariableOverlaySet::SetIdentity(const char* ident, int id, unsigned int contentsCRC, const char* nodeClass) {
  classIdent = ident;
  classCrc = bkStringLwrCRC(ident, 0);
  classFlags.allFlags = 0;
  classContentsCrc = contentsCRC;
  runtimeCRC = bkStringCRC(nodeClass, 0);
  classEnum = (short)id;
}

// For a finished object the virtual call runs the most derived class's defaults, which is how
// Parse restores a whole widget through this one function.
void CECVariableOverlaySet::InitEntityClass() { InitValues(); }

void CECVariableOverlaySet::InitValues() {
  _TFEVariableOverlaySetPSD& v = *this;
  // Only the attribute block is cleared: v has the block's type, so both the address and sizeof
  // leave out the CFEntityClass part with its identity. Fields not set below therefore start at 0,
  // for instance appearMethod as fade, slideDirection as left, highlightType as percentage and
  // both node references as unresolved.
  memset(&v, 0, sizeof v);
  visibleAlpha = 1.0f;
  onScreenTime = 10.0f;
  inertia = 1.0f;
  withinPercentage = 1;
  percentage = 25.0f;
  highlightFadeSpeed = 0.5f;
}

// Returns 0 when the record was accepted and 1 when it was refused. Values go straight into the
// members, so a refused record can leave them partly replaced; the defaults are then put back
// before returning. ReadValues is virtual, so for a dual string overlay this one body reads the
// set's, the string overlay's and the dual string's values in turn.
int CECVariableOverlaySet::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, classIdent);
  ReadValues(in);
  // One check after the last read covers the whole record; ReadValues itself does not stop early
  // when a value is refused.
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

// The statement order is the record order, and a derived class continues where this function ends.
// Moving, adding or dropping a read puts the following fields out of step with the record.
void CECVariableOverlaySet::ReadValues(EntityClassRecordReader& in) {
  // The bound is the number of values, so 0 to 80 are accepted here, just as 0 and 1 are for
  // appearMethod, whose bound is 2.
  variableType = in.Enum("variableType", EPSEGAME_VARIABLE_COUNT);
  alwaysUpdateValue = Flag(in, "alwaysUpdateValue");
  startOnScreen = Flag(in, "startOnScreen");
  appearMethod = in.Enum("appearMethod", EPSEAPPEAR_METHOD_NOOF_ENTRIES);
  slideDirection = in.Enum("slideDirection", EPSESLIDE_DIRECTION_NOOF_ENTRIES);
  visibleAlpha = in.Float("visibleAlpha");
  appearTime = in.Float("appearTime");
  onScreenTime = in.Float("onScreenTime");
  inertia = in.Float("inertia");
  angularInertia = Flag(in, "angularInertia");
  sticky = Flag(in, "sticky");
  lockControl = Flag(in, "lockControl");
  explictControlOnly = Flag(in, "explictControlOnly");
  ignoreCompleteHide = Flag(in, "ignoreCompleteHide");
  bitfieldSwitch = Flag(in, "bitfieldSwitch");
  // The allowed range is that of an unsigned char, so an accepted value survives the cast
  // unchanged.
  bitCheck = (unsigned char)in.Ranged("bitCheck", 0, 255);
  hasHighlight = Flag(in, "hasHighlight");
  in.Node(highlightTexture, "highlightTexture");
  highlightType = in.Enum("highlightType", EPSEOVERLAY_HIGHLIGHT_MODE_NOOF_ENTRIES);
  withinPercentage = Flag(in, "withinPercentage");
  percentage = in.Float("percentage");
  highlightDisplayTime = in.Float("highlightDisplayTime");
  pulse = Flag(in, "pulse");
  highlightFadeSpeed = in.Float("highlightFadeSpeed");
  highlightSFX = in.Hex("highlightSFX");
  loopingSFX = Flag(in, "loopingSFX");
  in.Node(overlayString, "overlayString");
  onChangeSFX = in.Hex("onChangeSFX");
}

// Returns a new object of the same class with default values, not a copy of this one's;
// CopyEntityClass carries the values over. The replica also lacks the global flag that the
// factories set.
CFEntityClass* CECVariableOverlaySet::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableOverlaySet(); }

// Passes other than 0 leave the references untouched. The virtual call reaches a widget's own
// references as well, so the widgets need no override of this function.
void CECVariableOverlaySet::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber == 0) FixupRefs(world);
}

// A node reference in the block needs its own call here; one left out keeps the pointer it had,
// which is null after InitValues.
void CECVariableOverlaySet::FixupRefs(CFMode_World* world) {
  Fixup(world, highlightTexture);
  Fixup(world, overlayString);
}

// The set is the root of this family and reports no parent, which ends the recursion of
// TVariableOverlayClass::HasParentClass.
int CECVariableOverlaySet::HasParentClass(EFEntityClassId) const { return 0; }

void CECVariableOverlaySet::CopyEntityClass(CFEntityClass* src) {
  // The null test must come first because typeid on a dereferenced null pointer throws. The types
  // must match exactly: a gauge is not copied into a plain set, nor a set into a gauge, and such a
  // call returns without changing anything. That match is what lets CopyValues dereference the
  // result of its cast without a test.
  if (!src || src == this || typeid(*src) != typeid(*this)) return;
  CopyValues(src);
}

void CECVariableOverlaySet::CopyValues(const CFEntityClass* src) {
  // The block is not related to CFEntityClass, so dynamic_cast crosses from one base of the source
  // object to the other. The assignment covers the attribute block alone; identity and flags of
  // the destination stay as they are.
  static_cast<_TFEVariableOverlaySetPSD&>(*this) = *dynamic_cast<const _TFEVariableOverlaySetPSD*>(src);
}

// --- Gauge, slider ---------------------------------------------------------------------------------

CECVariableGaugeOverlay::CECVariableGaugeOverlay() {
  // The parent constructor has already set id 88 and its own defaults. This constructor replaces
  // the identity with id 344, and InitEntityClass now dispatches to the gauge's InitValues,
  // because the gauge is the class under construction. The other widgets' constructors follow the
  // same pattern.
  SetIdentity("Variable Gauge Overlay", GAME_ENTITYCLASS_VARIABLE_GAUGE_OVERLAY, 0xDF5A2BC0u, "COverlayVariableGauge");
  InitEntityClass();
}
CFEntityClass* CECVariableGaugeOverlay::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableGaugeOverlay(); }
// The parent call covers only the parent's block, so a field of the gauge block that is not set
// here would have no defined default.
void CECVariableGaugeOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  ClearRef(pointerNode);
  minAngle = maxAngle = 0.0f;
}
void CECVariableGaugeOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(pointerNode, "pointerNode");
  minAngle = in.Float("minAngle");
  maxAngle = in.Float("maxAngle");
}
// The parent call resolves highlightTexture and overlayString; without it they would stay
// unresolved in a gauge.
void CECVariableGaugeOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, pointerNode);
}

CECVariableSliderOverlay::CECVariableSliderOverlay() {
  SetIdentity("Variable Slider Overlay", GAME_ENTITYCLASS_VARIABLE_SLIDER_OVERLAY, 0xF4B9791Fu, "COverlayVariableSlider");
  InitEntityClass();
}
CFEntityClass* CECVariableSliderOverlay::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableSliderOverlay(); }
void CECVariableSliderOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  ClearRef(barOne);
  ClearRef(slider);
  barAdjusts = 1;
  verticalBar = flipDirection = 0;
}
void CECVariableSliderOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(barOne, "barOne");
  in.Node(slider, "slider");
  barAdjusts = Flag(in, "barAdjusts");
  verticalBar = Flag(in, "verticalBar");
  flipDirection = Flag(in, "flipDirection");
}
void CECVariableSliderOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, barOne);
  Fixup(world, slider);
}

// --- Strings ---------------------------------------------------------------------------------------

CECVariableStringOverlay::CECVariableStringOverlay() {
  SetIdentity("Variable String Overlay", GAME_ENTITYCLASS_VARIABLE_STRING_OVERLAY, 0xC480A5D8u, "COverlayVariableString");
  InitEntityClass();
}
CFEntityClass* CECVariableStringOverlay::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableStringOverlay(); }
// Also runs for the dual string, string HUD and Z pickup overlays through their parent calls, so a
// default changed here changes in all four.
void CECVariableStringOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  ClearRef(stringOverlay);
  useStringTableEntries = 0;
  stringConversionType = EPSESTRING_CONVERSION_TYPE_NORMAL;
  timerChangeSFX = 0;
  showJustSeconds = showMaxValue = 0;
  rotation = 0.0f;
  useOnScreenTimers = 0;
}
void CECVariableStringOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(stringOverlay, "stringOverlay");
  useStringTableEntries = Flag(in, "useStringTableEntries");
  stringConversionType = in.Enum("stringConversionType", EPSESTRING_CONVERSION_TYPE_NOOF_ENTRIES);
  timerChangeSFX = in.Hex("timerChangeSFX");
  showJustSeconds = Flag(in, "showJustSeconds");
  showMaxValue = Flag(in, "showMaxValue");
  rotation = in.Float("rotation");
  useOnScreenTimers = Flag(in, "useOnScreenTimers");
}
void CECVariableStringOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, stringOverlay);
}

CECVariableDualStringOverlay::CECVariableDualStringOverlay() {
  // Third constructor in the chain: the object has been id 88, then 354, and ends as 59. The set's
  // defaults are applied three times on the way, with the same result.
  SetIdentity("Variable DualString Overlay", GAME_ENTITYCLASS_VARIABLE_DUALSTRING_OVERLAY, 0x2F7F6C46u,
              "COverlayVariableDualString");
  InitEntityClass();
}
CFEntityClass* CECVariableDualStringOverlay::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableDualStringOverlay();
}
void CECVariableDualStringOverlay::InitValues() {
  CECVariableStringOverlay::InitValues();
  // Despite its name this is the index of a game variable, not a colour value, and ReadValues
  // checks it against EPSEGAME_VARIABLE_COUNT.
  nextStringColour = 0;
  transitionTime = 0.5f;
}
void CECVariableDualStringOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableStringOverlay::ReadValues(in);
  nextStringColour = in.Enum("nextStringColour", EPSEGAME_VARIABLE_COUNT);
  transitionTime = in.Float("transitionTime");
}

CECVariableStringHUDOverlay::CECVariableStringHUDOverlay() {
  SetIdentity("Variable String HUD Overlay", GAME_ENTITYCLASS_VARIABLE_STRING_HUD_OVERLAY, 0x4F08DE28u,
              "COverlayVariableHUDString");
  InitEntityClass();
}
CFEntityClass* CECVariableStringHUDOverlay::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableStringHUDOverlay();
}
void CECVariableStringHUDOverlay::InitValues() {
  CECVariableStringOverlay::InitValues();
  displayObjectiveGroup = 0;
  startsActivated = 0;
}
void CECVariableStringHUDOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableStringOverlay::ReadValues(in);
  displayObjectiveGroup = in.Enum("displayObjectiveGroup", EPSELEVEL_OBJECTIVE_GROUP_TYPE_NOOF_ENTRIES);
  startsActivated = Flag(in, "startsActivated");
}

// --- Switch, texture -------------------------------------------------------------------------------

CECVariableSwitchOverlay::CECVariableSwitchOverlay() {
  SetIdentity("Variable Switch Overlay", GAME_ENTITYCLASS_VARIABLE_SWITCH_OVERLAY, 0x7DC4F0D9u, "COverlayVariableSwitch");
  InitEntityClass();
}
CFEntityClass* CECVariableSwitchOverlay::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableSwitchOverlay(); }
void CECVariableSwitchOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  // The default is not the enumeration's first value: 0 would select the texture switch, 1 selects
  // the string switch.
  switchType = EPSESWITCH_TYPE_SWITCH_STRING;
  // Both texts start from the same string table, with 0 as the second member; the record then
  // replaces each on its own.
  onString = offString = TFAssetAttribute{kResidentStringTableCRC, 0};
  ClearRef(stringNode);
  ClearAsset(onTexture);
  ClearAsset(offTexture);
  ClearRef(textureNode);
  ClearRef(onNode);
  ClearRef(offNode);
  ClearRef(highlight);
  scaleItems = 0;
  selectedItemScale = unselectedItemScale = 1.0f;
}
void CECVariableSwitchOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  switchType = in.Enum("switchType", EPSESWITCH_TYPE_NOOF_ENTRIES);
  in.Attribute(onString, "onString");
  in.Attribute(offString, "offString");
  in.Node(stringNode, "stringNode");
  in.Asset(onTexture, "onTexture");
  in.Asset(offTexture, "offTexture");
  in.Node(textureNode, "textureNode");
  in.Node(onNode, "onNode");
  in.Node(offNode, "offNode");
  in.Node(highlight, "highlight");
  scaleItems = Flag(in, "scaleItems");
  selectedItemScale = in.Float("selectedItemScale");
  unselectedItemScale = in.Float("unselectedItemScale");
}
void CECVariableSwitchOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  // The list holds pointers because an initializer list cannot hold references. onTexture and
  // offTexture are missing here since they are asset references, bound in RegisterResourceClients.
  // A node reference added to the block must be added to this list too.
  for (TFWorldNodeRef* ref : {&stringNode, &textureNode, &onNode, &offNode, &highlight}) Fixup(world, *ref);
}
// Registers the base class part first and then the textures; UnregisterResourceClients runs in the
// opposite order. An asset reference added here must also be released there, or its registration
// would be left behind.
void CECVariableSwitchOverlay::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC,
                                                       unsigned int localCRC) {
  CFEntityClass::RegisterResourceClients(worldPtr, globalCRC, localCRC);
  fRegisterAssetRef(onTexture, EFRESCLIENT_TEXTURE, 0, worldPtr, globalCRC, localCRC);
  fRegisterAssetRef(offTexture, EFRESCLIENT_TEXTURE, 0, worldPtr, globalCRC, localCRC);
}
// Both textures are released whatever switchType is, matching the registration, which does not
// look at switchType either.
void CECVariableSwitchOverlay::UnregisterResourceClients() {
  fUnregisterAssetRef(onTexture);
  fUnregisterAssetRef(offTexture);
  CFEntityClass::UnregisterResourceClients();
}

CECVariableTextureOverlay::CECVariableTextureOverlay() {
  SetIdentity("Variable Texture Overlay", GAME_ENTITYCLASS_VARIABLE_TEXTURE_OVERLAY, 0x8D9EB226u,
              "COverlayVariableTexture");
  InitEntityClass();
}
CFEntityClass* CECVariableTextureOverlay::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableTextureOverlay();
}
void CECVariableTextureOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  ClearRef(overlay);
  ClearRef(optionalOverlay);
  flashes = 0;
  fadeSpeed = 0.75f;
  startVisible = 0;
  sfxSample = 0;
  positional = 0;
}
void CECVariableTextureOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(overlay, "overlay");
  in.Node(optionalOverlay, "optionalOverlay");
  flashes = Flag(in, "flashes");
  fadeSpeed = in.Float("fadeSpeed");
  startVisible = Flag(in, "startVisible");
  sfxSample = in.Hex("sfxSample");
  positional = Flag(in, "positional");
}
// Also serves the counter overlay, which has no override of its own.
void CECVariableTextureOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, overlay);
  Fixup(world, optionalOverlay);
}

// --- Counter and Z pickup --------------------------------------------------------------------------

CECVariableCounterOverlay::CECVariableCounterOverlay() {
  SetIdentity("Variable Counter Overlay", GAME_ENTITYCLASS_VARIABLE_COUNTER_OVERLAY, 0x35530C71u,
              "COverlayVariableCounter");
  InitEntityClass();
}
CFEntityClass* CECVariableCounterOverlay::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableCounterOverlay();
}
void CECVariableCounterOverlay::InitValues() {
  CECVariableTextureOverlay::InitValues();
  counterType = EPSEOVERLAY_COUNTER_MODE_LINE;
  style = EPSEOVERLAY_COUNTER_STYLE_NONE;
  gapBetweenItems = verticalDisplacement = 5.0f;
  minXScale = minYScale = 0.6f;
  maxXScale = maxYScale = 1.1f;
  useTexturePage = 1;
}
void CECVariableCounterOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableTextureOverlay::ReadValues(in);
  counterType = in.Enum("counterType", EPSEOVERLAY_COUNTER_MODE_NOOF_ENTRIES);
  style = in.Enum("style", EPSEOVERLAY_COUNTER_STYLE_NOOF_ENTRIES);
  gapBetweenItems = in.Float("gapBetweenItems");
  verticalDisplacement = in.Float("verticalDisplacement");
  // The record gives minimum and maximum of X and then of Y, whereas InitValues sets the two
  // minimums and then the two maximums. Only the order here matters, as it has to follow the
  // record.
  minXScale = in.Float("minXScale");
  maxXScale = in.Float("maxXScale");
  minYScale = in.Float("minYScale");
  maxYScale = in.Float("maxYScale");
  useTexturePage = Flag(in, "useTexturePage");
}

CECVariableZPickupHUDOverlay::CECVariableZPickupHUDOverlay() {
  SetIdentity("Variable Z Pickup HUD Overlay", GAME_ENTITYCLASS_VARIABLE_Z_PICKUP_HUD_OVERLAY, 0x4F0BD722u,
              "COverlayVariableZPickup");
  InitEntityClass();
}
CFEntityClass* CECVariableZPickupHUDOverlay::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableZPickupHUDOverlay();
}
void CECVariableZPickupHUDOverlay::InitValues() {
  CECVariableStringOverlay::InitValues();
  ClearRef(bubbleTextureOverlay);
  ClearRef(bubblePopStringSet);
}
// The parent call itself starts with its own parent, so the record holds the set's values, then
// the string overlay's, then these two references.
void CECVariableZPickupHUDOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableStringOverlay::ReadValues(in);
  in.Node(bubbleTextureOverlay, "bubbleTextureOverlay");
  in.Node(bubblePopStringSet, "bubblePopStringSet");
}
void CECVariableZPickupHUDOverlay::FixupRefs(CFMode_World* world) {
  CECVariableStringOverlay::FixupRefs(world);
  Fixup(world, bubbleTextureOverlay);
  Fixup(world, bubblePopStringSet);
}

// --- Progress, info, colon timer -------------------------------------------------------------------

CECVariableGiantProgress::CECVariableGiantProgress() {
  SetIdentity("Variable Giant Progress", GAME_ENTITYCLASS_VARIABLE_GIANT_PROGRESS, 0x6B8E78A3u,
              "COverlayVariableSplineProgress");
  InitEntityClass();
}
CFEntityClass* CECVariableGiantProgress::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableGiantProgress(); }
void CECVariableGiantProgress::InitValues() {
  CECVariableOverlaySet::InitValues();
  // The block consists of these five references and nothing else, so the loop gives the whole
  // block its defaults. The same five appear in ReadValues and FixupRefs, and the three lists must
  // be kept in step.
  for (TFWorldNodeRef* ref : {&barTexture, &bunletNode, &bunletTexture, &nimbrelNode, &nimbrelTexture}) ClearRef(*ref);
}
void CECVariableGiantProgress::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(barTexture, "barTexture");
  in.Node(bunletNode, "bunletNode");
  in.Node(bunletTexture, "bunletTexture");
  in.Node(nimbrelNode, "nimbrelNode");
  in.Node(nimbrelTexture, "nimbrelTexture");
}
void CECVariableGiantProgress::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  for (TFWorldNodeRef* ref : {&barTexture, &bunletNode, &bunletTexture, &nimbrelNode, &nimbrelTexture})
    Fixup(world, *ref);
}

CECVariableInfoOverlay::CECVariableInfoOverlay() {
  SetIdentity("Variable Info Overlay", GAME_ENTITYCLASS_VARIABLE_INFO_OVERLAY, 0x7EC2A281u, "COverlayVariableInfo");
  InitEntityClass();
}
CFEntityClass* CECVariableInfoOverlay::ReplicateEntityClass() const { return OVERLAY_CLASS_NEW CECVariableInfoOverlay(); }
void CECVariableInfoOverlay::InitValues() {
  CECVariableOverlaySet::InitValues();
  // Must follow the parent call, whose memset would otherwise set variableType back to 0. A record
  // still replaces this value, because the parent's ReadValues reads variableType.
  variableType = kGameVariableGameInfo;
  // The reference starts with a CRC but no pointer, so even an object that keeps its defaults
  // names a node for FixupRefs to look up.
  ClearRef(quickInfoString, kDefaultInfoStringCRC);
  displayForTime = 7.5f;
}
void CECVariableInfoOverlay::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(quickInfoString, "quickInfoString");
  displayForTime = in.Float("displayForTime");
}
void CECVariableInfoOverlay::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, quickInfoString);
}

CECVariableColonAlignedTimer::CECVariableColonAlignedTimer() {
  SetIdentity("Variable Colon Aligned Timer", GAME_ENTITYCLASS_VARIABLE_COLON_ALIGNED_TIMER, 0x01E72A0Fu,
              "COverlayColonAlignedTimer");
  InitEntityClass();
}
CFEntityClass* CECVariableColonAlignedTimer::ReplicateEntityClass() const {
  return OVERLAY_CLASS_NEW CECVariableColonAlignedTimer();
}
void CECVariableColonAlignedTimer::InitValues() {
  CECVariableOverlaySet::InitValues();
  ClearRef(secondsStringOverlay);
  ClearRef(hundredthsStringOverlay);
  minsAndSeconds = 0;
}
void CECVariableColonAlignedTimer::ReadValues(EntityClassRecordReader& in) {
  CECVariableOverlaySet::ReadValues(in);
  in.Node(secondsStringOverlay, "secondsStringOverlay");
  in.Node(hundredthsStringOverlay, "hundredthsStringOverlay");
  minsAndSeconds = Flag(in, "minsAndSeconds");
}
void CECVariableColonAlignedTimer::FixupRefs(CFMode_World* world) {
  CECVariableOverlaySet::FixupRefs(world);
  Fixup(world, secondsStringOverlay);
  Fixup(world, hundredthsStringOverlay);
}

// --- Factories -------------------------------------------------------------------------------------

namespace {
// Builds an object of class T and marks it global. The flag has to be set after construction,
// because SetIdentity zeroes allFlags in each constructor of the chain. The null test lets a null
// allocation be handed back as null instead of being written to.
template <class T>
CFEntityClass* MakeGlobal() {
  CFEntityClass* c = OVERLAY_CLASS_NEW T();
  if (c) c->classFlags.global = 1;
  return c;
}
}  // namespace

// One function without parameters per class, so that its address can stand in the descriptor
// table. The result differs from that of ReplicateEntityClass only in the global flag.
CFEntityClass* EntityClassFactory_VariableOverlaySet() { return MakeGlobal<CECVariableOverlaySet>(); }
CFEntityClass* EntityClassFactory_VariableGaugeOverlay() { return MakeGlobal<CECVariableGaugeOverlay>(); }
CFEntityClass* EntityClassFactory_VariableSliderOverlay() { return MakeGlobal<CECVariableSliderOverlay>(); }
CFEntityClass* EntityClassFactory_VariableStringOverlay() { return MakeGlobal<CECVariableStringOverlay>(); }
CFEntityClass* EntityClassFactory_VariableDualStringOverlay() { return MakeGlobal<CECVariableDualStringOverlay>(); }
CFEntityClass* EntityClassFactory_VariableStringHUDOverlay() { return MakeGlobal<CECVariableStringHUDOverlay>(); }
CFEntityClass* EntityClassFactory_VariableSwitchOverlay() { return MakeGlobal<CECVariableSwitchOverlay>(); }
CFEntityClass* EntityClassFactory_VariableTextureOverlay() { return MakeGlobal<CECVariableTextureOverlay>(); }
CFEntityClass* EntityClassFactory_VariableCounterOverlay() { return MakeGlobal<CECVariableCounterOverlay>(); }
CFEntityClass* EntityClassFactory_VariableZPickupHUDOverlay() { return MakeGlobal<CECVariableZPickupHUDOverlay>(); }
CFEntityClass* EntityClassFactory_VariableGiantProgress() { return MakeGlobal<CECVariableGiantProgress>(); }
CFEntityClass* EntityClassFactory_VariableInfoOverlay() { return MakeGlobal<CECVariableInfoOverlay>(); }
CFEntityClass* EntityClassFactory_VariableColonAlignedTimer() { return MakeGlobal<CECVariableColonAlignedTimer>(); }

// The id and name in a row repeat what the class's constructor passes to SetIdentity, and the
// factory must build that same class. The three are matched by hand, so a change in one place has
// to be made in the other: id 344, for example, goes with "Variable Gauge Overlay" both here and
// in the gauge's constructor.
void GameAddVariableOverlayEntityClassDescriptors() {
  // The array lives only for this call, but the names are string literals and the factories are
  // functions, so pointers to them stay valid afterwards.
  const struct {
    int id;
    const char* name;
    TFEntityClassFactory factory;
  } rows[] = {
      {GAME_ENTITYCLASS_VARIABLE_OVERLAY_SET, "Variable Overlay Set", EntityClassFactory_VariableOverlaySet},
      {GAME_ENTITYCLASS_VARIABLE_GAUGE_OVERLAY, "Variable Gauge Overlay", EntityClassFactory_VariableGaugeOverlay},
      {GAME_ENTITYCLASS_VARIABLE_SLIDER_OVERLAY, "Variable Slider Overlay", EntityClassFactory_VariableSliderOverlay},
      {GAME_ENTITYCLASS_VARIABLE_STRING_OVERLAY, "Variable String Overlay", EntityClassFactory_VariableStringOverlay},
      {GAME_ENTITYCLASS_VARIABLE_DUALSTRING_OVERLAY, "Variable DualString Overlay",
       EntityClassFactory_VariableDualStringOverlay},
      {GAME_ENTITYCLASS_VARIABLE_STRING_HUD_OVERLAY, "Variable String HUD Overlay",
       EntityClassFactory_VariableStringHUDOverlay},
      {GAME_ENTITYCLASS_VARIABLE_SWITCH_OVERLAY, "Variable Switch Overlay", EntityClassFactory_VariableSwitchOverlay},
      {GAME_ENTITYCLASS_VARIABLE_TEXTURE_OVERLAY, "Variable Texture Overlay", EntityClassFactory_VariableTextureOverlay},
      {GAME_ENTITYCLASS_VARIABLE_COUNTER_OVERLAY, "Variable Counter Overlay", EntityClassFactory_VariableCounterOverlay},
      {GAME_ENTITYCLASS_VARIABLE_Z_PICKUP_HUD_OVERLAY, "Variable Z Pickup HUD Overlay",
       EntityClassFactory_VariableZPickupHUDOverlay},
      {GAME_ENTITYCLASS_VARIABLE_GIANT_PROGRESS, "Variable Giant Progress", EntityClassFactory_VariableGiantProgress},
      {GAME_ENTITYCLASS_VARIABLE_INFO_OVERLAY, "Variable Info Overlay", EntityClassFactory_VariableInfoOverlay},
      {GAME_ENTITYCLASS_VARIABLE_COLON_ALIGNED_TIMER, "Variable Colon Aligned Timer",
       EntityClassFactory_VariableColonAlignedTimer},
  };
  for (const auto& r : rows) frAddEntityClassDescriptor(r.id, r.name, r.factory);
}

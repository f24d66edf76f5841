// HUD records for the world-script writer (see hudClassWriter.h).
#include "hudClassWriter.h"

#include "toolImage.h"

namespace qftools {

namespace {

// One row of the table behind HudNodeClassName and HudClassRecord. The node class name does double
// duty: it is returned as text and also hashed into the record's runtimeCRC, so editing its
// spelling changes both.
struct ClassRow {
  const char* ident;
  uint32_t contentsCRC;
  const char* nodeClass;
};
// Rows are looked up by the enumerator's integer value, so they must stay in the order HudClass
// declares them: HudClass::Switch is 6 and picks the seventh row. The array bound rejects a
// surplus row, but a forgotten one would leave null strings at the end, so the enum, the count and
// this table change together.
const ClassRow kClasses[kHudClassCount] = {
    {"Variable Overlay Set", 0xE178856Bu, "COverlayVariableSet"},
    {"Variable Gauge Overlay", 0xDF5A2BC0u, "COverlayVariableGauge"},
    {"Variable Slider Overlay", 0xF4B9791Fu, "COverlayVariableSlider"},
    {"Variable String Overlay", 0xC480A5D8u, "COverlayVariableString"},
    {"Variable DualString Overlay", 0x2F7F6C46u, "COverlayVariableDualString"},
    {"Variable String HUD Overlay", 0x4F08DE28u, "COverlayVariableHUDString"},
    {"Variable Switch Overlay", 0x7DC4F0D9u, "COverlayVariableSwitch"},
    {"Variable Texture Overlay", 0x8D9EB226u, "COverlayVariableTexture"},
    {"Variable Giant Progress", 0x6B8E78A3u, "COverlayVariableSplineProgress"},
    {"Variable Info Overlay", 0x7EC2A281u, "COverlayVariableInfo"},
    {"Variable Colon Aligned Timer", 0x01E72A0Fu, "COverlayColonAlignedTimer"},
    {"Variable Counter Overlay", 0x35530C71u, "COverlayVariableCounter"},
    {"Variable Z Pickup HUD Overlay", 0x4F0BD722u, "COverlayVariableZPickup"},
};

}  // namespace

// The index is not range-checked, so c must be a declared enumerator. The result points at a
// string literal and needs no freeing.
const char* HudNodeClassName(HudClass c) { return kClasses[(int)c].nodeClass; }

// A record is a plain sequence without field names, so the order and the kind (Int, Float, Hex) of
// these calls are the format. They follow the declaration order of HudSetDesc and give 28 values;
// a new field has to be added at the same place in both.
WorldScript HudSetValues(const HudSetDesc& d) {
  WorldScript s;
  s.Int(d.variableType).Int(d.alwaysUpdateValue).Int(d.startOnScreen).Int(d.appearMethod).Int(d.slideDirection);
  s.Float(d.visibleAlpha).Float(d.appearTime).Float(d.onScreenTime).Float(d.inertia);
  s.Int(d.angularInertia).Int(d.sticky).Int(d.lockControl).Int(d.explictControlOnly).Int(d.ignoreCompleteHide);
  s.Int(d.bitfieldSwitch).Int(d.bitCheck).Int(d.hasHighlight).Hex(d.highlightTextureCRC);
  s.Int(d.highlightType).Int(d.withinPercentage).Float(d.percentage).Float(d.highlightDisplayTime);
  s.Int(d.pulse).Float(d.highlightFadeSpeed).Hex(d.highlightSFX).Int(d.loopingSFX);
  s.Hex(d.overlayStringCRC).Hex(d.onChangeSFX);
  return s;
}

WorldScript HudGaugeValues(uint32_t pointerCRC, float minAngle, float maxAngle) {
  WorldScript s;
  s.Hex(pointerCRC).Float(minAngle).Float(maxAngle);
  return s;
}
WorldScript HudSliderValues(uint32_t barCRC, uint32_t sliderCRC, int barAdjusts, int verticalBar, int flipDirection) {
  WorldScript s;
  s.Hex(barCRC).Hex(sliderCRC).Int(barAdjusts).Int(verticalBar).Int(flipDirection);
  return s;
}
// Gives eight values. This block also opens the DualString, HudString and ZPickup records, so a
// change here moves the values that follow it in those records as well.
WorldScript HudStringValues(const HudStringDesc& d) {
  WorldScript s;
  s.Hex(d.stringOverlayCRC).Int(d.useStringTableEntries).Int(d.stringConversionType).Hex(d.timerChangeSFX);
  s.Int(d.showJustSeconds).Int(d.showMaxValue).Float(d.rotation).Int(d.useOnScreenTimers);
  return s;
}
// Just the two values that come after the string block; HudDefaultOwnValues shows how the two
// parts are joined.
WorldScript HudDualStringValues(int nextStringColour, float transitionTime) {
  WorldScript s;
  s.Int(nextStringColour).Float(transitionTime);
  return s;
}
WorldScript HudObjectiveValues(int displayObjectiveGroup, int startsActivated) {
  WorldScript s;
  s.Int(displayObjectiveGroup).Int(startsActivated);
  return s;
}
// Sixteen fields become 17 values, because the single textureDeploy is written after the on
// texture and again after the off texture. Both textures therefore share one deploy setting.
WorldScript HudSwitchValues(const HudSwitchDesc& d) {
  WorldScript s;
  s.Int(d.switchType).Hex(d.onStringTableCRC).Hex(d.onStringCRC).Hex(d.offStringTableCRC).Hex(d.offStringCRC);
  s.Hex(d.stringNodeCRC).Hex(d.onTextureCRC).Int(d.textureDeploy).Hex(d.offTextureCRC).Int(d.textureDeploy);
  s.Hex(d.textureNodeCRC).Hex(d.onNodeCRC).Hex(d.offNodeCRC).Hex(d.highlightCRC);
  s.Int(d.scaleItems).Float(d.selectedItemScale).Float(d.unselectedItemScale);
  return s;
}
WorldScript HudTextureValues(uint32_t overlayCRC, uint32_t optionalCRC, float fadeSpeed, uint32_t sfxSample,
                             int positional) {
  WorldScript s;
  // The two literal zeros hold places in the record that callers cannot set, so five arguments
  // give seven values. Removing either zero would shift everything after it.
  s.Hex(overlayCRC).Hex(optionalCRC).Int(0).Float(fadeSpeed).Int(0).Hex(sfxSample).Int(positional);
  return s;
}
WorldScript HudGiantProgressValues(uint32_t barCRC, uint32_t bunletCRC, uint32_t bunletTextureCRC,
                                   uint32_t nimbrelCRC, uint32_t nimbrelTextureCRC) {
  WorldScript s;
  s.Hex(barCRC).Hex(bunletCRC).Hex(bunletTextureCRC).Hex(nimbrelCRC).Hex(nimbrelTextureCRC);
  return s;
}
WorldScript HudInfoValues(uint32_t messageCRC, float displayForTime) {
  WorldScript s;
  s.Hex(messageCRC).Float(displayForTime);
  return s;
}
WorldScript HudColonTimerValues(uint32_t secondsCRC, uint32_t hundredthsCRC, int minsAndSeconds) {
  WorldScript s;
  s.Hex(secondsCRC).Hex(hundredthsCRC).Int(minsAndSeconds);
  return s;
}

// Gives nine values that are not a complete widget block by themselves: the seven from
// HudTextureValues have to come first.
WorldScript HudCounterValues(const HudCounterDesc& d) {
  WorldScript s;
  s.Int(d.counterType).Int(d.style).Float(d.gapBetweenItems).Float(d.verticalDisplacement);
  s.Float(d.minXScale).Float(d.maxXScale).Float(d.minYScale).Float(d.maxYScale).Int(d.useTexturePage);
  return s;
}
WorldScript HudZPickupValues(uint32_t bubbleTextureCRC, uint32_t bubblePopSetCRC) {
  WorldScript s;
  s.Hex(bubbleTextureCRC).Hex(bubblePopSetCRC);
  return s;
}

// Shows the full composition of each widget's block, including those built from a shared base plus
// an extension. Use it as the pattern when building non-default values for HudClassRecord.
WorldScript HudDefaultOwnValues(HudClass c) {
  switch (c) {
    case HudClass::Set: return WorldScript();
    case HudClass::Gauge: return HudGaugeValues(0, 0.0f, 0.0f);
    case HudClass::Slider: return HudSliderValues(0, 0, 1, 0, 0);
    case HudClass::String: return HudStringValues(HudStringDesc());
    // The base goes first and the extension is appended: eight string values, then two, making
    // ten.
    case HudClass::DualString: return HudStringValues(HudStringDesc()).Append(HudDualStringValues(0, 0.5f));
    case HudClass::HudString: return HudStringValues(HudStringDesc()).Append(HudObjectiveValues(0, 0));
    case HudClass::Switch: return HudSwitchValues(HudSwitchDesc());
    case HudClass::Texture: return HudTextureValues(0, 0, 0.75f, 0, 0);
    case HudClass::GiantProgress: return HudGiantProgressValues(0, 0, 0, 0, 0);
    case HudClass::Info: return HudInfoValues(0xCD5C89E4u, 7.5f);
    case HudClass::ColonTimer: return HudColonTimerValues(0, 0, 0);
    case HudClass::Counter: return HudTextureValues(0, 0, 0.75f, 0, 0).Append(HudCounterValues(HudCounterDesc()));
    case HudClass::ZPickup: return HudStringValues(HudStringDesc()).Append(HudZPickupValues(0, 0));
  }
  // Reached only when c holds a value outside the enumerators. As the switch has no default label,
  // a compiler that checks enum switches can report a newly added class without a case.
  return WorldScript();
}

// Nothing checks that own was built for class c, so a mismatched block would be written under the
// wrong class. The caller has to pair them.
EntityClassRecordDesc HudClassRecord(HudClass c, const HudSetDesc& set, const WorldScript& own) {
  const ClassRow& row = kClasses[(int)c];
  EntityClassRecordDesc d;
  d.name = row.ident;
  d.kind = 1;
  // The hash is taken from the node class name, not from the ident that becomes the record's name.
  d.runtimeCRC = StringCRC(row.nodeClass);
  d.contentsCRC = row.contentsCRC;
  d.values = HudSetValues(set);
  // The widget's values must follow the set's: a gauge record holds 28 values and then 3, 31 in
  // all. With the default empty own, the set's 28 stand alone.
  d.values.Append(own);
  return d;
}

}  // namespace qftools

// HUD records for the world-script writer: the values of the variable overlay sets' entity-class
// records (the set's own block, then the widget's), as records of private instances (kind 1).
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"

namespace qftools {

/// The HUD's entity classes.
enum class HudClass { Set, Gauge, Slider, String, DualString, HudString, Switch, Texture, GiantProgress, Info,
                      ColonTimer, Counter, ZPickup };
constexpr int kHudClassCount = 13;
/// The node class that reads each record, as a world script names it.
const char* HudNodeClassName(HudClass c);

/// The set's own block, in record order, with its defaults.
struct HudSetDesc {
  int variableType = 0;
  int alwaysUpdateValue = 0, startOnScreen = 0, appearMethod = 0, slideDirection = 0;
  float visibleAlpha = 1.0f, appearTime = 0.0f, onScreenTime = 10.0f, inertia = 1.0f;
  int angularInertia = 0, sticky = 0, lockControl = 0, explictControlOnly = 0, ignoreCompleteHide = 0;
  int bitfieldSwitch = 0, bitCheck = 0, hasHighlight = 0;
  uint32_t highlightTextureCRC = 0;
  int highlightType = 0, withinPercentage = 1;
  float percentage = 25.0f, highlightDisplayTime = 0.0f;
  int pulse = 0;
  float highlightFadeSpeed = 0.5f;
  uint32_t highlightSFX = 0;
  int loopingSFX = 0;
  uint32_t overlayStringCRC = 0, onChangeSFX = 0;
};
WorldScript HudSetValues(const HudSetDesc& d);

/// Each widget's own block in record order; node references are name CRCs.
WorldScript HudGaugeValues(uint32_t pointerCRC, float minAngle, float maxAngle);
WorldScript HudSliderValues(uint32_t barCRC, uint32_t sliderCRC, int barAdjusts, int verticalBar, int flipDirection);
struct HudStringDesc {
  uint32_t stringOverlayCRC = 0;
  int useStringTableEntries = 0, stringConversionType = 0;
  uint32_t timerChangeSFX = 0;
  int showJustSeconds = 0, showMaxValue = 0;
  float rotation = 0.0f;
  int useOnScreenTimers = 0;
};
WorldScript HudStringValues(const HudStringDesc& d);
WorldScript HudDualStringValues(int nextStringColour, float transitionTime);
WorldScript HudObjectiveValues(int displayObjectiveGroup, int startsActivated);
struct HudSwitchDesc {
  int switchType = 1;
  uint32_t onStringTableCRC = 0x8FDC6A5Fu, onStringCRC = 0, offStringTableCRC = 0x8FDC6A5Fu, offStringCRC = 0;
  uint32_t stringNodeCRC = 0, onTextureCRC = 0, offTextureCRC = 0;
  int textureDeploy = 0;
  uint32_t textureNodeCRC = 0, onNodeCRC = 0, offNodeCRC = 0, highlightCRC = 0;
  int scaleItems = 0;
  float selectedItemScale = 1.0f, unselectedItemScale = 1.0f;
};
WorldScript HudSwitchValues(const HudSwitchDesc& d);
WorldScript HudTextureValues(uint32_t overlayCRC, uint32_t optionalCRC, float fadeSpeed, uint32_t sfxSample,
                             int positional);
WorldScript HudGiantProgressValues(uint32_t barCRC, uint32_t bunletCRC, uint32_t bunletTextureCRC,
                                   uint32_t nimbrelCRC, uint32_t nimbrelTextureCRC);
WorldScript HudInfoValues(uint32_t messageCRC, float displayForTime);
WorldScript HudColonTimerValues(uint32_t secondsCRC, uint32_t hundredthsCRC, int minsAndSeconds);
/// The counter's own block (after the texture widget's).
struct HudCounterDesc {
  int counterType = 0, style = 0;
  float gapBetweenItems = 5.0f, verticalDisplacement = 5.0f;
  float minXScale = 0.6f, maxXScale = 1.1f, minYScale = 0.6f, maxYScale = 1.1f;
  int useTexturePage = 1;
};
WorldScript HudCounterValues(const HudCounterDesc& d);
/// The Z-pickup's own block (after the string widget's).
WorldScript HudZPickupValues(uint32_t bubbleTextureCRC, uint32_t bubblePopSetCRC);

/// The record: the set's block followed by the widget's own values (none for a plain set).
EntityClassRecordDesc HudClassRecord(HudClass c, const HudSetDesc& set, const WorldScript& own = WorldScript());
/// A widget's own values with every field at its default, for seeds and tests.
WorldScript HudDefaultOwnValues(HudClass c);

}  // namespace qftools

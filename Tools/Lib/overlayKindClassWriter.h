// Entity-class records for the overlay kinds that move or draw on their own (target pointer, floating
// text, pulsing picture and text, animated and alpha-tested pictures, the info-text set), as records
// of private instances (kind 1), for the world-script writer.
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"

namespace qftools {

enum class OverlayKind { TargetPointer, FloatingText, Pulsing, PulsingString, Animated, AlphaThreshold, InfoText };
constexpr int kOverlayKindCount = 7;
/// The node class that reads each record, as a world script names it.
const char* OverlayKindNodeClassName(OverlayKind k);

struct TargetPointerDesc {
  uint32_t targetCRC = 0, pointerCRC = 0;
  float distanceOffset = 0.0f, speed = 0.5f;
  int flipUvs = 0;
  float flipSpeed = 1.0f;
};
WorldScript TargetPointerValues(const TargetPointerDesc& d);
WorldScript FloatingTextValues(float timeToDisplay, float scale, float xMotionPerSecond, float yMotionPerSecond);
/// The pulsing picture's and the pulsing text's block.
WorldScript PulsingValues(float pulseTime, int alphaFade);
WorldScript InfoTextValues(uint32_t quickInfoStringCRC, float displayForTime);
/// Every field at its default (none for the kinds without fields).
WorldScript OverlayKindDefaultValues(OverlayKind k);

EntityClassRecordDesc OverlayKindRecord(OverlayKind k, const WorldScript& values);

}  // namespace qftools

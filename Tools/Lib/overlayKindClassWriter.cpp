// Records of the moving and self-drawing overlay kinds (see overlayKindClassWriter.h).
#include "overlayKindClassWriter.h"

#include "toolImage.h"

namespace qftools {

namespace {
struct KindRow {
  const char* ident;
  uint32_t contentsCRC;
  const char* nodeClass;
};
// Indexed by the integer value of OverlayKind, so the rows must follow the enum's order. The two
// pulsing rows share a contentsCRC, matching the single value block they share; the node class
// tells them apart.
const KindRow kKinds[kOverlayKindCount] = {
    {"Target Pointer Overlay", 0xB79C8CA5u, "COverlayTargetPointer"},
    {"Floating Text Overlay", 0xAF8D1A41u, "COverlayFloatingText"},
    {"Pulsing Overlay", 0x275490CFu, "CPulsingOverlay"},
    {"Pulsing String Overlay", 0x275490CFu, "CPulsingStringOverlay"},
    {"Animated Texture Overlay", 0, "CAnimatedTextureOverlay"},
    {"Alpha Threshold Texture Overlay", 0, "CTextureOverlayAlphaThreshold"},
    {"Info Text Overlay", 0x3906F5DCu, "COverlayInfoText"},
};
}  // namespace

const char* OverlayKindNodeClassName(OverlayKind k) { return kKinds[(int)k].nodeClass; }

// The values are positional and follow the declaration order of TargetPointerDesc, so fields have
// to be added at the same place in both.
WorldScript TargetPointerValues(const TargetPointerDesc& d) {
  WorldScript s;
  s.Hex(d.targetCRC).Hex(d.pointerCRC).Float(d.distanceOffset).Float(d.speed).Int(d.flipUvs).Float(d.flipSpeed);
  return s;
}
WorldScript FloatingTextValues(float timeToDisplay, float scale, float xMotionPerSecond, float yMotionPerSecond) {
  WorldScript s;
  s.Float(timeToDisplay).Float(scale).Float(xMotionPerSecond).Float(yMotionPerSecond);
  return s;
}
WorldScript PulsingValues(float pulseTime, int alphaFade) {
  WorldScript s;
  s.Float(pulseTime).Int(alphaFade);
  return s;
}
WorldScript InfoTextValues(uint32_t quickInfoStringCRC, float displayForTime) {
  WorldScript s;
  s.Hex(quickInfoStringCRC).Float(displayForTime);
  return s;
}

WorldScript OverlayKindDefaultValues(OverlayKind k) {
  switch (k) {
    case OverlayKind::TargetPointer: return TargetPointerValues(TargetPointerDesc());
    case OverlayKind::FloatingText: return FloatingTextValues(2.0f, 2.5f, 0.0f, 50.0f);
    case OverlayKind::Pulsing:
    case OverlayKind::PulsingString: return PulsingValues(0.5f, 2);
    case OverlayKind::InfoText: return InfoTextValues(0xCD5C89E4u, 7.5f);
    case OverlayKind::Animated:
    // These two kinds have no fields, so they leave the switch and get the empty script below.
    // Their rows carry a contentsCRC of 0.
    case OverlayKind::AlphaThreshold: break;
  }
  return WorldScript();
}

// The values are taken as the complete record: unlike HudClassRecord, nothing is put in front of
// them. Neither k's range nor the fit between k and values is checked.
EntityClassRecordDesc OverlayKindRecord(OverlayKind k, const WorldScript& values) {
  const KindRow& row = kKinds[(int)k];
  EntityClassRecordDesc d;
  d.name = row.ident;
  d.kind = 1;
  // Hashes the node class name, the same text OverlayKindNodeClassName returns, while the ident
  // serves as the record's name.
  d.runtimeCRC = StringCRC(row.nodeClass);
  d.contentsCRC = row.contentsCRC;
  d.values = values;
  return d;
}

}  // namespace qftools

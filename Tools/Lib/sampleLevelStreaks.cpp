// The effects' level's speed streaks (see sampleLevelStreaks.h).
#include "sampleLevelStreaks.h"

#include <map>
#include <string>

#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }

/// Streaks rushing at the camera through a sphere 12 m round, 13 m ahead of it, thin additive
/// ribbons white at the head and clear at the tail; the intensity controls the number and the length.
WsNode SampleStreaksNode() {
  std::map<std::string, WsFieldValue> v;
  v["numberOfStreaks"].numbers = {80};
  v["towardsCameraSpeed"].numbers = {25};
  v["towardsCameraSpeedVariation"].numbers = {8};
  v["velocity"].numbers = {0.5, 0, 0};
  v["lengthFraction"].numbers = {0.15};
  v["width"].numbers = {0.04};
  v["blendMode"].numbers = {1};  // additive
  v["headColour"].numbers = {255, 255, 255, 127};
  v["tailColour"].numbers = {255, 255, 0, 0};
  v["radius"].numbers = {12};
  v["positionAtCamera"].numbers = {1};
  v["cameraOffsetFactor"].numbers = {1};
  v["cameraOffsetDistance"].numbers = {1};
  v["fogColour"].numbers = {0, 0, 0, 127};
  v["intensityControls"].numbers = {2 + 4};  // bNumber and bLength, the first flag being 1
  return ScreenEffectNode("Streaks", "CFxSpeedStreakArea", SchemaClass("Speed Streak Area Effect", v), 0, 0, 0);
}

}  // namespace

std::vector<WsNode> SampleStreakNodes() {
  // Beside "Eye", looking the other way (half a turn about y).
  WsNode away = SamplePlacedNode("camera", "Away", 0, 2, -7);
  away.record.placement.orientation[1] = 1.0f;
  away.record.placement.orientation[3] = 0.0f;
  WriteCameraRecord(away.kindData, 1.0f, 0.5f, 200.0f);
  auto intensity = [](int frame, double value) {
    return SampleTimedEntry("Set Effect Intensity", frame).Set("effect", {Name("Streaks")}).Set("intensity", {value});
  };
  auto cut = [](int frame, const char* camera) {
    return SampleTimedEntry("faSetActiveCamera", frame).Set("cameraNode", {Name(camera)}).Set("viewportNumber", {0});
  };
  WsNode director = SamplePlacedNode("refpoint", "StreakDirector", 0, 0, 0);
  GiveActions(director, {SampleTimedEntry("faSwitchOnEffect", kSampleStreaksOnFrame).Set("effect", {Name("Streaks")}),
                         intensity(kSampleStreaksHalfFrame, 0.5), intensity(kSampleStreaksOffFrame, 0.0),
                         cut(kSampleCutAwayFrame, "Away"), cut(kSampleCutBackFrame, "Eye")});
  return {SampleStreaksNode(), away, director};
}

}  // namespace qftools

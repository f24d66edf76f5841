// A sample world under a thunderstorm, "stormworld" (started by "PATH\storm"), in centimetres: a dark
// floor seen from the camera "StormEye", a lightning sky whose flashes are all big (they relight the
// level through the directional light "StormLight"), a camp fire on the floor and a backdrop fire far
// off to the right, a glowing lamp on a post, a spinning blade drawing a swipe trail, a button with
// target points over it, and a rope and a sign's chain hanging from a beam. A director switches the
// effects on at kSampleStormOnFrame, the blade spins from then on, and at kSampleStormPressFrame the
// button goes (as pressed buttons that are removed on activation do), its markers with it. Frames from
// the level's first update.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleStormWorld = "stormworld";
constexpr int kSampleStormOnFrame = 1;
constexpr int kSampleStormPressFrame = 200;

WsWorld SampleStormWorld();
/// The start world "PATH\storm_vwtm" and the level's script "stormworld_vwtm" with its sector's package
/// (the box actors and the effects' textures). False with error set on a failure.
bool BuildSampleStormWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools

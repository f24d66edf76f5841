// The sample disc's character-selection level, "selectworld": three characters (boxes) side by side
// seen from a camera, a light shaft on the middle one, and the selection controller reading the pad
// (left and right on the cross, START). The left character needs sleepy seeds and stays locked on a
// new game; the right one, of the pickup kind that is always there, spawns in "levelb". At its start the
// level prepares the transition through "transab" towards "levela", which a confirmed choice replaces
// by the chosen character's world. "PATH\select" starts it through "transab", as the other start
// worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleSelectionWorld = "selectworld";

WsWorld SampleSelectionWorld();
WsWorld SampleSelectionStartWorld();
/// The start world "PATH\select_vwtm", the level's script "selectworld_vwtm" and its sector's package
/// "selectworld" (the actors "box" and "lightshaft"). False with error set on a failure.
bool BuildSampleSelectionWorldPackages(const std::string& path, std::vector<SampleWorldPackage>* out,
                                       std::string* error);
/// The light shaft's mesh as actor source: a pale box two units wide and a unit high on its origin.
std::string SampleLightShaftActorSource();

}  // namespace qftools

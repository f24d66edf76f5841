// The sample disc's shop world, "Full FrontEnd Shop World", built in code by the world-script writer:
// the overlays the shop looks for by name (the hint strings "SelectString", "BackString",
// "RotateString" and "PlayString", "Number of Zs", "Title", "CostString", "Shop Loading String" and
// "Item Locked String"; the pictures "Z Icon", "Film Strip", "Arrow", "UpArrow", "DownArrow" and
// "Icon0" to "Icon6"), the camera "Camera", the pad "Controller" (channel 0 the stick's x axis, 1 its
// y axis, 2 A select, 3 B back, 4 Y rotate, 5 X leave the gallery), the concept viewer
// "ConceptRefPoint" and the prize's effect "WonEffect". Its world package holds the four icon
// textures and the overlays' pictures.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

WsWorld SampleShopWorld();
/// Its two packages, `PATH\NAME_vwtm` and `PATH\NAME` (lower-case names).
bool BuildSampleShopWorldPackages(const std::string& path, const std::string& worldName,
                                  std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools

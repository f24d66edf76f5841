// The effects' level's screen overlays and sprites: the level's sprite manager and a field of placed
// sprites over the left of the floor (drawn from the start), an old film and a star field hidden at the
// level's first update and shown at kSampleOverlaysOnFrame, a halftone of the effects' level, and a
// caption switched on at kSampleCaptionFrame that the halftone's dots cover. Frames from the level's
// first update, after the older effects have run their course.
#pragma once
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr int kSampleOverlaysOnFrame = 1060;
constexpr int kSampleCaptionFrame = 1080;
/// The number of placed sprites.
constexpr int kSampleSpriteCount = 12;
/// The manager, the sprites, the overlays, the caption and the director that drives them.
std::vector<WsNode> SampleOverlayNodes();

}  // namespace qftools

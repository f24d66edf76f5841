// The effects' level's speed streaks, added once its older effects have run their course: a
// speed-streak area riding the camera, switched on at kSampleStreaksOnFrame, its intensity set to 0.5
// at kSampleStreaksHalfFrame (its record thins the streaks out and shortens them with it) and to 0 at
// kSampleStreaksOffFrame, when it fades away and finishes. The view cuts to the camera "Away" (the
// other way) at kSampleCutAwayFrame and back to "Eye" at kSampleCutBackFrame; the streaks come along.
// Nothing here draws from the shared random generator before kSampleStreaksOnFrame, so the level's
// older effects run as they did without it.
// Frames from the level's first update; all of it is over within the 30 s after the front end's last
// input, before the front end's attract movie interrupts the level.
#pragma once
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr int kSampleStreaksOnFrame = 930;
constexpr int kSampleStreaksHalfFrame = 960;
constexpr int kSampleCutAwayFrame = 1000;
constexpr int kSampleCutBackFrame = 1015;
constexpr int kSampleStreaksOffFrame = 1025;
/// The streaks, the camera "Away" and the director that drives them.
std::vector<WsNode> SampleStreakNodes();

}  // namespace qftools

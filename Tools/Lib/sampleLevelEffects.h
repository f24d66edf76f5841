// The effects' level's lab and tube, shown in the gaps between its older effects' frames: a second
// floor off to the right of the stage (out of the stage cameras' sight) watched by the camera "LabEye",
// where in turn, each in frames of its own:
//   - a box tint volume sinking into part of the floor is switched on at kSampleLabTintFrame;
//   - three halos above the floor (a starboard and a port wing-tip strobe and a pulse) at
//     kSampleLabHalosFrame;
//   - a projectile trail riding a spline across the view at kSampleLabTrailFrame;
//   - snow, a particle area at a fixed place, at kSampleLabSnowFrame; the view cuts to the stage's
//     "Eye" at kSampleLabSnowAwayFrame and back at kSampleLabSnowBackFrame;
//   - a sphere light at kSampleLabSphereFrame, which LabEye then rides into from kSampleLabRideFrame.
// The view cuts to the lab at kSampleLabFrame, once the stage's group of effects is switched off, and
// back to "Eye" at kSampleLabEndFrame, before the explosion. Later, between the smoke and the speed
// streaks, the view goes at kSampleLabTubeFrame to the spline tube's camera riding its path left of the
// stage: the tube is hidden at once, faded in over 0.6 s from kSampleLabTubeInFrame and given other
// textures at kSampleLabTubeTextureFrame; the view is back on "Eye" at kSampleLabTubeEndFrame. Frames
// from the level's first update; all of it is over within the 30 s after the front end's last input,
// before the front end's attract movie interrupts the level. The box and sphere meshes and their
// inward twins are in the level's package (SampleLabMeshes).
#pragma once
#include <vector>

#include "packageWriter.h"
#include "sampleWorldWriter.h"

namespace qftools {

constexpr int kSampleLabFrame = 205;
constexpr int kSampleLabTintFrame = 212;
constexpr int kSampleLabHalosFrame = 222;
constexpr int kSampleLabTrailFrame = 258;
constexpr int kSampleLabSnowFrame = 282;
constexpr int kSampleLabSnowAwayFrame = 305;
constexpr int kSampleLabSnowBackFrame = 318;
constexpr int kSampleLabSphereFrame = 330;
constexpr int kSampleLabRideFrame = 340;
constexpr int kSampleLabEndFrame = 412;
constexpr int kSampleLabTubeFrame = 826;
constexpr int kSampleLabTubeInFrame = 830;
constexpr int kSampleLabTubeTextureFrame = 870;
constexpr int kSampleLabTubeEndFrame = 905;
/// The lab's floor centre; the tint box's centre and half-size (it sinks half into the floor).
constexpr float kSampleLabAt[3] = {30.0f, 0.0f, 4.0f};
constexpr float kSampleLabTintAt[3] = {28.0f, 0.0f, 3.0f};
constexpr float kSampleLabTintHalfSize = 1.0f;

/// The lab's nodes (its floor, camera, effects and director) and the tube's.
std::vector<WsNode> SampleLabNodes();
/// The tint box and the sphere light's meshes, each with its inward twin.
std::vector<PackageFile> SampleLabMeshes();

}  // namespace qftools

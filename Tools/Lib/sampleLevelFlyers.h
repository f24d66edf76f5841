// The sample disc's flying level with two flying enemies, "flyersworld": the flying level "flightworld"
// (the biplane carried round the ring by the spline camera, its pillar, fuel cans and shots) with a
// hover enemy ("Hover", waiting beside the ring ahead of the start until the point ahead of the camera
// has passed it, then swooping onto its station ahead of the camera, keeping pace there and shooting
// at the flyer, then charging off) and a spline enemy ("Swooper", flying its own spline "SwooperPath"
// across the ring and shooting at the flyer at a fixed interval; any touch kills it). A director starts
// both with "TriggerFlyingEnemy". Their shots come from the pool of the enemy projectile "EnemyShot".
// "PATH\flyers" starts it through "transab", as the other start worlds do.
#pragma once
#include <string>
#include <vector>

#include "sampleWorldWriter.h"

namespace qftools {

constexpr const char* kSampleFlyersWorld = "flyersworld";
/// The level's frames (from its first update) at which the director starts the hover enemy and the
/// spline enemy.
constexpr int kSampleFlyersHoverFrame = 20, kSampleFlyersSwooperFrame = 40;

WsWorld SampleFlyersWorld();
WsWorld SampleFlyersStartWorld();
/// The start world "PATH\flyers_vwtm", the level's script "flyersworld_vwtm" and its sector's package
/// "flyersworld" (the playground's scenery and main character from dataDir's packages/playground, the
/// flying level's actors, the flyers' and their shot's). False with error set on a failure.
bool BuildSampleFlyersWorldPackages(const std::string& path, const std::string& dataDir,
                                    std::vector<SampleWorldPackage>* out, std::string* error);

}  // namespace qftools

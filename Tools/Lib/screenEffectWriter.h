// The screen effects' records for the world-script writer: the values of the screen blur's ("Screen
// Blur Effect") and the heat haze's ("Heat Haze Particle Effect") entity classes in their reading
// order, and the class records (private instances, kind 1) that hold them.
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"

namespace qftools {

constexpr uint32_t kScreenBlurEffectContentsCRC = 0xD026F82Au, kHeatHazeParticleEffectContentsCRC = 0x39C1473Cu;

struct WsScreenBlurValues {
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  float alpha = 0.5f;
  int usePositionOffset = 0;
  float positionOffset = 0.0f, alphaMultiplier = 0.5f, scale = 1.05f, scaleMultiplier = 1.05f;
  int numLayers = 1, alphaBlend = 0;
  float animationSpeed = 1.0f, textureScale = 1.0f, rotationSpeed = 0.0f;
  int useWorldSpacePosition = 0;
  float fadeOnTime = 0.0f, fadeOffTime = 0.0f;
};
WorldScript ScreenBlurValues(const WsScreenBlurValues& v);

/// The flags as the script's number gives them: 1 fade with height, 2 warp each frame.
struct WsHeatHazeValues {
  int noofParticles = 10;
  float particleSize = 150.0f;
  uint32_t boundingBoxCRC = 0;
  int warpGridU = 3, warpGridV = 3;
  float warpAmount = 0.02f;
  float minDrift[3] = {0, 0, 0}, maxDrift[3] = {0, 0, 0};
  uint32_t flags = 0;
};
WorldScript HeatHazeValues(const WsHeatHazeValues& v);

EntityClassRecordDesc ScreenBlurEffectClass(const WorldScript& values);
EntityClassRecordDesc HeatHazeParticleEffectClass(const WorldScript& values);

}  // namespace qftools

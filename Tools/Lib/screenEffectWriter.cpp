// The screen effects' records (see screenEffectWriter.h).
#include "screenEffectWriter.h"

namespace qftools {

// The stream holds bare values with no field names, so a reader can tell them apart only by
// position. They go out in the order WsScreenBlurValues declares them, and a field added to one
// place must go to the same place in the other.
WorldScript ScreenBlurValues(const WsScreenBlurValues& v) {
  WorldScript s;
  s.Hex(v.textureCRC).Int(v.textureDeploy).Float(v.alpha).Int(v.usePositionOffset).Float(v.positionOffset);
  s.Float(v.alphaMultiplier).Float(v.scale).Float(v.scaleMultiplier).Int(v.numLayers).Int(v.alphaBlend);
  s.Float(v.animationSpeed).Float(v.textureScale).Float(v.rotationSpeed).Int(v.useWorldSpacePosition);
  s.Float(v.fadeOnTime).Float(v.fadeOffTime);
  return s;
}

WorldScript HeatHazeValues(const WsHeatHazeValues& v) {
  WorldScript s;
  s.Int(v.noofParticles).Float(v.particleSize).Hex(v.boundingBoxCRC).Int(v.warpGridU).Int(v.warpGridV);
  s.Float(v.warpAmount);
  // The drift goes out as a pair for each axis (min 0, max 0, min 1, max 1, min 2, max 2), not as
  // two whole vectors.
  for (int k = 0; k < 3; ++k) s.Float(v.minDrift[k]).Float(v.maxDrift[k]);
  s.Hex(v.flags);
  return s;
}

EntityClassRecordDesc ScreenBlurEffectClass(const WorldScript& v) {
  return WsPrivateClassRecord("Screen Blur Effect", kScreenBlurEffectContentsCRC, v);
}

EntityClassRecordDesc HeatHazeParticleEffectClass(const WorldScript& v) {
  return WsPrivateClassRecord("Heat Haze Particle Effect", kHeatHazeParticleEffectContentsCRC, v);
}

}  // namespace qftools

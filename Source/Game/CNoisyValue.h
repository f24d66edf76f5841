// A value that wanders between minValue and minValue + 2 x halfRange by gradient noise.
#pragma once

class CNoisyValue {
 public:
  virtual ~CNoisyValue() {}
  /// minValue + (Noise(t x noiseScale) + 1) x halfRange.
  float Value(float t) const;
  float Value2(const float* vec) const;
  float Value3(const float* vec) const;
  float Value3(float x, float y, float z) const;

  float minValue;
  float maxValue;
  float range;
  float halfRange;
  float noiseScale;
  float average;
};

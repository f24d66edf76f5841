/*
 * Scales shared noise into a value centred on minValue + halfRange; only minValue, halfRange and
 * noiseScale enter the result, so a change to maxValue or range must be carried into them to show.
 */
#include "CNoisyValue.h"

#include "CNoiseGenerator.h"

float CNoisyValue::Value(float t) const { return minValue + (g_noise.Noise(t * noiseScale) + 1.0f) * halfRange; }

float CNoisyValue::Value2(const float* vec) const {
  const float scaled[2] = {vec[0] * noiseScale, vec[1] * noiseScale};
  return minValue + (g_noise.Noise2(scaled) + 1.0f) * halfRange;
}

float CNoisyValue::Value3(const float* vec) const { return Value3(vec[0], vec[1], vec[2]); }

float CNoisyValue::Value3(float x, float y, float z) const {
  const float scaled[3] = {x * noiseScale, y * noiseScale, z * noiseScale};
  return minValue + (g_noise.Noise3(scaled) + 1.0f) * halfRange;
}

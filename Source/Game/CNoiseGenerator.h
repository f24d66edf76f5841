// Gradient noise for wobbling effects: the classic 1-D and 2-D noise and the improved 3-D noise, on
// tables built once from the engine's shared random sequence.
#pragma once

#define NOISE_TABLE_SIZE 256
#define NOISE_TABLE_ENTRIES (NOISE_TABLE_SIZE + NOISE_TABLE_SIZE + 2)

class CNoiseGenerator {
 public:
  explicit CNoiseGenerator(bool init = false);
  /// Builds the permutation and the gradients, drawing from the shared random sequence.
  static void Init();
  static float Noise(float x);
  static float Noise2(const float* vec);
  /// Improved 3-D noise; the y = 0 plane takes the reduced Noise3Y0.
  static float Noise3(const float* vec);
  static float Noise3Y0(float x, float z);

  static int s_permutation[NOISE_TABLE_ENTRIES];
  static float s_gradient1[NOISE_TABLE_ENTRIES];
  static float s_gradient2[NOISE_TABLE_ENTRIES][2];
  static float s_gradient3[NOISE_TABLE_ENTRIES][3];
};

/// The game's one noise generator, initialised by the start-up hook.
extern CNoiseGenerator g_noise;

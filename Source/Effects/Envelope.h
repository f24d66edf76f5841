// The game's piecewise-linear curve: (input, output) samples added in rising input order, looked up
// with linear interpolation between them and held at the first and last output beyond them.
#pragma once

class Util_CEnvelope {
 public:
  /// Room for i_maxNumSamples samples; none yet.
  explicit Util_CEnvelope(int i_maxNumSamples);
  ~Util_CEnvelope();
  Util_CEnvelope(const Util_CEnvelope&) = delete;
  Util_CEnvelope& operator=(const Util_CEnvelope&) = delete;

  /// Appends a sample; one beyond the capacity is refused (logged).
  void AddSample(float i_inputValue, float i_outputValue);
  /// The output at the input; 0 for an envelope without samples or whose inputs are out of order.
  float GetValue(float i_inputValue) const;

  float (*m_samples)[2];
  int m_maxNumSamples;
  int m_numSamples;
};

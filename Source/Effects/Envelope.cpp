// The piecewise-linear envelope (see the header).
#include "Envelope.h"

#include "bKernel/debug.h"
#include "bKernel/heap.h"

// Samples live in one heap array, sized here and freed by the destructor; AddSample fills it in
// call order and GetValue searches it from the front. A capacity of zero or less allocates
// nothing, so AddSample then refuses.
Util_CEnvelope::Util_CEnvelope(int i_maxNumSamples)
    : m_samples(nullptr), m_maxNumSamples(i_maxNumSamples > 0 ? i_maxNumSamples : 0), m_numSamples(0) {
  if (m_maxNumSamples) m_samples = new ("File", 0, 0x1001) float[m_maxNumSamples][2];
}

Util_CEnvelope::~Util_CEnvelope() { delete[] m_samples; }

void Util_CEnvelope::AddSample(float i_inputValue, float i_outputValue) {
  if (m_numSamples >= m_maxNumSamples || !m_samples) {
    bkPrintf("Util_CEnvelope::AddSample: *** WARNING the envelope holds %d samples; (%g, %g) is refused\n",
             m_maxNumSamples, (double)i_inputValue, (double)i_outputValue);
    return;
  }
  m_samples[m_numSamples][0] = i_inputValue;
  m_samples[m_numSamples][1] = i_outputValue;
  ++m_numSamples;
}

float Util_CEnvelope::GetValue(float i_inputValue) const {
  if (m_numSamples <= 0) return 0.0f;
  if (i_inputValue <= m_samples[0][0]) return m_samples[0][1];
  if (i_inputValue >= m_samples[m_numSamples - 1][0]) return m_samples[m_numSamples - 1][1];
  for (int i = 1; i < m_numSamples; ++i)
    if (i_inputValue < m_samples[i][0]) {
      // The previous sample is at or below the input and this one above it, so the divisor is
      // positive even among duplicate inputs. Samples (0, 0) and (10, 4) at 2.5 give f = 0.25 and
      // 1.0.
      const float f = (i_inputValue - m_samples[i - 1][0]) / (m_samples[i][0] - m_samples[i - 1][0]);
      return m_samples[i - 1][1] * (1.0f - f) + m_samples[i][1] * f;
    }
  return 0.0f;
}

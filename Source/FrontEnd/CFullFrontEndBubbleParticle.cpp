// The front end's background bubbles (see the header).
#include "CFullFrontEndBubbleParticle.h"

#include <math.h>

#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"

namespace {
// The squash factor runs between -0.15 and 0.15, so ShapeSprite hands back a scale from 0.85 to
// 1.15.
const float kSquashLimit = 0.15f;
const float kSwayDistance = 10.0f;
const float kTwoPi = 6.28318531f;
}  // namespace

CFullFrontEndBubbleParticle::~CFullFrontEndBubbleParticle() {
  if (m_valueArray) bkHeapFree(m_valueArray);
  if (m_wobbleArray) bkHeapFree(m_wobbleArray);
  if (m_fadeUpArray) bkHeapFree(m_fadeUpArray);
}

void CFullFrontEndBubbleParticle::Update() {
  CFWorldNodeParticleSystem::Update();
  // The arrays are sized once from noofParticles. Setting the count to 0 before allocating means a
  // failed allocation is not retried.
  if (m_nArrayEntries >= 0) return;
  const int n = noofParticles > 0 ? noofParticles : 0;
  m_nArrayEntries = 0;
  if (n == 0) return;
  m_valueArray = (float*)bkHeapAlloc((unsigned)n * sizeof(float), __FILE__, __LINE__, 0);
  m_wobbleArray = (float*)bkHeapAlloc((unsigned)n * sizeof(float), __FILE__, __LINE__, 0);
  m_fadeUpArray = (int*)bkHeapAlloc((unsigned)n * sizeof(int), __FILE__, __LINE__, 0);
  // The count is still 0 here, so ShapeSprite leaves the sprites unbent, and the destructor frees
  // whichever arrays were made.
  if (!m_valueArray || !m_wobbleArray || !m_fadeUpArray) return;
  for (int i = 0; i < n; ++i) m_valueArray[i] = 0.0f, m_wobbleArray[i] = 0.0f, m_fadeUpArray[i] = 1;
  m_nArrayEntries = n;
}

void CFullFrontEndBubbleParticle::ShapeSprite(int index, const _TFParticle*, float* centre, float* sineScale) {
  if (index < 0 || index >= m_nArrayEntries) return;
  const float dt = CFSystem::deltaTSeconds;
  float& sway = m_wobbleArray[index];
  sway += dt;
  // Keeps the phase in the range 0 to 1, so the sine's argument stays small however long the
  // screen is up.
  sway -= floorf(sway);
  float& squash = m_valueArray[index];
  if (m_fadeUpArray[index]) {
    // A new random share of the frame time on each step makes the bubbles drift out of step with
    // one another.
    squash += dt * bmVanillaRandf();
    if (squash >= kSquashLimit) squash = kSquashLimit, m_fadeUpArray[index] = 0;
  } else {
    squash -= dt * bmVanillaRandf();
    if (squash <= -kSquashLimit) squash = -kSquashLimit, m_fadeUpArray[index] = 1;
  }
  *sineScale = 1.0f + squash;
  centre[0] += sinf(sway * kTwoPi) * kSwayDistance;
}

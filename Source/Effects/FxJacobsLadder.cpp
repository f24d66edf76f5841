// The Jacob's ladder (see the header).
#include "FxJacobsLadder.h"

#include <math.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_JacobsLadderEffect.h"

#define JACOBS_LADDER_SET_TAG "File", 0, 0x1001

// --- Tuning ---
static const int JACOBS_LADDER_MAX_FOLDS = 16;  // the most whole climbs one frame is folded back over

CFxJacobsLadder::CFxJacobsLadder()
    : CFxElectric("CFxJacobsLadder"),
      m_xEndTransform(0u),
      m_apSet1(nullptr),
      m_apSet2(nullptr),
      m_nNumTransforms(0),
      m_nTDir(1),
      m_fT(0.0f),
      m_boIsMoving(0) {}

CFxJacobsLadder::~CFxJacobsLadder() {
  // The end point is the embedded transform: it is part of the node and must not be released.
  if (m_pxEndPoint == &m_xEndTransform) m_pxEndPoint = nullptr;
  ReleaseSets();
}

CECJacobsLadderEffect* CFxJacobsLadder::LadderTuning() const {
  return dynamic_cast<CECJacobsLadderEffect*>(parmBlock.parameters);
}

void CFxJacobsLadder::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFxElectric::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  SetEndPoint(&m_xEndTransform, 0.0f);
  // The arc holds its end by a hard reference; this one belongs to the node, so the reference goes.
  if (m_pxEndPoint == &m_xEndTransform) m_xEndTransform.Release(EFREFTYPE_HARD);
  const CECJacobsLadderEffect* t = LadderTuning();
  if (t && !t->codedInitialisation) {
    auto corner = [](const TFWorldNodeRef& ref) { return ref.nodePtr ? ref.nodePtr->transform : nullptr; };
    CFTransform* left[2] = {corner(t->nodeBottomLeft), corner(t->nodeTopLeft)};
    CFTransform* right[2] = {corner(t->nodeBottomRight), corner(t->nodeTopRight)};
    InitialiseSets(2, left, right);
  }
  m_boIsMoving = 1;
  m_fT = 0.0f;
  m_nTDir = 1;
}

void CFxJacobsLadder::InitialiseSets(int i_nNumTransforms, CFTransform** i_ppxSet1, CFTransform** i_ppxSet2) {
  ReleaseSets();
  if (i_nNumTransforms <= 0 || !i_ppxSet1 || !i_ppxSet2) return;
  for (int i = 0; i < i_nNumTransforms; ++i)
    if (!i_ppxSet1[i] || !i_ppxSet2[i]) {
      bkPrintf("CFxJacobsLadder::InitialiseSets: *** WARNING node %08x: transform %d of a chain is missing; the "
               "ladder stays still\n",
               crc, i);
      return;
    }
  m_apSet1 = new (JACOBS_LADDER_SET_TAG) CFTransform*[i_nNumTransforms];
  m_apSet2 = new (JACOBS_LADDER_SET_TAG) CFTransform*[i_nNumTransforms];
  m_nNumTransforms = i_nNumTransforms;
  for (int i = 0; i < i_nNumTransforms; ++i) {
    m_apSet1[i] = i_ppxSet1[i];
    m_apSet1[i]->AddRef(EFREFTYPE_HARD);
    m_apSet2[i] = i_ppxSet2[i];
    m_apSet2[i]->AddRef(EFREFTYPE_HARD);
  }
}

void CFxJacobsLadder::ReleaseSets() {
  if (m_nNumTransforms > 0) {
    for (int i = 0; i < m_nNumTransforms; ++i) {
      m_apSet1[i]->Release(EFREFTYPE_HARD);
      m_apSet2[i]->Release(EFREFTYPE_HARD);
    }
  }
  delete[] m_apSet1;
  delete[] m_apSet2;
  m_apSet1 = m_apSet2 = nullptr;
  m_nNumTransforms = 0;
}

void CFxJacobsLadder::Climb(float i_fStep, int i_nLoopStyle) {
  m_fT += (float)m_nTDir * i_fStep;
  // A single overshoot is folded back once; a frame longer than a whole climb folds again until the
  // climb is within 0..1 (a clamp stops at the first end it reaches); a step of many climbs is clamped.
  for (int fold = 0; m_fT > 1.0f || m_fT < 0.0f; ++fold) {
    if (fold == JACOBS_LADDER_MAX_FOLDS) {
      m_fT = m_fT > 1.0f ? 1.0f : 0.0f;
      break;
    }
    if (m_fT > 1.0f) {
      if (i_nLoopStyle == EPSEEVALSPLINELOOPMODE_YOYO)
        m_fT = 1.0f - (m_fT - 1.0f), m_nTDir = -1;
      else if (i_nLoopStyle == EPSEEVALSPLINELOOPMODE_CLAMP)
        m_fT = 1.0f, m_boIsMoving = 0;
      else
        m_fT -= 1.0f;
    } else {
      if (i_nLoopStyle == EPSEEVALSPLINELOOPMODE_YOYO)
        m_fT = -m_fT, m_nTDir = 1;
      else if (i_nLoopStyle == EPSEEVALSPLINELOOPMODE_CLAMP)
        m_fT = 0.0f, m_boIsMoving = 0;
      else
        m_fT += 1.0f;
    }
  }
}

void CFxJacobsLadder::Update() {
  if (m_nNumTransforms <= 0) return;
  const CECJacobsLadderEffect* t = LadderTuning();
  // No climb without a positive time for it (it would divide by nothing).
  if (t && !t->codedUpdate && t->time > 0.0f) Climb(CFSystem::deltaTSeconds / t->time, t->loopStyle);
  if (!nextTransform) return;
  const int n = m_nNumTransforms - 1;
  const float x = m_fT * (float)n;
  int i = (int)x;
  i = i < 0 ? 0 : i > n ? n : i;
  if (i == n) {
    for (int c = 0; c < 4; ++c) {
      nextTransform->position[c] = m_apSet1[i]->position[c];
      m_xEndTransform.position[c] = m_apSet2[i]->position[c];
    }
  } else {
    const float f = i == 0 ? x : (m_fT - (float)i / (float)n) * (float)n;
    for (int c = 0; c < 3; ++c) {
      nextTransform->position[c] = m_apSet1[i]->position[c] * (1.0f - f) + m_apSet1[i + 1]->position[c] * f;
      m_xEndTransform.position[c] = m_apSet2[i]->position[c] * (1.0f - f) + m_apSet2[i + 1]->position[c] * f;
    }
  }
  nextTransform->flags.dirtyTransform = 1;
  m_xEndTransform.flags.dirtyTransform = 1;
  UpdateArc(0);
}

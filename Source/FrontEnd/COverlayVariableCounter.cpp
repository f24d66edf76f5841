// The counter widget (see the header).
#include "COverlayVariableCounter.h"

#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableCounterOverlay.h"

namespace {
// On the last fixup pass SetUpCounter replicates a template picture into a row, ValueChanged
// relights the row when the variable moves, and Update animates it by style. The texture and
// wobble arrays run in parallel, indexed by copy, and m_nNumItems bounds the loops over them.
// m_boSetup holds ValueChanged back until the row exists, because the base class can report a
// change before that.
const float kBobHeight = 3.0f;
// Multiplied by the bob height, this lets a copy move at most 3.6 units from its resting place.
const float kWobbleAmountMax = 1.2f;
const float kBubbleTimeMin = 0.5f;
const float kBubbleTimeSpan = 0.5f;
// The position properties' flag that the copies must not carry over from the template.
const char kPositionFlagCleared = 0x02;

void SetHalf(CFWorldNodeTextureOverlay* t, bool lit) {
  if (lit)
    t->SetUVs(0.5f, 0.0f, 1.0f, 1.0f);
  else
    t->SetUVs(0.0f, 0.0f, 0.5f, 1.0f);
}

/// timeRunningSeconds reduced into -2 pi..2 pi by whole turns.
float ReducedRunningTime() {
  const float t = CFSystem::timeRunningSeconds;
  // Whole turns are removed to keep the sine approximation's argument small as the clock grows. At
  // 20 seconds three turns go, leaving about 1.15.
  return t - (float)(int)(t / BM_TWOPI) * BM_TWOPI;
}
}  // namespace

void COverlayVariableCounter::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableTexture::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  m_pxEntityClass = dynamic_cast<CECVariableCounterOverlay*>(entityClass);
  if (m_pxEntityClass) {
    m_fScaleMinX = m_pxEntityClass->minXScale;
    m_fScaleMaxX = m_pxEntityClass->maxXScale;
    m_fScaleMinY = m_pxEntityClass->minYScale;
    m_fScaleMaxY = m_pxEntityClass->maxYScale;
    m_boUseTexturePage = m_pxEntityClass->useTexturePage;
  }
  SetUpCounter();
}

float COverlayVariableCounter::RestingY(int i) const {
  if (!m_pxEntityClass || m_pxEntityClass->counterType != EPSEOVERLAY_COUNTER_MODE_ALTERNATIVE) return 0.0f;
  return (i & 1) ? m_pxEntityClass->verticalDisplacement : -m_pxEntityClass->verticalDisplacement;
}

void COverlayVariableCounter::SetUpCounter() {
  CFWorldNodeTextureOverlay* templ =
      m_pxEntityClass ? dynamic_cast<CFWorldNodeTextureOverlay*>(m_pxEntityClass->overlay.Node()) : nullptr;
  // Leaving here keeps the item count at 0 and m_boSetup clear, so the loops in Update and
  // ValueChanged have nothing to touch.
  if (!templ) return;
  // The count comes from the world data's range and indexes fixed arrays: it is kept within them.
  const int wanted = (int)m_xVarPointer.m_uMax.m_float - (int)m_xVarPointer.m_uMin.m_float;
  // A range of 0 to 5 makes 5 copies, a reversed range makes none, and a range of 40 makes 32 and
  // prints the warning.
  m_nNumItems = wanted < 0 ? 0 : wanted > OVERLAY_COUNTER_MAX_ITEMS ? OVERLAY_COUNTER_MAX_ITEMS : wanted;
  if (m_nNumItems != wanted)
    bkPrintf("COverlayVariableCounter::SetUpCounter: *** WARNING the range of %08X asks for %d copies; %d made\n", crc,
             wanted, m_nNumItems);
  // Each copy starts lit from the live value: the base reported its first change before the copies
  // existed, and the next may be long in coming.
  const int value = (int)m_xVarPointer.ReturnVarAsFloat();
  const int shown = m_pxEntityInfo && m_pxEntityInfo->startOnScreen;
  int made = 0;
  for (int i = 0; i < m_nNumItems; ++i) {
    CFWorldNodeTextureOverlay* copy = dynamic_cast<CFWorldNodeTextureOverlay*>(
        templ->ReplicateNode(this, sector, EFWORLDNODEATTACH_CHILD, "CopyOf%s", 0, 0));
    // Stopping at the first failure leaves no gaps in the array. The count is cut to what was
    // made, so later loops meet no null entry.
    if (!copy) break;
    m_apxTextures[made++] = copy;
    // A value of 3 lights copies 0, 1 and 2.
    if (m_boUseTexturePage) SetHalf(copy, i < value);
    copy->properties[EFOVERLAYPROPERTY_POS_X].flags &= ~kPositionFlagCleared;
    copy->properties[EFOVERLAYPROPERTY_POS_Y].flags &= ~kPositionFlagCleared;
    // With a texture page, unlit copies stay visible and show the unlit half; without one, an
    // unlit copy is hidden.
    copy->ShowNode(shown && (m_boUseTexturePage || i < value));
    // A random strength for each copy keeps the row from bobbing as one rigid piece.
    m_afWobbleAmount[i] = bmVanillaRandf() * kWobbleAmountMax;
  }
  m_nNumItems = made;
  const float step = templ->size[0] + m_pxEntityClass->gapBetweenItems;
  // The halving is in whole numbers. With a step of 20, five copies run from -40 to 40, while four
  // run from -40 to 20.
  float x = -(float)(m_nNumItems / 2) * step;
  for (int i = 0; i < m_nNumItems; ++i) {
    CFWorldNodeTextureOverlay* copy = m_apxTextures[i];
    copy->AlterToPositionX(x, 0.0f, EFCHANGETYPE_NONE, 0);
    x += step;
    copy->AlterToPositionY(RestingY(i), 0.0f, EFCHANGETYPE_NONE, 0);
    copy->dirtyMatrix = 2;
  }
  m_boSetup = 1;
}

void COverlayVariableCounter::ValueChanged() {
  if (!m_boSetup) return;
  // The live value: the displayed one may still be homing towards it.
  const int v = (int)m_xVarPointer.ReturnVarAsFloat();
  for (int i = 0; i < m_nNumItems; ++i) {
    const bool lit = i < v;
    if (m_boUseTexturePage)
      SetHalf(m_apxTextures[i], lit);
    else
      m_apxTextures[i]->ShowNode(lit);
  }
}

void COverlayVariableCounter::Update() {
  const float wobble = kBobHeight * bmVanillaSinApprox(ReducedRunningTime());
  COverlayVariableTexture::Update();
  if (!m_pxEntityClass) return;
  const int style = m_pxEntityClass->style;
  if (style == EPSEOVERLAY_COUNTER_STYLE_BOB || style == EPSEOVERLAY_COUNTER_STYLE_BUBBLES) {
    for (int i = 0; i < m_nNumItems; ++i) {
      CFWorldNodeTextureOverlay* copy = m_apxTextures[i];
      // Besides skipping still pictures, the frame count test keeps the modulo from dividing by
      // zero.
      if (copy->textureResource && copy->textureResource->noofFrames > 1)
        copy->textureFixedFrame = bmVanillaRand() % copy->textureResource->noofFrames;
      if (style == EPSEOVERLAY_COUNTER_STYLE_BUBBLES) {
        // Zero means the last swell is over. A new random scale is then chosen, with a duration
        // from 0.5 to 1 second that drives both the tween and this countdown, so one swell follows
        // another.
        if (m_afWobbleTime[i] == 0.0f) {
          const float sx = bmVanillaRandf() * (m_fScaleMaxX - m_fScaleMinX) + m_fScaleMinX;
          const float sy = bmVanillaRandf() * (m_fScaleMaxY - m_fScaleMinY) + m_fScaleMinY;
          const float duration = bmVanillaRandf() * kBubbleTimeSpan + kBubbleTimeMin;
          m_afWobbleTime[i] = duration;
          copy->AlterToScale(sx, sy, duration, EFCHANGETYPE_EASEIN, 0);
        } else {
          m_afWobbleTime[i] -= CFSystem::deltaTSeconds;
          // The countdown must land on exactly 0, since the test above compares for equality; a
          // value left negative would stop new swells.
          if (m_afWobbleTime[i] < 0.0f) m_afWobbleTime[i] = 0.0f;
        }
      }
      // The bob is added to the resting place, so alternating rows keep their up and down pattern
      // while moving.
      m_afWobbleOffset[i] = wobble * m_afWobbleAmount[i] + RestingY(i);
      copy->AlterToPositionY(m_afWobbleOffset[i], 0.0f, EFCHANGETYPE_NONE, 0);
    }
  } else if (style == EPSEOVERLAY_COUNTER_STYLE_ANIMATED) {
    // The copies are given the same clock, which keeps their animations in step.
    for (int i = 0; i < m_nNumItems; ++i)
      if (CFTextureResource* tex = m_apxTextures[i]->textureResource) tex->SetFrameByTime(CFSystem::timeRunningSeconds);
  }
}

// The floating text (see the header).
#include "COverlayFloatingText.h"

#include "qexp_FloatingTextOverlay.h"
#include "bDisplay/view.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"

namespace {
// The time, scale and motion of a text without its entity class: the class's defaults.
const _TFEFloatingTextOverlayPSD kDefaults = {2.0f, 2.5f, 0.0f, 50.0f};

// A property of 1.0 becomes 127 and 2.0 becomes 254. The limits are needed because converting a
// float outside the byte's range is undefined.
unsigned char PropertyByte(const _TFProperty& p) {
  const float v = p.value * 127.0f;
  return v <= 0.0f ? 0 : v >= 255.0f ? 255 : (unsigned char)v;
}
}  // namespace

COverlayFloatingText::COverlayFloatingText() : m_fVisibleTimer(0.0f), m_unParentCRC(0) {
  pollFlags.allFlags |= FWORLDPOLLFLAG_UPDATE;
}

// Never null, so callers read the values without a test.
const _TFEFloatingTextOverlayPSD* COverlayFloatingText::Settings() const {
  const CECFloatingTextOverlay* e = dynamic_cast<const CECFloatingTextOverlay*>(entityClass);
  if (e) return &e->floatingTextOverlayPSD;
  return &kDefaults;
}

float COverlayFloatingText::TimeToDisplay() const { return Settings()->timeToDisplay; }

void COverlayFloatingText::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNode::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fLastFixupPassNumber) return;
  // The colour channels are kept at half value, 200 becoming 100, but alpha is kept whole.
  // StartFloating begins every fade from this copy, so an earlier fade does not carry over.
  m_xOriginalColour.r = colour.r >> 1;
  m_xOriginalColour.g = colour.g >> 1;
  m_xOriginalColour.b = colour.b >> 1;
  m_xOriginalColour.a = colour.a;
}

void COverlayFloatingText::SetOverlayString(unsigned short* i_wszString, unsigned int unParentCRC) {
  // Text and owner change together: a null string leaves the old parent CRC in place too.
  if (!i_wszString) return;
  SetString(i_wszString);
  m_unParentCRC = unParentCRC;
}

void COverlayFloatingText::StartFloating(float (*i_pvStartPos)[3], float (*i_pvOffset)[3], float i_fTime) {
  m_fVisibleTimer = i_fTime;
  ShowNode(1);
  // Update clears this flag when the time runs out, so a reused text has to be enabled again.
  nodeFlags.enabled = 1;
  // The start is three floats; the fourth is the point's w.
  for (int i = 0; i < 3; ++i) m_vFloatPosition[i] = (*i_pvStartPos)[i] + (i_pvOffset ? (*i_pvOffset)[i] : 0.0f);
  m_vFloatPosition[3] = 1.0f;
  const float scale = Settings()->scale;
  AlterScale(1.0f, 1.0f, scale, scale, i_fTime, 0.0f, 0, 0, 0);
  const TFColour& c = m_xOriginalColour;
  AlterColour(c.r, c.g, c.b, c.a, c.r, c.g, c.b, 0, i_fTime, 0.0f, EFCHANGETYPE_LINEAR, 0);
}

void COverlayFloatingText::Update() {
  CFWorldNode::Update();
  m_fVisibleTimer -= CFSystem::deltaTSeconds;
  // Returning here matters: the code below would show the expired text again.
  if (m_fVisibleTimer <= 0.0f) {
    m_fVisibleTimer = 0.0f;
    ShowNode(0);
    nodeFlags.enabled = 0;
    return;
  }
  float screen[4];
  int andCode = 0, orCode = 0;
  bdProjectClipVertices(screen, m_vFloatPosition, 1, &andCode, &orCode);
  // No outcode bits means the point is inside the view. Otherwise the text is only hidden, not
  // disabled, so timer and drift go on and it can reappear.
  if (orCode == 0) {
    ShowNode(1);
    AlterPosition(screen[0], screen[1], screen[0], screen[1], 0.0f, 0.0f, EFCHANGETYPE_NONE, 0, 0);
  } else {
    ShowNode(0);
  }
  const _TFEFloatingTextOverlayPSD* e = Settings();
  // The drift is applied in world space after projecting, so the first update draws the exact
  // start point. At 50 per second, a frame of 0.02 s moves it by 1.
  m_vFloatPosition[0] += e->xMotionPerSecond * CFSystem::deltaTSeconds;
  m_vFloatPosition[1] += e->yMotionPerSecond * CFSystem::deltaTSeconds;
}

void COverlayFloatingText::HideText(float i_fTime) {
  // A text outside the view is hidden but still enabled, so it passes this test and its time is
  // shortened as well.
  if (!nodeFlags.visible && !nodeFlags.enabled) return;
  if (m_fVisibleTimer > i_fTime) m_fVisibleTimer = i_fTime;
  // The fade starts from the present colour and alpha, so a half-faded text does not jump back to
  // full strength.
  const unsigned char r = PropertyByte(properties[EFOVERLAYPROPERTY_R]);
  const unsigned char g = PropertyByte(properties[EFOVERLAYPROPERTY_G]);
  const unsigned char b = PropertyByte(properties[EFOVERLAYPROPERTY_B]);
  const unsigned char a = PropertyByte(properties[EFOVERLAYPROPERTY_A]);
  AlterColour(r, g, b, a, r, g, b, 0, m_fVisibleTimer, 0.0f, EFCHANGETYPE_LINEAR, 0);
}

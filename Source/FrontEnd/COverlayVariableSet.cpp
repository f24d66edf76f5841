// The variable overlay set (see the header).
#include "COverlayVariableSet.h"

#include <math.h>
#include <string.h>

#include "COverlayManager.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CHomerAngleInertia.h"
#include "Game/CSFXManager.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableOverlaySet.h"

namespace {

// The displayed value never moves faster than this per sixtieth.
const float kDisplayValueMaxSpeed = 100000.0f;
const float kFullAlpha = 127.0f;
const float kPi = 3.14159265358979f;
const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// The highest bit number a 32-bit word has.
const int kHighestBitCheck = 31;

CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

}  // namespace

void OverlayPlaySound(unsigned int soundCRC) {
  if (!soundCRC) return;
  if (CSFXManager* sounds = LevelSounds()) sounds->PlaySound(soundCRC, 255, nullptr, 0, kSoundMinRange, kSoundMaxRange);
}

// The neutral factor and value here are placeholders until the last fix-up pass, which starts the
// homer again with the entity's inertia and the variable's current value.
COverlayVariableSet::COverlayVariableSet()
    : m_pxEntityInfo(nullptr),
      m_pxOverlayManager(nullptr),
      m_pxHighlight(nullptr),
      m_pxInfoString(nullptr),
      m_fHighlightTimer(0.0f),
      m_fHighlightAlphaTimer(0.0f),
      m_fHighlightAlpha(0.0f),
      m_boHighlightActive(0),
      m_boHighlightDisabled(0),
      m_boDisplayValueCRC(0),
      m_boForceHide(0) {
  m_xDisplayValue.Init(0.0f, 0.0f, 1.0f, kDisplayValueMaxSpeed);
}

COverlayVariableSet::~COverlayVariableSet() {
  // A set destroyed without its shutdown passes leaves no record behind.
  if (m_pxOverlayManager) m_pxOverlayManager->UnRegisterOverlay(this);
}

COverlayManager* COverlayVariableSet::ResidentOverlayManager() {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident ? resident->m_pxOverlayManager : nullptr;
}

bool COverlayVariableSet::HoldsRawWord() const {
  return m_xVarPointer.m_eVariableType == EVARIABLETYPE_BITFIELD || m_boDisplayValueCRC;
}

// The bits are copied, not converted: a float keeps 24 significant bits, so the word 16777217
// would come back from a conversion as 16777216.
unsigned int COverlayVariableSet::DisplayWord() const {
  unsigned int word;
  memcpy(&word, &m_xDisplayValue.m_value, sizeof word);
  return word;
}

void COverlayVariableSet::SetDisplayWord(unsigned int word) { memcpy(&m_xDisplayValue.m_value, &word, sizeof word); }

// Value and aim are set together so that no homing is left to do. For a raw word only the value
// field is written, as its bits are no number to aim at.
void COverlayVariableSet::SnapToVariable() {
  if (m_xVarPointer.m_eVariableType == EVARIABLETYPE_BITFIELD) {
    SetDisplayWord(m_xVarPointer.m_uVarPtr.m_pBitfield ? *m_xVarPointer.m_uVarPtr.m_pBitfield : 0u);
  } else if (m_boDisplayValueCRC) {
    SetDisplayWord(m_xVarPointer.ReturnVarAsCRC());
  } else {
    const float v = m_xVarPointer.ReturnVarAsFloat();
    m_xDisplayValue.m_value = m_xDisplayValue.m_valueAim = v;
  }
}

// CHomerInertia and CHomerAngleInertia must keep the same field layout, since the angle homer
// works on a byte copy of the display value and is copied back. Callers must keep raw words out of
// here, because homing would do arithmetic on their bits.
void COverlayVariableSet::HomeDisplayValue(float i_fDeltaT) {
  if (m_pxEntityInfo && m_pxEntityInfo->angularInertia) {
    CHomerAngleInertia angle;
    memcpy(&angle, &m_xDisplayValue, sizeof angle);
    angle.Update(i_fDeltaT);
    memcpy(&m_xDisplayValue, &angle, sizeof angle);
  } else {
    m_xDisplayValue.Update(i_fDeltaT);
  }
}

// Pass 1 registers the set and resolves its nodes; the last pass binds the variable and draws for
// the first time. Subclasses must have the nodes they draw on before that last pass runs here,
// because it ends in the virtual ValueChanged.
void COverlayVariableSet::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CFWorldNodeOverlaySet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // This is set on each pass before anything else, as Variable() yields NONE while it is null.
  m_pxEntityInfo = dynamic_cast<CECVariableOverlaySet*>(entityClass);
  const CECVariableOverlaySet* e = m_pxEntityInfo;
  if (i_nFixupPass == 1) {
    if (COverlayManager* manager = ResidentOverlayManager()) manager->RegisterOverlay(this);
    if (e && e->hasHighlight) {
      m_pxHighlight = dynamic_cast<CFWorldNodeTextureOverlay*>(e->highlightTexture.Node());
      if (m_pxHighlight) m_pxHighlight->ShowNode(0);
      m_fHighlightAlphaTimer = 0.0f;
      m_fHighlightAlpha = kFullAlpha;
      m_boHighlightDisabled = 0;
      m_fHighlightTimer = 0.0f;
    }
    if (e) m_pxInfoString = dynamic_cast<CFWorldNodeStringOverlay*>(e->overlayString.Node());
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  if (e) {
    if (e->bitfieldSwitch && e->bitCheck > kHighestBitCheck)
      bkPrintf("COverlayVariableSet::PostLoadFixup: *** WARNING bitCheck %d of %08X is past bit 31; the switch "
               "reads as off\n",
               e->bitCheck, crc);
    // A number that is no game variable binds nothing (the manager has refused the set).
    m_xVarPointer.InitFromGameVar(Variable());
    // The snap needs the binding made just above, and the homer set-up below takes the snapped
    // value as its start and aim, so the widget does not slide up from 0 on load.
    SnapToVariable();
    if (!HoldsRawWord()) m_xDisplayValue.Init(m_xDisplayValue.m_value, m_xDisplayValue.m_value, e->inertia,
                                              kDisplayValueMaxSpeed);
    // An angular set has its homer state built by the angle class and then stored over the plain
    // one, ready for HomeDisplayValue to copy out again.
    if (!HoldsRawWord() && e->angularInertia) {
      CHomerAngleInertia angle;
      angle.Init(m_xDisplayValue.m_value, m_xDisplayValue.m_value, e->inertia, kDisplayValueMaxSpeed);
      memcpy(&m_xDisplayValue, &angle, sizeof angle);
    }
  }
  ValueChanged();
}

void COverlayVariableSet::PreShutdown(int i_nShutdownPass) {
  if (i_nShutdownPass == fFirstShutdownPassNumber && m_pxOverlayManager) m_pxOverlayManager->UnRegisterOverlay(this);
  CFWorldNodeOverlaySet::PreShutdown(i_nShutdownPass);
}

// Reads the variable, moves the displayed value, and only then handles redraw, highlight and the
// request to be shown, as all three depend on whether the value moved this frame.
void COverlayVariableSet::Update() {
  CFWorldNodeOverlaySet::Update();
  const CECVariableOverlaySet* e = m_pxEntityInfo;
  // With alwaysUpdateValue the widget redraws every frame, but the variable is not read here and
  // the highlight and show steps are skipped. The displayed value then changes through other calls
  // such as Refresh.
  if (e && e->alwaysUpdateValue) {
    ValueChanged();
    return;
  }
  int changed = 0;
  if (m_boDisplayValueCRC || m_xVarPointer.m_eVariableType == EVARIABLETYPE_BITFIELD) {
    const unsigned int word = m_boDisplayValueCRC ? m_xVarPointer.ReturnVarAsCRC()
                              : m_xVarPointer.m_uVarPtr.m_pBitfield ? *m_xVarPointer.m_uVarPtr.m_pBitfield
                                                                     : 0u;
    // Words are compared as integers, since some bit patterns read as a float are NaN and would
    // compare unequal even to themselves. A new word is taken over at once, without homing.
    if (word != DisplayWord()) {
      SetDisplayWord(word);
      changed = 1;
    }
  } else {
    const float old = m_xDisplayValue.m_value;
    m_xDisplayValue.m_valueAim = m_xVarPointer.ReturnVarAsFloat();
    HomeDisplayValue(CFSystem::deltaT60ths);
    // The test is on the displayed value, not the variable: one jump of the variable counts as a
    // change on each frame until the homing settles.
    changed = m_xDisplayValue.m_value != old;
  }
  if (changed) ValueChanged();
  // A highlight that runs out of time on this frame ends the update, so no show request is made
  // even if the value changed.
  if (m_pxHighlight && !UpdateHighlight(changed)) return;
  COverlayManager* manager = m_pxOverlayManager;
  if (changed && !m_boForceHide && manager && e) {
    const EPSEGameVariable variable = Variable();
    // An overlay under explicit control is left to whoever controls it; a value change must not
    // bring it on screen.
    if (!manager->IsOverlayVisible(variable) && !manager->DoesOverlayHaveExplicitControl(variable))
      manager->ShowOverlay(variable);
  }
}

// First decides whether the highlight condition holds, then drives the texture from it. The node's
// visible flag doubles as the memory of whether the highlight has already started.
bool COverlayVariableSet::UpdateHighlight(int valueChanged) {
  const CECVariableOverlaySet* e = m_pxEntityInfo;
  if (!e) return true;
  switch (e->highlightType) {
    case EPSEOVERLAY_HIGHLIGHT_MODE_PERCENTAGE: {
      const float lo = m_xVarPointer.m_uMin.m_float, hi = m_xVarPointer.m_uMax.m_float;
      const float width = fabsf(hi - lo);
      // A range of width 0 has no share to compare.
      const float r = width > 0.0f ? fabsf(DisplayValue() - lo) / width : 0.0f;
      // The percentage is a share of the range measured from its minimum. With range 0 to 200,
      // value 30 and percentage 20, r is 0.15 and p is 0.2, so the highlight is on with
      // withinPercentage and off without. At r equal to p it is off either way.
      const float p = e->percentage * 0.01f;
      m_boHighlightActive = width > 0.0f && (e->withinPercentage ? r < p : r > p);
      break;
    }
    case EPSEOVERLAY_HIGHLIGHT_MODE_WHEN_ACTIVE:
      m_boHighlightActive = IsActive();
      break;
    case EPSEOVERLAY_HIGHLIGHT_MODE_WHEN_VALUE_CHANGES:
      m_boHighlightActive = valueChanged;
      break;
    default:
      break;
  }
  CFWorldNodeTextureOverlay* h = m_pxHighlight;
  if (m_boHighlightActive && !m_boHighlightDisabled) {
    // A hidden node means the condition has just begun to hold, so the timers restart and the
    // sound is started once, not every frame.
    if (!h->nodeFlags.visible) {
      h->ShowNode(1);
      m_fHighlightAlphaTimer = 0.0f;
      m_fHighlightAlpha = kFullAlpha;
      m_fHighlightTimer = 0.0f;
      if (e->highlightSFX)
        if (CSFXManager* sounds = LevelSounds())
          sounds->PlayAdvancedSound(e->highlightSFX, 255, 0, nullptr, nullptr, 0, 0, 0, 0xFFFFFFFFu, 0.0f);
    }
    // A display time of 0 or less sets no limit, and the highlight stays for as long as its
    // condition holds.
    if (e->highlightDisplayTime > 0.0f) {
      m_fHighlightTimer += CFSystem::deltaTSeconds;
      if (m_fHighlightTimer > e->highlightDisplayTime) {
        // The node is made transparent but stays flagged visible. The branch below relies on that
        // flag to hide it and clear the disabled mark once the condition ends; hiding it here
        // would leave the highlight disabled.
        m_boHighlightDisabled = 1;
        h->AlterToAlpha(0, 0.0f, EFCHANGETYPE_NONE);
        return false;
      }
    }
    if (e->pulse && e->highlightFadeSpeed > 0.0f) {
      m_fHighlightAlphaTimer += CFSystem::deltaTSeconds;
      if (m_fHighlightAlphaTimer >= e->highlightFadeSpeed) m_fHighlightAlphaTimer -= e->highlightFadeSpeed;
      // Half a sine wave spans highlightFadeSpeed seconds, so alpha rises from 0 and falls back
      // once per period. With a period of 2 seconds, a timer of 1 gives a sine of about 1 and an
      // alpha near 127.
      const float s = bmVanillaSinApprox(kPi * m_fHighlightAlphaTimer / e->highlightFadeSpeed);
      m_fHighlightAlpha = s;
      h->AlterToAlpha((unsigned char)(s * kFullAlpha), 0.0f, EFCHANGETYPE_NONE);
    }
  } else if (!m_boHighlightActive && h->nodeFlags.visible) {
    h->ShowNode(0);
    m_boHighlightDisabled = 0;
    // Only a looping sound needs stopping; any other is left to play out.
    if (e->highlightSFX && e->loopingSFX)
      if (CSFXManager* sounds = LevelSounds()) sounds->StopSound(e->highlightSFX);
  }
  return true;
}

// Because the value snaps, a set that is being shown starts at the current value and does not home
// from a stale one. The change sound can play here too, through ValueChanged.
void COverlayVariableSet::Refresh() {
  m_xVarPointer.Reset();
  SnapToVariable();
  ValueChanged();
}

// Raw words are skipped, as easing a CRC or bitfield would produce unrelated bits. The aim is left
// as Update or a snap last set it.
void COverlayVariableSet::UpdateDisplayValue(float i_fDeltaT) {
  if (!HoldsRawWord()) HomeDisplayValue(i_fDeltaT);
}

void COverlayVariableSet::ValueChanged() {
  if (m_pxEntityInfo) OverlayPlaySound(m_pxEntityInfo->onChangeSFX);
}

int COverlayVariableSet::IsActive() {
  return m_pxOverlayManager && m_pxEntityInfo && m_pxOverlayManager->IsOverlayVisible(Variable());
}

void COverlayVariableSet::VisibilityStateChanged(int i_boVisible) {
  if (i_boVisible) Refresh();
}

// Distances are absolute, so a reversed range works: with min 100 and max 0, a value of 75 gives
// 25 / 100 = 0.25. The output is left unwritten when the result is false.
bool COverlayVariableSet::RangeFraction(float value, float* o_fFraction) const {
  const float lo = m_xVarPointer.m_uMin.m_float, hi = m_xVarPointer.m_uMax.m_float;
  float num, den;
  if (m_pxEntityInfo && m_pxEntityInfo->angularInertia) {
    num = fabsf(bmVanillaFindShortestAngleSigned(lo, value));
    den = fabsf(bmVanillaFindShortestAngleSigned(lo, hi));
  } else {
    num = fabsf(value - lo);
    den = fabsf(hi - lo);
  }
  if (den == 0.0f) return false;
  *o_fFraction = num / den;
  return true;
}

int COverlayVariableSet::OnOffState() const {
  const CECVariableOverlaySet* e = m_pxEntityInfo;
  if (e && e->bitfieldSwitch) {
    // Past bit 31 there is no bit to test (warned at fix-up).
    if (e->bitCheck > kHighestBitCheck) return 0;
    // Bits count from the top: bitCheck 0 tests 0x80000000 and bitCheck 31 tests 1.
    return (DisplayWord() & (1u << (kHighestBitCheck - e->bitCheck))) != 0;
  }
  // Truncation is towards zero, so 0.9 is off while 1.0 and -1.5 are on.
  return (int)DisplayValue() != 0;
}

// The overlay manager (see the header).
#include "COverlayManager.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Game/CGameMode_WorldBase.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/bkString.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_VariableOverlaySet.h"

namespace {

// Scales visibleAlpha for AlterToAlpha: 1.0 gives 127, and 0.5 gives 63 after the cast truncates.
const float kFullAlpha = 127.0f;
// The aspect every overlay is laid out for.
const float kLayoutAspect = 4.0f / 3.0f;

// An unchecked cast: it relies on the list holding nothing but COverlayData, which is what
// RegisterOverlay adds.
COverlayData* Record(Util_CListEntry* entry) { return static_cast<COverlayData*>(entry); }

/// The record's set and entity class, or false when either is missing.
bool SetAndClass(const COverlayData* record, COverlayVariableSet** o_set, const CECVariableOverlaySet** o_class) {
  // On false the outputs are left unset, so callers must test the result before reading them.
  if (!record || !record->pxOverlayData || !record->pxOverlayData->m_pxEntityInfo) return false;
  *o_set = record->pxOverlayData;
  *o_class = record->pxOverlayData->m_pxEntityInfo;
  return true;
}

/// Calls f(record, class) for each record with a set and an entity class, in registration order.
template <class F>
void EachRecord(Util_CList& list, F f) {
  // The list is circular through its head, so reaching the head ends the walk as well as null
  // does. The next link is read after f returns, so f, and any state callback it triggers, must
  // not unregister the current record.
  Util_CListEntry* head = &list.m_head;
  for (Util_CListEntry* e = list.GetFirst(); e && e != head; e = e->m_next) {
    COverlayVariableSet* set;
    const CECVariableOverlaySet* c;
    if (SetAndClass(Record(e), &set, &c)) f(Record(e), c);
  }
}

void Callback(const COverlayData* record, EOverlayState state) {
  if (record->fnStateChangedCallback) record->fnStateChangedCallback(state, record->pxContext);
}

/// Starts a tween of the root overlay and marks the root busy at once, so that the completion test of
/// this frame's post-update does not take a tween started after the overlays' update for a finished one.
void MarkBusy(CFWorldNodeOverlay* root, int property, float duration) {
  // One bit per overlay property. PostUpdate takes a tween as finished only when no bit is left,
  // and a zero duration sets none because there is nothing to wait for.
  if (duration > 0.0f) root->activeTasks |= 1u << property;
}

bool SubtitlesOn() {
  // With no options object, subtitles count as off.
  const CGameOptions* options = g_globalData.m_pxGameOptions;
  return options && options->m_xCurrentOptions.m_uOptionsFlags.m_boSubtitles;
}

}  // namespace

COverlayManager::COverlayManager()
    : m_unRegisteredOverlays(0),
      // No aspect has been set: the first SetAspectRatio call always rescales.
      m_nVerticalAspect(0),
      m_nHorizontalAspect(0),
      m_fAspectRatio(0.0f),
      m_nHudOnScreen_RefCount(0) {
  memset(m_aboOffScreenHudStates, 0, sizeof m_aboOffScreenHudStates);
  memset(m_xHudObjectives, 0, sizeof m_xHudObjectives);
}

COverlayManager::~COverlayManager() {
  // Sets that outlive the manager forget it.
  for (Util_CListEntry* e = m_axActiveOverlays.GetFirst(); e && e != &m_axActiveOverlays.m_head; e = e->m_next)
    if (Record(e)->pxOverlayData) Record(e)->pxOverlayData->m_pxOverlayManager = nullptr;
  m_axActiveOverlays.Clear(1);
}

// --- Registration ------------------------------------------------------------------------------------

void COverlayManager::RegisterOverlay(COverlayVariableSet* set) {
  if (!set) return;
  const CECVariableOverlaySet* e = set->m_pxEntityInfo;
  if (!e) {
    bkPrintf("COverlayManager::RegisterOverlay: *** WARNING overlay set %08X has no variable overlay class; not "
             "registered\n",
             set->crc);
    return;
  }
  // The variable type later indexes m_aboOffScreenHudStates without another check, so this test is
  // what keeps those accesses in bounds.
  if (e->variableType < 0 || e->variableType >= EPSEGAME_VARIABLE_NOOF_ENTRIES) {
    bkPrintf("COverlayManager::RegisterOverlay: *** WARNING overlay set %08X is bound to game variable %d, not one "
             "of 0..%d; not registered\n",
             set->crc, e->variableType, EPSEGAME_VARIABLE_NOOF_ENTRIES - 1);
    return;
  }
  // A second registration of the same set changes nothing, which keeps one record per set and the
  // count right.
  if (FindOverlay(set)) return;
  COverlayData* record = new ("File", 0, 0x2001) COverlayData();
  if (!record) return;
  set->m_pxOverlayManager = this;
  const EOverlayState state = e->startOnScreen ? EOVERLAYSTATE_ONSCREEN : EOVERLAYSTATE_OFFSCREEN;
  record->pxOverlayData = set;
  // Stored directly as well as through SetState below, because during a complete hide the gate
  // there can turn the call down.
  record->eOverlayState = state;
  // The home position has to be taken before the set is moved off screen further down;
  // SlideGeometry later uses it as the end point of every slide on.
  if ((e->appearMethod == EPSEAPPEAR_METHOD_FADE || e->appearMethod == EPSEAPPEAR_METHOD_SLIDE) && set->transform) {
    memcpy(record->vOriginalPosition, set->transform->position, sizeof record->vOriginalPosition);
  } else {
    record->vOriginalPosition[0] = record->vOriginalPosition[1] = record->vOriginalPosition[2] = 0.0f;
    record->vOriginalPosition[3] = 1.0f;
  }
  // A set that slides on is seen by its position alone: one that starts off screen waits at its
  // off-screen place at its visible alpha (at alpha 0 no slide would ever show it).
  const bool slidesOn = !e->startOnScreen && e->appearMethod == EPSEAPPEAR_METHOD_SLIDE &&
                        e->slideDirection >= EPSESLIDE_DIRECTION_LEFT && e->slideDirection <= EPSESLIDE_DIRECTION_DOWN;
  if (set->rootOverlay) {
    const bool seen = e->startOnScreen || slidesOn;
    set->rootOverlay->AlterToAlpha(seen ? (unsigned char)(e->visibleAlpha * kFullAlpha) : 0, 0.0f, EFCHANGETYPE_NONE);
    if (slidesOn) {
      float off, home, now;
      int axisY;
      SlideGeometry(record, &off, &home, &now, &axisY);
      if (axisY)
        set->rootOverlay->AlterToPositionY(off, 0.0f, EFCHANGETYPE_NONE, 0);
      else
        set->rootOverlay->AlterToPositionX(off, 0.0f, EFCHANGETYPE_NONE, 0);
    }
  }
  // Works before the record is in the list because SetState uses the record itself and does no
  // search. No callback is attached yet, so nobody is told of the starting state.
  SetState(record, state);
  m_axActiveOverlays.AddEntry(record, 1);
  ++m_unRegisteredOverlays;
}

void COverlayManager::UnRegisterOverlay(COverlayVariableSet* set) {
  // A null or unregistered set finds no record, so the call does nothing.
  COverlayData* record = FindOverlay(set);
  if (!record) return;
  m_axActiveOverlays.SubEntry(record);
  --m_unRegisteredOverlays;
  set->m_pxOverlayManager = nullptr;
  // HUD objectives hold plain pointers to sets, so they are cleared here or later lookups would
  // follow a pointer to a set that may be gone. The group's active flag is kept.
  for (THudObjective& o : m_xHudObjectives)
    if (o.pxOverlay == set) o.pxOverlay = nullptr;
  delete record;
}

COverlayData* COverlayManager::FindOverlay(const COverlayVariableSet* set) {
  if (!set) return nullptr;
  for (Util_CListEntry* e = m_axActiveOverlays.GetFirst(); e && e != &m_axActiveOverlays.m_head; e = e->m_next)
    if (Record(e)->pxOverlayData == set) return Record(e);
  return nullptr;
}

void COverlayManager::SetOverlayStateChangedCallback(COverlayVariableSet* set, TOverlayStateChangedCallback callback,
                                                     void* context) {
  // Replaces any earlier callback and does not report the current state; the first call comes with
  // the next state change. An unregistered set is ignored.
  if (COverlayData* record = FindOverlay(set)) {
    record->fnStateChangedCallback = callback;
    record->pxContext = context;
  }
}

// --- Lookup ------------------------------------------------------------------------------------------

COverlayData* COverlayManager::FindOverlayByGameType(EPSEGameVariable type, EOverlayFindReason reason,
                                                     COverlayData* start) {
  Util_CListEntry* head = &m_axActiveOverlays.m_head;
  // The search begins after start, not at it, so passing the last result back in walks through all
  // matches once.
  Util_CListEntry* e = start ? start->m_next : m_axActiveOverlays.GetFirst();
  for (; e && e != head; e = e->m_next) {
    COverlayVariableSet* set;
    const CECVariableOverlaySet* c;
    if (!SetAndClass(Record(e), &set, &c) || c->variableType != (int)type) continue;
    // A set on its way off counts as hidden. A show request therefore finds it half-way out and
    // can turn it round.
    const bool visible = IsVisibleState(Record(e)->eOverlayState);
    switch (reason) {
      case EOVERLAYFINDREASON_DEFAULT:
        return Record(e);
      case EOVERLAYFINDREASON_SHOW:
        if (!visible) return Record(e);
        break;
      case EOVERLAYFINDREASON_HIDE:
        if (visible) return Record(e);
        break;
      default:
        return nullptr;
    }
  }
  return nullptr;
}

int COverlayManager::IsOverlayVisible(EPSEGameVariable type) {
  // Judges by the first registered set of the variable, even if a later one has a different state.
  const COverlayData* record = FindOverlayByGameType(type, EOVERLAYFINDREASON_DEFAULT);
  return record && IsVisibleState(record->eOverlayState);
}

int COverlayManager::DoesOverlayHaveExplicitControl(EPSEGameVariable type) {
  const COverlayData* record = FindOverlayByGameType(type, EOVERLAYFINDREASON_DEFAULT);
  return record && record->pxOverlayData->m_pxEntityInfo->explictControlOnly;
}

THudObjective* COverlayManager::FindHudObjective(EPSEGameVariable type) {
  // If several groups hold sets of the same variable, the lowest group wins. Groups without an
  // overlay are passed over.
  for (THudObjective& o : m_xHudObjectives)
    if (o.pxOverlay && o.pxOverlay->Variable() == type) return &o;
  return nullptr;
}

// --- Show and hide -----------------------------------------------------------------------------------

EOverlayState COverlayManager::AppearState(const COverlayVariableSet* set, bool show) {
  // The caller must have a set with an entity class. NOOF tells it to leave the record's state
  // alone.
  switch (set->m_pxEntityInfo->appearMethod) {
    case EPSEAPPEAR_METHOD_FADE:
      return show ? EOVERLAYSTATE_FADINGON : EOVERLAYSTATE_FADINGOFF;
    case EPSEAPPEAR_METHOD_SLIDE:
      return show ? EOVERLAYSTATE_MOVINGON : EOVERLAYSTATE_MOVINGOFF;
    default:
      return EOVERLAYSTATE_NOOF;
  }
}

void COverlayManager::ShowRecord(COverlayData* record) {
  COverlayVariableSet* set = record->pxOverlayData;
  // The set is told of the change even when its appear method is neither fade nor slide, in which
  // case the record's state stays as it was.
  set->VisibilityStateChanged(1);
  set->m_boForceHide = 0;
  const EOverlayState state = AppearState(set, true);
  if (state != EOVERLAYSTATE_NOOF) SetState(record, state);
}

void COverlayManager::HideRecord(COverlayData* record, int instant) {
  COverlayVariableSet* set = record->pxOverlayData;
  set->VisibilityStateChanged(0);
  // The explicit hide raises this flag and ShowRecord clears it; the automatic path in
  // ShowOrHideAutomatically leaves it untouched.
  set->m_boForceHide = 1;
  const EOverlayState state = AppearState(set, false);
  if (state == EOVERLAYSTATE_NOOF) return;
  if (instant)
    SetStateInstant(record, state);
  else
    SetState(record, state);
}

void COverlayManager::ShowOverlay(EPSEGameVariable type) {
  // Two things can veto an automatic show: subtitles being switched off, for the subtitle variable
  // alone, and a HUD objective for this variable that is not active. A variable with no objective
  // passes the second test.
  if (type == EPSEGAME_VARIABLE_SUBTITLE_STRING && !SubtitlesOn()) return;
  if (const THudObjective* objective = FindHudObjective(type))
    if (!objective->boActive) return;
  ShowOrHideAutomatically(type, true);
}

void COverlayManager::HideOverlay(EPSEGameVariable type) { ShowOrHideAutomatically(type, false); }

void COverlayManager::ShowOrHideAutomatically(EPSEGameVariable type, bool show) {
  const EOverlayFindReason reason = show ? EOVERLAYFINDREASON_SHOW : EOVERLAYFINDREASON_HIDE;
  // Each search resumes after r rather than from the front. Locked sets, and sets that neither
  // fade nor slide, keep their state and would be found again for ever if the search restarted.
  for (COverlayData* r = FindOverlayByGameType(type, reason); r; r = FindOverlayByGameType(type, reason, r)) {
    COverlayVariableSet* set = r->pxOverlayData;
    if (set->m_pxEntityInfo->lockControl) continue;
    set->VisibilityStateChanged(show);
    const EOverlayState state = AppearState(set, show);
    if (state != EOVERLAYSTATE_NOOF) SetState(r, state);
  }
}

void COverlayManager::ShowOverlayByType(EPSEGameVariable type) {
  const bool all = (int)type >= EPSEGAME_VARIABLE_NOOF_ENTRIES;
  // The objective veto applies only while a level is current.
  if (g_globalData.m_pxCurrentLevel)
    if (const THudObjective* objective = FindHudObjective(type))
      if (!objective->boActive) return;
  EachRecord(m_axActiveOverlays, [&](COverlayData* r, const CECVariableOverlaySet* c) {
    // While the HUD is completely hidden, sets already in a visible state are let through too.
    // Their request then reaches the gate in SetState, which notes it for RestoreHud.
    const bool eligible = !IsVisibleState(r->eOverlayState) || m_nHudOnScreen_RefCount != 0;
    if (eligible && (all || c->variableType == (int)type) && !c->lockControl) ShowRecord(r);
  });
}

void COverlayManager::HideOverlayByType(EPSEGameVariable type, int instant) {
  const bool all = (int)type >= EPSEGAME_VARIABLE_NOOF_ENTRIES;
  EachRecord(m_axActiveOverlays, [&](COverlayData* r, const CECVariableOverlaySet* c) {
    // The same exception as for showing: hiding a set that is already off during a complete hide
    // still writes 0 in the backup table, so RestoreHud leaves it off.
    const bool eligible = IsVisibleState(r->eOverlayState) || m_nHudOnScreen_RefCount != 0;
    if (eligible && (all || c->variableType == (int)type) && !c->lockControl) HideRecord(r, instant);
  });
}

void COverlayManager::ShowAllNonExclusiveOverlays() {
  EachRecord(m_axActiveOverlays, [&](COverlayData* r, const CECVariableOverlaySet* c) {
    // Sets flagged ignoreCompleteHide are left out, as they also keep their own state through a
    // complete hide.
    if (!IsVisibleState(r->eOverlayState) && !c->lockControl && !c->ignoreCompleteHide) ShowRecord(r);
  });
}

void COverlayManager::HideAllNonExclusiveOverlay(int instant) {
  EachRecord(m_axActiveOverlays, [&](COverlayData* r, const CECVariableOverlaySet* c) {
    if (IsVisibleState(r->eOverlayState) && !c->lockControl && !c->ignoreCompleteHide) HideRecord(r, instant);
  });
}

void COverlayManager::HideHudComplete(int instant) {
  // Only the outermost hide saves and hides. The backup must come first, or it would record
  // everything as hidden, and the count must rise last, because once it is above 0 the gate
  // refuses the very state changes that do the hiding. With two nested hides the count is 2, and
  // the HUD returns on the second RestoreHud.
  if (m_nHudOnScreen_RefCount == 0) {
    BackupVisibleHudItems();
    HideAllNonExclusiveOverlay(instant);
  }
  ++m_nHudOnScreen_RefCount;
}

void COverlayManager::BackupVisibleHudItems() {
  // Clearing first means a variable with no unlocked set reads as hidden.
  memset(m_aboOffScreenHudStates, 0, sizeof m_aboOffScreenHudStates);
  // Registration keeps every record's variable within the table.
  EachRecord(m_axActiveOverlays, [&](COverlayData* r, const CECVariableOverlaySet* c) {
    // The table has one entry per variable, so when several unlocked sets share one, the last
    // registered decides.
    if (!c->lockControl) m_aboOffScreenHudStates[c->variableType] = IsVisibleState(r->eOverlayState);
  });
}

void COverlayManager::RestoreHud(int instant) {
  // The count never drops below 0. It has to reach 0 before the loop below, since the gate would
  // otherwise block the shows and hides.
  if (m_nHudOnScreen_RefCount > 0) --m_nHudOnScreen_RefCount;
  if (m_nHudOnScreen_RefCount != 0) return;
  for (int v = 0; v < EPSEGAME_VARIABLE_NOOF_ENTRIES; ++v) {
    const COverlayData* first = FindOverlayByGameType((EPSEGameVariable)v, EOVERLAYFINDREASON_DEFAULT);
    // The first registered set of a variable speaks for all of them here.
    if (!first || first->pxOverlayData->m_pxEntityInfo->ignoreCompleteHide) continue;
    // The entry may have changed since the backup: the gate overwrites it with each show or hide
    // asked for in the meantime, so the HUD comes back as last requested and not simply as it was.
    if (m_aboOffScreenHudStates[v])
      ShowOverlayByType((EPSEGameVariable)v);
    else
      HideOverlayByType((EPSEGameVariable)v, instant);
  }
}

// --- States ------------------------------------------------------------------------------------------

bool COverlayManager::PassesCompleteHideGate(COverlayData* record, EOverlayState state) {
  COverlayVariableSet* set;
  const CECVariableOverlaySet* c;
  // Passing this test is also what lets SetState and SetStateInstant use the set and its class
  // without checks of their own.
  if (!SetAndClass(record, &set, &c)) return false;
  if (m_nHudOnScreen_RefCount <= 0) return true;
  // Only the four moving and fading states count as requests. ONSCREEN and OFFSCREEN merely report
  // that a transition has ended, so they leave the table alone.
  if (state == EOVERLAYSTATE_MOVINGON || state == EOVERLAYSTATE_FADINGON)
    m_aboOffScreenHudStates[c->variableType] = 1;
  else if (state == EOVERLAYSTATE_MOVINGOFF || state == EOVERLAYSTATE_FADINGOFF)
    m_aboOffScreenHudStates[c->variableType] = 0;
  // While hidden, only sets flagged ignoreCompleteHide really change state.
  return c->ignoreCompleteHide != 0;
}

void COverlayManager::SlideGeometry(const COverlayData* record, float* o_fOff, float* o_fHome, float* o_fNow,
                                    int* o_boAxisY) const {
  const COverlayVariableSet* set = record->pxOverlayData;
  const CFWorldNodeOverlay* root = set->rootOverlay;
  // Coordinates are measured from the screen centre, with up positive. Half the screen plus the
  // full size of the root puts it past the edge: with W 640 and a root 100 wide, left gives -420
  // and right gives 420. The root must not be null; callers check that.
  const float W = feSystem ? (float)feSystem->xRes : 640.0f;
  const float H = feSystem ? (float)feSystem->yRes : 512.0f;
  const float w = root->size[0], h = root->size[1];
  const int dir = set->m_pxEntityInfo->slideDirection;
  *o_boAxisY = dir == EPSESLIDE_DIRECTION_UP || dir == EPSESLIDE_DIRECTION_DOWN;
  switch (dir) {
    case EPSESLIDE_DIRECTION_LEFT:
      *o_fOff = -(W * 0.5f + w);
      break;
    case EPSESLIDE_DIRECTION_RIGHT:
      *o_fOff = W * 0.5f + w;
      break;
    case EPSESLIDE_DIRECTION_UP:
      *o_fOff = H * 0.5f + h;
      break;
    // Taken for down. Callers check the direction's range first, so no other value should arrive
    // here.
    default:
      *o_fOff = -(H * 0.5f + h);
      break;
  }
  *o_fHome = record->vOriginalPosition[*o_boAxisY ? 1 : 0];
  *o_fNow = root->properties[*o_boAxisY ? EFOVERLAYPROPERTY_POS_Y : EFOVERLAYPROPERTY_POS_X].value;
}

void COverlayManager::SetState(COverlayData* record, EOverlayState state) {
  // A refused call leaves the record, the node and the callback untouched; at most the backup
  // table has changed.
  if (!PassesCompleteHideGate(record, state)) return;
  record->eOverlayState = state;
  COverlayVariableSet* set = record->pxOverlayData;
  const CECVariableOverlaySet* c = set->m_pxEntityInfo;
  CFWorldNodeOverlay* root = set->rootOverlay;
  const bool slide = state == EOVERLAYSTATE_MOVINGON || state == EOVERLAYSTATE_MOVINGOFF;
  const bool fade = state == EOVERLAYSTATE_FADINGON || state == EOVERLAYSTATE_FADINGOFF;
  if (state == EOVERLAYSTATE_ONSCREEN) {
    // Restarts the countdown that PostUpdate runs. A time of 0 means the set is never hidden by
    // the timer.
    record->fOnScreenTimer = c->onScreenTime;
    Callback(record, state);
    return;
  }
  if (state == EOVERLAYSTATE_OFFSCREEN) {
    set->ShowNode(0);
    Callback(record, state);
    return;
  }
  // Without a root or a valid slide direction there is nothing to tween, so the node is just shown
  // and no callback is made.
  if (!root || (!slide && !fade) ||
      (slide && (c->slideDirection < EPSESLIDE_DIRECTION_LEFT || c->slideDirection > EPSESLIDE_DIRECTION_DOWN))) {
    set->ShowNode(1);
    return;
  }
  const bool on = state == EOVERLAYSTATE_MOVINGON || state == EOVERLAYSTATE_FADINGON;
  if (on) set->UpdateDisplayValue(1.0f);
  Callback(record, state);
  // The part of the appear time still to go, so that a reversal half-way takes half the time.
  float tOn = c->appearTime, tOff = c->appearTime;
  if (slide) {
    float off, home, now;
    int axisY;
    SlideGeometry(record, &off, &home, &now, &axisY);
    const float span = home - off;
    // The fraction of the way home already covered. With off -420, home -200 and now -365, p is 55
    // / 220 = 0.25; an appear time of 2 then gives 1.5 to finish sliding on or 0.5 to slide back
    // off. If off and home coincide, p is 1.0, which avoids dividing by zero.
    float p = span != 0.0f ? (now - off) / span : 1.0f;
    if (c->visibleAlpha != 0.0f) tOn = c->appearTime * (1.0f - p), tOff = c->appearTime * p;
    const float dest = on ? home : off;
    const float t = on ? tOn : tOff;
    const int property = axisY ? EFOVERLAYPROPERTY_POS_Y : EFOVERLAYPROPERTY_POS_X;
    const char style = on ? EFCHANGETYPE_EASEIN : EFCHANGETYPE_LINEAR;
    if (axisY)
      root->AlterToPositionY(dest, t, style, 0);
    else
      root->AlterToPositionX(dest, t, style, 0);
    // The bit must belong to the axis just tweened, and is set after the tween starts.
    MarkBusy(root, property, t);
  } else {
    const float a = root->properties[EFOVERLAYPROPERTY_A].value;
    // The same idea measured by alpha: with visible alpha 0.8, current alpha 0.2 and appear time
    // 2, fading off takes 0.5 and fading on 1.5. tOff has to be worked out first because tOn is
    // derived from it. A visible alpha of 0 would divide by zero, so both keep the full time.
    if (c->visibleAlpha != 0.0f)
      tOff = c->appearTime * a / c->visibleAlpha, tOn = c->appearTime - tOff;
    const float t = on ? tOn : tOff;
    root->AlterToAlpha(on ? (unsigned char)(c->visibleAlpha * kFullAlpha) : 0, t, EFCHANGETYPE_NONE);
    MarkBusy(root, EFOVERLAYPROPERTY_A, t);
  }
  // Needed for hides as well, since the set must stay drawn while it leaves. The node is switched
  // off when PostUpdate moves the record to OFFSCREEN.
  set->ShowNode(1);
}

void COverlayManager::SetStateInstant(COverlayData* record, EOverlayState state) {
  // Passes the same gate as SetState, so an instant hide during a complete hide is noted in the
  // backup table too.
  if (!PassesCompleteHideGate(record, state)) return;
  record->eOverlayState = state;
  COverlayVariableSet* set = record->pxOverlayData;
  const CECVariableOverlaySet* c = set->m_pxEntityInfo;
  CFWorldNodeOverlay* root = set->rootOverlay;
  if (!root) return;
  switch (state) {
    case EOVERLAYSTATE_MOVINGON:
    case EOVERLAYSTATE_MOVINGOFF: {
      const bool on = state == EOVERLAYSTATE_MOVINGON;
      if (on) set->UpdateDisplayValue(1.0f);
      // The callback hears the moving state only. The final state is written straight to the
      // record below, so no second call follows and the on-screen timer is not reloaded.
      Callback(record, state);
      // With an invalid direction the position is left alone, but the record still ends in its
      // final state and the node is shown or hidden.
      if (c->slideDirection >= EPSESLIDE_DIRECTION_LEFT && c->slideDirection <= EPSESLIDE_DIRECTION_DOWN) {
        float off, home, now;
        int axisY;
        SlideGeometry(record, &off, &home, &now, &axisY);
        if (axisY)
          root->AlterToPositionY(on ? home : off, 0.0f, EFCHANGETYPE_NONE, 0);
        else
          root->AlterToPositionX(on ? home : off, 0.0f, EFCHANGETYPE_NONE, 0);
      }
      record->eOverlayState = on ? EOVERLAYSTATE_ONSCREEN : EOVERLAYSTATE_OFFSCREEN;
      set->ShowNode(on ? 1 : 0);
      break;
    }
    case EOVERLAYSTATE_FADINGON:
    case EOVERLAYSTATE_FADINGOFF: {
      const bool on = state == EOVERLAYSTATE_FADINGON;
      if (on) set->UpdateDisplayValue(1.0f);
      Callback(record, state);
      // A duration of 0 replaces whatever fade time was left, so there is no tween for PostUpdate
      // to complete.
      root->AlterToAlpha(on ? (unsigned char)(c->visibleAlpha * kFullAlpha) : 0, 0.0f, EFCHANGETYPE_NONE);
      record->eOverlayState = on ? EOVERLAYSTATE_ONSCREEN : EOVERLAYSTATE_OFFSCREEN;
      set->ShowNode(on ? 1 : 0);
      break;
    }
    default:
      break;
  }
}

void COverlayManager::PostUpdate() {
  Util_CListEntry* head = &m_axActiveOverlays.m_head;
  for (Util_CListEntry* e = m_axActiveOverlays.GetFirst(); e && e != head; e = e->m_next) {
    COverlayData* r = Record(e);
    COverlayVariableSet* set = r->pxOverlayData;
    if (!set) return;
    const CFWorldNodeOverlay* root = set->rootOverlay;
    switch (r->eOverlayState) {
      case EOVERLAYSTATE_MOVINGON:
      case EOVERLAYSTATE_MOVINGOFF:
        // A slide has ended when no task runs and neither position property is dirty; a position
        // change still marked dirty holds the state back for another frame. Fades below wait for
        // the tasks alone.
        if (root && root->activeTasks == 0 && !root->properties[EFOVERLAYPROPERTY_POS_X].dirty &&
            !root->properties[EFOVERLAYPROPERTY_POS_Y].dirty)
          SetState(r, r->eOverlayState == EOVERLAYSTATE_MOVINGON ? EOVERLAYSTATE_ONSCREEN : EOVERLAYSTATE_OFFSCREEN);
        break;
      case EOVERLAYSTATE_FADINGON:
      case EOVERLAYSTATE_FADINGOFF:
        if (root && root->activeTasks == 0)
          SetState(r, r->eOverlayState == EOVERLAYSTATE_FADINGON ? EOVERLAYSTATE_ONSCREEN : EOVERLAYSTATE_OFFSCREEN);
        break;
      case EOVERLAYSTATE_ONSCREEN: {
        const CECVariableOverlaySet* c = set->m_pxEntityInfo;
        if (!c) return;
        // Sticky sets and those whose timer is 0 stay on until something else hides them. With a
        // time of 2.0 and steps of 0.5, the fourth update hides the set.
        if (!c->sticky && r->fOnScreenTimer != 0.0f) {
          r->fOnScreenTimer -= CFSystem::deltaTSeconds;
          if (r->fOnScreenTimer <= 0.0f) {
            // Set to exactly 0 so that the test above skips the set from now on and the hide is
            // asked for once, even if a lock makes HideOverlay pass it over.
            r->fOnScreenTimer = 0.0f;
            // Hides by variable, so other visible, unlocked sets of the same variable leave with
            // this one.
            HideOverlay((EPSEGameVariable)c->variableType);
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

// --- Values ------------------------------------------------------------------------------------------

void COverlayManager::RefreshOverlay(EPSEGameVariable type) {
  // The HIDE reason is used here only to find visible sets; nothing gets hidden. The first one is
  // refreshed, and the rest follow only when it is bound to a bitfield.
  COverlayData* r = FindOverlayByGameType(type, EOVERLAYFINDREASON_HIDE);
  if (!r) return;
  r->pxOverlayData->Refresh();
  if (r->pxOverlayData->m_xVarPointer.m_eVariableType != EVARIABLETYPE_BITFIELD) return;
  while ((r = FindOverlayByGameType(type, EOVERLAYFINDREASON_HIDE, r))) r->pxOverlayData->Refresh();
}

void COverlayManager::RefreshAllOverlays() {
  // Unlike RefreshOverlay, this reaches hidden sets as well.
  Util_CListEntry* head = &m_axActiveOverlays.m_head;
  for (Util_CListEntry* e = m_axActiveOverlays.GetFirst(); e && e != head; e = e->m_next)
    if (Record(e)->pxOverlayData) Record(e)->pxOverlayData->Refresh();
}

void COverlayManager::SetOverlayMinMax(EPSEGameVariable type, float i_fMin, float i_fMax) {
  // Affects the first registered set of the variable only, visible or not, and writes the limits
  // as floats.
  if (COverlayData* r = FindOverlayByGameType(type, EOVERLAYFINDREASON_DEFAULT)) {
    r->pxOverlayData->m_xVarPointer.m_uMin.m_float = i_fMin;
    r->pxOverlayData->m_xVarPointer.m_uMax.m_float = i_fMax;
  }
}

// --- HUD objectives ----------------------------------------------------------------------------------

bool COverlayManager::GroupInRange(int group, const char* caller) const {
  // A negative group is refused silently; only one that is too large is logged.
  if (group < 0) return false;
  if (group < EPSELEVEL_OBJECTIVE_GROUP_TYPE_NOOF_ENTRIES) return true;
  bkPrintf("COverlayManager::%s: *** WARNING objective group %d is not one of 0..%d; ignored\n", caller, group,
           EPSELEVEL_OBJECTIVE_GROUP_TYPE_NOOF_ENTRIES - 1);
  return false;
}

void COverlayManager::RegisterHUDObjective(int group, COverlayVariableSet* set, int active) {
  if (!GroupInRange(group, "RegisterHUDObjective")) return;
  // The set must be stored before the call below, which shows or hides whatever overlay the group
  // holds. A set already in the group is replaced without being hidden.
  m_xHudObjectives[group].pxOverlay = set;
  SetHUDObjectiveActive(group, active);
}

// Forgets the groups without hiding their overlays. With no entry left to find, ShowOverlay no
// longer holds those variables back.
void COverlayManager::UnregisterHUDObjectives() { memset(m_xHudObjectives, 0, sizeof m_xHudObjectives); }

void COverlayManager::SetHUDObjectiveActive(int group, int active) {
  if (!GroupInRange(group, "SetHUDObjectiveActive")) return;
  // Stored before anything else, because ShowOverlay reads the flag again and would refuse the
  // show if it were still 0. It is also kept for a group that has no overlay yet.
  m_xHudObjectives[group].boActive = active;
  if (!m_xHudObjectives[group].pxOverlay) return;
  if (active)
    ActivateHUDObjectiveOverlay(group);
  else
    DeactivateHUDObjectiveOverlay(group, 1);
}

void COverlayManager::ActivateHUDObjectiveOverlay(int group) {
  if (!GroupInRange(group, "ActivateHUDObjectiveOverlay")) return;
  const THudObjective& o = m_xHudObjectives[group];
  // Goes through ShowOverlay, so locked sets and the subtitle option are respected.
  if (o.pxOverlay && o.boActive && !IsOverlayVisible(o.pxOverlay->Variable())) ShowOverlay(o.pxOverlay->Variable());
}

void COverlayManager::DeactivateHUDObjectiveOverlay(int group, int instant) {
  if (!GroupInRange(group, "DeactivateHUDObjectiveOverlay")) return;
  const THudObjective& o = m_xHudObjectives[group];
  // Does not look at or change the active flag, so an overlay can be hidden while its objective
  // stays active.
  if (o.pxOverlay && IsOverlayVisible(o.pxOverlay->Variable())) HideOverlayByType(o.pxOverlay->Variable(), instant);
}

// --- Aspect ------------------------------------------------------------------------------------------

namespace {
/// Scales the root overlay of every overlay set of the sector.
void ScaleSectorSets(CFWorldSector* sector, float sx, float sy) {
  // Copes with both a null-terminated and a circular node list: the loop stops at null or on
  // coming back to the first node.
  CFWorldNode* first = sector->firstNodeOfType[EFWORLDNODETYPE_OVERLAYSET];
  CFWorldNode* n = first;
  while (n) {
    if (CFWorldNodeOverlaySet* set = dynamic_cast<CFWorldNodeOverlaySet*>(n))
      if (set->rootOverlay) set->rootOverlay->AlterToScale(sx, sy, 0.0f, EFCHANGETYPE_NONE, 0);
    n = n->nextOfType;
    if (n == first) break;
  }
}
}  // namespace

void COverlayManager::SetAspectRatio(int horizontal, int vertical) {
  // Asking for the same aspect again returns here, so sets that appear after a change are not
  // scaled by repeating the call.
  if (horizontal == m_nHorizontalAspect && vertical == m_nVerticalAspect) return;
  m_nHorizontalAspect = horizontal;
  m_nVerticalAspect = vertical;
  const float ratio = vertical ? (float)horizontal / (float)vertical : kLayoutAspect;
  // Splits the correction between the axes: 16:9 gives k = (1 - 0.75) / 2 = 0.125, so x is scaled
  // by 0.875 and y by 1.125. At 4:3 k is 0 and both scales are 1. A zero vertical value is treated
  // as 4:3, and a zero ratio gives k = 0 instead of a division by zero.
  const float k = ratio != 0.0f ? (1.0f - kLayoutAspect / ratio) * 0.5f : 0.0f;
  if (feModeStack)
    for (int i = 0; i < feModeStack->stackSize; ++i) {
      CGameMode_WorldBase* world = dynamic_cast<CGameMode_WorldBase*>(feModeStack->stack[i]);
      if (!world || !world->m_boAllowWidescreenOverlays) continue;
      for (int s = 0; s < world->noofSectors; ++s)
        if (world->sectors[s]) ScaleSectorSets(world->sectors[s], 1.0f - k, 1.0f + k);
      bool listed = false;
      // The world sector may or may not be among the listed sectors, so it is handled separately
      // only when the loop above has not reached it.
      for (int s = 0; s < world->noofSectors; ++s) listed |= world->sectors[s] == world->worldSector;
      if (world->worldSector && !listed) ScaleSectorSets(world->worldSector, 1.0f - k, 1.0f + k);
    }
  m_fAspectRatio = ratio;
}

// --- Time formatting ---------------------------------------------------------------------------------

void COverlayManager::ConvertSecondsToTime(unsigned short* text, int length, int seconds, int reformatForSeconds) {
  if (!text || length <= 0) return;
  // 125 seconds gives "2:05". 45 gives "45" when reformatting is asked for and "0:45" otherwise.
  if (reformatForSeconds && seconds < 60)
    bkStringNSprintf16(text, length, "%d", seconds);
  else
    bkStringNSprintf16(text, length, "%d:%02d", seconds / 60, seconds % 60);
}

void COverlayManager::ConvertSecondsToMinSeconds(int* o_nMins, int* o_nSeconds, float time) {
  // Both casts drop the fraction: 125.5 gives 2 minutes and 5 seconds.
  const int mins = (int)(time / 60.0f);
  *o_nMins = mins;
  *o_nSeconds = (int)(time - (float)mins * 60.0f);
}

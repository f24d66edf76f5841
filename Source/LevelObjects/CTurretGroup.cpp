// The turret group (see the header) and the turrets' script actions.
#include "CTurretGroup.h"

#include "CPropTurret.h"
#include "Effects/CFxLightShaft.h"
#include "Game/UtilSaveStream.h"
#include "NodeOfKind.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "Game/frResetActionList.h"
#include "frRuntime/FunctionAction.h"
#include "qexp_ActivateTurret.h"
#include "qexp_ActivateTurretGroup.h"
#include "qexp_ResetTurretGroup.h"

// Runs waves of turrets as a state machine that PostUpdate steps once a frame: setup draws a wave
// into m_xTurretList, idle waits out the delay and the optional highlight picker, activation
// starts the listed turrets, and running watches them until the wave ends or no turret is left.
// The list owns its entries, which hold item indices that Turret turns back into pointers. Script
// actions and the snapshot functions change flags, state and list between steps. Shutdown sets a
// completed flag that blocks activation until the flags are cleared.
static const int kGroupRecordFields = 6;

CTurretGroup::CTurretGroup() {
  m_pxHighlightEffect = nullptr;
  m_pxEntityInfo = nullptr;
  m_unNoofTurrets = m_unTurretsActive = m_unNoofPicks = 0;
  m_nFinalActiveTurret = -1;
  m_nLastHighlightedTurret = 0;
  m_fIdleTime = m_fHighLightTime = 0.0f;
  // NOOF means that no wave has been set up yet; PostUpdate does nothing in this state.
  m_eTurretState = ETURRETGROUP_STATE_NOOF;
  m_xTurretGroupFlags.allFlags = 0;
}

CTurretGroup::~CTurretGroup() { EmptyList(); }

// --- Items ---------------------------------------------------------------------------------------

CPropTurret* CTurretGroup::Turret(int index) const {
  // m_unNoofTurrets is 0 until the last fix-up pass, so before that every index gives null. Later
  // an item that is not a turret does too, and callers must expect it.
  if (index < 0 || (unsigned int)index >= m_unNoofTurrets || index >= maxGroupItems || !nodePtrs) return nullptr;
  CFWorldNode* node = nodePtrs[index];
  return node ? dynamic_cast<CPropTurret*>(node) : nullptr;
}

// Active here means not destroyed, whether or not the turret is running; boLive, which
// GroupFinished tests, is the running state.
int CTurretGroup::IsActive(int index) const {
  CPropTurret* t = Turret(index);
  return t && !t->m_uObjectFlags.m_boDestroyed;
}

int CTurretGroup::IsListed(int index) const {
  Util_CListEntry* e = const_cast<Util_CList&>(m_xTurretList).GetFirst();
  // The walk counts entries because the last one's m_next leads to the list's head, not to null.
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
    if ((int)static_cast<CTurretData*>(e)->m_unTurretIndex == index) return 1;
  return 0;
}

unsigned int CTurretGroup::GetNoofActiveTurrets() {
  unsigned int n = 0;
  for (unsigned int i = 0; i < m_unNoofTurrets; ++i) n += IsActive((int)i) ? 1 : 0;
  return n;
}

// Also true for a group without any turret items, which therefore goes to shutdown once it runs.
int CTurretGroup::AllTurretsDestroyed() { return GetNoofActiveTurrets() == 0; }

// Looks only at the listed wave. A turret that is no longer live counts as finished even if it was
// not destroyed, and an empty list is finished at once.
int CTurretGroup::GroupFinished() {
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next) {
    CPropTurret* t = Turret((int)static_cast<CTurretData*>(e)->m_unTurretIndex);
    if (t && t->m_xTurretFlags.boLive) return 0;
  }
  return 1;
}

// Draws random indices until one fits, which leaves each fitting item about the same chance. With
// 5 items of which 1 and 3 fit, a random 7 gives 2 and is rejected, then 8 gives 3 and is
// returned. The test must give the same answer for an index during the whole call.
template <class Fits>
int CTurretGroup::DrawItem(Fits fits) {
  // The candidates are counted again before every draw: turrets destroyed since the last one may
  // leave none, and drawing until one fits would then never end.
  bool any = false;
  for (unsigned int i = 0; i < m_unNoofTurrets && !any; ++i) any = fits((int)i);
  // This also covers a group of zero items, for which the modulo below would divide by zero.
  if (!any) return -1;
  for (;;) {
    const int index = (int)((unsigned int)bmVanillaRand() % m_unNoofTurrets);
    if (fits(index)) return index;
  }
}

void CTurretGroup::EmptyList() { m_xTurretList.Clear(1); }

void CTurretGroup::ShaftOff() {
  if (m_pxHighlightEffect) m_pxHighlightEffect->SwitchOff();
}

void CTurretGroup::MoveShaftTo(int index) {
  // An index of -1, meaning no turret was drawn, leaves the shaft where it is.
  if (m_pxHighlightEffect && index >= 0 && index < maxGroupItems && nodePtrs)
    m_pxHighlightEffect->MoveToNode(nodePtrs[index]);
}

// --- Fix-up --------------------------------------------------------------------------------------

void CTurretGroup::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeGroup::PostLoadFixup(world, passNumber);
  if (passNumber == fFirstFixupPassNumber) {
    m_pxEntityInfo = entityClass ? dynamic_cast<CECTurretGroup*>(entityClass) : nullptr;
    CFWorldNode* shaft = m_pxEntityInfo ? m_pxEntityInfo->highlightEffect.Node() : nullptr;
    m_pxHighlightEffect = shaft ? dynamic_cast<CFxLightShaft*>(shaft) : nullptr;
    // The picker's shaft ends on a single turret, so with it a wave is one turret, whatever number
    // the settings give.
    m_unTurretsActive = !m_pxEntityInfo ? 0 : m_pxEntityInfo->useRandomPicker ? 1 : m_pxEntityInfo->noofTurretsActive;
  }
  if (passNumber != fLastFixupPassNumber) return;
  // The count must be set before the loop, since Turret refuses every index while it is 0.
  m_unNoofTurrets = maxGroupItems > 0 ? (unsigned int)maxGroupItems : 0;
  for (unsigned int i = 0; i < m_unNoofTurrets; ++i)
    if (CPropTurret* t = Turret((int)i)) t->SetAsGroupTurret(this);
}

// --- Activation ----------------------------------------------------------------------------------

void CTurretGroup::ActivateTurretGroup() {
  // A repeated activation is ignored, so it cannot restart the delay or the wave under way.
  if (!m_pxEntityInfo || m_xTurretGroupFlags.boActive || m_xTurretGroupFlags.boCompleted) return;
  m_xTurretGroupFlags.boActive = 1;
  m_eTurretState = ETURRETGROUP_STATE_SETUPTURRETS;
  m_fIdleTime = m_pxEntityInfo->timeBetweenActivation;
  if (m_pxEntityInfo->activationActions) {
    frResetActionList(m_pxEntityInfo->activationActions);
    frExecCompleteActionList(m_pxEntityInfo->activationActions);
  }
}

void CTurretGroup::DeactivateTurretGroup() {
  // This drops the completed flag as well, so a group that has shut down can be activated again.
  // The list and the state may stay as they are: the next activation goes through setup, which
  // draws a new wave.
  m_xTurretGroupFlags.allFlags = 0;
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
    if (CPropTurret* t = Turret((int)static_cast<CTurretData*>(e)->m_unTurretIndex)) t->DeactivateTurret();
  ShaftOff();
}

// Clears the flags as DeactivateTurretGroup does, but resets the listed turrets instead of
// deactivating them. Turrets outside the current list are not touched.
void CTurretGroup::ResetTurretGroup() {
  m_xTurretGroupFlags.allFlags = 0;
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
    if (CPropTurret* t = Turret((int)static_cast<CTurretData*>(e)->m_unTurretIndex)) t->ResetTurret();
  ShaftOff();
}

void CTurretGroup::InitialiseTurrets() {
  EmptyList();
  if (!m_pxEntityInfo) return;
  const unsigned int active = GetNoofActiveTurrets();
  // The wave is cut to what is left: with 3 turrets standing and 4 wanted, 3 are drawn.
  const unsigned int n = active < m_unTurretsActive ? active : m_unTurretsActive;
  while ((unsigned int)m_xTurretList.GetNumEntries() < n) {
    // Leaving out listed items keeps a turret from filling two places in the wave.
    const int index = DrawItem([this](int i) { return IsActive(i) && !IsListed(i); });
    if (index < 0) break;
    m_xTurretList.AddEntry(new ("File", 0, 0x1001) CTurretData((unsigned int)index), 1);
    // Ends as the last turret drawn; the picker brings its shaft to rest on it.
    m_nFinalActiveTurret = index;
  }
}

void CTurretGroup::ActivateTurrets() {
  if (!m_pxEntityInfo) return;
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
    if (CPropTurret* t = Turret((int)static_cast<CTurretData*>(e)->m_unTurretIndex))
      t->ActivateTurret(m_pxEntityInfo->shotsPerTurret);
}

// Keeps a wave at strength while it runs: entries whose turret has stopped are removed, then new
// turrets are drawn and started at once. With 5 standing, 3 wanted and 1 of the 3 just stopped,
// one is drawn.
void CTurretGroup::CheckAndReplaceTurrets() {
  if (!m_pxEntityInfo) return;
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = m_xTurretList.GetNumEntries(); i > 0; --i) {
    Util_CListEntry* next = e->m_next;  // taken before the entry may go
    CPropTurret* t = Turret((int)static_cast<CTurretData*>(e)->m_unTurretIndex);
    // A turret that stopped without being destroyed leaves the list too, which makes it a
    // candidate again in the draw below.
    if (!t || !t->m_xTurretFlags.boLive) {
      m_xTurretList.SubEntry(e);
      delete e;
    }
    e = next;
  }
  const unsigned int active = GetNoofActiveTurrets();
  const unsigned int n = active < m_pxEntityInfo->noofTurretsActive ? active : m_pxEntityInfo->noofTurretsActive;
  while ((unsigned int)m_xTurretList.GetNumEntries() < n) {
    const int index = DrawItem([this](int i) { return IsActive(i) && !IsListed(i); });
    if (index < 0) break;
    m_xTurretList.AddEntry(new ("File", 0, 0x1001) CTurretData((unsigned int)index), 1);
    m_nFinalActiveTurret = index;
    // No null test is needed: the index passed IsActive, which requires a turret there.
    Turret(index)->ActivateTurret(m_pxEntityInfo->shotsPerTurret);
  }
}

// --- The picker ----------------------------------------------------------------------------------

void CTurretGroup::InitialiseRandomPicker() {
  // With one turret or none there is nothing to choose between, so no hops are made and the shaft
  // goes straight to the final turret.
  if (GetNoofActiveTurrets() > 1) {
    const int lo = m_pxEntityInfo->minRandomPick, hi = m_pxEntityInfo->maxRandomPick;
    const int d = hi - lo > 0 ? hi - lo : lo;
    // The upper bound is not reached: from 3 to 6 the span is 3, giving 3, 4 or 5 hops. A span of
    // zero must not reach the modulo.
    m_unNoofPicks = d > 0 ? (unsigned int)(lo + bmVanillaRand() % d) : (unsigned int)lo;
  } else {
    m_unNoofPicks = 0;
  }
  m_xTurretGroupFlags.boStartTurrets = 0;
  // No item has index -1, so the first hop has no previous turret to avoid.
  m_nLastHighlightedTurret = -1;
  m_fHighLightTime = 0.0f;
}

// Moves the shaft to a random standing turret other than the one it is on. The last hop also
// avoids the final turret, so that the move to it afterwards is a visible change.
void CTurretGroup::HighlightRandomTurret(int last) {
  const int previous = m_nLastHighlightedTurret, final = m_nFinalActiveTurret;
  // With two turrets left, the last hop may not take the final one. If the previous one were
  // barred too, nothing would fit, so staying on it is allowed there.
  const bool avoidPrevious = !last || GetNoofActiveTurrets() > 2;
  const int index = DrawItem([&](int i) {
    if (!IsActive(i)) return false;
    if (last && i == final) return false;
    return !(avoidPrevious && i == previous);
  });
  if (index < 0) return;  // no turret may take this hop
  m_nLastHighlightedTurret = index;
  MoveShaftTo(index);
}

// Makes at most one move per call and returns 1 once the show is over. With 2 picks, the first
// call hops, the next one after the hold makes the last hop, the one after that hold moves to the
// final turret, and when the final hold has run out the call returns 1. It reads m_pxEntityInfo
// untested, relying on PostUpdate's check.
int CTurretGroup::UpdateRandomPicker() {
  m_fHighLightTime -= CFSystem::deltaTSeconds;
  if (m_fHighLightTime < 0.0f) m_fHighLightTime = 0.0f;
  if (m_fHighLightTime > 0.0f) return 0;
  // Tested after the hold time, so the turrets wait until the shaft has rested on the final one
  // for its full time.
  if (m_xTurretGroupFlags.boStartTurrets) return 1;
  if (m_unNoofPicks) {
    --m_unNoofPicks;
    HighlightRandomTurret(m_unNoofPicks == 0);
    m_fHighLightTime = m_pxEntityInfo->holdTimeOnRandomTurret;
    return 0;
  }
  MoveShaftTo(m_nFinalActiveTurret);
  m_xTurretGroupFlags.boStartTurrets = 1;
  m_fHighLightTime = m_pxEntityInfo->holdTimeOnFinalTurret;
  return 0;
}

// --- The frame -----------------------------------------------------------------------------------

void CTurretGroup::PostUpdate() {
  CFWorldNodeGroup::PostUpdate();
  if (!m_xTurretGroupFlags.boActive || !m_pxEntityInfo) return;
  switch (m_eTurretState) {
    case ETURRETGROUP_STATE_SETUPTURRETS:
      if (m_pxEntityInfo->useRandomPicker) InitialiseRandomPicker();
      InitialiseTurrets();
      // The delay was loaded by whoever chose the setup state, so idle only has to count it down.
      m_eTurretState = ETURRETGROUP_STATE_IDLESTATE;
      break;
    case ETURRETGROUP_STATE_IDLESTATE:
      m_fIdleTime -= CFSystem::deltaTSeconds;
      if (m_fIdleTime < 0.0f) m_fIdleTime = 0.0f;
      // The clamp above makes the exact comparison with zero valid. The order of the tests
      // matters: the picker has effects of its own and must not start before the delay is over.
      if (m_fIdleTime == 0.0f && (!m_pxEntityInfo->useRandomPicker || UpdateRandomPicker())) {
        ShaftOff();
        m_eTurretState = ETURRETGROUP_STATE_ACTIVATE_TURRETS;
      }
      break;
    case ETURRETGROUP_STATE_ACTIVATE_TURRETS:
      ActivateTurrets();
      m_eTurretState = ETURRETGROUP_STATE_RUNNING;
      break;
    case ETURRETGROUP_STATE_RUNNING:
      // Replacing fills gaps every frame and ends only when no turret stands. Otherwise the whole
      // wave has to finish before a new one is set up, with the full delay before it starts.
      if (m_pxEntityInfo->replaceTurretMode) {
        if (AllTurretsDestroyed())
          m_eTurretState = ETURRETGROUP_STATE_SHUTDOWN;
        else
          CheckAndReplaceTurrets();
      } else if (GroupFinished()) {
        if (AllTurretsDestroyed()) {
          m_eTurretState = ETURRETGROUP_STATE_SHUTDOWN;
        } else {
          m_eTurretState = ETURRETGROUP_STATE_SETUPTURRETS;
          m_fIdleTime = m_pxEntityInfo->timeBetweenActivation;
        }
      }
      break;
    case ETURRETGROUP_STATE_SHUTDOWN:
      EmptyList();
      // The flags are final before the actions run, so whatever those do to this group is not
      // overwritten here.
      m_xTurretGroupFlags.boActive = 0;
      m_xTurretGroupFlags.boCompleted = 1;
      if (m_pxEntityInfo->deactivateActions) {
        frResetActionList(m_pxEntityInfo->deactivateActions);
        frExecCompleteActionList(m_pxEntityInfo->deactivateActions);
      }
      break;
    default:
      break;
  }
}

// --- The snapshot record -------------------------------------------------------------------------

int CTurretGroup::UserFunction1(void*) {
  char** c = g_ppSaveDataPos;
  // Six fields of 4 bytes, then one index per listed turret: a wave of 3 takes 24 + 12 = 36 bytes.
  // UserFunction2 reads the same order, and kGroupRecordFields must follow any change to the fixed
  // part.
  UtilWriteUint32(c, m_xTurretGroupFlags.allFlags);
  UtilWriteUint32(c, m_unNoofTurrets);
  UtilWriteUint32(c, m_unTurretsActive);
  UtilWriteInt(c, m_eTurretState);
  UtilWriteFloat(c, m_fIdleTime);
  UtilWriteUint32(c, (unsigned int)m_xTurretList.GetNumEntries());
  Util_CListEntry* e = m_xTurretList.GetFirst();
  for (int i = 0; i < m_xTurretList.GetNumEntries(); ++i, e = e->m_next)
    UtilWriteUint32(c, static_cast<CTurretData*>(e)->m_unTurretIndex);
  return 0;
}

// Reads the fixed fields into locals and checks them before it touches a member, so a rejected
// record leaves the group as it was. Returns 1 only when the record was applied.
int CTurretGroup::UserFunction2(void*) {
  char** c = g_ppSaveDataPos;
  if (!UtilSaveDataFits(c, 4 * kGroupRecordFields, true)) {
    bkPrintf("CTurretGroup::UserFunction2: the snapshot record of node %08x is cut short; it is not read\n", crc);
    return 0;
  }
  unsigned int flags = 0, turrets = 0, active = 0, entries = 0;
  int state = 0;
  float idle = 0.0f;
  UtilReadUint32(c, &flags);
  UtilReadUint32(c, &turrets);
  UtilReadUint32(c, &active);
  UtilReadInt(c, &state);
  UtilReadFloat(c, &idle);
  UtilReadUint32(c, &entries);
  // NOOF itself is accepted, because a group that was never activated saves it.
  if (state < 0 || state > ETURRETGROUP_STATE_NOOF) {
    bkPrintf("CTurretGroup::UserFunction2: node %08x: state %d out of range; the record is not read\n", crc, state);
    return 0;
  }
  // The entry count is bounded before it is multiplied: 0x40000001 entries times 4 would wrap
  // round to 4 bytes and pass the size check.
  if (entries > (unsigned int)(maxGroupItems > 0 ? maxGroupItems : 0) || !UtilSaveDataFits(c, (int)(4 * entries), true)) {
    bkPrintf("CTurretGroup::UserFunction2: node %08x: %u entries for %d items, or the record is cut short; it is not "
             "read\n",
             crc, entries, maxGroupItems);
    return 0;
  }
  m_xTurretGroupFlags.allFlags = flags;
  m_unTurretsActive = active;
  m_eTurretState = (ETurretGroup_State)state;
  m_fIdleTime = idle;
  (void)turrets;  // the count of items is the group's own, from its fix-up
  // The saved wave replaces the one under way: a restore in the middle of a wave would otherwise list
  // its turrets twice.
  EmptyList();
  for (unsigned int i = 0; i < entries; ++i) {
    unsigned int index = 0;
    UtilReadUint32(c, &index);
    // Checked against the group's own item count, as the index comes from the record. A dropped
    // entry only makes the wave smaller; the rest are still read.
    if (index >= m_unNoofTurrets) {
      bkPrintf("CTurretGroup::UserFunction2: node %08x: turret %u is not one of its %u items; it is dropped\n", crc, index,
               m_unNoofTurrets);
      continue;
    }
    m_xTurretList.AddEntry(new ("File", 0, 0x1001) CTurretData(index), 1);
  }
  if (m_eTurretState == ETURRETGROUP_STATE_SETUPTURRETS || m_eTurretState == ETURRETGROUP_STATE_IDLESTATE ||
      m_eTurretState == ETURRETGROUP_STATE_NOOF)
    ShaftOff();
  return 1;
}

// --- Script actions ------------------------------------------------------------------------------

void ActivateTurret(CFFunctionActionParms* parms) {
  CFActivateTurret* b = static_cast<CFActivateTurret*>(parms);
  // Starts the turret directly, without entering it in a group's wave list.
  if (CPropTurret* t = OfKind<CPropTurret>(b->turret, EFENTITYCLASSID_TURRET)) t->ActivateTurret(b->shots);
}

void ActivateTurretGroup(CFFunctionActionParms* parms) {
  CFActivateTurretGroup* b = static_cast<CFActivateTurretGroup*>(parms);
  CTurretGroup* g = OfKind<CTurretGroup>(b->turretGroup, EFENTITYCLASSID_TURRET_GROUP);
  // A node that is not a turret group ends the action here without effect.
  if (!g) return;
  if (b->activate)
    g->ActivateTurretGroup();
  else
    g->DeactivateTurretGroup();
}

void ResetTurretGroup(CFFunctionActionParms* parms) {
  CFResetTurretGroup* b = static_cast<CFResetTurretGroup*>(parms);
  if (CTurretGroup* g = OfKind<CTurretGroup>(b->turretGroup, EFENTITYCLASSID_TURRET_GROUP)) g->ResetTurretGroup();
}

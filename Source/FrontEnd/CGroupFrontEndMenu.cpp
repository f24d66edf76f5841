// A front-end bubble menu (see the header).
#include "CGroupFrontEndMenu.h"

#include <math.h>

#include "CGameMode_FullFrontEnd.h"
#include "CPropFrontEndMenuBubble.h"
#include "COverlayFrontEndBubbleLabel.h"
#include "UtilBootScreen.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "CGameMode_PauseMenu.h"
#include "bInput/input.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFController.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_GroupFrontEndMenu.h"
#include "qexp_PropFrontEndMenuBubble.h"

// Runs a front-end menu as a ring of bubbles that turns until the chosen one stands at the front.
// A state system drives it: Opening waits for the bubbles to arrive, Idle reads the pad, Rotating
// waits for the ring to turn, and Closing bursts or removes the bubbles. Update steps the current
// state and then places the bubbles, so the ring goes on turning whichever state is current. The
// menu's option indices and its pair of angles, actual and desired, link scrolling to placement.
// OpenMenu and CloseMenu also keep the front-end mode's m_pxCurrentMenu in step.
const float FRONT_END_MENU_DISTANCE = 250.0f;

// --- Tuning ---
static const float MENU_PI = 3.14159265f;
// Turning speed of the ring: in a ring of four, one scroll is 90 degrees and takes 30 sixtieths,
// half a second.
static const float MENU_TURN_PER_60TH = 0.0523599f;  // 3 degrees
// Rotating hands back to Idle once the ring is closer than this to its target; the rest of the
// turn finishes while Idle already takes input.
static const float MENU_IDLE_ANGLE = 0.0174533f;     // 1 degree
// Brings a raw stick value to about -1..1: 16380 becomes 0.5.
static const float MENU_STICK_SCALE = 1.0f / 32760.0f;
// Compared after scaling, so raw values up to about 327 either way are ignored.
static const float MENU_STICK_DEAD_ZONE = 0.01f;
static const float MENU_SCROLL_TIME = 1.0f;
static const float MENU_OPENING_TIME = 1.0f;
static const float MENU_FADE_TIME = 1.0f;
// Opening goes on to Idle only when no bubble is farther than this from its desired position.
static const float MENU_ARRIVED_DISTANCE = 20.0f;
static const unsigned char MENU_SOUND_VOLUME = 225;
static const float MENU_SOUND_MIN_RANGE = 300.0f;
static const float MENU_SOUND_MAX_RANGE = 3000.0f;
static const char* const MENU_BACK_SOUND = "s_fe_back.wav";
static const char* const MENU_SELECT_SOUND = "s_fe_select.wav";
static const char* const STORY_GROUP_NAME = "2a story mode group";
static const char* const STORY_CONTINUE_BUBBLE = "2 Story Mode Continue";
static const char* const STORY_NEW_GAME_BUBBLE = "1 Story Mode New Game";

static CGameMode_FullFrontEnd* FrontEnd() { return g_globalData.m_pxFullFrontEnd; }

// Does nothing while there is no front-end mode or it has no sound manager, so callers need not
// check.
static void PlayMenuSound(const char* name) {
  CGameMode_FullFrontEnd* frontEnd = FrontEnd();
  if (frontEnd && frontEnd->m_pxSFXManager)
    frontEnd->m_pxSFXManager->PlaySound(bkStringCRC(name, 0), MENU_SOUND_VOLUME, nullptr, 0, MENU_SOUND_MIN_RANGE,
                                        MENU_SOUND_MAX_RANGE);
}

// Gives 1 when the channel has an edge, otherwise 0. A null controller, a missing channel table or
// a number out of range reads as no press, so a menu without a controller simply gets no input.
static int ChannelEdge(const CFController* controller, int channel) {
  if (!controller || !controller->channels || channel < 0 || channel >= controller->fNoofInputs) return 0;
  const _TBIInputChannel* c = controller->channels[channel];
  return c && c->edge;
}

static int ChannelValue(const CFController* controller, int channel) {
  if (!controller || !controller->channels || channel < 0 || channel >= controller->fNoofInputs) return 0;
  const _TBIInputChannel* c = controller->channels[channel];
  return c ? c->value : 0;
}

// A null bubble, or one that is not of the lockable type, fails the cast and counts as unlocked.
int FrontEndBubbleIsLocked(const CPropFrontEndMenuBubble* bubble) {
  const CPropLockedFrontEndMenuBubble* locked = dynamic_cast<const CPropLockedFrontEndMenuBubble*>(bubble);
  return locked && locked->m_boLocked;
}

// --- States ---

void CFrontEndMenuState::Setup(const char* name, Util_CStateSystem* stateSystem) {
  Util_CState::Setup(name, stateSystem);
  // The parent is the pointer the constructor gave to Init, so Init has to run before any Setup.
  // The cast is unchecked: these states work only in a system owned by a CGroupFrontEndMenu.
  m_pxMenu = stateSystem ? static_cast<CGroupFrontEndMenu*>(stateSystem->m_pParent) : nullptr;
}

// Prepares everything the opening shows: the overlay set fades in, each bubble appears with its
// lock, scale and label set for its place in the ring, and the timer starts. The option indices
// must be final by now, as the scales are chosen from them.
void CFrontEndMenuStateOpening::GainFocus() {
  CGroupFrontEndMenu* menu = m_pxMenu;
  m_boTriggeredHints = 0;
  const CECGroupFrontEndMenu* e = menu->m_pxEntityInfo;
  CFWorldNodeOverlaySet* set = e ? dynamic_cast<CFWorldNodeOverlaySet*>(e->overlaySet.nodePtr) : nullptr;
  if (set) {
    if (set->rootOverlay) set->rootOverlay->AlterToColour(127, 127, 127, 127, MENU_FADE_TIME, EFCHANGETYPE_NONE);
    set->ShowNode(1);
  }
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  const int n = menu->NoofItems();
  for (int i = 0; i < n; ++i) {
    CPropFrontEndMenuBubble* bubble = menu->Bubble(i);
    if (!bubble) continue;
    bubble->Appear();
    CPropLockedFrontEndMenuBubble* locked = dynamic_cast<CPropLockedFrontEndMenuBubble*>(bubble);
    const CECPropFrontEndMenuBubble* be = bubble->m_pxEntityInfo;
    // A level bubble stays locked until its prerequisite level is complete, and also when there is
    // no progress object. Mini-game bubbles keep the lock state they already have.
    if (locked && be && be->menuOptionType == EPSEMENU_OPTION_TYPE_LOAD_LEVEL && !be->miniGame)
      locked->SetLocked(!(progress && progress->GetLevelComplete(be->levelPrerequisite)));
    float scale = menu->m_fUnSelectedScale;
    // The order of the tests matters in small rings: with two bubbles the other one is both next
    // and previous, and takes the next item's scale.
    if (i == menu->m_nCurrentMenuOption)
      scale = menu->m_fSelectedScale;
    else if (i == menu->m_nNextMenuOption)
      scale = menu->m_fNextItemScale;
    else if (i == menu->m_nPreviousMenuOption)
      scale = menu->m_fPreviousItemScale;
    // Equal start and end with no duration sets the size at once instead of animating it.
    bubble->AlterToScale(scale, scale, 0.0f);
    if (COverlayFrontEndBubbleLabel* label = bubble->m_pxBubbleLabel) {
      if (i == menu->m_nCurrentMenuOption)
        label->AlterAlpha(0, 127, MENU_FADE_TIME, 0.0f, EFCHANGETYPE_NONE, 0);
      else
        label->AlterToAlpha(1, 0.0f, EFCHANGETYPE_NONE);
    }
    bubble->Select(1);
  }
  m_fTimer = MENU_OPENING_TIME;
  menu->UpdateOwnHintStrings();
}

// Works in two steps: first the timer runs out, then the bubbles are checked every frame until all
// have arrived. The timer is held at zero meanwhile, so the check repeats without a new delay.
void CFrontEndMenuStateOpening::Update() {
  CGroupFrontEndMenu* menu = m_pxMenu;
  m_fTimer -= CFSystem::deltaTSeconds;
  if (m_fTimer > 0.0f) return;
  m_fTimer = 0.0f;
  // The part below runs once per opening, although Update comes through here on each frame spent
  // waiting for the bubbles; otherwise the logo fades would be restarted every frame.
  if (!m_boTriggeredHints) {
    m_boTriggeredHints = 1;
    menu->UpdateOwnHintStrings();
    const CECGroupFrontEndMenu* e = menu->m_pxEntityInfo;
    // A menu without a parent is the top level. It fades both logos in; a sub-menu fades the first
    // one out and leaves the other untouched.
    const int topLevel = !(e && e->parentMenu.nodePtr);
    if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) {
      if (CFWorldNodeStringOverlay* title = frontEnd->m_pxMenuTitle) {
        title->ShowNode(e && e->displayLabelText ? 1 : 0);
        if (e) title->SetString(e->menuTitleLabel.attributeCRC, 0);
      }
      if (CFWorldNodeTextureOverlay* logo = frontEnd->m_pxDurnelLogoOverlay)
        logo->AlterToAlpha(topLevel ? 127 : 0, MENU_FADE_TIME, EFCHANGETYPE_NONE);
      if (CFWorldNodeTextureOverlay* logo = frontEnd->m_pxQuillLogoOverlay; logo && topLevel)
        logo->AlterToAlpha(127, MENU_FADE_TIME, EFCHANGETYPE_NONE);
    }
  }
  const int n = menu->NoofItems();
  for (int i = 0; i < n; ++i) {
    // One bubble still too far away ends the check for this frame; an empty slot does not hold the
    // menu back.
    const CPropFrontEndMenuBubble* bubble = menu->Bubble(i);
    if (bubble && bubble->DistanceToDesired() > MENU_ARRIVED_DISTANCE) return;
  }
  bkPrintf("CGroupFrontEndMenu '%08x': open, its bubbles are in place\n", menu->crc);
  m_stateSystem->ChangeToState(&menu->m_xStates.xIdle);
  m_stateSystem->CheckForStateChange();
}

// Back is tested first, then the activate button, then the stick. The first two return, so a frame
// with such a press never scrolls as well.
void CFrontEndMenuStateIdle::Input() {
  CGroupFrontEndMenu* menu = m_pxMenu;
  const CFController* controller = menu->m_pxController;
  const CECGroupFrontEndMenu* e = menu->m_pxEntityInfo;
  if (ChannelEdge(controller, EPSEFRONT_END_CONTROLLER_ACTIONS_BACK)) {
    CGroupFrontEndMenu* parent = e ? dynamic_cast<CGroupFrontEndMenu*>(e->parentMenu.nodePtr) : nullptr;
    // A menu with no parent ignores Back, without a sound.
    if (!parent) return;
    // Closing clears the mode's current menu and the parent then claims it. The 1 marks a step
    // back, so the current bubble is removed like the rest instead of bursting.
    menu->CloseMenu(1);
    parent->OpenMenu();
    if (CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu) pause->PlayFrontEndSound(EFRONTENDSOUND_BUBBLEBACK);
    PlayMenuSound(MENU_BACK_SOUND);
    return;
  }
  // The entity can name another button for activating; without entity data it is the select
  // action.
  const int activate = e ? e->controllerActivateButton : EPSEFRONT_END_CONTROLLER_ACTIONS_SELECT;
  if (ChannelEdge(controller, activate)) {
    CPropFrontEndMenuBubble* bubble = menu->Bubble(menu->m_nCurrentMenuOption);
    if (!bubble || !bubble->m_pxEntityInfo) return;
    // Decides only whether the menu closes before the action. A locked level bubble leaves it
    // open, yet PerformAction and the select sound still follow; a bubble with no action leaves
    // without either.
    switch (bubble->m_pxEntityInfo->menuOptionType) {
      case EPSEMENU_OPTION_TYPE_NO_ACTION:
        return;
      case EPSEMENU_OPTION_TYPE_SUB_MENU:
        menu->CloseMenu(0);
        break;
      case EPSEMENU_OPTION_TYPE_LOAD_LEVEL:
        if (!FrontEndBubbleIsLocked(bubble)) menu->CloseMenu(0);
        break;
      default:
        break;
    }
    bubble->PerformAction();
    PlayMenuSound(MENU_SELECT_SOUND);
    return;
  }
  // The stick is read as a level, not an edge, so holding it scrolls again each time the ring
  // comes back to Idle.
  const float x = (float)ChannelValue(controller, EPSEFRONT_END_CONTROLLER_ACTIONS_MOVE_X_AXIS) * MENU_STICK_SCALE;
  if (fabsf(x) > MENU_STICK_DEAD_ZONE) {
    if (x > 0.0f)
      menu->ScrollToTheRight();
    else
      menu->ScrollToTheLeft();
    if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) frontEnd->ResetAttractTimer();
    m_stateSystem->ChangeToState(&menu->m_xStates.xRotating);
    m_stateSystem->CheckForStateChange();
  }
  if (ChannelEdge(controller, EPSEFRONT_END_CONTROLLER_ACTIONS_BUBBLES))
    if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) frontEnd->SpawnRandomBubbles(menu);
}

// Runs before the ring is moved in the same Update, so it judges the angle left by the last
// placement.
void CFrontEndMenuStateRotating::Update() {
  CGroupFrontEndMenu* menu = m_pxMenu;
  if (bmVanillaFindShortestAngle(menu->m_fDesiredMenuYAngle, menu->m_fMenuYAngle) >= MENU_IDLE_ANGLE) return;
  m_stateSystem->ChangeToState(&menu->m_xStates.xIdle);
  m_stateSystem->CheckForStateChange();
}

// Relies on m_boGoingBack being set before the state is entered. Going forward, the chosen bubble
// bursts and the others are removed; going back, all are removed.
void CFrontEndMenuStateClosing::GainFocus() {
  CGroupFrontEndMenu* menu = m_pxMenu;
  const int n = menu->NoofItems();
  for (int i = 0; i < n; ++i) {
    CPropFrontEndMenuBubble* bubble = menu->Bubble(i);
    if (!bubble) continue;
    if (i == menu->m_nCurrentMenuOption && !menu->m_boGoingBack)
      bubble->Burst();
    else
      bubble->Remove();
  }
}

// --- The menu ---

CGroupFrontEndMenu::CGroupFrontEndMenu() {
  // Asks the world to call Update, without which neither the states nor the ring would move.
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  // The system is named before the states are linked, so that none is made current (and entered)
  // while the menu is still being built.
  m_xStateSystem.Init("Front End Menu States", this);
  m_xStates.xOpening.Setup("Opening", &m_xStateSystem);
  m_xStates.xIdle.Setup("Idle", &m_xStateSystem);
  m_xStates.xRotating.Setup("Rotating", &m_xStateSystem);
  m_xStates.xClosing.Setup("Closing", &m_xStateSystem);
}

// The mode keeps a plain pointer to its current menu; it is cleared here so that it does not
// outlive the menu.
CGroupFrontEndMenu::~CGroupFrontEndMenu() {
  if (CGameMode_FullFrontEnd* frontEnd = FrontEnd(); frontEnd && frontEnd->m_pxCurrentMenu == this)
    frontEnd->m_pxCurrentMenu = nullptr;
}

// Gives null for an index outside the filled slots, so callers may pass an option index even when
// the ring is empty. The unchecked cast holds because KeepOnlyBubbles has removed every other kind
// of node.
CPropFrontEndMenuBubble* CGroupFrontEndMenu::Bubble(int i) const {
  if (i < 0 || i >= firstFreeItem || i >= maxGroupItems || !nodePtrs) return nullptr;
  return static_cast<CPropFrontEndMenuBubble*>(nodePtrs[i]);
}

// Packs the bubbles to the front in place, keeping their order, since slot numbers serve as option
// numbers. From bubble A, empty, text, bubble B it makes A, B, null, null, with firstFreeItem 2
// and lastUsedItem 1. With no bubbles these end as 0 and -1.
void CGroupFrontEndMenu::KeepOnlyBubbles() {
  int kept = 0;
  if (firstFreeItem > maxGroupItems) firstFreeItem = maxGroupItems;
  for (int i = 0; i < firstFreeItem && nodePtrs; ++i) {
    CFWorldNode* member = nodePtrs[i];
    if (dynamic_cast<CPropFrontEndMenuBubble*>(member)) {
      nodePtrs[kept++] = member;
      continue;
    }
    bkPrintf("CGroupFrontEndMenu '%08x': *** WARNING item %d is %s, not a menu bubble; it is left out\n", crc, i,
             member ? "another kind of node" : "an empty slot");
  }
  for (int i = kept; i < firstFreeItem && nodePtrs; ++i) nodePtrs[i] = nullptr;
  firstFreeItem = kept;
  lastUsedItem = kept - 1;
}

void CGroupFrontEndMenu::PostLoadFixup(CFMode_World* world, int i_nFixupPass) {
  // Set before any of the steps below, because SetupRing and the start test read it.
  m_pxEntityInfo = dynamic_cast<CECGroupFrontEndMenu*>(entityClass);
  CFWorldNodeGroup::PostLoadFixup(world, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    KeepOnlyBubbles();
    // Needs no null check: after KeepOnlyBubbles every slot below firstFreeItem holds a bubble.
    for (int i = 0; i < firstFreeItem; ++i) Bubble(i)->m_pxMenu = this;
    SetupRing();
  }
  if (i_nFixupPass == fLastFixupPassNumber) {
    const CGameProgress* progress = g_globalData.m_pxGameProgress;
    const unsigned int last = progress ? progress->m_unLastMenuCRC : 0;
    // A remembered menu CRC wins outright: only the menu with that CRC opens, whatever startActive
    // says. When it is 0, the menus marked startActive open.
    if (!(last ? last == crc : m_pxEntityInfo && m_pxEntityInfo->startActive)) return;
    // A world named on the command line drives the game over the front end, which is only its
    // backdrop there: its menus stay closed, so that they neither show nor take the pad.
    if (const char* commandLineWorld = UtilBootScreenCommandLineWorld()) {
      bkPrintf("CGroupFrontEndMenu '%08x': the world '%.40s' named on the command line runs, the menu stays closed\n",
               crc, commandLineWorld);
      return;
    }
    OpenMenu();
  }
}

// Picks the starting option, copies the entity's layout values and puts the ring at rest on that
// option. A default bubble that is missing or not in the ring leaves option 0.
void CGroupFrontEndMenu::SetupRing() {
  const CECGroupFrontEndMenu* e = m_pxEntityInfo;
  m_nCurrentMenuOption = 0;
  const CFWorldNode* defaultBubble = e ? e->defaultBubble.nodePtr : nullptr;
  for (int i = 0; i < firstFreeItem && defaultBubble; ++i)
    if (nodePtrs[i] == defaultBubble) m_nCurrentMenuOption = i;
  CalculatePreviousAndNextItems();
  if (e) {
    if (const CFWorldNodeController* node = dynamic_cast<const CFWorldNodeController*>(e->controller.nodePtr))
      m_pxController = node->controller;
    // Degrees become radians with the sign turned: a tilt of 15 gives about -0.262.
    m_fMenuXAngle = -(e->xTilt * MENU_PI / 180.0f);
    m_fSelectedScale = e->selectedScale;
    m_fUnSelectedScale = e->unSelectedScale;
    m_fPreviousItemScale = e->previousItemScale;
    m_fNextItemScale = e->nextItemScale;
    for (int k = 0; k < 4; ++k) m_vOffset[k] = e->menuOffset[k];
  }
  // The angle between neighbours: five bubbles give 72 degrees, about 1.257. An empty ring gets 0
  // rather than a division by zero.
  m_fMenuYAngleInc = firstFreeItem > 0 ? 2.0f * MENU_PI / (float)firstFreeItem : 0.0f;
  // Both angles are set alike, so the menu starts facing its option instead of turning to it.
  m_fMenuYAngle = m_fDesiredMenuYAngle = (float)m_nCurrentMenuOption * m_fMenuYAngleInc;
  CFWorldNodeOverlaySet* set = e ? dynamic_cast<CFWorldNodeOverlaySet*>(e->overlaySet.nodePtr) : nullptr;
  if (set) {
    // The overlays start transparent and hidden; entering Opening shows the set and fades it in.
    // OpenMenu must therefore rebuild the ring before it enters that state, not after.
    if (set->rootOverlay) set->rootOverlay->AlterToColour(127, 127, 127, 0, 0.001f, EFCHANGETYPE_NONE);
    set->ShowNode(0);
  }
}

void CGroupFrontEndMenu::RecalculateBubblePositions() { SetupRing(); }

void CGroupFrontEndMenu::PreShutdown(int pass) { CFWorldNode::PreShutdown(pass); }

void CGroupFrontEndMenu::Update() {
  m_xStateSystem.Update();
  m_xStateSystem.CheckForStateChange();
  UpdateBubblesPositions();
}

// The device status is not used; Idle reads the channels of the menu's own controller.
void CGroupFrontEndMenu::Input(int) { m_xStateSystem.Input(); }

void CGroupFrontEndMenu::PreRender() {
  for (int i = 0; i < firstFreeItem; ++i)
    if (CPropFrontEndMenuBubble* bubble = Bubble(i)) bubble->PreRender();
}

// Checks for the change at once instead of leaving it to the next Update.
void CGroupFrontEndMenu::GoToState(Util_CState* state) {
  m_xStateSystem.ChangeToState(state);
  m_xStateSystem.CheckForStateChange();
}

void CGroupFrontEndMenu::OpenMenu() {
  // The story menu chooses its default bubble afresh at each opening: Continue when a saved game
  // is resident, otherwise New Game. Other menus skip this and open with the option indices they
  // already have.
  if (crc == bkStringLwrCRC(STORY_GROUP_NAME, 0) && m_pxEntityInfo) {
    const char* name = g_globalData.m_uFlags.boSaveGameResident ? STORY_CONTINUE_BUBBLE : STORY_NEW_GAME_BUBBLE;
    const unsigned int wanted = bkStringLwrCRC(name, 0);
    m_pxEntityInfo->defaultBubble.nodeCrc = wanted;
    // Cleared before the search, so that if the wanted bubble is not in the ring SetupRing falls
    // back to option 0 and not to the earlier default.
    m_pxEntityInfo->defaultBubble.nodePtr = nullptr;
    for (int i = 0; i < firstFreeItem; ++i)
      if (nodePtrs[i] && nodePtrs[i]->crc == wanted) m_pxEntityInfo->defaultBubble.nodePtr = nodePtrs[i];
    RecalculateBubblePositions();
  }
  if (CGameMode_FullFrontEnd* frontEnd = FrontEnd()) frontEnd->m_pxCurrentMenu = this;
  GoToState(&m_xStates.xOpening);
}

void CGroupFrontEndMenu::CloseMenu(int i_boGoingBack) {
  // Must come before the state change, since Closing reads it on entry.
  m_boGoingBack = i_boGoingBack;
  GoToState(&m_xStates.xClosing);
  // Cleared only if it is still this menu, so closing one menu cannot drop another that has taken
  // its place.
  if (CGameMode_FullFrontEnd* frontEnd = FrontEnd(); frontEnd && frontEnd->m_pxCurrentMenu == this)
    frontEnd->m_pxCurrentMenu = nullptr;
  const CECGroupFrontEndMenu* e = m_pxEntityInfo;
  CFWorldNodeOverlaySet* set = e ? dynamic_cast<CFWorldNodeOverlaySet*>(e->overlaySet.nodePtr) : nullptr;
  if (set && set->rootOverlay) set->rootOverlay->AlterToColour(127, 127, 127, 0, MENU_FADE_TIME, EFCHANGETYPE_NONE);
}

// Finds the neighbours with wrap-around: in a ring of four at option 0, next is 1 and previous is
// 3. With two bubbles both are the other one, with one both are 0.
void CGroupFrontEndMenu::CalculatePreviousAndNextItems() {
  const int n = firstFreeItem;
  m_nNextMenuOption = m_nCurrentMenuOption + 1;
  if (m_nNextMenuOption >= n) m_nNextMenuOption = 0;
  m_nPreviousMenuOption = m_nCurrentMenuOption - 1;
  if (m_nPreviousMenuOption < 0) m_nPreviousMenuOption += n;
  // Needed for an empty ring, where adding n leaves -1.
  if (m_nPreviousMenuOption < 0) m_nPreviousMenuOption = 0;
}

void CGroupFrontEndMenu::UpdateHintStrings(int select, int cancel, int rotate, int play) {
  CGameMode_FullFrontEnd* frontEnd = FrontEnd();
  if (!frontEnd) return;
  // A locked bubble cannot be chosen, so its select and play hints are off whatever the caller
  // asks; back and rotate still follow the arguments.
  if (FrontEndBubbleIsLocked(Bubble(m_nCurrentMenuOption)))
    frontEnd->EnableHintStrings(0, cancel, rotate, 0);
  else
    frontEnd->EnableHintStrings(select, cancel, rotate, play);
}

void CGroupFrontEndMenu::UpdateOwnHintStrings() {
  const CECGroupFrontEndMenu* e = m_pxEntityInfo;
  // Without entity data the hints stay as the last menu left them.
  if (!e) return;
  UpdateHintStrings(e->showSelectString, e->showBackString, e->showRotateString, e->showPlayString);
}

// Applies the current progress to the level bubbles without reopening the menu, then refreshes the
// hints, which depend on the current bubble's lock.
void CGroupFrontEndMenu::UpdateBubbleLockedStatus() {
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  for (int i = 0; i < firstFreeItem; ++i) {
    CPropFrontEndMenuBubble* bubble = Bubble(i);
    if (!bubble) continue;
    bubble->Appear();
    CPropLockedFrontEndMenuBubble* locked = dynamic_cast<CPropLockedFrontEndMenuBubble*>(bubble);
    const CECPropFrontEndMenuBubble* be = bubble->m_pxEntityInfo;
    if (locked && be && be->menuOptionType == EPSEMENU_OPTION_TYPE_LOAD_LEVEL)
      locked->SetLocked(!(progress && progress->GetLevelComplete(be->levelPrerequisite)));
  }
  UpdateOwnHintStrings();
}

/// The label of the bubble at i to alpha over the scroll time.
static void LabelToAlpha(CPropFrontEndMenuBubble* bubble, unsigned char alpha) {
  if (bubble && bubble->m_pxBubbleLabel) bubble->m_pxBubbleLabel->AlterToAlpha(alpha, MENU_SCROLL_TIME, EFCHANGETYPE_NONE);
}

static void ScaleBubble(CPropFrontEndMenuBubble* bubble, float from, float to) {
  if (bubble) bubble->AlterToScale(from, to, MENU_SCROLL_TIME);
}

// Moves the choice one slot up, in three steps: the old current and outgoing bubbles are dimmed,
// shrunk and deselected, the indices move, and the bubbles in the new roles are scaled. Work on
// the old roles has to come before the indices change.
void CGroupFrontEndMenu::ScrollToTheRight() {
  const int n = firstFreeItem;
  if (n <= 0) return;
  LabelToAlpha(Bubble(m_nCurrentMenuOption), 1);
  // Only rings of more than two have separate next and previous bubbles. With exactly three, the
  // outgoing previous bubble is also the new next one, so its scaling below must come second to
  // take effect.
  if (n > 2)
    ScaleBubble(Bubble(m_nPreviousMenuOption), m_fPreviousItemScale, m_fUnSelectedScale);
  else
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fSelectedScale, m_fUnSelectedScale);
  if (CPropFrontEndMenuBubble* b = Bubble(m_nCurrentMenuOption)) b->Select(0);
  if (++m_nCurrentMenuOption >= n) m_nCurrentMenuOption = 0;
  CalculatePreviousAndNextItems();
  if (n > 2) {
    ScaleBubble(Bubble(m_nNextMenuOption), m_fUnSelectedScale, m_fNextItemScale);
    ScaleBubble(Bubble(m_nPreviousMenuOption), m_fSelectedScale, m_fPreviousItemScale);
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fPreviousItemScale, m_fSelectedScale);
  } else {
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fUnSelectedScale, m_fSelectedScale);
  }
  SelectCurrentOption();
}

// After a scroll: the current bubble is lit and selected, and the ring turns to it.
void CGroupFrontEndMenu::SelectCurrentOption() {
  LabelToAlpha(Bubble(m_nCurrentMenuOption), 127);
  if (CPropFrontEndMenuBubble* b = Bubble(m_nCurrentMenuOption)) b->Select(1);
  // Only the target is set; UpdateBubblesPositions does the turning. It takes the shorter way
  // round, so in a ring of four going from option 3 to 0 is a quarter turn, not three.
  m_fDesiredMenuYAngle = bmVanillaAngularLimit((float)m_nCurrentMenuOption * m_fMenuYAngleInc);
  UpdateOwnHintStrings();
}

// The mirror of ScrollToTheRight: here the next bubble is the one that leaves its role, and the
// choice wraps from 0 to the last slot.
void CGroupFrontEndMenu::ScrollToTheLeft() {
  const int n = firstFreeItem;
  if (n <= 0) return;
  LabelToAlpha(Bubble(m_nCurrentMenuOption), 1);
  if (n > 2)
    ScaleBubble(Bubble(m_nNextMenuOption), m_fNextItemScale, m_fUnSelectedScale);
  else
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fSelectedScale, m_fUnSelectedScale);
  if (CPropFrontEndMenuBubble* b = Bubble(m_nCurrentMenuOption)) b->Select(0);
  if (--m_nCurrentMenuOption < 0) m_nCurrentMenuOption = n - 1;
  CalculatePreviousAndNextItems();
  if (n > 2) {
    ScaleBubble(Bubble(m_nNextMenuOption), m_fSelectedScale, m_fNextItemScale);
    ScaleBubble(Bubble(m_nPreviousMenuOption), m_fUnSelectedScale, m_fPreviousItemScale);
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fNextItemScale, m_fSelectedScale);
  } else {
    ScaleBubble(Bubble(m_nCurrentMenuOption), m_fUnSelectedScale, m_fSelectedScale);
  }
  SelectCurrentOption();
}

void CGroupFrontEndMenu::UpdateBubblesPositions() {
  // An exact comparison is enough, because the last step copies the desired angle instead of
  // adding to the current one.
  if (m_fMenuYAngle != m_fDesiredMenuYAngle) {
    m_fMenuYAngle = bmVanillaAngularLimit(m_fMenuYAngle);
    m_fDesiredMenuYAngle = bmVanillaAngularLimit(m_fDesiredMenuYAngle);
    const float d = bmVanillaFindShortestAngleSigned(m_fDesiredMenuYAngle, m_fMenuYAngle);
    const float step = CFSystem::deltaT60ths * MENU_TURN_PER_60TH;
    if (d != 0.0f) {
      // The step follows frame time and is never larger than the angle left, so the ring cannot
      // swing past its target. A positive difference turns the angle down.
      if (fabsf(d) > step)
        m_fMenuYAngle += d > 0.0f ? -step : step;
      else
        m_fMenuYAngle = m_fDesiredMenuYAngle;
    }
  }
  const float radius = m_pxEntityInfo ? m_pxEntityInfo->groupRadius : 80.0f;
  // Slot i stands at the menu angle less i times the spacing. In a ring of four resting on option
  // 1, the menu angle is 90 degrees, so slot 1 gets 0 and is at the front.
  float a = m_fMenuYAngle;
  for (int i = 0; i < firstFreeItem; ++i) {
    const float point[4] = {0.0f, 0.0f, -radius, 1.0f};
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bmVanillaVectorRotateYZ(p, point, a, 0.0f);
    // Applied after the turn round the ring, so the ring tilts as a whole.
    bmVanillaVectorRotateX(p, m_fMenuXAngle);
    p[0] += m_vOffset[0];
    p[1] += m_vOffset[1];
    // Pushes the ring away along z: with radius 80, no tilt and no offset, the front bubble is at
    // 170 and one opposite it at 330.
    p[2] += m_vOffset[2] + FRONT_END_MENU_DISTANCE;
    p[3] = 1.0f;
    // Sets only the goal; Opening measures how far each bubble still is from it.
    if (CPropFrontEndMenuBubble* bubble = Bubble(i)) bubble->SetDesiredPosition(p);
    a = bmVanillaAngularLimit(a - m_fMenuYAngleInc);
  }
}

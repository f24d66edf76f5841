// The resident-data mode (see the header).
#include "Cameras/CCutsceneManager.h"
#include "CConversationManager.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CWibbleEffect.h"
#include "CGameMode_ResidentData.h"

#include <string.h>

#include "FrontEnd/COverlayManager.h"
#include "CGlobalData.h"
#include "SystemEventCallbacks.h"
#include "TransitionWorlds.h"
#include "bDisplay/displayEffect.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"

#define GAME_NEW new ("File", 0, 0x1001)

// --- Tuning ---
static const float kCutsceneBarHoldSixtieths = 20.0f;
static const float kCutsceneBarFadeRate = 0.1f;
static const float kCutsceneBarHeight = 32.0f;
static const float kPadCheckStartSeconds = 1.5f;
// The bars lie over the whole picture: their depth test always passes.
static const int kBarDepthCompare = 1;

CGameMode_ResidentData::CGameMode_ResidentData()
    : CFMode("CGameMode_ResidentData"),
      m_pxOverlayManager(nullptr),
      m_pxCutsceneManager(nullptr),
      m_pxSpeechManager(nullptr),
      m_pxConversationManager(nullptr),
      m_pxWibbleEffect(nullptr),
      m_pxBloomEffect(nullptr),
      m_pxTransStringPak(nullptr),
      m_fCutsceneBarTimer(kCutsceneBarHoldSixtieths),
      m_boDisplayEffectsRendered(0),
      m_boHudHidden(0),
      m_fPadCheckDelay(0.0f),
      m_nDisplayEffectApplications(0),
      m_nPadRemovalChecks(0) {
  modeFlags.permanent = 1;
  // Groups the allocations of the services below under one heap group; the pop after the last of
  // them must stay paired with this push.
  bkHeapGroupPush("ResidentData");
  m_pxOverlayManager = GAME_NEW COverlayManager();
  // Published at once, before the other services are constructed. The destructor takes the pointer
  // back.
  g_globalData.m_pxOverlayManager = m_pxOverlayManager;
  m_pxCutsceneManager = GAME_NEW CCutsceneManager();
  m_pxSpeechManager = GAME_NEW CSpeechManager();
  m_pxConversationManager = GAME_NEW CConversationManager();
  m_pxWibbleEffect = GAME_NEW CWibbleEffect();
  m_pxBloomEffect = GAME_NEW CBloomEffect();
  bkHeapGroupPop();
  // These places are relative to other modes; the screen fade, for instance, uses -20 for update
  // and 74 for render.
  updatePriority = -30;
  renderPriority = 72;
  postRenderPriority = 120;
  updateBehaviour = preRenderBehaviour = renderBehaviour = postRenderBehaviour = guiBehaviour = EFMODEBEHAVIOUR_ALWAYS;
  pauseFlags.allFlags = FMODEPAUSE_GUI;

  // Bar coordinates have their origin at the screen centre. With the fallback of 640 by 512 the
  // half sizes are 320 and 256, so the top bar spans y from -256 to -224 and the bottom bar from
  // 224 to 256.
  const float hx = feSystem ? feSystem->xRes * 0.5f : 320.0f;
  const float hy = feSystem ? feSystem->yRes * 0.5f : 256.0f;
  // The corners run in triangle strip order, left pair then right pair, as DrawBar passes them on
  // unchanged.
  const float top[4][2] = {{-hx, -hy}, {-hx, -hy + kCutsceneBarHeight}, {hx, -hy}, {hx, -hy + kCutsceneBarHeight}};
  const float bottom[4][2] = {{-hx, hy - kCutsceneBarHeight}, {-hx, hy}, {hx, hy - kCutsceneBarHeight}, {hx, hy}};
  for (int i = 0; i < 4; ++i) {
    // Positions are fixed from here on; the alpha is overwritten by RenderCutsceneBars before each
    // draw.
    m_xCutsceneBarVertsTop[i] = {top[i][0], top[i][1], 0.0f, {0, 0, 0, 127}};
    m_xCutsceneBarVertsBottom[i] = {bottom[i][0], bottom[i][1], 0.0f, {0, 0, 0, 127}};
  }
  m_xCutsceneBarFade.Init(0.0f, 0.0f, kCutsceneBarFadeRate);
  // Zeroes m_boTransitionWaiting too, so Update makes no transition world before LoadTransition
  // has asked for one.
  memset(&m_xDeferredTransitionInfo, 0, sizeof m_xDeferredTransitionInfo);
  // From now on a reset may be a soft one.
  g_globalData.m_xResetFlags.m_boCanISoftResetYet = 1;
}

CGameMode_ResidentData::~CGameMode_ResidentData() {
  // The global is cleared before the delete so that it never points at a dead manager, and only if
  // it still holds this mode's own one.
  if (g_globalData.m_pxOverlayManager == m_pxOverlayManager) g_globalData.m_pxOverlayManager = nullptr;
  delete m_pxOverlayManager;
  delete m_pxCutsceneManager;
  delete m_pxSpeechManager;
  delete m_pxConversationManager;
  delete m_pxWibbleEffect;
  delete m_pxBloomEffect;
}

void CGameMode_ResidentData::Pushed(void* context) {
  CFMode::Pushed(context);
  const unsigned int polls = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_PRERENDER) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_POSTRENDER) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_GUI);
  // The full mask makes this an assignment: the listed polls go on and the rest, input among them,
  // go off.
  SetPollFlags(polls, FMODESTACKFOCUS_ALL);
  // Nothing is opaque, so this mode blocks no kind of focus for other modes on the stack.
  SetOpaqueFlags(0, FMODESTACKFOCUS_ALL);
}

// Cutscenes, speech, conversations, bloom and music stand still during a reset, while the pause menu
// is open on any page but the countdown, and while the controller is out.
static bool ResidentServicesRun() {
  const CGlobalData& g = g_globalData;
  if (g.m_xResetFlags.m_boResetInProgress) return false;
  const CGameMode_PauseMenu* pause = g.m_pxPauseMenu;
  // The countdown page counts as running even though the pause menu is still active. Without a
  // pause menu this test is skipped.
  if (pause && pause->m_boActive && pause->m_eCurrentPage != EPAUSEMENUPAGE_321GO) return false;
  return g.m_boControllerInserted != 0;
}

static bool IsOnModeStack(const CFMode* mode) {
  // A null mode is on no stack, so Update does not wait when there is no transition world.
  if (!feModeStack || !mode) return false;
  for (int i = 0; i < feModeStack->stackSize; ++i)
    if (feModeStack->stack[i] == mode) return true;
  return false;
}

void CGameMode_ResidentData::Update() {
  CFMode::Update();
  CGlobalData& g = g_globalData;
  ++g.m_nFrameCounter;
  // Overlays and the wibble effect stand outside the ResidentServicesRun test and go on during a
  // pause or reset.
  if (m_pxOverlayManager) m_pxOverlayManager->Update();
  if (m_pxWibbleEffect) m_pxWibbleEffect->Update();
  if (ResidentServicesRun()) {
    if (m_pxCutsceneManager) m_pxCutsceneManager->Update();
    if (m_pxSpeechManager) m_pxSpeechManager->Update();
    if (m_pxConversationManager) m_pxConversationManager->Update();
    if (m_pxBloomEffect) m_pxBloomEffect->Update();
    if (g.m_pxMusicHandler) g.m_pxMusicHandler->Update();
    const float dt = CFSystem::deltaT60ths;
    // Counted in sixtieths: 20 lasts ten updates at a step of 2. Being inside the test above, the
    // bars' timer and fade freeze along with the cutscene they belong to.
    if (m_fCutsceneBarTimer > 0.0f) m_fCutsceneBarTimer -= dt;
    // When no ShowCutsceneBars call has renewed the timer, the fade heads back to zero.
    if (m_fCutsceneBarTimer <= 0.0f) m_xCutsceneBarFade.m_valueAim = 0.0f;
    m_xCutsceneBarFade.Update(dt);
    // Must come after the fade's own Update: right after ShowCutsceneBars the value can still be 0
    // with the HUD just hidden, and testing first would bring the HUD straight back. The exact
    // comparison relies on the fade landing on its aim.
    if (m_boHudHidden && m_xCutsceneBarFade.m_value == 0.0f) {
      m_boHudHidden = 0;
      g.RestoreHud(0);
    }
  }
  // Load/save, reset and disk error handling stay outside the test above, since a reset in
  // progress is itself one of the things that stops those services.
  if (g.m_pxLoadSaveManager) g.m_pxLoadSaveManager->Update();
  ResetUpdate();
  DiskErrorUpdate();
  if (m_fPadCheckDelay < kPadCheckStartSeconds)
    m_fPadCheckDelay += CFSystem::deltaTSeconds;
  else if (g.m_uFlags.boAllowPadRemovalCheck)
    ++m_nPadRemovalChecks;  // the check itself does nothing
  // The old world is compared by address only. Once it is off the stack, the request left by
  // LoadTransition is carried out.
  if (m_xDeferredTransitionInfo.m_boTransitionWaiting && !IsOnModeStack(g.m_pxTransitionWorld))
    LoadDeferredTransitionWorld();
  if (g.m_uFlags.boPendingCredits) g.LoadGameCredits();
}

void CGameMode_ResidentData::PreRender() {
  CFMode::PreRender();
  if (g_globalData.m_pxGameDisplay) g_globalData.m_pxGameDisplay->Prep();
}

void CGameMode_ResidentData::Render() {
  CFMode::Render();
  if (m_pxCutsceneManager) m_pxCutsceneManager->Render();
  // Does nothing if the effects were already applied earlier in the frame through a direct call.
  RenderDisplayEffects();
  // Cleared last, which opens the way for one application in the next frame.
  m_boDisplayEffectsRendered = 0;
}

void CGameMode_ResidentData::PostRender() {
  CFMode::PostRender();
  if (m_pxOverlayManager) m_pxOverlayManager->PostUpdate();
}

void CGameMode_ResidentData::RenderDisplayEffects() {
  if (m_boDisplayEffectsRendered) return;
  m_boDisplayEffectsRendered = 1;
  ++m_nDisplayEffectApplications;
  bdApplyDisplayEffects();
}

void CGameMode_ResidentData::ShowCutsceneBars() {
  // A cutscene has to call this again within 20 sixtieths to keep the bars up; each call restarts
  // the full hold.
  m_fCutsceneBarTimer = kCutsceneBarHoldSixtieths;
  m_xCutsceneBarFade.m_valueAim = 1.0f;
  // m_boHudHidden pairs one HideHudComplete with one RestoreHud in Update, however often this is
  // called in between.
  if (m_boHudHidden) return;
  g_globalData.HideHudComplete(1);
  m_boHudHidden = 1;
}

void CGameMode_ResidentData::RenderCutsceneBars() {
  const float fade = m_xCutsceneBarFade.m_value;
  if (fade <= 0.0f) return;
  // Full strength is 127, and the fraction is cut off: a fade of 0.5 gives 63.
  const unsigned char alpha = (unsigned char)(fade * 127.0f);
  for (int i = 0; i < 4; ++i) m_xCutsceneBarVertsTop[i].colour[3] = m_xCutsceneBarVertsBottom[i].colour[3] = alpha;
  // These states are set, not pushed and popped, so drawing that follows and needs lighting or
  // depth writes has to set them itself.
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, kBarDepthCompare, 0);
  bdSetIdentityObjectMatrix();
  // Without a texture the bars take their look from the black vertex colour and its alpha.
  bdSetTexture(0, nullptr);
  DrawBar(m_xCutsceneBarVertsTop);
  DrawBar(m_xCutsceneBarVertsBottom);
}

// Widens the small bar vertex to the full primitive vertex. The normal and texture coordinates are
// constants, as the bars are unlit and untextured.
void CGameMode_ResidentData::DrawBar(const TCutsceneBarVert* bar) {
  _TBPrimVertex strip[4];
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = strip[i];
    v.x = bar[i].x, v.y = bar[i].y, v.z = bar[i].z;
    v.xn = v.yn = 0.0f;
    v.zn = 1.0f;
    for (int c = 0; c < 4; ++c) v.rgba[c] = bar[i].colour[c];
    v.u = v.v = 0.0f;
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, strip, 4);
}

// Copies a name read from a caller's field of srcField characters (terminated or not) into a
// destination of dstSize characters, terminated; 0 with a log line when it does not fit.
static int CopyTransitionName(char* dst, size_t dstSize, const char* src, size_t srcField, const char* what) {
  // The length is bounded by the source field, so an unterminated name is not read past its end. A
  // null name counts as empty.
  const size_t length = src ? strnlen(src, srcField) : 0;
  // Equality is refused as well, because the terminator needs a place: 128 characters of room hold
  // a name of up to 127. A 64 character source field therefore fits in full.
  if (length >= dstSize) {
    bkPrintf("CGameMode_ResidentData::LoadTransition: the %s name does not fit, the transition is refused\n", what);
    return 0;
  }
  // Skipped for an empty name, where src may be null.
  if (length) memcpy(dst, src, length);
  dst[length] = 0;
  return 1;
}

void CGameMode_ResidentData::LoadTransition(const char* transitionName, const char* nextLevelName, int transitionType,
                                            int fromFrontEnd) {
  // Checked as an int before the cast to the enum, so the switch in LoadDeferredTransitionWorld
  // gets one of its six cases.
  if (transitionType < EPSETRANSITION_TYPE_LOADING || transitionType > EPSETRANSITION_TYPE_REVOLUTION_E3) {
    bkPrintf("CGameMode_ResidentData::LoadTransition: transition type %d is out of range, the transition is refused\n",
             transitionType);
    return;
  }
  // Built in a local and copied over only when both names have passed, so a refused call leaves an
  // earlier waiting request as it was.
  TDeferredTransitionInfo next;
  memset(&next, 0, sizeof next);
  if (!CopyTransitionName(next.m_szTransitionName, sizeof next.m_szTransitionName, transitionName,
                          GAME_TRANSITION_SOURCE_NAME_SIZE, "transition") ||
      !CopyTransitionName(next.m_szNextLevelName, sizeof next.m_szNextLevelName, nextLevelName,
                          GAME_TRANSITION_SOURCE_NAME_SIZE, "next level"))
    return;
  next.m_eTransitionType = (EPSETransitionType)transitionType;
  next.m_boFromFrontEnd = fromFrontEnd;
  // Replaces any request still waiting, so of several calls made before the old world has gone,
  // the last accepted one counts.
  m_xDeferredTransitionInfo = next;
  // The old world is taken off the stack here, but its successor is made by a later Update that no
  // longer finds it there.
  if (CGameMode_TransitionWorld* old = g_globalData.m_pxTransitionWorld) {
    if (feModeStack) feModeStack->ExtractMode(old, nullptr);
    m_xDeferredTransitionInfo.m_boTransitionWaiting = 1;
    return;
  }
  LoadDeferredTransitionWorld();
}

void CGameMode_ResidentData::LoadDeferredTransitionWorld() {
  CGlobalData& g = g_globalData;
  // While the pool is active the new world is allocated from it. It is deactivated again right
  // after the switch, before the world is pushed.
  if (g.m_pxTransWorldPool) bkHeapActivatePool(g.m_pxTransWorldPool);
  const TDeferredTransitionInfo& t = m_xDeferredTransitionInfo;
  CGameMode_TransitionWorld* world = nullptr;
  const char* name = t.m_szTransitionName;
  const char* nextName = t.m_szNextLevelName;
  switch (t.m_eTransitionType) {
    case EPSETRANSITION_TYPE_LOADING:
      world = GAME_NEW CGameMode_TransitionWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
    // The default type makes the L7 world; the other types have classes matching their names.
    case EPSETRANSITION_TYPE_DEFAULT:
      world = GAME_NEW CGameMode_L7TransWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
    case EPSETRANSITION_TYPE_LEVEL_4:
      world = GAME_NEW CGameMode_L4TransWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
    case EPSETRANSITION_TYPE_LEVEL_3:
      world = GAME_NEW CGameMode_L3TransWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
    case EPSETRANSITION_TYPE_LEVEL_8:
      world = GAME_NEW CGameMode_L8TransWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
    case EPSETRANSITION_TYPE_REVOLUTION_E3:
      world = GAME_NEW CGameMode_RevE3TransWorld(name, nextName, t.m_eTransitionType, t.m_boFromFrontEnd);
      break;
  }
  if (g.m_pxTransWorldPool) bkHeapDeactivatePool(g.m_pxTransWorldPool, 0);
  if (world) {
    // Pool and node flag are set before the push, so they are in place when the mode stack takes
    // the world over.
    world->vwtHeapPool = g.m_pxTransWorldPool;
    world->worldFlags.userHeapPoolNodes = 1;
    g.PushMode(world);
  }
  // Stored before the current level is told, so the level can already find the new world through
  // the global.
  g.m_pxTransitionWorld = world;
  if (g.m_pxCurrentLevel) g.m_pxCurrentLevel->TransitionWorldLoaded();
  // Ends the request; left set, it would make Update build another world as soon as this one
  // leaves the stack.
  m_xDeferredTransitionInfo.m_boTransitionWaiting = 0;
}

void CGameMode_ResidentData::PackageCallback(EFPackageReason reason, CFPackage* package) {
  CFMode::PackageCallback(reason, package);
  // Only the transition string package is handled; callbacks for other packages go no further than
  // the base class.
  if (!package || package != m_pxTransStringPak) return;
  _TBHeapPool* pool = g_globalData.m_pxTransStringPool;
  switch (reason) {
    case EFPACKAGE_REASON_PRELOAD:
      // The pool stays active from here until the loaded callback, so allocations made while the
      // package loads come from it. The two cases must stay a pair.
      if (pool) bkHeapActivatePool(pool);
      break;
    case EFPACKAGE_REASON_LOADED:
      if (pool) bkHeapDeactivatePool(pool, 0);
      break;
    case EFPACKAGE_REASON_CLOSED:
      // Blocks still allocated at this point are only logged, not freed.
      if (pool && pool->noofAllocs)
        bkPrintf("ERROR: TransStringPool still has %d blocks still allocated:\n", pool->noofAllocs);
      // Forgetting the package makes later callbacks fall out at the test above.
      m_pxTransStringPak = nullptr;
      break;
    default: break;
  }
}

// The game's hooks into the engine: called by the engine's start-up and shutdown at fixed points.
#include "CGlobalData.h"
#include "CNoiseGenerator.h"
#include "Game/Debug/CInputRecorderMode.h"
#include "Game/Debug/CRouteTestMode.h"
#include "CQFController.h"
#include "GameNode.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGameMode_ResidentData.h"
#include "SystemEventCallbacks.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "feCore/feClient.h"
#include "frRuntime/Runtime.h"
#include "EntityClasses/FallingLeavesEffectClass.h"

// The count of entity classes the game's world scripts use.
static const int kNoofEntityClasses = 379;
// Display flag 8 is always on, whatever the command line says.
static const int kForcedDisplayFlag = 8;


void feClientInit(int*, unsigned int*, void**) {
  // Noise is usable before anything else runs; the start-up values are left as they are.
  g_noise.Init();
}

void feRegisterClientClasses() {
  feSystem->applicationName = "Quillfin06";
  for (const TGameNodeRegistration& r : g_gameNodeRegistrations)
    frRegisterNodeFactory(r.className, r.factory);
  feRegisterClass("CFController", ClassFactory_CQFController);
  feRegisterClass("CFCameraContext", ClassFactory_CQFCameraContext);
  GameAddEntityClassDescriptors();
  GameAddFallingLeavesEntityClassAlias();
  frInitRuntimeEx(kNoofEntityClasses);
  RegisterInputRecorderMode();
  RegisterRouteTestMode();
  feEnvVars->SetNumericVar("dispflags", feGetVarInt("dispflags", "df", 0) | kForcedDisplayFlag, 1);
}

void feClientEnterMainLoop() {
  g_globalData.m_pxDiskErrorEventClient = bkTrapEventCallback("_DiskError", DiskErrorCallback, nullptr);
  g_globalData.m_pxResetEventClient = bkTrapEventCallback("_Reset", ClientResetCallback, nullptr);
  bkSetFileSearchPath(0, 2, "PACKAGES_GCN", "AUDIOGCN");
  bkSetVerboseLevel(BDVERBOSE_WARNINGS, 0xFFFFFFFFu, 0);
  feModeStack->traceEvents = 0;
  g_globalData.InitAtGameBoot();
}

// The pause menu's resident world keeps resources (its font) that worlds pushed after it share, and
// while a page is up the menu moves to the top of the stack. Before the shutdown's flush it goes back
// down to just above the resident-data mode, so that every world pushed after it is freed first.
static void LowerPauseMenuForShutdown() {
  CFModeStack* stack = feModeStack;
  CFMode* pause = g_globalData.m_pxPauseMenu;
  if (!stack || !pause) return;
  int at = -1, floor = 0;
  for (int i = 0; i < stack->stackSize; ++i) {
    if (stack->stack[i] == pause) at = i;
    if (stack->stack[i] == (CFMode*)g_globalData.m_pxResidentData) floor = i + 1;
  }
  for (; at > floor; --at) stack->fMoveModeNow(EFMODESTACKMOVETYPE_DOWN, pause, nullptr);
}

void feClientExitMainLoop() { LowerPauseMenuForShutdown(); }

// Modes still queued to be pushed (a boot mode popped by the shutdown's flush may queue the next one)
// may live in the game's heap pools, which go with the game before the mode stack does: they are let
// go first.
static void ReleaseQueuedModes() {
  CFModeStack* stack = feModeStack;
  if (!stack) return;
  int kept = 0;
  for (int i = 0; i < stack->actionQueueSize; ++i) {
    _TFModeStackQueueEntry& e = stack->actionQueue[i];
    if ((e.action == EFMODESTACKACTIONTYPE_PUSH || e.action == EFMODESTACKACTIONTYPE_INSERT) && e.mode) {
      e.mode->Release();
      continue;
    }
    stack->actionQueue[kept++] = e;
  }
  stack->actionQueueSize = kept;
  g_globalData.m_pxFullFrontEnd = nullptr;
}

void feClientShutdown() {
  ReleaseQueuedModes();
  if (g_globalData.m_pxDiskErrorEventClient) bkDeleteEventClient(g_globalData.m_pxDiskErrorEventClient);
  if (g_globalData.m_pxResetEventClient) bkDeleteEventClient(g_globalData.m_pxResetEventClient);
  g_globalData.m_pxDiskErrorEventClient = g_globalData.m_pxResetEventClient = nullptr;
  g_globalData.ShutdownAtGameEnd();
}

// The base of the game's world-backed modes.
#include "CGameMode_WorldBase.h"
#include "Effects/CWibbleEffect.h"
#include "Effects/FxHalo.h"
#include "Effects/FxTintVolume.h"
#include "Effects/FxZipatone.h"
#include "LevelObjects/CPropSkyDome.h"

#include "FrontEnd/COverlayManager.h"
#include "CGlobalData.h"
#include "UtilNodes.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// Runs the frame, drawing and loading steps shared by world modes, wrapping each CFMode_World step
// with the game's own work. The mode owns a sound manager and a camera manager, which are driven
// before or after the base's update phases. Pushing the mode registers the render callbacks, and
// drawing then runs them by priority to switch the character light and add effects. Render picks
// the picture's aspect ratio before the base draws, and RenderNodes sets the overlays' ratio. The
// character and shadow lights arrive through SetupCharacterLightAndShadow; until then the
// character light callbacks do nothing.
#define GAME_NEW new ("File", 0, 0x1001)

static const float kAspectWide = 16.0f / 9.0f;
static const float kAspectNormal = 4.0f / 3.0f;
static const int kFullLightFade = 256;

// Both managers receive this mode while it is still being constructed, when only the CFMode_World
// part is complete. The aspect ratio starts at 4:3 and is chosen again on each Render.
CGameMode_WorldBase::CGameMode_WorldBase(unsigned int flags, const char* name)
    : CFMode_World(flags, name),
      m_pxSFXManager(GAME_NEW CSFXManager(this)),
      m_pxCameraManager(GAME_NEW CCameraManager(this)),
      m_boOverrideAmbient(0),
      m_pxShadowLightingRig(nullptr),
      m_pxCharacterLight(nullptr),
      m_boAllowWidescreenAspectRatio(1),
      m_boAllowWidescreenOverlays(1),
      m_nRenderCallbacks(0),
      m_fAspectRatio(kAspectNormal),
      m_nSimulationNodesTimed(0),
      m_boCharacterLightRigApplied(0),
      m_boCharacterLightOn(0) {
  // The ambient colour starts as a mid grey, 127 of 255 per channel, which GetAmbientLight hands
  // out until something sets another colour.
  for (unsigned char& c : m_xAmbientCol) c = 127;
  const unsigned int draw =
      FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_PRERENDER) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_POSTRENDER);
  // The same mask is passed twice, so the pre-render and post-render bits are both selected and
  // switched on, and other poll bits are not in the mask.
  SetPollFlags(draw, draw);
  worldFlags.dontSetListenerPos = 1;
}

CGameMode_WorldBase::~CGameMode_WorldBase() {
  delete m_pxSFXManager;
  delete m_pxCameraManager;
  // The rig is released to the heap rather than deleted, matching SetupCharacterLightAndShadow.
  // The lights it points to are not freed here.
  if (m_pxShadowLightingRig) bkHeapFree(m_pxShadowLightingRig);
  m_pxShadowLightingRig = nullptr;
}

// Keeps a record of the callback in the mode's own table and registers it with the base. When the
// table is full the call does neither, so a callback is never registered without a record. A null
// callback is recorded only. The priority is narrowed to char, so it must fit in a signed byte;
// those used here run from -96 to 99.
void CGameMode_WorldBase::AddRenderCallback(int priority, const char* name, void* context, int flags,
                                            TFWorldRenderCallback callback) {
  if (m_nRenderCallbacks >= GAME_MAX_RENDER_CALLBACKS) return;
  m_axRenderCallbacks[m_nRenderCallbacks++] = {priority, name, context, flags};
  if (callback) CFMode_World::AddRenderCallback((char)priority, callback, context, (char)flags, 0);
}

// The halftone's switches: its levels over the props clear, over the effects set.
static const int t_zipatoneprops = 0;
static const int t_zipatoneeffects = 1;

void CGameMode_WorldBase::Pushed(void* context) {
  CFMode_World::Pushed(context);
  if (!SetupRenderCallbacks()) return;
  // Restarts the table at its first slot, so a mode pushed again does not run out of entries.
  m_nRenderCallbacks = 0;
  AddRenderCallback(-96, "CPropSkyDome::RenderCallback_StartBatch", nullptr, 5, CPropSkyDome::RenderCallback_StartBatch);
  AddRenderCallback(-96, "CPropSkyDome::RenderCallback_EndBatch", nullptr, 6, CPropSkyDome::RenderCallback_EndBatch);
  // The context value tells the shared halftone callbacks which batch they serve: 0 and 1 for the
  // two prop levels, -1 for the effects.
  if (t_zipatoneprops) {
    AddRenderCallback(-54, "CFxZipatone::RenderCallback_StartBatch", (void*)0, 5, CFxZipatone::RenderCallback_StartBatch);
    AddRenderCallback(-54, "CFxZipatone::RenderCallback_EndBatch", (void*)0, 6, CFxZipatone::RenderCallback_EndBatch);
    AddRenderCallback(-52, "CFxZipatone::RenderCallback_StartBatch", (void*)1, 5, CFxZipatone::RenderCallback_StartBatch);
    AddRenderCallback(-52, "CFxZipatone::RenderCallback_EndBatch", (void*)1, 6, CFxZipatone::RenderCallback_EndBatch);
  }
  if (t_zipatoneeffects) {
    AddRenderCallback(92, "CFxZipatone::RenderCallback_StartBatch", (void*)-1, 5, CFxZipatone::RenderCallback_StartBatch);
    AddRenderCallback(92, "CFxZipatone::RenderCallback_EndBatch", (void*)-1, 6, CFxZipatone::RenderCallback_EndBatch);
  }
  // Each start and end pair brackets a priority band: the light goes on at -11 and off at -10,
  // then on again at 19 and off at 20. GetAmbientLight tests for -11 and -10 too, so the first
  // band must change in both places.
  AddRenderCallback(-11, "CharacterLightCallback_StartBatch", this, 1, CharacterLightCallback_StartBatch);
  AddRenderCallback(-10, "CharacterLightCallback_EndBatch", this, 2, CharacterLightCallback_EndBatch);
  AddRenderCallback(19, "CharacterLightCallback_StartBatch", this, 1, CharacterLightCallback_StartBatch);
  AddRenderCallback(20, "CharacterLightCallback_EndBatch", this, 2, CharacterLightCallback_EndBatch);
  AddRenderCallback(72, "CFxTintVolume::RenderCallback_StartBatch", nullptr, 5, CFxTintVolume::RenderCallback_StartBatch);
  AddRenderCallback(72, "CFxTintVolume::RenderCallback_EndBatch", nullptr, 6, CFxTintVolume::RenderCallback_EndBatch);
  AddRenderCallback(80, "CFxHalo::RenderCallback_StartBatch", nullptr, 5, CFxHalo::RenderCallback_StartBatch);
  AddRenderCallback(80, "CFxHalo::RenderCallback_EndBatch", nullptr, 6, CFxHalo::RenderCallback_EndBatch);
  // Has the highest priority of the callbacks added here, 99, and takes the mode as context
  // although the callback ignores it.
  AddRenderCallback(99, "DisplayEffectsRenderCallback", this, 2, DisplayEffectsRenderCallback);
}

void CGameMode_WorldBase::PrePop(void* context) {
  CFMode_World::PrePop(context);
  if (!fePackageHandler) return;
  char name[160];
  frFormatName(name, sizeof name, "%s%s_vwtm", packagePath, worldName);
  // The package is looked up by the CRC of its lower-cased name, built from the path, the world
  // name and the suffix. If it is not found there is nothing to release.
  if (CFPackage* package = fePackageHandler->GetPackageHandleByCRC(bkStringLwrCRC(name, 0))) {
    package->flags.temporary = 1;
    fePackageHandler->SetPackagePriority(package, EFPACKAGEPRIORITY_NOTNEEDED, this, 0);
  }
}

void CGameMode_WorldBase::Update() {
  // While a reset is in progress the whole base update is skipped, not only the managers' part.
  if (g_globalData.m_xResetFlags.m_boResetInProgress) return;
  CFMode_World::Update();
}

void CGameMode_WorldBase::Update_Main() {
  // The camera manager moves first, so the base's main update already sees this frame's camera
  // work.
  if (m_pxCameraManager) m_pxCameraManager->Update();
  CFMode_World::Update_Main();
}

void CGameMode_WorldBase::PostUpdate_Main() {
  CFMode_World::PostUpdate_Main();
  if (m_pxSFXManager) m_pxSFXManager->RefreshSoundList();
  if (m_pxCameraManager) m_pxCameraManager->PostUpdate();
}

void CGameMode_WorldBase::EndUpdate_Main() {
  CFMode_World::EndUpdate_Main();
  if (m_pxCameraManager) m_pxCameraManager->CheckCameraTargetTeleportation();
}

void CGameMode_WorldBase::Update_WaitingForGlobalPackage() {
  // Holds the mode in its waiting state until the handler has finished loading at the needed
  // priority. With no handler the base step runs at once.
  if (fePackageHandler && !fePackageHandler->FinishedLoading(EFPACKAGEPRIORITY_NEEDED)) return;
  CFMode_World::Update_WaitingForGlobalPackage();
}

void CGameMode_WorldBase::GlobalPackageLoaded() {
  CFMode_World::GlobalPackageLoaded();
  // A neutral 1:1 ratio applies only until the next RenderNodes, which sets 16:9 or 4:3.
  if (g_globalData.m_pxOverlayManager) g_globalData.m_pxOverlayManager->SetAspectRatio(1, 1);
}

void CGameMode_WorldBase::DisplayEffectsRenderCallback(CFMode_World*, void*) {
  if (CGameMode_ResidentData* resident = g_globalData.m_pxResidentData) {
    // The wibble distorts the level's picture, not the pause menu drawn over it; the countdown is
    // part of play.
    const CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
    const bool menuShown = pause && pause->m_boActive && pause->m_eCurrentPage != EPAUSEMENUPAGE_321GO;
    if (resident->m_pxWibbleEffect && !menuShown) resident->m_pxWibbleEffect->Render();
    resident->RenderDisplayEffects();
    resident->RenderCutsceneBars();
  }
}

void CGameMode_WorldBase::CharacterLightCallback_StartBatch(CFMode_World*, void* context) {
  CGameMode_WorldBase* mode = (CGameMode_WorldBase*)context;
  if (!mode || !mode->m_pxCharacterLight) return;
  // The world's rig is set once, at the first batch that has a character light; the flag stops
  // later batches from setting it again.
  if (!mode->m_boCharacterLightRigApplied) {
    mode->SetLightingRig(mode->globalLightingRig);
    mode->worldFlags.usingWorldLighting = 1;
    mode->m_boCharacterLightRigApplied = 1;
  }
  mode->SwitchCharacterLight(1);
}

void CGameMode_WorldBase::CharacterLightCallback_EndBatch(CFMode_World*, void* context) {
  CGameMode_WorldBase* mode = (CGameMode_WorldBase*)context;
  if (!mode || !mode->m_pxCharacterLight) return;
  mode->SwitchCharacterLight(0);
}

// The requested state is recorded even when there is no light source or lighting context to
// switch, so m_boCharacterLightOn tells what was asked for, not what took effect.
void CGameMode_WorldBase::SwitchCharacterLight(int on) {
  m_boCharacterLightOn = on;
  CFLightsource* source = m_pxCharacterLight ? m_pxCharacterLight->light : nullptr;
  if (source && lightingContext) lightingContext->Enable(source, on);
}

void CGameMode_WorldBase::RenderNodes() {
  if (TBDataArrayWide* list = visibleNodeList) {
    // All marks are cleared in a pass of their own before any node is pre-rendered. A node listed
    // twice is then handled once: its second entry finds the mark set by the first. Clearing
    // inside the second loop would lose that.
    for (int i = 0; i < list->noofElements; ++i) ((CFWorldNode*)(void*)list->array[i].context.ptr)->nodeFlags.preRendered = 0;
    for (int i = 0; i < list->noofElements; ++i) {
      CFWorldNode* node = (CFWorldNode*)(void*)list->array[i].context.ptr;
      if (node->type > EFWORLDNODETYPE_ADVANCED_LAST || node->nodeFlags.preRendered || !node->pollFlags.preRender) continue;
      node->UserFunction3(nullptr);
      node->nodeFlags.preRendered = 1;
    }
  }
  ResizeOverlaysForAspectRatio();
  CFMode_World::RenderNodes();
}

void CGameMode_WorldBase::CameraMovedThroughPortal(CFCamera* camera, CFWorldNodePortal* portal, CFWorldNodeRoom* room) {
  CFMode_World::CameraMovedThroughPortal(camera, portal, room);
  if (m_pxCameraManager) m_pxCameraManager->SetCameraNodeRoom(camera, room);
}

void CGameMode_WorldBase::GetAmbientLight(CFWorldNode* node, TFColour* colour, char* debugString) {
  if (!colour) return;
  const CFWorldNodeAdvanced* advanced = node ? dynamic_cast<const CFWorldNodeAdvanced*>(node) : nullptr;
  // Props and simulation objects at midground priority -11 or -10, the first character light band,
  // keep the base's ambient light unless the override is on. For example, a prop at -11 goes to
  // the base, while one at 19, or a null node, gets m_xAmbientCol. The colour's alpha is left as
  // the caller had it on that second path.
  if (!m_boOverrideAmbient && advanced &&
      (node->type == EFWORLDNODETYPE_SIMULATIONOBJECT || node->type == EFWORLDNODETYPE_PROP)) {
    const int priority = advanced->midgroundPriority;
    if (priority == -11 || priority == -10) {
      CFMode_World::GetAmbientLight(node, colour, debugString);
      return;
    }
  }
  colour->r = m_xAmbientCol[0];
  colour->g = m_xAmbientCol[1];
  colour->b = m_xAmbientCol[2];
}

void CGameMode_WorldBase::SetSimulationTiming() {
  if (!worldSector) return;
  CFWorldNode* head = worldSector->firstNodeOfType[EFWORLDNODETYPE_SIMULATION];
  if (!head) return;
  CFWorldNode* node = head;
  // The list of nodes of one type may be circular, so the walk ends on returning to the head as
  // well as on null. The body runs before the test because the head itself must be handled.
  do {
    CFWorldNodeSimulation* simulation = dynamic_cast<CFWorldNodeSimulation*>(node);
    if (simulation && simulation->HasSimulation()) {
      simulation->maxTimestep = GAME_SIMULATION_MAX_TIMESTEP;
      bcSimulationChangeSubstep(simulation->Simulation(), GAME_SIMULATION_SUBSTEP);
      ++m_nSimulationNodesTimed;
    }
    node = node->nextOfType;
  } while (node && node != head);
}

void CGameMode_WorldBase::PostLoadFixup(int passNumber, int sectorNum) {
  CFMode_World::PostLoadFixup(passNumber, sectorNum);
  // Waits for the last fixup pass, and for sector 0 only, so the timing is not applied again for
  // each sector.
  if (passNumber == fLastFixupPassNumber && sectorNum == 0) SetSimulationTiming();
}

void CGameMode_WorldBase::PostScriptParse() {
  CFMode_World::PostScriptParse();
  if (worldAudioPackage) worldAudioPackage->flags.temporary = 1;
  // String tables registered while the script loaded ask for their packages now.
  if (g_globalData.m_pxStringTableManager) g_globalData.m_pxStringTableManager->ProcessStringTableList();
}

void CGameMode_WorldBase::GainedVisibility(TFModeStackFocusFlags flags) {
  CFMode_World::GainedVisibility(flags);
  // The frame lock is set only when the update focus is among the bits gained. SetFPSLock is
  // virtual, so a derived mode's own choice applies here.
  if (flags.allFlags & FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE)) SetFPSLock();
}

void CGameMode_WorldBase::Render() {
  // Wide needs both the global setting and this mode's permission; otherwise the ratio is 4:3. It
  // is set before the base renders so that this frame uses it.
  m_fAspectRatio = g_globalData.m_boWidescreen && m_boAllowWidescreenAspectRatio ? kAspectWide : kAspectNormal;
  CFMode_World::Render();
}

void CGameMode_WorldBase::ResizeOverlaysForAspectRatio() {
  COverlayManager* overlays = g_globalData.m_pxOverlayManager;
  if (!overlays) return;
  // Overlays have their own permission, separate from the picture's, so a mode can draw a 16:9
  // picture with 4:3 overlays.
  if (g_globalData.m_boWidescreen && m_boAllowWidescreenOverlays)
    overlays->SetAspectRatio(16, 9);
  else
    overlays->SetAspectRatio(4, 3);
}

void CGameMode_WorldBase::SetupCharacterLightAndShadow(CFWorldNodeLight* characterLight, CFWorldNodeLight* shadowLight) {
  // Calling this again replaces the rig, so the old one is freed first. With a null shadow light
  // the new rig is still created but gets no light entry.
  if (m_pxShadowLightingRig) bkHeapFree(m_pxShadowLightingRig);
  m_pxCharacterLight = characterLight;
  // The shadows are cast by the one shadow light, at full strength.
  m_pxShadowLightingRig = CreateLightingRig(1, 0);
  if (m_pxShadowLightingRig && shadowLight) {
    m_pxShadowLightingRig->noofLights = 1;
    m_pxShadowLightingRig->lights[0].lightPtr = shadowLight;
    m_pxShadowLightingRig->lights[0].fade = kFullLightFade;
  }
}

void CGameMode_WorldBase::SetFPSLock() { UtilClearFPSLock(); }

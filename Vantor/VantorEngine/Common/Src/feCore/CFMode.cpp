// The mode base: default operations, contexts, flags and the controller ring.
#include "feCore/CFMode.h"

#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFController.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"

// Gives modes their default behaviour: input, update and render calls are passed on to the
// contexts the mode holds and to its controllers. A context may be null, and the calls test for
// that. The controllers form a ring that starts at controllerList and is walked until it comes
// round again. Changing the poll or opaque flags just marks the mode stack, which works out focus
// and visibility later and reports them through the Gained and Lost calls.
CFMode::CFMode(const char* name)
    : CFFactoryClass(name),
      controllerList(nullptr),
      priorities{FMODE_DEFAULT_INPUT_PRIORITY, FMODE_DEFAULT_UPDATE_PRIORITY, FMODE_DEFAULT_PRERENDER_PRIORITY,
                 FMODE_DEFAULT_RENDER_PRIORITY, FMODE_DEFAULT_POSTRENDER_PRIORITY},
      cameraContext(nullptr),
      displayContext(nullptr),
      lightingContext(nullptr),
      soundContext(nullptr),
      timeRunning60ths(0.0f) {
  for (EFModeBehaviour& b : behaviours) b = EFMODEBEHAVIOUR_NORMAL;
  opaqueFlags.allFlags = 0;
  // With no poll bits a mode is not polled and gets neither focus nor visibility, so they have to
  // be set before it does anything on the stack.
  pollFlags.allFlags = 0;
  hasFocusFlags.allFlags = prevFocusFlags.allFlags = 0;
  hasVisibilityFlags.allFlags = prevVisibilityFlags.allFlags = 0;
  // The stack skips Input and Update when these bits share one with its own pauseFlags, so by
  // default a mode stops for the debug pause alone.
  pauseFlags.allFlags = FMODEPAUSE_DEBUG;
  modeFlags.allFlags = 0;
}

CFMode::~CFMode() {
  delete displayContext;
  delete lightingContext;
  delete cameraContext;
  delete soundContext;
  // Cleared before the controllers and clients go, so nothing reached from their release can
  // follow a pointer to a deleted context.
  displayContext = nullptr;
  lightingContext = nullptr;
  cameraContext = nullptr;
  soundContext = nullptr;
  ReleaseAllControllers();
  RemoveAllResourceClients(FMODE_RESCLIENT_ALL, 1);
  if (fePackageHandler) fePackageHandler->ClearPriorites(this);
}

// --- Default operations ---

void CFMode::Pushed(void*) {}
// Called while the mode is still on the stack; PostPop follows once it is off, just before the
// stack releases it.
void CFMode::PrePop(void*) {}
void CFMode::PostPop(void*) {}

void CFMode::Update() {
  const float dt = CFSystem::deltaT60ths;
  if (cameraContext) cameraContext->SetupView();
  // Advances just when Update runs, so time spent paused is not counted.
  timeRunning60ths += dt;
  if (cameraContext) cameraContext->fUpdate(dt);
  if (displayContext) displayContext->fUpdate(dt);
  if (lightingContext) lightingContext->fUpdate(dt);
  if (soundContext) soundContext->fUpdate(dt);
}

void CFMode::PreRender() {}

void CFMode::Render() {
  if (cameraContext) cameraContext->SetupView();
  if (displayContext) displayContext->fSetupDisplay();
  // Repeated on each render because another mode's context may have taken the lights since, and
  // because this sends the current ambient colour.
  if (lightingContext) lightingContext->fActivate();
}

void CFMode::PostRender() {}

void CFMode::Input(int) {
  if (cameraContext) cameraContext->fInput(CFSystem::deltaT60ths);
  CFController* c = controllerList;
  if (!c) return;
  // The start of the ring is also its end mark, so the test has to come after the first step. The
  // next pointer is read after the call, which means a controller must stay in the ring during its
  // own Update.
  do {
    c->Update();
    c = c->next;
  } while (c != controllerList);
}

void CFMode::GainedFocus(TFModeStackFocusFlags) {}
void CFMode::LostFocus(TFModeStackFocusFlags) {}

// The flags hold just the types gained now, not all that are visible. An override that does not
// call this leaves the sound context and controllers asleep.
void CFMode::GainedVisibility(TFModeStackFocusFlags flags) {
  if (flags.soundFx && soundContext) soundContext->fActivate();
  if (flags.input && controllerList) {
    CFController* c = controllerList;
    do {
      c->fGainedVisibility();
      c = c->next;
    } while (c != controllerList);
  }
}

void CFMode::LostVisibility(TFModeStackFocusFlags flags) {
  if (flags.soundFx && soundContext) soundContext->fDeactivate();
  if (flags.input && controllerList) {
    CFController* c = controllerList;
    do {
      c->fLostVisibility();
      c = c->next;
    } while (c != controllerList);
  }
}

void CFMode::PackageCallback(EFPackageReason, CFPackage*) {}

void CFMode::ForceDebounce() {
  CFController* c = controllerList;
  if (!c) return;
  do {
    c->ForceDebounce();
    c = c->next;
  } while (c != controllerList);
}

// Despite the name, this and the three below create a new context on each call and do not store it
// in the mode.
CFCameraContext* CFMode::GetCameraContext() {
  return static_cast<CFCameraContext*>(feCreateClass("CFCameraContext"));
}
CFLightingContext* CFMode::GetLightingContext() {
  return static_cast<CFLightingContext*>(feCreateClass("CFLightingContext"));
}
CFDisplayContext* CFMode::GetDisplayContext() {
  return static_cast<CFDisplayContext*>(feCreateClass("CFDisplayContext"));
}
CFSoundContext* CFMode::GetSoundContext() { return static_cast<CFSoundContext*>(feCreateClass("CFSoundContext")); }

// --- Contexts and flags ---

void CFMode::SetSoundContext(CFSoundContext* context) {
  // The mode owns the context from here on: its destructor deletes the one it holds.
  soundContext = context;
  if (context) context->modePtr = this;
}

void CFMode::SetPollFlags(unsigned int newFlags, unsigned int flagMask) {
  // Bits outside the mask keep their value: flags 0110 with new flags 0001 and mask 0011 become
  // 0101.
  pollFlags.allFlags = (pollFlags.allFlags & ~flagMask) | (newFlags & flagMask);
  if (feModeStack) feModeStack->flagsNeedUpdating = 1;
}

void CFMode::SetOpaqueFlags(unsigned int newFlags, unsigned int flagMask) {
  opaqueFlags.allFlags = (opaqueFlags.allFlags & ~flagMask) | (newFlags & flagMask);
  if (feModeStack) feModeStack->flagsNeedUpdating = 1;
}

// --- Controllers ---

CFController* CFMode::CreateController() {
  CFController* controller = static_cast<CFController*>(feCreateClass("CFController"));
  if (!controller) return nullptr;
  if (controllerList) {
    // The new one goes at the ring's end, just before its start.
    controller->next = controllerList;
    // The old last controller is read from controllerList->prev here and in the next step, so that
    // pointer must be overwritten last.
    controller->prev = controllerList->prev;
    controllerList->prev->next = controller;
    controllerList->prev = controller;
  } else {
    // No links are set, so this relies on a new controller being linked to itself.
    controllerList = controller;
  }
  // Brings a controller made while the mode is hidden into the same state as its neighbours;
  // GainedVisibility wakes them together.
  if (!hasVisibilityFlags.input) controller->fLostVisibility();
  return controller;
}

CFController* CFMode::CreateController(int pad, int noofInputs, _TFInputChannelDesc* channelDescriptions,
                                       _TFInputBindingDesc* bindingDescriptions) {
  CFController* controller = CreateController();
  if (controller) controller->CreateControllerMap(pad, noofInputs, channelDescriptions, bindingDescriptions);
  return controller;
}

void CFMode::ReleaseController(CFController* controller) {
  if (!controller) return;
  // The start moves on before the links are cut, and becomes null when this was the last
  // controller. ReleaseAllControllers needs that to finish.
  if (controllerList == controller) controllerList = controller->next != controller ? controller->next : nullptr;
  controller->prev->next = controller->next;
  controller->next->prev = controller->prev;
  controller->prev = controller->next = controller;
  controller->Release();
}

void CFMode::ReleaseAllControllers() {
  while (controllerList) ReleaseController(controllerList);
}

// --- Resource clients ---

void CFMode::RemoveAllResourceClients(int resourceType, int freeClient) {
  if (!feResourceHandler) return;
  CFResourceClient* sentinel = &feResourceHandler->resourceClientList;
  CFResourceClient* c = sentinel->nextClient;
  while (c != sentinel) {
    // Releasing or unregistering takes the client out of the list.
    CFResourceClient* next = c->nextClient;
    if (c->mode == this && (resourceType == FMODE_RESCLIENT_ALL || c->clientType == resourceType)) {
      // Detached first, so that a client kept alive by other references no longer points at this
      // mode.
      c->AttachToMode(nullptr);
      if (freeClient)
        c->Release();
      else
        feResourceHandler->UnregisterClient(c);
    }
    c = next;
  }
}

// A packageCRC of 0 accepts any package, and the first match in list order is returned.
CFResourceClient* CFMode::FindResourceClient(unsigned int resourceCRC, unsigned int packageCRC, int resourceType) {
  if (!feResourceHandler) return nullptr;
  CFResourceClient* sentinel = &feResourceHandler->resourceClientList;
  for (CFResourceClient* c = sentinel->nextClient; c != sentinel; c = c->nextClient) {
    if (c->mode == this && c->nameCRC == resourceCRC &&
        (resourceType == FMODE_RESCLIENT_ALL || c->clientType == resourceType) &&
        (!packageCRC || c->packageCRC == packageCRC))
      return c;
  }
  return nullptr;
}

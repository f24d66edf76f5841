// The engine's script actions for sound (one-shot and ambient sounds, the world's audio packages,
// global reverb) and for the camera's wobble.
#include <cstring>

#include "bSound/wave.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNode.h"
#include "FunctionActionSupport.h"
#include "qexp_FaCameraWobble.h"
#include "qexp_FaPlaySound2D.h"
#include "qexp_FaPlaySound3D.h"
#include "qexp_FaSetReverbGameCube.h"
#include "qexp_FaSetReverbGeneric.h"
#include "qexp_FaSetReverbPC.h"
#include "qexp_FaSetReverbPS2.h"
#include "qexp_FaSetReverbXbox.h"
#include "qexp_FaSetSoundPackages.h"
#include "qexp_FaStartAmbientSound.h"
#include "qexp_FaStopAmbientSound.h"

namespace {

// The sound context's flags: a plain sound that skips the effects; a positional one that skips them,
// and one that follows its position.
constexpr unsigned int kPlainBypassEffects = 0x200u;
constexpr unsigned int kPositionalBypassEffects = 0x10000000u;
constexpr unsigned int kPositionalTracking = 0x08000000u;

/// The name a script gives a node to mean "the actor playing the current animation event".
constexpr unsigned int kAnimEventActorName = 0xDC26D74Au;

CFSoundContext* fCurrentSoundContext() {
  CFMode_World* world = fCurrentWorld();
  return world ? world->soundContext : nullptr;
}

void fSetReverb(int type, unsigned char level, unsigned char delay, unsigned char feedback) {
  TBGlobalReverbSetting setting;
  setting.reverbType = type;
  setting.level = level;
  setting.delay = delay;
  setting.feedback = feedback;
  bsEnableGlobalReverb(&setting);
}

}  // namespace

// --- Sounds -----------------------------------------------------------------------------------------------

void FaPlaySound2D(CFFunctionActionParms* parms) {
  CFFaPlaySound2D* block = static_cast<CFFaPlaySound2D*>(parms);
  if (CFSoundContext* sounds = fCurrentSoundContext())
    sounds->PlaySound(block->soundName.attributeCRC, block->volume, block->bypassEffects ? kPlainBypassEffects : 0u);
}

void FaPlaySound3D(CFFunctionActionParms* parms) {
  CFFaPlaySound3D* block = static_cast<CFFaPlaySound3D*>(parms);
  CFSoundContext* sounds = fCurrentSoundContext();
  if (!sounds) return;
  const unsigned int soundCRC = block->soundName.attributeCRC;
  CFWorldNode* node = block->nodeName.nodeCrc ? fLazyNode(block->nodeName) : nullptr;
  // The reserved name stands for the actor whose animation event is playing: its owner node, looked up
  // afresh each time (the event's actor changes from one play to the next).
  if (!node && block->nodeName.nodeCrc == kAnimEventActorName && fAnimEventParms.fAnimEventActorInstance) {
    CFActorResource* owner = (CFActorResource*)fAnimEventParms.fAnimEventActorInstance->feActorResourcePtr;
    node = owner ? owner->ownerNode : nullptr;
  }
  if (node && node->transform) {
    unsigned int flags = block->bypassEffects ? kPositionalBypassEffects : 0u;
    if (block->isTracking) flags |= kPositionalTracking;
    sounds->PlaySoundPositional(soundCRC, block->volume, node->transform->position, block->minDistance,
                                block->maxDistance, flags);
    return;
  }
  sounds->PlaySound(soundCRC, block->volume, block->bypassEffects ? kPlainBypassEffects : 0u);
}

void FaStartAmbientSound(CFFunctionActionParms* parms) {
  CFFaStartAmbientSound* block = static_cast<CFFaStartAmbientSound*>(parms);
  CFSoundContext* sounds = fCurrentSoundContext();
  if (!sounds) return;
  CFSoundResource* sound = sounds->CreateSound(0xFFFFFFFFu, block->soundName.attributeCRC, 0, block->volume, 0);
  if (!sound) return;
  sound->fadeInTime = (float)block->fadeDelay * 1000.0f;
  sound->Start();
}

void FaStopAmbientSound(CFFunctionActionParms* parms) {
  CFFaStopAmbientSound* block = static_cast<CFFaStopAmbientSound*>(parms);
  CFSoundContext* sounds = fCurrentSoundContext();
  if (!sounds) return;
  const unsigned int soundCRC = block->soundName.attributeCRC;
  CFSoundResource* head = &sounds->soundList;
  // Stop may take a sound out of the list at once: step on before each one is stopped.
  for (CFSoundResource* s = head->contextNext; s != head;) {
    CFSoundResource* next = s->contextNext;
    if (s->nameCRC == soundCRC) {
      s->fadeOutTime = (float)block->fadeDelay * 1000.0f;
      s->Stop();
    }
    s = next;
  }
}

void FaSetSoundPackages(CFFunctionActionParms* parms) {
  CFFaSetSoundPackages* block = static_cast<CFFaSetSoundPackages*>(parms);
  CFMode_World* world = fCurrentWorld();
  if (!world) return;
  const int slots = (int)(sizeof block->packageNames / sizeof block->packageNames[0]);
  const int capacity = (int)sizeof block->packageNames[0];
  // Each name within its field, terminated even when the field is full.
  char names[4][sizeof block->packageNames[0] + 1];
  const char* list[4];
  int count = 0;
  for (int i = 0; i < slots && i < 4; ++i) {
    if (!block->packageNames[i][0]) continue;
    memcpy(names[count], block->packageNames[i], capacity);
    names[count][capacity] = 0;
    list[count] = names[count];
    ++count;
  }
  world->SetAudioPackages(list, count);
}

void FaSetReverbGameCube(CFFunctionActionParms* parms) {
  CFFaSetReverbGameCube* block = static_cast<CFFaSetReverbGameCube*>(parms);
  fSetReverb((int)block->type, block->level, block->delay, block->feedback);
}

void FaSetReverbGeneric(CFFunctionActionParms* parms) {
  CFFaSetReverbGeneric* block = static_cast<CFFaSetReverbGeneric*>(parms);
  fSetReverb((int)block->type, block->level, block->delay, block->feedback);
}

// The other machines' reverb settings are read with the script and mean nothing here.
void FaSetReverbPC(CFFunctionActionParms*) {}
void FaSetReverbPS2(CFFunctionActionParms*) {}
void FaSetReverbXbox(CFFunctionActionParms*) {}

// --- The view -------------------------------------------------------------------------------------------

void FaCameraWobble(CFFunctionActionParms* parms) {
  CFFaCameraWobble* block = static_cast<CFFaCameraWobble*>(parms);
  CFMode_World* world = fCurrentWorld();
  if (world && world->cameraContext)
    world->cameraContext->Wobble(block->amplitude, block->duration, (int)block->style, block->wobblesPerSecond);
}

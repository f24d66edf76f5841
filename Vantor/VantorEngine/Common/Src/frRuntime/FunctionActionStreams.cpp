// The engine's script actions on the stream handler's group stack: a group pushed fades the current one
// out over a second and starts at full volume; a group popped fades out over a second. And the
// external volume of an audio-stream emitter's source.
#include "FunctionActionSupport.h"
#include "bKernel/crc.h"
#include "feCore/CFStreamHandler.h"
#include "frRuntime/CFWorldNodeSoundEmitters.h"
#include "qexp_FaSetAudioStreamEmitterVolume.h"
#include "qexp_FaPopStreamGroup.h"
#include "qexp_FaPushStreamGroup.h"

#include <cstring>

namespace {
/// The block's group name with a terminator, whatever the script stored in its 32 characters.
void fGroupName(char (&name)[32], const char (&stored)[32]) {
  memcpy(name, stored, sizeof name);
  name[sizeof name - 1] = 0;
}
}  // namespace

void FaPushStreamGroup(CFFunctionActionParms* parms) {
  CFFaPushStreamGroup* block = static_cast<CFFaPushStreamGroup*>(parms);
  if (!feStreamHandler) return;
  char name[32];
  fGroupName(name, block->streamGroup_Name);
  feStreamHandler->PushStreamGroup(name, 1.0f, 127);
}

void FaPopStreamGroup(CFFunctionActionParms* parms) {
  CFFaPopStreamGroup* block = static_cast<CFFaPopStreamGroup*>(parms);
  if (!feStreamHandler) return;
  char name[32];
  fGroupName(name, block->streamGroup_Name);
  feStreamHandler->PopStreamGroup(bkStringCRC(name, 0), 1.0f);
}

void FaSetAudioStreamEmitterVolume(CFFunctionActionParms* parms) {
  CFFaSetAudioStreamEmitterVolume* block = static_cast<CFFaSetAudioStreamEmitterVolume*>(parms);
  CFWorldNodeAudioStreamEmitter* emitter = dynamic_cast<CFWorldNodeAudioStreamEmitter*>(fLazyNode(block->nodeName));
  if (emitter && emitter->streamEmitter) emitter->streamEmitter->externalVolume = (float)block->volume / 255.0f;
}

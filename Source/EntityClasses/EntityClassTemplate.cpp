// The hand-written part of the generated entity classes: strings, asset registration and blending.
#include "EntityClassTemplate.h"

#include <math.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "Cameras/CCameraActorResource.h"
#include "Game/CStringTableManager.h"

#define ENTITYCLASS_TAG "File", 0, 0x1001

namespace {

/// The actor flags an entity class's actor client is made with.
constexpr int kActorClientFlags = 0x10280040;
constexpr int kActorClientQueueLength = 2;

EFResourceClientType ClientTypeOf(EECAssetKind kind) {
  switch (kind) {
    case EECASSETKIND_TEXTURE:
    case EECASSETKIND_FULL_TEXTURE:
    case EECASSETKIND_PRIVATE_TEXTURE: return EFRESCLIENT_TEXTURE;
    case EECASSETKIND_STRING_TABLE:
    case EECASSETKIND_PRIVATE_STRING_TABLE: return EFRESCLIENT_STRINGTABLE;
    default: return EFRESCLIENT_ACTOR;
  }
}

/// The forms that look for a registered client first and register their own shared.
bool LooksUp(EECAssetKind kind) { return kind <= EECASSETKIND_ANIMATING_ACTOR; }

CFResourceClient* NewClient(EECAssetKind kind, unsigned int crc) {
  switch (kind) {
    case EECASSETKIND_TEXTURE:
    case EECASSETKIND_PRIVATE_TEXTURE: return new (ENTITYCLASS_TAG) CFResource(0, crc, EFRESCLIENT_TEXTURE);
    case EECASSETKIND_ACTOR: return new (ENTITYCLASS_TAG) CFResource(0, crc, EFRESCLIENT_ACTOR);
    case EECASSETKIND_FULL_TEXTURE: return new (ENTITYCLASS_TAG) CFTextureResource(0, crc);
    case EECASSETKIND_STRING_TABLE: return new (ENTITYCLASS_TAG) CLocalStringTableResource(0, crc);
    case EECASSETKIND_ANIMATING_ACTOR:
      return new (ENTITYCLASS_TAG) CFAnimatingActorResource(0, crc, kActorClientQueueLength, kActorClientFlags);
    case EECASSETKIND_CAMERA_ACTOR: return new (ENTITYCLASS_TAG) CCameraActorResource(0, crc);
    case EECASSETKIND_ANIMATION: return new (ENTITYCLASS_TAG) CFAnimationResource(0, crc);
    case EECASSETKIND_PRIVATE_STRING_TABLE: return new (ENTITYCLASS_TAG) CFResource(0, crc, EFRESCLIENT_STRINGTABLE);
  }
  return nullptr;
}

}  // namespace

void ecReadString(CFWorldFileParser* parser, char* field, int capacity, const char* classIdent, const char* fieldName) {
  char token[256];
  parser->fGetNextToken(token, sizeof token);
  const size_t length = strlen(token);
  if ((int)length >= capacity) {
    bkPrintf("%s: *** WARNING '%s' of %d characters or more cut to %d (line %d)\n", classIdent, fieldName,
             (int)length, capacity - 1, parser->vwtLine);
    token[capacity - 1] = 0;
  }
  memcpy(field, token, strlen(token) + 1);
}

void ecRegisterAssetRef(TFAssetRef& ref, EECAssetKind kind, CFMode_World* worldPtr, unsigned int globalPackageCRC,
                        unsigned int localPackageCRC, int again) {
  if (!ref.resourceCrc || !feResourceHandler) return;
  if ((unsigned int)ref.deployLocation >= EFDEPLOYLOCATION_NOOF) {
    bkPrintf("ecRegisterAssetRef: *** WARNING resource 0x%08x: deploy location %d is none of 0 to 4; nothing is"
             " registered\n",
             ref.resourceCrc, (int)ref.deployLocation);
    return;
  }
  const bool lookUp = LooksUp(kind);
  if (!lookUp && again && ref.clientPtr) {
    // A class shared by several nodes is registered once per node: each registration holds one
    // reference on the instance's own client, as the look-up forms do on the shared one.
    ref.clientPtr->AddRef();
    return;
  }
  if (lookUp) {
    // The basic forms find basic clients, and only a client of the same sort is the same resource.
    const unsigned int basic = kind == EECASSETKIND_TEXTURE || kind == EECASSETKIND_ACTOR;
    CFResourceClient* shared = feResourceHandler->FindResourceClientEx(
        ref.resourceCrc, ClientTypeOf(kind), worldPtr, globalPackageCRC, localPackageCRC, ref.deployLocation, 1, basic);
    if (shared) {
      shared->AddRef();
      ref.clientPtr = shared;
      return;
    }
  }
  CFResourceClient* client = NewClient(kind, ref.resourceCrc);
  if (!client) return;
  // An invalid deploy location leaves the client unregistered: it is still the reference's to release.
  ref.clientPtr = fRegisterResourceClientEx(client, worldPtr, globalPackageCRC, localPackageCRC, ref.deployLocation,
                                            lookUp);
}

void ecUnregisterAssetRef(TFAssetRef& ref) {
  if (!ref.clientPtr) return;
  if (ref.clientPtr->Release() == 0) ref.clientPtr = nullptr;
}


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

#define ENTITYCLASS_TAG "File", 0, 0x1001

namespace {

/// The actor flags an entity class's actor client is made with.
constexpr int kActorClientFlags = 0x10280040;
constexpr int kActorClientQueueLength = 2;

EFResourceClientType ClientTypeOf(EECAssetKind kind) {
  return kind == EECASSETKIND_TEXTURE || kind == EECASSETKIND_PLAIN_TEXTURE ? EFRESCLIENT_TEXTURE : EFRESCLIENT_ACTOR;
}

CFResourceClient* NewClient(EECAssetKind kind, unsigned int crc) {
  switch (kind) {
    case EECASSETKIND_TEXTURE: return new (ENTITYCLASS_TAG) CFTextureResource(0, crc);
    case EECASSETKIND_PLAIN_TEXTURE: return new (ENTITYCLASS_TAG) CFResource(0, crc, EFRESCLIENT_TEXTURE);
    case EECASSETKIND_ACTOR:
      return new (ENTITYCLASS_TAG) CFAnimatingActorResource(0, crc, kActorClientQueueLength, kActorClientFlags);
    case EECASSETKIND_PLAIN_ACTOR: return new (ENTITYCLASS_TAG) CFResource(0, crc, EFRESCLIENT_ACTOR);
    case EECASSETKIND_ANIMATION_DATA: return new (ENTITYCLASS_TAG) CFAnimationResource(0, crc);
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
                        unsigned int localPackageCRC) {
  if (!ref.resourceCrc || !feResourceHandler) return;
  if (kind != EECASSETKIND_ANIMATION_DATA) {
    // The plain kinds are basic clients, and only a client of the same sort is the same resource.
    const unsigned int basic = kind == EECASSETKIND_PLAIN_TEXTURE || kind == EECASSETKIND_PLAIN_ACTOR;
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
                                            kind != EECASSETKIND_ANIMATION_DATA);
}

void ecUnregisterAssetRef(TFAssetRef& ref) {
  if (!ref.clientPtr) return;
  if (ref.clientPtr->Release() == 0) ref.clientPtr = nullptr;
}

float ecBlendFloat(float a, float b, float t) {
  const float s = 1.0f - t;
  const float tb = t * b;
  return fmaf(s, a, tb);
}

// The value types of world data: their token forms, fix-up and registration.
#include "frRuntime/fAttributeTypes.h"

#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFDataResource.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"

// Reads typed values from world data and turns stored CRCs into live pointers. The work has two
// phases: the read functions store a CRC and clear the pointer, and the fix-up or register
// functions look the CRC up later. Node and sector references are looked up in the world, whereas
// asset references share a resource client and hold a count on it until fUnregisterAssetRef. The
// deploy location has to be read before an asset is registered, because both lookup and
// registration use it.
void fReadNodeRef(CFWorldFileParser* parser, TFWorldNodeRef& ref) {
  ref.nodeCrc = parser->fGetNextHex8(0);
  ref.nodePtr = nullptr;
  ref.isSector = 0;
}

void fReadEntityClassRef(CFWorldFileParser* parser, TFEntityClassRef& ref) {
  ref.entityClassCRC = parser->fGetNextHex8(0);
  ref.entityClassPtr = nullptr;
}

void fReadAssetCrc(CFWorldFileParser* parser, TFAssetRef& ref) {
  ref.resourceCrc = parser->fGetNextHex8(0);
  ref.clientPtr = nullptr;
}

void fReadAssetDeploy(CFWorldFileParser* parser, TFAssetRef& ref) {
  // A location the engine does not know is no location: the reference is then never registered.
  const int location = parser->fGetNextInt();
  ref.deployLocation = location >= 0 && location < EFDEPLOYLOCATION_NOOF ? (EFDeployLocation)location
                                                                        : EFDEPLOYLOCATION_INVALID;
}

void fReadAssetAttribute(CFWorldFileParser* parser, TFAssetAttribute& attr) {
  attr.assetCRC = parser->fGetNextHex8(0);
  attr.attributeCRC = parser->fGetNextHex8(0);
}

void fReadVector(CFWorldFileParser* parser, TBVector& v) {
  v[0] = parser->fGetNextFloat();
  v[1] = parser->fGetNextFloat();
  v[2] = parser->fGetNextFloat();
  v[3] = 1.0f;
}

void fReadColour(CFWorldFileParser* parser, TFColour& c) {
  // Each channel keeps only the low 8 bits of its number, so 300 is stored as 44.
  c.r = (unsigned char)parser->fGetNextInt();
  c.g = (unsigned char)parser->fGetNextInt();
  c.b = (unsigned char)parser->fGetNextInt();
  c.a = (unsigned char)parser->fGetNextInt();
}

void fReadString(CFWorldFileParser* parser, char* str, int capacity) {
  if (capacity <= 0) return;
  char token[256];
  parser->fGetNextToken(token, sizeof token);
  const size_t length = strlen(token);
  if ((int)length >= capacity) {
    // A text longer than its field keeps its first characters; the tokens after it still read right.
    bkPrintf("fReadString: *** WARNING a text of %d characters or more cut to %d (line %d)\n", (int)length, capacity - 1,
             parser->vwtLine);
    // With a capacity of 8, a 10-character token is ended at index 7: seven characters and the
    // terminator are copied.
    token[capacity - 1] = 0;
  }
  memcpy(str, token, strlen(token) + 1);
}

unsigned int fReadEngineFlags(CFWorldFileParser* parser, int noofFlags) {
  unsigned int bits = 0;
  // Flags fill the word from the top bit down, and only the lowest bit of each number counts. The
  // tokens 1, 0, 1 give 0x80000000 | 0x20000000 = 0xA0000000.
  for (int i = 0; i < noofFlags && i < 32; ++i)
    if (parser->fGetNextInt() & 1) bits |= 0x80000000u >> i;
  return bits;
}

void fFixupNodeRef(CFMode_World* world, TFWorldNodeRef& ref) {
  // Without a world the lookup result is a default one. isSector records which kind was found and
  // so which pointer a reader may use.
  const TFNodeLookup found = world ? world->FindNodeByCrc(ref.nodeCrc, nullptr, 0) : TFNodeLookup();
  ref.isSector = found.IsSector() ? 1u : 0u;
  if (found.IsSector())
    ref.sectorPtr = found.sector;
  else
    ref.nodePtr = found.node;
}

void fFixupSectorRef(CFMode_World* world, TFWorldNodeRef& ref) {
  ref.sectorPtr = world ? world->FindSectorByCrc(ref.sectorCrc) : nullptr;
  ref.isSector = ref.sectorPtr ? 1u : 0u;
}

void fRegisterAssetRef(TFAssetRef& ref, EFResourceClientType clientType, int isData, CFMode_World* world,
                       unsigned int globalCRC, unsigned int localCRC) {
  // A reference that already has a client is left alone, so registering twice takes no second
  // count. A zero CRC means no asset.
  if (!ref.resourceCrc || ref.clientPtr || !feResourceHandler) return;
  CFResourceClient* client = feResourceHandler->FindResourceClientEx(
      ref.resourceCrc, clientType, world, globalCRC, localCRC, ref.deployLocation, 1, isData ? 0u : 1u);
  if (client) {
    // This count belongs to the reference and is given back by Release in fUnregisterAssetRef.
    client->AddRef();
    ref.clientPtr = client;
    return;
  }
  if (isData)
    client = new ("File", 0, 0x1001) CFDataResource(0, ref.resourceCrc);
  else
    client = new ("File", 0, 0x1001) CFResource(0, ref.resourceCrc, clientType);
  if (!client) return;
  // The reference keeps the client that registration returns, not the pointer passed in.
  ref.clientPtr = fRegisterResourceClientEx(client, world, globalCRC, localCRC, ref.deployLocation, 1);
}

void fUnregisterAssetRef(TFAssetRef& ref) {
  if (!ref.clientPtr) return;
  ref.clientPtr->Release();
  // Clearing the pointer makes a second call harmless and lets the reference be registered again.
  ref.clientPtr = nullptr;
}

TFColour fBlendColour(const TFColour& a, const TFColour& b, float t) {
  return {fBlendNumber(a.r, b.r, t), fBlendNumber(a.g, b.g, t), fBlendNumber(a.b, b.b, t), fBlendNumber(a.a, b.a, t)};
}

_TBTexture* fAssetTexture(const TFAssetRef& ref) {
  // The generated classes register a basic client of the texture type; a full texture client serves too.
  if (CFTextureResource* t = dynamic_cast<CFTextureResource*>(ref.clientPtr)) return t->texturePtr;
  // A basic client can be of another type, so clientType is checked before its texture pointer is
  // used.
  CFResource* basic = dynamic_cast<CFResource*>(ref.clientPtr);
  return basic && basic->clientType == EFRESCLIENT_TEXTURE ? basic->texturePtr : nullptr;
}

// The resource handler: registration with sharing, package offers, the dependency link pool,
// look-ups and callbacks on named resources.
#include "feCore/CFResourceHandler.h"

#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFPackage.h"
#include "feCore/CFResource.h"

// Keeps registered clients in a ring headed by resourceClientList and passes each arriving or
// departing package along it. Registration can replace a new client by an equal shared one, so
// callers must go on with the returned pointer. Dependencies take two links from a fixed pool, one
// in each client's ring, plus a reference on the required client. Callbacks on named resources
// likewise hold one reference each, given back on removal.
CFResourceHandler* feResourceHandler = nullptr;

static const int kDefaultResourceLinks = 1024;
#define FE_BLOCK (BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE)
#define FE_OBJECT (BALLOCFLAG_NEW | EBMODULEID_VANTORCORE)

CFResourceHandler::CFResourceHandler() : resourceLinks(nullptr), noofResourceLinks(0), nextResourceLink(0) {
  memset(resourceClients, 0, sizeof resourceClients);
  memset(resourceClientsLoaded, 0, sizeof resourceClientsLoaded);
  memset(resourceClientsMax, 0, sizeof resourceClientsMax);
  int links = feGetVarInt("resourcelinks", "rl", kDefaultResourceLinks);
  // A value outside the range falls back to 1024 instead of being clamped. The upper bound also
  // keeps the 32-bit size product below from wrapping for a link smaller than 4096 bytes.
  if (links < 0 || links > 0x100000) {
    bkPrintf("CFResourceHandler: resourcelinks %d is outside 0 to %d, using %d\n", links, 0x100000,
             kDefaultResourceLinks);
    links = kDefaultResourceLinks;
  }
  if (links) {
    // The pool must start zeroed, since a null resource is what marks a link as free.
    resourceLinks =
        (_TFResourceLink*)bkHeapCalloc((unsigned int)links * (unsigned int)sizeof(_TFResourceLink), 0, "File", 0, FE_BLOCK);
    if (!resourceLinks) bkPrintf("CFResourceHandler: no memory for %d resource links\n", links);
  }
  // A failed allocation leaves a pool of zero links: GetResourceLink then skips its loop, and with
  // it the modulo by zero, and dependencies are refused.
  noofResourceLinks = resourceLinks ? links : 0;
}

CFResourceHandler::~CFResourceHandler() {
  // Clients that outlive the handler must not point into it.
  CFResourceClient* c = resourceClientList.nextClient;
  while (c != &resourceClientList) {
    CFResourceClient* next = c->nextClient;
    c->nextClient = c->prevClient = c;
    // Without this flag a later Release or destructor does not try to unregister from a handler
    // that is gone. The clients themselves are not deleted here.
    c->clientFlags.registered = 0;
    c = next;
  }
  resourceClientList.nextClient = resourceClientList.prevClient = &resourceClientList;
  bkHeapFree(resourceLinks);
  resourceLinks = nullptr;
  noofResourceLinks = 0;
}

// --- Registration ---

static int SharesWith(const CFResourceClient* found, const CFResourceClient* client) {
  // The test is one-sided: found must itself have been registered for sharing, and may be more
  // specific than client. A client asking for FRESOURCE_ANYPACKAGE accepts a match from package
  // 0x10, but one asking for 0x20 does not. Likewise a client without spoofing accepts a spoofed
  // match. The mode is not compared.
  return found->clientType == client->clientType && found->nameCRC == client->nameCRC &&
         found->clientFlags.allowSharing && found->clientFlags.basicResource == client->clientFlags.basicResource &&
         (found->packageCRC == client->packageCRC || client->packageCRC == FRESOURCE_ANYPACKAGE) &&
         (found->spoofedPackageCRC == client->spoofedPackageCRC ||
          (!client->clientFlags.spoofPackage && found->clientFlags.spoofPackage));
}

CFResourceClient* CFResourceHandler::RegisterClient(CFResourceClient* client, CFMode* mode, int allowSharing) {
  if (!client || client->clientFlags.registered) return client;
  if (allowSharing) {
    for (CFResourceClient* c = resourceClientList.nextClient; c != &resourceClientList; c = c->nextClient) {
      if (!SharesWith(c, client)) continue;
      // The new client is deleted whatever its reference count, so no other pointer to it may be
      // in use. The caller's claim moves to the reference added on the shared one.
      delete client;
      c->AddRef();
      return c;
    }
    // Marks it as a candidate for later registrations; clients registered without sharing are
    // never handed out by SharesWith.
    client->clientFlags.allowSharing = 1;
  }
  const int type = client->clientType;
  // The maximum is the highest number registered at one time: 3 registered, 1 removed and 1 added
  // leaves it at 3.
  if ((unsigned)type < EFRESCLIENT_NOOF && ++resourceClients[type] > resourceClientsMax[type])
    resourceClientsMax[type] = resourceClients[type];
  // The constructors do not set this flag, so it is derived here, before fLoadCheck relies on it.
  client->clientFlags.anyPackage = client->packageCRC == FRESOURCE_ANYPACKAGE;
  client->nextClient = &resourceClientList;
  client->prevClient = resourceClientList.prevClient;
  resourceClientList.prevClient->nextClient = client;
  resourceClientList.prevClient = client;
  client->AttachToMode(mode);
  // Set before the load attempt, because callbacks fired by it may create dependencies, and those
  // notify only between registered clients.
  client->clientFlags.registered = 1;
  client->fLoadCheck(client->packageCRC);
  return client;
}

void CFResourceHandler::UnregisterClient(CFResourceClient* client) {
  // Makes a second call harmless, as when Release has unregistered the client and its destructor
  // follows. The reference count is not touched.
  if (!client || !client->clientFlags.registered) return;
  const int type = client->clientType;
  if ((unsigned)type < EFRESCLIENT_NOOF) --resourceClients[type];
  if (client->clientFlags.inMemory) client->Unload();
  client->Detach();
  client->clientFlags.registered = 0;
}

void CFResourceHandler::fLoadPackageResourceClients(CFPackage* package) {
  // Two passes over the ring: clients without loadLast are offered the package first, then those
  // with it, so the latter can rely on the others having had their turn.
  for (int last = 0; last < 2; ++last) {
    CFResourceClient* c = resourceClientList.nextClient;
    while (c != &resourceClientList) {
      CFResourceClient* next = c->nextClient;
      if ((int)c->clientFlags.loadLast == last) c->fLoadClient(package);
      c = next;
    }
  }
}

void CFResourceHandler::fUnloadPackageResourceClients(CFPackage* package) {
  CFResourceClient* c = resourceClientList.nextClient;
  while (c != &resourceClientList) {
    // Taken before the call, since unloading runs callbacks that may take this client off the
    // ring.
    CFResourceClient* next = c->nextClient;
    c->fUnloadClient(package);
    c = next;
  }
}

// --- Dependencies ---

_TFResourceLink* CFResourceHandler::GetResourceLink(_TFResourceLink* listHead) {
  // Searches round the pool from where the last search stopped. With 4 links and a start of 3, a
  // used link 3 leads to (3 + 1) % 4 = 0; if that is free it is returned and the next search
  // starts at 1. The returned link still counts as free until the caller sets its resource.
  for (int i = 0; i < noofResourceLinks; ++i) {
    const int at = (nextResourceLink + i) % noofResourceLinks;
    _TFResourceLink* link = &resourceLinks[at];
    if (link->resource) continue;
    nextResourceLink = (at + 1) % noofResourceLinks;
    if (listHead) {
      // Inserted directly after the head, while the head pointer itself is left for the caller to
      // move.
      link->prev = listHead;
      link->next = listHead->next;
      listHead->next->prev = link;
      listHead->next = link;
    } else {
      link->prev = link->next = link;
    }
    return link;
  }
  return nullptr;
}

void CFResourceHandler::FreeResourceLink(_TFResourceLink* link, _TFResourceLink** listHead) {
  if (!link) return;
  // A link alone in its ring points to itself, and removing it must leave the list null.
  const int last = link->next == link || !link->next;
  if (!last) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
  }
  // Done before the link's pointers are cleared, because the new head is read from link->next.
  if (listHead && *listHead == link) *listHead = last ? nullptr : link->next;
  link->prev = link->next = nullptr;
  link->resource = nullptr;
}

int CFResourceHandler::CreateDependency(CFResourceClient* dependentResource, CFResourceClient* requiredResource) {
  // A client requiring itself is refused; it would hold a reference to itself and never reach
  // zero.
  if (!dependentResource || !requiredResource || dependentResource == requiredResource) return 0;
  if (dependentResource->noofRequirements >= 127) {
    bkPrintf("CFResourceHandler::CreateDependency: *** WARNING: a client has 127 requirements already, refused\n");
    return 0;
  }
  _TFResourceLink* requirement = GetResourceLink(dependentResource->requirements);
  if (requirement) {
    // Taken before the second link is looked for, so that the two are not the same link.
    requirement->resource = requiredResource;
    _TFResourceLink* dependent = GetResourceLink(requiredResource->dependents);
    if (dependent) {
      dependent->resource = dependentResource;
      dependentResource->requirements = requirement;
      requiredResource->dependents = dependent;
      ++dependentResource->noofRequirements;
      // Keeps the required client alive until BreakDependency releases it. Duplicates are not
      // filtered: two calls make two link pairs and two references, and need two breaks.
      requiredResource->AddRef();
      // When both are already loaded, neither will run fLoadDone for this pair, so the
      // notification is given here.
      if (dependentResource->clientFlags.registered && requiredResource->clientFlags.registered &&
          dependentResource->clientFlags.inMemory && requiredResource->clientFlags.inMemory) {
        dependentResource->RequirementNotification(requiredResource, EFRESOURCECLIENTREASON_LOADED);
        dependentResource->fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_LOADED, requiredResource);
      }
      return 1;
    }
    // The first link already sits in the ring, though requirements was never moved to it. A local
    // copy of the head is enough to take it out again.
    _TFResourceLink* head = dependentResource->requirements;
    FreeResourceLink(requirement, &head);
  }
  bkPrintf("CFResourceHandler::CreateDependency: *** WARNING: all %d resource links are in use, dependency refused\n",
           noofResourceLinks);
  return 0;
}

void CFResourceHandler::BreakDependency(CFResourceClient* dependentResource, CFResourceClient* requiredResource) {
  if (!dependentResource || !requiredResource || !dependentResource->requirements) return;
  // Only a dependency that exists is broken: the release below must match a reference it took.
  _TFResourceLink* link = dependentResource->requirements;
  while (link->resource != requiredResource) {
    link = link->next;
    if (link == dependentResource->requirements) return;
  }
  // Same condition as in CreateDependency, so that requirementsLoaded goes down only for a pair
  // that was counted.
  if (dependentResource->clientFlags.registered && requiredResource->clientFlags.registered &&
      dependentResource->clientFlags.inMemory && requiredResource->clientFlags.inMemory) {
    dependentResource->fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_UNLOADED, requiredResource);
    dependentResource->RequirementNotification(requiredResource, EFRESOURCECLIENTREASON_UNLOADED);
  }
  // Both links go before the release, because Release may delete the required client. Callers must
  // not use that pointer afterwards unless they hold a reference of their own.
  requiredResource->fRemoveDependent(dependentResource);
  dependentResource->fRemoveRequirement(requiredResource);
  requiredResource->Release();
}

// --- Look-ups ---

CFResourceClient* CFResourceHandler::FindResourceClientEx(unsigned int clientCRC, EFResourceClientType clientType,
                                                          CFMode* mode, unsigned int globalCRC, unsigned int localCRC,
                                                          EFDeployLocation deployLocation, int sharedOnly,
                                                          unsigned int basic) {
  if (clientType == EFRESCLIENT_NONE) return nullptr;
  unsigned int package, spoofed = 0;
  // Turns the location into the pair of CRCs to match. With global 0xA and local 0xB, WORLD gives
  // 0xA and 0, SECTOR gives 0xB and 0, and SPOOF gives 0xA and 0xB.
  switch (deployLocation) {
    case EFDEPLOYLOCATION_WORLD: package = globalCRC; break;
    case EFDEPLOYLOCATION_SECTOR: package = localCRC; break;
    case EFDEPLOYLOCATION_SPOOF:
      package = globalCRC;
      spoofed = localCRC;
      break;
    case EFDEPLOYLOCATION_DONT: package = FRESOURCE_ANYPACKAGE; break;
    default: return nullptr;
  }
  // No reference is added to the result; a caller that keeps it must call AddRef.
  for (CFResourceClient* c = resourceClientList.nextClient; c != &resourceClientList; c = c->nextClient) {
    if (c->clientType == clientType && c->mode == mode && c->clientFlags.basicResource == (basic != 0) &&
        c->packageCRC == package && c->spoofedPackageCRC == spoofed && c->nameCRC == clientCRC &&
        (!sharedOnly || c->clientFlags.allowSharing))
      return c;
  }
  return nullptr;
}

// Like the Ex form but with the package given directly and the spoofed package ignored. A null
// mode matches only clients whose mode is null.
CFResourceClient* CFResourceHandler::FindResourceClient(unsigned int clientCRC, EFResourceClientType clientType,
                                                        CFMode* mode, unsigned int packageCRC, int sharedOnly,
                                                        unsigned int basic) {
  if (clientType == EFRESCLIENT_NONE) return nullptr;
  for (CFResourceClient* c = resourceClientList.nextClient; c != &resourceClientList; c = c->nextClient) {
    if (c->clientType == clientType && c->mode == mode && c->clientFlags.basicResource == (basic != 0) &&
        c->packageCRC == packageCRC && c->nameCRC == clientCRC && (!sharedOnly || c->clientFlags.allowSharing))
      return c;
  }
  return nullptr;
}

// --- Callbacks on named resources ---

_TFResourceClientCallback* CFResourceHandler::AddCallback(_TFResourceClientCallback* callbackStruct,
                                                          TFResourceClientCallback callbackFunc, void* context,
                                                          unsigned int packageCRC, unsigned int clientCRC,
                                                          EFResourceClientType type) {
  // Matches the class created below: a custom client is a plain CFResourceClient, the others are
  // CFResource objects with basicResource set.
  const unsigned int basic = type != EFRESCLIENT_CUSTOM;
  CFResourceClient* client = FindResourceClient(clientCRC, type, nullptr, packageCRC, 1, basic);
  if (client) {
    // This reference belongs to the callback. A newly made client needs no extra one, as its
    // initial reference, or the one added when RegisterClient shares, serves the same purpose.
    client->AddRef();
  } else {
    if (type == EFRESCLIENT_CUSTOM)
      client = new ("File", 0, FE_OBJECT) CFResourceClient(packageCRC, clientCRC, type);
    else if ((unsigned)type <= EFRESCLIENT_PIXELSHADER)
      client = new ("File", 0, FE_OBJECT) CFResource(packageCRC, clientCRC, type);
    // Also reached for types above EFRESCLIENT_PIXELSHADER other than custom, for which nothing is
    // constructed.
    if (!client) {
      bkPrintf("CFResourceHandler::AddCallback: no client of type %d for 0x%08x could be made\n", (int)type, clientCRC);
      return nullptr;
    }
    client = RegisterClient(client, nullptr, 1);
  }
  _TFResourceClientCallback* result = client->AddCallback(callbackStruct, callbackFunc, context);
  if (!result) client->Release();
  return result;
}

void CFResourceHandler::RemoveCallback(_TFResourceClientCallback* callbackStruct, bool freeStruct) {
  if (!callbackStruct) return;
  // Read before the removal, which may free the structure. Use this only for callbacks added
  // through the handler, since the release below gives back the reference taken there.
  CFResourceClient* client = callbackStruct->clientPtr;
  if (!client) return;
  client->RemoveCallback(callbackStruct, freeStruct);
  client->Release();
}

// --- Registration by deploy location ---

CFResourceClient* fRegisterResourceClientEx(CFResourceClient* client, CFMode* mode, unsigned int globalCRC,
                                            unsigned int localCRC, EFDeployLocation deployLocation,
                                            int allowSharing) {
  // The client is still unregistered beyond this point, so the setters below only record CRCs, and
  // the single load attempt comes from RegisterClient. An unknown location returns the client
  // unregistered.
  if (!client || client->clientFlags.registered || !feResourceHandler) return client;
  switch (deployLocation) {
    case EFDEPLOYLOCATION_WORLD: client->SetPackageCRC(globalCRC); break;
    case EFDEPLOYLOCATION_SECTOR: client->SetPackageCRC(localCRC); break;
    case EFDEPLOYLOCATION_SPOOF:
      client->SetPackageCRC(globalCRC);
      client->SetSpoofedPackageCRC(localCRC);
      break;
    case EFDEPLOYLOCATION_DONT: client->SetPackageCRC(FRESOURCE_ANYPACKAGE); break;
    default: return client;
  }
  return feResourceHandler->RegisterClient(client, mode, allowSharing);
}

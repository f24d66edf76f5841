// A resource client: naming, reference counting, callbacks, the load protocol with its packages
// (own, spoofed, any) and the dependency notifications.
#include "feCore/CFResourceClient.h"

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"

// Keeps a named resource in step with the packages that can supply it. Packages are offered
// through fLoadClient and withdrawn through fUnloadClient; the virtual Load does the
// class-specific work, and fLoadDone then marks the client as in memory and tells callbacks,
// requirements and dependents. The inMemory flag guards both directions, so a loaded client
// refuses further offers and an unloaded one is not counted down twice. Dependency links come from
// the pool in feResourceHandler, and clients are deleted by Release when the last reference goes.
static int ValidType(EFResourceClientType type) { return (unsigned)type < EFRESCLIENT_NOOF; }

static CFPackage* PackageByCRC(unsigned int crc) {
  return fePackageHandler ? fePackageHandler->GetPackageHandleByCRC(crc) : nullptr;
}

CFResourceClient::CFResourceClient() {
  fConstruct();
  packageCRC = 0;
  nameCRC = 0;
  clientType = EFRESCLIENT_NONE;
}

CFResourceClient::CFResourceClient(unsigned int pakNameCRC, const char* resourceName,
                                   EFResourceClientType vClientType) {
  fConstruct();
  packageCRC = pakNameCRC;
  nameCRC = resourceName ? bkStringLwrCRC(resourceName, 0) : 0;
  clientType = vClientType;
}

CFResourceClient::CFResourceClient(unsigned int pakNameCRC, unsigned int resourceCRC,
                                   EFResourceClientType vClientType) {
  fConstruct();
  packageCRC = pakNameCRC;
  nameCRC = resourceCRC;
  clientType = vClientType;
}

// Shared by the constructors. The creator owns the first reference, and the client starts as a
// ring of one, so Detach works on a client that was never listed.
void CFResourceClient::fConstruct() {
  valid.Refresh();
  spoofedPackageCRC = 0;
  pakIndex = nullptr;
  dependents = requirements = nullptr;
  noofRequirements = requirementsLoaded = 0;
  refCount = 1;
  clientFlags.allFlags = 0;
  nextClient = prevClient = this;
  mode = nullptr;
  callbackList = nullptr;
  ownerNode = nullptr;
}

CFResourceClient::~CFResourceClient() {
  if (clientFlags.registered && feResourceHandler) feResourceHandler->UnregisterClient(this);
  if (!feResourceHandler) return;
  // BreakDependency unlinks the entry at the head and releases the required client, so the list
  // shrinks on each turn until it is null.
  while (requirements) {
    CFResourceClient* required = requirements->resource;
    feResourceHandler->BreakDependency(this, required);
  }
  // Those that still depend on this one only lose the link: the object is going whatever they hold.
  while (dependents) {
    CFResourceClient* dependent = dependents->resource;
    if (dependent) dependent->fRemoveRequirement(this);
    if (dependents) feResourceHandler->FreeResourceLink(dependents, &dependents);
  }
}

// --- Naming ---

void CFResourceClient::SetPackageName(const char* packageName) {
  SetPackageCRC(packageName ? bkStringLwrCRC(packageName, 0) : 0);
}

void CFResourceClient::SetPackageCRC(unsigned int packageNameCRC) {
  // The cached index belongs to the old package and must not be passed to Load for the new one.
  if (packageNameCRC != packageCRC) pakIndex = nullptr;
  packageCRC = packageNameCRC;
  clientFlags.anyPackage = packageNameCRC == FRESOURCE_ANYPACKAGE;
  // Before registration the CRC is only recorded; RegisterClient makes the first load attempt.
  if (clientFlags.registered) Reload();
}

void CFResourceClient::SetSpoofedPackageCRC(unsigned int packageNameCRC) {
  // Zero turns spoofing off. A registered client that was held back waiting for the spoofed
  // package is then offered its own package straight away.
  if (!packageNameCRC) {
    clientFlags.spoofPackage = 0;
    clientFlags.spoofedPackageLoaded = 0;
    spoofedPackageCRC = 0;
    if (clientFlags.registered && !clientFlags.inMemory) fLoadCheck(packageCRC);
    return;
  }
  clientFlags.spoofPackage = 1;
  CFPackage* spoofed = clientFlags.registered ? PackageByCRC(packageNameCRC) : nullptr;
  const int spoofedLoaded = spoofed && spoofed->state == EFPACKAGESTATE_LOADED;
  // With both packages present the client can load at once; one already in memory stays loaded and
  // only takes the new CRC.
  if (clientFlags.registered && pakIndex && spoofedLoaded) {
    spoofedPackageCRC = packageNameCRC;
    clientFlags.spoofedPackageLoaded = 1;
    if (!clientFlags.inMemory && Load(pakIndex)) fLoadDone();
    return;
  }
  // Otherwise the client may not stay loaded while its spoofed package is absent. It is unloaded
  // here, and fLoadClient brings it back when that package is offered.
  if (clientFlags.inMemory) fUnloadNow();
  spoofedPackageCRC = packageNameCRC;
  clientFlags.spoofedPackageLoaded = spoofedLoaded;
}

void CFResourceClient::SetClientName(const char* clientName) {
  nameCRC = clientName ? bkStringLwrCRC(clientName, 0) : 0;
}

void CFResourceClient::Detach() {
  // The neighbours are joined first, while this client's own pointers still name them.
  prevClient->nextClient = nextClient;
  nextClient->prevClient = prevClient;
  nextClient = prevClient = this;
}

int CFResourceClient::Release() {
  const int left = --refCount;
  if (left > 0) return left;
  // Unregistering comes before the delete so that the virtual Unload still reaches the derived
  // class; from the base destructor only the base version would run.
  if (clientFlags.registered && feResourceHandler) feResourceHandler->UnregisterClient(this);
  delete this;
  return 0;
}

CFPackage* CFResourceClient::GetPackageHandle() { return PackageByCRC(packageCRC); }

// Tells "not there" from "not yet": a client out of memory counts as missing if its package is
// unknown, not found, or already loaded without supplying it. While the package is known but still
// on its way, the result is 0.
int CFResourceClient::Missing() {
  if (clientFlags.inMemory) return 0;
  CFPackage* package = GetPackageHandle();
  return !package || package->flags.notFound || package->state == EFPACKAGESTATE_LOADED;
}

// --- Callbacks ---

void CFResourceClient::fCallCallbacks(EFResourceClientReason reason, CFResourceClient* other) {
  _TFResourceClientCallback* cb = callbackList;
  while (cb) {
    // A callback may remove itself.
    _TFResourceClientCallback* next = cb->nextCallback;
    if (cb->eventCallback) cb->eventCallback(reason, this, other, cb->eventContext);
    cb = next;
  }
}

// Pushes the callback at the front of the list, so the newest is called first. A caller may pass
// its own structure, which must then live until RemoveCallback; with null, one is taken from the
// heap.
_TFResourceClientCallback* CFResourceClient::AddCallback(_TFResourceClientCallback* callbackStruct,
                                                         TFResourceClientCallback callbackFunc, void* context) {
  if (!callbackStruct)
    callbackStruct = (_TFResourceClientCallback*)bkHeapAlloc(sizeof(_TFResourceClientCallback), "File", 0,
                                                             BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE);
  if (!callbackStruct) return nullptr;
  callbackStruct->clientPtr = this;
  callbackStruct->eventCallback = callbackFunc;
  callbackStruct->eventContext = context;
  callbackStruct->nextCallback = callbackList;
  callbackList = callbackStruct;
  // A callback added after the load would otherwise miss the event, so it is told immediately.
  if (clientFlags.inMemory && callbackFunc) callbackFunc(EFRESOURCECLIENTREASON_LOADED, this, nullptr, context);
  return callbackStruct;
}

void CFResourceClient::RemoveCallback(_TFResourceClientCallback* callbackStruct, bool freeStruct) {
  if (!callbackStruct) return;
  // The counterpart of the late LOADED call in AddCallback: a callback leaving a loaded client
  // gets UNLOADED, so it can undo what it did on load.
  if (clientFlags.inMemory && callbackStruct->eventCallback)
    callbackStruct->eventCallback(EFRESOURCECLIENTREASON_UNLOADED, this, nullptr, callbackStruct->eventContext);
  // Walking the address of each link lets the head be removed in the same way as a later entry.
  for (_TFResourceClientCallback** p = &callbackList; *p; p = &(*p)->nextCallback) {
    if (*p == callbackStruct) {
      *p = callbackStruct->nextCallback;
      break;
    }
  }
  callbackStruct->nextCallback = nullptr;
  // Pass freeStruct only for a structure from the kernel heap, such as one AddCallback allocated.
  if (freeStruct) bkHeapFree(callbackStruct);
}

// --- Base virtual operations ---

int CFResourceClient::Load(_TBPackageIndex*) {
  valid.Refresh();
  return 1;
}

void CFResourceClient::Unload() {
  valid.Refresh();
  // Stops a repeated Unload from lowering the loaded count and notifying dependents a second time.
  if (!clientFlags.inMemory) return;
  NotifyDependents(EFRESOURCECLIENTREASON_UNLOADED);
  GetRequirementNotifications(EFRESOURCECLIENTREASON_UNLOADED);
  if (feResourceHandler && ValidType(clientType)) --feResourceHandler->resourceClientsLoaded[clientType];
  // Cleared last, so the client still reads as in memory while its dependents and requirements are
  // being notified.
  clientFlags.inMemory = 0;
}

CFResourceClient* CFResourceClient::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  // The plain class is only the fallback; a derived class passes in an object of its own type, as
  // CFResource does.
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFResourceClient();
  if (!dest) return nullptr;
  dest->nameCRC = nameCRC;
  dest->packageCRC = packageCRC;
  // Registration without sharing keeps the copy a separate object. With a null mode the copy is
  // returned unregistered.
  if (modePtr && feResourceHandler) dest = feResourceHandler->RegisterClient(dest, modePtr, 0);
  return dest;
}

void CFResourceClient::RequirementNotification(CFResourceClient*, EFResourceClientReason reason) {
  if (reason == EFRESOURCECLIENTREASON_LOADED)
    ++requirementsLoaded;
  else if (reason == EFRESOURCECLIENTREASON_UNLOADED)
    --requirementsLoaded;
}

void CFResourceClient::fRemoveDependent(CFResourceClient* client) {
  if (!dependents || !feResourceHandler) return;
  _TFResourceLink* link = dependents;
  // The list is a ring, so the walk ends on returning to the head. One matching link is removed
  // per call, which keeps a dependency made twice balanced with two breaks.
  do {
    if (link->resource == client) {
      feResourceHandler->FreeResourceLink(link, &dependents);
      return;
    }
    link = link->next;
  } while (link != dependents);
}

void CFResourceClient::fRemoveRequirement(CFResourceClient* client) {
  if (!requirements || !feResourceHandler) return;
  _TFResourceLink* link = requirements;
  do {
    if (link->resource == client) {
      feResourceHandler->FreeResourceLink(link, &requirements);
      --noofRequirements;
      return;
    }
    link = link->next;
  } while (link != requirements);
}

// --- Loading ---

int CFResourceClient::fLoadDone() {
  // Set before any callback runs, so code called from here sees a loaded client. The two
  // notification calls count each pair once, whichever side loads last: if A requires B and B
  // loads first, B skips A, and A later finds B and counts 1; if A loads first, it finds nothing,
  // and B's load raises A from 0 to 1.
  clientFlags.inMemory = 1;
  if (feResourceHandler && ValidType(clientType)) ++feResourceHandler->resourceClientsLoaded[clientType];
  fCallCallbacks(EFRESOURCECLIENTREASON_LOADED, nullptr);
  GetRequirementNotifications(EFRESOURCECLIENTREASON_LOADED);
  NotifyDependents(EFRESOURCECLIENTREASON_LOADED);
  return 1;
}

void CFResourceClient::fUnloadNow() {
  // Callbacks run before Unload so that they can still use the resource.
  fCallCallbacks(EFRESOURCECLIENTREASON_UNLOADED, nullptr);
  Unload();
}

int CFResourceClient::fLoadClient(CFPackage* package) {
  if (clientFlags.inMemory || !package) return 0;
  if (clientFlags.anyPackage) {
    // The wildcard is replaced by the offering package before Load, and stays replaced while the
    // client is loaded so that fUnloadClient can recognise the supplier. A failed load puts the
    // wildcard back.
    packageCRC = package->crc;
    if (Load(package->packagePtr)) return fLoadDone();
    packageCRC = FRESOURCE_ANYPACKAGE;
    return 0;
  }
  if (packageCRC == package->crc) {
    // Remembered even when the load has to wait, because a spoofed client loads through its own
    // package's index once the spoofed package arrives.
    pakIndex = package->packagePtr;
    if (!clientFlags.spoofPackage || clientFlags.spoofedPackageLoaded) {
      if (Load(pakIndex)) return fLoadDone();
    }
    return 0;
  }
  if (clientFlags.spoofPackage && spoofedPackageCRC == package->crc) {
    clientFlags.spoofedPackageLoaded = 1;
    // A null pakIndex means the own package has not been offered yet; that later offer finds
    // spoofedPackageLoaded set and loads then.
    if (pakIndex && Load(pakIndex)) return fLoadDone();
  }
  return 0;
}

int CFResourceClient::fUnloadClient(CFPackage* package) {
  if (!package) return 1;
  if (packageCRC == package->crc) {
    pakIndex = nullptr;
    if (clientFlags.inMemory) fUnloadNow();
    // A wildcard client looks for another supplier. The departing package must already have left
    // the loaded state, or this search could choose it again.
    if (clientFlags.anyPackage) fLoadCheck(FRESOURCE_ANYPACKAGE);
  } else if (clientFlags.spoofPackage && spoofedPackageCRC == package->crc) {
    clientFlags.spoofedPackageLoaded = 0;
    if (clientFlags.inMemory) fUnloadNow();
  }
  return 1;
}

void CFResourceClient::fLoadCheck(unsigned int pakNameCRC) {
  CFPackageHandler* handler = fePackageHandler;
  if (!handler) return;
  if (pakNameCRC == FRESOURCE_ANYPACKAGE) {
    // Lists are searched from the low priority end upwards, and the first loaded package whose
    // Load succeeds wins.
    for (int list = EFPACKAGEPRIORITY_LOW; list <= EFPACKAGEPRIORITY_NEEDED; ++list) {
      CFPackage* sentinel = &handler->packageLists[list];
      for (CFPackage* p = sentinel->next; p != sentinel; p = p->next)
        if (p->state == EFPACKAGESTATE_LOADED && fLoadClient(p)) return;
    }
    packageCRC = FRESOURCE_ANYPACKAGE;
    return;
  }
  CFPackage* own = handler->GetPackageHandleByCRC(pakNameCRC);
  // The own package goes first because it sets the pakIndex that the spoofed offer needs.
  if (own && own->state == EFPACKAGESTATE_LOADED) fLoadClient(own);
  if (clientFlags.spoofPackage) {
    CFPackage* spoofed = handler->GetPackageHandleByCRC(spoofedPackageCRC);
    if (spoofed && spoofed->state == EFPACKAGESTATE_LOADED) fLoadClient(spoofed);
  }
}

int CFResourceClient::Reload() {
  // fLoadClient refuses a client that is in memory, so it has to be unloaded first. If the spoofed
  // package is not loaded, the client then stays out of memory and the result is 0.
  if (clientFlags.inMemory) Unload();
  if (clientFlags.spoofPackage) {
    CFPackage* spoofed = PackageByCRC(spoofedPackageCRC);
    if (!spoofed || spoofed->state != EFPACKAGESTATE_LOADED) return 0;
  }
  fLoadCheck(packageCRC);
  return clientFlags.inMemory;
}

// --- Dependencies ---

void CFResourceClient::NotifyDependents(EFResourceClientReason reason) {
  if (!dependents) return;
  _TFResourceLink* head = dependents;
  _TFResourceLink* link = head;
  do {
    // Saved first because the callbacks below may free this link, which clears its next pointer.
    _TFResourceLink* next = link->next;
    CFResourceClient* dependent = link->resource;
    if (dependent && dependent->clientFlags.inMemory) {
      // On unload the callback runs before the count drops, and on load after it has risen, so in
      // both cases requirementsLoaded includes this client during the callback.
      if (reason == EFRESOURCECLIENTREASON_UNLOADED)
        dependent->fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_UNLOADED, this);
      dependent->RequirementNotification(this, reason);
      if (reason == EFRESOURCECLIENTREASON_LOADED)
        dependent->fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_LOADED, this);
    }
    link = next;
  } while (link != head && dependents);
}

// The mirror of NotifyDependents: here this client is the dependent, and it tells itself about
// each requirement currently in memory.
void CFResourceClient::GetRequirementNotifications(EFResourceClientReason reason) {
  if (!requirements) return;
  _TFResourceLink* head = requirements;
  _TFResourceLink* link = head;
  do {
    _TFResourceLink* next = link->next;
    CFResourceClient* required = link->resource;
    if (required && required->clientFlags.inMemory) {
      if (reason == EFRESOURCECLIENTREASON_UNLOADED)
        fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_UNLOADED, required);
      RequirementNotification(required, reason);
      if (reason == EFRESOURCECLIENTREASON_LOADED) fCallCallbacks(EFRESOURCECLIENTREASON_REQUIREMENT_LOADED, required);
    }
    link = next;
  } while (link != head && requirements);
}

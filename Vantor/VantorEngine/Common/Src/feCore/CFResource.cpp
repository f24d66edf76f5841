// The generic resource client (see the header).
#include "feCore/CFResource.h"

#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

// Binds a client to an entry of the kernel resource registry: the base class decides when a
// package may supply it, Load looks the entry up by name CRC, and Unload drops the pointer.
CFResource::CFResource(unsigned int pakNameCRC, const char* resourceName, EFResourceClientType vClientType)
    : CFResourceClient(pakNameCRC, resourceName, vClientType), resourcePtr(nullptr) {
  clientFlags.basicResource = 1;
}

CFResource::CFResource(unsigned int pakNameCRC, unsigned int resourceCRC, EFResourceClientType vClientType)
    : CFResourceClient(pakNameCRC, resourceCRC, vClientType), resourcePtr(nullptr) {
  clientFlags.basicResource = 1;
}

CFResource::~CFResource() {}

int CFResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  // The client types below BNOOFRESTYPES are the resource types; the others name no registry type.
  if (!pakIndexIn || (unsigned)clientType >= BNOOFRESTYPES) return 0;
  // The search is limited to the package whose id is passed; a null result makes Load return 0, so
  // the base class leaves the client out of memory.
  resourcePtr = bkFindResourceByCRC((EBResourceType)clientType, nameCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  return resourcePtr != nullptr;
}

void CFResource::Unload() {
  resourcePtr = nullptr;
  CFResourceClient::Unload();
}

CFResourceClient* CFResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  // The 0u selects the CRC constructor; the base call then fills in the real name and package.
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFResource(0, 0u, clientType);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

// A splash screen of a package (see the header).
#include "feCore/CFSplashResource.h"

#include "bDisplay/splash.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

// Connects a splash screen to the package system: Load looks the splash up in its package and
// keeps a pointer to it, and Unload drops that pointer again.
CFSplashResource::CFSplashResource(unsigned int pakNameCRC, const char* resourceName)
    : CFResourceClient(pakNameCRC, resourceName, EFRESCLIENT_SPLASH), splashPtr(nullptr) {}

CFSplashResource::CFSplashResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResourceClient(pakNameCRC, resourceCRC, EFRESCLIENT_SPLASH), splashPtr(nullptr) {}

CFSplashResource::~CFSplashResource() {}

int CFSplashResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (!pakIndexIn) return 0;
  // The lookup uses the CRC that bdFixSplashCRC returns rather than nameCRC itself, and searches
  // only the given package.
  splashPtr = (_TBSplash*)bkFindResourceByCRC(EBRESTYPE_SPLASH, bdFixSplashCRC(nameCRC), pakIndexIn->id,
                                              BRESOURCE_KEEPGROUP, 1);
  return splashPtr != nullptr;
}

void CFSplashResource::Unload() {
  // Only the pointer is dropped; nothing is freed here.
  splashPtr = nullptr;
  CFResourceClient::Unload();
}

CFResourceClient* CFSplashResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFSplashResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

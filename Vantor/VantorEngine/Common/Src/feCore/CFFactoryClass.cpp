// The class-factory registry and the reference-counted base of the classes it creates.
#include "feCore/CFFactoryClass.h"

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFCamera.h"
#include "feCore/CFCameraContext.h"
#include "feCore/CFFlyAroundCamera.h"
#include "feCore/CFPivotCamera.h"
#include "feCore/CFLightingContext.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFController.h"
#include "feCore/CFDisplayContext.h"
#include "frRuntime/CFMode_World.h"

// Lets objects be created by class name or by the CRC of that name. feRegisterClass keeps the
// first noofRegisteredClasses entries sorted by CRC, and feCreateClass relies on that order for
// its binary search. feRegisterEngineClasses enters the engine's own factories and must run before
// those classes can be created. The objects handed out derive from CFFactoryClass and live until
// Release brings their count to zero.
TFRegisteredClass registeredClasses[FE_MAX_REGISTERED_CLASSES];
int noofRegisteredClasses = 0;

// --- The base ---

CFFactoryClass::CFFactoryClass(const char* name)
    : fRefCount(1), className(name), classNameCrc(bkStringLwrCRC(name, 0)) {}

CFFactoryClass::~CFFactoryClass() {}

int CFFactoryClass::Release() {
  // The count starts at 1 for the creator, so one Release without further references deletes the
  // object. It is copied first because the member can't be read after the delete; a return of 0
  // tells the caller its pointer is dead.
  const int left = --fRefCount;
  if (left == 0) delete this;
  return left;
}

// --- The registry ---

int SortRegisteredClasses(const void* a, const void* b) {
  const unsigned int crcA = static_cast<const TFRegisteredClass*>(a)->nameCrc;
  const unsigned int crcB = static_cast<const TFRegisteredClass*>(b)->nameCrc;
  // Compared rather than subtracted, since the difference of two unsigned CRCs may not fit an int
  // and could give the wrong sign.
  if (crcA < crcB) return -1;
  return crcA > crcB ? 1 : 0;
}

int feRegisterClass(const char* name, TFClassFactory factory) {
  const unsigned int crc = bkStringLwrCRC(name, 0);
  for (int i = 0; i < noofRegisteredClasses; ++i) {
    if (registeredClasses[i].nameCrc == crc) {
      // Registering a known name swaps in the new factory and uses no extra slot, so the last
      // registration wins. This works even when the table is full.
      registeredClasses[i].factory = factory;
      return 1;
    }
  }
  if (noofRegisteredClasses >= FE_MAX_REGISTERED_CLASSES) {
    bkPrintf("feRegisterClass: the class table is full (%d classes), '%s' is not registered\n",
             FE_MAX_REGISTERED_CLASSES, name);
    return 0;
  }
  // The table is already sorted, so placing the new entry at its position sorts the whole table:
  // the same order a full sort gives, with no allocation.
  const TFRegisteredClass entry = {name, crc, factory};
  int at = noofRegisteredClasses;
  // Larger entries move up one place until the gap fits: putting 20 into 10, 30, 40 moves 40 and
  // then 30, and leaves 20 at index 1.
  while (at > 0 && SortRegisteredClasses(&registeredClasses[at - 1], &entry) > 0) {
    registeredClasses[at] = registeredClasses[at - 1];
    --at;
  }
  registeredClasses[at] = entry;
  ++noofRegisteredClasses;
  return 1;
}

// Returns null for an unregistered CRC. In a table of 10, 20, 40 a search for 40 tries index 1,
// raises low to 2 and finds it there.
CFFactoryClass* feCreateClass(unsigned int nameCrc) {
  int low = 0;
  int high = noofRegisteredClasses - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const unsigned int crc = registeredClasses[middle].nameCrc;
    if (crc == nameCrc) return registeredClasses[middle].factory();
    if (crc < nameCrc)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

// The CRC is taken with the same function as at registration, which lowers the case, so the case
// of the name makes no difference.
CFFactoryClass* feCreateClass(const char* name) { return feCreateClass(bkStringLwrCRC(name, 0)); }

// --- The engine's classes ---

#define FE_CLASS_NEW new ("File", 0, 0x100D)

// Each factory hands back an object with a reference count of 1, which the caller ends with
// Release.
CFFactoryClass* ClassFactory_CFCamera() { return FE_CLASS_NEW CFCamera("CFCamera", 0xE0000000u); }
CFFactoryClass* ClassFactory_CFFlyAroundCamera() { return FE_CLASS_NEW CFFlyAroundCamera(0); }
CFFactoryClass* ClassFactory_CFPivotCamera() { return FE_CLASS_NEW CFPivotCamera(0); }
CFFactoryClass* ClassFactory_CFController() { return FE_CLASS_NEW CFController(); }
CFFactoryClass* ClassFactory_CFMode_World() { return FE_CLASS_NEW CFMode_World(0, "CFMode_World"); }
CFFactoryClass* ClassFactory_CFDisplayContext() {
  return FE_CLASS_NEW CFDisplayContext(0, "CFDisplayContext");
}
CFFactoryClass* ClassFactory_CFCameraContext() { return FE_CLASS_NEW CFCameraContext("CFCameraContext"); }
CFFactoryClass* ClassFactory_CFLightingContext() {
  return FE_CLASS_NEW CFLightingContext("CFLightingContext");
}
CFFactoryClass* ClassFactory_CFSoundContext() { return FE_CLASS_NEW CFSoundContext("CFSoundContext"); }

// Running this again just puts these factories back, so a replacement for one of these names must
// be registered afterwards to take effect.
void feRegisterEngineClasses() {
  feRegisterClass("CFCamera", ClassFactory_CFCamera);
  feRegisterClass("CFFlyAroundCamera", ClassFactory_CFFlyAroundCamera);
  feRegisterClass("CFPivotCamera", ClassFactory_CFPivotCamera);
  feRegisterClass("CFController", ClassFactory_CFController);
  feRegisterClass("CFMode_World", ClassFactory_CFMode_World);
  feRegisterClass("CFDisplayContext", ClassFactory_CFDisplayContext);
  feRegisterClass("CFCameraContext", ClassFactory_CFCameraContext);
  feRegisterClass("CFLightingContext", ClassFactory_CFLightingContext);
  feRegisterClass("CFSoundContext", ClassFactory_CFSoundContext);
}

// The class-factory registry: modes, controllers, cameras and contexts are created by class name, so
// that the game can put its own class in place of an engine class by registering a factory under the
// engine class's name. Names are keyed by their lower-case CRC; the table is kept sorted by CRC and
// searched by binary search.
#pragma once

/// The reference-counted base of every class created through the registry.
class CFFactoryClass {
 public:
  /// One reference; the name is kept, not copied.
  explicit CFFactoryClass(const char* className);
  /// The same, for classes whose constructor still passes a flag word first (the flags are not used).
  CFFactoryClass(unsigned int flags, const char* className) : CFFactoryClass(className) { (void)flags; }
  virtual ~CFFactoryClass();

  /// Adds a reference.
  void AddRef() { ++fRefCount; }
  /// Drops a reference and returns the count left; at 0 the object deletes itself.
  int Release();

  int fRefCount;
  const char* className;
  unsigned int classNameCrc;
};

/// A class factory: a new object of its class (one reference), or NULL when the heap is out of memory.
typedef CFFactoryClass* (*TFClassFactory)();

struct TFRegisteredClass {
  const char* name;  // the first name registered for this CRC, not copied
  unsigned int nameCrc;
  TFClassFactory factory;
};

#define FE_MAX_REGISTERED_CLASSES 256

/// The registry: the first noofRegisteredClasses entries, sorted by CRC in ascending unsigned order.
extern TFRegisteredClass registeredClasses[FE_MAX_REGISTERED_CLASSES];
extern int noofRegisteredClasses;

/// Registers a factory under a name (any case); a name already registered gets the new factory.
/// Returns 1, or 0 with a log line when the table is full and the name is new.
int feRegisterClass(const char* name, TFClassFactory factory);
/// A new object of the class registered under the name (any case); NULL when none is registered.
CFFactoryClass* feCreateClass(const char* name);
/// A new object of the class registered under the name CRC; NULL when none is registered.
CFFactoryClass* feCreateClass(unsigned int nameCrc);
/// Registers the engine's nine classes, in order; called once before the game registers its own.
void feRegisterEngineClasses();
/// The engine's factories, one per engine class.
CFFactoryClass* ClassFactory_CFCamera();
CFFactoryClass* ClassFactory_CFFlyAroundCamera();
CFFactoryClass* ClassFactory_CFPivotCamera();
CFFactoryClass* ClassFactory_CFController();
CFFactoryClass* ClassFactory_CFMode_World();
CFFactoryClass* ClassFactory_CFDisplayContext();
CFFactoryClass* ClassFactory_CFCameraContext();
CFFactoryClass* ClassFactory_CFLightingContext();
CFFactoryClass* ClassFactory_CFSoundContext();
/// The registry's order: two entries compared by CRC, unsigned (-1, 0, 1).
int SortRegisteredClasses(const void* a, const void* b);

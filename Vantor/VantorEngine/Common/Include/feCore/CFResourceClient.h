// A resource client: anything of the upper layer or the game that uses a resource of a package. It
// names the resource (name CRC and type) and the package it lives in, registers with the resource
// handler, and is told to load when its package has been fixed up and to unload when the package
// goes. Clients may be shared (registration can hand back an equal client), are reference-counted,
// can depend on other clients (an actor on its animation set) and carry callbacks.
//
// A spoofing client lives in one package (the world's) but belongs to another (a sector's): it is
// loaded only while both are loaded. An any-package client takes the first loaded package that
// holds its resource and moves to another when that one goes.
#pragma once
#include "feCore/TFValidationHandle.h"

struct _TBPackageIndex;
class CFMode;
class CFPackage;
class CFWorldNode;
class CFResourceClient;

enum EFResourceClientType {
  EFRESCLIENT_TEXTURE = 0,
  EFRESCLIENT_ACTOR = 1,
  EFRESCLIENT_SAMPLE = 2,
  EFRESCLIENT_FONT = 3,
  EFRESCLIENT_STRINGTABLE = 4,
  EFRESCLIENT_SPLASH = 5,
  EFRESCLIENT_SET = 6,
  EFRESCLIENT_COLLISIONMESH = 7,
  EFRESCLIENT_AUDIOSTREAM = 8,
  EFRESCLIENT_LIPSYNC = 9,
  EFRESCLIENT_VANTORMESH = 10,
  EFRESCLIENT_VANTORWORLD = 11,
  EFRESCLIENT_SOUNDBANK = 12,
  EFRESCLIENT_SOUNDPATCH = 13,
  EFRESCLIENT_LIGHTMATRIX = 14,
  EFRESCLIENT_SIMULATIONDATA = 15,
  EFRESCLIENT_SUBTITLE = 16,
  EFRESCLIENT_MATERIAL = 17,
  EFRESCLIENT_BLENDER = 18,
  EFRESCLIENT_VERTEXSHADER = 19,
  EFRESCLIENT_PIXELSHADER = 20,
  EFRESCLIENT_DATA = 21,
  EFRESCLIENT_ANIMDATA = 22,
  EFRESCLIENT_ENTITYCLASS = 23,
  EFRESCLIENT_SPRITEBATCHES = 24,
  EFRESCLIENT_SKYBOX = 25,
  EFRESCLIENT_DECALSYSTEM = 26,
  EFRESCLIENT_SECTOR = 27,
  EFRESCLIENT_CUSTOM = 28,
  EFRESCLIENT_NOOF = 29,
  EFRESCLIENT_ALL = 30,
  EFRESCLIENT_NONE = 255,
};

enum EFResourceClientReason {
  EFRESOURCECLIENTREASON_LOADED = 0,
  EFRESOURCECLIENTREASON_UNLOADED = 1,
  EFRESOURCECLIENTREASON_REQUIREMENT_LOADED = 2,
  EFRESOURCECLIENTREASON_REQUIREMENT_UNLOADED = 3,
};

enum EFDeployLocation {
  EFDEPLOYLOCATION_INVALID = 0,
  EFDEPLOYLOCATION_WORLD = 1,
  EFDEPLOYLOCATION_SECTOR = 2,
  EFDEPLOYLOCATION_SPOOF = 3,
  EFDEPLOYLOCATION_DONT = 4,
  EFDEPLOYLOCATION_NOOF = 5,
};

/// The package CRC of a client that takes any package.
#define FRESOURCE_ANYPACKAGE 0xFFFFFFFFu

/// One link of a dependency list (circular); free while resource is NULL.
struct _TFResourceLink {
  _TFResourceLink* prev;
  _TFResourceLink* next;
  CFResourceClient* resource;
};

typedef void (*TFResourceClientCallback)(EFResourceClientReason reason, CFResourceClient* client,
                                         CFResourceClient* other, void* context);

struct _TFResourceClientCallback {
  _TFResourceClientCallback* nextCallback;
  CFResourceClient* clientPtr;
  TFResourceClientCallback eventCallback;
  void* eventContext;
};

union _TFResourceClientFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 24;
    unsigned int loadLast : 1;  // loads after every other client of the package
    unsigned int basicResource : 1;
    unsigned int allowSharing : 1;
    unsigned int spoofedPackageLoaded : 1;
    unsigned int spoofPackage : 1;
    unsigned int anyPackage : 1;
    unsigned int registered : 1;
    unsigned int inMemory : 1;  // 0x80000000: loaded
  };
};
static_assert(sizeof(_TFResourceClientFlags) == 4, "a flag word is 32 bits");

class CFResourceClient {
 public:
  /// No package, no name, type EFRESCLIENT_NONE.
  CFResourceClient();
  /// The name's CRC is bkStringLwrCRC (0 for NULL).
  CFResourceClient(unsigned int pakNameCRC, const char* resourceName, EFResourceClientType vClientType);
  CFResourceClient(unsigned int pakNameCRC, unsigned int resourceCRC, EFResourceClientType vClientType);

  // --- Virtual operations, in slot order ---
  virtual void fRemoveDependent(CFResourceClient* client);
  virtual void fRemoveRequirement(CFResourceClient* client);
  /// Breaks every dependency (as dependent and as requirement) and unregisters a client still
  /// registered.
  virtual ~CFResourceClient();
  /// Takes a fresh validation handle; a base client has no data, so it always succeeds.
  virtual int Load(_TBPackageIndex* pakIndex);
  /// Takes a fresh validation handle; a loaded client tells its dependents and requirements, and
  /// counts itself out of the loaded clients.
  virtual void Unload();
  /// 1 when the resource should be there but is not: not loaded while its package is missing, not
  /// found, or loaded.
  virtual int Missing();
  /// A copy naming the same resource (a new base client when dest is NULL), registered with modePtr
  /// when one is given; the client to use.
  virtual CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr);
  /// Counts the loaded requirements.
  virtual void RequirementNotification(CFResourceClient* requirement, EFResourceClientReason reason);

  // --- Naming ---
  void SetPackageName(const char* packageName);
  /// Sets the package (FRESOURCE_ANYPACKAGE: any); a registered client reloads.
  void SetPackageCRC(unsigned int packageNameCRC);
  void SetSpoofedPackageCRC(unsigned int packageNameCRC);
  void SetClientName(const char* clientName);
  void SetClientCRC(unsigned int clientCRC) { nameCRC = clientCRC; }

  void AttachToMode(CFMode* vMode) { mode = vMode; }
  /// Unlinks the client from the handler's list.
  void Detach();

  void AddRef() { ++refCount; }
  /// The references left; at 0 the client is unregistered and deleted.
  int Release();

  /// The record of its package, or NULL.
  CFPackage* GetPackageHandle();

  // --- Callbacks ---
  /// Pushes a callback (a new structure when NULL is passed); called at once with LOADED when loaded.
  /// NULL when no structure could be allocated.
  _TFResourceClientCallback* AddCallback(_TFResourceClientCallback* callbackStruct, TFResourceClientCallback callbackFunc,
                                         void* context);
  /// Calls it with UNLOADED when loaded, unlinks it and with freeStruct frees it.
  void RemoveCallback(_TFResourceClientCallback* callbackStruct, bool freeStruct);

  // --- Loading ---
  /// Unloads and loads again from its package; whether it is loaded afterwards.
  int Reload();
  /// Loads from its package (or any loaded package) if that is loaded.
  void fLoadCheck(unsigned int pakNameCRC);
  /// Offers the package; 1 when the client loaded from it.
  int fLoadClient(CFPackage* package);
  /// The package goes; always 1.
  int fUnloadClient(CFPackage* package);

  // --- Dependencies ---
  void NotifyDependents(EFResourceClientReason reason);
  void GetRequirementNotifications(EFResourceClientReason reason);

  /// Calls every callback with the reason.
  void fCallCallbacks(EFResourceClientReason reason, CFResourceClient* other);

  TFValidationHandle valid;
  unsigned int spoofedPackageCRC;
  _TBPackageIndex* pakIndex;
  unsigned int packageCRC;
  _TFResourceLink* dependents;
  _TFResourceLink* requirements;
  signed char noofRequirements;
  signed char requirementsLoaded;
  short refCount;
  _TFResourceClientFlags clientFlags;
  CFResourceClient* nextClient;
  CFResourceClient* prevClient;
  CFMode* mode;
  unsigned int nameCRC;
  EFResourceClientType clientType;
  _TFResourceClientCallback* callbackList;
  CFWorldNode* ownerNode;

 private:
  void fConstruct();
  int fLoadDone();
  void fUnloadNow();
};

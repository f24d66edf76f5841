// The resource handler (feResourceHandler): the registry of resource clients in registration order,
// the counts of clients registered and loaded per type, the pool of dependency links ("resourcelinks"
// links), look-ups, and callbacks on named resources.
#pragma once
#include "feCore/CFResourceClient.h"

class CFResourceHandler {
 public:
  /// Reads "resourcelinks" and allocates the link pool.
  CFResourceHandler();
  ~CFResourceHandler();

  /// Registers the client and returns the client to use: with allowSharing an equal registered
  /// client (which gains a reference) in place of this one, which is then deleted. Callers must use
  /// the result.
  CFResourceClient* RegisterClient(CFResourceClient* client, CFMode* mode, int allowSharing);
  /// Unloads a loaded client and takes it out of the registry.
  void UnregisterClient(CFResourceClient* client);

  /// Offers the package to every client (those with loadLast after the others).
  void fLoadPackageResourceClients(CFPackage* package);
  void fUnloadPackageResourceClients(CFPackage* package);

  /// Makes dependentResource depend on requiredResource (which gains a reference); 0, with a log
  /// line, when the link pool is exhausted.
  int CreateDependency(CFResourceClient* dependentResource, CFResourceClient* requiredResource);
  void BreakDependency(CFResourceClient* dependentResource, CFResourceClient* requiredResource);
  /// A free link inserted after listHead (a one-link list for NULL); NULL when the pool is exhausted.
  _TFResourceLink* GetResourceLink(_TFResourceLink* listHead);
  void FreeResourceLink(_TFResourceLink* link, _TFResourceLink** listHead);

  CFResourceClient* FindResourceClientEx(unsigned int clientCRC, EFResourceClientType clientType, CFMode* mode,
                                         unsigned int globalCRC, unsigned int localCRC,
                                         EFDeployLocation deployLocation, int sharedOnly, unsigned int basic);
  CFResourceClient* FindResourceClient(unsigned int clientCRC, EFResourceClientType clientType, CFMode* mode,
                                       unsigned int packageCRC, int sharedOnly, unsigned int basic);

  /// Adds a callback to the mode-less shared client of that resource, made when there is none.
  _TFResourceClientCallback* AddCallback(_TFResourceClientCallback* callbackStruct,
                                         TFResourceClientCallback callbackFunc, void* context,
                                         unsigned int packageCRC, unsigned int clientCRC, EFResourceClientType type);
  /// Removes the callback and releases its client.
  void RemoveCallback(_TFResourceClientCallback* callbackStruct, bool freeStruct);

  int resourceClients[EFRESCLIENT_NOOF];
  int resourceClientsLoaded[EFRESCLIENT_NOOF];
  int resourceClientsMax[EFRESCLIENT_NOOF];
  _TFResourceLink* resourceLinks;
  int noofResourceLinks;
  int nextResourceLink;
  CFResourceClient resourceClientList;  // the sentinel of the registry
};

extern CFResourceHandler* feResourceHandler;

/// Registers the client in the package its deploy location names (WORLD: globalCRC, SECTOR:
/// localCRC, SPOOF: globalCRC spoofed by localCRC, DONT: any package); the client to use. An already
/// registered client, or one with an invalid location, is returned as it is.
CFResourceClient* fRegisterResourceClientEx(CFResourceClient* client, CFMode* mode, unsigned int globalCRC,
                                            unsigned int localCRC, EFDeployLocation deployLocation,
                                            int allowSharing);

// The stream, resource and package handlers (minimal until each is built).
#pragma once

enum EFPackagePriority {
  EFPACKAGEPRIORITY_NOTNEEDED,
  EFPACKAGEPRIORITY_LOW,
  EFPACKAGEPRIORITY_MEDIUM,
  EFPACKAGEPRIORITY_HIGH,
  EFPACKAGEPRIORITY_NEEDED,
};

class CFMode;

class CFStreamHandler {
 public:
  void fInitialise() {}
  void fUpdate() {}
  int LoadStreamPackage(const char* name);
};

class CFResourceHandler {};

class CFPackageHandler {
 public:
  void fInitialise() {}
  void fUpdate() {}
  void fShutdown() {}
  void SetPackagePriority(const char* name, EFPackagePriority priority, CFMode* mode, int flags);
};

extern CFStreamHandler* feStreamHandler;
extern CFResourceHandler* feResourceHandler;
extern CFPackageHandler* fePackageHandler;

// The property-tween pool's start and shutdown, called by the engine's start-up and shutdown.
#include "feCore/fProperty.h"

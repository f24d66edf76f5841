// The world mode (minimal until the world runtime is built: it keeps the world's name and path).
#pragma once
#include "feCore/CFMode.h"

class CFMode_World : public CFMode {
 public:
  CFMode_World(unsigned int flags, const char* name);
  ~CFMode_World() override;
  /// Names the world (at most 31 characters) and the root path of its packages.
  virtual void SetWorld(const char* world, const char* rootPath, CFMode_World* parent);

  char worldName[32];
  char rootPath[128];
  int fixupTime;
  int manageLights;
  int renderCallbacks;
};

/// Frees the world runtime's global tables.
void frShutdownRuntime();

// The world mode (minimal until the world runtime is built).
#include "frRuntime/CFMode_World.h"

#include <stdio.h>
#include <string.h>

#include "bKernel/debug.h"
#include "feCore/CFEnvironmentVars.h"

CFMode_World::CFMode_World(unsigned int, const char* name) : CFMode(name) {
  modeFlags.isWorld = 1;
  worldName[0] = 0;
  rootPath[0] = 0;
  fixupTime = feGetVarInt("fixuptime", "ft", 50);
  manageLights = feGetVarInt("managelights", "ml", 2);
  renderCallbacks = feGetVarInt("rendercallbacks", "rc", 24);
}

CFMode_World::~CFMode_World() {}

void CFMode_World::SetWorld(const char* world, const char* path, CFMode_World*) {
  snprintf(worldName, sizeof worldName, "%s", world ? world : "");
  if (snprintf(rootPath, sizeof rootPath, "%s", path ? path : "") >= (int)sizeof rootPath)
    bkPrintf("CFMode_World::SetWorld: root path '%s' cut to %d characters\n", path, (int)sizeof rootPath - 1);
  bkPrintf("CFMode_World::SetWorld: world '%s' path '%s'\n", worldName, rootPath);
}

void frShutdownRuntime() {}

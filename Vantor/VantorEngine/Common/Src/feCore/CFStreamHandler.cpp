// The audio stream handler's stand-in.
#include "feCore/CFStreamHandler.h"

#include "bKernel/debug.h"

CFStreamHandler* feStreamHandler = nullptr;

int CFStreamHandler::LoadStreamPackage(const char* name) {
  bkPrintf("CFStreamHandler::LoadStreamPackage: %s\n", name);
  return 0;
}

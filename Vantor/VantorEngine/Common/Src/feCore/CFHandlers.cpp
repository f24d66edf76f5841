// The stream, resource and package handlers (minimal until each is built).
#include "feCore/CFHandlers.h"

#include "bKernel/debug.h"

CFStreamHandler* feStreamHandler = nullptr;
CFResourceHandler* feResourceHandler = nullptr;
CFPackageHandler* fePackageHandler = nullptr;

int CFStreamHandler::LoadStreamPackage(const char* name) {
  bkPrintf("CFStreamHandler::LoadStreamPackage: %s\n", name);
  return 0;
}

void CFPackageHandler::SetPackagePriority(const char* name, EFPackagePriority priority, CFMode*, int) {
  bkPrintf("CFPackageHandler::SetPackagePriority: %s %d\n", name, (int)priority);
}

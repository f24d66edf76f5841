// The game's hooks into the engine.
#include "Debug/CInputRecorderMode.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/feClient.h"
#include "frRuntime/Runtime.h"

// Both clients are kept from main loop entry until shutdown, which deletes them; null means there
// is nothing to delete.
static _TBEventClient* gDiskErrorClient = nullptr;
static _TBEventClient* gResetClient = nullptr;

void DiskErrorCallback(const char* eventName, const char* parmString, void* data, void* context);
void ClientResetCallback(const char* eventName, const char* parmString, void* data, void* context);

void feClientInit(int*, unsigned int*, void**) {}

void feRegisterClientClasses() {
  feSystem->applicationName = "Quillfin06";
  RegisterInputRecorderMode();
  frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  // The 8 is added to the value read, not or-ed in, so 0 becomes 8 and 3 becomes 11.
  feEnvVars->SetNumericVar("dispflags", feGetVarInt("dispflags", "df", 0) + 8, 1);
}

void feClientEnterMainLoop() {
  gDiskErrorClient = bkTrapEventCallback("_DiskError", DiskErrorCallback, nullptr);
  gResetClient = bkTrapEventCallback("_Reset", ClientResetCallback, nullptr);
  bkSetFileSearchPath(0, 2, "PACKAGES_GCN", "AUDIOGCN");
  bkSetVerboseLevel(BDVERBOSE_WARNINGS, 0xFFFFFFFFu, 0);
  feModeStack->traceEvents = 0;
}

// The event clients stay registered when the main loop ends; feClientShutdown releases them.
void feClientExitMainLoop() {}

void feClientShutdown() {
  // The checks cover a shutdown without the main loop ever having been entered.
  if (gDiskErrorClient) bkDeleteEventClient(gDiskErrorClient);
  if (gResetClient) bkDeleteEventClient(gResetClient);
  // Nulling both pointers keeps a second shutdown call from deleting the clients again.
  gDiskErrorClient = gResetClient = nullptr;
}

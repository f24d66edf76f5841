// The engine's start-up, frame loop and shutdown.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFDisplayContext.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFHandlers.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "feCore/feClient.h"
#include "frRuntime/CFMode_World.h"

// Starts the engine, runs frames until the system asks to quit, and takes everything down again.
// fMain opens the kernel and its heap first, fills the environment variables from the command line
// and creates the handler singletons through this macro. It then initialises them and turns the
// command-line values into search paths, modes, worlds and packages, running the mode stack's
// action queue between these steps. Shutdown empties the mode stack while the handlers still
// exist, then deletes them and closes the kernel last, because the property pool is given back to
// its heap.
#define FE_SINGLETON new ("File", 0, 0x100D)

// The work buffer in which a "world" value is split into its root path and world name.
static const int kWorldValueMax = 128;

void VerifySharedTypeSizes() {}

// The counter carries the search from one "addsearchpath" match to the next, so repeated values
// fill the table in the order they are found. Values past BFILE_MAX_SEARCH_PATHS are not looked
// up, and with no value the path count keeps what it had.
void ProcessEnvCommands() {
  int counter = 0;
  for (int i = 0; i < BFILE_MAX_SEARCH_PATHS; ++i) {
    const char* path = feEnvVars->FindVarVal("addsearchpath", &counter);
    if (!path) break;
    bFileSearchPath[i] = path;
    bFileSearchPaths = i + 1;
  }
}

// "levels/w1" names the world w1 under the root path "levels"; "/w1" and "w1" name w1 with no path.
static void PushWorld(const char* value) {
  CFMode_World* world = static_cast<CFMode_World*>(feModeStack->Push("CFMode_World", nullptr));
  if (!world) return;
  char work[kWorldValueMax];
  // The terminator counts: 127 characters fit the 128-byte buffer, 128 do not. The mode is already
  // pushed by then, so a refused value leaves a world with empty names.
  if (strlen(value) >= sizeof work) {
    bkPrintf("ProcessModeEnvCommands: world value '%.40s...' is too long (at most %d characters), ignored\n", value,
             kWorldValueMax - 1);
    world->SetWorld("", "", nullptr);
    return;
  }
  strcpy(work, value);
  for (char* p = work; *p; ++p)
    if (*p == '/') *p = '\\';
  char* start = work;
  if (*start == '\\') ++start;
  // "a/b/w1" is "a\b\w1" by now; the cut at the last backslash gives the path "a\b" and the name
  // "w1". SetRootPath puts the trailing backslash back.
  char* last = strrchr(start, '\\');
  if (last) {
    *last = 0;
    world->SetWorld(last + 1, start, nullptr);
  } else {
    world->SetWorld(start, "", nullptr);
  }
}

void ProcessModeEnvCommands() {
  int counter = 0;
  while (const char* mode = feEnvVars->FindVarVal("mode", &counter)) feModeStack->Push(mode, nullptr);

  counter = 0;
  int worlds = 0;
  while (const char* world = feEnvVars->FindVarVal("world", &counter)) {
    PushWorld(world);
    ++worlds;
  }
  // The "world" default counts only when the command line gave no world value; a value that
  // PushWorld refused still counts as given.
  if (!worlds) {
    const char* def = feGetVarString("world", "w", "");
    if (def[0]) {
      CFMode_World* world = static_cast<CFMode_World*>(feModeStack->Push("CFMode_World", nullptr));
      if (world) world->SetWorld(def, "", nullptr);
    }
  }

  counter = 0;
  while (const char* pkg = feEnvVars->FindVarVal("package", &counter))
    fePackageHandler->SetPackagePriority(pkg, EFPACKAGEPRIORITY_NEEDED, nullptr, 0);

  counter = 0;
  while (const char* pak = feEnvVars->FindVarVal("streampak", &counter)) feStreamHandler->LoadStreamPackage(pak);
}

void fMainLoop() {
  while (!feSystem->quit) {
    feSystem->SingleFrameUpdate();
    CFMode* mode = feModeStack->FindFirstVisibleMode(EFMODESTACKFOCUSTYPE_RENDER, EFMODEBEHAVIOUR_NORMAL,
                                                     EFFOCUSSENSE_BOTTOMUP);
    CFDisplayContext* context = mode ? mode->displayContext : nullptr;
    // With no visible mode, or one without a context of its own, the global context supplies the
    // flip colour, so each frame still ends in a flip.
    if (!context) context = feGlobalDisplayContext;
    bdFlip(context->rFlip, context->gFlip, context->bFlip, context->aFlip, 1);
    feSystem->fUpdate();
  }
}

void fMain(void*) {
  GetInitInfoFromCommandLine();
  int heapSizeKB = (int)feHeapSize;
  unsigned int initFlags = feInitFlags;
  void* heapBase = nullptr;
  // Size, flags and base go by address so that the client can change them before bkInit takes
  // them. The size is in kilobytes: 2048 becomes 2097152 bytes.
  feClientInit(&heapSizeKB, &initFlags, &heapBase);
  if (!bkInit(heapBase, (unsigned int)heapSizeKB * 1024u, initFlags)) {
    bkAlert("Error during Corvid initialisation");
    fPlatformRunFailed();
    return;
  }
  // The variables must be filled before the first feGetVarInt below asks for a setting.
  feEnvVars = FE_SINGLETON CFEnvironmentVars();
  feEnvVars->fFromCommandLine();
  bkHeapSetLargeBlockThreshold(0);

  feStreamHandler = FE_SINGLETON CFStreamHandler();
  feSystem = FE_SINGLETON CFSystem();
  feResourceHandler = FE_SINGLETON CFResourceHandler();
  fePackageHandler = FE_SINGLETON CFPackageHandler();
  feModeStack = FE_SINGLETON CFModeStack();
  feGlobalDisplayContext = FE_SINGLETON CFDisplayContext(0, "CFDisplayContext");

  bkSetVerboseLevel((EBVerboseLevel)feGetVarInt("verboselevel", "vl", 5), 0xFFFFFFFFu, 1);
  int pooling = feGetVarInt("pooling", "pool", 1);
  bkHeapEnablePooling(pooling > 0);
  if (pooling > 1) bHeap.debugHeapPools = 1;
  VerifySharedTypeSizes();

  feRegisterEngineClasses();
  feRegisterClientClasses();
  feSystem->fInitialise();
  feInitPropertyHandler(feGetVarInt("propertytasks", "pt", 256));
  feStreamHandler->fInitialise();
  fePackageHandler->fInitialise();

  if (!feSystem->fStartup()) {
    bkShutdown();
    fPlatformRunFailed();
    return;
  }
  int xRes, yRes;
  bdGetDisplayInfo(&xRes, &yRes, nullptr, nullptr);
  feSystem->xRes = xRes;
  feSystem->yRes = yRes;
  feSystem->halfXRes = xRes * 0.5f;
  feSystem->halfYRes = yRes * 0.5f;
  // These two buffers also serve each world that has no shared vertices of its own; see
  // CFMode_World::Lock2DVertexBuffer.
  feSystem->sharedVerts2D.Create(BVERTTYPE_SINGLE2D, feGetVarInt("verts2d", "v2d", 5000));
  feSystem->sharedVerts3D.Create(BVERTTYPE_SINGLE, feGetVarInt("verts3d", "v3d", 7500));

  ProcessEnvCommands();
  bdSetViewClipPlanes(20.0f, 50000.0f);
  feModeStack->fRunActionQueue();
  ProcessModeEnvCommands();
  feModeStack->fRunActionQueue();
  feClientEnterMainLoop();
  feModeStack->fRunActionQueue();
  feGlobalDisplayContext->fUpdate(0.0f);

  fMainLoop();

  feClientExitMainLoop();
  // The modes leave while the package and resource handlers are alive, since a world gives its
  // packages back in CFMode_World::Free.
  feModeStack->fFlushNow(1, nullptr);
  feClientShutdown();
  frShutdownRuntime();
  fePackageHandler->fShutdown();
  feSystem->fShutdown();
  feSystem->fFree();
  feEnvVars->Free();
  delete feModeStack;
  // The pointers are set to NULL after each delete because other code, such as CFMode_World, tests
  // them before use.
  feModeStack = nullptr;
  delete feResourceHandler;
  feResourceHandler = nullptr;
  delete fePackageHandler;
  fePackageHandler = nullptr;
  delete feGlobalDisplayContext;
  feGlobalDisplayContext = nullptr;
  delete feStreamHandler;
  feStreamHandler = nullptr;
  delete feSystem;
  feSystem = nullptr;
  feShutdownPropertyHandler();
  delete feEnvVars;
  feEnvVars = nullptr;
  bkShutdown();
}

// Does not return to the caller: the loop has no exit of its own and leaves the ending to
// fPlatformFatalExit. A message longer than 1023 characters is cut.
void fuFatalError(const char* format, ...) {
  char message[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  bkPrintf("fuFatalError: %s\n", message);
  // The message is drawn with the first loaded font once fonts exist; until then the screen is blank.
  // It stays until the platform asks the run to end (a headless run's frames, the window closed).
  for (;;) {
    bdBeginScene();
    bdEndScene();
    bdFlip(0, 32, 64, 0, 1);
    if (fPlatformQuitRequested()) fPlatformFatalExit();
  }
}

// The platform part of the system object.
#include "feCore/CFSystem.h"
#include "host/plhost.h"

// On the development host a run ends once a headless run has shown its frames, or when the window's
// close button, Ctrl-C or SIGTERM asks for it.
int fPlatformQuitRequested() { return PLHostQuitRequested(); }

void fPlatformRunFailed() { PLHostFail(); }

// The fatal screen stays up until the run is asked to end; the process then ends as a failed run.
void fPlatformFatalExit() { PLHostExit(1); }

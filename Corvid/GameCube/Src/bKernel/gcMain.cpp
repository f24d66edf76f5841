// The program's entry: the platform's start code calls main once the static initialisers have run.
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "host/plhost.h"

void fMain(void* context);

int main(int argc, char** argv) {
  // The development host's start: its options are checked before anything of the engine runs (a bad
  // one ends here with the usage), and Ctrl-C, SIGTERM and the window's close button end the run
  // through the engine's own shutdown from here on.
  PLHostStart(&argc, argv);
  // The C runtime's allocation hooks would be pointed at bkMalloc and bkFree here; on this host the
  // system's own code never calls the C library's allocator, so there is nothing to redirect.
  bInitCommandLine(argc, argv);
  bRun(fMain, nullptr);
}

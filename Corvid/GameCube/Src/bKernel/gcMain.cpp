// The program's entry: the platform's start code calls main once the static initialisers have run.
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

void fMain(void* context);

int main(int argc, char** argv) {
  // The C runtime's allocation hooks would be pointed at bkMalloc and bkFree here; on this host the
  // system's own code never calls the C library's allocator, so there is nothing to redirect.
  bInitCommandLine(argc, argv);
  bRun(fMain, nullptr);
}

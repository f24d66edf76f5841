// The actor library's start and shutdown (minimal: actors arrive with their module).
#include "bKernel/modules.h"

int bInitActor() { return 1; }
void bShutdownActor() {}

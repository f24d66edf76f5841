// The platform part of the system object.
#include "feCore/CFSystem.h"
#include "host/plhost.h"

// A headless run on the development host ends once it has shown its frames.
int fPlatformQuitRequested() { return PLHostFrameBudgetSpent(); }

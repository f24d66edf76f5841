// The spawn point.
#include "CRefPointSpawn.h"

#include "bKernel/heap.h"

// Creates spawn points on the heap, returned as plain world nodes.
CFWorldNode* NodeFactory_CRefPointSpawn() { return new ("File", 0, 0x1001) CRefPointSpawn(); }

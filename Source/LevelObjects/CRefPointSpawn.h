// A spawn point: a reference point whose position and orientation are where the main character is put
// when it restarts at a checkpoint.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CRefPointSpawn : public CFWorldNodeRefPoint {};

CFWorldNode* NodeFactory_CRefPointSpawn();

// STAND-IN until the simulation-object node carries its collision groups (from its sim-item entity
// class): the groups of a simulation object as the world queries filter by them. The stand-in object has
// none. Replaced by reading the node's collisionGroups.
#pragma once
#include "frRuntime/CFWorldNodeSimulationObjectStandIn.h"

inline unsigned int GameSimObjectCollisionGroups(const CFWorldNodeSimulationObject*) { return 0; }

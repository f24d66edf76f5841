// STAND-IN for the node-factory registry, until the runtime's set-up is built: the least that node
// replication needs, a registry of node factories by class-name CRC and the table of default
// factories by node type and subtype that the world's ReturnParseNode uses. Replaced by Runtime.h.
#pragma once
#include "frRuntime/CFWorldNode.h"

typedef CFWorldNode* (*TFNodeFactory)();

#define FMAX_NODE_FACTORIES 256

/// Registers a factory under bkStringCRC(className); 0 when 256 are registered.
int frRegisterNodeFactory(const char* className, TFNodeFactory nodeFactory);
/// The first factory registered under that class-name CRC, or null.
TFNodeFactory frFindNodeFactory(unsigned int classNameCrc);
/// Forgets every registered factory and empties the default table.
void frClearNodeFactories();

/// The default factory of each node type and subtype; null where none.
extern TFNodeFactory fNodeFactories[EFWORLDNODETYPE_NOOF][EFWORLDNODESUBTYPE_NOOF];

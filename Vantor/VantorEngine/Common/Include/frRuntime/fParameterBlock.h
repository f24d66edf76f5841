// What every generated parameter block (Source/VantorHeaders/qexp_<Handler>.h) is made of: the block
// bases and list operations, the value types with their token forms, the token reader and the tagged
// allocation its factory uses.
#pragma once
#include <string.h>

#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/fAttributeTypes.h"

// STAND-IN for the render-state block entity class, until it is built: an entity class a node holds
// one reference on. Replaced by CECBaseRenderStateBlock.h.
#pragma once
#include "frRuntime/CFEntityClass.h"

class CECBaseRenderStateBlock : public CFEntityClass {};

// The render-state block: an entity class whose values are render states, each applied only when
// its enable flag is set. The block and its enable-flag word are generated from the entity-class schema
// with the engine's other default classes (qexp_BaseRenderStateBlock.h).
#pragma once
#include "qexp_BaseRenderStateBlock.h"

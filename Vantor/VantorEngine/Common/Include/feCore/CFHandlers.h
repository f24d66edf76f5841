// The engine's handlers: streams, resource clients and packages (and, for the engine's start-up and
// shutdown, the property-tween pool's start and shutdown).
#pragma once
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/fProperty.h"

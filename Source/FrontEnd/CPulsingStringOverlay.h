// A text whose alpha pulses as the pulsing picture's does.
#pragma once
#include "CPulsingOverlay.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qexp_PulsingStringOverlay.h"

class CPulsingStringOverlay : public TPulsingOverlay<CFWorldNodeStringOverlay, CECPulsingStringOverlay> {};

// The maths module of the lower library: scalar and angle maths, vectors, matrices, quaternions,
// geometry and inertia, sortable data arrays. The conventions (row vectors p' = p . M, translation in
// row 3, left-handed X right / Y up / Z forward, radians) are set out in mathsTypes.h.
#pragma once
#include "bMaths/mathsTypes.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/geom.h"
#include "bMaths/dataArray.h"

// --- Module start and shutdown ---
/// Starts the maths module; it has no state, so this does nothing and returns 1.
int bInitMaths();
/// Shuts the maths module down; does nothing.
void bShutdownMaths();

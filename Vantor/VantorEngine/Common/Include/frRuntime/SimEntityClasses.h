// The entity classes of simulated things, generated from the class schema: the simulation item, the
// rigid body with one class per shape, the multi-body system with the rag doll and the buoyancy
// systems (one class per fluid shape), and the roller ball.
#pragma once
#include "qexp_FuseRollerBall.h"
#include "qexp_SimBodyAnimMesh.h"
#include "qexp_SimBodyBox.h"
#include "qexp_SimBodyCapsule.h"
#include "qexp_SimBodyCone.h"
#include "qexp_SimBodyCylinder.h"
#include "qexp_SimBodyMesh.h"
#include "qexp_SimBodyPlane.h"
#include "qexp_SimBodySphere.h"
#include "qexp_SimSystemBuoyancyBox.h"
#include "qexp_SimSystemBuoyancyCapsule.h"
#include "qexp_SimSystemBuoyancyCone.h"
#include "qexp_SimSystemBuoyancyCylinder.h"
#include "qexp_SimSystemBuoyancyMesh.h"
#include "qexp_SimSystemBuoyancyPlane.h"
#include "qexp_SimSystemBuoyancySphere.h"
#include "qexp_SimSystemRagDoll.h"

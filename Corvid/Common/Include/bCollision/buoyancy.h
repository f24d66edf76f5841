// Buoyancy: a simulation system holding a body of fluid. Bodies inside its bounding volume are lifted
// by the volume they displace, slowed by viscous and quadratic drag and, unless the level is fixed,
// raise the fluid's level; cloth and soft bodies are taken point by point.
#pragma once
#include "bCollision/simulationSystem.h"
#include "bCollision/simulationContact.h"

// Fluid flags.
#define BBUOYANCYFLAG_UPRIGHT 0x1      ///< kept by the rotate callback
#define BBUOYANCYFLAG_NOVISCOUS 0x2
#define BBUOYANCYFLAG_NOQUADRATIC 0x4
#define BBUOYANCYFLAG_FIXEDLEVEL 0x8   ///< the level does not rise with displaced volume

struct _TBBuoyancy {
  _TBSimulationSystem system;  ///< body[0] is the bounding body, whose geometry is the fluid volume
  float fluidLevel;            ///< the rest level above the system's position along its up vector
  float fluidDensity, fluidViscosity, fluidDragCoefficient;
  float fluidCrossSection;     ///< surface area
  float fluidVolume;           ///< fluidCrossSection * fluidLevel
  float fluidDisplacedVolume;  ///< displaced by the bodies in this step
  float fluidDisplacedLevel;   ///< the current level
  _TBBody* planeBody;          ///< its world plane is the fluid surface
  int flags;                   ///< BBUOYANCYFLAG_
};

/// A fluid in the bounding volume (allocated when buoyancy is NULL); NULL when the heap has no room.
/// A cross-section that is not positive keeps the level fixed (logged).
_TBBuoyancy* bcBuoyancyCreate(_TBBuoyancy* buoyancy, EBBodyType boundsType, void* boundsData, float fluidLevel,
                              float fluidCrossSection, float fluidDensity, float fluidViscosity,
                              float fluidDragCoefficient, int flags, void* userContext);
void bcBuoyancySetFluidLevel(_TBBuoyancy* buoyancy, float fluidLevel);
/// The per-step reset: nothing displaced, the level at rest.
void bBuoyancyUpdate(_TBBuoyancy* buoyancy);
/// Puts the surface plane at the current level along the system's up vector.
void bBuoyancyUpdateFluid(_TBBuoyancy* buoyancy);
int bBuoyancyMoveCallback(_TBSimulationSystem* system, const float* position, int reference);
int bBuoyancyRotateCallback(_TBSimulationSystem* system, const float* orientation, int reference);
void bBuoyancyDeleteCallback(_TBSimulationSystem* system);
/// The bounding body's collision callback: 0 for the attached body, else 1.
int bBuoyancyCollisionCallback(_TBSimulation* sim, _TBBody* boundsBody, _TBBody* body,
                               _TBSimulationCollision* collisions, int noofCollisions);
/// The sphere's volume below the plane at that penetration, and the centre of that volume.
float bVolumeOfSphereUnderPlane(const _TBCollisionSphere* sphere, const _TBCollisionPlane* plane, float penetration,
                                float* centreOfBuoyancy);
/// The fraction of the box below the plane (sampled on a 5 x 5 x 5 grid), and the centre of that part.
float bVolumeOfBoxUnderPlane(const _TBCollisionBox* box, const _TBCollisionPlane* plane, float penetration,
                             float* centreOfBuoyancy);

// Records of the physics node kinds (see the header).
#include "worldScriptWriterPhysics.h"

namespace qftools {

// Writes the simulation and collision nodes' settings as fixed-length runs of values, with no
// value depending on another. The simulation record is always 33 values, in line groups of 6, 9,
// 5, 4, 5 and 4, so even the unused rows must be written to keep later ones in position.
void WriteSimulationRecord(WorldScript& out, const SimulationRecordDesc& d) {
  out.Float(d.gravity[0]).Float(d.gravity[1]).Float(d.gravity[2]);
  out.Float(d.unitMass).Float(d.subStepsPerSecond).Float(d.lowestFrameRate).LineEnd();
  out.Int(d.method).Int(d.maxCollisions).Int(d.disabling).Int(d.noCollisionRows).Int(d.noJointRows).Int(d.row12);
  out.Int(d.maxBodies).Int(d.maxJoints).Int(d.maxPointsPerContact).LineEnd();
  out.Float(d.unused16).Float(d.maxSpeed).Float(d.maxAngularVelocity).Float(d.fluidViscosity);
  out.Float(d.contactSpringFactor).LineEnd();
  out.Float(d.disableVelocity).Float(d.disableAngularVelocity).Float(d.disableAcceleration);
  out.Float(d.disableAngularAcceleration).LineEnd();
  out.Int(d.stableVelocity).Int(d.thresholdsInWorldUnits).Float(d.stableTimeOut).Float(d.stableDistance);
  out.Float(d.stableRotation).LineEnd();
  out.Int(d.unused30).Int(d.unused31).Int(d.solverJoints).Int(d.matrixSize).LineEnd();
}

void WriteCollisionNodeRecord(WorldScript& out, const CollisionNodeRecordDesc& d) {
  // The switches go out in record order, which is not the order of their bits: autoBounds (0x40)
  // comes before noSelfTest (0x4).
  out.Int(d.movable).Int(d.autoBounds).Int(d.noSelfTest).Int(d.excluded).Int(d.noSiblingTest).Int(d.noRingTest);
  out.Int(d.branchesPerLevel).LineEnd();
}

}  // namespace qftools

// The simulation-data writer: "SIMD" images of one multi-body system -- an 80-byte header, then the
// geometry records (208 bytes) with the triangles of any triangle lists after them, the body records
// (96), the joint records (160) and the controller records (176), all big-endian. Records are given in
// host form; parameter blocks are given as 32-bit words (W() turns a float into one).
#pragma once
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace qftools {

/// A float as the 32-bit word of a parameter block.
uint32_t W(float f);
inline uint32_t W(int32_t i) { return (uint32_t)i; }

/// One geometry record. data is the primitive in its kind's layout (44 words); for a bounded plane or
/// triangle list the writer fills the list word (data word 9) itself: see listAt.
struct SimGeometry {
  int32_t type = 14;  ///< a sphere
  float mass = 1.0f;
  int32_t flags = 0;
  int32_t nextComposite = -1;
  float offset[4] = {0, 0, 0, 1};
  uint32_t data[44] = {};
  /// The triangles of a triangle list (16 floats each: verts[3][4], normal[4]), written after the
  /// geometry records; the list word then points at them.
  std::vector<std::array<float, 16>> triangles;
  /// For a bounded plane: where the list word points, relative to the record (80: its own two
  /// triangles; 0: none).
  uint32_t listAt = 80;
};

/// One body record.
struct SimBody {
  float position[4] = {0, 0, 0, 1};
  float orientation[4] = {0, 0, 0, 1};
  int32_t geometry = 0;
  uint32_t childCrc = 0, parentCrc = 0;
  int32_t material = -1;
  uint32_t crc = 0;
  int32_t flags = 0;
  uint8_t exclude[6] = {};  ///< noStaticColl, onlyStaticColl, noMeshColl, onlyMeshColl, noDisbledColl, noCameraColl
  float cogOffset[4] = {0, 0, 0, 1};
  int32_t wheelChassisBody = -1;
};

/// One joint record.
struct SimJoint {
  int32_t type = 0;
  int32_t body1 = 0, body2 = 0;
  int32_t jointDepth = 0;
  float offset1[4] = {0, 0, 0, 1}, offset2[4] = {0, 0, 0, 1};
  float majorAxis[4] = {1, 0, 0, 0};
  uint32_t crc = 0;
  int32_t flags = 0;
  float maxForce = 0;
  uint32_t parms[20] = {};
};

/// One controller record; parms in the kind's layout (see simd:: for the offsets the loader checks).
struct SimController {
  int32_t type = 0;
  int32_t body = 0;
  uint32_t crc = 0;
  uint32_t parms[40] = {};
};

struct SimData {
  int32_t type = 0;   ///< 0 plain, 1 biped, 2 rope
  int32_t flags = 0;  ///< 0x2: the first body record is the bounding body
  uint32_t crc = 0;   ///< carried in the resource header
  std::vector<SimGeometry> geometries;
  std::vector<SimBody> bodies;    ///< the root record first (after the bounding record)
  std::vector<SimJoint> joints;   ///< the root record first
  std::vector<SimController> controllers;
};

/// The image of the data.
std::vector<uint8_t> BuildSimulationData(const SimData& data);

/// A small vehicle with every part of the format: a bounding record and the root record; a chassis of
/// a two-sphere composite, a wheel with its chassis, a bounded plane and a triangle list; a wheel joint
/// and a ball joint anchored to the world; steering over the wheel joint, a gearbox, a brake and a motor.
SimData SampleVehicleData();

/// A ragdoll of eleven capsule and sphere bodies standing upright with its feet at y = 0.13 (pelvis,
/// chest, head, upper and lower arms, thighs and shins), joined by ball joints; a biped.
SimData SampleRagdollData();

/// Reads the text source of simulation data (Data/README.md describes it); false with *error.
bool ReadSimulationDataSource(const std::string& text, SimData* data, std::string* error);
struct PackageFile;
/// Compiles every "NAME.simd.txt" of the files to a "SIMD" image packed as NAME.
bool CompileSimulationDataSources(std::vector<PackageFile>* files, std::string* error);

/// Byte offsets of the format, for tests that build malformed files.
namespace simd {
constexpr size_t kHeaderSize = 80, kType = 32, kFlags = 36, kNoofGeoms = 48, kNoofBodies = 52, kNoofJoints = 56,
                 kNoofControllers = 60, kGeom = 64, kBody = 68, kJoint = 72, kController = 76;
constexpr size_t kGeomSize = 208, kBodySize = 96, kJointSize = 160, kControllerSize = 176;
// Within a geometry record.
constexpr size_t kGeomType = 0, kGeomNext = 12, kGeomData = 32, kGeomNoof = 32, kGeomList = 68;
// Within a body record.
constexpr size_t kBodyGeometry = 32, kBodyCrc = 48, kBodyExclude = 56, kBodyWheelChassis = 80;
// Within a joint record.
constexpr size_t kJointType = 0, kJointBody1 = 4, kJointBody2 = 8, kJointFlags = 68, kJointParms = 80;
// Within a controller record and its parameter block (at 16).
constexpr size_t kControllerType = 0, kControllerBody = 4, kControllerParms = 16;
constexpr size_t kSteeringNoofJoints = 4, kSteeringJoint = 32, kGearboxBody = 96, kGearboxTorque = 112,
                 kGearboxNoofBodies = 120, kBrakeBody = 64, kBrakeReference = 80, kBrakeNoofBodies = 92;
}  // namespace simd

}  // namespace qftools

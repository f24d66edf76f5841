// The simulation world: creation and its defaults, the material model, the tuning setters.
#include <string.h>

#include "../Bodies/bodyFixture.h"
#include "bCollision/simulation.h"

namespace {

// Adds nothing to BodyTest; it names the suite and inherits the body helpers, the free_ baseline
// and the leak check.
class World : public BodyTest {};

TEST_F(World, CreationDefaults) {
  _TBSimulation* sim = bcSimulationCreate(nullptr, 10, 0, nullptr, 0, 0, 5, (void*)0x1234, -1, 4);
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->flags, 0x8002u);
  EXPECT_EQ(sim->methodFlags, 0x240u);
  EXPECT_EQ(sim->constraintFlags, 8u);
  EXPECT_FLOAT_EQ(sim->gravity[1], -9.8f);
  EXPECT_EQ(sim->gravity[3], 1.0f);
  EXPECT_FLOAT_EQ(sim->subStep, 1.0f / 240);
  EXPECT_FLOAT_EQ(sim->subStepDesired, 1.0f / 240);
  // One eighth of the sub-step: (1 / 240) / 8 = 1 / 1920. The same ratio returns in the Methods
  // test.
  EXPECT_FLOAT_EQ(sim->subStepChange, 1.0f / 1920);
  EXPECT_EQ(sim->subStepMaxCollisions, 4);
  EXPECT_EQ(sim->maxPointsPerContact, 8);
  EXPECT_EQ(sim->maxContactIndex, -1);
  EXPECT_EQ(sim->matrixSize, 0);
  EXPECT_EQ(sim->A, nullptr);
  EXPECT_EQ(sim->noofMaterials, 15);
  EXPECT_EQ(sim->materialTable, bSimDefaultMaterialTable);
  EXPECT_EQ(sim->context, (void*)0x1234);
  EXPECT_EQ(sim->calculateForces, bSimulationCalculateForces);
  EXPECT_EQ(sim->integrate, bSimulationIntegrate);
  ASSERT_NE(sim->contact, nullptr);
  EXPECT_EQ(sim->contact[9].ID, 9);
  EXPECT_NE(sim->space, nullptr);
  // The fields the creator leaves to later setters start cleared.
  EXPECT_EQ(sim->unitDistanceInWorldScale, 0.0f);
  EXPECT_EQ(sim->unitMassInWorldScale, 0.0f);
  EXPECT_EQ(sim->stickyForce, 0.0f);
  EXPECT_EQ(sim->stepSize, 0.0f);
  EXPECT_EQ(sim->noofSystems, 0);
  EXPECT_EQ(sim->subStepLast, 0.0f);
  for (const _TBStopwatch& s : sim->stopwatch) EXPECT_EQ(s.maxCount, 1);
  bcSimulationDelete(sim);
}

TEST_F(World, MatrixSizesFromTheCreateFlags) {
  struct Case {
    unsigned int flags;
    // Expected rows of the square matrix A; 0 means that none is allocated. Bit 0x4 asks for the
    // matrix, 0x8 lowers the rows from 50 to 40, and 0x10 with 0x20 suppresses it even though 0x4
    // is set.
    int rows;
  } cases[] = {{0x4 | 0x8, 40}, {0x4, 50}, {0x4 | 0x10 | 0x20, 0}, {0, 0}};
  for (const Case& c : cases) {
    _TBSimulation* sim = bcSimulationCreate(nullptr, 10, c.flags, nullptr, 0, 0, 5, nullptr, -1, 0);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->matrixSize, c.rows) << std::hex << c.flags;
    EXPECT_EQ(sim->A != nullptr, c.rows > 0);
    // Without rows A is null and the index would be -1. With 40 rows the last element of A is 40 x
    // 40 - 1 = 1599.
    if (c.rows) {
      // The last array is inside the block and writable.
      sim->worldOffset2[c.rows - 1][3] = 1;
      sim->A[c.rows * c.rows - 1] = 1;
    }
    bcSimulationDelete(sim);
  }
}

TEST_F(World, NoContactsAndCallerStorage) {
  _TBSimulation storage;
  _TBSimulation* sim = bcSimulationCreate(&storage, 3, 0x800, nullptr, 0, 0, 0, nullptr, 0, 0);
  ASSERT_EQ(sim, &storage);
  EXPECT_EQ(sim->contact, nullptr);
  EXPECT_EQ(sim->contactBodyList, nullptr);
  EXPECT_EQ(sim->maxContactIndex, -1);
  // The 0x800 passed in is kept and the creator adds 0x80000000; delete then adds 0x40000000. That
  // last value can be read after the delete because the record lives on this test's stack.
  EXPECT_EQ(sim->createFlags, 0x80000800u);
  bcSimulationDelete(sim);
  EXPECT_EQ(storage.createFlags, 0xC0000800u);
}

TEST_F(World, AFullHeapGivesNullWithNothingKept) {
  qftest::StartHeap(96 * 1024);
  // A heap restart makes the inherited figure meaningless, so it is read again here and at the end
  // of the test.
  free_ = bkHeapFreeSpace();
  EXPECT_EQ(bcSimulationCreate(nullptr, 2000, 0, nullptr, 0, 0, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), free_);
  // Far fewer entries, but 0x4 asks for a matrix, whose storage grows with the square of its rows.
  // Whatever was obtained before the failing allocation has to be returned for the free space to
  // match.
  EXPECT_EQ(bcSimulationCreate(nullptr, 100, 0x4, nullptr, 0, 0, 100, nullptr, -1, 0), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), free_);
  _TBSimulation storage;
  EXPECT_EQ(bcSimulationCreate(&storage, 2000, 0, nullptr, 0, 0, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), free_);
  // Fill the heap until only a sliver is left: the record itself cannot be made.
  void* hog = bkHeapAlloc(bkHeapFreeSpace() - 256, __FILE__, __LINE__, 0);
  ASSERT_NE(hog, nullptr);
  const int left = bkHeapFreeSpace();
  EXPECT_EQ(bcSimulationCreate(nullptr, 1, 0, nullptr, 0, 0, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), left);
  bkHeapFree(hog);
  qftest::StartHeap();
  free_ = bkHeapFreeSpace();
}

TEST_F(World, MaterialPairs) {
  _TBSimulation* sim = bcSimulationCreate(nullptr, 1, 0, nullptr, 0, 0, 0, nullptr, 0, 0);
  float r, f, rf, d, ad, s;
  bGetMaterialPairProperties(sim, 2, 5, &r, &f, &rf, &d, &ad, &s);
  EXPECT_FLOAT_EQ(r, 0.1f);
  EXPECT_FLOAT_EQ(f, 0.15f);
  EXPECT_NEAR(rf, 0.0397f, 1e-6f);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(s, 0.0f);
  // 20 is past the 15 default materials, yet the lookup still gives values. The order counts here:
  // 20 as the first material yields 0.6, as the second 0.5.
  bGetMaterialPairProperties(sim, 20, 3, &r, &f, &rf, &d, &ad, &s);
  EXPECT_FLOAT_EQ(r, 0.6f);
  EXPECT_FLOAT_EQ(ad, 500.0f);
  bGetMaterialPairProperties(sim, 3, 20, &r, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(r, 0.5f);
  bGetMaterialPairProperties(sim, 0x100 + 12, 13, nullptr, nullptr, nullptr, nullptr, nullptr, &s);  // low byte only
  EXPECT_FLOAT_EQ(s, 1.3f);
  bcSimulationDelete(sim);

  // A packed upper triangle of 3 materials (6 rows) and a full 3 x 3 matrix (9 rows), told apart by
  // their restitution.
  _TBMaterialPair table[9];
  memset(table, 0, sizeof(table));
  // Each entry's restitution is its own index, so the value read back names the entry that the
  // lookup chose.
  for (int i = 0; i < 9; i++) table[i].coefficientOfRestitution = (float)i;
  sim = bcSimulationCreate(nullptr, 1, 0x2, table, 3, 0, 0, nullptr, 0, 0);
  bGetMaterialPairProperties(sim, 2, 1, &r, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(r, 4.0f);  // 1 x 3 + 2 - (1 + 1) / 2
  bGetMaterialPairProperties(sim, 2, 2, &r, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(r, 5.0f);
  bcSimulationDelete(sim);
  sim = bcSimulationCreate(nullptr, 1, 0x1, table, 3, 0, 0, nullptr, 0, 0);
  // The smaller material is the row here too: (2, 1) reads index 5, where unsorted indices would
  // give 2 x 3 + 1 = 7.
  bGetMaterialPairProperties(sim, 2, 1, &r, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(r, 5.0f);  // 1 x 3 + 2
  bcSimulationDelete(sim);
}

TEST_F(World, Methods) {
  struct Case {
    int method;
    unsigned int methodFlags, flags;
  } cases[] = {{0, 0x240, 0x2},   {1, 0x258, 0x2},    {2, 0x3D8, 0x102}, {3, 0x399, 0x2},
               {4, 0x21B, 0x1282}, {5, 0x318, 0x2}, {9, 0, 0x2}};
  _TBSimulation* sim = bcSimulationCreate(nullptr, 1, 0, nullptr, 0, 0, 0, nullptr, 0, 0);
  // One world goes through the methods in turn, so each case also shows that the previous method's
  // bits are gone: flags of 0x1282 after method 4 fall back to 0x2 after method 5.
  for (const Case& c : cases) {
    bcSimulationSetMethod(sim, (EBSimulationMethodType)c.method, 2.0f, 3.0f, 0.0f, 0.01f);
    EXPECT_EQ(sim->methodFlags, c.methodFlags) << c.method;
    EXPECT_EQ(sim->flags, c.flags) << c.method;
  }
  // With a first scale of 2, gravity is 9.8 x 2 = 19.6 downwards and bJointSize is 0.25 x 2 = 0.5.
  // The sub-step of 0.01 gives a subStepChange of 0.01 / 8 = 0.00125.
  EXPECT_FLOAT_EQ(sim->gravity[1], -19.6f);
  EXPECT_FLOAT_EQ(sim->softContactDamping, 75.0f);
  EXPECT_FLOAT_EQ(sim->softJointDamping, 75.0f);
  EXPECT_FLOAT_EQ(sim->minSpeed, 0.02f);
  EXPECT_FLOAT_EQ(sim->maxSpeed, 200.0f);
  EXPECT_FLOAT_EQ(sim->disablingVelSqrd, 0.04f);
  EXPECT_FLOAT_EQ(sim->disablingAccSqrd, 100.0f);
  EXPECT_FLOAT_EQ(sim->unitMassInWorldScale, 3.0f);
  EXPECT_FLOAT_EQ(bJointSize, 0.5f);
  EXPECT_FLOAT_EQ(sim->subStepChange, 0.00125f);

  // Damping and minSpeed scale by the old sub-step over the new, 0.01 / 0.005 = 2, so 75 becomes
  // 150 and 0.02 becomes 0.04, while subStepChange halves to stay an eighth.
  bcSimulationChangeSubstep(sim, 0.005f);  // ratio 2
  EXPECT_FLOAT_EQ(sim->subStep, 0.005f);
  EXPECT_FLOAT_EQ(sim->subStepDesired, 0.005f);
  EXPECT_FLOAT_EQ(sim->subStepChange, 0.000625f);
  EXPECT_FLOAT_EQ(sim->softContactDamping, 150.0f);
  EXPECT_FLOAT_EQ(sim->softContactFriction, 150.0f);
  EXPECT_FLOAT_EQ(sim->minSpeed, 0.04f);
  EXPECT_FLOAT_EQ(sim->softContactSpring, 2000.0f);

  // The Sqrd limits hold squares, so 4 becomes 16 and a distance of 0.5 becomes 0.25; the rotation
  // is stored as given. Both stable-velocity limits are stored even when the time-out is 0.
  bcSimulationSetDisableParameters(sim, 1, 2, 3, 4, 0, 0.5f, 0.2f);
  EXPECT_EQ(sim->disablingVelSqrd, 1.0f);
  EXPECT_EQ(sim->disablingAngAccSqrd, 16.0f);
  EXPECT_EQ(sim->stableVelocityDisableTime, 0.5f);  // a time-out of 0 leaves the setting
  EXPECT_FALSE(sim->flags & BSIMFLAG_STABLEVELOCITY);
  EXPECT_FLOAT_EQ(sim->stableVelocityMaxDistanceSqrd, 0.25f);
  EXPECT_FLOAT_EQ(sim->stableVelocityMaxRotation, 0.2f);
  bcSimulationSetDisableParameters(sim, 1, 2, 3, 4, 2.5f, 0.5f, 0.2f);
  EXPECT_EQ(sim->stableVelocityDisableTime, 2.5f);
  EXPECT_TRUE(sim->flags & BSIMFLAG_STABLEVELOCITY);

  const float zero[4] = {0, 0, 0, 1}, down[4] = {0, -1, 0, 1};
  bcSimulationSetGravity(sim, zero);
  EXPECT_TRUE(sim->flags & BSIMFLAG_ZEROGRAVITY);
  bcSimulationSetGravity(sim, down);
  EXPECT_FALSE(sim->flags & BSIMFLAG_ZEROGRAVITY);
  // bJointSize is a global and outlives the world, so the value scaled to 0.5 above is put back
  // for later tests.
  bJointSize = 0.25f;
  bcSimulationDelete(sim);
}

TEST_F(World, DeleteTakesOwnedBodiesWithIt) {
  _TBSimulation* sim = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 0, nullptr, 0, 0);
  // This body alone is given BBODYFLAG_DELETEWITHSIMULATION here, so its pointer must not be used
  // once the world is deleted.
  _TBBody* owned = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), nullptr, nullptr,
                        BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION);
  _TBBody* kept = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  bcSimulationAddBody(sim, owned);
  bcSimulationAddBody(sim, kept);
  bcSimulationDelete(sim);
  EXPECT_EQ(kept->simulation, nullptr);
  bcBodyDelete(kept, 1);  // the fixture's leak check shows the owned body went with the world
}

}  // namespace

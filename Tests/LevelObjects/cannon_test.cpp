// The cannon: the shot's orientation (half a turn about Y, pitched by the elevation), a cannon without
// its nodes firing from its own position with the lookup made once, and the muzzle effect and the
// camera's shake at that position.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "qfscriptcalllog.h"
#include "LevelObjects/CPropCannon.h"
#include "bMaths/quat.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

namespace {

// Checks what a shot derives from the cannon's settings and place. NewCannon hands each test a
// cannon whose fixup passes have already run; the tests then turn it or fire it directly. The
// first compares FireOrientation with quaternions composed by hand, the second fires twice and
// reads the effect node and the script call log.
class Cannon : public proptest::PropTest {
 protected:
  CPropCannon* NewCannon(float degrees, CFWorldNode* effect = nullptr) {
    CPropCannon* c = AddBare(new ("File", 0, 0x1001) CPropCannon(), "cannon");
    CIECCannon* ec = new ("File", 0, 0x1001) CIECCannon();
    ec->launchTrajectory = degrees;
    if (effect) ec->fireEffect.nodeCrc = effect->crc, ec->fireEffect.nodePtr = effect;
    c->entityClass = ec;
    Place(c, 300.0f, 20.0f, -40.0f);
    // The passes run after the entity class is attached, because the tests expect
    // m_fFireTrajectory (in radians) and m_pxFireEffect to be filled in as soon as the cannon is
    // returned.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) c->PostLoadFixup(level, pass);
    return c;
  }
};

TEST_F(Cannon, TheShotTurnsHalfATurnAboutYAndPitchesByTheElevation) {
  const struct {
    float degrees;
    float yaw;
  } rows[] = {{0.0f, 0.0f}, {30.0f, 0.0f}, {45.0f, 1.0f}};
  for (const auto& r : rows) {
    CPropCannon* c = NewCannon(r.degrees);
    bmVanillaQuatYRotation(c->transform->orientation, r.yaw);
    EXPECT_NEAR(c->m_fFireTrajectory, r.degrees * 0.017453292f, 1e-6f);
    float fire[4], pitch[4], expectPitch[4], turned[4], expect[4];
    c->FireOrientation(fire, pitch);
    bmVanillaQuatXRotation(expectPitch, -r.degrees * 0.017453292f);
    bmVanillaQuatYRotation(turned, r.yaw + 3.14159265f);
    // Quaternion products do not commute, so the order of turn and pitch matters for the tilted
    // rows. The last row multiplies a turn of 1 + 3.14159 = 4.14159 by a pitch of -0.7854.
    bmVanillaQuatMultiply(expect, turned, expectPitch);
    // A quaternion and its negation are the same rotation, so only the size of the dot product
    // counts: 1 means equal, whichever sign came out.
    const float dot = fabsf(fire[0] * expect[0] + fire[1] * expect[1] + fire[2] * expect[2] + fire[3] * expect[3]);
    EXPECT_NEAR(dot, 1.0f, 1e-4f) << r.degrees << " " << r.yaw;
    if (r.degrees == 0.0f) { EXPECT_NEAR(fabsf(pitch[3]), 1.0f, 1e-6f) << "no elevation: the identity tilt"; }
  }
}

TEST_F(Cannon, WithoutItsNodesItFiresFromItsOwnPositionAndLooksOnlyOnce) {
  CFWorldNodeParticleSystem* smoke = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "smoke");
  CPropCannon* c = NewCannon(20.0f, smoke);
  ASSERT_EQ(c->m_pxFireEffect, smoke);
  // Emptied after the set-up, so that a wobble found below can only come from the shot.
  g_scriptCallLog.Clear();
  c->FireCannonball();
  EXPECT_EQ(c->m_boUseTurretNode, 0);
  EXPECT_EQ(c->m_boUseMuzzleNode, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(smoke->transform->position[i], c->transform->position[i]) << i;
    EXPECT_EQ(smoke->previousPosition[i], c->transform->position[i]) << i;
  }
  EXPECT_EQ(smoke->effectFlags & FEFFECTFLAG_RESTART, 0u);
  const std::vector<std::string>& calls = g_scriptCallLog.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CFCameraContext::Wobble(15, 0.5, 2, 4)"), calls.end());
  c->FireCannonball();  // a second shot makes no second lookup and still fires from the cannon
  EXPECT_EQ(c->m_pxTurretNode, nullptr);
  EXPECT_EQ(smoke->transform->position[0], 300.0f);
}

}  // namespace

// The hazard base: hits that start a contact or destroy, damage per contact or per frame, the ride
// along a spline, destruction with a replacement mesh, the contact animation's range, the condition
// "IsHazardDestroyed" and the snapshot record.
#include "qfscriptcalllog.h"
#include "LevelObjects/CPropHazard.h"
#include "hazard_support.h"
#include "qexp_IsHazardDestroyed.h"

// Runs the hazard base through tables of settings: Hazard makes a prop aimed at the player, lets
// the caller fill in its class, then fixes it up. A Hit marks the hazard as in contact or
// destroyed, and the Update calls after it move the state on, take health or send a knock-back
// hit. Outcomes are read from the hazard's flags, the player's health and overlay animation, and
// the script call log. Rows build hazards of their own, but player and log are shared, so a test
// puts them back where a row depends on them.
int IsHazardDestroyed(CFFunctionActionParms* parms);

namespace {

using namespace hazardtest;

const int kGeneral = EPSEHIT_TYPE_PLAYER_GENERAL, kMelee = EPSEHIT_TYPE_PLAYER_MELEE;

class Hazards : public HazardTest {
 protected:
  /// A hazard aimed at the player, set up by the caller's settings, then fixed up.
  template <class Setup>
  CPropHazard* Hazard(const char* name, Setup setup) {
    CPropHazard* h = Make<CPropHazard, CIECHazard>(name);
    CIECHazard* ec = Class<CIECHazard>(h);
    ec->target.nodeCrc = player->crc;
    setup(ec);
    FixUp(h);
    return h;
  }
  CPropHazard* Hazard(const char* name) {
    return Hazard(name, [](CIECHazard*) {});
  }
};

TEST_F(Hazards, AHitCountsAsContactFirstAndDestroysOnlyOnceContactIsTakenOrForATriggerBox) {
  const unsigned int general = HitFlag(kGeneral);
  // Contact is tried first and takes the hit only while boInContact is clear. With both masks set,
  // the first row therefore ends as in contact 1, destroyed 0; the second starts in contact, so
  // the same hit goes on to destroy. A trigger-box hazard skips contact altogether.
  const struct Row {
    const char* name;
    unsigned int contact, destroy;
    int triggerBox, inContactAlready, canBeDestroyed, active, hazardous;
    int result, inContact, destroyed;
  } rows[] = {
      {"in both masks: contact", general, general, 0, 0, 1, 1, 1, 1, 1, 0},
      {"in both masks, contact taken: destroyed", general, general, 0, 1, 1, 1, 1, 1, 1, 1},
      {"in both masks, trigger-box hazard: destroyed", general, general, 1, 0, 1, 1, 1, 1, 0, 1},
      {"destroy mask without canBeDestroyed", 0, general, 0, 0, 0, 1, 1, 0, 0, 0},
      {"another type", HitFlag(kMelee), HitFlag(kMelee), 0, 0, 1, 1, 1, 0, 0, 0},
      {"inactive", general, general, 0, 0, 1, 0, 1, 0, 0, 0},
      {"harmless", general, general, 0, 0, 1, 1, 0, 0, 0, 0},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Hazards of earlier rows are not removed, so each one needs a name, and with it a crc, of its
    // own.
    const std::string name = "hazard" + std::to_string(i++);
    CPropHazard* h = Hazard(name.c_str(), [&](CIECHazard* ec) {
      ec->contactHitType.allBits = r.contact;
      ec->destroyHitType.allBits = r.destroy;
      ec->triggerBoxHazard = (char)r.triggerBox;
      ec->canBeDestroyed = (char)r.canBeDestroyed;
    });
    // Forced after the fix-up, so that it cannot overwrite the values of the row.
    h->m_boActive = r.active;
    h->m_boHazardous = r.hazardous;
    h->m_xFlags.boInContact = r.inContactAlready;
    float impact[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_EQ(h->Hit((EPSEHitType)kGeneral, player, nullptr, impact, 1.0f), r.result);
    EXPECT_EQ((int)h->m_xFlags.boInContact, r.inContact);
    EXPECT_EQ((int)h->m_xFlags.boDestroyed, r.destroyed);
    // Looked at only when this very hit began the contact; in the second row the contact was set
    // by hand and has no impact point to compare.
    if (r.inContact && !r.inContactAlready) {
      EXPECT_EQ(h->m_vHazardImpactPoint[1], 2.0f);
    }
  }
}

TEST_F(Hazards, DamageIsTakenOnceAtTheStartOrEveryFrameAfterIt) {
  // Health starts at 5 and four updates follow. One payment of 0.5 leaves 4.5, a contact that
  // starts again each frame pays four times and leaves 3.0, and constant damage skips the first
  // frame, so three payments leave 3.5. A knock-back passes the damage on with its hit and leaves
  // the health alone.
  const struct Row {
    const char* name;
    int constantContact, constantDamage, knocksBack;
    float damage;
    float health;  // after four frames of contact
    int hits;      // knock-back hits sent
  } rows[] = {
      {"once at the start", 0, 0, 0, 0.5f, 4.5f, 0},
      {"repeated start of a constant contact", 1, 0, 0, 0.5f, 3.0f, 0},
      {"constant damage: every frame but the first", 1, 1, 0, 0.5f, 3.5f, 0},
      {"knocked back once", 0, 0, 1, 0.5f, 5.0f, 1},
      {"no damage: no hit", 1, 0, 1, 0.0f, 5.0f, 0},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The player is shared by the rows, so the loss of the row before has to be undone.
    player->m_fHealth = 5.0f;
    g_scriptCallLog.Clear();
    const std::string name = "hazard" + std::to_string(i++);
    CPropHazard* h = Hazard(name.c_str(), [&](CIECHazard* ec) {
      ec->contactHitType.allBits = HitFlag(kGeneral);
      ec->constantContact = (char)r.constantContact;
      ec->constantDamage = (char)r.constantDamage;
      ec->knocksPlayerBack = (char)r.knocksBack;
      ec->damageAmount = r.damage;
      // Keeps the hazard active when a contact ends; otherwise it would switch off and a constant
      // contact could not start again.
      ec->resetOnContact = 1;
    });
    // The only hit in the row; whatever happens after it comes from the updates.
    ASSERT_EQ(h->Hit((EPSEHitType)kGeneral, player, nullptr, player->transform->position, 0.0f), 1);
    for (int f = 0; f < 4; ++f) h->Update();
    EXPECT_FLOAT_EQ(player->m_fHealth, r.health);
    int hits = 0;
    for (const std::string& line : g_scriptCallLog.calls) hits += line.rfind("CPropMainCharacter::Hit(", 0) == 0;
    EXPECT_EQ(hits, r.hits);
  }
}

TEST_F(Hazards, AContactWithoutAnAnimationEndsAtOnceAndSwitchesTheHazardOffOrResetsIt) {
  for (int reset = 0; reset < 2; ++reset) {
    CPropHazard* h = Hazard(reset ? "resets" : "stops", [&](CIECHazard* ec) {
      ec->contactHitType.allBits = HitFlag(kGeneral);
      ec->resetOnContact = (char)reset;
      ec->removeOnDeactivation = 1;
    });
    h->Hit((EPSEHitType)kGeneral, player, nullptr, nullptr, 0.0f);
    h->Update();
    EXPECT_EQ(h->m_eHazardState, EHAZARDSTATE_INCONTACT);
    // The first update entered the contact; with no animation to hold it, this one ends it.
    h->Update();
    EXPECT_EQ(h->m_boActive, reset) << reset;
    EXPECT_EQ((int)h->nodeFlags.visible, reset) << "removed when switched off";
    // A hazard that switches off keeps the contact state it ended in, so m_boActive and not the
    // state tells whether it still runs.
    EXPECT_EQ(h->m_eHazardState, reset ? EHAZARDSTATE_HAZARDOUS_IDLE : EHAZARDSTATE_INCONTACT) << reset;
  }
}

TEST_F(Hazards, TheContactAnimationPlaysOnlyWhenItIsOneACharacterHas) {
  for (int anim : {20, 104, -1, 1000}) {
    SCOPED_TRACE(anim);
    // Index 20 comes first and does start a reaction, which would otherwise still show in the
    // later rounds that expect none.
    player->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    playerActor.Play(1.0f);
    testing::internal::CaptureStderr();
    // Adding 10 keeps a minus sign out of the name: -1 becomes anim9. The capture spans this call
    // because a bad index is reported while the hazard is set up, not when it is hit.
    CPropHazard* h = Hazard(("anim" + std::to_string(anim + 10)).c_str(), [&](CIECHazard* ec) {
      ec->contactHitType.allBits = HitFlag(kGeneral);
      ec->targetHasAnimOnContact = 1;
      ec->targetContactAnim = anim;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    const bool valid = anim == 20;
    EXPECT_EQ(log.find("not one a character has") != std::string::npos, !valid) << log;
    h->m_boIgnoreTargetAnimCheck = 1;
    h->Hit((EPSEHitType)kGeneral, player, nullptr, nullptr, 0.0f);
    h->Update();
    EXPECT_EQ(playerActor.Overlay(EPSEOVERLAY_ANIM_ID_HITPOSE), valid ? "in 0.25 out 0.25" : "none");
    // The contact lasts while the reaction plays.
    h->Update();
    // For a refused index the second update has already ended the contact and switched the hazard
    // off. The state alone would still read in contact, hence the test of m_boActive.
    EXPECT_EQ(h->m_eHazardState == EHAZARDSTATE_INCONTACT && h->m_boActive, valid);
  }
}

TEST_F(Hazards, ASplineHazardStopsWhereItsModeEndsARun) {
  CFWorldNodeSpline* path = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), "path");
  gametest::StraightSpline(path, {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}});
  FixUp(path);
  // At speed 60 this is one unit a frame, so the path of 10 units takes 10 frames, or 20 out and
  // back, and the 80 frames below leave time to show that the hazard stays put.
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  const struct Row {
    const char* name;
    int mode;
    float speed;
    float farthest, end, endHeight;
  } rows[] = {
      {"yo-yo: out and back, stops at the start", EPSEEVALSPLINELOOPMODE_YOYO, 60.0f, 10.0f, 0.0f, 0.0f},
      {"clamp: stops at the far end", EPSEEVALSPLINELOOPMODE_CLAMP, 60.0f, 10.0f, 10.0f, 10.0f},
      // A loop's far end is its start again.
      {"loop: stops at the far end", EPSEEVALSPLINELOOPMODE_LOOP, 60.0f, 9.0f, 10.0f, 0.0f},
      {"no speed: stays at the start", EPSEEVALSPLINELOOPMODE_YOYO, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CPropHazard* h = Hazard(("rider" + std::to_string(i++)).c_str(), [&](CIECHazard* ec) {
      ec->splineHazard = 1;
      ec->spline.nodeCrc = path->crc;
      ec->splineMode = (EPSEEvalSplineLoopMode)r.mode;
      ec->speedOnSpline = r.speed;
      ec->pauseAtEnd = ec->pauseAtStart = 0.0f;
      // Together with resetOnEnd at 0 this makes the end of a run final: the ride is switched off
      // and not started over.
      ec->disableMotionAtEnd = 1;
      ec->resetOnEnd = 0;
    });
    float farthest = 0.0f;  // the highest point reached
    for (int f = 0; f < 80; ++f) {
      Step(h);
      // The loop peaks at 9: the tenth frame reaches distance 10, which lies at height 0 again.
      farthest = std::max(farthest, h->transform->position[1]);
    }
    EXPECT_NEAR(farthest, r.farthest, 1e-4f);
    EXPECT_EQ(h->m_fDistance, r.end);
    // Without speed no end is reached, so the ride is not switched off.
    EXPECT_EQ((int)h->m_xFlags.boDisableSpline, r.speed > 0.0f ? 1 : 0);
    EXPECT_NEAR(h->transform->position[1], r.endHeight, 1e-4f) << "placed on the spline";
  }
}

TEST_F(Hazards, ADestroyedMeshStaysInViewWithoutCollisionAndIsPutBackOnAReload) {
  // Built without Hazard, because the actor must be in place before FixUp, which notes its mesh as
  // the initial one.
  CPropHazard* h = Make<CPropHazard, CIECHazard>("breakable");
  CIECHazard* ec = Class<CIECHazard>(h);
  ec->destroyHitType.allBits = HitFlag(kMelee);
  ec->canBeDestroyed = 1;
  ec->removeWhenDestroyed = 1;
  ec->destroyedMesh.resourceCrc = 0xBEEF;
  h->actorResource = new ("File", 0, 0x1001) proptest::StillActor();
  h->actorResource->actorCRCs[0] = 0xF00D;
  h->actorResource->clientFlags.inMemory = 1;
  FixUp(h);
  EXPECT_EQ(h->m_unInitialMeshCRC, 0xF00Du);
  ASSERT_EQ(h->Hit((EPSEHitType)kMelee, player, nullptr, nullptr, 0.0f), 1);
  h->Update();
  EXPECT_EQ(h->m_eHazardState, EHAZARDSTATE_DESTROY);
  // The first update only enters the destroy state; this one swaps the mesh and takes the hazard
  // out of collision.
  h->Update();
  EXPECT_EQ(h->actorResource->actorCRCs[0], 0xBEEFu);
  // Visible despite removeWhenDestroyed, since a destroyed mesh is there to take the place of the
  // whole one.
  EXPECT_EQ((int)h->nodeFlags.visible, 1);
  EXPECT_EQ((int)h->simObjectFlags.excludeFromSimulation, 1);
  EXPECT_EQ(h->m_boActive, 0);
  EXPECT_EQ(h->IsHazardDestroyed(), 1);
  // A reload of the package puts the destroyed mesh back; once reset, the initial one.
  h->actorResource->actorCRCs[0] = 0;
  EXPECT_EQ(h->Load(nullptr), 1);
  EXPECT_EQ(h->actorResource->actorCRCs[0], 0xBEEFu);
  // Once the reset is done, Load goes back to 0xF00D, the mesh noted at the fix-up.
  h->ResetHazard(1, 1);
  EXPECT_EQ(h->Load(nullptr), 1);
  EXPECT_EQ(h->actorResource->actorCRCs[0], 0xF00Du);
}

TEST_F(Hazards, TheConditionAnswersForHazardsOnly) {
  CPropHazard* h = Hazard("hazard");
  Prop<CPropGameObject>("other");
  // Each question gets a new block that names its node by crc; PostLoadFixup has to run before the
  // call, as it looks that name up in the level.
  auto ask = [&](const char* name) {
    CFIsHazardDestroyed block;
    block.hazard.nodeCrc = N(name);
    block.PostLoadFixup(level);
    return IsHazardDestroyed(&block);
  };
  EXPECT_EQ(ask("hazard"), 0);
  h->m_xFlags.boDestroyed = 1;
  EXPECT_EQ(ask("hazard"), 1);
  // A node of another kind and a name that no node has both answer 0, the same as an intact
  // hazard.
  EXPECT_EQ(ask("other"), 0);
  EXPECT_EQ(ask("nothing"), 0);
}

TEST_F(Hazards, TheRecordReadsBackAndABadOneIsRefused) {
  CPropHazard* source = Hazard("source", [](CIECHazard* ec) { ec->contactHitType.allBits = HitFlag(kGeneral); });
  source->Hit((EPSEHitType)kGeneral, player, nullptr, nullptr, 0.0f);
  source->Update();
  // A distance the hazard would not have by itself, so that the comparison shows it was really
  // carried over.
  source->m_fDistance = 3.5f;
  const std::vector<char> record = Record(source);
  // Has no contact hit type, yet ends up in contact: the state comes from the record, not from the
  // class settings.
  CPropHazard* fresh = Hazard("fresh");
  ASSERT_EQ(ReadRecord(fresh, record), 1);
  EXPECT_EQ(Record(fresh), record);
  EXPECT_EQ(fresh->m_eHazardState, EHAZARDSTATE_INCONTACT);
  // Cuts at each word boundary from the empty record up to one word short of the full one; a
  // hazard is made for each cut, so nothing read earlier can help.
  for (size_t n = 0; n < record.size(); n += 4) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(Hazard(("cut" + std::to_string(n)).c_str()), std::vector<char>(record.begin(), record.begin() + (long)n)), 0) << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos) << n;
  }
  std::vector<char> bad = record;
  // The lowest byte of the big-endian state word, which five more words follow; 9 lies beyond the
  // known states, so the length is right and only the value is refused.
  bad[bad.size() - 21] = 9;  // the state
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(Hazard("bad"), bad), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
}

}  // namespace

// The smart door: opening by distance within the portal's loaded rooms, the lock and the forces, the
// wait for a running animation, the seven script actions and the snapshot record.
#include "LevelObjects/CPropSmartDoor.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/FunctionAction.h"
#include "hazard_support.h"
#include "qexp_DoorCloseSound.h"
#include "qexp_DoorOpenSound.h"
#include "qexp_ForceDoorClosed.h"
#include "qexp_ForceDoorOpen.h"
#include "qexp_LockDoor.h"
#include "qexp_UnforceDoor.h"
#include "qexp_UnlockDoor.h"

namespace {

using namespace hazardtest;

// Drives smart doors frame by frame and checks their state, lock, force and animation. Door builds
// one at the origin, so the player's x is the distance to it. Run finishes the animation after
// every update, which lets a waiting change go ahead in the next frame; the test of the waiting
// itself calls Update and Finish separately. Portals must be made before the door that names them,
// because the door looks its portal up during the fix-up.
class SmartDoors : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    // The table has to be filled before Anim can give the CRCs that the playing animation is
    // compared with.
    g_globalData.m_xStringCRCs.Init();
  }
  unsigned int Anim(EGlobalStringCRC i) const { return g_globalData.m_xStringCRCs.GetCRC(i); }
  /// A door at the origin opening within 100 units, on the portal named (none for null), fixed up.
  Scripted<CPropSmartDoor>* Door(const char* name, const char* portal = nullptr) {
    Scripted<CPropSmartDoor>* d = Make<Scripted<CPropSmartDoor>, CIECSmartDoor>(name, true);
    CIECSmartDoor* ec = Class<CIECSmartDoor>(d);
    ec->openRange = 100.0f;
    // Only the name's CRC is stored, and the fix-up turns it into a node. A name that matches
    // nothing leaves a door with a portal reference that doesn't resolve, which is not the same as
    // a door without a portal.
    if (portal) ec->portal.nodeCrc = N(portal);
    FixUp(d);
    return d;
  }
  /// Frames of the door, each single animation played out at once.
  void Run(Scripted<CPropSmartDoor>* d, int frames) {
    for (int i = 0; i < frames; ++i) {
      d->Update();
      // Finishing comes after the update, so an animation started in this frame is over when the
      // next update asks.
      d->Anims()->Finish();
    }
  }
  /// A portal between two rooms of the level's sector.
  CFWorldNodePortal* Portal(const char* name) {
    CFWorldNodePortal* p = AddBare(new ("File", 0, 0x1001) CFWorldNodePortal(), name);
    for (int side = 0; side < 2; ++side) {
      // Room names are built from the portal's name, so portals made by one test don't share
      // rooms: "both" gets "bothfront" and "bothrear".
      const std::string room = std::string(name) + (side ? "rear" : "front");
      (side ? p->roomBehind : p->roomInFront) = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), room.c_str());
    }
    return p;
  }
};

// The range test is strict: 99 opens and 100 doesn't. The first row opens although the sectors
// count as unloaded, so a door without a portal doesn't ask about rooms. Where the portal is
// unresolved or its rooms are not loaded, even a forced door stays shut.
TEST_F(SmartDoors, TheDoorOpensWithinItsRangeOnlyWhenItsPortalsRoomsAreLoaded) {
  const struct Row {
    const char* name;
    const char* portal;
    bool loaded;  // the level's sectors
    float playerX;
    bool forced;
    EDoorState state;
  } rows[] = {
      {"no portal, near", nullptr, false, 99.0f, false, EDOORSTATE_OPEN},
      {"no portal, exactly at the range: not near", nullptr, false, 100.0f, false, EDOORSTATE_CLOSE},
      {"portal that does not resolve", "missing", false, 0.0f, false, EDOORSTATE_CLOSE},
      {"portal that does not resolve, forced open", "missing", false, 0.0f, true, EDOORSTATE_CLOSE},
      {"both rooms loaded", "both", true, 50.0f, false, EDOORSTATE_OPEN},
      {"the sectors unloaded", "front", false, 50.0f, false, EDOORSTATE_CLOSE},
      {"the sectors unloaded, forced open", "forced", false, 50.0f, true, EDOORSTATE_CLOSE},
  };
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CFWorldNodePortal* portal = nullptr;
    if (r.portal && strcmp(r.portal, "missing") != 0) portal = Portal(r.portal);
    // Must be set before the door runs, as it decides whether the portal's rooms count as loaded.
    level->worldFlags.individualPackages = r.loaded ? 0 : 1;  // every sector then waits for its package
    Place(player, r.playerX, 0.0f, 0.0f);
    Scripted<CPropSmartDoor>* d = Door(("door" + std::to_string(i++)).c_str(), r.portal);
    if (r.forced) d->ForceOpen();
    // Four frames leave room for the setup frame and the change of state, so a door still closed
    // afterwards was held back and not just slow.
    Run(d, 4);
    EXPECT_EQ(d->m_eState, r.state);
    if (portal) {
      // The portal follows the door: it can be seen through from the front while the door is open
      // and not when it is shut.
      EXPECT_EQ((int)portal->portalFlags.transparentFromFront, r.state == EDOORSTATE_OPEN ? 1 : 0);
    }
    // Put back so that a row's setting doesn't reach the next portal or the teardown.
    level->worldFlags.individualPackages = 0;
  }
}

TEST_F(SmartDoors, ForcesOpenAndShutAndTheLockTheyKept) {
  // 1000 is far outside the range of 100, so nothing but the force can open the door.
  Place(player, 1000.0f, 0.0f, 0.0f);
  Scripted<CPropSmartDoor>* d = Door("door");
  d->ForceOpen();
  Run(d, 3);
  EXPECT_EQ(d->m_eState, EDOORSTATE_OPEN) << "far away but forced open";
  d->ForceClosed();
  Place(player, 0.0f, 0.0f, 0.0f);
  Run(d, 3);
  EXPECT_EQ(d->m_eState, EDOORSTATE_CLOSE) << "near but forced shut";
  d->ForceRelease();
  // Lock, force open, force closed: locked again; lock, force open, unforce: the same.
  for (int release = 0; release < 2; ++release) {
    d->SetLock(1);
    d->ForceOpen();
    // Forcing a locked door open lifts the lock and remembers it, or the door could not leave the
    // locked state.
    EXPECT_EQ(d->m_boLocked, 0);
    Run(d, 6);
    // Six frames are allowed because a door that was already locked must first unlock to closed
    // and then open.
    EXPECT_EQ(d->m_eState, EDOORSTATE_OPEN) << release;
    if (release)
      d->ForceRelease();
    else
      d->ForceClosed();
    EXPECT_EQ(d->m_boLocked, 1) << release;
    Run(d, 6);
    // The player stands at the door, so after the second pass's release it is the returned lock
    // that keeps it from opening.
    EXPECT_EQ(d->m_eState, EDOORSTATE_LOCKED) << release;
    d->ForceRelease();
    // Unlocks for the next pass, whose SetLock(1) then starts from an unlocked, unforced door.
    d->SetLock(0);
  }
  // A lock set under a force comes back when the force ends.
  d->ForceOpen();
  d->SetLock(1);
  d->SetLock(0);
  d->SetLock(1);
  d->ForceRelease();
  // The last of the three calls counts, so the door is locked after the release. The remembered
  // lock is handed back and cleared, and can't return a second time.
  EXPECT_EQ(d->m_boLocked, 1);
  EXPECT_EQ(d->m_boPreviouslyLocked, 0);
}

TEST_F(SmartDoors, AChangeWaitsForTheRunningAnimation) {
  Scripted<CPropSmartDoor>* d = Door("door");
  // The first update does nothing but set up the closed idle. Even with the player in range,
  // opening starts with the second one.
  d->Update();  // the closed idle
  EXPECT_EQ(d->m_boHasSetup, 1);
  d->Update();
  EXPECT_EQ(d->m_eState, EDOORSTATE_OPEN);
  EXPECT_EQ(d->Anims()->Playing(), Anim(ESTRINGCRC_ANIM_SMARTDOOR_OPEN));
  Place(player, 500.0f, 0.0f, 0.0f);
  d->Update();
  // The player has left, but the opening animation is still running, so neither update may start
  // the closing.
  d->Update();
  EXPECT_EQ(d->m_eState, EDOORSTATE_OPEN) << "still opening";
  d->Anims()->Finish();
  // The open idle was queued behind the opening animation and starts by itself, without an update
  // of the door.
  EXPECT_EQ(d->Anims()->Playing(), Anim(ESTRINGCRC_ANIM_SMARTDOOR_OPEN_BREATHE));
  d->Update();
  EXPECT_EQ(d->m_eState, EDOORSTATE_CLOSE);
  EXPECT_EQ(d->Anims()->Playing(), Anim(ESTRINGCRC_ANIM_SMARTDOOR_CLOSE));
  // A locked door that should open unlocks to closed first.
  d->Anims()->Finish();
  d->SetLock(1);
  // Run also finishes the locking animation, so the unlocking below isn't held up by it.
  Run(d, 1);
  EXPECT_EQ(d->m_eState, EDOORSTATE_LOCKED);
  Place(player, 0.0f, 0.0f, 0.0f);
  d->SetLock(0);
  d->Update();
  EXPECT_EQ(d->m_eState, EDOORSTATE_CLOSE);
  EXPECT_EQ(d->Anims()->Playing(), Anim(ESTRINGCRC_ANIM_SMARTDOOR_UNLOCK));
  d->Update();
  EXPECT_EQ(d->m_eState, EDOORSTATE_CLOSE) << "waits for the unlock";
  // Two frames are needed: the first update still finds the unlock animation running and Run then
  // finishes it, and the second update opens the door.
  Run(d, 2);
  EXPECT_EQ(d->m_eState, EDOORSTATE_OPEN);
}

TEST_F(SmartDoors, TheSevenActionsReachOnlyADoor) {
  Scripted<CPropSmartDoor>* d = Door("door");
  CPropGameObject* other = Prop<CPropGameObject>("other");
  // The blocks are unrelated types that share a door field, hence the generic lambda.
  // PostLoadFixup turns the CRC into a node, as it would for a loaded script.
  auto withDoor = [&](auto& block, const char* name) {
    block.door.nodeCrc = N(name);
    block.PostLoadFixup(level);
  };
  CFLockDoor lock;
  withDoor(lock, "door");
  LockDoor(&lock);
  EXPECT_EQ(d->m_boLocked, 1);
  CFUnlockDoor unlock;
  withDoor(unlock, "door");
  UnlockDoor(&unlock);
  EXPECT_EQ(d->m_boLocked, 0);
  CFForceDoorOpen open;
  withDoor(open, "door");
  ForceDoorOpen(&open);
  EXPECT_EQ(d->m_eForceState, EDOORFORCESTATE_FORCEOPEN);
  CFForceDoorClosed shut;
  withDoor(shut, "door");
  ForceDoorClosed(&shut);
  EXPECT_EQ(d->m_eForceState, EDOORFORCESTATE_FORCECLOSE);
  CFUnforceDoor unforce;
  withDoor(unforce, "door");
  UnforceDoor(&unforce);
  EXPECT_EQ(d->m_eForceState, EDOORFORCESTATE_NONE);
  // Another node's, or none, change nothing.
  for (const char* name : {"other", "nothing"}) {
    CFLockDoor l;
    withDoor(l, name);
    LockDoor(&l);
    CFForceDoorOpen f;
    withDoor(f, name);
    ForceDoorOpen(&f);
  }
  EXPECT_EQ(d->m_boLocked, 0);
  EXPECT_EQ(d->m_eForceState, EDOORFORCESTATE_NONE);
  // The sound actions act on the door whose action list runs.
  CFDoorOpenSound sound;
  // The door's own address serves as a marker that isn't null. The test compares the pointer with
  // null and never uses it as a sound.
  d->m_pxDoorSound = reinterpret_cast<CFSoundResource*>(d);
  // With another node's actions running the marker must survive. Once the door itself is the
  // current node, the same block clears it.
  fCurrentActionNode = other;
  DoorOpenSound(&sound);
  EXPECT_NE(d->m_pxDoorSound, nullptr);
  fCurrentActionNode = d;
  DoorOpenSound(&sound);
  EXPECT_EQ(d->m_pxDoorSound, nullptr);
  d->m_pxDoorSound = reinterpret_cast<CFSoundResource*>(d);
  CFDoorCloseSound closeSound;
  DoorCloseSound(&closeSound);
  EXPECT_EQ(d->m_pxDoorSound, nullptr);
  // This is a global, so it is cleared before the door it points to goes away.
  fCurrentActionNode = nullptr;
}

TEST_F(SmartDoors, TheRecordReadsBackAndABadOneIsRefused) {
  Scripted<CPropSmartDoor>* d = Door("door");
  // Locking before forcing puts both a force and a remembered lock in the record, which a new door
  // has neither of.
  d->SetLock(1);
  d->ForceOpen();
  Run(d, 3);
  const std::vector<char> record = Record(d);
  Scripted<CPropSmartDoor>* fresh = Door("fresh");
  ASSERT_EQ(ReadRecord(fresh, record), 1);
  // Writing the restored door out again and comparing all the bytes covers every recorded field,
  // including those not checked by name.
  EXPECT_EQ(Record(fresh), record);
  EXPECT_EQ(fresh->m_eForceState, EDOORFORCESTATE_FORCEOPEN);
  EXPECT_EQ(fresh->m_boPreviouslyLocked, 1);
  testing::internal::CaptureStderr();
  // Four bytes are missing at the end, so the reader runs out of data and must return 0. The
  // message is checked too, so that a refusal for some other reason doesn't pass.
  EXPECT_EQ(ReadRecord(Door("short"), std::vector<char>(record.begin(), record.end() - 4)), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
  std::vector<char> bad = record;
  // The state starts 20 bytes before the end of the record, and index 3 is its fourth byte. The
  // length stays right, so the refusal has to come from the range check.
  bad[bad.size() - 20 + 3] = 3;  // the state
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(Door("bad"), bad), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
}

}  // namespace

// The scrap-sorting mini-game in its mini-game world: the drop timer and the pool, the junk rows in
// order and a short table, meshes by type, the buckets and their flags, the sticks and the crane's
// rail, lifting, the bonus Zs thrown from the pickup manager's pool and lifted by the crane, and the
// results.
#include <gtest/gtest.h>
#include <initializer_list>

#include <math.h>
#include <stdio.h>

#include <string>

#include "MiniGames/CPropScrapJunk.h"
#include "MiniGames/CScrapScrambleController.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CRefPointSpritePickup.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFController.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "minigame_world_support.h"
#include "qexp_HaloEffect.h"
#include "qexp_ScrapScrambleJunkHeader.h"
#include "qexp_ScrapScrambleManager.h"
#include "qexp_SpritePickup.h"
#include "qfscriptcalllog.h"

namespace {

// The buckets mirror each other about x = 0 at the same height and depth, so only the sign of x
// tells good from bad.
const float kGoodBucket[3] = {-300.0f, -100.0f, 500.0f};
// ZPool writes this value into the pickup class, and the lifting test looks for it in the call
// log, so both have to use the same constant.
const unsigned int kZCollectedSound = 0x2C0117EDu;

/// The world's sounds, noted as they play.
class NotedSounds : public CFSoundContext {
 public:
  NotedSounds() : CFSoundContext("CFSoundContext") {}
  int PlaySoundPositional(unsigned int soundCRC, int, float*, float, float, unsigned int) override {
    g_scriptCallLog.Add("CFSoundContext::PlaySoundPositional(%08X)", soundCRC);
    return 1;
  }
};
const float kBadBucket[3] = {300.0f, -100.0f, 500.0f};

// SetUp makes only the world and the pickup manager; each test then calls Build with the junk
// table it needs. The nodes are made by hand, and the controller finds them through the references
// in its entity class, as it would in a loaded world.
class Scrap : public MiniGameWorld {
 protected:
  const char* WorldName() const override { return "mini-Junk World 1"; }
  CFWorldNode* Point(const char* name, const float* at) {
    CFWorldNode* n = Keep(new ("File", 0, 0x1001) CFWorldNodeDummy(), name);
    n->nodeFlags.isStatic = 1;
    n->InitNode();
    Place(n, at[0], at[1], at[2]);
    return n;
  }
  /// The controller with the junk rows (type, direction), six pieces, a crane on its rail and a pad.
  void Build(std::vector<std::pair<int, int>> junk, int target = 15, bool plainCrane = false) {
    // Everything the controller refers to is made and kept before the controller's fix-up passes
    // run, because those passes turn the references into pointers.
    table = Keep(new ("File", 0, 0x1001) CFWorldNodeDataTable(), "junk table");
    table->noofRows = (int)junk.size();
    // An empty list leaves a table with no rows and a null row pointer, which tests that need no
    // particular junk use.
    table->rows = junk.empty() ? nullptr : new ("File", 0, 0x1001) CFEntityClass*[junk.size()];
    for (size_t i = 0; i < junk.size(); ++i) {
      CIECScrapScrambleJunkHeader* h = new ("File", 0, 0x1001) CIECScrapScrambleJunkHeader();
      h->junkPieceTypeGame = (EPSEJunkPieceType)junk[i].first;
      h->junkPieceDirectionGame = (EPSEJunkPieceDirection)junk[i].second;
      table->rows[i] = h;
    }
    info = new ("File", 0, 0x1001) CIECScrapScrambleManager();
    // The table is named by its CRC and not through a reference like the points below, so it must
    // already be in the world under that name.
    info->dataTable = table->crc;
    // The target is stored as a signed char, so a test can ask for 127 at most.
    info->targetDrops = (signed char)target;
    const float start[3] = {0.0f, 200.0f, -500.0f}, split[3] = {0.0f, 0.0f, 0.0f};
    Ref(info->junkDropPoint, Point("drop", start));
    Ref(info->conveyorSplitPoint, Point("split", split));
    Ref(info->goodBucketPoint, Point("good point", kGoodBucket));
    Ref(info->badBucketPoint, Point("bad point", kBadBucket));
    // The crane head may be any prop: a game object or a plain prop of the world.
    crane = plainCrane ? Keep(new ("File", 0, 0x1001) CFWorldNodeProp(), "crane")
                       : Keep(new ("File", 0, 0x1001) CPropGameObject(), "crane");
    // Cleared before InitNode, so that the node is set up as a moving one; the rail checks read
    // its movingTransform.
    crane->nodeFlags.isStatic = 0;  // it moves on its rail
    crane->InitNode();
    Ref(info->craneGrabber, crane);
    padNode = Keep(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
    padNode->controller = pad = new ("File", 0, 0x1001) CFController();
    Ref(info->controller, padNode);
    // Only piece 0 gets a name. The fix-up fills the controller's first slot, and the loop at the
    // end of Build enters the other pieces by hand, so pieces[i] and slot i are the same piece.
    for (int i = 0; i < SCRAP_NOOF_PIECES; ++i) {
      pieces[i] = Keep(new ("File", 0, 0x1001) CPropScrapJunkPiece(), i == 0 ? "planepiece" : nullptr);
      pieces[i]->InitNode();
    }
    ctl = Keep(new ("File", 0, 0x1001) CScrapScrambleController());
    ctl->entityClass = info;
    ctl->PostLoadFixup(mini, fFirstFixupPassNumber);
    ctl->PostLoadFixup(mini, fLastFixupPassNumber);
    // The world's copies of the piece model.
    for (int i = 1; i < SCRAP_NOOF_PIECES; ++i) ctl->m_pxJunkPiece[i] = pieces[i];
  }
  void SetUp() override {
    MiniGameWorld::SetUp();
    pickups = new ("File", 0, 0x1001) CPickupManager();
    // Published before Build, since setting up the controller changes this manager's gravity and
    // stopping speed.
    g_globalData.m_pxPickupManager = pickups;
  }
  // Some tests call TearDown and SetUp again in mid-test for a fresh world, so the pointers
  // deleted here are also set to null. padNode is null when Build has not run.
  void TearDown() override {
    g_globalData.m_pxPickupManager = nullptr;
    delete pickups;
    pickups = nullptr;
    if (padNode) {
      // The fixture deletes the pad, and clears the node's pointer so that the node, which lives
      // until the base TearDown, does not keep a dangling one.
      delete padNode->controller;
      padNode->controller = nullptr;
    }
    padNode = nullptr;
    MiniGameWorld::TearDown();
  }
  /// The pickup manager's pool of bonus Zs as the world's spawnable general pickup makes it: the
  /// template in the palette and its copies free, each a sprite whose class names a collected sound.
  void ZPool(int size) {
    CIECSpritePickup* c = new ("File", 0, 0x1001) CIECSpritePickup();
    c->pickupPSD.type = EPSEPICKUP_TYPE_GENERAL_PICKUP;
    c->pickupPSD.spawnablePickup = 1;
    c->pickupPSD.spawnableAmount = (unsigned char)size;
    c->pickupPSD.collectedSound.attributeCRC = kZCollectedSound;
    // The loop includes size itself: ZPool(8) makes nine nodes, the template and eight copies.
    for (int i = 0; i <= size; ++i) {
      CRefPointSpritePickup* z = Keep(new ("File", 0, 0x1001) CRefPointSpritePickup());
      z->entityClass = c;
      // All the nodes share one class. The template uses the reference the class was made with and
      // each copy adds its own, so nine nodes make nine references for nine releases.
      if (i > 0) c->AddRef();  // each node releases its class
      z->InitNode();
      // Set before the fix-up passes, so that they can tell the template from its copies; the
      // check at the end expects the whole pool to register as one pickup type.
      z->nodeFlags.cloned = i > 0;  // the first is the template, the others its copies
      for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) z->PostLoadFixup(mini, pass);
      if (i > 0) {
        // A free copy is hidden and waits in free list 0. The template stays out of the list and
        // is never thrown.
        z->ShowNode(0);
        pickups->m_axFreeSpawningPickups[0].AddEntry(z, 1);
      }
    }
    ASSERT_EQ(pickups->m_nSpawningPickupTypes, 1);
  }
  /// The crane at and beyond the ends of its rail, moving outwards and back.
  void CheckRail();
  int InPlay() const {
    int n = 0;
    for (CPropScrapJunkPiece* p : pieces) n += p->m_eJunkState != EJUNKSTATE_NONE;
    return n;
  }
  /// The piece in a bucket, riding off the belt.
  void Into(CPropScrapJunkPiece* piece, int type, const float* bucket) {
    // The type and state are forced, and the piece is put one unit below the bucket's height, so
    // the next UpdateJunkPieces treats it as having arrived.
    piece->m_eJunkType = (EPSEJunkPieceType)type;
    piece->m_eJunkState = EJUNKSTATE_CONVEYOR_SPLIT;
    Place(piece, bucket[0], bucket[1] - 1.0f, bucket[2]);
  }

  CFWorldNodeDataTable* table = nullptr;
  CIECScrapScrambleManager* info = nullptr;
  CFWorldNodeProp* crane = nullptr;
  CFWorldNodeController* padNode = nullptr;
  CFController* pad = nullptr;
  CPropScrapJunkPiece* pieces[SCRAP_NOOF_PIECES] = {};
  CScrapScrambleController* ctl = nullptr;
  CPickupManager* pickups = nullptr;
};

}  // namespace

// The first drop does not wait for the timer, and later ones come every five seconds. When all six
// pieces are in play the timer still restarts, but no drop is made and no table row is spent.
TEST_F(Scrap, TheFirstPieceDropsOnTheFirstUpdateAndNoneWhileSixAreInPlay) {
  Build(std::vector<std::pair<int, int>>(24, {2, 0}));
  EXPECT_EQ(CScrapScrambleController::m_nTargetDrops, 15);
  EXPECT_TRUE(progress->IsUnlocked(44));
  ctl->Update();
  EXPECT_EQ(InPlay(), 1);
  EXPECT_EQ(pieces[0]->m_eJunkState, EJUNKSTATE_DROP) << "prepared and dropped from the start point";
  EXPECT_FLOAT_EQ(pieces[0]->nextTransform->position[2], -500.0f);
  for (int drop = 2; drop <= 6; ++drop) {
    // Five seconds are 300 updates at 60 a second; the extra one takes the timer past its limit.
    for (int i = 0; i < 301; ++i) ctl->Update();
    EXPECT_EQ(InPlay(), drop);
  }
  const int next = ctl->m_nNoofJunkPiecesDropped;
  for (int i = 0; i < 301; ++i) ctl->Update();
  EXPECT_EQ(InPlay(), 6);
  EXPECT_EQ(ctl->m_nNoofJunkPiecesDropped, next) << "no row is used while no piece is free";
  EXPECT_LT(ctl->m_fJunkReleaseTimer, 5.0f) << "the timer keeps restarting";
}

// Type and direction are worked out from the row number, so each drop shows which row it used.
// Drop 24 must match row 0 again, and drop 25 row 1, with type 1 and direction 1.
TEST_F(Scrap, RowsInOrderAgainFromZeroAfterTheTwentyFourthAndAShortTableNeverReadPastItsEnd) {
  std::vector<std::pair<int, int>> rows;
  for (int i = 0; i < 24; ++i) rows.push_back({i % 3, i % 2});
  Build(rows);
  for (int drop = 0; drop < 26; ++drop) {
    CPropScrapJunkPiece* p = pieces[0];
    ctl->DropJunkPiece();
    EXPECT_EQ(p->m_eJunkType, (EPSEJunkPieceType)((drop % 24) % 3)) << drop;
    EXPECT_EQ(p->m_eJunkDirection, (EPSEJunkPieceDirection)((drop % 24) % 2)) << drop;
    // Freed by hand, so that pieces[0] is again the first free piece for the next drop.
    p->m_eJunkState = EJUNKSTATE_NONE;
  }

  // A new world gives the short table a controller whose drop count starts at 0.
  TearDown();
  SetUp();
  Build({{1, 1}, {0, 0}});
  ctl->DropJunkPiece();
  ctl->DropJunkPiece();
  // Both pieces are free again, so the third drop goes to piece 0, which still holds type 1 and
  // direction 1 from row 0: bad and right. The missing row is not read, yet the piece is prepared
  // and the count goes on to 3.
  pieces[0]->m_eJunkState = pieces[1]->m_eJunkState = EJUNKSTATE_NONE;
  ctl->DropJunkPiece();  // row 2 is missing: the piece keeps what row 0 gave it
  EXPECT_EQ(pieces[0]->m_eJunkType, EPSEJUNKPIECE_TYPE_BAD);
  EXPECT_EQ(pieces[0]->m_eJunkDirection, EPSEJUNKPIECE_DIRECTION_RIGHT);
  EXPECT_EQ(pieces[0]->m_eJunkState, EJUNKSTATE_PREPARE_DROP);
  EXPECT_EQ(ctl->m_nNoofJunkPiecesDropped, 3);
}

// The mesh names lie in one array grouped by type: the good ones start at index 0, the bad at 8
// and the neutral at 17. When the chosen mesh is not loaded, the piece must get the first of its
// own group.
TEST_F(Scrap, AMissingMeshFallsBackToTheTypesFirst) {
  Build({{0, 0}, {1, 0}, {2, 0}});
  const struct {
    int first;
  } rows[] = {{0}, {8}, {17}};
  for (int i = 0; i < 3; ++i) {
    // An actor with no meshes loaded: every mesh asked for is missing.
    CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(0u, 0u, 0, 0);
    pieces[i]->actorResource = actor;
    ctl->DropJunkPiece();
    EXPECT_EQ(actor->actorCRCs[0], ctl->m_un32MeshCRC[rows[i].first]) << i;
    // The actor belongs to the test, so it is taken off the piece before it is deleted.
    pieces[i]->actorResource = nullptr;
    delete actor;
  }
  EXPECT_EQ(ctl->m_un32MeshCRC[25], bkStringCRC("worm_junk_neutral_toaster", 0));
}

TEST_F(Scrap, AGoodOrBadPieceTakesAFreeHaloInItsColoursAndANeutralOneNone) {
  Build({{0, 0}, {1, 0}, {2, 0}});
  info->goodColour = TFColour{10, 20, 30, 40};
  info->evilColour = TFColour{50, 60, 70, 80};
  CIECHaloEffect* tunings[3];
  for (int i = 0; i < 3; ++i) {
    CFWorldNodeEffect* halo = Keep(new ("File", 0, 0x1001) CFWorldNodeEffect());
    // Each halo has a class of its own, because the colours are written into the class; a shared
    // one would show only the last colour written.
    halo->entityClass = tunings[i] = new ("File", 0, 0x1001) CIECHaloEffect();
    // These alphas differ from the 40 and 80 of the bucket colours, so a copy of the whole colour
    // instead of red, green and blue would show.
    tunings[i]->mainColour.a = 200;
    tunings[i]->secondColour.a = 201;
    halo->InitNode();
    // A hidden halo counts as free. Piece 0 takes halo 0, which is then in use, so piece 1 has to
    // move on to halo 1.
    halo->nodeFlags.visible = 0;
    ctl->m_pxHaloEffect[i] = halo;
  }
  for (int i = 0; i < 3; ++i) ctl->DropJunkPiece();
  const struct {
    int r, g, b;
  } expected[3] = {{10, 20, 30}, {50, 60, 70}, {127, 127, 127}};
  for (int i = 0; i < 3; ++i) {
    for (const TFColour* c : {&tunings[i]->mainColour, &tunings[i]->secondColour}) {
      EXPECT_EQ(c->r, expected[i].r) << i;
      EXPECT_EQ(c->g, expected[i].g) << i;
      EXPECT_EQ(c->b, expected[i].b) << i;
    }
    EXPECT_EQ(tunings[i]->mainColour.a, 200) << "alpha kept";
    EXPECT_EQ(tunings[i]->secondColour.a, 201) << "alpha kept";
  }
  EXPECT_EQ(pieces[0]->m_pxAttachedHaloEffect, ctl->m_pxHaloEffect[0]);
  EXPECT_EQ(pieces[1]->m_pxAttachedHaloEffect, ctl->m_pxHaloEffect[1]) << "the first halo is taken";
  EXPECT_FALSE(ctl->m_pxHaloEffect[2]->nodeFlags.visible) << "a neutral piece takes no halo";
}

// A correct drop raises the total and the count of its bin, and sets the right flag. A wrong one
// only sets the wrong flag, though it still counts as a piece in the bins. A neutral piece leaves
// play without touching any of these.
TEST_F(Scrap, BucketsCountTheRightPiecesAndFlagTheWrongOnes) {
  Build({});
  const struct {
    const char* what;
    int type;
    const float* bucket;
    int correct, good, bad, right, wrong, inBins;
  } rows[] = {
      {"good into good", 0, kGoodBucket, 1, 1, 0, 1, 0, 1},
      {"bad into bad", 1, kBadBucket, 1, 0, 1, 1, 0, 1},
      {"bad into good", 1, kGoodBucket, 0, 0, 0, 0, 1, 1},
      {"good into bad", 0, kBadBucket, 0, 0, 0, 0, 1, 1},
      {"neutral into good", 2, kGoodBucket, 0, 0, 0, 0, 0, 0},
      {"neutral into bad", 2, kBadBucket, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one controller and the drop counts are static, so each row compares against
    // the values taken just before it.
    const int correct = CScrapScrambleController::m_nNoOfCorrectDrops;
    const int good = CScrapScrambleController::m_nNoOfGoodBinDrops, bad = CScrapScrambleController::m_nNoOfBadBinDrops;
    const int inBins = ctl->m_nNoofJunkPiecesInBins;
    Into(pieces[0], r.type, r.bucket);
    ctl->UpdateJunkPieces();
    EXPECT_EQ(pieces[0]->m_eJunkState, EJUNKSTATE_NONE);
    EXPECT_EQ(CScrapScrambleController::m_nNoOfCorrectDrops - correct, r.correct);
    EXPECT_EQ(CScrapScrambleController::m_nNoOfGoodBinDrops - good, r.good);
    EXPECT_EQ(CScrapScrambleController::m_nNoOfBadBinDrops - bad, r.bad);
    EXPECT_EQ(ctl->m_pxInfoFlags.boPieceInCorrectBucket, (unsigned int)r.right);
    EXPECT_EQ(ctl->m_pxInfoFlags.boPieceInWrongBucket, (unsigned int)r.wrong);
    EXPECT_EQ(ctl->m_nNoofJunkPiecesInBins - inBins, r.inBins);
  }
  // A wrong and a correct drop in one frame flag both.
  Into(pieces[0], 1, kGoodBucket);
  // Piece 0 is bad in the good bucket and piece 1 is good in it, so the second result must not
  // overwrite the flag set by the first.
  Into(pieces[1], 0, kGoodBucket);
  ctl->UpdateJunkPieces();
  EXPECT_EQ(ctl->m_pxInfoFlags.boPieceInCorrectBucket, 1u);
  EXPECT_EQ(ctl->m_pxInfoFlags.boPieceInWrongBucket, 1u);
  ctl->UpdateJunkPieces();
  EXPECT_EQ(ctl->m_pxInfoFlags.allFlags, 0u) << "flags last one frame";
}

TEST_F(Scrap, OneStickAloneCountsOnePointEightBothTheSameWayTwo) {
  Build({});
  // Measures one turn from rest: with the velocity and the previous stick values at 0, a stick
  // going to -0.5 at full value is the whole change that UpdatePad sees. Without the reset, the
  // second call would add to the first.
  auto speedAfterTurn = [&](bool left, bool right) {
    ctl->m_vCraneVelocity[0] = 0.0f;
    ctl->m_fPrevStickValues[0] = ctl->m_fPrevStickValues[1] = 0.0f;
    for (_TFInputStick* s : {&pad->leftStick, &pad->rightStick}) s->angle = 0.0f, s->value = 0.0f;
    if (left) pad->leftStick.angle = -0.5f, pad->leftStick.value = 1.0f;
    if (right) pad->rightStick.angle = -0.5f, pad->rightStick.value = 1.0f;
    ctl->UpdatePad();
    return ctl->m_vCraneVelocity[0];
  };
  const float one = speedAfterTurn(true, false), both = speedAfterTurn(true, true);
  // One stick gives 20 x 1.8 x 0.01 = 0.36 and both give 20 x 2 x 0.01 = 0.4, so the second stick
  // adds little.
  EXPECT_FLOAT_EQ(one, 20.0f * 1.8f * 0.01f);
  EXPECT_FLOAT_EQ(both, 20.0f * 2.0f * 0.01f);
  EXPECT_FLOAT_EQ(speedAfterTurn(false, true), one);
  // Lifting ignores the sticks.
  ctl->m_boDisableCraneMovement = 1;
  EXPECT_FLOAT_EQ(speedAfterTurn(true, true), 0.0f);
}

TEST_F(Scrap, TheCraneStopsAtTheEndsOfItsRailOnlyMovingOutwards) {
  Build({});
  ASSERT_TRUE(crane->transform->flags.moving);
  CheckRail();
}

TEST_F(Scrap, APlainPropIsTheCraneHeadAsAGameObjectIs) {
  Build({}, 15, true);
  // The controller must accept the head as a plain CFWorldNodeProp; code that needs a
  // CPropGameObject would fail here.
  EXPECT_EQ(ctl->m_pxCraneGrabber, crane);
  ASSERT_TRUE(crane->transform->flags.moving);
  CheckRail();
}

// Only an outward speed beyond an end is cancelled: at 160 a velocity of 5 becomes 0 while -5
// passes, or the crane could never come back. At 100, inside the rail, 5 passes.
void Scrap::CheckRail() {
  const struct {
    float x, velocity;
    bool stopped;
  } rows[] = {
      {160.0f, 5.0f, true}, {160.0f, -5.0f, false}, {-160.0f, -5.0f, true}, {-160.0f, 5.0f, false}, {100.0f, 5.0f, false},
  };
  for (const auto& r : rows) {
    Place(crane, r.x, 0.0f, 0.0f);
    ctl->m_vCraneVelocity[0] = r.velocity;
    ctl->UpdateCrane();
    EXPECT_EQ(crane->movingTransform->velocityPer60th[0] == 0.0f, r.stopped) << r.x << " " << r.velocity;
  }
}

// There are five slots, used in turn. A sixth throw takes over the oldest slot, but the Z that was
// in it stays in play under the pickup manager, so six are active.
TEST_F(Scrap, ABonusZIsThrownFromThePoolUncollectableAndASixthTakesTheOldestSlot) {
  Build({});
  EXPECT_EQ(pickups->m_nGravity, -500.0f) << "the Zs fall slowly in this world";
  EXPECT_EQ(pickups->m_nStopUnderVel, 0.3f);
  const float at[4] = {10.0f, 0.0f, 0.0f, 1.0f};
  ctl->SetupPickup(at, 1);
  EXPECT_EQ(ctl->m_xZPickup[0].pxZPickupSprite, nullptr) << "a world without spawnable Zs throws none";
  ZPool(8);
  for (int i = 0; i < 6; ++i) ctl->SetupPickup(at, i == 5 ? 0 : 1);
  // The throw without a pool has already moved the index from slot 0 to 1. The six that follow use
  // slots 1, 2, 3, 4, 0 and 1 and leave it at 2.
  EXPECT_EQ(ctl->m_nCurrentPickup, 2);
  EXPECT_EQ(pickups->m_axActiveSpawningPickups[0].GetNumEntries(), 6);
  CRefPointSpritePickup* sixth = ctl->m_xZPickup[1].pxZPickupSprite;
  ASSERT_NE(sixth, nullptr);
  EXPECT_NE(sixth, ctl->m_xZPickup[2].pxZPickupSprite);
  EXPECT_EQ(sixth->nodeFlags.visible, 1);
  EXPECT_EQ(sixth->m_boIgnoreAllCollision, 1);
  EXPECT_EQ(sixth->m_bCanPickup, 0) << "only the crane takes it";
  EXPECT_EQ(sixth->nextTransform->position[1], 50.0f) << "raised by 50";
  const float* v = sixth->movingTransform->velocityPer60th;
  // Velocities are per 60th: 120 a second is 2. The second argument of SetupPickup sets the side:
  // the sixth call passed 0 and flies towards positive x, the others passed 1 and fly the other
  // way.
  EXPECT_FLOAT_EQ(v[0], 2.0f) << "120 a second towards positive x from the bad bucket";
  EXPECT_FLOAT_EQ(v[1], 5.0f);
  EXPECT_FLOAT_EQ(ctl->m_xZPickup[2].pxZPickupSprite->movingTransform->velocityPer60th[0], -2.0f);
}

TEST_F(Scrap, ALandedZRidesTheBeltTheCraneLiftsItForAPointAndAZThatRunsOutFreesItsSlotAndTheCrane) {
  delete mini->soundContext;
  mini->soundContext = new ("File", 0, 0x1001) NotedSounds();  // the mode deletes it
  Build({});
  ZPool(4);
  Place(crane, 0.0f, 300.0f, 0.0f);
  const float at[4] = {0.0f, -50.0f, 40.0f, 1.0f};  // thrown from 40 beside the crane's line
  ctl->SetupPickup(at, 1);
  // The slot and the sprite are held separately, because the controller clears the slot's pointer
  // when the Z is taken, and the sprite still has to be checked after that.
  CJunkZPickup& slot = ctl->m_xZPickup[0];
  CRefPointSpritePickup* z = slot.pxZPickupSprite;
  ASSERT_NE(z, nullptr);
  // Landed: the pickup manager has stopped it.
  z->m_bMoving = 0;
  // The first update only notices that the Z has stopped, moves the slot to the conveyor state and
  // sets the Z moving again; the belt's speed is checked after the second.
  ctl->UpdatePickups();
  EXPECT_EQ(slot.eState, EJUNKZPICKUPSTATE_CONVEYOR);
  EXPECT_EQ(z->m_bMoving, 1);
  EXPECT_EQ(z->m_boIgnoreCollisionBounce, 1);
  ctl->UpdatePickups();
  EXPECT_NEAR(fabsf(z->movingTransform->velocityPer60th[0]), 100.0f * 0.0125f, 1e-5f) << "the belt's side speed";

  // Under the crane with the button held: lifted, then taken at the grab point.
  ctl->FindJunkPieceToPickup();
  // The grabbed pointer refers to the slot and not to the sprite in it, so a slot that loses its Z
  // must also clear this pointer.
  EXPECT_EQ(CScrapScrambleController::s_pxGrabbedSprite, &slot);
  ctl->UpdatePickups();
  EXPECT_EQ(slot.eState, EJUNKZPICKUPSTATE_FLOATUP);
  EXPECT_EQ(z->m_bMoving, 0);
  EXPECT_EQ(ctl->m_boDisableCraneMovement, 1);
  // Emptied here, so that a sound found below can only come from taking the Z.
  g_scriptCallLog.Clear();
  // The head is at 300, which puts the grab point at 270. At 265 the Z is 5 below it, inside the
  // range of 10.
  Place(z, 0.0f, 265.0f, 0.0f);  // within 10 below the grab point, 30 under the head
  ctl->UpdatePickups();
  EXPECT_EQ(ctl->m_nBonusZs, 1);
  EXPECT_EQ(slot.pxZPickupSprite, nullptr);
  EXPECT_EQ(ctl->m_boDisableCraneMovement, 0);
  // The controller does not remove the Z itself: it cuts the remaining lifetime, and the pickup
  // manager retires the Z.
  EXPECT_FLOAT_EQ(z->m_lifeTime, 0.01f) << "it vanishes";
  char sound[48];
  snprintf(sound, sizeof sound, "PlaySoundPositional(%08X)", kZCollectedSound);
  EXPECT_TRUE(Logged(sound)) << "the sound its class names";

  // A Z on the crane whose lifetime runs out goes back to the pool: its slot and the crane let it go.
  ctl->SetupPickup(at, 1);
  CJunkZPickup& next = ctl->m_xZPickup[1];
  CRefPointSpritePickup* lost = next.pxZPickupSprite;
  ASSERT_NE(lost, nullptr);
  Place(lost, 0.0f, 0.0f, 0.0f);
  ctl->FindJunkPieceToPickup();
  ctl->UpdatePickups();
  ASSERT_EQ(ctl->m_boDisableCraneMovement, 1);
  lost->m_lifeTime = 0.001f;
  pickups->Update();  // the lifetime runs out
  pickups->Update();  // and the pickup leaves play
  ASSERT_EQ(lost->nodeFlags.visible, 0);
  // The controller finds its Z gone from play and must undo the whole grab: the slot, the static
  // pointer and the lock on the sticks. If the lock stayed, the crane could not move again.
  ctl->UpdatePickups();
  EXPECT_EQ(next.pxZPickupSprite, nullptr);
  EXPECT_EQ(CScrapScrambleController::s_pxGrabbedSprite, nullptr);
  EXPECT_EQ(ctl->m_boDisableCraneMovement, 0) << "the crane moves again";
  EXPECT_EQ(ctl->m_nBonusZs, 1) << "no point for it";
}

// The target is compared with correct drops alone. 15 drops and 2 Zs win and pay 15 + 2 = 17,
// while 14 and 2 lose, although they add up to 16, and pay 0.
TEST_F(Scrap, ExactlyTheTargetWinsWithCorrectDropsPlusLiftedZsALossGivesNothing) {
  const struct {
    int correct, bonus;
    bool won;
  } rows[] = {{15, 2, true}, {14, 2, false}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    Build({});
    // Set after Build, so that setting up the new controller cannot wipe the values.
    CScrapScrambleController::m_nNoOfCorrectDrops = r.correct;
    ctl->m_nBonusZs = r.bonus;
    // 90 seconds are 5400 updates at 60 a second, and one more takes the game past its end.
    for (int i = 0; i < 5401; ++i) ctl->Update();
    EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
    EXPECT_EQ(pickups->m_nGravity, -2000.0f) << "time up: thrown Zs fall and stop as elsewhere";
    EXPECT_EQ(pickups->m_nStopUnderVel, 2.0f);
    if (r.won) {
      EXPECT_TRUE(ShowsZPoints(17));
      EXPECT_TRUE(ShowsCarryOn("SCRAP_SCRAMBLE_WIN_MSG"));
      EXPECT_TRUE(ShowsRow("SCRAP_SCRAMBLE_WIN_NOOFOBJECTS", "15"));
      EXPECT_TRUE(ShowsRow("SCRAP_SCRAMBLE_WIN_BONUS_Z", "2"));
    } else {
      EXPECT_TRUE(ShowsZPoints(0));
      EXPECT_TRUE(ShowsCarryOn("SCRAP_SCRAMBLE_FAIL_MSG1"));
    }
  }
}

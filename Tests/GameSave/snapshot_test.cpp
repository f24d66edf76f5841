// Level snapshots with node records: what is saved, round trips, the builder's layout, records of
// missing nodes, and a level whose state does not fit.
#include "LevelObjects/CPropPickup.h"
#include "LevelObjects/CPropProjectile.h"
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Effects/CQFDefaultParticleSystem.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodePortal.h"
#include "frRuntime/FExpression.h"
#include "frRuntime/FunctionAction.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qftest.h"
#include "saveSlotWriter.h"

namespace {

CFEntityClass* const kSomeClass = reinterpret_cast<CFEntityClass*>(0x1000);

// A node that keeps an int and a float, or a run of bytes.
struct MockNode : CFWorldNode {
  explicit MockNode(unsigned int nameCRC, int nodeType = 1) : CFWorldNode((EFWorldNodeType)nodeType, EFWORLDNODESUBTYPE_FIRST) {
    crc = nameCRC;
    entityClass = kSomeClass;
  }
  ~MockNode() override { entityClass = nullptr; }  // a marker, not a class to release
  int UserFunction1(void*) override {
    ++saves;
    if (writesNothing) return 0;
    if (bulk) {
      std::vector<char> run((size_t)bulk, 'x');
      UtilWriteBytes(g_ppSaveDataPos, run.data(), bulk);
      return 0;
    }
    UtilWriteInt(g_ppSaveDataPos, value);
    UtilWriteFloat(g_ppSaveDataPos, amount);
    return 0;
  }
  int UserFunction2(void*) override {
    ++loads;
    UtilReadInt(g_ppSaveDataPos, &value);
    UtilReadFloat(g_ppSaveDataPos, &amount);
    return 0;
  }
  int value = 0;
  float amount = 0.0f;
  bool writesNothing = false;
  int bulk = 0;
  int saves = 0, loads = 0;
};

// Puts a node in the sector (the rings of its type) and in its world's lookup tree by name CRC, the
// way a loaded level holds it.
void Link(CFWorldSector& sector, CFWorldNode* node) {
  CFEntityClass* marker = node->entityClass;
  node->entityClass = nullptr;  // the marker is no class the world may file the node under
  node->fAttachToSector(&sector);
  node->entityClass = marker;
  CFMode_World* world = sector.world;
  if (!world->bsTreeRoot)
    world->bsTreeRoot = node;
  else
    world->bsTreeRoot->fAddBSTreeNode(node);
}

std::vector<uint8_t> Used(const char* snapshot) {
  const unsigned char* u = (const unsigned char*)snapshot;
  const uint32_t used = ((uint32_t)u[0] << 24) | ((uint32_t)u[1] << 16) | ((uint32_t)u[2] << 8) | u[3];
  return std::vector<uint8_t>(u, u + used);
}

std::vector<uint8_t> BE(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> b;
  for (uint32_t w : words)
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(w >> s));
  return b;
}

uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(8u * 1024u * 1024u);
    g_globalData = CGlobalData();
    progress.reset(new ("File", 0, 0x1001) CGameProgress());
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    sector.world = level;
    sectorList[0] = &sector;
    level->sectors = sectorList;
    level->noofSectors = 1;
    g_globalData.m_pxCurrentLevel = level;
  }
  void TearDown() override {
    level->sectors = nullptr;  // the fixture's own
    sector.world = nullptr;
    level->noofSectors = 0;
    level->Release();  // hands the level back: the current level becomes the previous one (none)
    progress.reset();
    bShutdownHeap();
  }
  std::unique_ptr<CGameProgress> progress;
  CGameMode_World* level = nullptr;
  CFWorldSector sector{"sector", nullptr, nullptr};
  CFWorldSector* sectorList[1];
};

}  // namespace

TEST_F(Snapshot, OnlyNodesWithStateAreSavedAndTheLayoutMatchesTheBuilder) {
  MockNode kept(0x11111111u), silent(0x22222222u), clone(0x33333333u), noClass(0x44444444u);
  kept.value = -5;
  kept.amount = 2.5f;
  silent.writesNothing = true;
  clone.nodeFlags.cloned = 1;
  noClass.entityClass = nullptr;  // no entity class and no additional state: not asked
  CFWorldNodePortal portal;
  portal.crc = 0x55555555u;
  portal.portalFlags.transparentFromRear = 1;
  CFWorldNodeEffect effect, plainEffect;
  effect.crc = 0x66666666u;
  effect.nodeFlags.effectPoolSavedMember = 1;
  effect.nodeFlags.cloned = 1;  // a pooled clone is saved
  effect.effectFlags = 0xF0u;
  effect.duration = 3.0f;
  effect.restartTime = 0.5f;
  effect.timeRunningSeconds = 1.25f;
  plainEffect.crc = 0x77777777u;
  for (CFWorldNode* n : std::initializer_list<CFWorldNode*>{&kept, &silent, &clone, &noClass, &portal, &effect, &plainEffect})
    Link(sector, n);
  progress->SaveLevelStatus(1);
  EXPECT_EQ(silent.saves, 1);
  EXPECT_EQ(clone.saves, 0);
  EXPECT_EQ(noClass.saves, 0);

  // Type order: the props (type 1), then the effect (5), then the portal (10).
  qftools::SaveSlotDesc d;
  d.records.push_back({0x11111111u, BE({(uint32_t)-5, Bits(2.5f)})});
  std::vector<uint8_t> effectBytes = BE({effect.nodeFlags.allFlags, 0xF0u, 0, 0, 0});
  effectBytes.insert(effectBytes.end(), 8, 0);  // the identity as three shorts, then padding
  const std::vector<uint8_t> times = BE({Bits(1.25f), Bits(3.0f), Bits(0.5f)});
  effectBytes.insert(effectBytes.end(), times.begin(), times.end());
  d.records.push_back({0x66666666u, effectBytes});
  d.records.push_back({0x55555555u, BE({2})});
  const std::vector<uint8_t> slot = qftools::BuildSaveSlot(d);
  const std::vector<uint8_t> expected = Used((const char*)&slot[qftools::saveslotfmt::kNodeData]);
  const std::vector<uint8_t> game = Used(g_savedData);
  ASSERT_EQ(game.size(), expected.size());
  for (size_t i = 0; i < game.size(); ++i) ASSERT_EQ(game[i], expected[i]) << "offset " << i;
}

TEST_F(Snapshot, ASnapshotReadBackAndWrittenAgainIsIdentical) {
  MockNode node(0xA1u);
  node.value = 42;
  node.amount = -0.75f;
  CFWorldNodePortal portal;
  portal.crc = 0xA2u;
  portal.portalFlags.transparentFromFront = 1;
  CFWorldNodeCondition condition;
  condition.crc = 0xA3u;
  condition.state = -3;
  condition.nTimesRemaining = 4;
  condition.framesAccumulator = 77;
  condition.nTimesFrames = 9;
  CFActionListEntry first, second;
  first.next = first.prev = &second;
  second.next = second.prev = &first;
  first.flags.allFlags = 0x80000000u;
  first.currentDelayInFrames = 12;
  first.repeatsRemaining = 2;
  second.currentDelayInSeconds = 1.5f;
  second.repeatsRemaining = 7;
  condition.thenActions = &first;
  CFTransform transform(0);
  CFWorldNodeEffect effect;
  effect.crc = 0xA4u;
  effect.nodeFlags.effectPoolSavedMember = 1;
  effect.nextTransform = &transform;
  transform.position[0] = 10.0f;
  transform.orientation[1] = 0.6f;
  transform.orientation[3] = 0.8f;
  effect.timeRunningSeconds = 2.0f;
  for (CFWorldNode* n : std::initializer_list<CFWorldNode*>{&node, &portal, &condition, &effect}) Link(sector, n);
  progress->SaveLevelStatus(1);
  const std::vector<uint8_t> first_ = Used(g_savedData);

  node.value = 0;
  node.amount = 0.0f;
  portal.portalFlags.allFlags = 0;
  condition.state = 0;
  condition.nTimesRemaining = condition.framesAccumulator = condition.nTimesFrames = 0;
  first.currentDelayInFrames = 0;
  second.repeatsRemaining = 0;
  transform.position[0] = 0.0f;
  effect.timeRunningSeconds = 0.0f;
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(node.value, 42);
  EXPECT_EQ(node.amount, -0.75f);
  EXPECT_EQ(portal.portalFlags.transparentFromFront, 1u);
  EXPECT_EQ(condition.state, -3);
  EXPECT_EQ(condition.nTimesRemaining, 4);
  EXPECT_EQ(first.currentDelayInFrames, 12u);
  EXPECT_EQ(second.repeatsRemaining, 7);
  EXPECT_FLOAT_EQ(second.currentDelayInSeconds, 1.5f);
  EXPECT_EQ(transform.position[0], 10.0f);
  EXPECT_NEAR(transform.orientation[1], 0.6f, 1e-4f);
  EXPECT_EQ(effect.timeRunningSeconds, 2.0f);
  progress->SaveLevelStatus(1);
  EXPECT_EQ(Used(g_savedData), first_);
  effect.nextTransform = nullptr;  // the test's own
  condition.thenActions = nullptr;  // the test's own entries, not the node's to free
}

TEST_F(Snapshot, ARecordOfAMissingNodeIsSkippedByItsSize) {
  MockNode node(0xB2u);
  Link(sector, &node);
  qftools::SaveSlotDesc d;
  d.records.push_back({0xB1u, {1, 2, 3, 4, 5, 6, 7, 8, 9}});  // no such node
  d.records.push_back({0xB2u, BE({31, Bits(4.0f)})});
  const std::vector<uint8_t> slot = qftools::BuildSaveSlot(d);
  memcpy(g_savedData, &slot[qftools::saveslotfmt::kNodeData], GAME_SNAPSHOT_SIZE);
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(node.loads, 1);
  EXPECT_EQ(node.value, 31);
  EXPECT_EQ(node.amount, 4.0f);
}

TEST_F(Snapshot, ALevelTooBigForTheBufferEndsAtTheLastWholeRecordWithAWarning) {
  MockNode a(0xC1u), b(0xC2u), c(0xC3u);
  a.bulk = 50000;
  b.bulk = 50000;
  c.value = 1;
  for (MockNode* n : {&a, &b, &c}) Link(sector, n);
  testing::internal::CaptureStderr();
  progress->SaveLevelStatus(1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("does not fit"), std::string::npos) << log;
  const std::vector<uint8_t> used = Used(g_savedData);
  EXPECT_LE(used.size(), (size_t)GAME_SNAPSHOT_SIZE);
  // The progress block and a's record; b would pass the limit, so the snapshot ends before it.
  const size_t block = qftools::BuildProgressBlock(qftools::SaveProgressDesc()).size();
  EXPECT_EQ(used.size(), 8 + block + 8 + 50000);
  a.bulk = 0;
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);  // what was kept still reads back
  EXPECT_EQ(a.loads, 1);
  EXPECT_EQ(b.loads, 0);
}

namespace {

/// A condition that counts its evaluations.
int g_nConditionExpressionEvaluations = 0;
int CountedCondition(CFFunctionActionParms*) { return ++g_nConditionExpressionEvaluations, 1; }
TFSimpleFunctionRegistryEntry g_countedConditionRow = {CountedCondition, 1u, nullptr, "counted"};

/// Gives the condition node an expression of one operand, the counted condition.
void CountedExpression(CFWorldNodeCondition& node, TFExpressionOperandSimpleFunction& operand) {
  memset(&operand, 0, sizeof operand);
  operand.operandType = EFEXPRESSIONOPERAND_SIMPLEFUNCTION;
  operand.simpleFunction = &g_countedConditionRow;
  TFExpressionOperator& root = node.expression.rootOperator;
  root.operatorType = EFEXPRESSIONOPERATOR_ALLOF;
  root.noofOperands = 1;
  root.operands = &operand;
}

}  // namespace

TEST_F(Snapshot, ALoadedSnapshotResetsTheLevelAroundTheRecordsAndAnEmptyOneTouchesNothing) {
  CFWorldNodeCondition a, b;
  a.crc = 0xD1u;
  b.crc = 0xD2u;
  TFExpressionOperandSimpleFunction operandA, operandB;
  CountedExpression(a, operandA);
  CountedExpression(b, operandB);
  Link(sector, &a);
  Link(sector, &b);
  level->m_pxSleepySeedLocator->m_nNumTobbleSeedsCollected = 6;
  level->m_pxSleepySeedLocator->m_nNumNimbrelSeedsCollected = 9;

  // A collected pickup, disabled in the manager's free list: a restore enables every placed pickup.
  CPropPickup* taken = new ("File", 0, 0x1001) CPropPickup();
  taken->nodeFlags.enabled = 0;
  level->m_pxPickupManager->m_xFreePickups.AddEntry(taken, 1);
  // A projectile in flight in a pool of one: a restore destroys every projectile.
  CProjectileManager* projectiles = level->m_pxProjectileManager;
  CPropProjectile* shot = new ("File", 0, 0x1001) CPropProjectile();
  CIECProjectile* shotClass = new ("File", 0, 0x1001) CIECProjectile();
  shot->entityClass = shotClass;
  projectiles->m_apxProjectilePalette[0] = shot;
  projectiles->m_nProjectilesTypes = 1;
  projectiles->m_anMaxProjectilesOfType[0] = 1;
  projectiles->m_axFreeProjectiles[0].AddEntry(shot, 1);
  projectiles->GetProjectile(shotClass->projectilePSD.type, 1);

  // Empty: nothing is restored, so nothing is reset either.
  memset(g_savedData, 0, 8);
  g_nConditionExpressionEvaluations = 0;
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(taken->nodeFlags.enabled, 0);
  EXPECT_EQ(projectiles->m_axActiveProjectiles[0].GetNumEntries(), 1);
  EXPECT_EQ(g_nConditionExpressionEvaluations, 0);

  progress->SaveLevelStatus(1);
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(taken->nodeFlags.enabled, 1);
  level->m_pxPickupManager->m_xFreePickups.SubEntry(taken);
  delete taken;
  EXPECT_EQ(level->m_pxSleepySeedLocator->m_nNumTobbleSeedsCollected, 0) << "recounted from the level's seeds (none)";
  EXPECT_EQ(level->m_pxSleepySeedLocator->m_nNumNimbrelSeedsCollected, 0);
  EXPECT_EQ(g_nConditionExpressionEvaluations, 2) << "each condition node of the level once";
  EXPECT_EQ(projectiles->m_axActiveProjectiles[0].GetNumEntries(), 0);
  projectiles->m_nProjectilesTypes = 0;
  projectiles->m_apxProjectilePalette[0] = nullptr;
  delete shot;
  // The locator's counts were saved and come back as the values it restores from.
  EXPECT_EQ(progress->m_nTobbleSleepySeedRestoreValue, 6);
  EXPECT_EQ(progress->m_nNimbrelSleepySeedRestoreValue, 9);
  // The nodes do not own the operands of this test.
  a.expression.rootOperator.operands = b.expression.rootOperator.operands = nullptr;
  a.expression.rootOperator.noofOperands = b.expression.rootOperator.noofOperands = 0;
}

TEST_F(Snapshot, AParticleEffectKeepsWhetherItsLoopingSoundPlaysBeforeTheEffectsState) {
  CQFDefaultParticleSystem fountain;
  fountain.crc = 0xC1u;
  fountain.nodeFlags.effectPoolSavedMember = 1;  // set at fix-up for an effect with a looping sound
  CFSoundResource* sound = new ("File", 0, 0x1001) CFSoundResource(0, 0x1234u);
  sound->soundFlags.playing = 1;
  fountain.m_pxLoopingSound = sound;
  Link(sector, &fountain);
  progress->SaveLevelStatus(1);
  // The record: the sound's int, then the effect's state.
  qftools::SaveSlotDesc d;
  std::vector<uint8_t> bytes = BE({1, fountain.nodeFlags.allFlags, fountain.effectFlags, 0, 0, 0});
  bytes.insert(bytes.end(), 8, 0);
  const std::vector<uint8_t> times =
      BE({Bits(fountain.timeRunningSeconds), Bits(fountain.duration), Bits(fountain.restartTime)});
  bytes.insert(bytes.end(), times.begin(), times.end());
  d.records.push_back({0xC1u, bytes});
  const std::vector<uint8_t> slot = qftools::BuildSaveSlot(d);
  EXPECT_EQ(Used(g_savedData), Used((const char*)&slot[qftools::saveslotfmt::kNodeData]));
  // Read back: a 1 leaves the playing sound; a snapshot taken without it stops it.
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(fountain.m_pxLoopingSound, sound);
  fountain.m_pxLoopingSound = nullptr;
  progress->SaveLevelStatus(1);
  fountain.m_pxLoopingSound = sound;
  ASSERT_EQ(progress->LoadLevelStatus(1), 1);
  EXPECT_EQ(fountain.m_pxLoopingSound, nullptr) << "stopped and forgotten";
  delete sound;
}

// The enemy tests' fixture: the prop fixture's level (with its AI manager, trigger-box and block
// managers, effects, music and a recording player) and patrolling enemies made in code on their own
// classes, whose animation requests are noted and whose frames move them by their velocity as the
// character controller would.
#pragma once
#include <string.h>

#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "Effects/CEffectPoolManager.h"
#include "Enemies/CAIManager.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "Enemies/CEnemyAttackPriorityList.h"
#include "Enemies/CPropEnemyAttachment.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Game/CStringCRC.h"
#include "Game/GameSectorNodes.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CBlockManager.h"
#include "LevelObjects/CPropBlock.h"
#include "bKernel/heap.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qfscriptcalllog.h"

namespace enemytest {

/// A patrolling enemy that notes every animation it is asked to play; the request succeeds.
class TestEnemy : public CPropPatrollingEnemy {
 public:
  int PlayAnimOfType(unsigned int crc, EFAnimLoopStyle loop, EFAnimIgnore, unsigned int, int, float, float,
                     float) override {
    anims.push_back(crc);
    loops.push_back(loop);
    return 1;
  }
  std::vector<unsigned int> anims;
  std::vector<EFAnimLoopStyle> loops;
};

class EnemyTest : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CFSystem::deltaT60ths = 1.0f;
    g_globalData.m_xStringCRCs.Init();
    level->m_eGameType = EPSEGAMETYPE_PLATFORM;
    level->m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
    bmVanillaSRand(1);
    Place(player, 10000.0f, 0.0f, 0.0f);
    CPropPatrollingEnemy::m_snEnemiesThisWave = CPropPatrollingEnemy::m_snEnemiesKilledThisWave = 0;
  }
  void TearDown() override {
    for (CFWorldNodeSimulationObject* o : owners) o->body = nullptr, o->simObjectType = EFSIMOBJECT_NONE;
    PropTest::TearDown();
  }

  /// An ice block in the level's block manager: the first is the player's ice-block template and its
  /// own first copy, later ones more copies of it; a copy is free while disabled.
  void AddIceBlock(CPropBlock* block) {
    CBlockManager* m = level->m_pxBlockManager;
    if (m->m_nBlockTypes == 0) {
      m->m_apxBlockPalette[0] = block;
      m->m_anBlockTypeIndex[0] = 0;
      m->m_anMaxBlocksOfType[0] = 0;
      m->m_nBlockTypes = 1;
      playerClass->iceBlock1.nodePtr = block;
    }
    m->m_apxBlocks[m->m_anMaxBlocksOfType[0]++] = block;
    block->EnableNode(0);
  }

  static CEnemyAttackPriorityList* List() { return g_globalData.m_pxCurrentLevel->m_pxAIManager->m_pxPriorityList; }
  static unsigned int Crc(EGlobalStringCRC index) { return g_globalData.m_xStringCRCs.GetCRC(index); }
  static void Place(CFWorldNode* node, float x, float y, float z) {
    for (CFTransform* t : {node->transform, node->nextTransform}) {
      t->position[0] = x, t->position[1] = y, t->position[2] = z, t->position[3] = 1.0f;
    }
  }
  static float Dist(CFWorldNode* a, CFWorldNode* b) {
    const float dx = a->transform->position[0] - b->transform->position[0];
    const float dz = a->transform->position[2] - b->transform->position[2];
    return sqrtf(dx * dx + dz * dz);
  }

  /// A patrolling enemy at (x, 0, z) on its own class; set the class before Fix.
  TestEnemy* Enemy(const char* name, float x = 0.0f, float z = 0.0f) {
    TestEnemy* e = AddBare(new ("File", 0, 0x1001) TestEnemy(), name);
    e->entityClass = new ("File", 0, 0x1001) CIECPatrollingEnemy();
    Info(e)->patrolStyle = EPSEENEMY_PATROL_TYPES_NONE;
    Place(e, x, 0.0f, z);
    e->nodeFlags.visible = 1, e->nodeFlags.enabled = 1;
    return e;
  }
  static CECPatrollingEnemy* Info(CPropPatrollingEnemy* e) { return static_cast<CECPatrollingEnemy*>(e->entityClass); }
  void Fix(CPropBase* node) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) node->PostLoadFixup(level, pass);
    node->PostUpdate();  // the first state takes over
  }
  /// A spline of straight segments through the knots (x, z) on the ground.
  CFWorldNodeSpline* Spline(const char* name, std::initializer_list<std::pair<float, float>> knots) {
    CFWorldNodeSpline* spline = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), name);
    TFSplineParams params = {(int)knots.size(), (int)knots.size() - 1};
    spline->InitialiseFromStructure(&params);
    int i = 0;
    for (const auto& k : knots) spline->knots[i].localX = k.first, spline->knots[i].localZ = k.second, ++i;
    return spline;
  }
  /// A bounding or patrol mesh of one rectangle zone from (x0, z0) to (x1, z1) at the origin (its data
  /// in one block, as a loaded mesh has it).
  CNavMeshBase* Mesh(const char* name, float x0, float z0, float x1, float z1) {
    CNavMeshBase* mesh = AddBare(new ("File", 0, 0x1001) CNavMeshBase(), name);
    const size_t zoneAt = 8 * sizeof(float);
    char* block = (char*)bkHeapAlloc((unsigned int)(zoneAt + sizeof(_TFNavMeshZone) + 4 * sizeof(void*)), "File", 0, 0x1001);
    memset(block, 0, zoneAt + sizeof(_TFNavMeshZone) + 4 * sizeof(void*));
    float* v = (float*)block;
    v[0] = x0, v[1] = z0, v[2] = x0, v[3] = z1, v[4] = x1, v[5] = z1, v[6] = x1, v[7] = z0;
    _TFNavMeshZone* zone = reinterpret_cast<_TFNavMeshZone*>(block + zoneAt);
    for (int c = 0; c < 4; ++c) zone->corners[c] = &v[2 * c];
    zone->mesh = mesh;
    zone->costMultiplier = 1.0f;
    mesh->verts = v;
    mesh->noofVerts = 4;
    mesh->zones = zone;
    mesh->noofZones = 1;
    mesh->meshHeight = 1000.0f, mesh->meshDepth = 1000.0f;
    return mesh;
  }
  /// An effect whose starts the call log notes ("start(crc)"), the only entry of its pool.
  gametest::RecordingEffect* PooledEffect(const char* name) {
    gametest::RecordingEffect* effect = Add(new ("File", 0, 0x1001) gametest::RecordingEffect(), name, {0});
    Pool(name);
    effect->SetRunning(false);
    return effect;
  }
  /// A pool of one for the effect node of that name: the node itself.
  void Pool(const char* name) {
    CEffectPoolManager* pools = AddBare(new ("File", 0, 0x1001) CEffectPoolManager(), (std::string(name) + "pool").c_str());
    pools->noofRows = 1;
    pools->rows = new ("File", 0, 0x1001) CFEntityClass*[1];
    CECEffectPoolManagerHeader* row = new ("File", 0, 0x1001) CIECEffectPoolManagerHeader();
    row->effect.nodeCrc = gametest::N(name);
    row->poolSize = 1;
    pools->rows[0] = row;
    pools->PostLoadFixup(level, 0);
  }
  /// The number of calls in the log that begin with the text.
  static int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : g_scriptCallLog.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  /// One frame of the enemy: its update, its post-update, then the move its velocity and next
  /// orientation make.
  static void Step(CPropBase* node) {
    node->Update();
    node->PostUpdate();
    CFTransform* t = node->transform;
    CFTransform* next = node->nextTransform;
    if (next->flags.dirtyTransform) {
      memcpy(t->orientation, next->orientation, sizeof(TBQuaternion));
      next->flags.dirtyTransform = 0;
    }
    const float* v = node->movingTransform->velocityPer60th;
    for (int k = 0; k < 3; ++k) t->position[k] += v[k] * CFSystem::deltaT60ths;
    memcpy(next->position, t->position, sizeof(TBVector));
  }
  /// Frames of the level: the AI manager, then each enemy.
  void Frames(int n, std::initializer_list<CPropBase*> nodes) {
    for (int i = 0; i < n; ++i) {
      level->m_pxAIManager->Update();
      for (CPropBase* node : nodes) Step(node);
    }
  }
  static Util_CState* State(CPropPatrollingEnemy* e) { return e->m_xStateSystem.m_currentState; }
  static std::string StateName(CPropPatrollingEnemy* e) {
    return State(e) ? State(e)->m_name : "none";
  }

  /// The record the node writes.
  static std::vector<char> Record(CFWorldNode* node) {
    std::vector<char> buffer(4096, 0);
    char* cursor = buffer.data();
    g_ppSaveDataPos = &cursor;
    node->UserFunction1(nullptr);
    g_ppSaveDataPos = nullptr;
    buffer.resize((size_t)(cursor - buffer.data()));
    return buffer;
  }
  /// The record read by the node with the record's end set; its reader's result.
  static int ReadRecord(CFWorldNode* node, const std::vector<char>& record) {
    std::vector<char> copy = record;
    copy.resize(record.size() + 4);
    char* cursor = copy.data();
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = copy.data() + record.size();
    const int result = node->UserFunction2(nullptr);
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    return result;
  }

  std::vector<CFWorldNodeSimulationObject*> owners;
};

}  // namespace enemytest

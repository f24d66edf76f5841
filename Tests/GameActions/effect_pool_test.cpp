// The effect manager and its pool nodes: building the pools on the first fix-up pass, starting free
// entries, taking over the farthest at high priority, and the requests that give nothing.
#include <string>
#include <vector>

#include "Effects/CEffectManager.h"
#include "Effects/CEffectPoolManager.h"
#include "qexp_EffectPoolManagerHeader.h"
#include "bDisplay/view.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "script_support.h"

namespace {

using namespace gametest;

// One row as a test writes it, copied into a header entity by Pools. The size counts the template
// itself, so 3 means the template and two copies.
struct PoolRow {
  const char* templ;  // null: a reference that does not resolve
  unsigned int poolSize;
  unsigned char saveInfo;
};

// Tests call Template before Pools, because the fix-up pass looks up the effects that the rows
// name, and Start after both.
class EffectPoolTest : public ScriptTest {
 protected:
  // The view is global, and entries in use are ranked by their distance from it, not from the
  // requested position. With the view at the origin, an entry's x is its distance.
  void SetUp() override {
    ScriptTest::SetUp();
    for (float& v : bViewInfo.position) v = 0.0f;
    bViewInfo.position[3] = 1.0f;
  }
  // The effect starts visible, enabled and unfinished, so a test can see which of these the pool
  // building changes.
  CFWorldNodeEffect* Template(const char* name, int neverEnding = 0) {
    CFWorldNodeEffect* e = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(), name);
    e->nodeFlags.visible = 1, e->nodeFlags.enabled = 1;
    e->SetFlag(FEFFECTFLAG_NEVERENDING, neverEnding);
    e->SetFlag(FEFFECTFLAG_FINISHED, 0);  // a placed effect, started by its world's fix-up
    return e;
  }
  /// A pool node with the rows, run through its first fix-up pass.
  CEffectPoolManager* Pools(std::initializer_list<PoolRow> rowList, const char* name = "pools") {
    CEffectPoolManager* p = AddBare(new ("File", 0, 0x1001) CEffectPoolManager(), name);
    p->noofRows = (int)rowList.size();
    // The array and noofRows must agree before the fix-up runs. An empty list is allowed: it gives
    // a node without pools that still takes a place in the manager.
    p->rows = new ("File", 0, 0x1001) CFEntityClass*[rowList.size()];
    int i = 0;
    for (const PoolRow& r : rowList) {
      CECEffectPoolManagerHeader* h = new ("File", 0, 0x1001) CIECEffectPoolManagerHeader();
      // A null template becomes a name that none of these tests gives to a node, so the reference
      // stays unresolved.
      h->effect.nodeCrc = r.templ ? N(r.templ) : N("nowhere");
      h->poolSize = r.poolSize;
      h->saveInfo = r.saveInfo;
      p->rows[i++] = h;
    }
    // Pass 0 builds the pools and registers the node with the manager, so the rows must be
    // complete by now.
    p->PostLoadFixup(level, 0);
    return p;
  }
  CFWorldNodeEffect* Start(const char* name, const float* at, int high = 0, int nearer = 0) {
    return effects->StartEffectByCRC(N(name), at, nullptr, nullptr, 0, 0, high, nearer);
  }
  /// Running at x, and waiting for a restart, which only a reset clears.
  static void Use(CFWorldNodeEffect* e, float x) {
    // Visible is what marks an entry as in use. The waiting flag is a marker: a takeover clears
    // it, while starting a free entry leaves it set.
    e->nodeFlags.visible = 1;
    Place(e, x, 0, 0);
    e->SetFlag(FEFFECTFLAG_FINISHED, 0);
    e->SetFlag(FEFFECTFLAG_WAITINGTORESTART, 1);
  }
};

TEST_F(EffectPoolTest, PoolsAreBuiltOnTheFirstPass) {
  CFWorldNodeEffect* fx = Template("fxA", 1);
  CEffectPoolManager* p = Pools({{"fxA", 3, 1}});
  ASSERT_EQ(effects->m_nNumPoolManagers, 1);
  const CEffectPool& pool = p->m_axEffectPools[0];
  ASSERT_EQ(pool.m_nNumEffects, 3);
  EXPECT_EQ(pool.m_apxEffects[0], fx);
  // Seeding the hash with the template's CRC continues it, so the first copy is named as if the
  // text were "fxACopy1".
  const unsigned int names[] = {N("fxA"), bkStringLwrCRC("Copy1", N("fxA")), bkStringLwrCRC("Copy2", N("fxA"))};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    CFWorldNodeEffect* e = pool.m_apxEffects[k];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->crc, names[k]);
    // The template went in visible and enabled. Building the pool switches it off too, which
    // leaves it free for the first start.
    EXPECT_FALSE(e->nodeFlags.visible);
    EXPECT_FALSE(e->nodeFlags.enabled);
    EXPECT_TRUE(e->nodeFlags.effectPoolSavedMember) << "a never-ending template with saveInfo";
    EXPECT_FALSE(e->Flag(FEFFECTFLAG_DELETEWHENFINISHED));
    EXPECT_EQ(e->Flag(FEFFECTFLAG_FINISHED) != 0, k != 0) << "copies finished, the template not";
  }
  EXPECT_EQ(Start("fxA", nullptr), fx);
  EXPECT_EQ(Start("fxACopy1", nullptr), nullptr) << "a copy's name names no pool";
  effects->ShutdownAtLevelEnd();
  EXPECT_EQ(Start("fxA", nullptr), nullptr) << "after the level's end";
}

TEST_F(EffectPoolTest, RowsOfEveryShape) {
  // An entry is marked as saved when its row has saveInfo and its template never ends. The rows
  // here lack one of the two or have size 0, so none expects the mark.
  struct Case {
    const char* what;
    PoolRow row;
    int neverEnding;
    int entries;
    bool saved;
    bool startsTemplate;
  } cases[] = {
      {"size 1: the template alone", {"fx", 1, 1}, 0, 1, false, true},
      {"saveInfo 0 on a never-ending template", {"fx", 2, 0}, 1, 2, false, true},
      {"ending template with saveInfo", {"fx", 2, 1}, 0, 2, false, true},
      {"size 0: room for the template, nothing starts", {"fx", 0, 1}, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFWorldNodeEffect* fx = Template("fx", c.neverEnding);
    CEffectPoolManager* p = Pools({c.row});
    EXPECT_EQ(p->m_axEffectPools[0].m_nNumEffects, c.entries);
    // The template is stored at index 0 even when the count is 0. Starting goes by the count, so
    // that pool still gives nothing.
    EXPECT_EQ(p->m_axEffectPools[0].m_apxEffects[0], fx);
    EXPECT_EQ(fx->nodeFlags.effectPoolSavedMember != 0, c.saved);
    EXPECT_EQ(Start("fx", nullptr), c.startsTemplate ? fx : nullptr);
    // The manager must let go of this pool node before the next case registers another pool for
    // the same name.
    effects->ShutdownAtLevelEnd();
    // The pool's nodes leave with the sector; the next case builds its own.
    for (CFWorldNode* n : {(CFWorldNode*)p, (CFWorldNode*)fx}) n->nodeFlags.visible = 1, n->crc = N("old");
    // Entry 0 is the template, already renamed above, so the copies start at 1. Without new names
    // the next case's "fx" would share its name with old nodes.
    for (int k = 1; k < p->m_axEffectPools[0].m_nNumEffects; ++k) p->m_axEffectPools[0].m_apxEffects[k]->crc = N("old");
  }
}

TEST_F(EffectPoolTest, ARowThatCannotBeBuiltIsSkippedAndTheNextStillServes) {
  // The bad row comes first, so a build that gave up at it would leave "fx" without a pool.
  struct Case {
    const char* what;
    PoolRow row;
    const char* logged;
  } cases[] = {
      {"an unresolved template", {nullptr, 3, 1}, "names no effect node"},
      {"more entries than memory could hold", {"bad", 0x80000000u, 1}, "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFWorldNodeEffect* bad = Template("bad");
    CFWorldNodeEffect* fx = Template("fx");
    testing::internal::CaptureStderr();
    CEffectPoolManager* p = Pools({c.row, {"fx", 2, 1}});
    const std::string log = testing::internal::GetCapturedStderr();
    // A skipped row keeps its index with a null array and a count of 0, so the pool for "fx" is
    // number 1, not 0.
    EXPECT_EQ(p->m_axEffectPools[0].m_apxEffects, nullptr);
    EXPECT_EQ(p->m_axEffectPools[0].m_nNumEffects, 0);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(Start("bad", nullptr), nullptr);
    EXPECT_EQ(Start("fx", nullptr), fx);
    effects->ShutdownAtLevelEnd();
    for (CFWorldNode* n : {(CFWorldNode*)p, (CFWorldNode*)fx, (CFWorldNode*)bad}) n->crc = N("old");
    p->m_axEffectPools[1].m_apxEffects[1]->crc = N("old");
  }
}

TEST_F(EffectPoolTest, AFailedCopyEndsThePoolWithTheEntriesMadeSoFar) {
  CFWorldNodeEffect* fx = Template("fx");
  CFWorldSector* home = fx->sector;
  fx->sector = nullptr;  // no sector to make the copies in
  testing::internal::CaptureStderr();
  CEffectPoolManager* p = Pools({{"fx", 3, 1}});
  const std::string log = testing::internal::GetCapturedStderr();
  // The sector is missing only while the pool is built, then put back before anything starts.
  fx->sector = home;
  EXPECT_NE(log.find("could not copy the template of row 0 (1 of 3 made)"), std::string::npos) << log;
  EXPECT_EQ(p->m_axEffectPools[0].m_nNumEffects, 1);
  EXPECT_EQ(Start("fx", nullptr), fx) << "the template still serves";
  EXPECT_EQ(Start("fx", nullptr), nullptr) << "and nothing more";
}

TEST_F(EffectPoolTest, AllInUse) {
  Template("fx");
  CEffectPoolManager* p = Pools({{"fx", 3, 1}});
  CFWorldNodeEffect** e = p->m_axEffectPools[0].m_apxEffects;
  const float at[3] = {4, 0, 0}, atFar[3] = {9, 0, 0};
  struct Case {
    const char* what;
    // For {1, 5, 3} seen from the origin, entry 1 is the farthest. Measured from the request at x
    // 4 it would be entry 0, so this also pins down the reference point.
    float x[3];  // where the three entries are, all in use
    int high, nearer;
    const float* request;
    int taken;  // -1: nothing
  } cases[] = {
      {"without high priority nothing", {1, 5, 3}, 0, 0, at, -1},
      {"high priority takes the farthest", {1, 5, 3}, 1, 0, at, 1},
      {"a tie takes the lower index", {5, 2, 5}, 1, 0, at, 0},
      {"only if nearer: nearer is taken", {1, 5, 3}, 1, 1, at, 1},
      {"only if nearer: as far gives nothing", {1, 9, 3}, 1, 1, atFar, -1},
      {"only if nearer: farther gives nothing", {1, 5, 3}, 1, 1, atFar, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case puts all three entries back in use with the marker set, since the case before may
    // have moved and reset one.
    for (int k = 0; k < 3; ++k) Use(e[k], c.x[k]);
    CFWorldNodeEffect* got = effects->StartEffectByCRC(N("fx"), c.request, nullptr, nullptr, 0, 0, c.high, c.nearer);
    EXPECT_EQ(got, c.taken < 0 ? nullptr : e[c.taken]);
    for (int k = 0; k < 3; ++k) {
      const bool taken = k == c.taken;
      // The entry taken over moves to the request; the others must keep their places, also when
      // nothing is given.
      EXPECT_EQ(e[k]->transform->position[0], taken ? c.request[0] : c.x[k]) << k;
      EXPECT_EQ(e[k]->Flag(FEFFECTFLAG_WAITINGTORESTART), !taken) << k << ": the one taken restarts reset";
    }
  }
  // Hiding the entry is enough to free it. It goes ahead of the farther entry 1 even though high
  // priority is asked for.
  e[2]->nodeFlags.visible = 0;
  EXPECT_EQ(Start("fx", at, 1), e[2]) << "a free entry is taken first, without reset";
  EXPECT_EQ(e[2]->transform->position[0], 4.0f);
  EXPECT_TRUE(e[2]->Flag(FEFFECTFLAG_WAITINGTORESTART));
  EXPECT_TRUE(e[2]->nodeFlags.visible && e[2]->nodeFlags.enabled) << "switched on";
}

TEST_F(EffectPoolTest, PoolNodesInOrder) {
  EXPECT_EQ(Start("fx", nullptr), nullptr) << "before any fix-up";
  CFWorldNodeEffect* fx = Template("fx");
  CFWorldNodeEffect* other = Template("other");
  // Both rows build a pool, but the search within a node stops at the first row whose template
  // matches, here the pool of one.
  CEffectPoolManager* first = Pools({{"fx", 1, 1}, {"fx", 3, 1}}, "first");
  EXPECT_EQ(Start("fx", nullptr), fx);
  fx->nodeFlags.visible = 1;
  EXPECT_EQ(Start("fx", nullptr), nullptr) << "a later row of the same template is never used";
  EXPECT_FALSE(first->m_axEffectPools[1].m_apxEffects[1]->nodeFlags.visible);
  // A second pool node over a copy of the same name serves when the first gives nothing.
  CEffectPoolManager* second = Pools({{"other", 1, 1}}, "second");
  // The rename comes after the build and still counts: the pool answers to the name its template
  // has now, not to the one in its row.
  other->crc = N("fx");
  second->m_axEffectPools[0].m_apxEffects[0] = other;
  EXPECT_EQ(Start("fx", nullptr), other);
  // Five pool nodes at most; the sixth is ignored.
  CEffectPoolManager* more[4];
  // Two nodes are registered already, so the first three of these fill places 2 to 4 and more[3]
  // finds no room.
  for (int i = 0; i < 4; ++i) more[i] = Pools({}, ("more" + std::to_string(i)).c_str());
  EXPECT_EQ(effects->m_nNumPoolManagers, 5);
  EXPECT_EQ(effects->m_apxEffectPoolManagers[4], more[2]);
  // Removal closes the gap in order.
  effects->RemovePoolManager(first);
  // With the first node gone the rest move down one: second goes from 1 to 0 and more[2] from 4 to
  // 3.
  EXPECT_EQ(effects->m_nNumPoolManagers, 4);
  EXPECT_EQ(effects->m_apxEffectPoolManagers[0], second);
  EXPECT_EQ(effects->m_apxEffectPoolManagers[3], more[2]);
  effects->RemovePoolManager(more[3]);
  EXPECT_EQ(effects->m_nNumPoolManagers, 4) << "one never registered";
  EXPECT_EQ(effects->StartEffect(nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 0), nullptr);
}

TEST_F(EffectPoolTest, AStartedEntryFollowsItsParent) {
  CFWorldNodeEffect* fx = Template("fx");
  CFWorldNode* holder = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "holder");
  Pools({{"fx", 1, 1}});
  // StartEffect takes the template node itself instead of a CRC. The parent given with the request
  // becomes the entry's parent, and no position is needed.
  EXPECT_EQ(effects->StartEffect(fx, nullptr, nullptr, holder, 0, 0, 0, 0), fx);
  EXPECT_EQ(fx->parent, holder);
}

}  // namespace

// The platform tests' fixture: the prop fixture's level with a platform manager, platforms of each kind
// made in code on their own entity classes with bodies that take part in a simulation record of the
// test's own (so that a contact and its normal are whatever a test sets), riders, and a frame step
// that moves a node by its moving transform's velocity as the simulation would.
#pragma once
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CPlatformManager.h"
#include "LevelObjects/CPropPlatform.h"
#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeSpline.h"

namespace platformtest {

class PlatformTest : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CFSystem::deltaT60ths = 1.0f;
    manager = new ("File", 0, 0x1001) CPlatformManager();
    g_globalData.m_pxPlatformManager = manager;
    g_globalData.m_fGravity = -0.685f;
    memset(contacts, 0, sizeof contacts);
    sim.contact = contacts;
  }
  void TearDown() override {
    for (CFWorldNodeSimulationObject* walker : walkers) walker->character = nullptr;  // the test's own
    for (CFWorldNodeSimulationObject* o : owners) o->body = nullptr, o->simObjectType = EFSIMOBJECT_NONE;
    g_globalData.m_pxPlatformManager = nullptr;
    PropTest::TearDown();
    delete manager;
  }

  /// A platform of kind T on a class of kind EC at (x, y, z), shown and enabled, with a body in the
  /// test's simulation; fix it up with FixUp once its class is set.
  template <class T, class EC = CECPlatform>
  T* Platform(const char* name, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    T* p = AddBare(new ("File", 0, 0x1001) T(), name);
    EC* c = new ("File", 0, 0x1001) EC();
    c->InitEntityClass();  // the factory's defaults, on a class the test may change
    p->entityClass = c;
    Place(p, x, y, z);
    _TBBody& b = NewBody(x, y, z);
    b.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(p);
    p->simObjectType = EFSIMOBJECT_BODY;
    p->body = &b;
    p->nodeFlags.visible = 1, p->nodeFlags.enabled = 1;
    owners.push_back(p);
    return p;
  }
  template <class EC>
  static EC* Class(CFWorldNode* node) {
    return static_cast<EC*>(node->entityClass);
  }
  void FixUp(CFWorldNode* node) {
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) node->PostLoadFixup(level, pass);
  }
  /// A free body at (x, y, z), last at the same place.
  _TBBody& NewBody(float x, float y, float z) {
    EXPECT_LT(noofBodies, kMaxBodies);
    _TBBody& b = bodies[noofBodies < kMaxBodies - 1 ? noofBodies++ : kMaxBodies - 1];
    memset(&b, 0, sizeof b);
    b.simulation = &sim;
    const float p[4] = {x, y, z, 1.0f};
    memcpy(b.position, p, sizeof p);
    memcpy(b.lastPosition, p, sizeof p);
    return b;
  }
  /// The rider and the platform touch, with the vertical part of the normal (from the second body of
  /// the record to the first) as given; riderFirst puts the rider first in the record.
  void Touch(CPropPlatform* platform, _TBBody& rider, float normalY, bool riderFirst = true) {
    // A contact the pair already has keeps its slot; a new one takes the next, round the ring.
    int slot = -1;
    for (const _TBBodyContactInfo& e : platform->body->contact)
      if (e.body2 == &rider) slot = e.index;
    if (slot < 0) slot = nextSlot++ % 16;
    _TBSimulationContact& c = contacts[slot];
    c.body1 = riderFirst ? &rider : platform->body;
    c.body2 = riderFirst ? platform->body : &rider;
    c.collision.normal[1] = normalY;
    c.collision.normal[3] = 1.0f;
    for (_TBBodyContactInfo& e : platform->body->contact)
      if (!e.body2 || e.body2 == &rider) {
        e.body2 = &rider, e.index = slot;
        break;
      }
  }
  /// The rider leaves every platform.
  void Leave(_TBBody& rider) {
    for (int i = 0; i < noofBodies; ++i)
      for (_TBBodyContactInfo& e : bodies[i].contact)
        if (e.body2 == &rider) e.body2 = nullptr, e.index = 0;
  }
  /// A character node whose ground-contact body is ground (null for none); the returned body is its own.
  _TBBody& Walker(const char* name, _TBBody* ground) {
    CPropGameObject* w = Prop<CPropGameObject>(name);
    characters.emplace_back();
    TFCharacterProperties& props = characters.back();
    memset(&props, 0, sizeof props);
    props.groundContactBody = ground;
    w->character = &props;
    walkers.push_back(w);
    _TBBody& b = NewBody(0.0f, 0.0f, 0.0f);
    b.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(w);
    return b;
  }

  /// A spline of straight segments through knots at the heights given, above the origin.
  CFWorldNodeSpline* Spline(const char* name, std::initializer_list<float> heights) {
    CFWorldNodeSpline* spline = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), name);
    TFSplineParams params = {(int)heights.size(), (int)heights.size() - 1};
    spline->InitialiseFromStructure(&params);
    int i = 0;
    for (float h : heights) spline->knots[i++].localY = h;
    for (int s = 0; s < params.noofSegments; ++s) {
      TFSplineSegment& seg = spline->segments[s];
      seg.entryKnot = &spline->knots[s];
      seg.exitKnot = &spline->knots[s + 1];
      seg.yDelta = seg.exitKnot->localY - seg.entryKnot->localY;
      seg.length = seg.yDelta < 0 ? -seg.yDelta : seg.yDelta;
      seg.speed = 1.0f;
    }
    return spline;
  }

  /// One frame of the node: its update, then its placement or its velocity applied, as the
  /// simulation would, into both transforms.
  static void Step(CFWorldNode* node) {
    node->Update();
    Move(node);
  }
  static void Move(CFWorldNode* node) {
    CFTransform* t = node->transform;
    CFTransform* next = node->nextTransform;
    if (next->flags.dirtyTransform) {
      memcpy(t->position, next->position, sizeof(TBVector));
      memcpy(t->orientation, next->orientation, sizeof(TBQuaternion));
      next->flags.dirtyTransform = 0;
      return;
    }
    const float* v = node->movingTransform->velocityPer60th;
    for (int k = 0; k < 3; ++k) t->position[k] += v[k] * CFSystem::deltaT60ths;
    memcpy(next->position, t->position, sizeof(TBVector));
  }
  static float Y(CFWorldNode* node) { return node->transform->position[1]; }
  static const float* Velocity(CFWorldNode* node) { return node->movingTransform->velocityPer60th; }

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
    copy.resize(record.size() + 4);  // readable room past the end that the reader must not take
    char* cursor = copy.data();
    g_ppSaveDataPos = &cursor;
    g_pSaveDataRecordEnd = copy.data() + record.size();
    const int result = node->UserFunction2(nullptr);
    g_pSaveDataRecordEnd = nullptr;
    g_ppSaveDataPos = nullptr;
    return result;
  }

  CPlatformManager* manager = nullptr;
  _TBSimulation sim{};
  _TBSimulationContact contacts[16];
  int nextSlot = 0;
  static constexpr int kMaxBodies = 24;
  _TBBody bodies[kMaxBodies];
  int noofBodies = 0;
  std::deque<TFCharacterProperties> characters;
  std::vector<CFWorldNodeSimulationObject*> walkers;
  std::vector<CFWorldNodeSimulationObject*> owners;  // nodes on the test's bodies
};

}  // namespace platformtest

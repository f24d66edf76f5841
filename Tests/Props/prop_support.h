// A current level for the prop tests (the game's script fixture), props with a prop-base or
// game-object class made in code, and actors whose instance is a record the test fills in.
#pragma once
#include <string.h>

#include "../GameActions/script_support.h"
#include "Props/CFadePropMesh.h"
#include "Props/CPropGameObject.h"
#include "bActor/actorInstance.h"
#include "bDisplay/view.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFRenderParms.h"
#include "feCore/CFSystem.h"

namespace proptest {

/// A plain actor whose instance (when given) is the test's record, never advanced by the update.
class StillActor : public CFActorResource {
 public:
  StillActor() : CFActorResource(0, "still", 0, 0) {}
  ~StillActor() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  /// The actor "loads": an instance with the box.
  void Arrive(const float* min, const float* max) {
    memset(&instance, 0, sizeof instance);
    for (int a = 0; a < 3; ++a) instance.boundsMin[a] = min[a], instance.boundsMax[a] = max[a];
    actorInstance = &instance;
  }
  _TBActorInstance instance;
};

/// An animating actor with a queue of `length` deferred requests, whose instance (when given) is the
/// test's record with its own animation queue.
class StillAnimActor : public CFAnimatingActorResource {
 public:
  explicit StillAnimActor(int length)
      : CFAnimatingActorResource(0, "anim", length, (int)FACTORFLAG_ALLOWDEFERREDANIMATION) {}
  ~StillAnimActor() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  /// An instance whose queue has `slots` entries, all idle.
  void Arrive(int slots) {
    memset(&instance, 0, sizeof instance);
    memset(queue, 0, sizeof queue);
    instance.animQueue = queue;
    instance.queueSize = (u8)slots;
    actorInstance = &instance;
  }
  _TBActorInstance instance;
  _TBQueuedAnim queue[8];
};

class PropTest : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    savedSeconds = CFSystem::deltaTSeconds;
    CFSystem::deltaTSeconds = 0.02f;
    savedView = bViewInfo;
    bViewInfo.position[0] = bViewInfo.position[1] = bViewInfo.position[2] = 0.0f;
    bViewInfo.position[3] = 1.0f;
    bViewInfo.xFovSin = 1.0f;
  }
  void TearDown() override {
    bViewInfo = savedView;
    CFSystem::deltaTSeconds = savedSeconds;
    ScriptTest::TearDown();
  }
  /// A prop of class T named name, with a prop-base class (a game-object class for game objects).
  template <class T>
  T* Prop(const char* name) {
    T* prop = AddBare(new ("File", 0, 0x1001) T(), name);
    if constexpr (std::is_base_of_v<CPropGameObject, T>)
      prop->entityClass = new ("File", 0, 0x1001) CIECGameObject();
    else
      prop->entityClass = new ("File", 0, 0x1001) CIECPropBase();
    return prop;
  }
  static CECPropBase* Info(CPropBase* prop) { return prop->PropInfo(); }
  /// Runs the prop's update for the given seconds in frames of deltaTSeconds.
  static void Run(CFWorldNode* node, float seconds) {
    const int frames = (int)(seconds / CFSystem::deltaTSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) node->Update();
  }
  float savedSeconds = 0.0f;
  _TBViewInfo savedView;
};

}  // namespace proptest

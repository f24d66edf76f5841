// Scenes run through the real step: falling, landing, resting and stacking.
#include <vector>

#include "sceneFixture.h"

namespace {

TEST_F(SceneTest, BoxComesToRestOnTheGround) {
  World();
  bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 120);
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  Plane();
  _TBBody* box = Block(0, 1.0f, 0);
  for (int i = 0; i < 300; i++) {
    bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    if (i % 10 == 0) printf("%d y %f vy %f contacts %d\n", i, box->position[1], box->velocity[1], sim_->contacts);
  }
}

}  // namespace

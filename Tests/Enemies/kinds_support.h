// The enemy kinds' tests: an enemy of any kind made in code on its own class, whose animation
// requests are noted (every animation has ended by the next update, as an actor without an instance
// reports), and the frame helpers of the enemy fixture.
#pragma once
#include "bMaths/quat.h"
#include "enemy_support.h"

namespace enemytest {

/// An enemy of kind T that notes every animation it is asked to play.
template <class T>
class Noting : public T {
 public:
  int PlayAnimOfType(unsigned int crc, EFAnimLoopStyle loop, EFAnimIgnore, unsigned int, int, float, float,
                     float) override {
    anims.push_back(crc);
    loops.push_back(loop);
    return 1;
  }
  unsigned int LastAnim() const { return anims.empty() ? 0u : anims.back(); }
  std::vector<unsigned int> anims;
  std::vector<EFAnimLoopStyle> loops;
};

class KindsTest : public EnemyTest {
 protected:
  /// An enemy of kind T with class C at (x, 0, z), enabled and shown; the class is set before Fix.
  template <class T, class C>
  Noting<T>* Kind(const char* name, float x = 0.0f, float z = 0.0f) {
    Noting<T>* e = AddBare(new ("File", 0, 0x1001) Noting<T>(), name);
    e->entityClass = new ("File", 0, 0x1001) C();
    Place(e, x, 0.0f, z);
    e->nodeFlags.visible = 1, e->nodeFlags.enabled = 1;
    return e;
  }
  /// Faces the node along the direction (x, z).
  static void Face(CFWorldNode* node, float x, float z) {
    const float d[4] = {x, 0.0f, z, 1.0f};
    bmVanillaDirectionToQuat(node->transform->orientation, d, 0.0f);
    memcpy(node->nextTransform->orientation, node->transform->orientation, sizeof(TBQuaternion));
  }
  static std::string StateOf(CPropPlatformEnemy* e) {
    Util_CState* s = e->m_xStateSystem.m_currentState;
    return s ? s->m_name : "none";
  }
  /// Frames of the enemies until the time has passed (deltaTSeconds each).
  void For(float seconds, std::initializer_list<CPropBase*> nodes) {
    const int frames = (int)(seconds / CFSystem::deltaTSeconds + 0.5f);
    Frames(frames, nodes);
  }
  static unsigned int C(const char* name) { return bkStringCRC(name, 0); }
  int PlayerHits(int type) const {
    const std::string prefix = "CPropMainCharacter::Hit(" + Hex(gametest::N("player")) + ", " + std::to_string(type) + ",";
    return Count(prefix);
  }
  static std::string Hex(unsigned int v) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
  }
};

}  // namespace enemytest

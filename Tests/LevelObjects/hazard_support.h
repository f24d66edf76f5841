// The hazard and door tests' fixture: the platform fixture's level (bodies in the test's simulation,
// splines of straight segments, frame steps and snapshot records) with props whose animations the
// test plays out by hand: a prop of kind T started on an animation keeps it playing until the test
// finishes it, and a loop plays until another animation replaces it.
#pragma once
#include <string.h>

#include <string>
#include <vector>

#include "../Platforms/platform_support.h"
#include "Game/CGameMode_World.h"
#include "Game/CSFXManager.h"
#include "feCore/CFAnimActorResource.h"
#include "feCore/CFSoundContext.h"

namespace hazardtest {

using gametest::N;

/// An animating actor whose playing animation is what its prop last started: a single animation until
/// Finish, then the loop queued after it.
class ScriptedAnims : public CFAnimatingActorResource {
 public:
  ScriptedAnims() : CFAnimatingActorResource(0, "scripted", 1, 0) {
    actorFlags.isAnimActor = 1;
    memset(&instance, 0, sizeof instance);
    actorInstance = &instance;
  }
  ~ScriptedAnims() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  int IsAnimPlaying(unsigned int animCRC) override { return animCRC && Playing() == animCRC; }
  int IsAnimPlaying() override { return Playing() != 0; }
  unsigned int Playing() const { return once ? once : loop; }
  /// The single animation ends.
  void Finish() { once = 0; }
  unsigned int once = 0, loop = 0;
  int refuse = 0;  // while set, nothing starts
  _TBActorInstance instance;
};

/// A prop of kind T whose animations play on a ScriptedAnims; every start is noted.
template <class T>
class Scripted : public T {
 public:
  int PlayAnimOfType(unsigned int crc, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore, unsigned int flags, int, float,
                     float, float) override {
    ScriptedAnims* anims = this->actorResource ? static_cast<ScriptedAnims*>(this->actorResource) : nullptr;
    if (!anims || anims->refuse) return 0;
    started.push_back(crc);
    if (ignore == EFANIMIGNORE_TYPE && anims->Playing() == crc) return 1;
    (void)flags;
    if (loopStyle == EFANIMLOOPSTYLE_NONE)
      anims->once = crc;
    else
      anims->loop = crc, anims->once = anims->once == crc ? 0 : anims->once;
    return 1;
  }
  ScriptedAnims* Anims() const { return static_cast<ScriptedAnims*>(this->actorResource); }
  std::vector<unsigned int> started;
};

/// While it lives, the level has a sound manager whose positional sounds are asked of this context,
/// which notes each one asked for and makes none (so nothing plays and nothing is tracked).
class PositionalSoundRequests : public CFSoundContext {
 public:
  explicit PositionalSoundRequests(CGameMode_World* level)
      : CFSoundContext("CFSoundContext"), m_level(level), m_savedContext(level->soundContext),
        m_savedManager(level->m_pxSFXManager) {
    level->soundContext = this;
    level->m_pxSFXManager = m_manager = new ("File", 0, 0x1001) CSFXManager(level);
  }
  ~PositionalSoundRequests() override {
    m_level->m_pxSFXManager = m_savedManager;
    delete m_manager;
    m_level->soundContext = m_savedContext;
  }
  CFSoundResource* CreateSoundPositional(unsigned int, unsigned int soundCRC, unsigned int, CFTransform*, int,
                                         unsigned int) override {
    requests.push_back(soundCRC);
    return nullptr;
  }
  int Count(unsigned int soundCRC) const {
    int n = 0;
    for (unsigned int r : requests) n += r == soundCRC;
    return n;
  }
  std::vector<unsigned int> requests;

 private:
  CGameMode_World* m_level;
  CFSoundContext* m_savedContext;
  CSFXManager* m_savedManager;
  CSFXManager* m_manager;
};

class HazardTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    player->m_fHealth = 5.0f;
    Place(player, 0.0f, 0.0f, 0.0f);
  }
  /// A node of kind T on class EC, visible and enabled with a body; with anims it plays on a
  /// ScriptedAnims. Not yet fixed up.
  template <class T, class EC>
  T* Make(const char* name, bool anims = false) {
    T* node = Platform<T, EC>(name);
    if (anims) node->actorResource = new ("File", 0, 0x1001) ScriptedAnims();
    return node;
  }
  static unsigned int HitFlag(int hitType) { return 1u << (31 - hitType); }
};

}  // namespace hazardtest

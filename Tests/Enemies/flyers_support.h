// The flying enemies' fixture: a flying level whose active camera is a spline camera over the
// fixture's straight travel spline (along z from (4, 9, 6.5), 100 long), a sound-effect manager, and
// one pooled projectile per type the flyers fire, so that each shot can be counted.
#pragma once
#include "Cameras/CCameraManager.h"
#include "Cameras/CSplineCamera.h"
#include "Enemies/CPropFlyingHoverEnemy.h"
#include "Enemies/CPropFlyingSplineEnemy.h"
#include "Game/CSFXManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "LevelObjects/CSplineManager.h"
#include "kinds_support.h"
#include "qexp_FlyingHoverEnemy.h"
#include "qexp_FlyingSplineEnemy.h"
#include "qexp_Projectile.h"

namespace enemytest {

class FlyersTest : public KindsTest {
 protected:
  using Hover = Noting<CPropFlyingHoverEnemy>;
  using Flyer = Noting<CPropFlyingSplineEnemy>;

  void SetUp() override {
    KindsTest::SetUp();
    level->m_eGameType = EPSEGAMETYPE_FLYING;
    camera = AddBare(new ("File", 0, 0x1001) CSplineCamera(), "splinecam");
    camera->m_pxSplineManager = travel;
    level->m_pxCameraManager->m_pxActiveCamera = camera;
    travel->m_fTValue = 0.0f;
    travel->m_fSpeed = 10.0f;
    level->m_pxSFXManager = sounds = new ("File", 0, 0x1001) CSFXManager(level);
    CProjectileManager* projectiles = level->m_pxProjectileManager;
    const int types[2] = {EPSEPROJECTILE_TYPE_JELLYFISH_PROJECTILE, EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1};
    for (int slot = 0; slot < 2; ++slot) {
      shots[slot] = AddBare(new ("File", 0, 0x1001) CPropProjectile(), ("shot" + std::to_string(slot)).c_str());
      CIECProjectile* c = new ("File", 0, 0x1001) CIECProjectile();
      c->projectilePSD.type = (EPSEProjectileType)types[slot];
      shots[slot]->entityClass = c;
      projectiles->m_apxProjectilePalette[slot] = shots[slot];
      projectiles->m_anMaxProjectilesOfType[slot] = 1;
      projectiles->m_axFreeProjectiles[slot].AddEntry(shots[slot], 1);
    }
    projectiles->m_nProjectilesTypes = 2;
  }
  void TearDown() override {
    level->m_pxProjectileManager->DestroyAllProjectiles();
    level->m_pxProjectileManager->m_nProjectilesTypes = 0;
    level->m_pxCameraManager->m_pxActiveCamera = nullptr;
    level->m_pxSFXManager = nullptr;
    delete sounds;
    KindsTest::TearDown();
  }

  /// A hover enemy at (x, y, z) with its class set by the caller's lambda, fixed up.
  template <class F>
  Hover* MakeHover(const char* name, float x, float y, float z, F&& set) {
    Hover* h = Kind<CPropFlyingHoverEnemy, CIECFlyingHoverEnemy>(name);
    Place(h, x, y, z);
    set(*static_cast<CECFlyingHoverEnemy*>(h->entityClass));
    Fix(h);
    return h;
  }
  Hover* MakeHover(const char* name, float x = 4.0f, float y = 9.0f, float z = 50.0f) {
    return MakeHover(name, x, y, z, [](CECFlyingHoverEnemy&) {});
  }
  /// A spline enemy on its own straight spline along x from (0, 100, 0), 1000 long.
  template <class F>
  Flyer* MakeFlyer(const char* name, F&& set) {
    const std::string path = std::string(name) + "path";
    CFWorldNodeSpline* spline = AddBare(new ("File", 0, 0x1001) CFWorldNodeSpline(), path.c_str());
    gametest::StraightSpline(spline, {{0.0f, 100.0f, 0.0f}, {1000.0f, 100.0f, 0.0f}});
    Flyer* f = Kind<CPropFlyingSplineEnemy, CIECFlyingSplineEnemy>(name);
    CECFlyingSplineEnemy* info = static_cast<CECFlyingSplineEnemy*>(f->entityClass);
    info->trackSpline.nodeCrc = gametest::N(path.c_str());
    info->trackSpline.nodePtr = spline;
    set(*info);
    Fix(f);
    return f;
  }
  Flyer* MakeFlyer(const char* name) {
    return MakeFlyer(name, [](CECFlyingSplineEnemy&) {});
  }
  /// The script action on the node of that name.
  void Trigger(const char* name) { RunAction(qftools::WsActionEntry("TriggerFlyingEnemy").Set("enemy", {gametest::Nd(name)})); }

  static std::string StateOf(CPropFlyingEnemy* e) {
    Util_CState* s = e->m_xStateSystem.m_currentState;
    return s ? s->m_name : "none";
  }
  /// Shots in flight after a frame of the enemies, counted and cleared.
  int ShotsOver(int frames, std::initializer_list<CPropBase*> nodes) {
    int n = 0;
    CProjectileManager* projectiles = level->m_pxProjectileManager;
    for (int i = 0; i < frames; ++i) {
      Frames(1, nodes);
      for (int slot = 0; slot < 2; ++slot) n += projectiles->m_axActiveProjectiles[slot].GetNumEntries();
      projectiles->DestroyAllProjectiles();
    }
    return n;
  }

  CSplineCamera* camera = nullptr;
  CSFXManager* sounds = nullptr;
  CPropProjectile* shots[2] = {};
};

}  // namespace enemytest

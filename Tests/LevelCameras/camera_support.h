// A level with camera nodes of the game's kinds made in code: each carries its camera and an entity
// class whose settings the test sets.
#pragma once
#include "../GameActions/script_support.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "qexp_Camera2_5D.h"
#include "qexp_CameraBase.h"
#include "qexp_ChaseCamera.h"
#include "qexp_CutsceneCamera.h"
#include "qexp_LANCamera.h"
#include "qexp_RailCamera.h"
#include "qexp_RefPointCutsceneActor.h"
#include "qexp_SplineCamera.h"

namespace cameratest {

using qftools::WsActionEntry;
inline WsActionEntry E(const char* action) { return WsActionEntry(action); }

class CameraTest : public gametest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    cameras = level->m_pxCameraManager;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
  }
  /// A camera node of class T named name, with a camera and settings (a camera base's by default).
  template <class T = CCameraBaseNode, class S = CECCameraBase>
  T* Camera(const char* name, S** settings = nullptr) {
    T* node = AddBare(new ("File", 0, 0x1001) T(), name);
    node->InitialiseFromStructure(nullptr);
    S* s = new ("File", 0, 0x1001) S();
    s->InitEntityClass();  // the class's defaults, as a placed node's class has them
    node->entityClass = s;
    node->m_pxEntityInfo = s;
    if (settings) *settings = s;
    return node;
  }
  /// The level's update mask.
  unsigned int Holds() const { return level->m_uUpdateFlags.allFlags; }
  CCameraManager* cameras = nullptr;
};

}  // namespace cameratest

// A level with camera nodes of the game's kinds made in code: each carries its camera and an entity
// class whose settings the test sets.
#pragma once
#include "../GameActions/script_support.h"
#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "EntityClasses/CameraClassStandIns.h"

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

// STAND-IN until the gameplay entity classes are generated: the entity class every in-level
// mini-game's class derives ("Ref Point Mini Game", class 336): its camera and its three cutscenes.
// Replaced by the generated descriptor.
#pragma once
#include <initializer_list>

#include "bKernel/heap.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_REF_POINT_MINI_GAME 336

struct _TFERefPointMiniGamePSD {
  unsigned char hasCamera;
  TFWorldNodeRef camera;
  unsigned char cutToCamera;
  unsigned char cutFromCamera;
  unsigned char restoreCamera;
  TFWorldNodeRef startCutscene;
  TFWorldNodeRef successCutscene;
  TFWorldNodeRef failedCutscene;
};

class CECRefPointMiniGame : public CFEntityClass, public _TFERefPointMiniGamePSD {
 public:
  CECRefPointMiniGame() {
    classEnum = GAME_ENTITYCLASS_REF_POINT_MINI_GAME;
    CECRefPointMiniGame::InitEntityClass();
  }
  int HasParentClass(EFEntityClassId) const override { return 0; }
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CECRefPointMiniGame(); }
  void InitEntityClass() override {
    static_cast<_TFERefPointMiniGamePSD&>(*this) = _TFERefPointMiniGamePSD{};
    restoreCamera = 1;
  }
  void CopyEntityClass(CFEntityClass* src) override {
    const CECRefPointMiniGame* s = dynamic_cast<const CECRefPointMiniGame*>(src);
    if (s && s != this) static_cast<_TFERefPointMiniGamePSD&>(*this) = *s;
  }
  /// Resolves the camera's and the cutscenes' references (pass 0, with a world).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    if (passNumber != 0 || !world) return;
    for (TFWorldNodeRef* ref : {&camera, &startCutscene, &successCutscene, &failedCutscene}) fFixupNodeRef(world, *ref);
  }
};

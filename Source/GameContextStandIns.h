// STAND-INS until the game's controller and camera context land: empty classes built by the engine
// under its own class names.
#pragma once
#include "feCore/CFCameraContext.h"
#include "feCore/CFController.h"

class CQFController : public CFController {
 public:
  CQFController() {}
  ~CQFController() override {}
};

class CQFCameraContext : public CFCameraContext {
 public:
  CQFCameraContext() : CFCameraContext("CFCameraContext") {}
  ~CQFCameraContext() override {}
};

CFFactoryClass* ClassFactory_CQFController();
CFFactoryClass* ClassFactory_CQFCameraContext();

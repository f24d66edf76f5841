// A debug mode for looking through the loaded resources: it holds a controller of its own and
// neither reads input nor draws. Nothing in the engine creates it.
#pragma once
#include "feCore/CFMode.h"

class CFMode_ResourceViewer : public CFMode {
 public:
  CFMode_ResourceViewer();
  void Input(int deviceStatus) override;
  void Render() override;
  /// The mode's entry in the debug menu: none.
  void AddModeGuiMenu();

  CFController* controller;  // one of the ring (CreateController), or NULL
};

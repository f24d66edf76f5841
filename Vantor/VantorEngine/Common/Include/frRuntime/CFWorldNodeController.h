// The controller node: builds an input controller with named channels and bindings from its record,
// for the scripts and the game to read.
#pragma once
#include "frRuntime/CFWorldNode.h"

class CFController;
class CFMode;

/// This console's input IDs: a binding naming any other is dropped.
#define FCONTROLLERNODE_FIRST_INPUT 223  // BIINPUT_GAMECUBE_LEFT
#define FCONTROLLERNODE_LAST_INPUT 248   // BIINPUT_GAMECUBE_REVZ2

class CFWorldNodeController : public CFWorldNode {
 public:
  CFWorldNodeController() : CFWorldNode(EFWORLDNODETYPE_CONTROLLER, EFWORLDNODESUBTYPE_FIRST) {}
  /// Releases the controller through the mode that made it.
  ~CFWorldNodeController() override;
  void ParseNode(CFMode_World* world) override;

  CFController* controller = nullptr;  // owned; null until the record is read
  CFMode* controllerMode = nullptr;    // the mode whose ring holds the controller
};

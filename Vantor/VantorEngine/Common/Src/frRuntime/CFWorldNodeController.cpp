// The controller node's record and its controller.
#include "frRuntime/CFWorldNodeController.h"

#include "feCore/CFController.h"
#include "bKernel/debug.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/FExpression.h"

CFWorldNodeController::~CFWorldNodeController() {
  // The mode stack's current mode need not be the one that made the controller (a world is freed
  // while another mode is current, or at shutdown): only the maker's ring holds it.
  if (controller && controllerMode) controllerMode->ReleaseController(controller);
  controller = nullptr;
}

namespace {
bool BindingAccepted(int posID, int negID, int flag) {
  if (flag != 0 || (posID == 0 && negID == 0)) return false;
  const auto inRange = [](int id) {
    return id == 0 || (id >= FCONTROLLERNODE_FIRST_INPUT && id <= FCONTROLLERNODE_LAST_INPUT);
  };
  return inRange(posID) && inRange(negID);
}
/// Seconds to whole milliseconds, truncated toward zero; beyond the integer range clamped.
int Milliseconds(float seconds) {
  const double ms = (double)seconds * 1000.0;
  if (!(ms > -2147483648.0)) return ms != ms ? 0 : -2147483647 - 1;
  if (ms >= 2147483647.0) return 2147483647;
  return (int)ms;
}
}  // namespace

void CFWorldNodeController::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  const int pad = world->fGetNextInt();
  const int nInputs = world->fGetNextInt();
  // Every channel record takes at least six tokens.
  const long remaining = (long)(world->vwtEnd - world->vwtPos);
  if (nInputs < 0 || nInputs > remaining) {
    bkPrintf("CFWorldNodeController::ParseNode: *** ERROR channel count %d with %ld bytes left (line %d)\n", nInputs,
             remaining, world->vwtLine);
    world->parseStatus = EFPARSESTATUS_FAILED;
    return;
  }
  // The world being loaded makes the controller: it frees its nodes before its own ring of
  // controllers goes, so the node can always hand the controller back to it.
  CFMode* mode = world;
  if (controller && controllerMode) controllerMode->ReleaseController(controller);
  controller = mode->CreateController();
  controllerMode = controller ? mode : nullptr;
  if (controller) controller->CreateControllerMap(pad, nInputs, nullptr, nullptr);
  for (int i = 0; i < nInputs; ++i) {
    if (fNoTokensLeft(world)) {
      bkPrintf("CFWorldNodeController::ParseNode: *** ERROR the record is cut in channel %d (line %d)\n", i,
               world->vwtLine);
      world->parseStatus = EFPARSESTATUS_FAILED;
      return;
    }
    char name[64];
    world->fGetNextToken(name, sizeof name);
    const int repeat = world->fGetNextInt();
    const int initRepeatDelay = Milliseconds(world->fGetNextFloat());
    const int repeatDelay = Milliseconds(world->fGetNextFloat());
    const int maxValue = world->fGetNextInt();
    const int bindings = world->fGetNextInt();
    const long left = (long)(world->vwtEnd - world->vwtPos);
    if (bindings < 0 || bindings > left) {
      bkPrintf("CFWorldNodeController::ParseNode: *** ERROR binding count %d with %ld bytes left (line %d)\n",
               bindings, left, world->vwtLine);
      world->parseStatus = EFPARSESTATUS_FAILED;
      return;
    }
    const int channel =
        controller ? controller->CreateChannel(name, "", 0, maxValue, repeat ? initRepeatDelay : 0, repeat ? repeatDelay : 0)
                   : -1;
    for (int b = 0; b < bindings; ++b) {
      const int posID = world->fGetNextInt();
      const int negID = world->fGetNextInt();
      const int gain = world->fGetNextInt();
      const int flag = world->fGetNextInt();
      if (channel >= 0 && BindingAccepted(posID, negID, flag)) controller->BindInput(channel, posID, negID, gain);
    }
  }
  const EFInputStickID sticks[2] = {EFINPUTSTICK_LEFT, EFINPUTSTICK_RIGHT};
  for (EFInputStickID stick : sticks) {
    if (fNoTokensLeft(world)) {
      bkPrintf("CFWorldNodeController::ParseNode: *** ERROR the record is cut in the sticks (line %d)\n", world->vwtLine);
      world->parseStatus = EFPARSESTATUS_FAILED;
      return;
    }
    const int x = world->fGetNextInt();
    const int y = world->fGetNextInt();
    const float s = world->fGetNextFloat();
    if (controller && (x != 0 || y != 0)) controller->SetInputStick(stick, x, y, 1.0f - s);
  }
}

// STAND-IN for the world mode's room change, until the world's current sector and room are built:
// the room becomes current and the old room's exit and the new room's enter actions run. Replaced by
// the world update's SetCurrentRoom.
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/FunctionActionStandIns.h"

void CFMode_World::SetCurrentRoom(CFWorldNodeRoom* room) {
  if (room == currentRoom) return;
  if (currentRoom && currentRoom->exitActions) frExecCompleteActionList(currentRoom->exitActions);
  currentRoom = room;
  if (room && room->enterActions) frExecCompleteActionList(room->enterActions);
}

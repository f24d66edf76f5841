// STAND-INS until the world runtime's action lists, its token reader and the prop node land: the least
// that animated actors need to turn an animation event's text into an action list, run it, and tell
// a prop that its actor changed. Names and signatures are the runtime's; the runtime's own headers
// replace this file.
#pragma once
#include "frRuntime/frRuntimeStandIns.h"

class CFMode_World;

/// The world-script token reader, text form only: reads whitespace-separated integers from vwtPos,
/// never past vwtEnd (the end of the text it was given).
class CFWorldFileParser {
 public:
  CFWorldFileParser() : vwtPos(nullptr), vwtEnd(nullptr), vwtLine(0), binaryFile(0), vwtVersion(0), parserWorldPtr(nullptr) {}
  /// The next integer; 0 (and *ok false when given) when the text has ended or holds no number.
  int fGetNextInt(bool* ok = nullptr);
  /// An action list of count entries (the stand-in's record is one integer per entry, the action's
  /// identifier); NULL when the text ends early.
  CFActionListEntry* fParseActionList(int count);

  const char* vwtPos;
  const char* vwtEnd;
  int vwtLine;
  int binaryFile;
  int vwtVersion;
  CFMode_World* parserWorldPtr;
};

/// Fixes up the list's entries for the world (the stand-in has nothing to fix up).
void fPostLoadFixupActionList(CFActionListEntry* actionList, CFMode_World* worldPtr);
/// Runs every entry of the list to completion: the stand-in calls fStandInActionRun for each entry.
void frExecCompleteActionList(CFActionListEntry* actionList);
/// The node on whose behalf a list runs.
extern CFWorldNode* fCurrentActionNode;
/// The stand-in's action: called with each entry that runs (tests set it).
extern void (*fStandInActionRun)(CFActionListEntry* entry);
/// The identifier each stand-in entry was read with (in repeatCount, as the stand-in keeps no block).
inline int fStandInActionId(const CFActionListEntry* entry) { return entry->repeatCount; }

/// The prop's actorChanged flag: set on the owning node when it is a prop (the stand-in counts calls).
void fSetPropActorChanged(CFWorldNode* ownerNode);
extern int fStandInPropActorChanges;

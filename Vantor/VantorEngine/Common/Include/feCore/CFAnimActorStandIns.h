// STAND-INS until the action system and the prop node land: the least that animated actors need to
// turn an animation event's text into an action list and tell a prop that its actor changed. The
// event text reader stands for the world-script reader's action-list parse (which, with no action
// registry yet, makes no entries); the action system's parse and the prop node replace this file.
#pragma once
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/FunctionActionStandIns.h"

class CFMode_World;

/// The event text reader, text form only: reads whitespace-separated integers from vwtPos, never past
/// vwtEnd (the end of the text it was given).
class CFAnimEventTextReader {
 public:
  CFAnimEventTextReader() : vwtPos(nullptr), vwtEnd(nullptr), vwtLine(0), binaryFile(0), vwtVersion(0), parserWorldPtr(nullptr) {}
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

/// The identifier each stand-in entry was read with (in repeatCount, as the stand-in keeps no block).
inline int fStandInActionId(const CFActionListEntry* entry) { return entry->repeatCount; }

/// The prop's actorChanged flag: set on the owning node when it is a prop (the stand-in counts calls).
void fSetPropActorChanged(CFWorldNode* ownerNode);
extern int fStandInPropActorChanges;

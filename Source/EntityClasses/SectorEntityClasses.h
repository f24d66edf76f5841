// The sector entity classes as the game reads them: the generated normal, world and transition
// sector classes, and the few helpers their readers share. A node reference is resolved at the
// world's fix-up and read here as the kind of node the reader wants (null when the name is missing,
// names a sector or a node of another kind); a string table is the client the class registered.
#pragma once
#include "qexp_L3TransitionSector.h"
#include "qexp_L4TransitionSector.h"
#include "qexp_L7TransitionSector.h"
#include "qexp_L8TransitionSector.h"
#include "qexp_NormalSector.h"
#include "qexp_RevE3TransitionSector.h"
#include "qexp_TransitionSector.h"
#include "qexp_WorldSector.h"

#include "feCore/CFStringTableResource.h"

/// The node a reference names, as a T (null when it names none of that kind).
template <class T = CFWorldNode>
T* SectorNode(const TFWorldNodeRef& ref) {
  return dynamic_cast<T*>(ref.Node());
}

/// The string table a reference's client serves (null before registration or with none named).
inline CFStringTableResource* SectorStringTable(const TFAssetRef& ref) {
  return dynamic_cast<CFStringTableResource*>(ref.clientPtr);
}

/// The class is a normal sector: the normal sector itself or one derived from it (the world sector).
inline bool IsNormalSectorClass(const CFEntityClass* c) {
  return c && (c->classEnum == EFENTITYCLASSID_NORMAL_SECTOR || c->HasParentClass(EFENTITYCLASSID_NORMAL_SECTOR));
}

/// Checks the values of a world sector the game world takes as the level's settings: a game type,
/// speech group or music volume out of its range is logged as an error and refused, the field taking
/// its default instead. Answers the number of values refused.
int CheckWorldSectorSettings(CECWorldSector* settings);

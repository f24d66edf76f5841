// The kind test of the level objects' script actions and conditions: a referenced node counts as of a
// kind when it has an entity class whose id is the kind's, or one derived from it.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/fAttributeTypes.h"

/// Whether the node has an entity class of that id or one derived from it (0 for null).
inline int NodeIsOfKind(const CFWorldNode* node, int classId) {
  if (!node || !node->entityClass) return 0;
  const CFEntityClass* ec = node->entityClass;
  return ec->classEnum == classId || ec->HasParentClass((EFEntityClassId)classId);
}

/// The node as a T when its entity class is of that id or derives from it; else null.
template <class T>
T* OfKind(const TFWorldNodeRef& ref, int classId) {
  CFWorldNode* node = ref.Node();
  if (!NodeIsOfKind(node, classId)) return nullptr;
  return dynamic_cast<T*>(node);
}

// A set of entries that can be switched between an active and an inactive list.
#pragma once
#include "Util_CList.h"

class Util_CSet;

class Util_CSetEntry : public Util_CListEntry {
 public:
  Util_CSetEntry() : m_set(nullptr) {}
  ~Util_CSetEntry() override {}
  virtual void UpdateActive(float) {}
  virtual void UpdateInactive(float) {}
  virtual void Draw() {}
  /// Moves the entry from its set's inactive list to the end of the active list; else nothing.
  virtual void Activate();
  /// Moves the entry from its set's active list to the end of the inactive list; else nothing.
  virtual void Deactivate();

  Util_CSet* m_set;
};

class Util_CSet {
 public:
  Util_CSet() : m_updateInactive(0) {}
  /// Destroys the inactive entries, then the active ones.
  virtual ~Util_CSet();
  /// UpdateActive on every active entry (an entry may change lists during its call), then
  /// UpdateInactive on every inactive one when m_updateInactive is set.
  virtual void Update(float deltaT);
  /// Draw on every active entry, front to back; an entry must not leave the list while drawing.
  virtual void Draw();

  Util_CList m_activeList;
  Util_CList m_inactiveList;
  int m_updateInactive;
};

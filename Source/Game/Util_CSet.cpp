/*
 * Keeps each entry in one of two lists and switches it by relinking it at the end of the other.
 * The switch works only once the entry's m_set points to the set and the entry is in the matching
 * list.
 */
#include "Util_CSet.h"

void Util_CSetEntry::Activate() {
  if (m_set && m_list == &m_set->m_inactiveList) m_set->m_activeList.AddEntry(this, 1);
}

void Util_CSetEntry::Deactivate() {
  if (m_set && m_list == &m_set->m_activeList) m_set->m_inactiveList.AddEntry(this, 1);
}

Util_CSet::~Util_CSet() {
  m_inactiveList.Clear(1);
  m_activeList.Clear(1);
}

// Each entry's successor is taken before its call, so an entry may move itself to the other list.
static void UpdateList(Util_CList& list, float deltaT, bool active) {
  Util_CListEntry* head = &list.m_head;
  for (Util_CListEntry* e = head->m_next; e != head;) {
    Util_CListEntry* next = e->m_next;
    Util_CSetEntry* entry = static_cast<Util_CSetEntry*>(e);
    if (active)
      entry->UpdateActive(deltaT);
    else
      entry->UpdateInactive(deltaT);
    e = next;
  }
}

void Util_CSet::Update(float deltaT) {
  UpdateList(m_activeList, deltaT, true);
  // This pass runs second, so an entry deactivated during the active pass also gets UpdateInactive
  // in the same call, while one activated here waits for the next Update to get UpdateActive.
  if (m_updateInactive) UpdateList(m_inactiveList, deltaT, false);
}

void Util_CSet::Draw() {
  Util_CListEntry* head = &m_activeList.m_head;
  for (Util_CListEntry* e = head->m_next; e != head; e = e->m_next) static_cast<Util_CSetEntry*>(e)->Draw();
}

/*
 * Links entries in a circle closed by the embedded head, so adding and removing need no special
 * case for the ends. Each entry's m_list and the list's m_numEntries change together with the
 * links, and Clear and GetNext rely on that count.
 */
#include "Util_CList.h"

Util_CListEntry::~Util_CListEntry() {
  if (m_list) m_list->SubEntry(this);
}

void Util_CListEntry::Destroy() {
  // SubEntry nulls m_list, so the destructor run by the delete does not unlink a second time.
  if (m_list) m_list->SubEntry(this);
  delete this;
}

Util_CList::Util_CList() { Init(); }

Util_CList::~Util_CList() { Clear(1); }

void Util_CList::Init() {
  m_head.m_next = &m_head;
  m_head.m_prev = &m_head;
  m_head.m_list = this;
  m_numEntries = 0;
}

Util_CListEntry* Util_CList::AddEntry(Util_CListEntry* entry, int atEnd) {
  if (entry->m_list) entry->m_list->SubEntry(entry);
  // Picked only after the unlinking above, because the entry may itself have been the first of
  // this list.
  Util_CListEntry* before = atEnd ? &m_head : m_head.m_next;
  return InsertBefore(entry, before);
}

Util_CListEntry* Util_CList::InsertBefore(Util_CListEntry* entry, Util_CListEntry* before) {
  entry->m_next = before;
  entry->m_prev = before->m_prev;
  // The old predecessor is reached through before->m_prev, so this must precede the next line,
  // which overwrites it.
  before->m_prev->m_next = entry;
  before->m_prev = entry;
  entry->m_list = this;
  ++m_numEntries;
  return entry;
}

Util_CListEntry* Util_CList::MoveAfter(Util_CListEntry* entry, Util_CListEntry* after) {
  // Linking an entry after itself would cut it out of the circle while it is still counted.
  if (entry == after) return entry;
  entry->m_prev->m_next = entry->m_next;
  entry->m_next->m_prev = entry->m_prev;
  entry->m_prev = after;
  entry->m_next = after->m_next;
  after->m_next->m_prev = entry;
  after->m_next = entry;
  return entry;
}

Util_CListEntry* Util_CList::SubEntry(Util_CListEntry* entry) {
  // A null m_next marks an entry that is already out, which keeps the count from dropping twice.
  if (!entry->m_next) return entry->m_prev;
  entry->m_prev->m_next = entry->m_next;
  entry->m_next->m_prev = entry->m_prev;
  --m_numEntries;
  entry->m_list = nullptr;
  entry->m_next = nullptr;
  return entry->m_prev;
}

void Util_CList::Clear(int destroy) {
  // Only the count ends this loop, so an override of Destroy must still unlink the entry.
  while (m_numEntries) {
    Util_CListEntry* first = m_head.m_next;
    if (destroy)
      first->Destroy();
    else
      SubEntry(first);
  }
}

Util_CListEntry* Util_CList::GetNext(Util_CListEntry* entry) {
  if (!m_numEntries) return nullptr;
  if (!entry) return m_head.m_next;
  Util_CListEntry* next = entry->m_next;
  // The head is no real entry and is stepped over; in a list of one, the entry is its own
  // successor.
  if (next == &m_head) next = m_head.m_next;
  return next;
}

// The game's intrusive circular list: objects derive from Util_CListEntry and carry their own links,
// so linking and unlinking never allocate. The list's embedded head closes the circle.
#pragma once

class Util_CList;

class Util_CListEntry {
 public:
  Util_CListEntry() : m_next(nullptr), m_prev(nullptr), m_list(nullptr) {}
  /// Unlinks the entry from its list, if any.
  virtual ~Util_CListEntry();
  /// Unlinks the entry and deletes it.
  virtual void Destroy();

  Util_CListEntry* m_next;  // the next entry, or the head when last; null while in no list
  Util_CListEntry* m_prev;
  Util_CList* m_list;
};

class Util_CList {
 public:
  Util_CList();
  /// Deletes every entry still in the list (Clear(1)).
  virtual ~Util_CList();
  /// Links the entry at the end (atEnd non-zero) or the front, first unlinking it from any list.
  virtual Util_CListEntry* AddEntry(Util_CListEntry* entry, int atEnd);

  /// Makes the list empty again without touching the entries (they keep their links).
  void Init();
  /// Links an entry that is in no list just before `before` (an entry of this list, or the head).
  Util_CListEntry* InsertBefore(Util_CListEntry* entry, Util_CListEntry* before);
  /// Moves an entry of this list to just after `after` (an entry of this list, or the head).
  Util_CListEntry* MoveAfter(Util_CListEntry* entry, Util_CListEntry* after);
  /// Unlinks a linked entry and returns its former predecessor; an unlinked entry is left alone.
  Util_CListEntry* SubEntry(Util_CListEntry* entry);
  /// Empties the list, deleting the entries (destroy non-zero) or only unlinking them.
  void Clear(int destroy);

  Util_CListEntry* GetFirst() { return m_numEntries ? m_head.m_next : nullptr; }
  Util_CListEntry* GetLast() { return m_numEntries ? m_head.m_prev : nullptr; }
  /// The entry after `entry`, wrapping from the last to the first; null gives the first. Null only
  /// when the list is empty.
  Util_CListEntry* GetNext(Util_CListEntry* entry);
  int GetNumEntries() const { return m_numEntries; }

  Util_CListEntry m_head;
  int m_numEntries;
};

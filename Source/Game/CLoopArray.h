// A ring buffer of fixed-size records that always keeps the most recent ones. Records are taken at
// decreasing indices: from the youngest upwards (wrapping from the last index to 0) the records grow
// older up to the oldest. A full array silently overwrites its oldest records.
#pragma once

class CLoopArray {
 public:
  CLoopArray(unsigned char itemSize, int numElements, const char* nameFmt, ...);
  ~CLoopArray();
  /// Empties the array and gives it a new block of numElements records (not cleared); names it when
  /// nameFmt is not null.
  void Init(unsigned char itemSize, int numElements, const char* nameFmt, ...);
  /// Reserves numNew records at the young end: the new youngest record when numNew is 1, else null
  /// (reach the new records with GetYoungest(0 .. numNew - 1)).
  void* GetNew(int numNew);
  /// The record `offset` places older than the youngest; null when empty.
  void* GetYoungest(int offset);
  /// The record `offset` places younger than the oldest; null when empty.
  void* GetOldest(int offset);
  /// Drops the oldest records (never below an empty array).
  void DiscardOldest(int numToDiscard);
  int GetSize() const { return m_size; }

  char m_name[32];
  void* m_items;
  unsigned char m_itemSize;
  int m_totalArraySize;
  int m_size;
  int m_oldest;
  int m_youngest;

 private:
  void* Item(int index) { return static_cast<unsigned char*>(m_items) + index * m_itemSize; }
};

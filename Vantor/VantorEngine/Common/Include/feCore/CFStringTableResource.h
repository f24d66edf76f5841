// The string table of the current language: a client named "menu" loads the table registered as
// "menu", a dot and the language's code. Text look-ups never give a NULL text: "NO STRING" stands in.
#pragma once
#include "bKernel/stringTable.h"
#include "feCore/CFResourceClient.h"

class CFStringTableResource : public CFResourceClient {
 public:
  CFStringTableResource(unsigned int pakNameCRC, const char* resourceName);
  CFStringTableResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CFStringTableResource() override;
  /// Finds the table of the current language; 0 when it is absent.
  int Load(_TBPackageIndex* pakIndexIn) override;
  void Unload() override;
  CFResourceClient* ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) override;

  /// The entry's text, badString when it is not found or the table is not loaded.
  unsigned short* FindString(const char* identifier, int offset = 0);
  unsigned short* FindStringByCRC(unsigned int crc, int offset = 0);
  /// The text of the entry at that position, badString outside 0 .. noofStrings - 1.
  unsigned short* FindStringByIndex(int stringIndex);
  /// The entry, NULL when it is not found or the table is not loaded.
  _TBStringTableString* FindStringTableEntry(const char* identifier, int offset = 0);
  _TBStringTableString* FindStringTableEntryByCRC(unsigned int crc, int offset = 0);
  /// The entry's audio file name, NULL when it has none, is not found or the table is not loaded.
  char* FindAudioNameByCRC(unsigned int crc, int offset = 0);

  /// "NO STRING", shared by every string-table client (written by each constructor).
  static unsigned short badString[16];

  _TBStringTable* stringTablePtr;  // NULL while unloaded
};

// The string table of the current language (see the header).
#include "feCore/CFStringTableResource.h"

#include "bKernel/bkString.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

// Looks up the 16-bit texts of a package's string table and falls back on one shared text when a
// lookup fails. Load finds the table and keeps a bare pointer to it, which Unload clears; until a
// Load succeeds the lookups find nothing. The text lookups end in TextOf and so return a non-null
// pointer, while the entry and audio name lookups can return null. Each constructor writes the
// shared badString again, always with the same text.
unsigned short CFStringTableResource::badString[16];

CFStringTableResource::CFStringTableResource(unsigned int pakNameCRC, const char* resourceName)
    : CFResourceClient(pakNameCRC, resourceName, EFRESCLIENT_STRINGTABLE), stringTablePtr(nullptr) {
  // Nine characters and a terminator take 10 of the 16 units, so a longer text has to be checked
  // against the array size.
  bkStringSprintf16(badString, "NO STRING");
}

CFStringTableResource::CFStringTableResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResourceClient(pakNameCRC, resourceCRC, EFRESCLIENT_STRINGTABLE), stringTablePtr(nullptr) {
  bkStringSprintf16(badString, "NO STRING");
}

CFStringTableResource::~CFStringTableResource() {}

int CFStringTableResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  // The search below reads the package id from the index, so a null index ends here, after the
  // base class has had its call.
  if (!pakIndexIn) return 0;
  // The table of the current language: the base name, a dot and the language's code.
  stringTablePtr = (_TBStringTable*)bkFindResourceByCRC(EBRESTYPE_STRINGTABLE, bkFixStringTableCRC(nameCRC),
                                                        pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  return stringTablePtr != nullptr;
}

void CFStringTableResource::Unload() {
  stringTablePtr = nullptr;
  CFResourceClient::Unload();
}

CFResourceClient* CFStringTableResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  // The 0u selects the CRC constructor; a plain 0 would fit const char* equally well and make the
  // call ambiguous.
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFStringTableResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

// An entry without a text (a table may hold such) reads as not found too.
static unsigned short* TextOf(_TBStringTableString* entry) {
  unsigned short* text = entry ? entry->string.get() : nullptr;
  return text ? text : CFStringTableResource::badString;
}

unsigned short* CFStringTableResource::FindString(const char* identifier, int offset) {
  return TextOf(FindStringTableEntry(identifier, offset));
}

unsigned short* CFStringTableResource::FindStringByCRC(unsigned int crc, int offset) {
  return TextOf(FindStringTableEntryByCRC(crc, offset));
}

unsigned short* CFStringTableResource::FindStringByIndex(int stringIndex) {
  // Valid indices run from 0 to noofStrings - 1: with 10 strings, 9 is looked up, while 10 and -1
  // give badString.
  if (!stringTablePtr || stringIndex < 0 || (unsigned)stringIndex >= stringTablePtr->noofStrings ||
      !stringTablePtr->strings)
    return badString;
  return TextOf(&stringTablePtr->strings.get()[stringIndex]);
}

_TBStringTableString* CFStringTableResource::FindStringTableEntry(const char* identifier, int offset) {
  return stringTablePtr && identifier ? bkFindString(stringTablePtr, identifier, offset) : nullptr;
}

_TBStringTableString* CFStringTableResource::FindStringTableEntryByCRC(unsigned int crc, int offset) {
  return stringTablePtr ? bkFindStringByCRC(stringTablePtr, crc, offset) : nullptr;
}

char* CFStringTableResource::FindAudioNameByCRC(unsigned int crc, int offset) {
  _TBStringTableString* entry = FindStringTableEntryByCRC(crc, offset);
  // There is no substitute text here: a missing entry gives null, so callers must test the result.
  return entry ? entry->audioFilename.get() : nullptr;
}

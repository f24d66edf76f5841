// String tables: the one walker that checks and fixes up a "STAB" image, the hash table, lookups.
#include "bKernel/stringTable.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"

namespace {

const u32 kHeaderSize = sizeof(_TBStringTable);
const u32 kEntrySize = sizeof(_TBStringTableString);
const u32 kCommandSize = sizeof(_TBStringCommand);

// What each byte of the image belongs to. Two regions of different kinds may not share a byte (a
// shared text or column array is fine); the top bit marks a unit already swapped, so a byte shared
// by two entries is swapped once.
enum Kind : u8 { KIND_FREE, KIND_HEADER, KIND_ENTRIES, KIND_COMMANDS, KIND_COLUMNS, KIND_TEXT16, KIND_TEXT8 };
const u8 kSwapped = 0x80;

struct Walker {
  u8* base;
  u32 size;
  bool fixed;  // host order, pointers are addresses: an image this run fixed up before
  u8* claims;
  const char* problem = nullptr;

  u32 Word(u32 off) const {
    u32 v;
    memcpy(&v, base + off, 4);
    return fixed ? v : bkBigEndian32(v);
  }
  // A stored pointer as an offset into the image; false when it lies outside. 0 stays 0 (none).
  bool Offset(u32 stored, u32* off) const {
    *off = 0;
    if (!stored) return true;
    unsigned long long o = stored;
    if (fixed) {
      const unsigned long long b = (uintptr_t)base;
      if (stored < b) return false;
      o = stored - b;
    }
    if (o >= size) return false;
    *off = (u32)o;
    return true;
  }
  bool Fail(const char* what) {
    problem = what;
    return false;
  }
  bool Claim(u32 off, unsigned long long len, Kind kind, const char* what) {
    if (off + len > size) return Fail(what);
    for (u32 i = off; i < off + len; ++i) {
      u8 k = claims[i] & ~kSwapped;
      if (k != KIND_FREE && k != kind) return Fail("overlapping regions");
      claims[i] = (u8)((claims[i] & kSwapped) | kind);
    }
    return true;
  }
  // A zero-terminated 8-bit text at off; false when it runs off the end.
  bool Text8(u32 stored, const char* what) {
    u32 off;
    if (!Offset(stored, &off)) return Fail(what);
    if (!stored) return true;
    const u8* end = (const u8*)memchr(base + off, 0, size - off);
    if (!end) return Fail(what);
    return Claim(off, (u32)(end - (base + off)) + 1, KIND_TEXT8, what);
  }
  // A zero-terminated 16-bit text at off; its length in *chars.
  bool Text16(u32 stored, u32* chars) {
    u32 off;
    *chars = 0;
    if (!Offset(stored, &off) || (off & 1)) return Fail("a text outside the table");
    if (!stored) return true;
    u32 n = 0;
    for (;;) {
      if (off + 2 * n + 2 > size) return Fail("a text without its terminator");
      if (base[off + 2 * n] == 0 && base[off + 2 * n + 1] == 0) break;
      ++n;
    }
    *chars = n;
    return Claim(off, 2ull * n + 2, KIND_TEXT16, "a text");
  }
};

bool CheckTable(Walker& w) {
  const u32 noofStrings = w.Word(36);
  const u32 flag = w.Word(40);
  const u32 noofColumns = w.Word(48);
  const u32 commandsStored = w.Word(52);
  const u32 noofCommands = w.Word(56);
  if (!w.fixed && (flag & BSTRINGTABLE_FIXEDUP)) return w.Fail("the fixed-up flag set in the file");
  // The entries are right behind the header; the stored hash table is run-time state and is ignored.
  const u32 strings = w.Word(32);
  const u32 behind = w.fixed ? (u32)(uintptr_t)(w.base + kHeaderSize) : kHeaderSize;
  if (strings != behind && !(strings == 0 && noofStrings == 0))
    return w.Fail("an entry array that is not behind the header");
  if (!w.Claim(0, kHeaderSize, KIND_HEADER, "a header")) return false;
  if (!w.Claim(kHeaderSize, (unsigned long long)noofStrings * kEntrySize, KIND_ENTRIES, "entries past the end"))
    return false;
  u32 commands;
  if (!w.Offset(commandsStored, &commands) || (commands & 3)) return w.Fail("a command array outside the table");
  if (!commandsStored && noofCommands) return w.Fail("commands without a command array");
  if (commandsStored && !w.Claim(commands, (unsigned long long)noofCommands * kCommandSize, KIND_COMMANDS,
                                 "commands past the end"))
    return false;
  for (u32 c = 0; commandsStored && c < noofCommands; ++c) {
    if (w.base[commands + c * kCommandSize] > EBSTRINGCOMMAND_NEWLINE) return w.Fail("an unknown command");
  }
  for (u32 i = 0; i < noofStrings; ++i) {
    const u32 e = kHeaderSize + i * kEntrySize;
    u32 first;
    if (!w.Offset(w.Word(e), &first)) return w.Fail("an entry's commands outside the table");
    if (first && (!commandsStored || first < commands || (first - commands) % kCommandSize ||
                  (first - commands) / kCommandSize >= noofCommands))
      return w.Fail("an entry's commands outside the command array");
    u32 chars;
    if (!w.Text16(w.Word(e + 4), &chars)) return false;
    const s32 length = (s32)w.Word(e + 8);
    if (length < 0 || (u32)length > chars) return w.Fail("a text length that does not match its text");
    if (!w.Text8(w.Word(e + 12), "an audio file name outside the table")) return false;
    if (noofColumns == 0 || !w.Word(e + 20)) continue;
    u32 columns;
    if (!w.Offset(w.Word(e + 20), &columns) || (columns & 3)) return w.Fail("extra columns outside the table");
    if (!w.Claim(columns, (unsigned long long)noofColumns * 4, KIND_COLUMNS, "extra columns past the end")) return false;
    for (u32 c = 0; c < noofColumns; ++c)
      if (!w.Text8(w.Word(columns + c * 4), "an extra column outside the table")) return false;
  }
  return true;
}

u32 Addr(const Walker& w, u32 stored) {
  // Stored offsets are checked: each lies inside the image.
  return stored ? (u32)(uintptr_t)(w.base + stored) : 0u;
}

void SwapWordOnce(Walker& w, u32 off, bool toAddress) {
  if (w.claims[off] & kSwapped) return;
  u32 v = bkBigEndian32(*(u32*)(w.base + off));
  *(u32*)(w.base + off) = toAddress ? Addr(w, v) : v;
  w.claims[off] |= kSwapped;
}

void SwapText16(Walker& w, u32 off) {
  for (u32 u = off;; u += 2) {
    u16* p = (u16*)(w.base + u);
    if (!(w.claims[u] & kSwapped)) {
      *p = bkBigEndian16(*p);
      w.claims[u] |= kSwapped;
    }
    if (*p == 0) return;
  }
}

// Turns a checked image into host order with addresses, and looks up its glyph textures.
void FixTable(Walker& w, _TBStringTable* t) {
  bkSwapResourceInfo(&t->resInfo);
  bkSwapWords32((u8*)t + 32, 7);
  t->strings = (_TBStringTableString*)(w.base + kHeaderSize);
  t->hashTable = nullptr;
  const u32 noofColumns = t->noofExtraColumns;
  for (u32 i = 0; i < t->noofStrings; ++i) {
    const u32 e = kHeaderSize + i * kEntrySize;
    bkSwapWords32(w.base + e, 6);
    _TBStringTableString* s = t->strings.get() + i;
    s->commands.setRaw(Addr(w, s->commands.raw()));
    if (s->string.raw()) SwapText16(w, s->string.raw());
    s->string.setRaw(Addr(w, s->string.raw()));
    s->audioFilename.setRaw(Addr(w, s->audioFilename.raw()));
    if (noofColumns == 0 || !s->extraColumns.raw()) {
      s->extraColumns = nullptr;
      continue;
    }
    const u32 columns = s->extraColumns.raw();
    for (u32 c = 0; c < noofColumns; ++c) SwapWordOnce(w, columns + c * 4, true);
    s->extraColumns.setRaw(Addr(w, columns));
  }
  t->commands.setRaw(Addr(w, t->commands.raw()));
  for (u32 c = 0; t->commands && c < t->noofCommands; ++c) {
    _TBStringCommand* cmd = t->commands.get() + c;
    if (cmd->commandType != EBSTRINGCOMMAND_CUSTOMGLYPH) continue;
    const u32 crc = bkBigEndian32(cmd->glyphParms.glyphTextureCRC);
    _TBResourceInfo* texture =
        bkFindResourceByCRC(EBRESTYPE_TEXTURE, crc, t->resInfo.packageId, t->resInfo.groupId, 0);
    cmd->glyphParms.glyphTexture = (_TBTexture*)texture;
  }
  t->flag |= BSTRINGTABLE_FIXEDUP;
}

// A hash table found in an image this run fixed up before must be one of ours: a heap block whose
// slots are empty or name entries of this table. A table without entries has none.
bool CheckHashTable(_TBStringTable* t) {
  TBPtr32<_TBStringTableString>* slots = t->hashTable;
  if (!slots) return true;
  if (t->noofStrings == 0) return false;
  if (bkHeapBlockSize(slots) < t->noofStrings * 8u) return false;
  const uintptr_t first = (uintptr_t)t->strings.get();
  for (u32 i = 0; i < 2 * t->noofStrings; ++i) {
    const uintptr_t p = (uintptr_t)slots[i].get();
    if (p && (p < first || (p - first) % kEntrySize || (p - first) / kEntrySize >= t->noofStrings)) return false;
  }
  return true;
}

void BuildHashTable(_TBStringTable* t) {
  const u32 n = t->noofStrings;
  if (n == 0) return;
  auto* slots = (TBPtr32<_TBStringTableString>*)bkHeapCalloc(n * 8u, 0, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
  if (!slots) return;
  const u32 count = 2 * n;
  // Half the slots stay empty, so every probe ends.
  for (u32 i = 0; i < n; ++i) {
    _TBStringTableString* s = t->strings.get() + i;
    u32 slot = s->crc % count;
    while (slots[slot]) slot = (slot + 1) % count;
    slots[slot] = s;
  }
  t->hashTable = slots;
}

}  // namespace

_TBStringTable* bFixupStringTable(unsigned char* image, int size) {
  if (!image || size < (int)kHeaderSize || ((uintptr_t)image & 3)) {
    bkPrintf("String table refused: %d bytes at %p cannot hold a table\n", size, (void*)image);
    return nullptr;
  }
  _TBStringTable* t = (_TBStringTable*)image;
  u8* claims = (u8*)bkHeapCalloc((unsigned int)size, 0, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_KERNEL);
  if (!claims) {
    bkPrintf("String table refused: no memory to check it\n");
    return nullptr;
  }
  Walker w{image, (u32)size, false, claims};
  // Only the record of this run says the image was fixed up before; the flag and pointers it holds
  // are the file's word.
  w.fixed = bkImageFixedUp(image, (unsigned int)size);
  bool ok = CheckTable(w);
  if (ok && w.fixed && !CheckHashTable(t)) {
    w.problem = "a hash table that is not its own";
    ok = false;
  }
  if (!ok) {
    bkPrintf("String table refused: %s\n", w.problem ? w.problem : "malformed");
    bkHeapFree(claims);
    return nullptr;
  }
  if (!w.fixed) FixTable(w, t);
  bkHeapFree(claims);
  if (!t->hashTable) BuildHashTable(t);
  return t;
}

_TBStringTable* bLoadStringTableByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  auto fixup = [](unsigned char* image, int size, void*) -> void* { return bFixupStringTable(image, size); };
  return (_TBStringTable*)bkLoadFixedUpFile(pakIndex, crc, fixup, nullptr);
}

void bDeleteStringTable(_TBStringTable* tablePtr) {
  if (!tablePtr) return;
  // Only a table with entries has a hash table, and only one it built.
  if (tablePtr->noofStrings) bkHeapFree(tablePtr->hashTable);
  tablePtr->hashTable = nullptr;
  if (!tablePtr->resInfo.packageId.loaded) bkHeapFree(tablePtr);
}

_TBStringTableString* bkFindStringByCRC(_TBStringTable* stringTable, unsigned int crc, int offset) {
  if (!stringTable || stringTable->noofStrings == 0 || !stringTable->hashTable) return nullptr;
  const u32 count = 2 * stringTable->noofStrings;
  TBPtr32<_TBStringTableString>* slots = stringTable->hashTable;
  u32 slot = crc % count;
  for (u32 probes = 0; probes < count; ++probes) {
    _TBStringTableString* s = slots[slot];
    if (!s) return nullptr;
    if (s->crc == crc) {
      const long long index = (long long)(s - stringTable->strings.get()) + offset;
      if (index < 0 || index >= (long long)stringTable->noofStrings) return nullptr;
      return stringTable->strings.get() + index;
    }
    slot = (slot + 1) % count;
  }
  return nullptr;
}

_TBStringTableString* bkFindString(_TBStringTable* stringTable, const char* identifier, int offset) {
  if (!identifier) return nullptr;
  return bkFindStringByCRC(stringTable, bkStringCRC(identifier, 0), offset);
}

unsigned int bkFixStringTableCRC(unsigned int crc) {
  const int code = (unsigned)bLanguage <= BLANGUAGEID_NOOF ? (int)bLanguage : BLANGUAGEID_UNKNOWN;
  return bkStringCRC(bLanguageCode[code], bkStringCRC(".", crc));
}

// Entity classes: the base, the NULL class, the shared-instance tables, the open hash of class names
// and the entity-class record of world scripts.
#include "frRuntime/CFEntityClass.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldFileParser.h"

// Keeps the entity classes that world scripts refer to by name, and hands out instances of them.
// Descriptors are registered by id first; frInitEntityClassTables then turns them into a hash from
// name CRC to id, a table of factories and one shared instance per id. frGetEntityClass looks a
// name up and returns either the shared instance or a new one, and the parser's record reader
// writes script values into it. Lifetimes go by reference count, and values that a script gave a
// shared instance are undone when its world is freed.
#define ENTITYCLASS_TAG "File", 0, 0x1001

int fNoofEntityClasses = 0;
TFEntityClassFactory fGlobalEntityClassFactories[EFENTITYCLASSID_NOOF];
// Two entries per class plus two: one that takes overflow past the last home, and a final one that
// stays zero and stops the lookup.
TFEntityClassCRC fGlobalEntityClassCRCs[2 * EFENTITYCLASSID_NOOF + 2];
CFEntityClass* fGlobalEntityClasses[EFENTITYCLASSID_NOOF];
_TBHeapPool* fGlobalECHeapPool = nullptr;

namespace {
// The parser (the world) whose script last gave each shared instance new values with a kind-2
// record; NULL when the instance holds its defaults. The world gives the values back when it goes.
const CFWorldFileParser* gRedefinedBy[EFENTITYCLASSID_NOOF];
}  // namespace

// --- The base ------------------------------------------------------------------------------------

CFEntityClass::CFEntityClass()
    : classIdent(""), classCrc(0), classContentsCrc(0), runtimeCRC(0), classEnum(EFENTITYCLASSID_NULL), refCount(1) {
  classFlags.allFlags = 0;
}

CFEntityClass::~CFEntityClass() {}
int CFEntityClass::Parse(CFWorldFileParser*) { return 0; }
CFEntityClass* CFEntityClass::ReplicateEntityClass() const { return new (ENTITYCLASS_TAG) CFEntityClass(); }
void CFEntityClass::PostLoadFixup(CFMode_World*, int) {}
// The flag set here is what Release looks at to decide whether clients must be unregistered before
// the data goes.
void CFEntityClass::RegisterResourceClients(CFMode_World*, unsigned int, unsigned int) { classFlags.registered = 1; }
void CFEntityClass::UnregisterResourceClients() { classFlags.registered = 0; }
int CFEntityClass::HasParentClass(EFEntityClassId) const { return 0; }
void CFEntityClass::InitEntityClass() {}
void CFEntityClass::CopyEntityClass(CFEntityClass*) {}
void CFEntityClass::BlendValues(CFEntityClass*, CFEntityClass*, float) {}
void CFEntityClass::FreeData() {}

void CFEntityClass::AddRef() { ++refCount; }

// The last reference deletes the object, so the caller must not touch it afterwards. A count
// already at 0 is reported and left alone, because decrementing it would wrap round to a huge
// number.
void CFEntityClass::Release() {
  if (refCount == 0) {
    bkPrintf("CFEntityClass::Release: *** WARNING '%s' released with no reference left\n", classIdent);
    return;
  }
  if (--refCount) return;
  // Resource clients first: FreeData may free what they refer to.
  if (classFlags.registered) UnregisterResourceClients();
  FreeData();
  delete this;
}

// --- The NULL class ------------------------------------------------------------------------------

CECEntityClassNULL::CECEntityClassNULL() {
  classIdent = "CECEntityClassNULL";
  // This is the CRC of the same name that frInitEntityClassTables enters for the NULL class, so a
  // lookup by classCrc leads back to it.
  classCrc = bkStringLwrCRC(classIdent, 0);
  classEnum = EFENTITYCLASSID_NULL;
}
int CECEntityClassNULL::Parse(CFWorldFileParser*) { return 0; }
CFEntityClass* CECEntityClassNULL::ReplicateEntityClass() const { return new (ENTITYCLASS_TAG) CECEntityClassNULL(); }
void CECEntityClassNULL::InitEntityClass() {}

CIECEntityClassNULL::CIECEntityClassNULL() {
  classFlags.global = 1;
  InitEntityClass();
}
CFEntityClass* CIECEntityClassNULL::ReplicateInitialisedEntityClass() { return new (ENTITYCLASS_TAG) CIECEntityClassNULL(); }
CFEntityClass* EntityClassFactory_NULL() { return new (ENTITYCLASS_TAG) CIECEntityClassNULL(); }

// --- Descriptors and tables ----------------------------------------------------------------------

namespace {

struct Descriptor {
  const char* name;
  TFEntityClassFactory factory;
};
// Filled by frAddEntityClassDescriptor and kept when the tables are shut down, so a later
// frInitEntityClassTables can build them again.
Descriptor gDescriptors[EFENTITYCLASSID_NOOF];

/// Places a class in the open hash: the first free entry at or after its home, never the last entry.
int HashInsert(unsigned int crc, unsigned int classId) {
  // With 3 classes there are 6 homes, 0 to 5. Entry 6 takes what runs over the end, since the
  // search does not wrap round, and entry 7 stays empty.
  const unsigned int slots = 2u * (unsigned int)fNoofEntityClasses;
  for (unsigned int i = crc % slots; i < slots + 1; ++i) {
    if (fGlobalEntityClassCRCs[i].crc == crc) {
      bkPrintf("frInitEntityClassTables: *** WARNING classes %u and %u share the name CRC 0x%08x; %u is left out\n",
               fGlobalEntityClassCRCs[i].classId, classId, crc, classId);
      return 0;
    }
    // A CRC of 0 marks a free entry, which is why frAddEntityClassDescriptor refuses a name whose
    // CRC is 0.
    if (fGlobalEntityClassCRCs[i].crc == 0) {
      fGlobalEntityClassCRCs[i].crc = crc;
      fGlobalEntityClassCRCs[i].classId = classId;
      return 1;
    }
  }
  bkPrintf("frInitEntityClassTables: no free hash entry for class %u (CRC 0x%08x)\n", classId, crc);
  return 0;
}

// Returns NULL for an id without a factory. The global flag is what later makes
// frReplicateEntityClass share the instance instead of copying it.
CFEntityClass* MakeShared(int classId) {
  CFEntityClass* instance = fGlobalEntityClassFactories[classId] ? fGlobalEntityClassFactories[classId]() : nullptr;
  if (instance) {
    instance->classFlags.alwaysExport = 0;
    instance->classFlags.global = 1;
  }
  return instance;
}

}  // namespace

// Takes effect at the next frInitEntityClassTables. The name pointer is stored, not copied, so the
// string must outlive the descriptor. The NULL class's id is refused because the table set-up
// places that class itself.
int frAddEntityClassDescriptor(int classId, const char* scriptName, TFEntityClassFactory factory) {
  if (classId <= EFENTITYCLASSID_NULL || classId >= EFENTITYCLASSID_NOOF || !scriptName || !factory ||
      bkStringLwrCRC(scriptName, 0) == 0) {
    bkPrintf("frAddEntityClassDescriptor: class %d '%s' refused\n", classId, scriptName ? scriptName : "");
    return 0;
  }
  const Descriptor& held = gDescriptors[classId];
  // Names are compared by lower-cased CRC, so registering the same class again is allowed and
  // replaces its factory.
  if (held.factory && bkStringLwrCRC(held.name, 0) != bkStringLwrCRC(scriptName, 0)) {
    // Two classes at one id: the second would silently take the first one's place in the tables.
    bkPrintf("frAddEntityClassDescriptor: class %d '%s' refused: the id is '%s''s\n", classId, scriptName, held.name);
    return 0;
  }
  gDescriptors[classId] = {scriptName, factory};
  return 1;
}

void frClearEntityClassDescriptors() {
  for (Descriptor& d : gDescriptors) d = {nullptr, nullptr};
}

// Returns 0 if the count is out of range, which changes nothing, or if some class could not be
// entered; in that second case the other classes are still usable.
int frInitEntityClassTables(int noofClasses) {
  if (noofClasses < 1 || noofClasses > EFENTITYCLASSID_NOOF) {
    bkPrintf("frInitEntityClassTables: %d classes is outside 1 to %d\n", noofClasses, (int)EFENTITYCLASSID_NOOF);
    return 0;
  }
  // The old instances must go before the count changes, because freeing them walks the table by
  // the old count.
  if (fNoofEntityClasses) frShutdownEntityClassTables();
  fNoofEntityClasses = noofClasses;
  memset(fGlobalEntityClassFactories, 0, sizeof fGlobalEntityClassFactories);
  memset(fGlobalEntityClassCRCs, 0, sizeof fGlobalEntityClassCRCs);
  int ok = 1;
  fGlobalEntityClassFactories[EFENTITYCLASSID_NULL] = EntityClassFactory_NULL;
  ok &= HashInsert(bkStringLwrCRC("CECEntityClassNULL", 0), EFENTITYCLASSID_NULL);
  // Descriptors with an id at or above noofClasses are passed over and cannot be found by name.
  for (int id = 1; id < noofClasses; ++id) {
    if (!gDescriptors[id].factory) continue;
    // The factory is stored only after the hash entry is made, so each id the hash yields has a
    // factory to call.
    if (HashInsert(bkStringLwrCRC(gDescriptors[id].name, 0), (unsigned int)id))
      fGlobalEntityClassFactories[id] = gDescriptors[id].factory;
    else
      ok = 0;
  }
  fInitGlobalEntityClassTable();
  // The factories must be in place by now, since the shared instances are made by calling them.
  frAllocateGlobalEntityClassTable();
  return ok;
}

void frShutdownEntityClassTables() {
  if (!fNoofEntityClasses) return;
  frFreeGlobalEntityClassTable(1);
  memset(fGlobalEntityClassFactories, 0, sizeof fGlobalEntityClassFactories);
  memset(fGlobalEntityClassCRCs, 0, sizeof fGlobalEntityClassCRCs);
  fNoofEntityClasses = 0;
}

// Clears the pointers without releasing anything, so it is meant for a table whose instances are
// already gone.
void fInitGlobalEntityClassTable() {
  for (CFEntityClass*& e : fGlobalEntityClasses) e = nullptr;
}

void frAllocateGlobalEntityClassTable() {
  // The shared instances lie together in one pool that keeps only the bytes they use; without pooling
  // they come from the heap one by one.
  fGlobalECHeapPool = bHeapCreatePool((unsigned int)fNoofEntityClasses * 256u, nullptr);
  _TBHeapPool* previous = fGlobalECHeapPool ? bkHeapActivatePool(fGlobalECHeapPool) : nullptr;
  // Only empty places are filled, so instances kept by frFreeGlobalEntityClassTable(0) stay as
  // they are.
  for (int id = 0; id < fNoofEntityClasses; ++id)
    if (!fGlobalEntityClasses[id]) fGlobalEntityClasses[id] = MakeShared(id);
  if (fGlobalECHeapPool) {
    bkHeapDeactivatePool(fGlobalECHeapPool, 1);
    // The pool that was active before is made active again, so the caller's later allocations go
    // where they went before.
    if (previous) bkHeapActivatePool(previous);
  }
}

// Drops the table's own reference to each instance. With deleteAll 0 the instances marked
// alwaysExport stay, and so does the pool, because they may lie in it.
void frFreeGlobalEntityClassTable(int deleteAll) {
  for (int id = 0; id < fNoofEntityClasses; ++id) {
    CFEntityClass* instance = fGlobalEntityClasses[id];
    if (!instance || (!deleteAll && instance->classFlags.alwaysExport)) continue;
    fGlobalEntityClasses[id] = nullptr;
    // Otherwise a world freed later would reset a fresh instance that it had not redefined.
    gRedefinedBy[id] = nullptr;
    instance->Release();
  }
  if (deleteAll && fGlobalECHeapPool) {
    bkHeapFreePool(fGlobalECHeapPool);
    fGlobalECHeapPool = nullptr;
  }
}

// Whether new or shared, the result carries one reference for the caller, who gives it back with
// Release. NULL means an unknown name, a CRC of 0 or tables that are not set up.
CFEntityClass* frGetEntityClass(unsigned int entityClassCRC, int makeInstance) {
  if (!fNoofEntityClasses || !entityClassCRC) return nullptr;
  // Must be the same number HashInsert used, or the walk would start from another home.
  const unsigned int slots = 2u * (unsigned int)fNoofEntityClasses;
  // The last entry is always free, so the walk ends.
  unsigned int i = entityClassCRC % slots;
  while (fGlobalEntityClassCRCs[i].crc != entityClassCRC) {
    if (fGlobalEntityClassCRCs[i].crc == 0) return nullptr;
    ++i;
  }
  const int id = (int)fGlobalEntityClassCRCs[i].classId;
  if (makeInstance) {
    CFEntityClass* instance = fGlobalEntityClassFactories[id]();
    if (instance) {
      // Constructors may set this flag, as CIECEntityClassNULL does; a private instance has to
      // lose it or replicating would share it.
      instance->classFlags.global = 0;
      instance->classFlags.alwaysExport = 0;
    }
    return instance;
  }
  // The shared instance may have been freed alone; it is then made again on demand.
  if (!fGlobalEntityClasses[id]) fGlobalEntityClasses[id] = MakeShared(id);
  if (fGlobalEntityClasses[id]) fGlobalEntityClasses[id]->AddRef();
  return fGlobalEntityClasses[id];
}

void frRestoreRedefinedEntityClasses(const CFWorldFileParser* parser) {
  // NULL in gRedefinedBy means defaults, so a NULL parser would match the instances that nobody
  // redefined.
  if (!parser) return;
  for (int id = 0; id < fNoofEntityClasses; ++id) {
    if (gRedefinedBy[id] != parser) continue;
    gRedefinedBy[id] = nullptr;
    // Back to the defaults: what the script's values owned (action lists, fixed up against the
    // world's own nodes) is freed with them.
    if (fGlobalEntityClasses[id]) fGlobalEntityClasses[id]->InitEntityClass();
  }
}

// A shared instance gains a reference and is returned itself; any other is copied. The caller
// releases the result once in both cases.
CFEntityClass* frReplicateEntityClass(CFEntityClass* src) {
  if (!src) return nullptr;
  if (src->classFlags.global) {
    src->AddRef();
    return src;
  }
  CFEntityClass* copy = src->ReplicateEntityClass();
  if (copy) copy->CopyEntityClass(src);
  return copy;
}

// --- The entity-class record ---------------------------------------------------------------------

void CFWorldFileParser::fEndEntityClassRecord(CFEntityClass* entityClass, int tokenCount, const unsigned char* valuesPos,
                                              int valuesLine, int valuesStart) {
  const int consumed = tokensRead - valuesStart;
  if (consumed == tokenCount) return;
  // The class read another number of tokens than the record holds: every later record would be read
  // from the wrong place. The reader goes on at the record's end, as the count gives it.
  ++parseWarnings;
  entityClass->classFlags.parseWarnings = 1;
  bkPrintf("CFWorldFileParser::fGetNextEntityClass: *** WARNING entity class '%s' read %d tokens of a record of %d"
           " (line %d)\n",
           entityClass->classIdent, consumed, tokenCount, vwtLine);
  // A class that read 12 tokens of a record of 10 has gone into the next record, so the reader
  // returns to the first value and skips all 10. One that read 7 only has the remaining 3 skipped.
  if (consumed > tokenCount || consumed < 0) {
    vwtPos = valuesPos;
    vwtLine = valuesLine;
    tokensRead = valuesStart;
  }
  for (int i = tokensRead - valuesStart; i < tokenCount && !fAtEnd(); ++i) fSkipNextToken();
}

// Reads name, kind, two CRCs, token count and then the values. Kind 1 gives the record an instance
// of its own; kind 2 writes the values into the shared one. The entry "<noentclass>" consists of
// its name alone.
CFEntityClass* CFWorldFileParser::fGetNextEntityClass(int readValues) {
  char name[64];
  fGetNextToken(name, sizeof name);
  if (!strcmp(name, "<noentclass>")) return nullptr;
  const int kind = fGetNextInt();
  const unsigned int runtime = fGetNextHex8(0);
  const unsigned int contents = fGetNextHex8(0);
  const int tokenCount = fGetNextInt();

  CFEntityClass* entityClass = frGetEntityClass(bkStringLwrCRC(name, 0), kind == 1);
  if (!entityClass) {
    ++parseWarnings;
    bkPrintf("CFWorldFileParser::fGetNextEntityClass: *** WARNING unknown entity class '%s' (line %d)\n", name, vwtLine);
    // The token count lets the reader pass over the values of a class it does not know and meet
    // the next record at its start.
    for (int i = 0; i < tokenCount && !fAtEnd(); ++i) fSkipNextToken();
    return nullptr;
  }
  entityClass->runtimeCRC = runtime;
  if (readValues && (kind == 1 || kind == 2)) {
    if (entityClass->classContentsCrc != contents) {
      ++parseWarnings;
      bkPrintf("CFWorldFileParser::fGetNextEntityClass: *** WARNING entity class '%s' layout 0x%08x, script has 0x%08x;"
               " values read over defaults (line %d)\n",
               name, entityClass->classContentsCrc, contents, vwtLine);
      // The script was written for another layout, so values it does not supply must come from the
      // defaults and not from an earlier script.
      entityClass->InitEntityClass();
    }
    // The position is taken before Parse, so that fEndEntityClassRecord can measure what the class
    // read and go back if it read too much.
    const unsigned char* valuesPos = vwtPos;
    const int valuesLine = vwtLine, valuesStart = tokensRead;
    if (entityClass->Parse(this)) entityClass->classFlags.parseWarnings = 1;
    fEndEntityClassRecord(entityClass, tokenCount, valuesPos, valuesLine, valuesStart);
    // Noting the parser lets frRestoreRedefinedEntityClasses find what this world changed; if two
    // worlds redefine one class, only the later one resets it.
    if (kind == 2)
      for (int id = 0; id < fNoofEntityClasses; ++id)
        if (fGlobalEntityClasses[id] == entityClass) gRedefinedBy[id] = this;
  }
  return entityClass;
}

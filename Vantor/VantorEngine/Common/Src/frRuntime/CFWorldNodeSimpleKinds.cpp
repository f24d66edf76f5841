// Groups, data tables and cell arrays: their records, fix-up, replication and freeing.
#include "frRuntime/CFWorldNodeSimpleKinds.h"

#include <stdlib.h>
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/bkString.h"
#include "bKernel/heap.h"
#include "qexp_WorldNodeTextHolderRefPoint.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/FExpression.h"

namespace {

// Serves as an upper bound for counts read from the text, since a token takes at least one byte.
long BytesLeft(const CFMode_World* world) { return (long)(world->vwtEnd - world->vwtPos); }

// Reports the error and marks the parse as failed, but does not stop it: each caller has to leave
// its own loop or method afterwards.
void Fail(CFMode_World* world, const char* who, const char* why, long long value) {
  bkPrintf("%s::ParseNode: *** ERROR %s %lld with %ld bytes left (line %d)\n", who, why, value, BytesLeft(world),
           world->vwtLine);
  world->parseStatus = EFPARSESTATUS_FAILED;
}

// Takes a 64-bit size so that a product of count and entry size is checked before it is narrowed.
// For example, 0x20000000 entries of 8 bytes make 0x100000000, which would become 0 in 32 bits. A
// size of 0 also gives null. The zero fill lets destructors and loops treat unread entries as
// null.
void* AllocZeroed(unsigned long long bytes) {
  if (bytes == 0 || bytes > 0x7FFFFFFFull) return nullptr;
  void* p = bkHeapAlloc((unsigned int)bytes, "File", 0, 0x2001);
  if (p) memset(p, 0, (size_t)bytes);
  return p;
}

// A count of 0 or less skips nothing, and the end of the text stops the loop, so a huge count
// cannot keep it running.
void SkipTokens(CFMode_World* world, long long count) {
  for (long long t = 0; t < count && !world->fAtEnd(); ++t) world->fSkipNextToken();
}

}  // namespace

// --- Groups ------------------------------------------------------------------------------------------

CFWorldNodeGroup::~CFWorldNodeGroup() {
  // The group owns the two arrays but not its members, so the nodes themselves are not released.
  bkHeapFree(nodePtrs);
  bkHeapFree(nodeCRCs);
  nodePtrs = nullptr;
  nodeCRCs = nullptr;
}

// Reads the members' CRCs into nodeCRCs, with nodePtrs as a parallel array that stays null until
// PostLoadFixup resolves it.
void CFWorldNodeGroup::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  const int capacity = world->fGetNextInt();
  const int count = world->fGetNextInt();
  if (capacity < 0 || count < 0) {
    Fail(world, "CFWorldNodeGroup", capacity < 0 ? "capacity" : "member count", capacity < 0 ? capacity : count);
    return;
  }
  if (capacity == 0) return;  // no array and no names, whatever the count
  nodePtrs = (CFWorldNode**)AllocZeroed((unsigned long long)capacity * sizeof(CFWorldNode*));
  nodeCRCs = (unsigned int*)AllocZeroed((unsigned long long)capacity * sizeof(unsigned int));
  // If just one allocation worked, that array stays in its field and the destructor frees it.
  if (!nodePtrs || !nodeCRCs) {
    Fail(world, "CFWorldNodeGroup", "no room for a capacity of", capacity);
    return;
  }
  maxGroupItems = capacity;
  // Members beyond the capacity are read and dropped: the counts stay within the array.
  const int kept = count < capacity ? count : capacity;
  for (int i = 0; i < kept; ++i) {
    if (fNoTokensLeft(world)) {
      Fail(world, "CFWorldNodeGroup", "the members are cut at member", i);
      return;
    }
    nodeCRCs[i] = world->fGetNextHex8(0);
    // Counted as read so far: a failed load frees the group with what it holds.
    firstFreeItem = i + 1;
    // The two marks differ by one: after three members firstFreeItem is 3, an exclusive end, and
    // lastUsedItem is 2, an inclusive one.
    lastUsedItem = i;
  }
  // With a capacity of 4 and a count of 6, four CRCs are kept and the last two tokens are passed
  // over here, so the next record starts at the right place.
  SkipTokens(world, (long long)count - kept);
}

// Resolves the CRCs on pass 0 and then frees them, as only the pointers are needed from there on.
// A CRC of 0 gives a null member, which keeps its place in the array.
void CFWorldNodeGroup::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(world, passNumber);
  if (passNumber != 0 || !nodeCRCs) return;
  for (int i = 0; i < firstFreeItem && i < maxGroupItems; ++i)
    nodePtrs[i] = world && nodeCRCs[i] ? (CFWorldNode*)world->FindNodeByCrc(nodeCRCs[i], nullptr, 0) : nullptr;
  bkHeapFree(nodeCRCs);
  nodeCRCs = nullptr;
}

int CFWorldNodeGroup::ContainsPoint(float* point) { return ContainsPointAt(point, 1); }

// True as soon as one member contains the point. Only triggers and nested groups are asked, and
// null members are passed over. The depth limit ends the recursion when groups contain each other;
// beyond it a group counts as not containing the point.
int CFWorldNodeGroup::ContainsPointAt(float* point, int depth) {
  if (!nodePtrs || depth > FWORLDNODEGROUP_MAX_NESTING) return 0;
  for (int i = 0; i <= lastUsedItem && i < maxGroupItems; ++i) {
    CFWorldNode* member = nodePtrs[i];
    if (!member) continue;
    int inside = 0;
    if (member->type == EFWORLDNODETYPE_TRIGGER) {
      // The trigger kinds are told apart by class, since they share one node type. A trigger of
      // another class counts as not containing the point.
      if (auto* box = dynamic_cast<CFWorldNodeTriggerBox*>(member))
        inside = box->ContainsPoint(point);
      else if (auto* sphere = dynamic_cast<CFWorldNodeTriggerSphere*>(member))
        inside = sphere->ContainsPoint(point);
      else if (auto* beam = dynamic_cast<CFWorldNodeTriggerBeam*>(member))
        inside = beam->ContainsPoint(point);
    } else if (member->type == EFWORLDNODETYPE_GROUP) {
      if (auto* group = dynamic_cast<CFWorldNodeGroup*>(member)) inside = group->ContainsPointAt(point, depth + 1);
    }
    if (inside) return 1;
  }
  return 0;
}

// --- Text holders -------------------------------------------------------------------------------------

_TBFontFormatting CFWorldNodeTextHolderRefPoint::formatting;

// Starts with an empty text, and midground rendering on until PostLoadFixup ties it to the enabled
// flag. The priority ends one above what the base class set.
CFWorldNodeTextHolderRefPoint::CFWorldNodeTextHolderRefPoint() {
  text[0] = 0;
  pollFlags.renderMidground = 1;
  ++midgroundPriority;
}

// Prepares the text and its layout on every pass. The formatting is static and so shared by all
// text holders; each writes the same values, and a setting for one holder alone cannot be kept in
// it.
void CFWorldNodeTextHolderRefPoint::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeRefPoint::PostLoadFixup(world, passNumber);
  nodeFlags.visible = nodeFlags.enabled;
  pollFlags.renderMidground = nodeFlags.enabled;
  // Starting at -200 with a width of 400, the box spans -200 to 200, so centred text sits on x =
  // 0.
  formatting.x = -200.0f;
  formatting.y = 0.0f;
  formatting.width = 400.0f;
  formatting.height = 0.0f;
  formatting.horzFormat = EBFONTFORMATTING_CENTRE;
  formatting.vertFormat = EBFONTFORMATTING_BOTTOM;
  formatting.wrap = 1;
  formatting.lineSpace = 0.0f;
  // Only a text holder's class has a text: any other class's values are not read as one.
  const CECWorldNodeTextHolderRefPoint* holder = dynamic_cast<CECWorldNodeTextHolderRefPoint*>(entityClass);
  if (!holder) {
    text[0] = 0;
    return;
  }
  char line[128];
  memcpy(line, holder->text, sizeof line);
  // The last byte is forced to zero, so the conversion ends within the buffer even if the class's
  // text fills all 128 bytes. At most 127 characters survive.
  line[sizeof line - 1] = 0;
  bkString8to16(text, line);
}

// --- Data tables ---------------------------------------------------------------------------------------

CFWorldNodeDataTable::~CFWorldNodeDataTable() {
  // Each filled row holds a reference to its entity class. Rows can be null after a load that was
  // cut short or after InitialiseFromStructure.
  for (int i = 0; rows && i < noofRows; ++i)
    if (rows[i]) rows[i]->Release();
  bkHeapFree(rows);
  rows = nullptr;
  noofRows = 0;
}

// Reads a count and then one entity class record for each row, and stops at the first failure.
void CFWorldNodeDataTable::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  const int count = world->fGetNextInt();
  // Every row record takes at least one token.
  if (count < 0 || count > BytesLeft(world)) {
    Fail(world, "CFWorldNodeDataTable", "row count", count);
    return;
  }
  if (count == 0) return;
  rows = (CFEntityClass**)AllocZeroed((unsigned long long)count * sizeof(CFEntityClass*));
  if (!rows) {
    Fail(world, "CFWorldNodeDataTable", "no room for rows:", count);
    return;
  }
  // Set before the rows are read. The array is zeroed, so if the load fails half-way the
  // destructor releases the rows that were read and skips the rest.
  noofRows = count;
  for (int i = 0; i < count && world->parseStatus != EFPARSESTATUS_FAILED; ++i) {
    if (fNoTokensLeft(world)) {
      Fail(world, "CFWorldNodeDataTable", "the table is cut at row", i);
      return;
    }
    rows[i] = world->fGetNextEntityClass(1);
  }
}

// Rows get every pass, not just the first, because they are entity classes with their own fix-up.
void CFWorldNodeDataTable::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNode::PostLoadFixup(world, passNumber);
  for (int i = 0; rows && i < noofRows; ++i)
    if (rows[i]) rows[i]->PostLoadFixup(world, passNumber);
}

// The rows are registered with the node and under the same packages; UnregisterResourceClients
// takes them through the reverse.
void CFWorldNodeDataTable::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                   unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  for (int i = 0; rows && i < noofRows; ++i)
    if (rows[i]) rows[i]->RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
}

void CFWorldNodeDataTable::UnregisterResourceClients() {
  CFWorldNode::UnregisterResourceClients();
  for (int i = 0; rows && i < noofRows; ++i)
    if (rows[i]) rows[i]->UnregisterResourceClients();
}

// Fills only a destination that is a data table without rows, so rows it already holds are not
// lost. If the allocation fails, the copy is left with a count of 0.
void CFWorldNodeDataTable::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeDataTable* d = dynamic_cast<CFWorldNodeDataTable*>(destPtr);
  if (!d || d->rows) return;
  d->noofRows = 0;
  if (!noofRows || !rows) return;
  d->rows = (CFEntityClass**)AllocZeroed((unsigned long long)noofRows * sizeof(CFEntityClass*));
  if (!d->rows) return;
  d->noofRows = noofRows;
  for (int i = 0; i < noofRows; ++i) d->rows[i] = frReplicateEntityClass(rows[i]);
}

// Reads params as a pointer to an int row count and makes that many null rows. A table that
// already has rows is left unchanged.
void CFWorldNodeDataTable::InitialiseFromStructure(void* params) {
  if (!params || rows) return;
  const int count = *(const int*)params;
  if (count <= 0) return;
  rows = (CFEntityClass**)AllocZeroed((unsigned long long)count * sizeof(CFEntityClass*));
  noofRows = rows ? count : 0;
}

// --- Cell arrays ---------------------------------------------------------------------------------------

CFWorldNodeCellArray::~CFWorldNodeCellArray() {
  // Each cell holds its own reference, even where many cells share one global class, so one
  // release per cell is right.
  for (int i = 0; cells && i < noofCells; ++i)
    if (cells[i].entityClass) cells[i].entityClass->Release();
  bkHeapFree(cells);
  cells = nullptr;
  noofCells = 0;
}

// Reads the cell sizes and ranges, a header naming the entity class, and then for each cell nine
// flags and, depending on the class, its values.
void CFWorldNodeCellArray::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  uCellSize = world->fGetNextFloat();
  vCellSize = world->fGetNextFloat();
  uCellMin = world->fGetNextInt();
  uCellMax = world->fGetNextInt();
  vCellMin = world->fGetNextInt();
  vCellMax = world->fGetNextInt();
  // Both ends of a range are included, so equal minimum and maximum give one cell and only a
  // smaller maximum is refused.
  if (uCellMax < uCellMin || vCellMax < vCellMin) {
    Fail(world, "CFWorldNodeCellArray", "a reversed range, cells", 0);
    return;
  }
  // The product of script integers can pass the 32-bit range (and, unchecked, the 64-bit one).
  // Every cell takes at least its nine flag tokens.
  const long long uCount = (long long)uCellMax - uCellMin + 1, vCount = (long long)vCellMax - vCellMin + 1;
  const long long left = BytesLeft(world);
  // Each side is compared with the bytes left before multiplying, and left + 1 stands for a count
  // that is bound to be refused. Ranges 0 to 9 and 0 to 4 give 10 x 5 = 50 cells, which need at
  // least 450 bytes.
  const long long count = uCount <= left && vCount <= left ? uCount * vCount : left + 1;
  if (count > left / 9) {
    Fail(world, "CFWorldNodeCellArray", "cell count", count);
    return;
  }
  char first[FWORLDFILEPARSER_DEFAULT_TOKEN], second[FWORLDFILEPARSER_DEFAULT_TOKEN];
  first[0] = second[0] = 0;
  // The header's first two tokens are peeked at now because fGetNextEntityClass consumes them. If
  // it returns null, they are the only way left to know whether values follow in each cell.
  world->fPeekToken(first, 0);
  world->fPeekToken(second, 1);
  const int headerHasValues = strcmp(first, "<noentclass>") != 0 && atoi(second) != 0;
  CFEntityClass* header = world->fGetNextEntityClass(0);
  // The header's reference is held by this method, so every way out from here on has to release
  // it.
  if (world->parseStatus == EFPARSESTATUS_FAILED) {
    if (header) header->Release();
    return;
  }
  cells = (TFCellArrayCell*)AllocZeroed((unsigned long long)count * sizeof(TFCellArrayCell));
  if (!cells) {
    if (header) header->Release();
    Fail(world, "CFWorldNodeCellArray", "no room for cells:", count);
    return;
  }
  noofCells = (int)count;
  for (int i = 0; i < noofCells; ++i) {
    if (fNoTokensLeft(world)) {
      Fail(world, "CFWorldNodeCellArray", "the cells are cut at cell", i);
      // Leaves the loop without returning, so that the header is still released below.
      break;
    }
    TFCellArrayCell& cell = cells[i];
    // The nine flags come in this fixed order, the cell itself first and then its neighbours
    // clockwise from north.
    cell.valid = world->fGetNextInt() & 1;
    cell.northValid = world->fGetNextInt() & 1;
    cell.northEastValid = world->fGetNextInt() & 1;
    cell.eastValid = world->fGetNextInt() & 1;
    cell.southEastValid = world->fGetNextInt() & 1;
    cell.southValid = world->fGetNextInt() & 1;
    cell.southWestValid = world->fGetNextInt() & 1;
    cell.westValid = world->fGetNextInt() & 1;
    cell.northWestValid = world->fGetNextInt() & 1;
    if (!header) {
      if (headerHasValues) {
        // The class named was not found: its values are dropped cell by cell.
        world->fGetNextHex8(0);
        world->fGetNextHex8(0);
        SkipTokens(world, world->fGetNextInt());
      }
    } else if (header->classFlags.global) {
      // A global class is shared: each cell adds a reference to the same object, and no values are
      // read for it.
      header->AddRef();
      cell.entityClass = header;
    } else {
      // Otherwise each cell gets its own copy of the header class, and its values follow as two
      // CRCs, a token count and the tokens.
      CFEntityClass* instance = header->ReplicateEntityClass();
      cell.entityClass = instance;
      world->fGetNextHex8(0);
      const unsigned int contentsCRC = world->fGetNextHex8(0);
      const int tokenCount = world->fGetNextInt();
      // The values are parsed only if the class still has the contents they were written for. If
      // not, the copy is initialised afresh and the tokens are skipped by count, which keeps the
      // next cell aligned.
      if (instance && instance->classContentsCrc == contentsCRC) {
        instance->Parse(world);
      } else {
        if (instance) instance->InitEntityClass();
        SkipTokens(world, tokenCount);
      }
    }
  }
  // Gives up this method's own reference; the cells keep the ones they took.
  if (header) header->Release();
}

// Goes cell by cell, so a class shared by several cells is called once for each of them.
void CFWorldNodeCellArray::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNode::PostLoadFixup(world, passNumber);
  for (int i = 0; cells && i < noofCells; ++i)
    if (cells[i].entityClass) cells[i].entityClass->PostLoadFixup(world, passNumber);
}

// Copies the ranges and sizes even when there are no cells, then gives each new cell its flags and
// a replicated class. A destination that already has cells is not touched.
void CFWorldNodeCellArray::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeCellArray* d = dynamic_cast<CFWorldNodeCellArray*>(destPtr);
  if (!d || d->cells) return;
  d->uCellMin = uCellMin, d->uCellMax = uCellMax, d->vCellMin = vCellMin, d->vCellMax = vCellMax;
  d->uCellSize = uCellSize, d->vCellSize = vCellSize;
  d->noofCells = 0;
  if (!noofCells || !cells) return;
  d->cells = (TFCellArrayCell*)AllocZeroed((unsigned long long)noofCells * sizeof(TFCellArrayCell));
  if (!d->cells) return;
  d->noofCells = noofCells;
  for (int i = 0; i < noofCells; ++i) {
    // allFlags carries the cell's flags over in one assignment.
    d->cells[i].allFlags = cells[i].allFlags;
    d->cells[i].entityClass = frReplicateEntityClass(cells[i].entityClass);
  }
}

// Takes just a cell count from params. The cells come out zeroed, with no flags and no class, and
// the ranges and sizes are not set here.
void CFWorldNodeCellArray::InitialiseFromStructure(void* params) {
  if (!params || cells) return;
  const int count = *(const int*)params;
  if (count <= 0) return;
  cells = (TFCellArrayCell*)AllocZeroed((unsigned long long)count * sizeof(TFCellArrayCell));
  noofCells = cells ? count : 0;
}

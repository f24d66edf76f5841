// Action lists: reading, fix-up, registration, the frame walk, re-arming, copying and freeing.
#include "frRuntime/FunctionAction.h"

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"

// Reads lists of timed actions from scripts and runs them frame by frame. A list is a ring of
// entries linked both ways, known by its head, and each entry points to the registry row that
// supplies its factory and handler. fParseActionList builds the ring and arms it; frExecActionList
// then counts delays down, calls handlers and reports when nothing is left to do, after which
// fRearmActionList can set the list back to its start. Configured delays and repeat counts are
// kept apart from the running ones, so re-arming needs no second read of the script.
CFWorldNode* fCurrentActionNode = nullptr;

// The base version takes no tokens; it only notes the parser's world, or null without a parser.
void CFFunctionActionParms::Parse(CFWorldFileParser* parser) { world = parser ? parser->parserWorldPtr : nullptr; }

// --- Registries ---------------------------------------------------------------------------------------

namespace {

/// The binary search both registries use: rows 0 to count - 1, sorted by unsigned CRC.
template <typename Row>
Row* FindRow(Row* rows, int count, unsigned int crc) {
  // A CRC of 0 never matches, so it can serve as no action or no function.
  if (!crc || count < 2) return nullptr;
  if (count > FSIMPLEREGISTRY_MAX_ROWS) count = FSIMPLEREGISTRY_MAX_ROWS;
  // Needs rows in ascending order. Looking for 30 among 10, 20, 30, 40: the middle is row 1, 20 is
  // too small, low becomes 2, and row 2 matches.
  int low = 0, high = count - 1;
  for (;;) {
    const int mid = (low + high) >> 1;
    if (rows[mid].crc == crc) return &rows[mid];
    if (rows[mid].crc < crc) {
      low = mid + 1;
      if (low > high) return nullptr;
    } else {
      high = mid - 1;
      if (high < low) return nullptr;
    }
  }
}

}  // namespace

TFSimpleActionRegistryEntry* fFindSimpleAction(unsigned int crc) {
  return FindRow(fSimpleActionRegistry.actions, fSimpleActionRegistry.noofActions, crc);
}

TFSimpleFunctionRegistryEntry* fFindSimpleFunction(unsigned int crc) {
  return FindRow(fSimpleFunctionRegistry.functions, fSimpleFunctionRegistry.noofFunctions, crc);
}

// Spaces are left out before hashing, so "Play Sound" and "PlaySound" share one key. At most 127
// other characters count, and a null ident is treated as an empty name.
unsigned int fSimpleActionKey(const char* ident) {
  char name[128];
  unsigned int n = 0;
  for (const char* p = ident; p && *p && n < sizeof name - 1; ++p)
    if (*p != ' ') name[n++] = *p;
  name[n] = 0;
  return bkStringLwrCRC(name, 0);
}

// --- Reading ---------------------------------------------------------------------------------------------

namespace {

/// Reads items 2 to 8 of an entry record (and the obsolete item of old scripts) into entry, or drops
/// them when entry is null.
void ReadEntryTiming(CFWorldFileParser* parser, CFActionListEntry* entry) {
  // Every item is read before entry is looked at, so an unknown action uses up the same tokens as
  // a known one. Only the lowest bit of each flag counts.
  const int useDelayInFrames = parser->fGetNextInt() & 1;
  const unsigned int delay = (unsigned int)parser->fGetNextInt();
  const int useRepeatDelayInFrames = parser->fGetNextInt() & 1;
  const unsigned int repeatDelay = (unsigned int)parser->fGetNextInt();
  const int repeatCount = parser->fGetNextInt();
  const int repeatUntilFinished = parser->fGetNextInt() & 1;
  const int blockSubsequentActions = parser->fGetNextInt() & 1;
  // Scripts up to version 122 hold one more item here; it is read only to keep the position right.
  if (parser->vwtVersion <= 122) parser->fGetNextInt();
  if (!entry) return;
  entry->flags.useDelayInFrames = useDelayInFrames;
  entry->flags.useRepeatDelayInFrames = useRepeatDelayInFrames;
  entry->flags.repeatUntilFinished = repeatUntilFinished;
  entry->flags.blockSubsequentActions = blockSubsequentActions;
  // The delay is in frames or in milliseconds depending on the flag: 1500 becomes 1.5 seconds when
  // the flag is clear.
  if (useDelayInFrames)
    entry->delayInFrames = delay;
  else
    entry->delayInSeconds = (float)(delay * 0.001);
  if (useRepeatDelayInFrames)
    entry->repeatDelayInFrames = repeatDelay;
  else
    entry->repeatDelayInSeconds = (float)(repeatDelay * 0.001);
  entry->repeatCount = (unsigned short)repeatCount;
}

void SkipTokens(CFWorldFileParser* parser, int count) {
  for (int t = 0; t < count && !parser->fAtEnd(); ++t) parser->fSkipNextToken();
}

}  // namespace

CFActionListEntry* CFWorldFileParser::fParseActionList(int noofActions) {
  if (noofActions <= 0) return nullptr;
  // The depth is kept on the parser because the recursion passes through the entries' own Parse,
  // which may call this method again.
  if (actionListDepth >= FACTIONLIST_MAX_NESTING) {
    // Lists nest through the blocks that own one; a script nesting them without end would otherwise
    // take the stack with it.
    bkPrintf("CFWorldFileParser::fParseActionList: *** ERROR action lists nest deeper than %d (line %d)\n",
             FACTIONLIST_MAX_NESTING, vwtLine);
    parseStatus = EFPARSESTATUS_FAILED;
    return nullptr;
  }
  ++actionListDepth;
  CFActionListEntry* head = nullptr;
  for (int i = 0; i < noofActions && !fAtEnd() && parseStatus != EFPARSESTATUS_FAILED; ++i) {
    const unsigned char* start = vwtPos;
    const unsigned int actionCRC = fGetNextHex8(0);
    TFSimpleActionRegistryEntry* row = fFindSimpleAction(actionCRC);
    CFActionListEntry* entry = row && row->actionFactory ? row->actionFactory() : nullptr;
    if (entry) {
      entry->simpleAction = row;
      // Linked before its parameters are read, so an entry with a foreign layout stays in the list
      // with its timing and its constructor's values.
      frAppendActionListEntry(&head, entry);
    }
    ReadEntryTiming(this, entry);
    const int tokenCount = fGetNextInt();
    if (entry) {
      const unsigned int layoutCRC = fGetNextHex8(0);
      // On a mismatch the rest of the parameters is skipped. The layout CRC was one of tokenCount,
      // so with a count of 5 there are 4 left.
      if (entry->psdContentsCrc == 0xFFFFFFFFu || entry->psdContentsCrc == layoutCRC)
        entry->Parse(this);
      else
        SkipTokens(this, tokenCount > 0 ? tokenCount - 1 : 0);
    } else {
      // An action this program does not have costs the list that entry only.
      SkipTokens(this, tokenCount);
    }
    if (vwtPos == start) {
      // A binary record of the wrong token types reads nothing: counted on, the loop would spin.
      ++parseWarnings;
      bkPrintf("CFWorldFileParser::fParseActionList: *** WARNING entry %d of %d is no action record (line %d)\n", i,
               noofActions, vwtLine);
      break;
    }
  }
  --actionListDepth;
  // Copies the configured delays and counts into the running ones; without it the entries would
  // not start from what the script says.
  fRearmActionList(head);
  return head;
}

// --- Fix-up and registration ----------------------------------------------------------------------------

void fPostLoadFixupActionList(CFActionListEntry* actions, CFMode_World* worldPtr) {
  if (!actions) return;
  CFActionListEntry* e = actions;
  do {
    // Entries without a registry row are passed over here, while registering and unregistering
    // visit all entries.
    if (e->simpleAction) e->PostLoadFixup(worldPtr);
    e = e->next;
  } while (e != actions);
}

void frRegisterActionList(CFActionListEntry* actionList, CFMode_World* worldPtr, unsigned int globalCRC,
                          unsigned int localCRC) {
  if (!actionList) return;
  CFActionListEntry* e = actionList;
  do {
    e->RegisterResourceClients(worldPtr, globalCRC, localCRC);
    e = e->next;
  } while (e != actionList);
}

void frUnregisterActionList(CFActionListEntry* actionList) {
  if (!actionList) return;
  CFActionListEntry* e = actionList;
  do {
    e->UnregisterResourceClients();
    e = e->next;
  } while (e != actionList);
}

// --- Running ------------------------------------------------------------------------------------------------

namespace {

/// Counts the entry's current delay down by one frame; true when it is due.
bool CountDown(CFActionListEntry* e) {
  // A frame delay of 0 or 1 is due on the first walk, and a delay of 3 on the third.
  if (e->flags.currentDelayInFrames) {
    if (e->currentDelayInFrames == 0) return true;
    return --e->currentDelayInFrames == 0;
  }
  // Subtracts the length of this frame, so a delay in seconds is due in the first frame that
  // reaches or passes it.
  e->currentDelayInSeconds -= CFSystem::deltaTSeconds;
  return e->currentDelayInSeconds <= 0.0f;
}

}  // namespace

int frExecActionList(CFActionListEntry** actionList) {
  // No list counts as finished, so the caller gets 1.
  if (!actionList || !*actionList) return 1;
  CFActionListEntry* const head = *actionList;
  int pending = 0;
  CFActionListEntry* e = head;
  do {
    // Fetched before the handler runs, so the walk does not need this entry afterwards.
    CFActionListEntry* next = e->next;
    if (!e->flags.finished) {
      if (!CountDown(e)) {
        // Entries behind a waiting blocker are not even counted down, so their delays begin only
        // once it has finished.
        if (e->flags.blockSubsequentActions) return 0;
        ++pending;
      } else {
        if (e->simpleAction && e->simpleAction->action) e->simpleAction->action(e);
        // Checked before e is touched again, since a handler that clears the list may have freed
        // the entry.
        if (!*actionList) return pending ? 0 : 1;  // the handler took the list away
        // repeatCount is the total number of runs: 3 goes to 2, 1 and 0, and the third run
        // finishes the entry. With repeatUntilFinished the count is ignored and the entry runs
        // until its finished flag is set elsewhere.
        if (!e->flags.repeatUntilFinished && --e->repeatsRemaining == 0) e->flags.finished = 1;
        if (!e->flags.finished) {
          e->flags.currentDelayInFrames = e->flags.useRepeatDelayInFrames;
          e->currentDelayInFrames = e->repeatDelayInFrames;  // frames or seconds, as they are
          // A blocker with runs left holds back the later entries between its repeats as well.
          if (e->flags.blockSubsequentActions) return 0;
          ++pending;
        }
      }
    }
    if (!*actionList) break;
    e = next;
  } while (e != head);
  return pending ? 0 : 1;
}

// Calls each handler once, ignoring delays, blocking and finished flags, and leaves the running
// state as it was.
void frExecCompleteActionList(CFActionListEntry* actionList) {
  if (!actionList) return;
  CFActionListEntry* e = actionList;
  do {
    CFActionListEntry* next = e->next;
    if (e->simpleAction && e->simpleAction->action) e->simpleAction->action(e);
    e = next;
  } while (e != actionList);
}

void fRearmActionList(CFActionListEntry* actionList) {
  if (!actionList) return;
  CFActionListEntry* e = actionList;
  do {
    e->flags.currentDelayInFrames = e->flags.useDelayInFrames;
    // CountDown may read this as seconds, so the copy relies on both forms of the delay sharing
    // the same storage.
    e->currentDelayInFrames = e->delayInFrames;
    e->repeatsRemaining = e->repeatCount;
    e->flags.finished = 0;
    e = e->next;
  } while (e != actionList);
}

// --- Copying and freeing ------------------------------------------------------------------------------------

void frAppendActionListEntry(CFActionListEntry** head, CFActionListEntry* entry) {
  if (!*head) {
    // A single entry is its own neighbour on both sides, which the do-while walks need in order to
    // stop after one step.
    entry->prev = entry->next = entry;
    *head = entry;
    return;
  }
  // The head's prev is the last entry, so appending needs no walk.
  CFActionListEntry* last = (*head)->prev;
  entry->prev = last;
  entry->next = *head;
  last->next = entry;
  (*head)->prev = entry;
}

CFActionListEntry* frReplicateActionList(CFActionListEntry* actionList) {
  if (!actionList) return nullptr;
  CFActionListEntry* copy = nullptr;
  CFActionListEntry* src = actionList;
  do {
    CFActionListEntry* e = nullptr;
    // The factory makes an entry of the right derived type; a plain entry will do only where there
    // is no registry row.
    if (src->simpleAction && src->simpleAction->actionFactory)
      e = src->simpleAction->actionFactory();
    else if (!src->simpleAction)
      e = new ("File", 0, 0x1001) CFActionListEntry();
    if (!e) {
      bkPrintf("frReplicateActionList: *** ERROR no memory for a copy of '%s'\n", src->GetObjectName());
      // All or nothing: the entries copied so far are freed and the caller gets null.
      frFreeActionList(&copy);
      return nullptr;
    }
    frAppendActionListEntry(&copy, e);
    // The block's own parameters first (a nested list is replicated with it), then the entry's state.
    if (src->simpleAction) e->CopyParameters(src);
    e->world = src->world;
    // The running state is copied too, so the new list goes on from where the source stands and
    // does not start over.
    e->flags = src->flags;
    e->delayInFrames = src->delayInFrames;
    e->repeatDelayInFrames = src->repeatDelayInFrames;
    e->currentDelayInFrames = src->currentDelayInFrames;
    e->repeatCount = src->repeatCount;
    e->repeatsRemaining = src->repeatsRemaining;
    e->simpleAction = src->simpleAction;
    src = src->next;
  } while (src != actionList);
  return copy;
}

void frFreeActionList(CFActionListEntry** actionList) {
  CFActionListEntry* head = actionList ? *actionList : nullptr;
  if (!head) return;
  // Nothing here relinks the ring, so the loop depends on the deleted entry taking itself out;
  // otherwise head->next would never come back to head.
  while (head->next != head) {
    CFActionListEntry* entry = head->next;
    entry->FreeData();
    delete entry;
  }
  // The head goes last because the loop above uses it as its fixed point.
  head->FreeData();
  delete head;
  *actionList = nullptr;
}

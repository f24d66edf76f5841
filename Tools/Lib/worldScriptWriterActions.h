// The action-list part of the world-script writer: action-list entries and the parameter blocks of
// script actions and conditions, written from the rows of the block schema (the same rows the
// program's blocks are generated from), so a script says which action it runs and what each field
// holds, and the writer puts the key, the layout CRC, the token count and every token in place.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "worldScriptWriter.h"

namespace qftools {

/// One block of the schema: its script name, kind, layout CRC, listed field tokens and token slots
/// ("name:T" per token; T is H a hexadecimal word, I an integer, F a float, S a string, L a nested list).
struct WsBlockRow {
  const char* ident;
  int isAction;
  uint32_t layoutCRC;
  int tokens;
  const char* slots;
};
/// Every row of the schema, sorted by key.
const std::vector<WsBlockRow>& WsBlockSchema();
/// The row of that script name (with or without its blanks, any letter case); null when none has it.
const WsBlockRow* WsFindBlockRow(const std::string& ident);
/// The registry key of a script name: the lower-case CRC of the name with its blanks removed.
uint32_t WsActionKey(const std::string& ident);

struct WsActionEntry;
using WsActionList = std::vector<WsActionEntry>;

/// The value of one field: its numbers in token order (a vector's three, a colour's four, an asset's
/// CRC and deploy location...), a string, or a nested list (numbers[0], when given, is written as
/// the list's entry count in place of its size).
struct WsFieldValue {
  std::vector<double> numbers;
  std::string text;
  WsActionList* list = nullptr;  // owned by the entry
};

/// One action-list entry: the action by script name, its timing, and its block's field values by
/// field name (a field not given is written as 0, an empty string or an empty list).
struct WsActionEntry {
  std::string action;
  uint32_t actionCRC = 0;  // 0: the action's key; else written as it stands (an action of no row)
  int useDelayInFrames = 0;
  int64_t delay = 0;  // frames, or milliseconds when useDelayInFrames is 0
  int useRepeatDelayInFrames = 0;
  int64_t repeatDelay = 0;
  int repeatCount = 1;
  int repeatUntilFinished = 0;
  int blockSubsequentActions = 0;
  int64_t layoutCRC = -1;         // -1: the row's
  int tokenCount = kWsAutoCount;  // the tokens after the count: the layout CRC and the fields
  WsActionEntry() = default;
  explicit WsActionEntry(const std::string& name) : action(name) {}
  WsActionEntry(const WsActionEntry& o);
  WsActionEntry& operator=(const WsActionEntry& o);
  ~WsActionEntry();

  WsActionEntry& Set(const std::string& field, std::initializer_list<double> numbers);
  WsActionEntry& Text(const std::string& field, const std::string& text);
  WsActionEntry& List(const std::string& field, const WsActionList& list);
  std::map<std::string, WsFieldValue> values;
};

/// The tokens of a slot list ("name:T" per token, as the schemas' rows give them), each field's values by
/// name in order (a field not given: 0, an empty string, an empty list), in the token types their
/// readers take.
void WriteSlotValues(WorldScript& out, const char* slots, const std::map<std::string, WsFieldValue>& values,
                     int vwtVersion = 124);
/// The block's fields of the named row, values by field name, in the token types their readers take.
/// Returns false (nothing written) when no row has the name.
bool WriteBlockFields(WorldScript& out, const std::string& ident, const std::map<std::string, WsFieldValue>& values,
                      int vwtVersion = 124);
/// One entry: the key, items 2 to 8, the obsolete item when vwtVersion is 122 or lower, the token
/// count, the layout CRC and the fields. An action of no row writes the entry with no fields.
void WriteActionEntry(WorldScript& out, const WsActionEntry& entry, int vwtVersion = 124);
/// The entries of a list (its count is its owner's to write).
void WriteActionList(WorldScript& out, const WsActionList& list, int vwtVersion = 124);

}  // namespace qftools

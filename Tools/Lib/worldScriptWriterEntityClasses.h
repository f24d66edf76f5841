// The entity-class part of the world-script writer: records of the generated entity classes written
// from the rows of the entity-class schema (the same rows the program's classes are generated from), so
// a script says which class it uses and what each attribute holds, and the writer puts the header, the
// token count and every token of the class's chain in place.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "worldScriptWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

/// One class of the schema: its display name, class name, id, runtime and contents CRCs, the tokens of
/// its whole record (action lists counted as their count) and its token slots, the root class's first
/// ("name:T" per token as WsBlockRow has them; an engine flag's token is "field.flag").
struct WsEntityClassRow {
  const char* display;
  const char* name;
  int classId;
  uint32_t runtimeCRC;
  uint32_t contentsCRC;
  int tokens;
  const char* slots;
};
/// Every class of the schema, by class id.
const std::vector<WsEntityClassRow>& WsEntityClassSchema();
/// The row of that display or class name (any letter case); null when none has it.
const WsEntityClassRow* WsFindEntityClassRow(const std::string& name);
/// The field names of a row in token order, each once.
std::vector<std::string> WsEntityClassFields(const WsEntityClassRow& row);

/// A record of the row's class: the display name, kind, the row's runtime and contents CRCs, and the
/// values of every field of the chain by field name (a field not given: 0, an empty string or list).
EntityClassRecordDesc EntityClassRecord(const WsEntityClassRow& row, const std::map<std::string, WsFieldValue>& values,
                                        int kind = 1, int vwtVersion = 124);
/// The same record written.
void WriteEntityClassRecord(WorldScript& out, const WsEntityClassRow& row,
                            const std::map<std::string, WsFieldValue>& values, int kind = 1, int vwtVersion = 124);

}  // namespace qftools

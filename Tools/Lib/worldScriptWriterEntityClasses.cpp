// The entity-class part of the world-script writer.
#include "worldScriptWriterEntityClasses.h"

#include <set>
#include <sstream>

namespace qftools {

namespace {

// Holds the entity-class schema as a table and turns its rows into class records. Rows are found
// by display or class name, and each row's slot string gives both its field names and the order in
// which values are written. The description built from a row carries its CRCs and the filled-in
// values, and is then passed to the shared record writer.
const WsEntityClassRow kRows[] = {
#include "qexpEntityClassSchema.inc"
};

std::string Lower(const std::string& s) {
  std::string out;
  for (char c : s) out += (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return out;
}

}  // namespace

const std::vector<WsEntityClassRow>& WsEntityClassSchema() {
  static const std::vector<WsEntityClassRow> rows(std::begin(kRows), std::end(kRows));
  return rows;
}

const WsEntityClassRow* WsFindEntityClassRow(const std::string& name) {
  const std::string want = Lower(name);
  // Either name may match, and the first hit in schema order wins. The pointer refers to the
  // static vector, so it stays valid after the call.
  for (const WsEntityClassRow& r : WsEntityClassSchema())
    if (Lower(r.display) == want || Lower(r.name) == want) return &r;
  return nullptr;
}

std::vector<std::string> WsEntityClassFields(const WsEntityClassRow& row) {
  std::vector<std::string> fields;
  std::set<std::string> seen;
  std::istringstream slots(row.slots);
  std::string slot;
  while (slots >> slot) {
    // Cuts at the last colon, so "field.flag:T" gives "field.flag"; a slot without a colon is kept
    // whole.
    const std::string name = slot.substr(0, slot.rfind(':'));
    // A field that takes several tokens is listed once, at its first position.
    if (seen.insert(name).second) fields.push_back(name);
  }
  return fields;
}

EntityClassRecordDesc EntityClassRecord(const WsEntityClassRow& row, const std::map<std::string, WsFieldValue>& values,
                                        int kind, int vwtVersion) {
  EntityClassRecordDesc d;
  d.name = row.display;
  d.kind = kind;
  d.runtimeCRC = row.runtimeCRC;
  d.contentsCRC = row.contentsCRC;
  // Other kinds leave the values empty, and the record then carries just the name, kind and CRCs.
  if (kind == 1 || kind == 2) WriteSlotValues(d.values, row.slots, values, vwtVersion);
  return d;
}

void WriteEntityClassRecord(WorldScript& out, const WsEntityClassRow& row,
                            const std::map<std::string, WsFieldValue>& values, int kind, int vwtVersion) {
  WriteEntityClassRecord(out, EntityClassRecord(row, values, kind, vwtVersion));
}

}  // namespace qftools

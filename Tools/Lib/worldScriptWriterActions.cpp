// The action-list part of the world-script writer.
#include "worldScriptWriterActions.h"

#include <algorithm>
#include <sstream>

namespace qftools {

namespace {

// Turns action entries held by name into the tokens of a world script. A name is squeezed to lower
// case without blanks and looked up among the schema rows, and the slot string of the row found
// then drives the writing of each value. WriteSlotValues goes back to WriteActionList for a nested
// list, so lists can nest, with the same vwtVersion all the way down. Entries own their nested
// lists, and copying an entry copies the whole tree below it.
const WsBlockRow kRows[] = {
#include "qexpSchema.inc"
};

std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += (char)((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return out;
}

}  // namespace

const std::vector<WsBlockRow>& WsBlockSchema() {
  // Built on the first call and not changed after, so the row pointers WsFindBlockRow hands out
  // stay valid while the program runs.
  static const std::vector<WsBlockRow> rows(std::begin(kRows), std::end(kRows));
  return rows;
}

uint32_t WsActionKey(const std::string& ident) {
  uint32_t crc = 0;
  for (unsigned char c : Squeeze(ident)) {
    crc ^= (uint32_t)c << 24;
    // CRC-32 steps with the high bit first, from a start of 0 and with no final inversion; another
    // start or bit order would give other keys for the same names.
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

const WsBlockRow* WsFindBlockRow(const std::string& ident) {
  const std::string want = Squeeze(ident);
  for (const WsBlockRow& r : WsBlockSchema())
    if (Squeeze(r.ident) == want) return &r;
  return nullptr;
}

WsActionEntry::WsActionEntry(const WsActionEntry& o) { *this = o; }

WsActionEntry& WsActionEntry::operator=(const WsActionEntry& o) {
  if (this == &o) return *this;
  for (auto& kv : values) delete kv.second.list;
  action = o.action;
  actionCRC = o.actionCRC;
  useDelayInFrames = o.useDelayInFrames;
  delay = o.delay;
  useRepeatDelayInFrames = o.useRepeatDelayInFrames;
  repeatDelay = o.repeatDelay;
  repeatCount = o.repeatCount;
  repeatUntilFinished = o.repeatUntilFinished;
  blockSubsequentActions = o.blockSubsequentActions;
  layoutCRC = o.layoutCRC;
  tokenCount = o.tokenCount;
  // This copies the other entry's list pointers as they are. The loop below gives each its own
  // copy, since two entries holding one pointer would both delete it.
  values = o.values;
  for (auto& kv : values)
    if (kv.second.list) kv.second.list = new WsActionList(*kv.second.list);
  return *this;
}

WsActionEntry::~WsActionEntry() {
  for (auto& kv : values) delete kv.second.list;
}

WsActionEntry& WsActionEntry::Set(const std::string& field, std::initializer_list<double> numbers) {
  values[field].numbers.assign(numbers.begin(), numbers.end());
  return *this;
}

WsActionEntry& WsActionEntry::Text(const std::string& field, const std::string& text) {
  values[field].text = text;
  return *this;
}

WsActionEntry& WsActionEntry::List(const std::string& field, const WsActionList& list) {
  WsFieldValue& v = values[field];
  delete v.list;
  v.list = new WsActionList(list);
  return *this;
}

void WriteSlotValues(WorldScript& out, const char* slotList, const std::map<std::string, WsFieldValue>& values,
                     int vwtVersion) {
  std::istringstream slots(slotList);
  std::string slot;
  std::map<std::string, size_t> used;  // the numbers of each field written so far
  while (slots >> slot) {
    const size_t colon = slot.rfind(':');
    const std::string name = slot.substr(0, colon);
    const char type = slot[colon + 1];
    auto it = values.find(name);
    const WsFieldValue* v = it == values.end() ? nullptr : &it->second;
    // Repeats of a name take successive numbers: "pos:F pos:F pos:F" with {1, 2} writes 1, 2 and
    // then 0, as index 2 is past the end.
    const size_t index = used[name]++;
    const double number = v && index < v->numbers.size() ? v->numbers[index] : 0.0;
    switch (type) {
      // Going through int64_t lets -1 come out as 0xFFFFFFFF; a direct cast of a negative double
      // to uint32_t is undefined.
      case 'H': out.Hex((uint32_t)(int64_t)number); break;
      case 'F': out.Float((float)number); break;
      case 'S': out.Str(v ? v->text : std::string()); break;
      case 'L': {
        const WsActionList empty;
        const WsActionList& list = v && v->list ? *v->list : empty;
        out.Int(v && !v->numbers.empty() ? (int64_t)v->numbers[0] : (int64_t)list.size());
        WriteActionList(out, list, vwtVersion);
        break;
      }
      default: out.Int((int64_t)number); break;
    }
  }
}

bool WriteBlockFields(WorldScript& out, const std::string& ident, const std::map<std::string, WsFieldValue>& values,
                      int vwtVersion) {
  const WsBlockRow* row = WsFindBlockRow(ident);
  if (!row) return false;
  WriteSlotValues(out, row->slots, values, vwtVersion);
  return true;
}

void WriteActionEntry(WorldScript& out, const WsActionEntry& e, int vwtVersion) {
  const WsBlockRow* row = e.action.empty() ? nullptr : WsFindBlockRow(e.action);
  out.Hex(e.actionCRC ? e.actionCRC : WsActionKey(e.action));
  out.Int(e.useDelayInFrames).Int(e.delay).Int(e.useRepeatDelayInFrames).Int(e.repeatDelay);
  out.Int(e.repeatCount).Int(e.repeatUntilFinished).Int(e.blockSubsequentActions);
  if (vwtVersion <= 122) out.Int(0);
  // The fields go into a script of their own first because their token count stands before them in
  // the output. The layout CRC counts too: a row with three integer slots gives 4.
  WorldScript fields;
  fields.Hex(e.layoutCRC >= 0 ? (uint32_t)e.layoutCRC : row ? row->layoutCRC : 0u);
  if (row) WriteBlockFields(fields, e.action, e.values, vwtVersion);
  out.Int(e.tokenCount != kWsAutoCount ? e.tokenCount : fields.TokenCount());
  out.Append(fields);
}

void WriteActionList(WorldScript& out, const WsActionList& list, int vwtVersion) {
  for (const WsActionEntry& e : list) WriteActionEntry(out, e, vwtVersion);
}

}  // namespace qftools

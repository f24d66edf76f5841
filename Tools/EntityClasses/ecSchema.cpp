// Reading and checking the entity-class schema (see ecSchema.h).
#include "ecSchema.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace ecschema {

using gensupport::Fail;

namespace {

// Splits at any run of white space, so a line of blanks alone gives an empty vector, which
// ReadSchema skips before it looks at the first word.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}


// Kinds that stand alone as a type word; ParseField rejects an argument after a colon for them.
const std::set<std::string> kPlainKinds = {"float", "char", "uchar", "short", "ushort", "int", "uint", "colour",
                                           "vector", "node", "attribute", "actions"};
// What may follow "asset:" in a type word. The form "-" means no kind, and ParseField accepts it
// only together with the notregistered note.
const std::set<std::string> kAssetKinds = {"texture",   "actor",       "fulltexture",    "stringtable",
                                           "animactor", "cameraactor", "animation",      "privatetexture",
                                           "privatestringtable", "-"};

}  // namespace

// Flattens a field into its non-record fields, calling itself for records inside records and
// building the full path as the name. A record field p with count 2 and members x and y gives
// p[0].x, p[0].y, p[1].x, p[1].y; count 0 means a single record without an index, so p.x and p.y.
// A field that is no record comes back unchanged.
std::vector<Field> Leaves(const Schema& s, const Field& f) {
  if (f.kind != "record") return {f};
  std::vector<Field> out;
  const RecordDef* r = s.Record(f.arg);
  // Fail must not return: r is dereferenced right after, and the other checks here rely on the
  // same.
  if (!r) Fail(f.name, "no record " + f.arg);
  for (int i = 0; i < (f.count ? f.count : 1); ++i)
    for (Field m : r->members) {
      m.name = f.name + (f.count ? "[" + std::to_string(i) + "]" : "") + "." + m.name;
      for (const Field& leaf : Leaves(s, m)) out.push_back(leaf);
    }
  return out;
}

// Number of tokens read at a field's own place in the order. An engine flag word takes none, since
// each of its flags has an item of its own from a "flag" line. An asset takes two, its CRC and
// deploy location, but one when a "deploy" line has moved the location to a separate item.
int Tokens(const Field& f) {
  if (f.kind == "eflags") return 0;
  if (f.kind == "colour") return 4;
  if (f.kind == "vector") return 3;
  if (f.kind == "asset" && f.deployApart) return 1;
  if (f.kind == "attribute" || f.kind == "asset") return 2;
  return 1;
}

namespace {

Field ParseField(const std::string& where, const std::vector<std::string>& w) {
  if (w.size() < 3) Fail(where, "an attribute needs a name, a type and a default");
  Field f;
  f.name = w[0];
  const std::string& type = w[1];
  const size_t colon = type.find(':');
  // Without a colon the position is npos, and substr then takes the whole word as the kind.
  f.kind = type.substr(0, colon);
  f.arg = colon == std::string::npos ? "" : type.substr(colon + 1);
  f.def = w[2];
  if (kPlainKinds.count(f.kind)) {
    if (!f.arg.empty()) Fail(where, "type " + type + " takes no argument");
  } else if (f.kind == "record") {
    if (f.arg.empty()) Fail(where, "type " + type + " names no record");
  } else if (f.kind == "enum" || f.kind == "gflags" || f.kind == "eflags") {
    if (f.arg.empty()) Fail(where, "type " + type + " names no type");
  } else if (f.kind == "string") {
    // A missing or non-numeric capacity becomes 0 through atoi and fails the range test, which
    // admits 2 to 255.
    f.capacity = atoi(f.arg.c_str());
    if (f.capacity <= 1 || f.capacity > 255) Fail(where, "string capacity of " + type);
  } else if (f.kind == "asset") {
    if (!kAssetKinds.count(f.arg))
      Fail(where, "asset form of " + type +
                      " (the forms: texture actor fulltexture stringtable animactor cameraactor animation"
                      " privatetexture privatestringtable)");
  } else {
    Fail(where, "unknown type " + type);
  }
  // Notes may come in any order. A count= on a field that is no record, or a range= without a
  // comma, matches no branch and ends as an unknown note.
  for (size_t i = 3; i < w.size(); ++i) {
    const std::string& n = w[i];
    if (n == "blended") f.blend = 1;
    else if (n == "notblended") f.blend = 0;
    else if (n == "notregistered") f.notRegistered = true;
    else if (n.rfind("range=", 0) == 0 && n.find(',') != std::string::npos) f.range = n.substr(6);
    else if (n.rfind("count=", 0) == 0 && f.kind == "record") {
      f.count = atoi(n.c_str() + 6);
      if (f.count < 1) Fail(where, "an array of fewer than one record");
    }
    else if (n.rfind("view=", 0) == 0 && n.find('[') != std::string::npos && n.back() == ']') {
      // "view=pos[3]" has its bracket at index 8, so the name is the 3 characters from index 5,
      // "pos", and the count is 3. The view covers this field and the ones after it; Check tests
      // that they exist and match.
      f.view = n.substr(5, n.find('[') - 5);
      f.viewCount = atoi(n.c_str() + n.find('[') + 1);
      if (f.viewCount < 2) Fail(where, "a view of fewer than two fields");
    } else {
      Fail(where, "unknown note " + n);
    }
  }
  if (f.kind == "asset" && f.arg == "-" && !f.notRegistered) Fail(where, "an asset of no kind must be notregistered");
  return f;
}

}  // namespace

// Reads the file line by line, appending to s. The first word of a line selects its meaning, and
// cls or rec remembers which class or record is open; at most one of them is set. Both point into
// growing vectors, so each is set again whenever its vector gets a new element. References to
// enumerations and flag words are left to Check, which lets a class name a type that is declared
// further down.
void ReadSchema(const std::string& path, Schema& s) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::string line;
  int lineNo = 0;
  Class* cls = nullptr;
  RecordDef* rec = nullptr;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string& head = w[0];
    if (head == "enum" || head == "extern") {
      if (w.size() < 4) Fail(where, "an enumeration needs a type, a prefix and values");
      EnumDef e;
      e.type = w[1];
      e.prefix = w[2];
      e.external = head == "extern";
      for (size_t i = 3; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) Fail(where, "enumerator without a value: " + w[i]);
        // Base 0 lets a value be decimal or, with 0x, hexadecimal: "Red=0x10" gives Red the value
        // 16.
        e.items.emplace_back(w[i].substr(0, eq), strtol(w[i].c_str() + eq + 1, nullptr, 0));
      }
      if (s.Enum(e.type)) Fail(where, "enumeration " + e.type + " given twice");
      s.enums.push_back(e);
      cls = nullptr;
      rec = nullptr;
    } else if (head == "gflags" || head == "eflags") {
      // The limit of 34 words is the keyword, the type and 32 flags.
      if (w.size() < 3 || w.size() > 34) Fail(where, "a flag word needs a type and 1 to 32 flags");
      FlagDef f;
      f.type = w[1];
      f.game = head == "gflags";
      f.flags.assign(w.begin() + 2, w.end());
      s.flags.push_back(f);
      cls = nullptr;
      rec = nullptr;
    } else if (head == "record") {
      if (w.size() != 2) Fail(where, "a record needs a name");
      if (s.Record(w[1])) Fail(where, "record " + w[1] + " given twice");
      s.records.push_back({w[1], where, {}});
      rec = &s.records.back();
      cls = nullptr;
    } else if (head == "class") {
      // The display name may contain spaces, so it is cut from the raw line between the quotes,
      // and the words before and after it are split separately. After the closing quote, "-
      // DOOR=12 1A2B 0x30" gives no parent, id name DOOR, id 12, contents 0x1A2B and runtime 0x30.
      const size_t q1 = line.find('"'), q2 = line.find('"', q1 + 1);
      if (q1 == std::string::npos || q2 == std::string::npos) Fail(where, "no quoted display name");
      Class c;
      c.where = where;
      c.name = Words(line.substr(0, q1)).at(1);
      c.display = line.substr(q1 + 1, q2 - q1 - 1);
      std::vector<std::string> rest = Words(line.substr(q2 + 1));
      if (rest.size() != 4) Fail(where, "a class needs a parent, an id, a contents CRC and a runtime class");
      c.parent = rest[0] == "-" ? "" : rest[0];
      const size_t eq = rest[1].find('=');
      if (eq == std::string::npos) Fail(where, "class id without a value");
      c.idName = rest[1].substr(0, eq);
      c.id = atoi(rest[1].c_str() + eq + 1);
      c.contents = (uint32_t)strtoul(rest[2].c_str(), nullptr, 16);
      // "-" stands for 0, a word starting with 0x is taken as the hexadecimal value itself, and
      // any other word is a name to be hashed.
      c.runtime = rest[3] == "-" ? 0u : rest[3].rfind("0x", 0) == 0 ? (uint32_t)strtoul(rest[3].c_str(), nullptr, 16)
                                                                     : Crc(rest[3], false);
      s.classes.push_back(c);
      cls = &s.classes.back();
      rec = nullptr;
    } else if (rec) {
      // An open record takes every line that starts no new declaration, so words such as block or
      // flag are ordinary member names here, while in a class they are keywords.
      Field f = ParseField(where, w);
      if (f.kind == "eflags" || f.kind == "actions" || !f.view.empty())
        Fail(where, "a record member is no engine flag word, action list or view");
      if (f.kind == "record" && !s.Record(f.arg)) Fail(where, "record " + f.arg + " is not given before");
      rec->members.push_back(f);
    } else if (!cls) {
      Fail(where, "an attribute line outside a class");
    } else if (head == "block") {
      if (w.size() != 2) Fail(where, "a block needs a name");
      cls->blocks.push_back(w[1]);
    } else if (head == "use") {
      // A block another class declared before, its attributes and their token order repeated.
      if (w.size() != 2) Fail(where, "a use needs a block");
      // The first class in file order that has the block wins. The open class is left out of the
      // search, so it cannot repeat a block of its own.
      const Class* owner = nullptr;
      int ownerBlock = -1;
      for (const Class& k : s.classes)
        for (size_t b = 0; b < k.blocks.size() && &k != cls; ++b)
          if (k.blocks[b] == w[1] && !owner) owner = &k, ownerBlock = (int)b;
      if (!owner) Fail(where, "block " + w[1] + " is no block of a class given before");
      const int first = (int)cls->fields.size();
      // Maps the owner's field numbers to the new ones, with -1 for fields of other blocks. If the
      // block holds the owner's fields 2 and 3 of 5 and this class already has 6 fields, index
      // becomes -1, -1, 6, 7, -1.
      std::vector<int> index(owner->fields.size(), -1);
      cls->blocks.push_back(w[1]);
      for (size_t i = 0; i < owner->fields.size(); ++i)
        if (owner->fields[i].block == ownerBlock) {
          Field f = owner->fields[i];
          f.block = (int)cls->blocks.size() - 1;
          index[i] = (int)cls->fields.size();
          cls->fields.push_back(f);
        }
      // Items are copied in the owner's order with their field numbers translated, so flag and
      // deploy tokens keep their places among the others. The comparison with first also drops the
      // -1 entries.
      for (const Item& it : owner->items)
        if (index[it.field] >= first) cls->items.push_back({index[it.field], it.flag});
      cls->shared.push_back(cls->blocks.size() - 1);
    } else if (head == "classwide") {
      // Drops the keyword, so that ParseField finds the name, type and default where it expects
      // them.
      std::vector<std::string> rest(w.begin() + 1, w.end());
      Field f = ParseField(where, rest);
      if (f.kind != "float" && f.kind != "int" && f.kind != "uint" && f.kind != "enum")
        Fail(where, "a class-wide value is a float, an int, a uint or an enumeration");
      cls->classWide.push_back(f);
    } else if (head == "ownroot") {
      if (cls->parent.empty()) Fail(where, "an own root needs a parent to derive from");
      cls->ownRoot = true;
    } else if (head == "checked") {
      cls->checked = true;
    } else if (head == "override") {
      if (w.size() != 3) Fail(where, "an override needs a field and a value");
      cls->overrides.emplace_back(w[1], w[2]);
    } else if (head == "deploy") {
      // The deploy location of an asset reference declared before, read here rather than after its CRC.
      if (w.size() != 2) Fail(where, "a deploy token needs an asset reference");
      int index = -1;
      // A reference whose location is already apart does not match, so a second deploy line for
      // the same asset fails.
      for (size_t i = 0; i < cls->fields.size(); ++i)
        if (cls->fields[i].name == w[1] && cls->fields[i].kind == "asset" && !cls->fields[i].deployApart) index = (int)i;
      if (index < 0) Fail(where, w[1] + " is no asset reference of the class declared before");
      cls->fields[index].deployApart = true;
      cls->items.push_back({index, kDeployItem});
    } else if (head == "flag") {
      if (w.size() != 3) Fail(where, "a flag token needs a field and a flag");
      int index = -1;
      // Only the field is looked up here; whether its type has this flag is tested in Check, once
      // all flag words are known.
      for (size_t i = 0; i < cls->fields.size(); ++i)
        if (cls->fields[i].name == w[1] && cls->fields[i].kind == "eflags") index = (int)i;
      if (index < 0) Fail(where, w[1] + " is no engine flag word of the class declared before");
      cls->items.push_back({index, w[2]});
    } else {
      // Fields are numbered into the latest block, so without one the block number would be -1.
      if (cls->blocks.empty()) Fail(where, "an attribute before the class's first block");
      Field f = ParseField(where, w);
      f.block = (int)cls->blocks.size() - 1;
      cls->fields.push_back(f);
      // The order of items is the token order. An empty flag stands for the field's own tokens; an
      // engine flag word gets no such item, only those its flag lines add.
      if (f.kind != "eflags") cls->items.push_back({(int)cls->fields.size() - 1, ""});
    }
  }
  // Built after the last line because the entries point into s.enums, whose elements can move
  // while it grows. Keys are prefix plus name: prefix kCol and item Red=2 give kColRed with value
  // 2.
  s.enumerators.clear();
  for (const EnumDef& e : s.enums)
    for (const auto& item : e.items) s.enumerators[e.prefix + item.first] = {&e, item.second};
}

// --- Checks --------------------------------------------------------------------------------------------

void Check(const Schema& s, bool engine) {
  std::set<int> ids;
  std::set<uint32_t> crcs;
  std::set<std::string> names;
  for (size_t ci = 0; ci < s.classes.size(); ++ci) {
    const Class& c = s.classes[ci];
    // An id that was not a number was read as 0 and fails here too.
    if (c.id <= 0 || c.id >= 379) Fail(c.where, "class id outside 1 to 378");
    if (!ids.insert(c.id).second) Fail(c.where, "class id " + std::to_string(c.id) + " taken");
    // The CRCs are compared, not the names, so two different names with the same CRC also clash.
    if (!crcs.insert(Crc(c.display, true)).second) Fail(c.where, "display name CRC taken");
    if (!names.insert(c.name).second) Fail(c.where, "class " + c.name + " given twice");
    if (!c.parent.empty()) {
      // The pointer difference is the parent's index in s.classes; it must be below ci, which also
      // rules out a class that names itself as parent.
      const Class* p = s.Find(c.parent);
      // Parents come first, so that each header can include its parent's.
      if (!p || p - &s.classes[0] >= (long)ci) Fail(c.where, "parent " + c.parent + " is not a class given before");
    }
    if (c.ownRoot && !c.fields.empty()) Fail(c.where, "an own root adds no attributes");
    if (c.checked && engine && c.Engine()) Fail(c.where, "an engine class's record is read by the upper layer unchecked");
    // Find cannot give null here, because the parent was looked up above.
    if (c.checked && !c.parent.empty() && !s.Find(c.parent)->checked)
      Fail(c.where, "a checked class reads its parent's record checked too");
    std::set<std::string> fieldNames;
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const Field& f = c.fields[i];
      if (!fieldNames.insert(f.name).second) Fail(c.where, "two fields named " + f.name);
      // The upper layer registers basic texture and actor clients and blends as the game does; the other
      // forms need the game's template.
      if (engine && c.Engine() && f.kind == "asset" && f.arg != "texture" && f.arg != "actor")
        Fail(c.where, "an engine class's " + f.name + " needs the game's template (asset forms)");
      if (f.kind == "enum" && !s.Enum(f.arg)) Fail(c.where, "unknown enumeration " + f.arg);
      if (f.kind == "record" && !s.Record(f.arg)) Fail(c.where, "unknown record " + f.arg);
      // This test comes before the next one, which dereferences the flag word.
      if ((f.kind == "gflags" || f.kind == "eflags") && !s.Flags(f.arg)) Fail(c.where, "unknown flag word " + f.arg);
      if ((f.kind == "gflags" || f.kind == "eflags") && s.Flags(f.arg)->game != (f.kind == "gflags"))
        Fail(c.where, f.arg + " is not a " + f.kind + " word");
      if (!f.view.empty()) {
        // With 5 fields, a view of 3 may start at field 2 (2 + 3 = 5) but not at field 3.
        if (i + f.viewCount > c.fields.size()) Fail(c.where, "view " + f.view + " runs past the class");
        // The covered fields must share kind, argument and block with the first. None may start a
        // view itself, so views never overlap.
        for (int k = 1; k < f.viewCount; ++k) {
          const Field& g = c.fields[i + k];
          if (g.kind != f.kind || g.arg != f.arg || g.block != f.block || !g.view.empty())
            Fail(c.where, "view " + f.view + " over fields of other types or blocks");
        }
        if (f.kind == "vector" || f.kind == "string" || (f.kind == "record" && f.count))
          Fail(c.where, "a view over vectors, strings or arrays of records");
      }
    }
    // Must follow the field loop, which has made sure that each flag word exists before fd is
    // used. Items left after the filter come from flag lines, directly or through a used block, so
    // their field is an engine flag word.
    for (const Item& it : c.items)
      if (!it.flag.empty() && it.flag != kDeployItem) {
        const FlagDef* fd = s.Flags(c.fields[it.field].arg);
        if (std::find(fd->flags.begin(), fd->flags.end(), it.flag) == fd->flags.end())
          Fail(c.where, it.flag + " is no flag of " + fd->type);
      }
  }
}

}  // namespace ecschema

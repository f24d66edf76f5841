// The entity-class schema as ecgen reads it: enumerations, flag words and classes with their blocks,
// attributes and token items, read from the schema file and checked before anything is written.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../Lib/generatorSupport.h"

namespace ecschema {

struct EnumDef {
  std::string type, prefix;
  std::vector<std::pair<std::string, long>> items;
  bool external = false;
};

struct FlagDef {
  std::string type;
  bool game = false;
  std::vector<std::string> flags;
};

struct Field {
  std::string name, kind, arg, def;
  int capacity = 0;  // strings
  int blend = -1;    // -1 the type's rule, 0 not blended, 1 blended
  bool notRegistered = false;
  /// The range a checked class's reader holds a number to ("low,high"); empty for none.
  std::string range;
  std::string view;  // the array this field starts
  int viewCount = 0;
  int block = 0;
  int count = 0;  // a nested record: 0 one record, else an array of count records
  /// An asset reference whose deploy location token stands apart from its CRC, where a "deploy" line
  /// of the class places it.
  bool deployApart = false;
};

/// A nested record (_TFE<name>PSD) that attributes hold, alone or as an array, read member by member.
struct RecordDef {
  std::string name, where;
  std::vector<Field> members;
};

/// One token item of a class in token order: a field, one flag of an engine flag word, or the deploy
/// location of an asset reference read apart from its CRC (flag kDeployItem).
struct Item {
  int field;
  std::string flag;  // empty for a field
};
inline const char kDeployItem[] = "#deploy";

struct Class {
  std::string name, display, parent, idName, where;
  int id = 0;
  uint32_t contents = 0, runtime = 0;
  std::vector<std::string> blocks;
  std::vector<Field> fields;
  std::vector<Item> items;
  std::vector<std::pair<std::string, std::string>> overrides;
  /// Derives from its parent in code (and reads the parent's record) but is a root of its own among the
  /// entity classes: HasParentClass answers 0 for every id.
  bool ownRoot = false;
  /// Reads its record through the checked record reader: a value missing, of the wrong token type, an
  /// enumeration out of its range or an action count the data cannot hold refuses the record with a
  /// logged error and fails the world's load (the class keeps its defaults). A node reference the
  /// world does not hold is told with a warning when it is fixed up.
  bool checked = false;
  /// Class-wide values (one for the whole class, not part of the record), set by the first
  /// InitEntityClass of any instance behind a one-shot guard: a name, a plain type and a value.
  std::vector<Field> classWide;
  /// The blocks (by index) declared by an earlier class and used here again.
  std::vector<size_t> shared;
  /// An engine default class (ids 1 to 51 of the game's schemas): its header needs no game header.
  bool Engine() const { return id >= 1 && id <= 51; }
};

struct Schema {
  std::vector<EnumDef> enums;
  std::vector<FlagDef> flags;
  std::vector<Class> classes;
  std::vector<RecordDef> records;
  std::map<std::string, std::pair<const EnumDef*, long>> enumerators;  // full name: its enumeration and value
  const EnumDef* Enum(const std::string& t) const {
    for (const EnumDef& e : enums)
      if (e.type == t) return &e;
    return nullptr;
  }
  const FlagDef* Flags(const std::string& t) const {
    for (const FlagDef& f : flags)
      if (f.type == t) return &f;
    return nullptr;
  }
  const RecordDef* Record(const std::string& name) const {
    for (const RecordDef& r : records)
      if (r.name == name) return &r;
    return nullptr;
  }
  const Class* Find(const std::string& name) const {
    for (const Class& c : classes)
      if (c.name == name) return &c;
    return nullptr;
  }
};

/// The engine's name CRC (lower-cased when lower is set).
inline uint32_t Crc(const std::string& s, bool lower) { return gensupport::NameCrc(s, lower); }
/// The attribute itself, or for a nested record each member of each element in order, named by its
/// path ("outer.member", "outer[1].member").
std::vector<Field> Leaves(const Schema& s, const Field& f);
/// The tokens an attribute takes where it stands (an engine flag word's stand on their own lines).
int Tokens(const Field& f);
/// Adds the rows of that file to the schema; stops the program with a message naming the line when a row
/// is malformed.
void ReadSchema(const std::string& path, Schema& s);
/// Stops the program with a message when a class cannot be placed: a taken id or name, an unknown
/// type, parent or flag, or a view over fields of other kinds. With engine set, an engine default class
/// may use no type whose operations need the game's template (asset forms beyond the basic texture and
/// actor).
void Check(const Schema& s, bool engine);

}  // namespace ecschema

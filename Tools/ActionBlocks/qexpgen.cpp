// qexpgen: writes the parameter blocks of every script action and condition from the block schema.
//
//   qexpgen SCHEMA BUILT_HANDLERS OUTDIR
//
// For each schema row it writes OUTDIR/qexp_<Handler>.h (the block class: constructor, factory, Parse,
// PostLoadFixup, the registration slots, FreeData, GetObjectName and the copy of its parameters),
// then OUTDIR/qexpRegistry.cpp (the two registries, sorted by key), OUTDIR/qexpHandlerStandIns.cpp
// (a handler that does nothing for every row whose handler is not listed in BUILT_HANDLERS) and
// OUTDIR/qexpSchema.inc (the rows as the world-script writer needs them). A schema row whose token count
// differs from its fields, a class not named by the naming rule, or two rows of one key stop it with a
// message naming the row and status 1. Files whose text is unchanged are not rewritten.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../Lib/generatorSupport.h"

namespace {

using gensupport::Fail;
using gensupport::Hex8;
using gensupport::WriteIfChanged;

// One schema field, or a group of same-kind values when members is not empty. Pos[a,b]:float, for
// instance, gives name Pos, kind float and members a and b.
struct Field {
  // A deploy field bears the name of the assetcrc field it completes. ReadSchema refuses one that
  // has no such partner.
  std::string name;  // member name ("" for a deploy-location part)
  std::string kind;  // node sector float char byte short ushort int hex vector colour attribute class
                     // string enum asset assetcrc deploy flags list struct
  std::string type;  // the enum, flags or structure type
  // Decides the client kind and the flag that the generated registration call passes.
  std::string assetType;  // actor or data
  // Length of the emitted char array, which is also the limit handed to fReadString through
  // sizeof.
  int capacity = 0;       // strings
  // Only the number of names affects the output: one token is read per flag, and the names
  // themselves are not written.
  std::vector<std::string> flagNames;
  std::vector<std::string> members;  // a group: the named members
  std::vector<Field> structFields;   // a group of structures: the fields of one element
};

// One schema row. ReadSchema fills it and checks it, and the writers take it as consistent: tokens
// equals the sum over fields, and cls is CF followed by handler.
struct Block {
  bool isAction = false;
  std::string cls, ident, handler;
  // Written in hexadecimal in the schema. It ends up in the block's psdContentsCrc and in the
  // writer's table.
  uint32_t layout = 0;
  int tokens = 0;
  std::vector<Field> fields;
  // CRC of handler, not of the quoted script name. The registries are ordered by it, so it must be
  // non-zero and unique among actions and among conditions.
  uint32_t key = 0;
  // Kept so that a key clash, found only after sorting, can still name its row.
  int line = 0;
};

// The one place where registry keys are computed. Changing the flag passed here changes the keys
// and the order of both registries.
uint32_t LwrCrc(const std::string& s) { return gensupport::NameCrc(s, true); }

// Splits at sep only outside brackets, so a:int,b:flags<T>(x,y) gives two pieces at the commas,
// not three. Angle brackets do not count as nesting. An empty piece at the end is dropped, and
// empty input gives an empty vector, which the flags check in ParseKind relies on.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') --depth;
    if (c == sep && depth == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

/// Between the first open and its matching close bracket.
std::string Inside(const std::string& s, char open, char close) {
  // The close is searched from the end, so nested brackets stay in the result: from
  // S{a:int,b:flags<T>(x,y)} the braces yield everything between the outer pair. A missing bracket
  // yields an empty string, not an error, and callers test for that where it matters.
  const size_t a = s.find(open), b = s.rfind(close);
  if (a == std::string::npos || b == std::string::npos || b < a) return "";
  return s.substr(a + 1, b - a - 1);
}

// Turns the text after a field's colon into a Field. Plain kinds must match exactly and the others
// are recognised by their prefix, with structures last because they are known only by a brace
// somewhere in the text. The checks count on Fail not returning, as the code after them uses the
// values as good.
Field ParseKind(const std::string& where, const std::string& name, const std::string& k) {
  Field f;
  f.name = name;
  static const std::set<std::string> plain = {"node", "sector", "float", "char", "byte", "short", "ushort", "int",
                                              "hex", "vector", "colour", "attribute", "class", "list", "deploy"};
  if (plain.count(k)) {
    f.kind = k;
  } else if (k.rfind("string", 0) == 0) {
    f.kind = "string";
    // Six is the length of "string": string32 gives 32. A missing number gives 0 and is refused
    // below together with 1.
    f.capacity = atoi(k.c_str() + 6);
    if (f.capacity <= 1) Fail(where, "string capacity in " + k);
  } else if (k.rfind("enum<", 0) == 0) {
    f.kind = "enum";
    f.type = Inside(k, '<', '>');
  } else if (k.rfind("asset<", 0) == 0 || k.rfind("assetcrc<", 0) == 0) {
    // Character 5 tells the two spellings apart: it is '<' in asset< and 'c' in assetcrc<.
    f.kind = k[5] == 'c' ? "assetcrc" : "asset";
    f.assetType = Inside(k, '<', '>');
    if (f.assetType != "actor" && f.assetType != "data") Fail(where, "asset type in " + k);
  } else if (k.rfind("flags<", 0) == 0) {
    f.kind = "flags";
    f.type = k.substr(6, k.find('>') - 6);
    f.flagNames = Split(Inside(k, '(', ')'), ',');
    // A missing or empty name list arrives here as an empty vector. The flags of one field are
    // read into a single allBits value, so their number is bounded.
    if (f.flagNames.empty() || f.flagNames.size() > 32) Fail(where, "flags in " + k);
  } else if (k.find('{') != std::string::npos) {
    f.kind = "struct";
    f.type = k.substr(0, k.find('{'));
    for (const std::string& sf : Split(Inside(k, '{', '}'), ',')) {
      const size_t colon = sf.find(':');
      if (colon == std::string::npos) Fail(where, "structure field " + sf);
      // Recursion on the part after the first colon, so a structure field may itself be an enum, a
      // string or flags with its own bracketed list.
      f.structFields.push_back(ParseKind(where, sf.substr(0, colon), sf.substr(colon + 1)));
      // BlockHeader replicates and frees only lists that are fields of the block itself, and it
      // collects enum types one structure level down. Deeper nesting would miss both.
      if (f.structFields.back().kind == "list" || f.structFields.back().kind == "struct")
        Fail(where, "a structure holds plain values only");
    }
  } else {
    Fail(where, "unknown kind " + k);
  }
  return f;
}

// Tokens taken by one value of the field, with members left out. The counts must agree with the
// reads in EmitRead and the slots in Slots: a structure of a vector and an int counts 3 + 1 = 4
// and must read four tokens and print four slots.
int KindTokens(const Field& f) {
  if (f.kind == "vector") return 3;
  if (f.kind == "colour") return 4;
  if (f.kind == "attribute" || f.kind == "asset") return 2;
  if (f.kind == "flags") return (int)f.flagNames.size();
  if (f.kind == "struct") {
    int n = 0;
    for (const Field& sf : f.structFields) n += KindTokens(sf);
    return n;
  }
  return 1;
}

// Each member of a group is a full value, so Pos[a,b]:vector takes 3 * 2 = 6 tokens.
int FieldTokens(const Field& f) { return KindTokens(f) * (f.members.empty() ? 1 : (int)f.members.size()); }

// Drops the spaces and capitalises only the first letter of what is left: "fade Out" becomes
// FadeOut, but "fade out" becomes Fadeout. Class, factory, header file name and key all build on
// this result.
std::string HandlerOf(const std::string& ident) {
  std::string h;
  for (char c : ident)
    if (c != ' ') h += c;
  if (!h.empty() && h[0] >= 'a' && h[0] <= 'z') h[0] = (char)(h[0] - 'a' + 'A');
  return h;
}

// Reads rows such as: action CFMoveTo "Move To" 0000ABCD 4 Target:node Pos:vector. The 4 is the
// listed token count, here 1 for the node and 3 for the vector. Blocks come back in file order;
// main sorts them.
std::vector<Block> ReadSchema(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<Block> blocks;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Counted before comments and blank lines are skipped, so messages give the true line of the
    // file.
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(lineNo);
    Block b;
    b.line = lineNo;
    // The script name may hold spaces, so the row is cut at the quotes first and only the parts on
    // either side are read word by word.
    const size_t q1 = line.find('"'), q2 = line.find('"', q1 + 1);
    if (q1 == std::string::npos || q2 == std::string::npos) Fail(where, "no quoted script name");
    std::istringstream head(line.substr(0, q1));
    std::string kind;
    head >> kind >> b.cls;
    if (kind != "action" && kind != "condition") Fail(where, "neither action nor condition");
    b.isAction = kind == "action";
    b.ident = line.substr(q1 + 1, q2 - q1 - 1);
    std::istringstream rest(line.substr(q2 + 1));
    std::string layout;
    rest >> layout >> b.tokens;
    b.layout = (uint32_t)strtoul(layout.c_str(), nullptr, 16);
    std::string item;
    // Fields are separated by white space, so a field with its brackets must be written without
    // spaces.
    while (rest >> item) {
      // For a group the search starts at the closing bracket, so the colon found is the one before
      // the kind. Otherwise the first colon counts, and later ones belong to structure fields.
      const size_t colon = item.find(':', item.find(']') == std::string::npos ? 0 : item.find(']'));
      if (colon == std::string::npos) Fail(where, "field without a kind: " + item);
      std::string name = item.substr(0, colon);
      std::vector<std::string> members;
      if (name.find('[') != std::string::npos) {
        members = Split(Inside(name, '[', ']'), ',');
        name = name.substr(0, name.find('['));
      }
      Field f = ParseKind(where, name, item.substr(colon + 1));
      f.members = members;
      b.fields.push_back(f);
    }
    b.handler = HandlerOf(b.ident);
    if (b.cls != "CF" + b.handler) Fail(where, b.cls + " is not named CF" + b.handler);
    int tokens = 0;
    std::set<std::string> names;
    for (const Field& f : b.fields) {
      // A deploy field repeats the name of its assetcrc field on purpose, so it skips the
      // duplicate check. Its own entry exists only to mark where the deploy token stands in the
      // row.
      if (f.kind == "deploy") {
        bool found = false;
        for (const Field& g : b.fields) found |= g.kind == "assetcrc" && g.name == f.name;
        if (!found) Fail(where, "deploy location of no split asset " + f.name);
      } else if (!names.insert(f.name).second) {
        Fail(where, "two fields named " + f.name);
      }
      tokens += FieldTokens(f);
    }
    // Guards the parser's position: a block that reads one token too many or too few would shift
    // everything read after it.
    if (tokens != b.tokens) Fail(where, "fields of " + std::to_string(tokens) + " tokens, listed " + std::to_string(b.tokens));
    b.key = LwrCrc(b.handler);
    blocks.push_back(b);
  }
  return blocks;
}

// --- Writing -------------------------------------------------------------------------------------------

std::string CType(const Field& f) {
  // Gives the element type only. A string yields char and needs Suffix after the member name. Both
  // asset kinds share TFAssetRef, which also receives the deploy part, so a deploy field has no
  // type and is skipped where members are declared.
  const std::string& k = f.kind;
  if (k == "node" || k == "sector") return "TFWorldNodeRef";
  if (k == "float") return "float";
  if (k == "char") return "char";
  if (k == "byte") return "unsigned char";
  if (k == "short") return "short";
  if (k == "ushort") return "unsigned short";
  if (k == "int") return "int";
  if (k == "hex") return "unsigned int";
  if (k == "vector") return "TBVector";
  if (k == "colour") return "TFColour";
  if (k == "attribute") return "TFAssetAttribute";
  if (k == "class") return "TFEntityClassRef";
  if (k == "string") return "char";
  if (k == "enum" || k == "flags" || k == "struct") return f.type;
  if (k == "asset" || k == "assetcrc") return "TFAssetRef";
  if (k == "list") return "CFActionListEntry*";
  return "";
}

std::string Suffix(const Field& f) { return f.kind == "string" ? "[" + std::to_string(f.capacity) + "]" : ""; }

/// The statements that read one value of the field's kind into lvalue.
void EmitRead(std::ostringstream& o, const Field& f, const std::string& v, const std::string& ind) {
  // The target v is a field name, a member of a group or a dotted path such as Item.Count.
  // Statements come out in token order. An asset emits its two reads side by side, while assetcrc
  // and deploy emit the same two apart, with other fields allowed between them. A structure emits
  // the reads of its fields in turn.
  const std::string& k = f.kind;
  if (k == "node" || k == "sector") o << ind << "fReadNodeRef(parser, " << v << ");\n";
  else if (k == "float") o << ind << v << " = parser->fGetNextFloat();\n";
  else if (k == "char" || k == "byte" || k == "short" || k == "ushort")
    o << ind << v << " = (" << CType(f) << ")parser->fGetNextInt();\n";
  else if (k == "int") o << ind << v << " = parser->fGetNextInt();\n";
  else if (k == "hex") o << ind << v << " = parser->fGetNextHex8(0);\n";
  else if (k == "vector") o << ind << "fReadVector(parser, " << v << ");\n";
  else if (k == "colour") o << ind << "fReadColour(parser, " << v << ");\n";
  else if (k == "attribute") o << ind << "fReadAssetAttribute(parser, " << v << ");\n";
  else if (k == "class") o << ind << "fReadEntityClassRef(parser, " << v << ");\n";
  else if (k == "string") o << ind << "fReadString(parser, " << v << ", (int)sizeof " << v << ");\n";
  else if (k == "enum") o << ind << v << " = (" << f.type << ")parser->fGetNextInt();\n";
  else if (k == "asset") o << ind << "fReadAssetCrc(parser, " << v << ");\n" << ind << "fReadAssetDeploy(parser, " << v << ");\n";
  else if (k == "assetcrc") o << ind << "fReadAssetCrc(parser, " << v << ");\n";
  else if (k == "deploy") o << ind << "fReadAssetDeploy(parser, " << v << ");\n";
  else if (k == "flags") o << ind << v << ".allBits = fReadEngineFlags(parser, " << f.flagNames.size() << ");\n";
  else if (k == "list") o << ind << v << " = parser->fParseActionList(parser->fGetNextInt());\n";
  else if (k == "struct")
    for (const Field& sf : f.structFields) EmitRead(o, sf, v + "." + sf.name, ind);
}

// Builds the whole header as text and checks nothing, since ReadSchema has already done so.
// Actions derive from CFActionListEntry because they can stand in action lists; conditions derive
// from the parameter base directly.
std::string BlockHeader(const Block& b, const std::set<std::string>& inlineHandlers) {
  std::ostringstream o;
  const std::string base = b.isAction ? "CFActionListEntry" : "CFFunctionActionParms";
  o << "// The parameter block of the script " << (b.isAction ? "action" : "condition") << " \"" << b.ident
    << "\". Generated by qexpgen from Tools/ActionBlocks/actionBlocks.txt: edit the schema, not this file.\n";
  o << "#pragma once\n#include \"frRuntime/fParameterBlock.h\"\n\n";
  // Sets, so that an enum used by several fields is declared once and the order of the output does
  // not depend on the order of the fields.
  std::set<std::string> enums, flagTypes;
  for (const Field& f : b.fields) {
    if (f.kind == "enum") enums.insert(f.type);
    for (const Field& sf : f.structFields)
      if (sf.kind == "enum") enums.insert(sf.type);
  }
  // With its underlying type fixed, an enum can be stored and cast to without its enumerators, so
  // the header needs no include for it. Repeating such a declaration in another header is legal.
  for (const std::string& e : enums) o << "enum " << e << " : int;\n";
  for (const Field& f : b.fields) {
    if (f.kind != "struct") continue;
    // A structure, unlike these enum declarations, may be defined only once, and the registry
    // includes every block header. The guard is per type, so rows sharing a type name must list
    // the same fields: the first definition seen is the one used.
    o << "#ifndef QEXP_STRUCT_" << f.type << "\n#define QEXP_STRUCT_" << f.type << "\nstruct " << f.type << " {\n";
    for (const Field& sf : f.structFields) o << "  " << CType(sf) << " " << sf.name << Suffix(sf) << ";\n";
    o << "};\n#endif\n";
  }
  if (!enums.empty()) o << "\n";
  const bool hasAssets = std::any_of(b.fields.begin(), b.fields.end(), [](const Field& f) {
    return f.kind == "asset" || f.kind == "assetcrc";
  });
  const bool hasLists = std::any_of(b.fields.begin(), b.fields.end(), [](const Field& f) { return f.kind == "list"; });

  o << "class " << b.cls << " : public " << base << " {\n public:\n";
  o << "  " << b.cls << "() { psdContentsCrc = " << Hex8(b.layout) << "; }\n";
  o << "  ~" << b.cls << "() override {}\n";
  // Parse
  o << "  void Parse(CFWorldFileParser* parser) override {\n    " << base << "::Parse(parser);\n";
  // The base class reads its tokens first, then the fields follow in schema order. That order is
  // the format of the stored block and must not be changed here alone.
  for (const Field& f : b.fields) {
    if (f.members.empty()) {
      EmitRead(o, f, f.name, "    ");
    } else {
      // Reading through the member names fills the array of the group as well, since both lie in
      // one union.
      for (const std::string& m : f.members) EmitRead(o, f, m, "    ");
    }
  }
  o << "  }\n";
  // PostLoadFixup
  o << "  void PostLoadFixup(CFMode_World* worldPtr) override {\n";
  bool fixes = false;
  for (const Field& f : b.fields) {
    // Only references to nodes and sectors, and lists that may contain them, need resolving once
    // the world is loaded.
    if (f.kind != "node" && f.kind != "sector" && f.kind != "list") continue;
    std::vector<std::string> names = f.members.empty() ? std::vector<std::string>{f.name} : f.members;
    for (const std::string& n : names) {
      fixes = true;
      if (f.kind == "node") o << "    fFixupNodeRef(worldPtr, " << n << ");\n";
      if (f.kind == "sector") o << "    fFixupSectorRef(worldPtr, " << n << ");\n";
      if (f.kind == "list") o << "    fPostLoadFixupActionList(" << n << ", worldPtr);\n";
    }
  }
  // Keeps the parameter used when the body would otherwise be empty.
  if (!fixes) o << "    (void)worldPtr;\n";
  o << "  }\n";
  // Registration
  if (hasAssets || hasLists) {
    o << "  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override {\n";
    for (const Field& f : b.fields) {
      if (f.kind == "asset" || f.kind == "assetcrc") {
        const bool data = f.assetType == "data";
        o << "    fRegisterAssetRef(" << f.name << ", " << (data ? "EFRESCLIENT_NONE" : "EFRESCLIENT_ACTOR") << ", "
          << (data ? 1 : 0) << ", worldPtr, globalCRC, localCRC);\n";
      }
      if (f.kind == "list") o << "    frRegisterActionList(" << f.name << ", worldPtr, globalCRC, localCRC);\n";
    }
    o << "  }\n  void UnregisterResourceClients() override {\n";
    // Mirrors the loop above: each asset or list registered there is released here, so a new kind
    // of resource has to be added to both.
    for (const Field& f : b.fields) {
      if (f.kind == "asset" || f.kind == "assetcrc") o << "    fUnregisterAssetRef(" << f.name << ");\n";
      if (f.kind == "list") o << "    frUnregisterActionList(" << f.name << ");\n";
    }
    o << "  }\n";
  }
  // FreeData
  o << "  void FreeData() override {";
  if (hasLists) {
    o << "\n";
    for (const Field& f : b.fields)
      if (f.kind == "list") o << "    frFreeActionList(&" << f.name << ");\n";
    o << "  ";
  }
  o << "}\n";
  o << "  const char* GetObjectName() override { return \"" << b.ident << "\"; }\n";
  // The copy of the parameters
  o << "  void CopyParameters(const CFFunctionActionParms* from) override {\n    " << base << "::CopyParameters(from);\n";
  // Left out for a block without fields, where src would be an unused variable.
  if (!b.fields.empty()) o << "    const " << b.cls << "* src = static_cast<const " << b.cls << "*>(from);\n";
  for (const Field& f : b.fields) {
    if (f.kind == "deploy") continue;
    // A list is replicated, not copied as a pointer. Two blocks holding one list would both pass
    // it to frFreeActionList.
    if (f.kind == "list") {
      o << "    " << f.name << " = frReplicateActionList(src->" << f.name << ");\n";
      continue;
    }
    // For a group the name is that of the union's array, so one copy covers all its members.
    o << "    memcpy(&" << f.name << ", &src->" << f.name << ", sizeof " << f.name << ");\n";
    // The bytes just copied include the source's client pointer, which belongs to the source's
    // registration. The copy starts without one.
    if (f.kind == "asset" || f.kind == "assetcrc") o << "    " << f.name << ".clientPtr = nullptr;\n";
  }
  o << "  }\n\n";
  // Fields, every one zero until Parse sets it
  for (const Field& f : b.fields) {
    // Already stored in the TFAssetRef of the assetcrc field with the same name.
    if (f.kind == "deploy") continue;
    const std::string t = CType(f);
    if (f.members.empty()) {
      o << "  " << t << " " << f.name << Suffix(f) << " = {};\n";
    } else {
      // A group can be reached as an array or by member name: Pos[a,b]:float becomes float Pos[2]
      // over a struct of float a, b. Only one member of a union may have an initialiser, so the
      // array carries it and clears the named members too. For strings the capacity follows the
      // count, as in Name[2][16].
      o << "  union {\n    " << t << " " << f.name << "[" << f.members.size() << "]" << Suffix(f) << " = {};\n    struct {\n      "
        << t << " ";
      for (size_t i = 0; i < f.members.size(); ++i) o << (i ? ", " : "") << f.members[i] << Suffix(f);
      o << ";\n    };\n  };\n";
    }
  }
  o << "};\n\n";
  if (b.isAction) {
    o << "inline CFActionListEntry* Pbf" << b.handler << "() { return new (\"File\", 0, 0x1001) " << b.cls << "(); }\n";
    if (inlineHandlers.count(b.handler))
      o << "/// The action is read like any other and does nothing.\ninline void " << b.handler
        << "(CFFunctionActionParms*) {}\n";
    else
      o << "void " << b.handler << "(CFFunctionActionParms* parms);\n";
  } else {
    o << "inline CFFunctionActionParms* Pbf" << b.handler << "() { return new (\"File\", 0, 0x1001) " << b.cls
      << "(); }\n";
    o << "int " << b.handler << "(CFFunctionActionParms* parms);\n";
  }
  return o.str();
}

/// The flat token slots of a field for the writer: "name:T" per token (T: H word, I integer, F float,
/// S string, L nested list).
void Slots(std::ostringstream& o, const Field& f, const std::string& name) {
  // Each token gets its own entry even where the name repeats: an attribute named Hp prints Hp:H
  // twice, and a vector prints its name three times with F. Structure fields are printed with
  // dotted names. Each entry starts with a space, so the finished string does too.
  const std::string& k = f.kind;
  auto put = [&](const std::string& n, char t) { o << " " << n << ":" << t; };
  if (k == "node" || k == "sector" || k == "hex" || k == "class" || k == "assetcrc") put(name, 'H');
  else if (k == "float") put(name, 'F');
  else if (k == "vector") for (int i = 0; i < 3; ++i) put(name, 'F');
  else if (k == "colour") for (int i = 0; i < 4; ++i) put(name, 'I');
  else if (k == "attribute") { put(name, 'H'); put(name, 'H'); }
  else if (k == "asset") { put(name, 'H'); put(name, 'I'); }
  else if (k == "string") put(name, 'S');
  else if (k == "flags") for (size_t i = 0; i < f.flagNames.size(); ++i) put(name, 'I');
  else if (k == "list") put(name, 'L');
  else if (k == "struct") for (const Field& sf : f.structFields) Slots(o, sf, name + "." + sf.name);
  else put(name, 'I');  // char byte short ushort int enum deploy
}

}  // namespace

// All rows are read, sorted and checked for key clashes before the first file is written, so a bad
// row leaves the output directory as it was. Wrong usage returns 2, apart from the status of a
// schema error.
int main(int argc, char** argv) {
  gensupport::ProgramName() = "qexpgen";
  if (argc != 4) {
    fprintf(stderr, "usage: qexpgen SCHEMA BUILT_HANDLERS OUTDIR\n");
    return 2;
  }
  std::vector<Block> blocks = ReadSchema(argv[1]);
  std::set<std::string> built, inlineHandlers;
  {
    std::ifstream in(argv[2]);
    if (!in) Fail(argv[2], "cannot be read");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::string name, how;
      // A line holds a handler name and an optional second word. Only the word inline puts it in
      // the other set; with anything else, or nothing, it counts as built.
      s >> name >> how;
      (how == "inline" ? inlineHandlers : built).insert(name);
    }
  }
  const std::string dir = argv[3];
  // Sorting serves the registries and also brings equal keys together for the check that follows.
  std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.key < b.key; });
  // Actions and conditions are checked apart because each kind has its own table. With keys 5, 9,
  // 9 in one kind, the second 9 equals last and stops the run. Key 0 is refused because the empty
  // first entry of each table uses it.
  for (int kind = 0; kind < 2; ++kind) {
    uint32_t last = 0;
    for (const Block& b : blocks) {
      if (b.isAction != (kind == 0)) continue;
      if (b.key == 0 || b.key == last) Fail("row " + std::to_string(b.line), "key of \"" + b.ident + "\" is 0 or taken");
      last = b.key;
    }
  }
  for (const Block& b : blocks) WriteIfChanged(dir + "/qexp_" + b.handler + ".h", BlockHeader(b, inlineHandlers));

  std::ostringstream reg, stand, schema;
  const char* banner = "// Generated by qexpgen from Tools/ActionBlocks/actionBlocks.txt: edit the schema, not this file.\n";
  reg << "// The action and condition registries, sorted by key.\n" << banner;
  for (const Block& b : blocks) reg << "#include \"qexp_" << b.handler << ".h\"\n";
  int actions = 0, conditions = 0;
  for (const Block& b : blocks) (b.isAction ? actions : conditions)++;
  // The count includes the empty entry at index 0, so real entries start at 1.
  reg << "\nTFSimpleActionRegistry fSimpleActionRegistry = {" << actions + 1 << ", {\n  {nullptr, 0, nullptr, \"\"},\n";
  for (const Block& b : blocks)
    if (b.isAction)
      reg << "  {" << b.handler << ", " << Hex8(b.key) << ", Pbf" << b.handler << ", \"" << b.ident << "\"},\n";
  reg << "}};\n\nTFSimpleFunctionRegistry fSimpleFunctionRegistry = {" << conditions + 1
      << ", {\n  {nullptr, 0, nullptr, \"\"},\n";
  for (const Block& b : blocks)
    if (!b.isAction)
      reg << "  {" << b.handler << ", " << Hex8(b.key) << ", Pbf" << b.handler << ", \"" << b.ident << "\"},\n";
  reg << "}};\n";

  stand << "// STAND-INS: the handlers of the script actions and conditions that are not built yet. Each does\n"
           "// nothing (a condition is false). A handler that is built is listed in\n"
           "// Tools/ActionBlocks/builtHandlers.txt and leaves this file.\n"
        << banner;
  for (const Block& b : blocks) {
    if (built.count(b.handler) || inlineHandlers.count(b.handler)) continue;
    stand << "#include \"qexp_" << b.handler << ".h\"\n";
  }
  stand << "\n";
  for (const Block& b : blocks) {
    if (built.count(b.handler) || inlineHandlers.count(b.handler)) continue;
    if (b.isAction)
      stand << "void " << b.handler << "(CFFunctionActionParms*) {}\n";
    else
      stand << "int " << b.handler << "(CFFunctionActionParms*) { return 0; }\n";
  }

  schema << banner << "// { script name, 1 for an action, layout CRC, listed field tokens, the token slots }\n";
  // Rows appear in key order, as in the registries, but with actions and conditions mixed; the
  // second value tells them apart.
  for (const Block& b : blocks) {
    std::ostringstream slots;
    for (const Field& f : b.fields) {
      if (f.members.empty())
        Slots(slots, f, f.name);
      else
        for (const std::string& m : f.members) Slots(slots, f, m);
    }
    schema << "{\"" << b.ident << "\", " << (b.isAction ? 1 : 0) << ", " << Hex8(b.layout) << ", " << b.tokens << ", \""
           << slots.str() << "\"},\n";
  }
  WriteIfChanged(dir + "/qexpRegistry.cpp", reg.str());
  WriteIfChanged(dir + "/qexpHandlerStandIns.cpp", stand.str());
  WriteIfChanged(dir + "/qexpSchema.inc", schema.str());
  return 0;
}

// ecgen: writes the entity classes from their schema.
//
//   ecgen SCHEMA.txt... OUTDIR [SUFFIX]
//
// The schema files are read as one schema, in their order (the gameplay and the presentation classes
// keep their rows apart). For each class of the schema it writes OUTDIR/qexp_<Name>.h (CEC<Name> with its operations,
// CIEC<Name> and EntityClassFactory_<Name>); then OUTDIR/qexpEntityClassTypes.h (the enumerations, flag
// words and attribute blocks), OUTDIR/qexpEntityClassIds.inc (the class ids, read into EFEntityClassId),
// OUTDIR/qexpEntityClasses.cpp (the factory entries at each id), OUTDIR/qexpEngineEntityClasses.cpp (the
// engine's default classes' entries, registered by the upper layer) and OUTDIR/qexpEntityClassSchema.inc
// (each class's whole record as the world-script writer needs it). A row the generator cannot place (an
// unknown type, parent or enumerator, a taken id or name, a view that runs past its block) stops it with
// a message naming the line and status 1. Files whose text is unchanged are not rewritten. With a SUFFIX
// (a schema of the tests' own classes) the shared files carry it in their names, the factory function is
// GameAddEntityClassDescriptors<SUFFIX>, and the class ids are constants of the types header instead.
// The engine's default classes (ids 1 to 51, without a suffix) belong to the upper layer: their headers
// include no game header, so they use no asset form beyond the basic texture and actor clients; their
// action lists are read, copied, fixed up and freed through the upper layer's own action-list calls.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ecSchema.h"

namespace {

using namespace ecschema;
using gensupport::Fail;
using gensupport::Hex8;
using gensupport::WriteIfChanged;

/// The schema's path as the command line gave it, named in every file written.
std::string gSchemaName;

// Cuts at each comma and keeps empty pieces, so the result holds at least one part: "" gives one
// empty part, "1,,3" gives three with the middle one empty, and "a," gives two. Callers rely on
// this when they count parts or look one up by position.
std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// --- Writing -------------------------------------------------------------------------------------------

std::string CType(const Field& f) {
  // Gives the element type only. Array extents come from Declarator, so a vector is "float" here
  // and "[4]" there, and a string is "char" with its capacity there. A kind that matches no line
  // falls through to TFAssetRef, so a new kind needs its own line here or it is declared as an
  // asset reference.
  const std::string& k = f.kind;
  if (k == "float" || k == "char" || k == "short" || k == "int") return k;
  if (k == "uchar") return "unsigned char";
  if (k == "ushort") return "unsigned short";
  if (k == "uint") return "unsigned int";
  if (k == "enum" || k == "gflags" || k == "eflags") return f.arg;
  if (k == "colour") return "TFColour";
  if (k == "vector") return "float";
  if (k == "node") return "TFWorldNodeRef";
  if (k == "attribute") return "TFAssetAttribute";
  if (k == "string") return "char";
  if (k == "actions") return "CFActionListEntry*";
  if (k == "record") return "_TFE" + f.arg + "PSD";
  return "TFAssetRef";
}

// The name with the array extent that CType leaves out. A record with count 0 is a single record
// and gets no brackets; count 3 gives "name[3]".
std::string Declarator(const Field& f) {
  if (f.kind == "vector") return f.name + "[4]";
  if (f.kind == "string") return f.name + "[" + std::to_string(f.capacity) + "]";
  if (f.kind == "record" && f.count) return f.name + "[" + std::to_string(f.count) + "]";
  return f.name;
}

/// The members of one block, as the block's structure and the class's anonymous structure both hold them.
std::string BlockMembers(const Class& c, int block, const std::string& ind) {
  // Fields are written in schema order. Because the same text goes into the block's structure and
  // into the class's anonymous structure, the two overlay each other member for member in the
  // union that ClassHeader writes.
  std::ostringstream o;
  for (size_t i = 0; i < c.fields.size(); ++i) {
    const Field& f = c.fields[i];
    if (f.block != block) continue;
    if (f.view.empty()) {
      o << ind << CType(f) << " " << Declarator(f) << ";\n";
      continue;
    }
    // A view lays an array over the next viewCount fields: the union holds the array and a
    // structure of the single names, so both reach the same memory. Each name is declared with the
    // type of the first field, which is why a view may not cover fields of other kinds.
    o << ind << "union {\n" << ind << "  " << CType(f) << " " << f.view << "[" << f.viewCount << "];\n"
      << ind << "  struct {\n";
    for (int k = 0; k < f.viewCount; ++k) o << ind << "    " << CType(f) << " " << c.fields[i + k].name << ";\n";
    o << ind << "  };\n" << ind << "};\n";
    // The fields of the view are already written, so they are skipped; the loop's own ++i accounts
    // for the one taken off. A view of 3 starting at index 5 writes fields 5, 6 and 7, sets i to 7
    // and goes on at 8.
    i += f.viewCount - 1;
  }
  return o.str();
}

// Changes an ASCII capital only and leaves an empty string alone. It forms the member name of a
// block: block "Light" becomes the member "lightPSD" of type _TFELightPSD.
std::string LowerFirst(std::string s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = (char)(s[0] - 'A' + 'a');
  return s;
}

// Turns schema text into a C++ float literal: "2" becomes "2.0f", "0.5" becomes "0.5f" and "1e3"
// becomes "1e3f". The ".0" is needed because "2f" is not valid C++. Empty text and a bare "-" are
// refused, so a float default has to be spelled out.
std::string FloatLiteral(const std::string& where, const std::string& v) {
  char* end = nullptr;
  strtod(v.c_str(), &end);
  if (v.empty() || *end) Fail(where, "not a number: " + v);
  return v.find_first_of(".eE") == std::string::npos ? v + ".0f" : v + "f";
}

// Only checks the text and hands it back as written. Base 0 accepts the decimal, 0x and
// leading-zero forms, which mean the same in the generated C++, so a hexadecimal default stays
// hexadecimal there.
std::string Integer(const std::string& where, const std::string& v) {
  char* end = nullptr;
  strtoll(v.c_str(), &end, 0);
  if (v.empty() || *end) Fail(where, "not an integer: " + v);
  return v;
}

// Three spellings are taken: "-" or nothing is 0, "lwr:Some Name" is the CRC of the lower-cased
// name after the prefix, and the rest must be a number in full. Plain uint and flag word defaults
// pass through here too, not only CRCs.
uint32_t CrcValue(const std::string& where, const std::string& v) {
  if (v == "-" || v.empty()) return 0;
  if (v.rfind("lwr:", 0) == 0) return Crc(v.substr(4), true);
  char* end = nullptr;
  const unsigned long n = strtoul(v.c_str(), &end, 0);
  if (*end) Fail(where, "not a CRC: " + v);
  return (uint32_t)n;
}

std::string EnumValue(const Schema& s, const std::string& where, const Field& f, const std::string& v) {
  // The value is given by its full name, prefix included, and has to belong to the field's own
  // enumeration; a known name of another enumeration stops the program as well.
  auto it = s.enumerators.find(v);
  if (it == s.enumerators.end() || it->second.first->type != f.arg) Fail(where, v + " is no value of " + f.arg);
  if (!it->second.first->external) return v;
  // An enumeration defined elsewhere is used by value, so that no header of the game need be read here.
  return "(" + f.arg + ")" + std::to_string(it->second.second) + " /* " + v + " */";
}

/// The statements that give the field the value v (its default or an override).
void EmitDefault(std::ostringstream& o, const Schema& s, const std::string& where, const Field& f, const std::string& v) {
  const std::string& k = f.kind;
  const std::string n = f.name;
  // A default of "-" becomes the empty string, which splits into one empty part, so the kinds that
  // read through part() get zeros from it. The kinds that use v itself treat "-" in their own way:
  // CrcValue takes it as 0, while FloatLiteral and Integer refuse it.
  std::vector<std::string> parts = SplitComma(v == "-" ? "" : v);
  // A part that is absent or empty counts as "0": the vector default "1,,2" sets 1, 0 and 2, and
  // "-" sets three zeros.
  auto part = [&](size_t i) { return i < parts.size() && !parts[i].empty() ? parts[i] : std::string("0"); };
  if (k == "float") {
    o << "    " << n << " = " << FloatLiteral(where, v) << ";\n";
  } else if (k == "char" || k == "uchar" || k == "short" || k == "ushort" || k == "int") {
    o << "    " << n << " = " << Integer(where, v) << ";\n";
  } else if (k == "uint") {
    o << "    " << n << " = " << Hex8(CrcValue(where, v)) << ";\n";
  } else if (k == "enum") {
    o << "    " << n << " = " << EnumValue(s, where, f, v) << ";\n";
  } else if (k == "gflags" || k == "eflags") {
    o << "    " << n << ".allBits = " << Hex8(CrcValue(where, v)) << ";\n";
  } else if (k == "colour") {
    // Unlike a vector, a colour must give its four levels; "-" splits into a single part and is
    // refused.
    if (parts.size() != 4) Fail(where, "a colour default has four levels: " + v);
    o << "    " << n << ".r = " << Integer(where, parts[0]) << ";\n    " << n << ".g = " << Integer(where, parts[1])
      << ";\n    " << n << ".b = " << Integer(where, parts[2]) << ";\n    " << n << ".a = " << Integer(where, parts[3])
      << ";\n";
  } else if (k == "vector") {
    for (int i = 0; i < 3; ++i) o << "    " << n << "[" << i << "] = " << FloatLiteral(where, part(i)) << ";\n";
    // The fourth component is no part of the schema's default or of the record's three tokens. It
    // is set here, and CopyEntityClass copies only the first three.
    o << "    " << n << "[3] = 1.0f;\n";
  } else if (k == "node") {
    o << "    " << n << ".nodeCrc = " << Hex8(CrcValue(where, v)) << ";\n    " << n << ".nodePtr = nullptr;\n    " << n
      << ".isSector = 0;\n";
  } else if (k == "attribute") {
    o << "    " << n << ".assetCRC = " << Hex8(CrcValue(where, part(0))) << ";\n    " << n
      << ".attributeCRC = " << Hex8(CrcValue(where, part(1))) << ";\n";
  } else if (k == "asset") {
    // The part after the comma is written into the code unchanged, so it must be the full name of
    // a deploy location enumerator. With no comma the asset is not deployed.
    const std::string deploy = parts.size() > 1 ? parts[1] : "EFDEPLOYLOCATION_DONT";
    o << "    " << n << ".resourceCrc = " << Hex8(CrcValue(where, part(0))) << ";\n    " << n
      << ".clientPtr = nullptr;\n    " << n << ".deployLocation = " << deploy << ";\n";
  } else if (k == "string") {
    // The length test keeps a lone quote mark from passing as both the opening and the closing
    // one. A pair of quotes with nothing between is a valid empty default.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') Fail(where, "a string default is quoted: " + v);
    const std::string text = v.substr(1, v.size() - 2);
    // The terminator needs a place too: a capacity of 8 takes at most 7 characters, and the memcpy
    // below copies size + 1 bytes to bring the terminator along.
    if ((int)text.size() >= f.capacity) Fail(where, "string default longer than its field");
    o << "    memcpy(" << n << ", \"" << text << "\", " << text.size() + 1 << ");\n";
  } else if (k == "actions") {
    // An action list has no default value of its own, so v is ignored and going back to the
    // default means dropping the list. The pointer must be null or a live list at this point; the
    // "= {}" on each block makes it null before the first InitEntityClass.
    o << "    frFreeActionList(&" << n << ");\n";
  }
}

/// The statements that read one plain attribute (or one member of a nested record).
void EmitField(std::ostringstream& o, const Field& f, bool engine) {
  // Each kind must take as many tokens, in the same order, as Slots lists for it, since the record
  // is a plain run of tokens without names. An asset takes a CRC and then a deploy location, or
  // the CRC alone when deployApart is set; EmitRead then places the deploy read where its own item
  // stands. Kind "eflags" has no branch because its flags are separate items.
  const std::string& k = f.kind;
  const std::string n = f.name;
  const std::string ind = "    ";
  if (k == "float") o << ind << n << " = parser->fGetNextFloat();\n";
  else if (k == "char" || k == "uchar" || k == "short" || k == "ushort")
    o << ind << n << " = (" << CType(f) << ")parser->fGetNextInt();\n";
  else if (k == "int") o << ind << n << " = parser->fGetNextInt();\n";
  else if (k == "uint") o << ind << n << " = parser->fGetNextHex8(0);\n";
  else if (k == "enum") o << ind << n << " = (" << f.arg << ")parser->fGetNextInt();\n";
  else if (k == "gflags") o << ind << n << ".allBits = parser->fGetNextHex8(1);\n";
  else if (k == "colour") o << ind << "fReadColour(parser, " << n << ");\n";
  else if (k == "vector") o << ind << "fReadVector(parser, " << n << ");\n";
  else if (k == "node") o << ind << "fReadNodeRef(parser, " << n << ");\n";
  else if (k == "attribute") o << ind << "fReadAssetAttribute(parser, " << n << ");\n";
  else if (k == "asset" && f.deployApart) o << ind << "fReadAssetCrc(parser, " << n << ");\n";
  else if (k == "asset") o << ind << "fReadAssetCrc(parser, " << n << ");\n" << ind << "fReadAssetDeploy(parser, " << n << ");\n";
  else if (k == "string" && engine)  // at most capacity - 1 characters, a longer text cut and logged
    o << ind << "fReadString(parser, " << n << ", " << f.capacity << ");\n";
  else if (k == "string")
    o << ind << "ecReadString(parser, " << n << ", " << f.capacity << ", classIdent, \"" << n << "\");\n";
  else if (k == "actions" && engine)  // the template's ecReadActionList, written out
    o << ind << "frFreeActionList(&" << n << ");\n" << ind << n << " = parser->fParseActionList(parser->fGetNextInt());\n";
  else if (k == "actions") o << ind << "ecReadActionList(parser, " << n << ");\n";
}

/// The count of an enumeration's values: its NOOF_ENTRIES, else one past its greatest value.
long EnumCount(const EnumDef& e) {
  // Starting at -1 makes an enumeration without items count 0. Values 0, 1 and 5 without a
  // NOOF_ENTRIES item give 6, so gaps below the greatest value count as in range.
  long most = -1;
  for (const auto& item : e.items) {
    // Item names are held without the enumeration's prefix, so the bare name is what to compare
    // with.
    if (item.first == "NOOF_ENTRIES") return item.second;
    most = std::max(most, item.second);
  }
  return most + 1;
}

/// The statements that read one plain attribute through the checked record reader `in`.
void EmitCheckedField(std::ostringstream& o, const Schema& s, const Field& f) {
  // Each reader call gets the field's name as a string, for the reader to name the value by. A
  // range in the schema is looked at first and replaces the limits the type would otherwise have:
  // a char is held to 0 to 1 without a range, but to 0 to 5 with the range "0,5". A kind without a
  // branch stops the program rather than being left out of the record.
  const std::string& k = f.kind;
  const std::string n = f.name, q = "\"" + f.name + "\"";
  const std::string ind = "    ";
  // "0,10" splits into "0" and "10". An empty range gives two empty strings, which go unused
  // because the range branches test for it. Text without a comma gives the same number as both
  // bounds, since find's npos plus one wraps to 0.
  const std::string low = f.range.substr(0, f.range.find(',')), high = f.range.substr(f.range.find(',') + 1);
  if (!f.range.empty() && k == "float")
    o << ind << n << " = in.RangedFloat(" << q << ", " << FloatLiteral(f.name, low) << ", " << FloatLiteral(f.name, high)
      << ");\n";
  else if (!f.range.empty() && k == "int")
    o << ind << n << " = in.Ranged(" << q << ", " << Integer(f.name, low) << ", " << Integer(f.name, high) << ");\n";
  else if (!f.range.empty() && (k == "char" || k == "uchar" || k == "short" || k == "ushort"))
    o << ind << n << " = (" << CType(f) << ")in.Ranged(" << q << ", " << Integer(f.name, low) << ", "
      << Integer(f.name, high) << ");\n";
  else if (!f.range.empty()) Fail(f.name, "a range holds a number");
  else if (k == "float") o << ind << n << " = in.Float(" << q << ");\n";
  else if (k == "char")  // a checked class's chars are flags
    o << ind << n << " = (char)in.Ranged(" << q << ", 0, 1);\n";
  else if (k == "uchar")  // a value the field cannot hold is refused, not cut
    o << ind << n << " = (unsigned char)in.Ranged(" << q << ", 0, 255);\n";
  else if (k == "short")
    o << ind << n << " = (short)in.Ranged(" << q << ", -32768, 32767);\n";
  else if (k == "ushort")
    o << ind << n << " = (unsigned short)in.Ranged(" << q << ", 0, 65535);\n";
  else if (k == "int") o << ind << n << " = in.Int(" << q << ");\n";
  else if (k == "uint") o << ind << n << " = in.Hex(" << q << ");\n";
  else if (k == "enum")
    o << ind << n << " = (" << f.arg << ")in.Enum(" << q << ", " << EnumCount(*s.Enum(f.arg)) << ");\n";
  else if (k == "gflags") o << ind << n << ".allBits = in.Flags(" << q << ");\n";  // bit-reversed, as unchecked
  else if (k == "colour") o << ind << "in.Colour(" << n << ", " << q << ");\n";
  else if (k == "vector") o << ind << "in.Vector(" << n << ", " << q << ");\n";
  else if (k == "node") o << ind << "in.Node(" << n << ", " << q << ");\n";
  else if (k == "attribute") o << ind << "in.Attribute(" << n << ", " << q << ");\n";
  else if (k == "asset") o << ind << "in.Asset(" << n << ", " << q << ");\n";
  else if (k == "string") o << ind << "in.Token(" << n << ", " << f.capacity << ", " << q << ");\n";
  else if (k == "actions") o << ind << "frFreeActionList(&" << n << ");\n" << ind << n << " = in.Actions(" << q << ");\n";
  else Fail(f.name, "a checked class reads no " + k);
}

/// The statements that read one token item.
void EmitRead(std::ostringstream& o, const Schema& s, const Class& c, const Item& it, bool engine) {
  // An item is one of three things, told apart by its flag text: empty for a whole field,
  // kDeployItem for the deploy location of an asset whose CRC is read elsewhere, or the name of
  // one flag in an engine flag word.
  const Field& f = c.fields[it.field];
  if (it.flag.empty()) {
    // A nested record is read member by member. Leaves names each member by its path, so the
    // statements written reach straight into the record, as in "outer[1].member = ...".
    for (const Field& leaf : Leaves(s, f)) EmitField(o, leaf, engine);
    return;
  }
  if (it.flag == kDeployItem) {
    o << "    fReadAssetDeploy(parser, " << f.name << ");\n";
    return;
  }
  const FlagDef* fd = s.Flags(f.arg);
  // The flag's position in the word's list gives its mask, counted from the top bit: the first
  // flag is 0x80000000 and the third 0x20000000. TypesHeader lays out the bit fields to match, so
  // the two must change together. Check has already refused flags the word does not have.
  const size_t bit = std::find(fd->flags.begin(), fd->flags.end(), it.flag) - fd->flags.begin();
  if (engine)  // the template's ecReadEngineFlag, written out
    o << "    " << f.name << "." << it.flag << " = parser->fGetNextInt() & 1;\n";
  else
    o << "    ecReadEngineFlag(parser, " << f.name << ".allBits, " << Hex8(0x80000000u >> bit) << ");  // " << it.flag
      << "\n";
}

bool Blends(const Field& f) {
  // An explicit 0 or 1 in the schema decides; only -1 falls back on the type's rule. By that rule
  // char, uint, enumerations, flag words, references, strings and action lists do not blend. A
  // char can still be made to, and ClassHeader has a branch for it.
  if (f.blend >= 0) return f.blend == 1;
  const std::string& k = f.kind;
  return k == "float" || k == "uchar" || k == "short" || k == "ushort" || k == "int" || k == "colour" || k == "vector";
}

std::string AssetKind(const Field& f) {
  static const std::pair<const char*, const char*> kForms[] = {
      {"texture", "EECASSETKIND_TEXTURE"},
      {"actor", "EECASSETKIND_ACTOR"},
      {"fulltexture", "EECASSETKIND_FULL_TEXTURE"},
      {"stringtable", "EECASSETKIND_STRING_TABLE"},
      {"animactor", "EECASSETKIND_ANIMATING_ACTOR"},
      {"cameraactor", "EECASSETKIND_CAMERA_ACTOR"},
      {"animation", "EECASSETKIND_ANIMATION"},
      {"privatetexture", "EECASSETKIND_PRIVATE_TEXTURE"},
      {"privatestringtable", "EECASSETKIND_PRIVATE_STRING_TABLE"},
  };
  // Only headers outside the engine's default classes come here. The engine ones choose between
  // actor and texture directly, as they may use no other form.
  for (const auto& form : kForms)
    if (f.arg == form.first) return form.second;
  Fail(f.name, "no resource form " + f.arg);
  return "";
}

/// The field of that name in the class or a parent, or the member of a nested record named by its path
/// ("layer2.textureSpinSpeed").
bool FindInChain(const Schema& s, const Class& c, const std::string& name, Field& out) {
  // The search starts at the class itself and climbs, so the nearest field of that name wins. It
  // ends at a class without a parent, or at a parent name that Find does not know.
  for (const Class* k = &c; k; k = k->parent.empty() ? nullptr : s.Find(k->parent))
    for (const Field& f : k->fields)
      for (const Field& leaf : Leaves(s, f))
        if (leaf.name == name || f.name == name) {
          // A match on the field's own name gives the field as declared, while a match on a path
          // gives the member. The member's name is the whole path, so EmitDefault can write it as
          // the target of an assignment.
          out = f.name == name ? f : leaf;
          return true;
        }
  return false;
}

// Builds the whole text of one class's header. The methods are written only where the class has
// something for them: without assets, node references, action lists, fields or blended values the
// matching override is left out and the parent's serves. Where an override is written it calls the
// parent's version first, so each class deals with its own fields alone.
std::string ClassHeader(const Schema& s, const Class& c, const std::string& suffix) {
  std::ostringstream o;
  const std::string cec = "CEC" + c.name, ciec = "CIEC" + c.name;
  const std::string parent = c.parent.empty() ? "CFEntityClass" : "CEC" + c.parent;
  const bool root = c.parent.empty();
  // This is an enumerator's name, not a number. It is found in EFEntityClassId or, when there is a
  // suffix, among the constants TypesHeader writes.
  const std::string id = "EFENTITYCLASSID_" + c.idName;
  o << "// The entity class \"" << c.display << "\". Generated by ecgen from " << gSchemaName
    << ": edit the schema, not this file.\n#pragma once\n#include <string.h>\n\n";
  // An engine default class is part of the upper layer: its header includes no game header.
  const bool engine = suffix.empty() && c.Engine();
  if (engine)
    o << "#include \"bKernel/heap.h\"\n#include \"frRuntime/CFWorldFileParser.h\"\n#include "
         "\"frRuntime/FunctionAction.h\"\n#include \"frRuntime/fEntityClassBlending.h\"\n";
  else
    o << "#include \"EntityClasses/EntityClassTemplate.h\"\n";
  if (c.checked) o << "#include \"EntityClasses/EntityClassRecordReader.h\"\n";
  o << "#include \"qexpEntityClassTypes" << suffix << ".h\"\n";
  if (!root) o << "#include \"qexp_" << c.parent << ".h\"\n";
  o << "\nclass " << cec << " : public " << parent << " {\n public:\n";
  // Constructor and replica
  o << "  " << cec << "() {\n    classIdent = \"" << c.display << "\";\n    classCrc = " << Hex8(Crc(c.display, true))
    << ";\n    classFlags.allFlags = 0;\n    classContentsCrc = " << Hex8(c.contents) << ";\n    runtimeCRC = "
    << Hex8(c.runtime) << ";\n    classEnum = " << id << ";\n  }\n";
  o << "  ~" << cec << "() override {}\n";
  // The replica is a plain CEC object whose constructor sets only the class's identity and does
  // not run InitEntityClass. An object with its defaults set comes from the CIEC class written at
  // the end of the header.
  o << "  CFEntityClass* ReplicateEntityClass() const override { return new (\"File\", 0, 0x1001) " << cec << "(); }\n";
  // Parse
  o << "  int Parse(CFWorldFileParser* parser) override {\n";
  // The parent's tokens stand before the class's own in the record, so its Parse has to run first.
  // Slots and ChainTokens climb the chain in the same order.
  o << (root ? "    const int result = 0;\n" : "    const int result = " + parent + "::Parse(parser);\n");
  if (root && c.items.empty()) o << "    (void)parser;  // a root class of no attributes reads nothing\n";
  if (c.checked) {
    // A parent that refused its part has failed the load: the reader then reads nothing more.
    o << "    EntityClassRecordReader in(parser, \"" << cec << "\");\n";
    for (const Item& it : c.items) {
      // The checked reader handles whole attributes only. An item that is a single flag or a
      // separate deploy location stops the generator instead of shifting the tokens after it.
      if (!it.flag.empty()) Fail(c.where, "a checked class reads no engine flag or apart deploy location");
      for (const Field& leaf : Leaves(s, c.fields[it.field])) EmitCheckedField(o, s, leaf);
    }
    // After a refusal by the parent or by this class, values may be half read, so InitEntityClass
    // puts back the defaults. The call is virtual and each version begins with its parent's, so
    // the whole chain of the actual object is reset and not just this class's part.
    o << "    if (result || !in.ok()) {\n      InitEntityClass();\n      return 1;\n    }\n    return 0;\n  }\n";
  } else {
    // Engine flags arrive one token at a time, so the word is cleared first; otherwise bits that
    // no item reads would keep what they held before the parse.
    for (const Field& f : c.fields)
      if (f.kind == "eflags") o << "    " << f.name << ".allBits = 0;\n";
    // Items follow the token order, which may differ from the order of the fields in memory.
    for (const Item& it : c.items) EmitRead(o, s, c, it, engine);
    o << "    return result;\n  }\n";
  }
  // Registration
  std::vector<Field> leaves;  // every plain attribute, the members of nested records among them
  // This list has to be complete before the next loop, because the lists built there hold pointers
  // into it and a later push_back could move its elements.
  for (const Field& f : c.fields)
    for (const Field& leaf : Leaves(s, f)) leaves.push_back(leaf);
  std::vector<const Field*> assets, nodes, lists, blends;
  for (const Field& f : leaves) {
    // An asset marked notRegistered is still read, copied and reset like the others; it is only
    // left out of registering and unregistering.
    if (f.kind == "asset" && !f.notRegistered) assets.push_back(&f);
    if (f.kind == "node") nodes.push_back(&f);
    if (f.kind == "actions") lists.push_back(&f);
    if (Blends(f)) blends.push_back(&f);
  }
  if (!assets.empty()) {
    // The registered flag is taken before the parent's call, so that "again" tells of earlier
    // calls whatever that call does to the flag. This pair of methods calls the base version even
    // in a root class, where the parent is CFEntityClass; the other methods call up only when the
    // class has a parent in the schema.
    o << "  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int "
         "localPackageCRC) override {\n"
      << "    const int again = classFlags.registered;  // registered before, by another node of the class\n    "
      << parent << "::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);\n";
    if (engine) o << "    (void)again;  // the upper layer's basic clients: one registration holds the client\n";
    for (const Field* f : assets) {
      // An engine class uses the upper layer's own calls, whose client is either actor or texture.
      // Check keeps other asset forms out of these classes, so the else side needs no test.
      if (engine)
        o << "    fRegisterAssetRef(" << f->name << ", "
          << (f->arg == "actor" ? "EFRESCLIENT_ACTOR" : "EFRESCLIENT_TEXTURE")
          << ", 0, worldPtr, globalPackageCRC, localPackageCRC);\n";
      else
        o << "    ecRegisterAssetRef(" << f->name << ", " << AssetKind(*f)
          << ", worldPtr, globalPackageCRC, localPackageCRC, again);\n";
    }
    o << "  }\n  void UnregisterResourceClients() override {\n    " << parent << "::UnregisterResourceClients();\n";
    for (const Field* f : assets) o << "    " << (engine ? "fUnregisterAssetRef(" : "ecUnregisterAssetRef(") << f->name << ");\n";
    o << "  }\n";
  }
  // FreeData
  o << "  void FreeData() override {\n";
  // FreeData is written for every class, even one that owns no action list. Action lists are the
  // only thing it frees.
  if (!root) o << "    " << parent << "::FreeData();\n";
  for (const Field* f : lists) o << "    frFreeActionList(&" << f->name << ");\n";
  o << "  }\n";
  // PostLoadFixup
  if (!nodes.empty() || !lists.empty()) {
    // All the work happens in pass 0, so the parent is called with a literal 0 and later passes
    // leave at once.
    o << "  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override {\n    if (passNumber != 0) return;\n";
    if (!root) o << "    " << parent << "::PostLoadFixup(worldPtr, 0);\n";
    // Nodes and action lists are fixed up in one walk over the fields, in schema order, members of
    // nested records included.
    for (const Field& f : leaves) {
      if (f.kind == "node") o << "    fFixupNodeRef(worldPtr, " << f.name << ");\n";
      if (f.kind == "node" && c.checked)  // a name the world does not hold is told, once per fix-up
        o << "    if (worldPtr && " << f.name << ".nodeCrc && !" << f.name << ".isSector && !" << f.name
          << ".Node())\n      bkPrintf(\"" << cec << "::PostLoadFixup: *** WARNING " << f.name
          << " names node %08x, which is not in the world; the reference is empty\\n\", " << f.name << ".nodeCrc);\n";
      if (f.kind == "actions") o << "    fPostLoadFixupActionList(" << f.name << ", worldPtr);\n";
    }
    o << "  }\n";
  }
  // InitEntityClass
  o << "  void InitEntityClass() override {\n";
  // The parent's defaults go in first so that this class's overrides of inherited fields, written
  // last, are the values that stay. With a parent default of 1 and an override of 2, the field
  // ends up 2.
  if (!root) o << "    " << parent << "::InitEntityClass();\n";
  for (const Field& f : leaves) EmitDefault(o, s, c.where, f, f.def);
  if (!c.classWide.empty()) {
    o << "    if (!classWideSet) {  // once for the whole class\n      classWideSet = 1;\n";
    for (const Field& f : c.classWide) {
      // The statement is built apart so that two more spaces can be put before it, as it stands
      // inside the guard's braces.
      std::ostringstream d;
      EmitDefault(d, s, c.where, f, f.def);
      o << "  " << d.str();
    }
    o << "    }\n";
  }
  for (const auto& ov : c.overrides) {
    Field f;
    // The name may be a field of the class, an inherited one or the path of a record's member. The
    // value is then checked and written by the rules of that field's kind, just like a default.
    if (!FindInChain(s, c, ov.first, f)) Fail(c.where, "override of no inherited field " + ov.first);
    EmitDefault(o, s, c.where, f, ov.second);
  }
  o << "  }\n";
  // CopyEntityClass
  if (!c.fields.empty()) {
    // Copying onto itself must stop here: an action list is freed before the source's list is
    // replicated, so with source and target the same object the list would be gone before it was
    // copied.
    o << "  void CopyEntityClass(CFEntityClass* srcBase) override {\n    if (srcBase == this) return;\n";
    if (!root) o << "    " << parent << "::CopyEntityClass(srcBase);\n";
    o << "    const " << cec << "* src = static_cast<const " << cec << "*>(srcBase);\n";
    // Action lists are replicated so that each object owns and frees its own, and a string gets
    // its last byte forced to 0 whatever the source held. The rest is plain assignment; the cast
    // assumes that the source is of this class or one derived from it.
    for (const Field& f : leaves) {
      const std::string& n = f.name;
      if (f.kind == "vector")
        o << "    " << n << "[0] = src->" << n << "[0];\n    " << n << "[1] = src->" << n << "[1];\n    " << n
          << "[2] = src->" << n << "[2];\n";
      else if (f.kind == "string")
        o << "    memcpy(" << n << ", src->" << n << ", sizeof " << n << ");\n    " << n << "[sizeof " << n
          << " - 1] = 0;\n";
      else if (f.kind == "actions")
        o << "    frFreeActionList(&" << n << ");\n    " << n << " = frReplicateActionList(src->" << n << ");\n";
      else
        o << "    " << n << " = src->" << n << ";\n";
    }
    o << "  }\n";
  }
  // HasParentClass
  o << "  int HasParentClass(EFEntityClassId classId) const override {\n";
  // Ends the climb through the parents. An ownRoot class also answers 0 for its parent in code,
  // though it still reads that parent's record.
  if (root || c.ownRoot) {
    o << "    (void)classId;\n    return 0;\n";
  } else {
    // Asks about the direct parent and then lets the parent answer for its own. With C under B
    // under A, asking C about A fails on B's id and is answered by B. A class's own id is not its
    // parent and gives 0.
    o << "    if (classId == EFENTITYCLASSID_" << s.Find(c.parent)->idName << ") return 1;\n    return " << parent
      << "::HasParentClass(classId);\n";
  }
  o << "  }\n";
  // BlendValues
  if (!blends.empty()) {
    o << "  void BlendValues(CFEntityClass* baseSrc1, CFEntityClass* baseSrc2, float blend) override {\n";
    if (!root) o << "    " << parent << "::BlendValues(baseSrc1, baseSrc2, blend);\n";
    // Both sources are cast without a test, so the caller must pass two objects of this class or
    // of classes derived from it. Fields outside the list keep the values they have in the target.
    o << "    const " << cec << "* a = static_cast<const " << cec << "*>(baseSrc1);\n    const " << cec
      << "* b = static_cast<const " << cec << "*>(baseSrc2);\n";
    for (const Field* f : blends) {
      const std::string& n = f->name;
      if (f->kind == "float") o << "    " << n << " = ecBlendFloat(a->" << n << ", b->" << n << ", blend);\n";
      else if (f->kind == "colour") o << "    " << n << " = ecBlendColour(a->" << n << ", b->" << n << ", blend);\n";
      else if (f->kind == "vector") o << "    ecBlendVector(" << n << ", a->" << n << ", b->" << n << ", blend);\n";
      else if (f->kind == "char")
        o << "    " << n << " = (char)ecBlendNumber<signed char>((signed char)a->" << n << ", (signed char)b->" << n
          << ", blend);\n";
      else o << "    " << n << " = ecBlendNumber(a->" << n << ", b->" << n << ", blend);\n";
    }
    o << "  }\n";
  }
  // The class-wide values
  if (!c.classWide.empty()) {
    // Each class with class-wide values declares a guard of its own, which hides a parent's guard
    // of the same name, so one class being set does not stop the other. Static inline members need
    // no definition in a source file.
    o << "\n  static inline int classWideSet = 0;\n";
    for (const Field& f : c.classWide) o << "  static inline " << CType(f) << " " << f.name << " = {};\n";
  }
  // The blocks
  o << "\n";
  for (size_t b = 0; b < c.blocks.size(); ++b) {
    // The named structure and the anonymous one share the union's memory, so a field can be
    // reached by its plain name or the block handled as a whole. The "= {}" clears the block when
    // the object is made, before a constructor body runs.
    o << "  union {\n    _TFE" << c.blocks[b] << "PSD " << LowerFirst(c.blocks[b]) << "PSD = {};\n    struct {\n"
      << BlockMembers(c, (int)b, "      ") << "    };\n  };\n";
  }
  o << "};\n\n";
  // This class adds no data. It differs from its base only in being marked global and in having
  // its defaults set by the constructor, and it is the type the factory function returns.
  o << "class " << ciec << " : public " << cec << " {\n public:\n  " << ciec
    << "() {\n    classFlags.global = 1;\n    InitEntityClass();\n  }\n  ~" << ciec << "() override {}\n"
    << "  virtual CFEntityClass* ReplicateInitialisedEntityClass() { return new (\"File\", 0, 0x1001) " << ciec
    << "(); }\n};\n\n";
  o << "inline CFEntityClass* EntityClassFactory_" << c.name << "() { return new (\"File\", 0, 0x1001) " << ciec
    << "(); }\n";
  return o.str();
}

// The order of the output matters: enumerations, flag words and nested records come before the
// blocks, whose members hold them by value. An action list is held by pointer, so a forward
// declaration is enough for it.
std::string TypesHeader(const Schema& s, const std::string& suffix) {
  std::ostringstream o;
  o << "// The enumerations, flag words and attribute blocks of the entity classes. Generated by ecgen from\n// "
    << gSchemaName << ": edit the schema, not this file.\n#pragma once\n"
       "#include \"feCore/fColour.h\"\n#include \"frRuntime/CFEntityClass.h\"\n#include \"frRuntime/fAttributeTypes.h\"\n\n"
       "class CFActionListEntry;\n\n";
  // With a suffix no id file is written for EFEntityClassId, so the generated code finds its ids
  // in these constants.
  if (!suffix.empty())
    for (const Class& c : s.classes)
      o << "constexpr EFEntityClassId EFENTITYCLASSID_" << c.idName << " = (EFEntityClassId)" << c.id << ";\n";
  for (const EnumDef& e : s.enums) {
    if (e.external) {
      // Fixing the underlying type lets the enumeration be declared without its values, which is
      // enough to hold a field of it. This is why EnumValue writes such a default as a cast
      // number.
      o << "enum " << e.type << " : int;  // defined with the code that owns it\n\n";
      continue;
    }
    o << "enum " << e.type << " : int {\n";
    for (const auto& item : e.items) o << "  " << e.prefix << item.first << " = " << item.second << ",\n";
    o << "};\n\n";
  }
  for (const FlagDef& f : s.flags) {
    o << "/// " << (f.game ? "A game" : "An engine") << " flag word: " << f.flags.front()
      << " is the most significant bit.\nunion " << f.type << " {\n  unsigned int allBits;\n  struct {\n";
    // The unused bits go first, at the low end of the word, and the flags follow in reverse. Three
    // flags A, B and C give 29 unused bits, then C, B and A, which puts A at 0x80000000, as
    // EmitRead's masks expect. A full word of 32 gets no padding line.
    if (f.flags.size() < 32) o << "    unsigned int : " << 32 - f.flags.size() << ";\n";
    for (auto it = f.flags.rbegin(); it != f.flags.rend(); ++it) o << "    unsigned int " << *it << " : 1;\n";
    o << "  };\n};\nstatic_assert(sizeof(" << f.type << ") == 4, \"a flag word is 32 bits\");\n\n";
  }
  for (const RecordDef& r : s.records) {
    o << "/// A nested record of the entity classes.\nstruct _TFE" << r.name << "PSD {\n";
    for (const Field& m : r.members) o << "  " << CType(m) << " " << Declarator(m) << ";\n";
    o << "};\n\n";
  }
  std::set<std::string> written;
  for (const Class& c : s.classes)
    for (size_t b = 0; b < c.blocks.size(); ++b) {
      // A block used by several classes is defined once, by the class that does not list it as
      // shared; the others only name its type.
      if (std::find(c.shared.begin(), c.shared.end(), b) != c.shared.end()) continue;
      // Two classes that both declare a block of the same name would define the structure twice,
      // so the second stops the program.
      if (!written.insert(c.blocks[b]).second) Fail(c.where, "block " + c.blocks[b] + " given twice");
      o << "struct _TFE" << c.blocks[b] << "PSD {\n" << BlockMembers(c, (int)b, "  ") << "};\n\n";
    }
  return o.str();
}

/// The token slots of a class's whole record, root first: "name:T" per token (T: H word, I integer,
/// F float, S string, L action list).
void Slots(std::ostringstream& o, const Schema& s, const Class& c) {
  // Climbs to the root first, so the slots come out in the order in which the generated Parse
  // methods take the tokens.
  if (!c.parent.empty()) Slots(o, s, *s.Find(c.parent));
  auto put = [&](const std::string& n, char t) { o << " " << n << ":" << t; };
  for (const Item& it : c.items) {
    if (it.flag == kDeployItem) {
      put(c.fields[it.field].name, 'I');
      continue;
    }
    if (!it.flag.empty()) {
      put(c.fields[it.field].name + "." + it.flag, 'I');
      continue;
    }
    for (const Field& f : Leaves(s, c.fields[it.field])) {
      const std::string& k = f.kind;
      if (k == "float") put(f.name, 'F');
      else if (k == "vector") for (int i = 0; i < 3; ++i) put(f.name, 'F');
      else if (k == "colour") for (int i = 0; i < 4; ++i) put(f.name, 'I');
      else if (k == "uint" || k == "gflags" || k == "node") put(f.name, 'H');
      else if (k == "attribute") { put(f.name, 'H'); put(f.name, 'H'); }
      else if (k == "asset" && f.deployApart) put(f.name, 'H');
      else if (k == "asset") { put(f.name, 'H'); put(f.name, 'I'); }
      else if (k == "string") put(f.name, 'S');
      else if (k == "actions") put(f.name, 'L');
      else put(f.name, 'I');
    }
  }
}

// The count goes into the same row as the slots, so Tokens must agree with what Slots puts out for
// each kind. A single flag and a separate deploy location count as one token each.
int ChainTokens(const Schema& s, const Class& c) {
  int n = c.parent.empty() ? 0 : ChainTokens(s, *s.Find(c.parent));
  for (const Item& it : c.items) {
    if (!it.flag.empty()) ++n;
    else
      for (const Field& leaf : Leaves(s, c.fields[it.field])) n += Tokens(leaf);
  }
  return n;
}

/// The schema path as the files name it: from Tools/ or Tests/ on.
std::string ShortName(const std::string& path) {
  // Cuts a path down to the part that does not depend on where the tree lies:
  // "/work/src/Tools/EntityClasses/a.txt" becomes "Tools/EntityClasses/a.txt". Otherwise the same
  // schema would give different text in each folder and the files would be rewritten.
  const size_t tools = path.rfind("/Tools/"), tests = path.rfind("/Tests/");
  if (tools == std::string::npos && tests == std::string::npos) return path;
  // Where both folder names occur, the later one wins; one that is absent counts as 0 and so
  // loses. The + 1 drops the leading slash.
  return path.substr(std::max(tools == std::string::npos ? 0 : tools, tests == std::string::npos ? 0 : tests) + 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The schema files (named *.txt) come first, read as one schema in their order; then the folder and
  // the suffix.
  std::vector<std::string> schemas, rest;
  for (int i = 1; i < argc; ++i) {
    // An argument ending in ".txt" is a schema only until the first other argument, which is the
    // output folder. From there on arguments are taken as they come, and more than a folder and a
    // suffix brings up the usage text.
    const std::string a = argv[i];
    (rest.empty() && a.size() > 4 && a.compare(a.size() - 4, 4, ".txt") == 0 ? schemas : rest).push_back(a);
  }
  if (schemas.empty() || rest.empty() || rest.size() > 2) {
    fprintf(stderr, "usage: ecgen SCHEMA.txt... OUTDIR [SUFFIX]\n");
    return 2;
  }
  gensupport::ProgramName() = "ecgen";
  Schema s;
  for (const std::string& path : schemas) {
    // Two schemas give "Tools/a.txt and Tools/b.txt". The name must be complete before the first
    // file is written, because the generated headers quote it.
    gSchemaName += (gSchemaName.empty() ? "" : " and ") + ShortName(path);
    ReadSchema(path, s);
  }
  const std::string dir = rest[0];
  const std::string suffix = rest.size() == 2 ? rest[1] : "";
  // Must run before the writers, which follow parents, enumerations and flag words found by name
  // without testing for null.
  Check(s, suffix.empty());
  const std::string banner = "// Generated by ecgen from " + gSchemaName + ": edit the schema, not this file.\n";
  for (const Class& c : s.classes) WriteIfChanged(dir + "/qexp_" + c.name + ".h", ClassHeader(s, c, suffix));
  WriteIfChanged(dir + "/qexpEntityClassTypes" + suffix + ".h", TypesHeader(s, suffix));

  // Sorted pointers leave the classes themselves in schema order: includes follow the schema,
  // while ids, factory entries and record rows follow the class id. Ids are unique after Check, so
  // the order does not vary between runs.
  std::vector<const Class*> byId;
  for (const Class& c : s.classes) byId.push_back(&c);
  std::sort(byId.begin(), byId.end(), [](const Class* a, const Class* b) { return a->id < b->id; });
  std::ostringstream ids, table, schema;
  ids << banner << "// The class ids of the generated entity classes, read into EFEntityClassId.\n";
  for (const Class* c : byId) ids << "  EFENTITYCLASSID_" << c->idName << " = " << c->id << ",\n";
  table << "// The factory entries of the generated entity classes at their class ids.\n" << banner;
  for (const Class& c : s.classes) table << "#include \"qexp_" << c.name << ".h\"\n";
  table << "\nvoid GameAddEntityClassDescriptors" << suffix << "() {\n";
  for (const Class* c : byId)
    table << "  frAddEntityClassDescriptor(EFENTITYCLASSID_" << c->idName << ", \"" << c->display
          << "\", EntityClassFactory_" << c->name << ");\n";
  table << "}\n";
  // The engine's default classes are the upper layer's too: it registers them itself, so that the
  // engine's own nodes (the simulation objects, the roller ball) find their classes without the game.
  std::ostringstream engine;
  engine << "// The factory entries of the engine's default classes at their class ids.\n" << banner;
  for (const Class& c : s.classes)
    if (c.Engine()) engine << "#include \"qexp_" << c.name << ".h\"\n";
  // Engine classes appear both in this function and in the general table above, each time with the
  // same id, display name and factory.
  engine << "\nvoid frAddEngineEntityClassDescriptors() {\n";
  for (const Class* c : byId)
    if (c->Engine())
      engine << "  frAddEntityClassDescriptor(EFENTITYCLASSID_" << c->idName << ", \"" << c->display
             << "\", EntityClassFactory_" << c->name << ");\n";
  engine << "}\n";
  schema << banner << "// { display name, class, class id, runtime CRC, contents CRC, record tokens, the token slots }\n";
  for (const Class* c : byId) {
    std::ostringstream slots;
    Slots(slots, s, *c);
    schema << "{\"" << c->display << "\", \"" << c->name << "\", " << c->id << ", " << Hex8(c->runtime) << ", "
           << Hex8(c->contents) << ", " << ChainTokens(s, *c) << ", \"" << slots.str() << "\"},\n";
  }
  // The id file and the engine's entries belong to the main schema alone. With a suffix their text
  // is built but not written, so a run for the tests' classes does not touch the main files.
  if (suffix.empty()) WriteIfChanged(dir + "/qexpEntityClassIds.inc", ids.str());
  WriteIfChanged(dir + "/qexpEntityClasses" + suffix + ".cpp", table.str());
  if (suffix.empty()) WriteIfChanged(dir + "/qexpEngineEntityClasses.cpp", engine.str());
  WriteIfChanged(dir + "/qexpEntityClassSchema" + suffix + ".inc", schema.str());
  return 0;
}

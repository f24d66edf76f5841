// Entity-class records: each input is a run of records as a world script stores them (text when its
// first byte is '#', binary otherwise), read one after the other by the entity-class tables of every
// generated class; each class read is fixed up without a world, copied, blended with its copy and
// released, and the shared instances that the records redefined get their defaults back.
#define QF_FUZZ_SETUP
#include "EntityClasses/EntityClassTemplate.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"
#include "fuzzSupport.h"
#include "worldScriptWriterEntityClasses.h"

namespace {

using namespace qftools;

constexpr int kMaxRecords = 64;

std::vector<uint8_t> Form(const WorldScript& s, bool binary) {
  if (binary) return s.Binary();
  const std::string t = s.Text();
  return std::vector<uint8_t>(t.begin(), t.end());
}

/// Values for every field of the row: the k-th field's tokens k, k + 1, ...; strings "s<k>".
std::map<std::string, WsFieldValue> SomeValues(const WsEntityClassRow& row) {
  std::map<std::string, WsFieldValue> values;
  int k = 0;
  for (const std::string& field : WsEntityClassFields(row)) {
    WsFieldValue& v = values[field];
    ++k;
    for (int j = 0; j < 4; ++j) v.numbers.push_back(k + j);
    v.text = "s" + std::to_string(k);
  }
  return values;
}

}  // namespace

void QfFuzzSetUp() {
  frClearEntityClassDescriptors();
  GameAddEntityClassDescriptors();
  if (!frInitEntityClassTables(EFENTITYCLASSID_NOOF) || !fGlobalEntityClasses[EFENTITYCLASSID_MAIN_CHARACTER])
    qffuzz::Fail("the entity class tables do not start");
}

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  for (bool binary : {false, true}) {
    const std::string form = binary ? "_binary" : "_text";
    for (const WsEntityClassRow& row : WsEntityClassSchema()) {
      // A private copy with values, a redefinition of the shared values and a shared reference.
      WorldScript s;
      WriteEntityClassRecord(s, row, SomeValues(row), 1);
      WriteEntityClassRecord(s, row, SomeValues(row), 2);
      WriteEntityClassRecord(s, row, {}, 0);
      seeds.Add(std::string("class_") + row.name + form, Form(s, binary));
    }
    // Malformed records of the reactive and breakable classes, each followed by a sound record: a
    // spare token, one token short, and cut halfway with the whole count kept.
    const WsEntityClassRow* next = WsFindEntityClassRow("Game Object");
    for (const char* cls : {"Reactive Object", "Prop Destructable Object", "Reactive Object Boss Flasher",
                            "Sprint Block", "Block Object", "RoofTop Breakable Window", "Reactive Object Header",
                            "Reactive Objects Manager"}) {
      const WsEntityClassRow* row = WsFindEntityClassRow(cls);
      if (!row || !next) continue;
      const EntityClassRecordDesc whole = EntityClassRecord(*row, SomeValues(*row));
      std::vector<WsToken> tokens;
      for (const WsToken& t : whole.values.Tokens())
        if (t.kind != WsKind::Comment && t.kind != WsKind::LineEnd) tokens.push_back(t);
      const int count = (int)tokens.size();
      for (int variant = 0; variant < 3; ++variant) {
        EntityClassRecordDesc d = whole;
        if (variant == 0) {
          d.values.Int(7);
        } else {
          const int keep = variant == 1 ? count - 1 : count / 2;
          if (keep < 0) continue;
          d.values = WorldScript();
          for (int i = 0; i < keep; ++i) {
            const WsToken& t = tokens[(size_t)i];
            if (t.kind == WsKind::Hex) d.values.Hex((uint32_t)t.value);
            else if (t.kind == WsKind::Float) d.values.Float(t.f);
            else if (t.kind == WsKind::String) d.values.Str(t.text);
            else if (t.kind == WsKind::Word) d.values.Word(t.text);
            else d.values.Int(t.value);
          }
          d.tokenCount = variant == 1 ? keep : count;
        }
        WorldScript s;
        WriteEntityClassRecord(s, d);
        WriteEntityClassRecord(s, *next, SomeValues(*next), 1);
        static const char* const kVariants[3] = {"_spare", "_short", "_cut"};
        seeds.Add(std::string("malformed_") + row->name + kVariants[variant] + form, Form(s, binary));
      }
    }
  }
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || !size) return;
  CFWorldFileParser parser;
  parser.fStartScript(data, (unsigned int)size);
  parser.vwtVersion = 124;
  for (int i = 0; i < kMaxRecords && !parser.fAtEnd(); ++i) {
    const unsigned char* before = parser.vwtPos;
    if (CFEntityClass* c = parser.fGetNextEntityClass(1)) {
      c->PostLoadFixup(nullptr, 0);
      CFEntityClass* copy = c->ReplicateEntityClass();
      copy->CopyEntityClass(c);
      copy->BlendValues(c, copy, 0.5f);
      copy->Release();
      c->Release();
    }
    if (parser.vwtPos == before) break;
  }
  frRestoreRedefinedEntityClasses(&parser);
}

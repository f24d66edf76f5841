// Malformed records of the generated classes: each is refused at its end with a logged warning, the
// reader goes on at the record's end, and the record after it is read whole.
#include "ec_support.h"
#include "qexp_GameObject.h"
#include "qexp_TestTemplate.h"

using namespace ectest;
using qftools::WorldScript;
using qftools::WsKind;
using qftools::WsToken;

namespace {

/// The tokens of a script with token i replaced by a string (a token of the wrong type).
WorldScript Retyped(const WorldScript& s, int i) {
  WorldScript out;
  int n = 0;
  for (const WsToken& t : s.Tokens()) {
    WorldScript one;
    switch (t.kind) {
      case WsKind::Hex: one.Hex((uint32_t)t.value); break;
      case WsKind::Float: one.Float(t.f); break;
      case WsKind::String: one.Str(t.text); break;
      case WsKind::Word: one.Word(t.text); break;
      case WsKind::Comment:
      case WsKind::LineEnd: continue;
      default: one.Int(t.value); break;
    }
    if (n++ == i) one = WorldScript().Str("wrong");
    out.Append(one);
  }
  return out;
}

/// The first n tokens of a script.
WorldScript Cut(const WorldScript& s, int n) {
  WorldScript out;
  for (const WsToken& t : s.Tokens()) {
    if (n-- <= 0) break;
    if (t.kind == WsKind::Hex) out.Hex((uint32_t)t.value);
    else if (t.kind == WsKind::Float) out.Float(t.f);
    else if (t.kind == WsKind::String) out.Str(t.text);
    else out.Int(t.value);
  }
  return out;
}

/// The record of a class with its distinct values.
qftools::EntityClassRecordDesc Distinct(const char* cls) {
  const qftools::WsEntityClassRow& row = Row(cls);
  return qftools::EntityClassRecord(row, DistinctValues(row));
}

}  // namespace

TEST_F(TemplateTest, MalformedRecordsAreRefusedAtTheirEnd) {
  struct Case {
    const char* what;
    qftools::EntityClassRecordDesc record;
    bool text, binary;  // the forms in which the fault shows (a binary reader leaves a token of the
                        // wrong type, so a record one token short can end where its count says)
    bool flagged;       // the class read another count of tokens than the record's
  };
  std::vector<Case> cases;
  {
    // The count says one token more than the class reads: the spare token is skipped.
    qftools::EntityClassRecordDesc d = Distinct("Main Character");
    d.values.Int(7);
    cases.push_back({"one token too many", d, true, true, true});
  }
  {
    // The count says one token fewer: the class's last field takes the next record's first token.
    qftools::EntityClassRecordDesc d = Distinct("Game Object");
    d.tokenCount = 45;
    d.values = Cut(d.values, 45);
    cases.push_back({"one token too few", d, true, false, true});
  }
  {
    // A word where the main character's first node reference stands: the binary reader leaves it, so
    // every later field is read from the wrong token until the record's end.
    qftools::EntityClassRecordDesc d = Distinct("Main Character");
    d.values = Retyped(d.values, 70);
    cases.push_back({"a token of the wrong type", d, false, true, true});
  }
  {
    // An action count far beyond the record: the list takes the following tokens.
    Values v;
    v["actions"].numbers = {1000000000};
    qftools::EntityClassRecordDesc d = qftools::EntityClassRecord(Row("TestTemplate"), v);
    d.tokenCount = 15;
    // The binary reader stops the list at the first token that is no action (a warning of its own).
    cases.push_back({"a huge action count", d, true, false, true});
    cases.push_back({"a huge action count", d, false, true, false});
  }
  {
    // A reactive object's destroy actions counted far beyond the record.
    Values v;
    v["destroyActions"].numbers = {1000000000};
    qftools::EntityClassRecordDesc d = qftools::EntityClassRecord(Row("Reactive Object"), v);
    cases.push_back({"a reactive object's huge action count", d, true, false, true});
  }
  {
    // A reactive-object header one token short: its last stage texture takes the next record's first token.
    qftools::EntityClassRecordDesc d = Distinct("Reactive Object Header");
    int tokens = 0;
    for (const WsToken& t : d.values.Tokens()) tokens += t.kind != WsKind::Comment && t.kind != WsKind::LineEnd;
    d.tokenCount = tokens - 1;
    d.values = Cut(d.values, d.tokenCount);
    cases.push_back({"a header one token too few", d, true, false, true});
  }
  // The reactive and breakable classes: a spare token in each, and each with fields one token short.
  for (const char* cls : {"Reactive Object", "Prop Destructable Object", "Reactive Object Boss Flasher", "Sprint Block",
                          "Block Object", "RoofTop Breakable Window", "Reactive Object Header",
                          "Reactive Objects Manager"}) {
    qftools::EntityClassRecordDesc spare = Distinct(cls);
    spare.values.Int(7);
    cases.push_back({cls, spare, true, true, true});
    qftools::EntityClassRecordDesc shortened = Distinct(cls);
    int tokens = 0;
    for (const WsToken& t : shortened.values.Tokens()) tokens += t.kind != WsKind::Comment && t.kind != WsKind::LineEnd;
    if (tokens == 0) continue;
    shortened.tokenCount = tokens - 1;
    shortened.values = Cut(shortened.values, shortened.tokenCount);
    cases.push_back({cls, shortened, true, false, true});
  }
  for (const Case& c : cases)
    for (bool binary : {false, true}) {
      if (!(binary ? c.binary : c.text)) continue;
      SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " text"));
      WorldScript s;
      qftools::WriteEntityClassRecord(s, c.record);
      qftools::WriteEntityClassRecord(s, Distinct("Game Object"));
      s.Word("next");
      Reader reader(s, binary);
      CFEntityClass* bad = reader.parser.fGetNextEntityClass(1);
      ASSERT_NE(bad, nullptr);
      const int warnings = reader.parser.parseWarnings;
      EXPECT_GE(warnings, 1);
      EXPECT_EQ(bad->classFlags.parseWarnings, c.flagged ? 1u : 0u);
      auto* good = static_cast<CECGameObject*>(reader.parser.fGetNextEntityClass(1));
      ASSERT_NE(good, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, warnings);
      EXPECT_FALSE(good->classFlags.parseWarnings);
      EXPECT_EQ(good->levelObjectiveGroupID, (EPSELevelObjectiveGroupType)40);
      EXPECT_EQ(reader.Next(), "next");
      good->Release();
      bad->Release();
    }
}

TEST_F(TemplateTest, CutAndOddRecordsEndAtTheData) {
  const qftools::EntityClassRecordDesc whole = Distinct("Main Character");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    {
      // Cut after 100 of its 183 tokens: the class reads what there is, the record is refused.
      WorldScript s;
      qftools::EntityClassRecordDesc d = whole;
      d.values = Cut(d.values, 100);
      d.tokenCount = 183;
      qftools::WriteEntityClassRecord(s, d);
      Reader reader(s, binary);
      CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, 1);
      EXPECT_TRUE(reader.parser.fAtEnd());
      c->Release();
    }
    {
      // A negative action count is an empty list, and a negative token count a refused record.
      Values v;
      v["actions"].numbers = {-5};
      v["position"].numbers = {1, 2, 3};
      qftools::EntityClassRecordDesc d = qftools::EntityClassRecord(Row("TestTemplate"), v);
      WorldScript s;
      qftools::WriteEntityClassRecord(s, d);
      s.Str(d.name).Int(1).Hex(d.runtimeCRC).Hex(d.contentsCRC).Int(-3).Append(d.values);
      s.Word("next");
      Reader reader(s, binary);
      auto* c = static_cast<CECTestTemplate*>(reader.parser.fGetNextEntityClass(1));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->actions, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, 0);
      CFEntityClass* negative = reader.parser.fGetNextEntityClass(1);
      EXPECT_EQ(reader.parser.parseWarnings, 1);
      // The reader stays where the values begin: the values are read again as the next tokens.
      EXPECT_EQ(reader.parser.fGetNextFloat(), 1.0f);
      c->Release();
      if (negative) negative->Release();
    }
  }
}

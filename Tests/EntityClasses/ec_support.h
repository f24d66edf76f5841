// Shared set-up of the entity-class tests: a fresh heap, the entity-class tables built from the
// generated classes (the game's and the tests' own), records written by the world-script writer from
// the schema's rows with one distinct value per field, and readers over both forms of a script.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EntityClasses/EntityClassTemplate.h"
#include "EntityClasses/FallingLeavesEffectClass.h"
#include "feCore/CFResourceHandler.h"
#include "frRuntime/CFWorldFileParser.h"
#include "qexpEntityClassTypesTest.h"
#include "../WorldRuntime/world_support.h"
#include "qftest.h"
#include "worldScriptWriterEntityClasses.h"

void GameAddEntityClassDescriptorsTest();

namespace ectest {

/// The rows of the tests' own classes, as the writer's rows of the game's classes.
inline const std::vector<qftools::WsEntityClassRow>& TestRows() {
  static const std::vector<qftools::WsEntityClassRow> rows = {
#include "qexpEntityClassSchemaTest.inc"
  };
  return rows;
}

inline const qftools::WsEntityClassRow& Row(const std::string& name) {
  for (const qftools::WsEntityClassRow& r : TestRows())
    if (name == r.name || name == r.display) return r;
  const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(name);
  if (!row) ADD_FAILURE() << "no class " << name;
  return row ? *row : qftools::WsEntityClassSchema().front();
}

using Values = std::map<std::string, qftools::WsFieldValue>;

/// The k-th field's j-th token value: words 0xA0000000 + 16k + j, integers k + j, floats k + 0.5.
inline uint32_t WordOf(int k, int j) { return 0xA0000000u + 16u * (uint32_t)k + (uint32_t)j; }

/// One distinct value per field of the row's chain (the k-th field, counted from 1, as WordOf says;
/// strings "s<k>").
inline Values DistinctValues(const qftools::WsEntityClassRow& row) {
  Values values;
  const std::vector<std::string> fields = qftools::WsEntityClassFields(row);
  std::map<std::string, int> index;
  for (size_t i = 0; i < fields.size(); ++i) index[fields[i]] = (int)i + 1;
  std::istringstream slots(row.slots);
  std::string slot;
  while (slots >> slot) {
    const std::string name = slot.substr(0, slot.rfind(':'));
    const char type = slot.back();
    qftools::WsFieldValue& v = values[name];
    const int k = index[name], j = (int)v.numbers.size();
    if (type == 'H') v.numbers.push_back(WordOf(k, j));
    else if (type == 'F') v.numbers.push_back(k + 0.5 + j);
    else if (type == 'S') v.text = "s" + std::to_string(k);
    else if (type == 'L') v.numbers.push_back(0);
    else v.numbers.push_back(k + j);
  }
  return values;
}

using worldtest::Form;

/// A parser over a copy of some bytes, with the form given.
struct Reader {
  std::vector<unsigned char> bytes;
  CFWorldFileParser parser;
  Reader(const qftools::WorldScript& script, bool binary) : bytes(Form(script, binary)) {
    parser.fStartScript(bytes.data(), (unsigned int)bytes.size());
    parser.binaryFile = binary;
  }
  std::string Next() {
    char token[64];
    parser.fGetNextToken(token, sizeof token);
    return token;
  }
};

/// The row's record with one distinct value per field (or, with zeros set, 0 in every field: a class
/// that checks its record holds flags to 0 and 1), followed by the word "next", read in the form
/// given; the class read (null when none), having read its whole record, no more, without a warning.
inline CFEntityClass* ReadWholeRecord(const qftools::WsEntityClassRow& row, bool binary, bool zeros = false) {
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, row, zeros ? Values() : DistinctValues(row));
  Reader reader(s.Word("next"), binary);
  CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
  EXPECT_EQ(reader.parser.parseWarnings, 0);
  EXPECT_EQ(reader.Next(), "next") << "the whole record and no more";
  return c;
}

/// A fresh heap and the entity-class tables of every generated class. The tests' own classes stand at
/// ids the game's classes hold too: here the game's classes come first and keep their ids.
class EntityClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    frClearEntityClassDescriptors();
    if (testClassesFirst) GameAddEntityClassDescriptorsTest();
    GameAddEntityClassDescriptors();
    GameAddFallingLeavesEntityClassAlias();
    if (!testClassesFirst) GameAddEntityClassDescriptorsTest();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  }
  void TearDown() override {
    frShutdownEntityClassTables();
    frClearEntityClassDescriptors();
  }
  /// A private instance of the class from the factory; the caller releases it.
  template <class T>
  static T* Fresh(const char* display) {
    return static_cast<T*>(frGetEntityClass(bkStringLwrCRC(display, 0), 1));
  }
  /// The tests' own classes take their ids before the game's classes (which then lack those ids).
  bool testClassesFirst = false;
};

/// The tables with the tests' own classes at their ids.
class TemplateTest : public EntityClassTest {
 protected:
  TemplateTest() { testClassesFirst = true; }
};

/// A resource handler of its own for the registration tests.
class Registration : public EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
  }
  void TearDown() override {
    delete feResourceHandler;
    feResourceHandler = nullptr;
    EntityClassTest::TearDown();
  }
  static CFResourceClient* Texture(unsigned int crc, unsigned int basic) {
    return feResourceHandler->FindResourceClientEx(crc, EFRESCLIENT_TEXTURE, nullptr, 0, 0, EFDEPLOYLOCATION_DONT, 1, basic);
  }
};

/// Registration with the tests' own classes at their ids.
class TemplateRegistration : public Registration {
 protected:
  TemplateRegistration() { testClassesFirst = true; }
};

}  // namespace ectest

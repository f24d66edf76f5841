// Shared set-up of the world-runtime tests: a fresh heap with the CRC table, and readers over the two
// forms of a script written by the world-script writer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"
#include "qftest.h"
#include "worldScriptWriter.h"

namespace worldtest {

/// A parser over a copy of some bytes, with the form given.
struct Reader {
  std::vector<unsigned char> bytes;
  CFWorldFileParser parser;
  Reader(const std::vector<unsigned char>& data, bool binary) : bytes(data) {
    parser.fSetData(bytes.data(), (unsigned int)bytes.size());
    parser.binaryFile = binary;
  }
  Reader(const std::string& text) : Reader(std::vector<unsigned char>(text.begin(), text.end()), false) {}
};

/// The script in one of its two forms.
inline std::vector<unsigned char> Form(const qftools::WorldScript& script, bool binary) {
  if (binary) {
    std::vector<uint8_t> b = script.Binary();
    return std::vector<unsigned char>(b.begin(), b.end());
  }
  const std::string t = script.Text();
  return std::vector<unsigned char>(t.begin(), t.end());
}

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { qftest::StartHeap(); }
};

/// Parses an entity class's record (its values followed by the word "next") in the form given, the
/// log captured: the parse's result, and the parser's status; a record read whole leaves "next" next.
inline int ParseClassRecord(CFEntityClass& c, const qftools::WorldScript& values, bool binary, std::string* log,
                            int* status) {
  Reader r(Form(values, binary), binary);
  r.parser.vwtVersion = 124;
  r.parser.parseStatus = EFPARSESTATUS_PARSING;
  testing::internal::CaptureStderr();
  const int result = c.Parse(&r.parser);
  *log = testing::internal::GetCapturedStderr();
  *status = r.parser.parseStatus;
  if (*status != EFPARSESTATUS_FAILED) {
    char token[16];
    r.parser.fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record read whole";
  }
  return result;
}

}  // namespace worldtest

/*
 * Checks the string, lower-casing and raw-byte CRC calls against fixed values and against each
 * other. The table is set up before each test, and each call takes the accumulator it continues
 * from.
 */
#include <gtest/gtest.h>

#include "bKernel/crc.h"

namespace {

class Crc : public ::testing::Test {
 protected:
  void SetUp() override { bInitCRCTable(); }
};

TEST_F(Crc, WorkedValues) {
  struct Case {
    const char* text;
    unsigned int crc;
  } cases[] = {{"abc", 0x2C17398Cu}, {"123456789", 0x89A1897Fu}, {"", 0u}};
  for (const Case& c : cases) EXPECT_EQ(bkStringCRC(c.text, 0), c.crc) << c.text;
}

TEST_F(Crc, EmptyInputReturnsAccumulator) {
  EXPECT_EQ(bkStringCRC("", 0x1234u), 0x1234u);
  EXPECT_EQ(bkStringLwrCRC("", 0x1234u), 0x1234u);
  EXPECT_EQ(bkCRC32((const unsigned char*)"x", 0, 0x5678u), 0x5678u);
}

TEST_F(Crc, LowerCaseVariantIgnoresCaseOfAToZOnly) {
  EXPECT_EQ(bkStringLwrCRC("ABC", 0), 0x2C17398Cu);
  EXPECT_EQ(bkStringLwrCRC("Abc", 0), 0x2C17398Cu);
  EXPECT_NE(bkStringCRC("Abc", 0), bkStringCRC("abc", 0));
  // 0xC4 is negative where char is signed, so the string calls must treat it as an unsigned byte
  // to agree with the raw call. It also lies outside A to Z and must not be lower-cased.
  const char high[] = {(char)0xC4, 0};
  const unsigned char raw[] = {0xC4};
  EXPECT_EQ(bkStringLwrCRC(high, 0), bkCRC32(raw, 1, 0));
  EXPECT_EQ(bkStringCRC(high, 0), bkCRC32(raw, 1, 0));
}

TEST_F(Crc, ContinuingOverASuffixEqualsTheJoinedText) {
  unsigned int abc = bkStringCRC("abc", 0);
  EXPECT_EQ(bkCRC32((const unsigned char*)"_uk", 3, abc), 0x6EDFD8D5u);
  EXPECT_EQ(bkStringCRC("abc_uk", 0), 0x6EDFD8D5u);
  EXPECT_EQ(bkStringCRC("_uk", abc), 0x6EDFD8D5u);
}

}  // namespace

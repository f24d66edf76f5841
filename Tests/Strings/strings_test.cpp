// 8-bit and 16-bit strings: conversion, length, copy, comparison and bounded 8-bit printing.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bKernel/bkString.h"

namespace {

TEST(String8to16, WidensEveryByteWithoutSign) {
  unsigned short out[8];
  for (unsigned short& c : out) c = 0xBEEF;
  // The result is the target itself, so the call can be used as an argument.
  EXPECT_EQ(bkString8to16(out, "a\xE9\xFF"), out);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0x00E9);
  EXPECT_EQ(out[2], 0x00FF);
  EXPECT_EQ(out[3], 0);
  // Three characters and the terminator are written, and nothing after them.
  EXPECT_EQ(out[4], 0xBEEF);

  bkString8to16(out, "");
  EXPECT_EQ(out[0], 0);
}

TEST(String16to8, KeepsTheLow8Bits) {
  const unsigned short src[] = {0x2345, 'b', 0x00E9, 0};
  char out[8];
  memset(out, 0x55, sizeof(out));
  EXPECT_EQ(bkString16to8(out, src), out);
  // The high byte 0x23 is dropped. The cast is needed because plain char may be signed and would
  // then not equal values above 0x7F.
  EXPECT_EQ((unsigned char)out[0], 0x45);
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ((unsigned char)out[2], 0xE9);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], 0x55);
}

TEST(String16, LengthAndCopy) {
  const unsigned short src[] = {0x3042, 'x', 0xFFFF, 0};
  // 0xFFFF counts as an ordinary character; only 0 ends a 16-bit string.
  EXPECT_EQ(bkStringLength16(src), 3);
  const unsigned short empty[] = {0};
  EXPECT_EQ(bkStringLength16(empty), 0);

  unsigned short dst[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(bkStringCopy16(dst, src), dst);
  // sizeof takes in the terminator, so the comparison shows that it was copied too.
  EXPECT_EQ(memcmp(dst, src, sizeof(src)), 0);
  EXPECT_EQ(dst[4], 9);
}

TEST(StringCompare16, Table) {
  const unsigned short abc[] = {'a', 'b', 'c', 0};
  const unsigned short abd[] = {'a', 'b', 'd', 0};
  const unsigned short ab[] = {'a', 'b', 0};
  const unsigned short abcX[] = {'a', 'b', 'c', 'X', 0};
  const unsigned short abcY[] = {'a', 'b', 'c', 'Y', 0};
  const unsigned short high[] = {0xFFFF, 0};
  const unsigned short low[] = {0x0001, 0};
  EXPECT_EQ(bkStringCompare16(abcX, abcY, 3), 0) << "only the first 3 characters count";
  EXPECT_EQ(bkStringCompare16(abcX, abcY, 4), -1);
  // A length of 0 or below means no limit: the comparison runs to the terminator. The result is
  // -1, 0 or 1, not a difference.
  EXPECT_EQ(bkStringCompare16(abc, abd, 0), -1);
  EXPECT_EQ(bkStringCompare16(abd, abc, -1), 1);
  EXPECT_EQ(bkStringCompare16(abc, abc, 0), 0);
  // The shorter string ends with 0 where the longer has 'c', so it sorts first.
  EXPECT_EQ(bkStringCompare16(ab, abc, 0), -1);
  EXPECT_EQ(bkStringCompare16(abc, ab, 0), 1);
  // Read as signed, 0xFFFF would be -1 and sort below 1.
  EXPECT_EQ(bkStringCompare16(high, low, 0), 1) << "16-bit characters compare unsigned";
}

TEST(StringCompare, BytesCompareSignedAndLengthReadsPastTerminators) {
  EXPECT_EQ(bkStringCompare("\xE9", "a", 0), -1) << "0xE9 is -23 as a signed byte";
  EXPECT_EQ(bkStringCompare("abc", "abc", 0), 0);
  EXPECT_EQ(bkStringCompare("abc", "abd", 2), 0);
  EXPECT_EQ(bkStringCompare("abz", "abd", 0), 1);
  // The two differ only after their inner terminator, which a length of 3 reaches and a length of
  // 0 does not.
  const char a[] = {'a', 0, 'x', 0};
  const char b[] = {'a', 0, 'y', 0};
  EXPECT_EQ(bkStringCompare(a, b, 3), -1) << "with a length, terminators do not end the comparison";
  EXPECT_EQ(bkStringCompare(a, b, 0), 0);
}

// --- Bounded 8-bit printing ---

TEST(StringNPrintf, ShortTargetIsCutAndTerminated) {
  std::vector<char> target(8, 'Z');  // exactly maxLen, so the sanitizer sees any overrun
  // Seven of the twelve characters fit beside the terminator, and the result is the number kept,
  // not the length wanted.
  EXPECT_EQ(bkStringNPrintf(target.data(), 8, "%s", "abcdefghijkl"), 7);
  EXPECT_STREQ(target.data(), "abcdefg");
  EXPECT_EQ(bkStringNPrintf(target.data(), 8, "%d-%s", 42, "x"), 4);
  EXPECT_STREQ(target.data(), "42-x");
}

TEST(StringNPrintf, LargeTargetIsBoundedByItsSize) {
  std::string longText(5000, 'q');
  // Sizes just below, at and above 1024, with a text longer than all three, so the cut must follow
  // the size passed in.
  for (unsigned int maxLen : {1023u, 1024u, 2000u}) {
    std::vector<char> target(maxLen, 'Z');
    EXPECT_EQ(bkStringNPrintf(target.data(), maxLen, "%s!", longText.c_str()), (int)maxLen - 1) << maxLen;
    EXPECT_EQ(target[maxLen - 1], 0);
    EXPECT_EQ(strlen(target.data()), maxLen - 1);
  }
  std::vector<char> target(2000, 'Z');
  EXPECT_EQ(bkStringNPrintf(target.data(), 2000, "%s", "fits"), 4);
  EXPECT_STREQ(target.data(), "fits");
}

TEST(StringNPrintf, ShortTargetMayAlsoBeAnArgument) {
  char name[32] = "level1";
  // The target is also read as the first argument, so the text has to be complete before the
  // target is overwritten: 6 + 1 + 5 = 12 characters.
  EXPECT_EQ(bkStringNPrintf(name, sizeof(name), "%s%s_vwtm", name, "b"), 12);
  EXPECT_STREQ(name, "level1b_vwtm");
}

TEST(StringNPrintf, EmptyTextAndNoRoom) {
  char target[4] = {'Z', 'Z', 'Z', 'Z'};
  EXPECT_EQ(bkStringNPrintf(target, 4, "%s", ""), 0);
  EXPECT_EQ(target[0], 0);
  target[0] = 'Z';
  // With no room not even a terminator is written; with room for one, below, the terminator is all
  // there is. Both return 0.
  EXPECT_EQ(bkStringNPrintf(target, 0, "abc"), 0);
  EXPECT_EQ(target[0], 'Z');
  EXPECT_EQ(bkStringNPrintf(target, 1, "abc"), 0);
  EXPECT_EQ(target[0], 0);
}

}  // namespace

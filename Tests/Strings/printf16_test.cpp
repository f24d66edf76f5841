// The 16-bit printf engine: conversions, number formats, stops and bounded writes.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <string>
#include <vector>

#include "bKernel/bkString.h"

namespace {

// Reads up to the terminator. The tests fill their buffers with a value that is not zero, so a
// missing terminator shows up as extra characters.
std::u16string Text16(const unsigned short* s) {
  std::u16string out;
  while (*s) out.push_back((char16_t)*s++);
  return out;
}

// The step through unsigned char keeps bytes of 0x80 and above from being widened with their sign,
// 0xE9 to 0xFFE9.
std::u16string Ascii16(const char* s) {
  std::u16string out;
  while (*s) out.push_back((char16_t)(unsigned char)*s++);
  return out;
}

// Builds the 16-bit format with its own terminator. The engine reads it through data(), so the
// vector has to live until the call returns.
std::vector<unsigned short> Format16(const char* s) {
  std::vector<unsigned short> f;
  while (*s) f.push_back((unsigned char)*s++);
  f.push_back(0);
  return f;
}

// Selects the C type of the single variadic argument; kNone passes none at all.
enum ArgKind { kInt, kUnsigned, kDouble, kString, kNone };

// Only the value field that the kind selects is passed on; the others in a row are zero or null.
struct Case {
  const char* format;
  ArgKind kind;
  // Wide enough to hold both INT_MIN and 4294967295 before the cast to the type passed.
  long long i;
  double d;
  const char* s;
  // These are the engine's own forms, not the C library's. The sign comes before the padding and
  // outside the width, so -42 in %5d takes six characters, and decimals are cut, not rounded:
  // 2.999 in %.2f gives 2.99.
  const char* expected;
  // Given outright for stopped formats, where the result is 0 although the text before the stop is
  // kept: "ab%x" leaves "ab".
  int result;  // -1: the length of expected
};

// A variadic call cannot check its arguments, so each kind needs a call of its own with the exact
// type the conversion reads.
int Run8(unsigned short* out, const Case& c) {
  switch (c.kind) {
    case kInt: return bkStringSprintf16(out, c.format, (int)c.i);
    case kUnsigned: return bkStringSprintf16(out, c.format, (unsigned int)c.i);
    case kDouble: return bkStringSprintf16(out, c.format, c.d);
    case kString: return bkStringSprintf16(out, c.format, c.s);
    case kNone: return bkStringSprintf16(out, c.format);
  }
  // No row expects -1, so a kind without a call would fail the test.
  return -1;
}

int Run16(unsigned short* out, const Case& c) {
  // A named local, so that the format outlives the call made in the return statement.
  std::vector<unsigned short> f = Format16(c.format);
  switch (c.kind) {
    case kInt: return bkStringSprintf16(out, f.data(), (int)c.i);
    case kUnsigned: return bkStringSprintf16(out, f.data(), (unsigned int)c.i);
    case kDouble: return bkStringSprintf16(out, f.data(), c.d);
    case kString: return bkStringSprintf16(out, f.data(), c.s);
    case kNone: return bkStringSprintf16(out, f.data());
  }
  return -1;
}

// Each row runs through both the 8-bit and the 16-bit format engine.
const Case kCases[] = {
    // Worked number formats.
    {"%5d", kInt, -42, 0, nullptr, "-   42", -1},
    {"%05d", kInt, -42, 0, nullptr, "-00042", -1},
    {"%f", kDouble, 0, 1.5, nullptr, "1.500000", -1},
    {"%.2f", kDouble, 0, 3.14159, nullptr, "3.14", -1},
    {"%.1f", kDouble, 0, 0.99, nullptr, "0.9", -1},
    {"%.0f", kDouble, 0, 3.7, nullptr, "3.", -1},
    {"%e", kDouble, 0, 123.456, nullptr, "1.234560e+002", -1},
    {"%E", kDouble, 0, 0.00123, nullptr, "1.230000E-003", -1},
    {"%.0e", kDouble, 0, 5.0, nullptr, "5.e+000", -1},
    {"%g", kDouble, 0, 1.5, nullptr, "1.5", -1},
    {"%g", kDouble, 0, 100.0, nullptr, "100", -1},
    {"%g", kDouble, 0, 0.0, nullptr, "0", -1},
    {"%g", kDouble, 0, 1234567.0, nullptr, "1.234567e+006", -1},
    {"%g", kDouble, 0, 0.5, nullptr, "5e-001", -1},
    {"%g", kDouble, 0, -0.25, nullptr, "-2.5e-001", -1},
    {"%.2g", kDouble, 0, 98765.4, nullptr, "9.87e+004", -1},
    // Integers: precision, width, zero, the most negative value, l forms.
    {"%5.3d", kInt, 7, 0, nullptr, "  007", -1},
    {"%.0u", kUnsigned, 0, 0, nullptr, "", 0},
    {"%3.0d", kInt, 0, 0, nullptr, "   ", -1},
    {"%3d", kInt, 12345, 0, nullptr, "12345", -1},
    {"%d", kInt, 0, 0, nullptr, "0", -1},
    {"%d", kInt, INT_MIN, 0, nullptr, "-2147483648", -1},
    {"%i", kInt, -7, 0, nullptr, "-7", -1},
    {"%u", kUnsigned, 4294967295u, 0, nullptr, "4294967295", -1},
    // Floating point: signs, truncation, the e form's zero, the G letter.
    {"%.2f", kDouble, 0, -1.25, nullptr, "-1.25", -1},
    {"%.2f", kDouble, 0, 2.999, nullptr, "2.99", -1},
    {"%f", kDouble, 0, 10.0, nullptr, "10.000000", -1},
    {"%e", kDouble, 0, 0.0, nullptr, "0.000000e+000", -1},
    {"%lf", kDouble, 0, 0.5, nullptr, "0.500000", -1},
    {"%lE", kDouble, 0, 0.5, nullptr, "5.000000E-001", -1},
    {"%G", kDouble, 0, 0.002, nullptr, "2E-003", -1},
    {"%.0g", kDouble, 0, 1.0, nullptr, "1", -1},
    {"%.0g", kDouble, 0, 7.0, nullptr, "7e+000", -1},
    {"%8.1f", kDouble, 0, 2.5, nullptr, "2.5", -1},  // width and pad are ignored
    {"%.12f", kDouble, 0, 1.5, nullptr, "1.500000000", -1},  // precision held at 9
    // Strings and characters.
    {"%10s", kString, 0, 0, "ab", "ab", -1},
    {"%.3s", kString, 0, 0, "hello", "hel", -1},
    {"%.0s", kString, 0, 0, "hello", "", 0},
    {"[%s]", kString, 0, 0, "", "[]", -1},
    {"%c", kInt, 'Q', 0, nullptr, "Q", -1},
    // Literal percent: width and precision ignored.
    {"100%%", kNone, 0, 0, nullptr, "100%", -1},
    {"%5.2%", kNone, 0, 0, nullptr, "%", -1},
    // Empty format.
    {"", kNone, 0, 0, nullptr, "", 0},
    // Stops: the text before the conversion is kept, the result is 0.
    {"ab%", kNone, 0, 0, nullptr, "ab", 0},
    {"ab%x", kInt, 1, 0, nullptr, "ab", 0},
    {"a%-5d", kInt, 1, 0, nullptr, "a", 0},
    {"a%+d", kInt, 1, 0, nullptr, "a", 0},
    {"a% d", kInt, 1, 0, nullptr, "a", 0},
    {"a%#d", kInt, 1, 0, nullptr, "a", 0},
    {"a%lld", kInt, 1, 0, nullptr, "a", 0},
    {"a%l", kNone, 0, 0, nullptr, "a", 0},
    {"a%l%", kNone, 0, 0, nullptr, "a", 0},
    {"%d then %p", kInt, 5, 0, nullptr, "5 then ", 0},
};

TEST(Printf16, TableOfCasesForBothFormatWidths) {
  for (const Case& c : kCases) {
    // The expected texts are plain ASCII, so their byte count is also the number of 16-bit
    // characters.
    int expectedResult = c.result < 0 ? (int)std::string(c.expected).size() : c.result;
    unsigned short out[128];
    for (unsigned short& ch : out) ch = 0xBEEF;
    EXPECT_EQ(Run8(out, c), expectedResult) << "8-bit format " << c.format;
    EXPECT_EQ(Text16(out), Ascii16(c.expected)) << "8-bit format " << c.format;
    // Filled afresh, so the 16-bit run cannot pass on text left by the 8-bit one.
    for (unsigned short& ch : out) ch = 0xBEEF;
    EXPECT_EQ(Run16(out, c), expectedResult) << "16-bit format " << c.format;
    EXPECT_EQ(Text16(out), Ascii16(c.expected)) << "16-bit format " << c.format;
  }
}

TEST(Printf16, SeveralArgumentsAndLongForms) {
  unsigned short out[64];
  // The count is 1 + 1 + 2 + 1 + 10 = 15 characters, separators included and terminator not.
  EXPECT_EQ(bkStringSprintf16(out, "%ld|%li|%lu", 9, -3, 4000000000u), 15);
  EXPECT_EQ(Text16(out), u"9|-3|4000000000");
  EXPECT_EQ(bkStringSprintf16(out, "%d:%02d", 3, 5), 4);
  EXPECT_EQ(Text16(out), u"3:05");
  EXPECT_EQ(bkStringSprintf16(out, "%d/%d %d%%", 12, 27, 50), 9);
  EXPECT_EQ(Text16(out), u"12/27 50%");
  // 0x10041 loses its upper bits and becomes 0x0041, the letter A.
  EXPECT_EQ(bkStringSprintf16(out, "%lc%lC", 'Z', 0x10041), 2);
  EXPECT_EQ(Text16(out), u"ZA");
}

TEST(Printf16, CharacterConversionKeepsTheLow16Bits) {
  unsigned short out[8];
  // The value fits in 16 bits and arrives whole, not cut to its low byte 0x41.
  EXPECT_EQ(bkStringSprintf16(out, "%c", 0x1F41), 1);
  EXPECT_EQ(out[0], 0x1F41);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(bkStringSprintf16(out, "%C", 0x12345), 1);
  EXPECT_EQ(out[0], 0x2345);
}

TEST(Printf16, SixteenBitStringsAndWideCharactersInTheFormat) {
  const unsigned short wide[] = {0x3042, 'x', 0x20AC, 0};
  unsigned short out[32];
  EXPECT_EQ(bkStringSprintf16(out, "<%S>", wide), 5);
  EXPECT_EQ(Text16(out), u"<\u3042x\u20AC>");
  // The precision counts 16-bit characters, not bytes: two of the three, the bar, then all three
  // make 6.
  EXPECT_EQ(bkStringSprintf16(out, "%.2ls|%lS", wide, wide), 6);
  EXPECT_EQ(Text16(out), u"\u3042x|\u3042x\u20AC");

  // In a 16-bit format only the whole value '%' starts a conversion: 0x0125 is a plain character,
  // and 0x0164 after a '%' is not the letter 'd'.
  const unsigned short fmt[] = {0x0125, 'd', '%', 'd', 0};
  EXPECT_EQ(bkStringSprintf16(out, fmt, 8), 3);
  EXPECT_EQ(Text16(out), u"\u0125d8");
  const unsigned short notD[] = {'a', '%', 0x0164, 0};
  // The low byte of 0x0164 is that of 'd', so an engine that narrowed the format would print 8
  // here. It has to stop instead, with result 0.
  EXPECT_EQ(bkStringSprintf16(out, notD, 8), 0);
  EXPECT_EQ(Text16(out), u"a");
}

TEST(Printf16, EightBitFormatAndStringBytesWidenWithoutSign) {
  unsigned short out[8];
  // With their sign kept the two bytes would become 0xFFE9 and 0xFFFF.
  EXPECT_EQ(bkStringSprintf16(out, "\xE9%s", "\xFF"), 2);
  EXPECT_EQ(out[0], 0x00E9);
  EXPECT_EQ(out[1], 0x00FF);
}

TEST(Printf16, NonFiniteAndHugeValuesNeitherHangNorOverrun) {
  unsigned short out[128];
  // 3 + 1 + 4 + 1 + 3 characters; the three values print as words in all three conversions.
  EXPECT_EQ(bkStringSprintf16(out, "%f|%e|%g", (double)INFINITY, -(double)INFINITY, (double)NAN), 12);
  EXPECT_EQ(Text16(out), u"inf|-inf|nan");
  // The largest float in fixed form: 39 integer digits, the point and 6 more.
  EXPECT_EQ(bkStringSprintf16(out, "%f", 3.0e38), 46);
  EXPECT_EQ(bkStringSprintf16(out, "%e", 1e300), 3);  // beyond single precision: infinite
  EXPECT_EQ(Text16(out), u"inf");
  // In single precision this is the smallest subnormal, about 1.4e-45, so the digits are not those
  // of the argument. Only the exponent, from character 8 on, is compared.
  EXPECT_EQ(bkStringSprintf16(out, "%e", 1e-45), 13);
  EXPECT_EQ(Text16(out).substr(8), u"e-045");
}

// --- Bounded writes ---

struct Bounded {
  std::vector<unsigned short> buffer;  // exactly maxLen, so the sanitizer sees any overrun
  // A size of 0 still gets one element, so the pointer is valid and the test can see that nothing
  // was written.
  explicit Bounded(size_t n) : buffer(n ? n : 1, 0xBEEF) {}
};

TEST(Printf16Bounded, KeepsAtMostMaxLenLessOneCharacters) {
  Bounded b(4);
  // Room for 4 is three characters and the terminator. The result counts what was kept, not the 6
  // characters of the full number as C's snprintf would.
  EXPECT_EQ(bkStringNSprintf16(b.buffer.data(), 4, "%d", 123456), 3);
  EXPECT_EQ(Text16(b.buffer.data()), u"123");

  std::vector<unsigned short> fmt = Format16("%s and more");
  Bounded w(3);
  // The cut falls inside the string argument, and the rest of the format adds nothing after it.
  EXPECT_EQ(bkStringNSprintf16(w.buffer.data(), 3, fmt.data(), "hello"), 2);
  EXPECT_EQ(Text16(w.buffer.data()), u"he");
}

TEST(Printf16Bounded, TextThatFitsIsTheSameAsUnbounded) {
  Bounded b(16);
  EXPECT_EQ(bkStringNSprintf16(b.buffer.data(), 16, "%.2f", 12.345), 5);
  EXPECT_EQ(Text16(b.buffer.data()), u"12.34");
  // An exact fit: five characters and the terminator.
  EXPECT_EQ(bkStringNSprintf16(b.buffer.data(), 6, "%.2f", 12.345), 5);
  EXPECT_EQ(Text16(b.buffer.data()), u"12.34");
}

TEST(Printf16Bounded, OneCharacterRoomHoldsOnlyTheTerminatorAndZeroWritesNothing) {
  Bounded one(1);
  EXPECT_EQ(bkStringNSprintf16(one.buffer.data(), 1, "%d", 42), 0);
  EXPECT_EQ(one.buffer[0], 0);
  Bounded none(0);
  EXPECT_EQ(bkStringNSprintf16(none.buffer.data(), 0, "%d", 42), 0);
  EXPECT_EQ(none.buffer[0], 0xBEEF);
}

TEST(Printf16Bounded, HugeWidthsFromAnOutsideFormatStayInTheTarget) {
  Bounded b(8);
  // The first width does not fit in 32 bits, and the other numbers are far larger than the target.
  std::vector<unsigned short> fmt = Format16("%99999999999d|%0999999.999999d|%.99999999s");
  // The padding of the first number alone fills the seven places, so its digit and the later
  // conversions are never seen.
  EXPECT_EQ(bkStringNSprintf16(b.buffer.data(), 8, fmt.data(), 1, 2, "x"), 7);
  EXPECT_EQ(Text16(b.buffer.data()), u"       ");
}

TEST(Printf16Bounded, StopInsideTheRoomStillReturnsZero) {
  Bounded b(8);
  // Two characters were written, yet an unknown conversion makes the result 0, so the result alone
  // does not tell an empty text from a stop.
  EXPECT_EQ(bkStringNSprintf16(b.buffer.data(), 8, "ab%q"), 0);
  EXPECT_EQ(Text16(b.buffer.data()), u"ab");
}

TEST(Printf16, PowersOfTen) {
  EXPECT_EQ(pow10(0), 1);
  EXPECT_EQ(pow10(2), 100);
  // The largest power of ten that a 32-bit int can hold. Exponents outside 0 to 9 give 0.
  EXPECT_EQ(pow10(9), 1000000000);
  EXPECT_EQ(pow10(10), 0);
  EXPECT_EQ(pow10(-1), 0);
}

}  // namespace

// The world-script token reader: both forms, every reader on every kind of token, the text-form rules
// and the end of the data.
#include <math.h>
#include <string.h>

#include "world_support.h"

using qftools::WorldScript;
using worldtest::Form;
using worldtest::Reader;

namespace {

std::vector<unsigned char> Bytes(std::initializer_list<int> b) {
  std::vector<unsigned char> v;
  for (int x : b) v.push_back((unsigned char)x);
  return v;
}

// The buffer is filled with X first, so a token left without its terminating zero would come back
// with X behind it. Capacity may be at most the 256 bytes of the buffer.
std::string NextToken(CFWorldFileParser& p, int capacity = 64) {
  char token[256];
  memset(token, 'X', sizeof token);
  p.fGetNextToken(token, capacity);
  return token;
}

// The offset of the read position from the start of the data; 0 means that nothing has been
// consumed.
long Consumed(const Reader& r) { return (long)(r.parser.vwtPos - r.bytes.data()); }

}  // namespace

TEST(WorldFileParser, BinaryTokensAsTextAndAsNumbers) {
  // size counts the type byte too. asInt is 0 for the last four rows, where the int reader refuses
  // the token.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* token;
    int asInt;
    long size;
  };
  const Case cases[] = {
      {"S8 sign-extended", Bytes({0x00, 0xFF}), "-1", -1, 2},
      {"U8", Bytes({0x01, 0xFF}), "255", 255, 2},
      {"S16 sign-extended", Bytes({0x02, 0xFF, 0xFE}), "-2", -2, 3},
      {"U16", Bytes({0x03, 0xFF, 0xFE}), "65534", 65534, 3},
      {"S32", Bytes({0x04, 0x80, 0x00, 0x00, 0x00}), "-2147483648", INT32_MIN, 5},
      {"U32 as eight hex digits", Bytes({0x05, 0x00, 0x00, 0x00, 0x2A}), "0x0000002a", 0, 5},
      {"FLOAT with six decimals", Bytes({0x06, 0x3F, 0xC0, 0x00, 0x00}), "1.500000", 0, 5},
      {"empty STRING", Bytes({0x07, 0x00}), "", 0, 2},
      {"STRING", Bytes({0x07, 'a', 'b', 0x00}), "ab", 0, 4},
  };
  for (const Case& c : cases) {
    Reader tok(c.bytes, true);
    EXPECT_EQ(NextToken(tok.parser), c.token) << c.what;
    EXPECT_EQ(Consumed(tok), c.size) << c.what;
    // Reading moves the position, so the number read gets a fresh reader over the same bytes.
    Reader num(c.bytes, true);
    EXPECT_EQ(num.parser.fGetNextInt(), c.asInt) << c.what;
    // Type bytes 0 to 4 are the integer types. For 5, 6 and 7 the int reader yields 0 and leaves
    // the position at the start.
    EXPECT_EQ(Consumed(num), c.bytes[0] <= 4 ? c.size : 0) << c.what;
  }
}

TEST(WorldFileParser, EveryReaderOnEveryBinaryTokenType) {
  // Each cell: the value the reader yields and whether it consumed the token (a mismatched read
  // leaves the token for the next read).
  enum Reader_ { kInt, kHex, kFloat };
  struct Cell {
    const char* what;
    WorldScript token;
    Reader_ reader;
    double value;
    bool consumed;
  };
  // In binary the type byte decides, not the characters: the string "12" is no int, and the string
  // "0x00000001" is no hex value. Nor is there any conversion between kinds, so a U16 read as a
  // float yields 0.
  const Cell cells[] = {
      {"S8 by int", WorldScript().S8(-5), kInt, -5, true},
      {"U8 by int", WorldScript().U8(200), kInt, 200, true},
      {"S16 by int", WorldScript().S16(-300), kInt, -300, true},
      {"U16 by int", WorldScript().U16(60000), kInt, 60000, true},
      {"S32 by int", WorldScript().S32(123456), kInt, 123456, true},
      {"U32 by int", WorldScript().Hex(7), kInt, 0, false},
      {"FLOAT by int", WorldScript().Float(2.5f), kInt, 0, false},
      {"STRING by int", WorldScript().Str("12"), kInt, 0, false},
      {"S8 by hex", WorldScript().S8(3), kHex, 0, false},
      {"S32 by hex", WorldScript().S32(3), kHex, 0, false},
      {"U32 by hex", WorldScript().Hex(0xDEADBEEF), kHex, 0xDEADBEEF, true},
      {"FLOAT by hex", WorldScript().Float(1.0f), kHex, 0, false},
      {"STRING by hex", WorldScript().Str("0x00000001"), kHex, 0, false},
      {"U16 by float", WorldScript().U16(4), kFloat, 0, false},
      {"U32 by float", WorldScript().Hex(4), kFloat, 0, false},
      {"FLOAT by float", WorldScript().Float(-0.75f), kFloat, -0.75, true},
      {"STRING by float", WorldScript().Str("3"), kFloat, 0, false},
  };
  for (const Cell& c : cells) {
    WorldScript script = c.token;
    // A marker behind the token under test, reached by the next read only if that token was
    // consumed whole.
    script.S32(99);
    Reader r(Form(script, true), true);
    // A double holds every 32-bit integer and every float exactly, so one variable serves all
    // three readers.
    double got = 0;
    switch (c.reader) {
      case kInt: got = r.parser.fGetNextInt(); break;
      // The argument 0 asks for the value as it stands; 1 would reverse its bits.
      case kHex: got = r.parser.fGetNextHex8(0); break;
      case kFloat: got = r.parser.fGetNextFloat(); break;
    }
    EXPECT_EQ(got, c.value) << c.what;
    if (c.consumed) {
      EXPECT_EQ(r.parser.fGetNextInt(), 99) << c.what;
    } else {
      // The yielded 0 alone does not tell a refused token from a real zero, so the position is
      // checked as well.
      EXPECT_EQ(Consumed(r), 0) << c.what << " stays unread";
    }
  }
  // A float read as an int first is still there for the float reader.
  Reader r(Form(WorldScript().Float(1.5f), true), true);
  EXPECT_EQ(r.parser.fGetNextInt(), 0);
  EXPECT_EQ(r.parser.fGetNextFloat(), 1.5f);
}

TEST(WorldFileParser, OneListReadsTheSameInBothForms) {
  // Comments and line ends exist only in the text form, so the same run of reads must work with
  // and without them.
  WorldScript script;
  script.Comment(" header").Word("world").Str("say \"hi\"").LineEnd();
  script.S8(-3).U8(250).S16(-2).U16(65534).S32(-100000).Hex(0x0000002A).Float(1.5f).Float(-2.25f).LineEnd();
  script.Comment(" values").Word("end");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    Reader r(Form(script, binary), binary);
    CFWorldFileParser& p = r.parser;
    EXPECT_EQ(NextToken(p), "world");
    EXPECT_EQ(NextToken(p), "say \"hi\"");
    EXPECT_EQ(p.fGetNextInt(), -3);
    EXPECT_EQ(p.fGetNextInt(), 250);
    EXPECT_EQ(p.fGetNextInt(), -2);
    EXPECT_EQ(p.fGetNextInt(), 65534);
    EXPECT_EQ(p.fGetNextInt(), -100000);
    EXPECT_EQ(p.fGetNextHex8(0), 0x2Au);
    EXPECT_EQ(p.fGetNextFloat(), 1.5f);
    // A float read as a token becomes text with six decimals in both forms, so the binary value
    // has to be formatted to match.
    EXPECT_EQ(NextToken(p), "-2.250000");
    EXPECT_EQ(NextToken(p), "end");
    // Past the last token a read yields the empty string. An empty token looks the same, which is
    // why the end is also checked through fAtEnd.
    EXPECT_EQ(NextToken(p), "");
    EXPECT_TRUE(p.fAtEnd());
  }
}

TEST(WorldFileParser, WriterBinaryIsByteExact) {
  WorldScript script;
  script.S8(-1).U8(255).S16(-2).U16(65534).S32(0x01020304).Hex(0xCAFEF00D).Float(1.5f).Str("ab").Word("c");
  script.Comment("dropped").LineEnd();
  // Numbers are stored with the high byte first, so 0x01020304 becomes 04 01 02 03 04 with its
  // type byte in front. Str and Word both give type 7 with a closing zero, and the comment and the
  // line end add no bytes.
  const std::vector<uint8_t> expected = {0x00, 0xFF, 0x01, 0xFF, 0x02, 0xFF, 0xFE, 0x03, 0xFF, 0xFE,
                                         0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0xCA, 0xFE, 0xF0, 0x0D,
                                         0x06, 0x3F, 0xC0, 0x00, 0x00, 0x07, 'a',  'b',  0x00, 0x07,
                                         'c',  0x00};
  EXPECT_EQ(script.Binary(), expected);
  // The text form opens with a comment line of its own and writes the S32 in decimal, 0x01020304
  // being 16909060. Str is always quoted, while the plain word c is not.
  EXPECT_EQ(script.Text(), "# world script\n-1 255 -2 65534 16909060 0xcafef00d 1.500000 \"ab\" c #dropped\n\n");
  EXPECT_EQ(script.TokenCount(), 9);
}

TEST(WorldFileParser, TextFormRules) {
  {
    // A comment line, a word, a string with escaped quotes, a number: three tokens, lines counted.
    Reader r("# a comment\n  world\n\"the \\\"big\\\" one\"\n12\n");
    // Counting starts at 1. The end of the comment line makes it 2 at "world"; the line ends after
    // "world" and after the string make it 4 at 12. The line end behind a token is not counted
    // until the next read passes it.
    r.parser.vwtLine = 1;
    EXPECT_EQ(NextToken(r.parser), "world");
    EXPECT_EQ(r.parser.vwtLine, 2);
    EXPECT_EQ(NextToken(r.parser), "the \"big\" one");
    EXPECT_EQ(r.parser.fGetNextInt(), 12);
    EXPECT_EQ(r.parser.vwtLine, 4);
  }
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> tokens;
  };
  // The literals are split after \xE9 because a hex escape would otherwise run on through c and d,
  // which are hex digits too. Where 0xE9 closes the quoted string, the rest is read as a bare
  // word, so its quote stays in the token cd".
  const Case cases[] = {
      {"a string cut by its line end", "\"open\nnext", {"open", "next"}},
      {"# inside a word belongs to it", "a#b #c\nd", {"a#b", "d"}},
      {"several comment lines", "#1\n#2\r\n  #3\nx", {"x"}},
      {"0xE9 separates words", "ab\xE9" "cd", {"ab", "cd"}},
      {"0xE9 ends a quoted string", "\"ab\xE9" "cd\" e", {"ab", "cd\"", "e"}},
      {"a backslash before another byte is plain", "\"a\\b\"", {"a\\b"}},
      {"two quotes make an empty token", "\"\" z", {"", "z"}},
      {"a quote inside a word belongs to it", "a\"b c", {"a\"b", "c"}},
  };
  for (const Case& c : cases) {
    Reader r(c.text);
    for (const std::string& t : c.tokens) EXPECT_EQ(NextToken(r.parser), t) << c.what;
    // One read more than the list has tokens: an empty result shows that nothing was left over.
    EXPECT_EQ(NextToken(r.parser), "") << c.what;
  }
}

TEST(WorldFileParser, TextNumbersConvertFromTheCharacters) {
  // A text token carries no type, so each reader converts as many leading characters as it can and
  // consumes the whole token even when that yields 0.
  Reader r("1.5 0x10 -7x 7 abc 3 0x00000001 0x00000001 0x2a 0xZZ 0x");
  CFWorldFileParser& p = r.parser;
  // The int conversion stops at the first character that does not fit: at the point in 1.5, at the
  // x in 0x10, which leaves 0, and at the x in -7x.
  EXPECT_EQ(p.fGetNextInt(), 1);
  EXPECT_EQ(p.fGetNextInt(), 0);
  EXPECT_EQ(p.fGetNextInt(), -7);
  EXPECT_EQ(p.fGetNextFloat(), 7.0f);
  EXPECT_EQ(p.fGetNextFloat(), 0.0f);
  EXPECT_EQ(p.fGetNextFloat(), 3.0f);
  // The argument 1 reverses the bits, so the lowest bit becomes the highest. The next read takes
  // the same characters unreversed and gives 1.
  EXPECT_EQ(p.fGetNextHex8(1), 0x80000000u);
  EXPECT_EQ(p.fGetNextHex8(0), 1u);
  EXPECT_EQ(p.fGetNextHex8(0), 0x2Au) << "a short token gives the digits it has";
  // Neither 0xZZ nor a bare 0x has a hex digit after its prefix, so both give 0.
  EXPECT_EQ(p.fGetNextHex8(0), 0u);
  EXPECT_EQ(p.fGetNextHex8(0), 0u);
}

TEST(WorldFileParser, BitSwapReversesTheWord) {
  // Bit n moves to bit 31 - n. 0x00000200 is bit 9 and goes to bit 22, which is 0x00400000.
  const struct {
    unsigned int in, out;
  } cases[] = {{0x0000000F, 0xF0000000}, {0x00000001, 0x80000000}, {0x80000000, 0x00000001},
               {0x00000200, 0x00400000}, {0x12345678, 0x1E6A2C48}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(fBitSwap32(c.in), c.out) << std::hex << c.in;
    // Reversing twice gives the word back, so one function serves both directions.
    EXPECT_EQ(fBitSwap32(c.out), c.in);
  }
}

TEST(WorldFileParser, PeekDoesNotMove) {
  Reader r("a\nb\nc");
  char token[FWORLDFILEPARSER_DEFAULT_TOKEN] = "kept";
  // A negative index leaves the buffer as it was. Indexes count from 0 at the next token, so 1
  // below is the second one.
  r.parser.fPeekToken(token, -1);
  EXPECT_STREQ(token, "kept");
  r.parser.fPeekToken(token, 1);
  EXPECT_STREQ(token, "b");
  // The peek at b crosses a line end, so the line counter has to be put back along with the
  // position.
  EXPECT_EQ(r.parser.vwtLine, 0);
  EXPECT_EQ(NextToken(r.parser), "a");
  // This passes over b, which the peek had read without consuming.
  r.parser.fSkipNextToken();
  EXPECT_EQ(NextToken(r.parser), "c");
}

TEST(WorldFileParser, LongTokensAreCutToTheCapacity) {
  for (bool binary : {false, true}) {
    Reader r(Form(WorldScript().Word("abcdefghij").Word("k"), binary), binary);
    // The capacity includes the terminating zero, so 4 leaves three characters. The rest of the
    // long token is consumed as well; otherwise the next read would give "def" instead of "k".
    EXPECT_EQ(NextToken(r.parser, 4), "abc");
    EXPECT_EQ(NextToken(r.parser, 4), "k");
    // The buffer is exactly as large as the capacity. In binary the number is first turned into
    // text, and that text must be cut to fit too: the minus sign and the zero.
    char small[2] = {'X', 'X'};
    Reader f(Form(WorldScript().Float(-123456.0f), binary), binary);
    f.parser.fGetNextToken(small, 2);
    EXPECT_EQ(small[0], '-');
    EXPECT_EQ(small[1], 0);
  }
  // The default capacity when 0 is passed.
  Reader r(std::string(100, 'w'));
  // The buffer is larger than the default capacity, so a token cut too late would show in its
  // length.
  char token[FWORLDFILEPARSER_DEFAULT_TOKEN + 8];
  r.parser.fGetNextToken(token, 0);
  EXPECT_EQ(strlen(token), (size_t)FWORLDFILEPARSER_DEFAULT_TOKEN - 1);
}

TEST(WorldFileParser, TheEndOfTheDataIsNeverPassed) {
  // Each input is copied into a block of exactly its size, so a read past it is caught.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool binary;
  };
  const std::string comment = "x # a comment with no line end";
  const Case cases[] = {
      {"text: a comment on the last line", std::vector<unsigned char>(comment.begin(), comment.end()), false},
      {"text: an open quote", Bytes({'"', 'a', 'b'}), false},
      {"text: a lone backslash in a string", Bytes({'"', '\\'}), false},
      {"text: separators only", Bytes({' ', '\n', 0xE9}), false},
      {"binary: a cut S16", Bytes({0x02, 0xFF}), true},
      {"binary: a cut S32", Bytes({0x04, 0, 0}), true},
      {"binary: a cut U32", Bytes({0x05, 0, 0, 0}), true},
      {"binary: a cut FLOAT", Bytes({0x06, 0x3F}), true},
      {"binary: a string without its zero", Bytes({0x07, 'a', 'b'}), true},
      {"binary: a lone type byte", Bytes({0x00}), true},
      {"binary: no type byte, a text word to the end", Bytes({'w', 'x'}), true},
  };
  for (const Case& c : cases) {
    // Reader numbers 0 to 4 pick one of the calls in the switch below. Each gets a fresh parser,
    // run to the end first.
    for (int reader = 0; reader < 5; ++reader) {
      Reader r(c.bytes, c.binary);
      CFWorldFileParser& p = r.parser;
      // Read until the end, then every read yields nothing and stays there.
      for (int i = 0; i < 8 && !p.fAtEnd(); ++i) p.fSkipNextToken();
      // The loop above stops after 8 skips, so a parser that no longer advances fails here instead
      // of looping for ever.
      ASSERT_TRUE(p.fAtEnd()) << c.what;
      // The position at the end is kept to show that the extra read does not move it.
      const unsigned char* end = p.vwtPos;
      switch (reader) {
        case 0: EXPECT_EQ(NextToken(p), "") << c.what; break;
        case 1: EXPECT_EQ(p.fGetNextInt(), 0) << c.what; break;
        case 2: EXPECT_EQ(p.fGetNextHex8(1), 0u) << c.what; break;
        case 3: EXPECT_EQ(p.fGetNextFloat(), 0.0f) << c.what; break;
        // Peeking beyond the last token writes an empty string over the old content, unlike a
        // negative index, which leaves the buffer alone.
        case 4: {
          char token[FWORLDFILEPARSER_DEFAULT_TOKEN] = "kept";
          p.fPeekToken(token, 3);
          EXPECT_STREQ(token, "") << c.what;
          break;
        }
      }
      EXPECT_EQ(p.vwtPos, end) << c.what;
    }
  }
  // Number readers on a cut binary token yield 0 and end there.
  Reader r(Bytes({0x04, 0x01, 0x02}), true);
  // An S32 needs four bytes after its type and only two are left. The type fits the reader, so the
  // token is used up and the position goes to the end; a token of the wrong type would have
  // stayed.
  EXPECT_EQ(r.parser.fGetNextInt(), 0);
  EXPECT_TRUE(r.parser.fAtEnd());
  Reader empty(Bytes({}), true);
  EXPECT_EQ(NextToken(empty.parser), "");
}

// An empty string is a token: the reader tells it from the end of the data, where "" is read too. The
// writer writes an empty word quoted, so that both forms hold the same tokens.
TEST(WorldFileParser, AnEmptyStringIsATokenAndTheEndIsNot) {
  // follows is the expected answer of fTokenFollows: 1 for any token, even an empty one, and 0
  // when only separators, comments or nothing is left.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool binary;
    int follows;
  };
  const std::string quoted = "\"\" 7", commented = "  # only a comment\n \n", word = "word";
  const Case cases[] = {
      {"text: \"\"", std::vector<unsigned char>(quoted.begin(), quoted.end()), false, 1},
      {"text: separators and a comment", std::vector<unsigned char>(commented.begin(), commented.end()), false, 0},
      {"text: a word", std::vector<unsigned char>(word.begin(), word.end()), false, 1},
      {"text: nothing", Bytes({}), false, 0},
      {"binary: an empty STRING", Bytes({0x07, 0x00}), true, 1},
      {"binary: an S8", Bytes({0x00, 0x05}), true, 1},
      {"binary: blanks, read by the text rules", Bytes({' ', ' '}), true, 0},
      {"binary: nothing", Bytes({}), true, 0},
  };
  for (const Case& c : cases) {
    Reader r(c.bytes, c.binary);
    // The position is kept because the question must be answered without moving, even where
    // separators and a comment have to be looked past.
    const unsigned char* at = r.parser.vwtPos;
    EXPECT_EQ(r.parser.fTokenFollows(), c.follows) << c.what;
    EXPECT_EQ(r.parser.vwtPos, at) << c.what << ": nothing is consumed";
    // Testing follows first keeps the look at bytes[0] away from the empty inputs. Only the row
    // with the quoted empty string passes both tests.
    if (c.follows && c.bytes[0] == '"') {
      EXPECT_EQ(NextToken(r.parser), "") << c.what;
      EXPECT_EQ(r.parser.fTokenFollows(), 1) << c.what << ": the 7 follows";
      EXPECT_EQ(r.parser.fGetNextInt(), 7) << c.what;
      EXPECT_EQ(r.parser.fTokenFollows(), 0) << c.what;
    }
  }
  // Written bare, the empty word would vanish in text, "a b" would split in two and "#x" would
  // become a comment. The quotes keep all five tokens the same in both forms.
  const WorldScript words = WorldScript().Word("").Word("a b").Word("#x").Word("plain").Int(3);
  for (bool binary : {false, true}) {
    Reader r(Form(words, binary), binary);
    for (const char* expected : {"", "a b", "#x", "plain"}) EXPECT_EQ(NextToken(r.parser), expected) << binary;
    EXPECT_EQ(r.parser.fGetNextInt(), 3) << binary;
  }
}

TEST(WorldFileParser, StartScriptTellsTheFormByTheFirstByte) {
  // The text form begins with the # of its header comment and the binary form with a type byte,
  // here 7 for a string; that one byte is enough to tell them apart.
  const std::string text = WorldScript().Word("w").Text();
  const std::vector<uint8_t> bin = WorldScript().Word("w").Binary();
  CFWorldFileParser p;
  // A count left from earlier work, to show that starting a script resets it.
  p.parseWarnings = 5;
  p.fStartScript(text.data(), (unsigned int)text.size());
  EXPECT_EQ(p.binaryFile, 0);
  EXPECT_EQ(p.vwtLine, 1);
  EXPECT_EQ(p.parseWarnings, 0);
  // The same parser takes a second script in the other form with no step in between, so nothing of
  // the text form may carry over into the binary reads.
  p.fStartScript(bin.data(), (unsigned int)bin.size());
  EXPECT_NE(p.binaryFile, 0);
  char token[32];
  p.fGetNextToken(token, sizeof token);
  EXPECT_STREQ(token, "w");
  // Starting a script needs no world, and the pointer is still null after two scripts.
  EXPECT_EQ(p.parserWorldPtr, nullptr);
}

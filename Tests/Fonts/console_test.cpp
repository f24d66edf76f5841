// The console window's line ring: line ends, long lines, wrapping of the 50 slots, the rectangle,
// enabling, and the bounded formatting.
#include <gtest/gtest.h>

#include <string>

#include "bDisplay/console.h"
#include "fontfix.h"

namespace {

// Checks the console window by printing through bdConsoleWindowPrintf and then reading the slots
// and indices of consoleWindow directly. The window is made after the heap has started and deleted
// before FontHeap shuts down, so each test begins with a new, empty ring.
struct Console : fontfix::FontHeap {
  void SetUp() override {
    FontHeap::SetUp();
    bdEnableConsoleWindow(1);
    ASSERT_NE(consoleWindow, nullptr);
  }
  void TearDown() override {
    bdEnableConsoleWindow(0);
    FontHeap::TearDown();
  }
  // Reads up to the zero and narrows each 16-bit character to a byte, so a value such as 0xFFE9
  // has to be checked in lineBuffer itself.
  static std::string Line(int slot) {
    std::string s;
    for (const unsigned short* p = consoleWindow->lineBuffer[slot]; *p; ++p) s += (char)*p;
    return s;
  }
};

TEST_F(Console, ALineFeedOrBackslashNEndsALine) {
  for (const char* text : {"a\\nb", "a\nb"}) {
    consoleWindow->Clear();
    bdConsoleWindowPrintf("%s", text);
    EXPECT_EQ(Line(0), "a") << text;
    EXPECT_EQ(Line(1), "b") << text;
    // "b" has no line end, so slot 1 is still the line being filled.
    EXPECT_EQ(consoleWindow->freeLineIndex, 1);
  }
  consoleWindow->Clear();
  bdConsoleWindowPrintf("x\\ty");
  EXPECT_EQ(Line(0), "xty") << "a backslash before another letter stores the letter";
  consoleWindow->Clear();
  bdConsoleWindowPrintf("\xE9");
  // 0xE9 as a signed char is -23, which widens to 0xFFE9.
  EXPECT_EQ(consoleWindow->lineBuffer[0][0], 0xFFE9) << "bytes are taken as signed";
}

TEST_F(Console, ALineHoldsTheFirst127Characters) {
  bdConsoleWindowPrintf("%s", std::string(200, 'x').c_str());
  // The other 73 characters are dropped; they do not run on into slot 1.
  EXPECT_EQ(Line(0), std::string(127, 'x'));
  EXPECT_EQ(consoleWindow->freeCharIndex, 127);
}

TEST_F(Console, SixtyLinesOverwriteTheTenOldest) {
  for (int i = 1; i <= 60; ++i) bdConsoleWindowPrintf("%d\n", i);
  // Line i goes to slot (i - 1) % 50, so 51 to 60 replace 1 to 10.
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(Line(slot), std::to_string(51 + slot)) << slot;
  EXPECT_EQ(consoleWindow->freeLineIndex, 10);
  // Slot 10 held "11" and was emptied when it became the current line.
  EXPECT_EQ(Line(10), "");
  EXPECT_EQ(Line(11), "12");
}

TEST_F(Console, ATextLongerThanTheBufferIsCutNotOverrun) {
  const std::string huge(5000, 'y');
  bdConsoleWindowPrintf("%s\n%s", huge.c_str(), huge.c_str());
  EXPECT_EQ(strlen(cbuf), sizeof cbuf - 1);
  // Two limits apply in turn: cbuf cuts the formatted text, then the slot keeps 127 characters of
  // it.
  EXPECT_EQ(Line(0), std::string(127, 'y'));
  EXPECT_EQ(Line(1), "") << "the second line was cut off with the text";
}

TEST_F(Console, SetRectChangesOnlyTheValuesThatAreNotMinusOne) {
  EXPECT_EQ(consoleWindow->xp, -100);
  consoleWindow->SetRect(-1, 50, -1, -1);
  EXPECT_EQ(consoleWindow->xp, -100);
  EXPECT_EQ(consoleWindow->yp, 50);
  EXPECT_EQ(consoleWindow->width, 200);
  EXPECT_EQ(consoleWindow->height, 200);
  // SetFont follows the same rule: the -1 passed for green leaves its 127.
  consoleWindow->SetFont(nullptr, 2.0f, 10, -1, -1, 5);
  EXPECT_EQ(consoleWindow->r, 10);
  EXPECT_EQ(consoleWindow->g, 127);
  EXPECT_EQ(consoleWindow->a, 5);
  EXPECT_EQ(consoleWindow->scaler, 2.0f);
}

TEST_F(Console, EnablingTwiceKeepsOneWindowAndDisablingDeletesIt) {
  CBConsoleWindow* first = consoleWindow;
  bdEnableConsoleWindow(1);
  EXPECT_EQ(consoleWindow, first);
  bdEnableConsoleWindow(0);
  EXPECT_EQ(consoleWindow, nullptr);
  bdConsoleWindowPrintf("nothing happens without a window");
  bdEnableConsoleWindow(1);
  EXPECT_NE(consoleWindow, nullptr);
}

TEST_F(Console, APrintFromInsideAPrintIsDropped) {
  // Setting the flag by hand imitates a print that is still running.
  consoleWindow->insidePrintf = 1;
  bdConsoleWindowPrintf("dropped");
  consoleWindow->insidePrintf = 0;
  EXPECT_EQ(Line(0), "");
}

}  // namespace

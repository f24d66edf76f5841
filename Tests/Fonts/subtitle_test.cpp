// Subtitle timing: when items start, how long a line stays, colours and the callback. Lines are left
// without text here, so nothing is drawn.
#include <gtest/gtest.h>

#include "bDisplay/subtitle.h"
#include "fontfix.h"
#include "subtitleWriter.h"

namespace {

// Plays hand-built subtitle items by calling bVideoUpdateSubtitles with a time step in
// milliseconds. Start builds an image, fixes it up in a heap block and sets the player's globals
// to its first item. When an item starts, the player calls Query, which records the identifier and
// the elapsed time and answers with the test's own value. The player's state is global, so
// TearDown puts it back after each test.
struct Subtitles : fontfix::FontHeap {
  void SetUp() override {
    FontHeap::SetUp();
    queries.clear();
    answer = 1;
  }
  // The globals that point into the block are cleared before it is freed, and the block is freed
  // before the base fixture goes. The block is null here if the test did not call Start or has
  // freed it already.
  void TearDown() override {
    bSubtitlesEnabled = 0;
    bSubtitles = nullptr;
    bSubtitleNext = nullptr;
    bSubtitleCallback = nullptr;
    bSubtitlePersistentColour = 1;
    bSubtitleItemTimeRemaining = 0;
    bkHeapFree(block);
    FontHeap::TearDown();
  }
  void Start(const std::vector<qftools::SubtitleItemDesc>& items) {
    std::vector<uint8_t> image = qftools::BuildSubtitles(items);
    block = fontfix::HeapImage(image);
    bSubtitles = bFixupSubtitleImage(block, (int)image.size());
    ASSERT_NE(bSubtitles, nullptr);
    // An empty list gives a null next item, the same value the player leaves once all items are
    // done.
    bSubtitleNext = bSubtitles->numSubtitles ? bSubtitles->Items() : nullptr;
    bSubtitleIndex = 0;
    bSubtitlesTimeElapsed = 0;
    bSubtitleItemTimeRemaining = 0;
    bSubtitleCallback = Query;
    bSubtitleCBContext = this;
    bSubtitlesEnabled = 1;
  }
  static int Query(EBSubtitleReasonCode reason, _TBSubtitleParams* params, void* context) {
    // The callback is a static function, so the fixture comes back through the context that Start
    // stored.
    Subtitles* self = (Subtitles*)context;
    EXPECT_EQ(reason, EBSUBTITLEREASONCODE_QUERYSTRING);
    self->queries.push_back(std::string(params->identifier ? params->identifier : "") + "@" +
                            std::to_string((int)params->timeElapsed));
    params->string = nullptr;
    return self->answer;
  }
  static qftools::SubtitleItemDesc Item(float start, float duration, const char* id, uint8_t r = 0, uint8_t a = 0) {
    qftools::SubtitleItemDesc d;
    d.startTime = start;
    d.duration = duration;
    d.identifier = id;
    d.r = r;
    d.a = a;
    return d;
  }
  void* block = nullptr;
  std::vector<std::string> queries;
  int answer = 1;
};

TEST_F(Subtitles, DisabledSubtitlesDoNothing) {
  Start({Item(0, 100, "a")});
  bSubtitlesEnabled = 0;
  EXPECT_EQ(bVideoUpdateSubtitles(20, nullptr), 0);
  EXPECT_TRUE(queries.empty());
  EXPECT_EQ(bSubtitlesTimeElapsed, 0.0f);
}

TEST_F(Subtitles, AnItemAtZeroStartsOnTheFirstCallAndCountsDownFromItsIncrement) {
  Start({Item(0, 1500, "a")});
  EXPECT_EQ(bVideoUpdateSubtitles(20, nullptr), 1);
  EXPECT_EQ(queries, (std::vector<std::string>{"a@0"}));
  // The call that starts an item also takes its own step off the duration: 1500 - 20 = 1480.
  EXPECT_FLOAT_EQ(bSubtitleItemTimeRemaining, 1480.0f);
  EXPECT_EQ(bSubtitleNext, nullptr) << "all items done";
  // The line is shown on every call that begins with time remaining: 75 calls of 20 ms.
  int shown = 1;
  // The count starts at 1 for the call above. The loop adds the 74 calls that begin with 1480 down
  // to 20 ms left, which makes 75.
  for (int i = 0; i < 200; ++i) {
    if (bSubtitleItemTimeRemaining > 0) ++shown;
    bVideoUpdateSubtitles(20, nullptr);
  }
  EXPECT_EQ(shown, 75);
  EXPECT_EQ(bSubtitleItemTimeRemaining, 0.0f) << "never below 0";
}

TEST_F(Subtitles, OneItemStartsPerCallEvenWhenSeveralAreDue) {
  Start({Item(0, 1000, "first"), Item(10, 300, "second"), Item(5000, 10, "late")});
  bVideoUpdateSubtitles(50, nullptr);
  EXPECT_EQ(queries.size(), 1u);
  bVideoUpdateSubtitles(50, nullptr);
  EXPECT_EQ(queries, (std::vector<std::string>{"first@0", "second@50"}));
  // The second item is asked for at 50 ms, the time before this call's step is added, and keeps
  // 300 - 50 = 250 ms.
  EXPECT_FLOAT_EQ(bSubtitleItemTimeRemaining, 250.0f) << "the second replaces the first";
  EXPECT_EQ(bSubtitleIndex, 2);
  EXPECT_EQ(bSubtitleNext, &bSubtitles->Items()[2]);
}

TEST_F(Subtitles, AnItemWithoutColourTakesTheDefaultOrKeepsThePrevious) {
  for (int persistent : {1, 0}) {
    Start({Item(0, 100, "red", 127, 127), Item(0, 100, "plain")});
    bSubtitlePersistentColour = persistent;
    bVideoUpdateSubtitles(1, nullptr);
    EXPECT_EQ(bSubtitleColour[0], 127);
    EXPECT_EQ(bSubtitleColour[1], 0);
    bVideoUpdateSubtitles(1, nullptr);
    // A set flag returns a plain item to the default colour, whose second component is 127; a
    // clear flag keeps the red item's 0. The first component is 127 in both colours and could not
    // tell them apart.
    EXPECT_EQ(bSubtitleColour[1], persistent ? 127 : 0) << persistent;
    bkHeapFree(block);
    // Set to null so that TearDown does not free the block a second time.
    block = nullptr;
  }
}

TEST_F(Subtitles, ACallbackThatDeclinesShowsNothingButUsesTheItemUp) {
  Start({Item(0, 100, "a"), Item(0, 100, "b")});
  answer = 0;
  bVideoUpdateSubtitles(10, nullptr);
  EXPECT_EQ(bSubtitleItemTimeRemaining, 0.0f);
  EXPECT_EQ(bSubtitleIndex, 1);
  // Without any callback an item shows nothing either.
  bSubtitleCallback = nullptr;
  bVideoUpdateSubtitles(10, nullptr);
  EXPECT_EQ(bSubtitleIndex, 2);
  EXPECT_EQ(bSubtitleItemTimeRemaining, 0.0f);
}

TEST_F(Subtitles, TheBoxStartsAsABandBelowTheScreenCentre) {
  EXPECT_EQ(bSubtitleRectX, -256.0f);
  EXPECT_EQ(bSubtitleRectX + bSubtitleRectW, 256.0f);
  EXPECT_EQ(bSubtitleRectY, -64.0f);
  // Y grows upwards here, so the height is subtracted: -64 - 128 = -192. The width is 512, centred
  // on zero.
  EXPECT_EQ(bSubtitleRectY - bSubtitleRectH, -192.0f);
  EXPECT_EQ(bSubtitleRectColour[3], 96);
  EXPECT_EQ(bSubtitleDefaultColour[0], 127);
}

}  // namespace

// Input maps and channels, driven frame by frame from input scripts: values of every channel kind,
// press edges and durations, debounce, auto-repeat, acceleration, bindings, and the map ring with
// its disabled and exclusive maps.
#include <string>
#include <vector>

#include "input_fixture.h"

using namespace inputtest;

namespace {

using ChannelTest = InputTest;

// An input id carries its port number in the bits from BIINPUT_PORTSHIFT up. Port 0 sets none of
// them, so a bare id already means port 0 and only the other ports need a constant to be or-ed in.
const unsigned int kPort1 = 1u << BIINPUT_PORTSHIFT;
// Not a port of its own but a request for two: biBindInput turns an id carrying it into one
// binding for port 0 and one for port 1.
const unsigned int kBothPorts = BIINPUT_PORT_FIRSTTWO << BIINPUT_PORTSHIFT;

// Both vectors gain one entry per frame. Index 0 is the first frame of the run, which is script
// frame 0 only if nothing was read since the script was loaded.
struct Track {
  std::vector<int> values, edges;
};

// Runs the channel for as many frames as `frames` and records its value and edge on each.
Track RunChannel(_TBIInputChannel* c, size_t frames) {
  Track t;
  // Frame reads the whole map ring, so the other channels advance as well although only this one
  // is recorded. A second run carries on where the script stands; it does not start over.
  for (size_t i = 0; i < frames; ++i) {
    InputTest::Frame();
    t.values.push_back(c->value);
    t.edges.push_back(c->edge);
  }
  return t;
}

// The values of a channel accelerating from zero towards `top`, the last step cut short.
// Climb(1000, 33, 32760) gives 1000 to 32000 over 32 frames, then 32760 instead of 33000.
std::vector<int> Climb(int step, int frames, int top) {
  std::vector<int> v;
  for (int i = 1; i <= frames; ++i) v.push_back(step * i < top ? step * i : top);
  return v;
}

// `a` is taken by value, so the caller's vector stays as it was and climb33 can serve several
// cases.
std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the table. The length of `values` also sets how many frames are run, so a row needs
// an entry for each frame it wants read, including those after the release.
struct ChannelCase {
  const char* name;
  int type;
  unsigned int flags;
  int maxValue, accInc, accDec;
  unsigned int pos, neg;
  const char* script;
  std::vector<int> values;
  std::vector<int> edges;  // empty: not checked
};

TEST_F(ChannelTest, ChannelValuesFrameByFrame) {
  // The full reading of an input, and the full value a channel gets when it is created with a
  // maxValue of 0.
  const int F = 32760;
  const unsigned int X1 = BIINPUT_GAMECUBE_X1;
  const std::vector<int> climb33 = Climb(1000, 33, F);
  // The stick loses a dead zone of 15 and reaches full at 72: 51 gives 36, half of F, or 16380; 50
  // gives 35, or 15925, past the quarter at 8190, while 20 gives only 2275. L=105 loses 30 and
  // leaves 75 of 150, so a full value of 1000 reads 500. A step never passes its target: in the
  // last case 22760 less 10000 would be 12760, so the value stops at 16380. An edge of 2 is a
  // press.
  const ChannelCase cases[] = {
      {"digital button", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0, BIINPUT_GAMECUBE_A, 0, "1-2 A", {0, F, F, 0, 0},
       {0, 2, 0, 0, 0}},
      {"digital with debounce shows the first frame only", BICHANNELTYPE_DIGITAL, BICHANNELFLAG_DEBOUNCE, 0, 0, 0,
       BIINPUT_GAMECUBE_A, 0, "1-3 A\n5 A", {0, F, 0, 0, 0, F, 0}, {0, 2, 0, 0, 0, 2, 0}},
      {"digital with its own full value", BICHANNELTYPE_DIGITAL, 0, 100, 0, 0, BIINPUT_GAMECUBE_START, 0, "1 START",
       {0, 100, 0}, {0, 2, 0}},
      {"digital stick past a quarter of its travel", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0, X1, 0,
       "1 stick=50,0\n2 stick=20,0\n3 stick=-50,0", {0, F, 0, 0}, {}},
      {"digital on the stick's negative side", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0, X1 | BIINPUT_INVERTED, 0,
       "1 stick=50,0\n2 stick=-50,0", {0, 0, F}, {}},
      {"analogue reads the magnitude", BICHANNELTYPE_ANALOGUE, 0, 0, 0, 0, X1, 0, "1 stick=-51,0\n2 stick=51,0",
       {0, 16380, 16380, 0}, {0, 2, 0, 0}},
      {"analogue scaled to its full value", BICHANNELTYPE_ANALOGUE, 0, 1000, 0, 0, BIINPUT_GAMECUBE_L, 0,
       "1 L=105", {0, 500, 0}, {}},
      {"analogue inverted", BICHANNELTYPE_ANALOGUE, 0, 0, 0, 0, X1 | BIINPUT_INVERTED, 0, "1 stick=51,0",
       {0, -16380, 0}, {0, 2, 0}},
      {"analogue inverted climbs towards the negated target", BICHANNELTYPE_ANALOGUE, 0, 0, 1000, 0,
       X1 | BIINPUT_INVERTED, 0, "0-3 stick=127,0", {-1000, -2000, -3000, -4000, 0}, {}},
      {"analogue with a gain of 50", BICHANNELTYPE_ANALOGUE, 0, 0, 0, 0, X1 | (50u << BIINPUT_GAINSHIFT), 0,
       "0 stick=127,0", {16380}, {}},
      {"two-way keeps the sign", BICHANNELTYPE_BIANALOGUE, 0, 0, 0, 0, X1, 0, "1 stick=-51,0\n2 stick=51,0",
       {0, -16380, 16380, 0}, {0, 2, 0, 0}},
      {"two-way with a negative input", BICHANNELTYPE_BIANALOGUE, 0, 0, 0, 0, BIINPUT_GAMECUBE_UP,
       BIINPUT_GAMECUBE_DOWN, "1 UP\n2 DOWN\n3 UP DOWN", {0, F, -F, 0}, {0, 2, 0, 0}},
      {"two-way positive only", BICHANNELTYPE_BIANALOGUE, 0, 0, 0, 0, X1 | BIINPUT_POSITIVEONLY, 0,
       "1 stick=-51,0\n2 stick=51,0", {0, 0, 16380}, {0, 0, 2}},
      {"two-way inverted", BICHANNELTYPE_COMPOUND, 0, 0, 0, 0, BIINPUT_GAMECUBE_UP | BIINPUT_INVERTED,
       BIINPUT_GAMECUBE_DOWN, "0 UP\n1 DOWN", {-F, F}, {}},
      {"acceleration reaches full after 33 frames", BICHANNELTYPE_BIANALOGUE, 0, 0, 1000, 0, X1, 0,
       "0-40 stick=127,0", Concat(climb33, {F, F}), {}},
      {"snap to zero when the stick reverses", BICHANNELTYPE_BIANALOGUE, BICHANNELFLAG_SNAPTOZERO, 0, 1000, 0, X1, 0,
       "0-32 stick=127,0\n33- stick=-127,0", Concat(climb33, {-1000, -2000}), {}},
      {"no snap without the flag", BICHANNELTYPE_BIANALOGUE, 0, 0, 1000, 0, X1, 0,
       "0-32 stick=127,0\n33- stick=-127,0", Concat(climb33, {F - 1000, F - 2000}), {}},
      {"snap with a negative input", BICHANNELTYPE_COMPOUND, BICHANNELFLAG_SNAPTOZERO, 0, 1000, 0,
       BIINPUT_GAMECUBE_RIGHT, BIINPUT_GAMECUBE_LEFT, "0-1 RIGHT\n2 LEFT", {1000, 2000, -1000}, {}},
      {"deceleration falls back by its step", BICHANNELTYPE_BIANALOGUE, 0, 0, 1000, 300, X1, 0, "0-1 stick=127,0",
       {1000, 2000, 1700, 1400}, {}},
      {"deceleration never crosses zero", BICHANNELTYPE_ANALOGUE, 0, 0, 1000, 600, X1, 0, "0 stick=127,0",
       {1000, 400, 0, 0}, {}},
      {"no deceleration step: back to zero at once", BICHANNELTYPE_BIANALOGUE, 0, 0, 1000, 0, X1, 0,
       "0-2 stick=127,0", {1000, 2000, 3000, 0}, {}},
      {"acceleration moves down towards a smaller target", BICHANNELTYPE_ANALOGUE, 0, 0, 10000, 0, X1, 0,
       "0-3 stick=127,0\n4- stick=51,0", {10000, 20000, 30000, F, 22760, 16380}, {}},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Script("");
    Frame();  // the pads at rest before binding: a held input would give the channel its reading
    // Loading a script sets it back to frame 0, so the frame just spent on the empty script does
    // not shift the case's frame numbers.
    Script(c.script);
    _TBIChannelMap* map = biCreateMap(1);
    ASSERT_NE(map, nullptr);
    _TBIInputChannel* ch = biCreateChannel(map, "test", c.type, c.flags, c.maxValue, c.accInc, c.accDec);
    ASSERT_NE(ch, nullptr);
    ASSERT_EQ(biBindInput(ch, (int)c.pos, (int)c.neg), 1);
    Track t = RunChannel(ch, c.values.size());
    EXPECT_EQ(t.values, c.values);
    if (!c.edges.empty()) {
      EXPECT_EQ(t.edges, c.edges);
    }
    // A map left in the ring would go on being read along with those of the later cases.
    biDeleteMap(map);
  }
}

TEST_F(ChannelTest, PressDurationsAndIdleCounters) {
  Script("1-2 A");
  _TBIChannelMap* map = biCreateMap(2);
  _TBIInputChannel* a = biCreateChannel(map, "A", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  // B is never pressed. Its idle time keeps growing while A is held, which shows that the map's
  // idle time follows the least idle channel and not the last or the longest.
  _TBIInputChannel* b = biCreateChannel(map, "B", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  biBindInput(a, BIINPUT_GAMECUBE_A, 0);
  biBindInput(b, BIINPUT_GAMECUBE_B, 0);
  const float dt = kFrameSeconds;
  // One row per frame. The length of a press moves to previousDurationSeconds on the frame of the
  // release and is gone one frame later, so a caller has exactly one read in which to see it.
  const struct {
    int duration, idle;
    float durationSeconds, previousDurationSeconds, idleSeconds, mapIdle;
  } rows[] = {
      {0, 1, 0.0f, 0.0f, dt, dt},          // frame 0: released
      {1, 0, dt, 0.0f, 0.0f, 0.0f},        // 1: pressed
      {2, 0, 2 * dt, 0.0f, 0.0f, 0.0f},    // 2: held
      {0, 1, 0.0f, 2 * dt, dt, dt},        // 3: released: the press lasted two frames
      {0, 2, 0.0f, 0.0f, 2 * dt, 2 * dt},  // 4
  };
  for (size_t f = 0; f < sizeof rows / sizeof rows[0]; ++f) {
    SCOPED_TRACE(f);
    Frame(dt);
    EXPECT_EQ(a->duration, rows[f].duration);
    EXPECT_EQ(a->idle, rows[f].idle);
    EXPECT_FLOAT_EQ(a->durationSeconds, rows[f].durationSeconds);
    EXPECT_FLOAT_EQ(a->previousDurationSeconds, rows[f].previousDurationSeconds);
    EXPECT_FLOAT_EQ(a->idleSeconds, rows[f].idleSeconds);
    EXPECT_FLOAT_EQ(map->idleTime, rows[f].mapIdle);  // the least idle channel of the map
  }
  // All five frames count for B, the first included, as it was never down.
  EXPECT_EQ(b->idle, 5);
  EXPECT_FLOAT_EQ(b->idleSeconds, 5 * dt);
}

// At 50 frames a second the default first repeat (a third of a second) falls between frames 16
// and 17, and the default repeat (50 ms) between two and three frames.
TEST_F(ChannelTest, AutoRepeatWithTheDefaultDelays) {
  // The two types differ only in what they read between repeats; their edges fall on the same
  // frames.
  for (int type : {BICHANNELTYPE_DIGITAL, BICHANNELTYPE_COMPOUND}) {
    SCOPED_TRACE(type);
    Script("0-49 A");
    _TBIChannelMap* map = biCreateMap(1);
    _TBIInputChannel* ch = biCreateChannel(map, "Repeat", type, BICHANNELFLAG_AUTOREPEAT, 0, 0, 0);
    biBindInput(ch, BIINPUT_GAMECUBE_A, 0);
    // The delays are kept in ticks, 40,500,000 to the second. A frame of 0.02 s is 810,000 ticks,
    // so the first delay of 13,500,000 is 16.7 frames and the repeat delay of 2,025,000 is 2.5.
    EXPECT_EQ(ch->autoRepeatStartDelay, 40500000u / 3);
    EXPECT_EQ(ch->autoRepeatRepeatDelay, 40500000u / 20);
    // The button is down for 50 frames; the 51st is the release.
    Track t = RunChannel(ch, 51);
    std::vector<int> edges(51, 0), values(51, 0);
    edges[0] = 2;
    // Each delay is rounded up to a whole frame: the first repeat comes on frame 17, the next on
    // 20, and so on to 47. A repeat has edge 1, which tells it from the press with edge 2.
    for (int f = 17; f < 50; f += 3) edges[f] = 1;
    for (int f = 0; f < 50; ++f) {
      // Between repeats a channel reads 0, except a compound one, which keeps its value.
      values[f] = (edges[f] || type == BICHANNELTYPE_COMPOUND) ? 32760 : 0;
    }
    EXPECT_EQ(t.edges, edges);
    EXPECT_EQ(t.values, values);
    EXPECT_EQ(ch->duration, 0);
    biDeleteMap(map);
  }
}

TEST_F(ChannelTest, AutoRepeatDelaysInMilliseconds) {
  // 90 ms is four and a half frames, 30 ms one and a half.
  Script("0-12 A\n14-15 A");
  _TBIChannelMap* map = biCreateMap(1);
  _TBIInputChannel* ch = biCreateChannel(map, "Repeat", BICHANNELTYPE_DIGITAL, BICHANNELFLAG_AUTOREPEAT, 0, 0, 0);
  biBindInput(ch, BIINPUT_GAMECUBE_A, 0);
  // Replaces the default delays that the channel was created with.
  biSetAutoRepeatMS(ch, 90, 30);
  EXPECT_EQ(ch->autoRepeatStartDelay, 40500u * 90);
  EXPECT_EQ(ch->autoRepeatRepeatDelay, 40500u * 30);
  Track t = RunChannel(ch, 17);
  // The delays round up to 5 and 2 frames: repeats on 5, 7, 9 and 11. The next would be due on 13,
  // but the button is up then. The press on 14 is a new one, with edge 2, and waits for the first
  // delay again, so 15 shows nothing.
  EXPECT_EQ(t.edges, (std::vector<int>{2, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 2, 0, 0}));
}

TEST_F(ChannelTest, AButtonHeldWhenBoundGivesItsPressThenForcedDebounceHidesIt) {
  Script("0-5 A\n8-9 A");
  // Reads frame 0 so that the pad state already holds the button when the bindings below look at
  // it.
  Frame();
  _TBIChannelMap* map = biCreateMap(2);
  _TBIInputChannel* plain = biCreateChannel(map, "Plain", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  _TBIInputChannel* repeat =
      biCreateChannel(map, "Repeat", BICHANNELTYPE_COMPOUND, BICHANNELFLAG_AUTOREPEAT, 0, 0, 0);
  ASSERT_EQ(biBindInput(plain, BIINPUT_GAMECUBE_A, 0), 1);
  ASSERT_EQ(biBindInput(repeat, BIINPUT_GAMECUBE_A, 0), 1);
  EXPECT_EQ(plain->value, 32760) << "bound while held: the value starts from the reading";
  Frame();  // frame 1
  // The edge comes from the press counters and not from a change of value, so the press is seen
  // even though the value was already full before this frame.
  EXPECT_EQ(plain->edge, 2) << "the counters were untouched: a press";
  EXPECT_EQ(repeat->edge, 2);
  biForceDebounce(plain);
  biForceDebounce(repeat);
  Track p = RunChannel(plain, 8);  // frames 2 to 9
  // Index 6 is frame 8. The release on frames 6 and 7 has ended the debounce, so the second hold
  // is an ordinary press again.
  EXPECT_EQ(p.edges, (std::vector<int>{0, 0, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(p.values, (std::vector<int>{32760, 32760, 32760, 32760, 0, 0, 32760, 32760}))
      << "a plain channel still shows the held value";
}

TEST_F(ChannelTest, ForcedDebounceOnAnAutoRepeatChannelHoldsItAtZeroUntilReleased) {
  Script("0-5 A\n7 A");
  _TBIChannelMap* map = biCreateMap(1);
  // A compound channel keeps its value between repeats, so the zeros expected below can come only
  // from the debounce and not from the gaps of the auto-repeat.
  _TBIInputChannel* ch = biCreateChannel(map, "Repeat", BICHANNELTYPE_COMPOUND, BICHANNELFLAG_AUTOREPEAT, 0, 0, 0);
  biBindInput(ch, BIINPUT_GAMECUBE_A, 0);
  Frame();
  biForceDebounce(ch);
  Track t = RunChannel(ch, 7);  // frames 1 to 7
  // Frames 1 to 5 are held and read 0, frame 6 is the release, and frame 7 is a fresh press with
  // its full value.
  EXPECT_EQ(t.values, (std::vector<int>{0, 0, 0, 0, 0, 0, 32760}));
  EXPECT_EQ(t.edges, (std::vector<int>{0, 0, 0, 0, 0, 0, 2}));
}

TEST_F(ChannelTest, AnAcceleratedChannelBoundWhileHeldStartsFromTheReading) {
  Script("0- stick=127,0");
  Frame();
  _TBIChannelMap* map = biCreateMap(1);
  _TBIInputChannel* ch = biCreateChannel(map, "Stick", BICHANNELTYPE_BIANALOGUE, 0, 0, 1000, 0);
  biBindInput(ch, BIINPUT_GAMECUBE_X1, 0);
  // Starting from zero, the channel would need 33 frames at 1000 a frame to get here. The binding
  // takes over the reading at once, and the next frame has nothing left to climb.
  EXPECT_EQ(ch->value, 32760);
  Frame();
  EXPECT_EQ(ch->value, 32760);
}

TEST_F(ChannelTest, BindingsOnTheFirstTwoPorts) {
  // A two-port binding needs two of the six slots. With four taken both halves fit. With five
  // taken one half fills the last slot and the call still returns 0, so a 0 here does not mean
  // that nothing was bound.
  const struct {
    int existing;
    int result;
    int after;
  } cases[] = {{0, 1, 2}, {4, 1, 6}, {5, 0, 6}, {6, 0, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    _TBIChannelMap* map = biCreateMap(1);
    _TBIInputChannel* ch = biCreateChannel(map, "Both", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
    // Z is only a filler that takes up slots; the result depends on how many there are.
    for (int i = 0; i < c.existing; ++i) ASSERT_EQ(biBindInput(ch, BIINPUT_GAMECUBE_Z, 0), 1);
    EXPECT_EQ(biBindInput(ch, (int)(BIINPUT_GAMECUBE_A | kBothPorts), 0), c.result);
    EXPECT_EQ(ch->noofBindings, c.after);
    biDeleteMap(map);
  }
  // The pair becomes one binding per port; a zero negative input stays zero.
  _TBIChannelMap* map = biCreateMap(1);
  _TBIInputChannel* ch = biCreateChannel(map, "Both", BICHANNELTYPE_BIANALOGUE, 0, 0, 0, 0);
  ASSERT_EQ(biBindInput(ch, (int)(BIINPUT_GAMECUBE_UP | kBothPorts), (int)(BIINPUT_GAMECUBE_DOWN | kBothPorts)), 1);
  ASSERT_EQ(biBindInput(ch, (int)(BIINPUT_GAMECUBE_X1 | kBothPorts), 0), 1);
  // The two calls fill four slots in order: 0 and 1 hold UP and DOWN for ports 0 and 1, 2 and 3
  // hold the stick for the same ports.
  EXPECT_EQ(ch->bindings[0].inputID[0], (unsigned)BIINPUT_GAMECUBE_UP);
  EXPECT_EQ(ch->bindings[0].inputID[1], (unsigned)BIINPUT_GAMECUBE_DOWN);
  EXPECT_EQ(ch->bindings[1].inputID[0], BIINPUT_GAMECUBE_UP | kPort1);
  EXPECT_EQ(ch->bindings[1].inputID[1], BIINPUT_GAMECUBE_DOWN | kPort1);
  EXPECT_EQ(ch->bindings[3].inputID[0], BIINPUT_GAMECUBE_X1 | kPort1);
  // The port bits must not be put on an absent negative input, or the 0 that marks it as absent
  // would turn into an id.
  EXPECT_EQ(ch->bindings[3].inputID[1], 0u);
  // Port 1 drives it as well as port 0.
  Script("0 pad=1 device=standard UP\n0- pad=1 device=standard\n1 DOWN");
  // Words without pad= belong to port 0. Frame 0 has UP on port 1 and reads full, frame 1 has DOWN
  // on port 0 and reads negative full, and frame 2 has neither. The open range keeps port 1
  // plugged in throughout.
  Track t = RunChannel(ch, 3);
  EXPECT_EQ(t.values, (std::vector<int>{32760, -32760, 0}));
}

TEST_F(ChannelTest, ASeventhBindingIsRefusedAndLeavesTheChannelAlone) {
  Script("0- A");
  Frame();
  _TBIChannelMap* map = biCreateMap(1);
  _TBIInputChannel* ch = biCreateChannel(map, "Full", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  // Z is not held, so the six bindings leave the value at 0 and a reading taken from A would show.
  for (int i = 0; i < BIMAXBINDINGS; ++i) ASSERT_EQ(biBindInput(ch, BIINPUT_GAMECUBE_Z, 0), 1);
  EXPECT_EQ(ch->value, 0);
  EXPECT_EQ(biBindInput(ch, BIINPUT_GAMECUBE_A, 0), 0);
  EXPECT_EQ(ch->noofBindings, BIMAXBINDINGS);
  // A is held, and a binding that succeeds takes over the reading at once. The value staying at 0
  // shows that the refusal comes before that.
  EXPECT_EQ(ch->value, 0);
}

// Modifiers are set on the binding records directly: biBindInput makes one-input bindings only.
TEST_F(ChannelTest, ModifiersMustBeHeldAndAnUnheldOneEndsTheSearch) {
  Script("0 stick=51,0 cstick=74,0\n1 Z stick=51,0 cstick=74,0\n2 Z cstick=74,0\n3 stick=51,0 B\n4 A B");
  _TBIChannelMap* map = biCreateMap(3);
  _TBIInputChannel* analogue = biCreateChannel(map, "Analogue", BICHANNELTYPE_ANALOGUE, 0, 0, 0, 0);
  biBindInput(analogue, BIINPUT_GAMECUBE_X1, 0);
  biBindInput(analogue, BIINPUT_GAMECUBE_X2, 0);
  // On a one-way channel the second input is a modifier. It counts only once noofInputs covers it,
  // so both fields have to be set.
  analogue->bindings[0].inputID[1] = BIINPUT_GAMECUBE_Z;
  analogue->bindings[0].noofInputs = 2;
  // A two-way channel's modifiers start at the third input: the second is its negative input.
  _TBIInputChannel* twoWay = biCreateChannel(map, "TwoWay", BICHANNELTYPE_BIANALOGUE, 0, 0, 0, 0);
  biBindInput(twoWay, BIINPUT_GAMECUBE_X1, 0);
  // Slot 1 keeps the 0 of the absent negative input, and the count of 3 includes it.
  twoWay->bindings[0].inputID[2] = BIINPUT_GAMECUBE_B;
  twoWay->bindings[0].noofInputs = 3;
  // A chord: A and B together.
  _TBIInputChannel* chord = biCreateChannel(map, "Chord", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  biBindInput(chord, BIINPUT_GAMECUBE_A, 0);
  chord->bindings[0].inputID[1] = BIINPUT_GAMECUBE_B;
  chord->bindings[0].noofInputs = 2;
  Track a = RunChannel(analogue, 5);
  // Frame 0 lacks Z: the first binding ends the search, so the C stick is not tried though it is
  // at full. Frame 1 holds Z and reads the stick's 16380. On frame 2 the modifier is held but the
  // stick rests, so the search goes on to the C stick. Frames 3 and 4 lack Z again.
  EXPECT_EQ(a.values, (std::vector<int>{0, 16380, 32760, 0, 0}));
  Script("0 stick=51,0\n1 stick=51,0 B\n2 A\n3 A B");
  Track w, c;
  // Sampled by hand, because RunChannel records a single channel and both of these have to be seen
  // on the same frames.
  for (int f = 0; f < 4; ++f) {
    Frame();
    w.values.push_back(twoWay->value);
    c.values.push_back(chord->value);
  }
  EXPECT_EQ(w.values, (std::vector<int>{0, 16380, 0, 0}));
  // B alone on frame 1 and A alone on frame 2 give nothing; only frame 3 has both.
  EXPECT_EQ(c.values, (std::vector<int>{0, 0, 0, 32760}));
}

TEST_F(ChannelTest, DisabledAndExclusiveMapsAreNotRead) {
  Script("0-3 A\n6-9 A");
  _TBIChannelMap* first = biCreateMap(1);
  _TBIChannelMap* second = biCreateMap(1);
  _TBIInputChannel* a = biCreateChannel(first, "A", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  _TBIInputChannel* b = biCreateChannel(second, "B", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  biBindInput(a, BIINPUT_GAMECUBE_A, 0);
  biBindInput(b, BIINPUT_GAMECUBE_A, 0);
  Frame();
  Frame();  // frames 0 and 1: both held two frames
  EXPECT_EQ(a->duration, 2);
  // While the second map is exclusive the first keeps its values and counters.
  bExclusiveMap = second;
  // The button is held on 2 and 3 and up on 4. The second map follows that and ends with one idle
  // frame, while the first stays as frame 1 left it, still showing the button as down.
  Frame();
  Frame();
  Frame();  // frames 2 to 4
  EXPECT_EQ(a->value, 32760);
  EXPECT_EQ(a->duration, 2);
  EXPECT_FLOAT_EQ(a->durationSeconds, 2 * kFrameSeconds);
  EXPECT_EQ(b->value, 0);
  EXPECT_EQ(b->idle, 1);
  bExclusiveMap = nullptr;
  // Disabling clears the channels and stops reading them.
  biEnableMap(second, 0);
  EXPECT_EQ(b->value, 0);
  // The counter stood at 1 before, so this 0 comes from the disabling itself and not from a read.
  EXPECT_EQ(b->idle, 0);
  EXPECT_FLOAT_EQ(b->idleSeconds, 0.0f);
  Frame();
  Frame();
  Frame();  // frames 5 to 7
  EXPECT_EQ(b->value, 0);
  EXPECT_EQ(b->idle, 0);
  EXPECT_EQ(a->value, 32760) << "the first map is read again: released on 5, pressed on 6";
  EXPECT_EQ(a->duration, 2);
  // Enabled again with a forced debounce, as a mode gaining visibility does: the held button is
  // not a new press.
  biEnableMap(second, 1);
  // This has to come before the next read. Disabling left the counters at zero, so frame 8 would
  // otherwise look like the start of a press and give edge 2.
  biForceDebounce(b);
  Frame();  // frame 8
  EXPECT_EQ(b->edge, 0);
  EXPECT_EQ(b->value, 32760);
}

TEST_F(ChannelTest, DisableTimeHoldsTheValueAtZero) {
  Script("0-4 A");
  _TBIChannelMap* map = biCreateMap(1);
  _TBIInputChannel* ch = biCreateChannel(map, "A", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0);
  biBindInput(ch, BIINPUT_GAMECUBE_A, 0);
  // Counted in reads: each one takes 1 off and gives 0 until none is left.
  ch->disableTime = 2;
  Track t = RunChannel(ch, 4);
  EXPECT_EQ(t.values, (std::vector<int>{0, 0, 32760, 32760}));
  // The press is put off and not lost. The counters do not start during the disabled frames, so
  // frame 2 is the first of the press although the button has been down since frame 0.
  EXPECT_EQ(t.edges, (std::vector<int>{0, 0, 2, 0}));
  EXPECT_EQ(ch->disableTime, 0);
}

TEST_F(ChannelTest, TheMapRing) {
  _TBIChannelMap* m[3];
  // A new map goes in at the end of the ring, just before the head, so the maps are linked in the
  // order of their creation.
  for (auto& map : m) map = biCreateMap(2);
  EXPECT_EQ(bInputMapList, m[0]);
  EXPECT_EQ(m[0]->next, m[1]);
  EXPECT_EQ(m[2]->next, m[0]);
  EXPECT_EQ(m[0]->prev, m[2]);
  // Deleting the head moves the list pointer on to the next map, and the two neighbours are joined
  // to each other.
  biDeleteMap(m[0]);
  EXPECT_EQ(bInputMapList, m[1]);
  EXPECT_EQ(m[2]->next, m[1]);
  EXPECT_EQ(m[1]->prev, m[2]);
  // A deleted exclusive map no longer silences the others.
  bExclusiveMap = m[2];
  biDeleteMap(m[2]);
  EXPECT_EQ(bExclusiveMap, nullptr);
  // A single map is its own neighbour on both sides; the links are not null while a map exists.
  EXPECT_EQ(m[1]->next, m[1]);
  biDeleteAllMaps();
  EXPECT_EQ(bInputMapList, nullptr);
  EXPECT_EQ(Frame(), 1) << "the start's device change, reported without maps too";
  EXPECT_EQ(Frame(), 0);
}

TEST_F(ChannelTest, CreationDefaultsAndFailures) {
  _TBIChannelMap* map = biCreateMap(2);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->noofChannels, 0);
  EXPECT_EQ(map->flags, 0u);
  _TBIInputChannel* ch = biCreateChannel(map, "AVeryLongChannelName", BICHANNELTYPE_COMPOUND, 0x4, 0, 5, 6);
  ASSERT_NE(ch, nullptr);
  // The name is cut to 15 characters and the terminator, without an error.
  EXPECT_STREQ(ch->name, "AVeryLongChanne");
  EXPECT_EQ(ch->maxValue, 32760);
  EXPECT_EQ(ch->map, map);
  EXPECT_EQ(ch->accIncSpeed, 5);
  EXPECT_EQ(ch->accDecSpeed, 6);
  // Takes the second and last place of the map, so that the next creation must fail.
  EXPECT_NE(biCreateChannel(map, "Second", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(map->noofChannels, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(biCreateChannel(map, "Third", BICHANNELTYPE_DIGITAL, 0, 0, 0, 0), nullptr);
  // Neither a count too large to allocate nor a negative one gives a map; both return null and
  // must leave the ring as it is.
  EXPECT_EQ(biCreateMap(1 << 30), nullptr);
  EXPECT_EQ(biCreateMap(-1), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("biCreateChannel: ERROR - Map is full\n"), std::string::npos) << err;
  EXPECT_NE(err.find("biCreateMap: ERROR - Out of memory\n"), std::string::npos) << err;
  EXPECT_EQ(bInputMapList, map);
  EXPECT_EQ(map->next, map);
  // A channel without bindings is not read.
  ch->value = 77;
  Frame();
  EXPECT_EQ(ch->value, 77);
}

}  // namespace

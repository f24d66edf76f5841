// Malformed records of the driving classes (the driving camera, the opponent, the speed-up pad and the
// two race overlays), as a table: a record cut anywhere is refused with a logged warning and the reader
// stops at the data's end; a record whose count leaves out its last field is flagged and the record
// after it is read whole; a whole record keeps its values.
#include "ec_support.h"
#include "qexp_DrivingCamera.h"
#include "qexp_DrivingOpponent.h"
#include "qexp_GameObject.h"

using namespace ectest;
using qftools::WorldScript;
using qftools::WsKind;
using qftools::WsToken;

namespace {

// The names go through Row, which reports a failure for one the schema does not know. A class
// added here joins both malformed-record tests without further code.
const char* const kDrivingClasses[] = {"Driving Camera", "Driving Opponent", "Driving Speedup Pad",
                                       "Driving Countdown Overlay", "Driving General Message Overlay Set"};

// Comments and line ends carry no value and are left out, so the result can be used as a record's
// stated tokenCount and as the limit given to Cut.
int CountTokens(const WorldScript& s) {
  int n = 0;
  for (const WsToken& t : s.Tokens()) n += t.kind != WsKind::Comment && t.kind != WsKind::LineEnd;
  return n;
}

// Keeps the first n value tokens and drops comments and line ends without counting them. With n =
// 2 the third value token ends the loop; an n of 0 gives an empty script.
WorldScript Cut(const WorldScript& s, int n) {
  WorldScript out;
  for (const WsToken& t : s.Tokens()) {
    if (t.kind == WsKind::Comment || t.kind == WsKind::LineEnd) continue;
    if (n-- <= 0) break;
    // Each token is written back in its own kind, because the binary form depends on it; a float
    // copied as an integer would spoil the record in a second way besides its length.
    if (t.kind == WsKind::Hex) out.Hex((uint32_t)t.value);
    else if (t.kind == WsKind::Float) out.Float(t.f);
    else if (t.kind == WsKind::String) out.Str(t.text);
    else out.Int(t.value);
  }
  return out;
}

// Returns the description and not a written script, so that a test can alter the values and the
// stated count separately before writing.
qftools::EntityClassRecordDesc Distinct(const char* cls) {
  const qftools::WsEntityClassRow& row = Row(cls);
  return qftools::EntityClassRecord(row, DistinctValues(row));
}

class DrivingRecords : public EntityClassTest {};

TEST_F(DrivingRecords, RecordsCutShortAreRefusedAtTheDatasEndWithAWarning) {
  for (const char* cls : kDrivingClasses)
    for (bool binary : {false, true}) {
      const qftools::EntityClassRecordDesc whole = Distinct(cls);
      const int tokens = CountTokens(whole.values);
      ASSERT_GT(tokens, 0) << cls;
      // The cuts fall before the first value, in the middle and just before the last: with 9
      // tokens they leave 0, 4 and 8.
      for (int n : {0, tokens / 2, tokens - 1}) {
        SCOPED_TRACE(testing::Message() << cls << (binary ? " binary" : " text") << " cut to " << n << " of " << tokens);
        qftools::EntityClassRecordDesc d = whole;
        d.values = Cut(whole.values, n);
        // The stated count stays that of the whole record, so the record promises more than the
        // script holds. Nothing is written after it, which is why the reader must end at the end
        // of the data.
        d.tokenCount = tokens;
        WorldScript s;
        qftools::WriteEntityClassRecord(s, d);
        Reader reader(s, binary);
        testing::internal::CaptureStderr();
        CFEntityClass* c = reader.parser.fGetNextEntityClass(1);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(reader.parser.parseWarnings, 1);
        EXPECT_FALSE(log.empty()) << "the refusal is logged";
        EXPECT_TRUE(reader.parser.fAtEnd());
        // The test accepts either a null result or a class object after the refusal, and releases
        // the object if there is one.
        if (c) c->Release();
      }
    }
}

TEST_F(DrivingRecords, ARecordMissingItsLastFieldIsFlaggedAndTheNextRecordIsReadWhole) {
  for (const char* cls : kDrivingClasses) {
    SCOPED_TRACE(cls);
    qftools::EntityClassRecordDesc d = Distinct(cls);
    // Here the count is lowered together with the values, so the record agrees with itself and is
    // short only against the class's own fields. The reader can then find where the next record
    // begins.
    d.tokenCount = CountTokens(d.values) - 1;
    d.values = Cut(d.values, d.tokenCount);
    WorldScript s;
    qftools::WriteEntityClassRecord(s, d);
    qftools::WriteEntityClassRecord(s, Distinct("Game Object"));
    s.Word("next");
    Reader reader(s, false);
    testing::internal::CaptureStderr();
    CFEntityClass* bad = reader.parser.fGetNextEntityClass(1);
    // Capturing has to be ended before the next round starts another; the text itself is not
    // checked here.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(bad, nullptr);
    EXPECT_GE(reader.parser.parseWarnings, 1);
    EXPECT_EQ(bad->classFlags.parseWarnings, 1u);
    auto* good = static_cast<CECGameObject*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(good, nullptr);
    EXPECT_FALSE(good->classFlags.parseWarnings);
    // The 40 is the distinct value of this field, the 40th of the chain counted from 1, so a
    // reader that started the second record one token off would give another number.
    EXPECT_EQ(good->levelObjectiveGroupID, (EPSELevelObjectiveGroupType)40);
    EXPECT_EQ(reader.Next(), "next");
    good->Release();
    bad->Release();
  }
}

TEST_F(DrivingRecords, WholeRecordsKeepTheirValues) {
  for (bool binary : {false, true}) {
    Values camera;
    camera["distanceFromCar"].numbers = {750};
    camera["angularTrackAccuracy"].numbers = {0.25};
    WorldScript s;
    // Both records go into one script and are read by one parser, so the reads below must follow
    // the order of writing. Fields without an entry in the map are written as 0.
    qftools::WriteEntityClassRecord(s, Row("Driving Camera"), camera);
    Values rival;
    rival["travelSpline"].numbers = {(double)0x1234u};
    rival["desiredDistance"].numbers = {4000};
    rival["minimumVelocity"].numbers = {20};
    qftools::WriteEntityClassRecord(s, Row("Driving Opponent"), rival);
    Reader reader(s, binary);
    auto* c = static_cast<CECDrivingCamera*>(reader.parser.fGetNextEntityClass(1));
    auto* o = static_cast<CECDrivingOpponent*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    EXPECT_EQ(c->distanceFromCar, 750.0f);
    EXPECT_EQ(c->angularTrackAccuracy, 0.25f);
    EXPECT_EQ(o->travelSpline.nodeCrc, 0x1234u);
    EXPECT_EQ(o->desiredDistance, 4000.0f);
    EXPECT_EQ(o->minimumVelocity, 20.0f);
    c->Release();
    o->Release();
  }
}

}  // namespace

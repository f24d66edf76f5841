// Reading the generated classes' records: every field from its tokens in both forms, the record's
// length, and the token forms of vectors, flag words, action lists and strings.
#include "ec_support.h"
#include "qexp_GameObject.h"
#include "qexp_MainCharacter.h"
#include "qexp_SelectableCharacter.h"
#include "qexp_TestForms.h"
#include "qexp_TestTemplate.h"

using namespace ectest;
using qftools::WorldScript;

namespace {

/// The index (from 1) of a field in its row's chain, as DistinctValues numbers it.
int K(const qftools::WsEntityClassRow& row, const std::string& field) {
  // The list covers the whole chain, inherited fields included, so the result is a position in the
  // record's class and not in the class that declares the field.
  const std::vector<std::string> fields = qftools::WsEntityClassFields(row);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) return (int)i + 1;
  // ADD_FAILURE is used because the fatal ASSERT macros need a function that returns void. The 0
  // returned afterwards is the number of no field, as counting starts at 1.
  ADD_FAILURE() << "no field " << field;
  return 0;
}

/// The record of the row's class with the values, then the word "next".
WorldScript RecordThenNext(const qftools::WsEntityClassRow& row, const Values& values) {
  WorldScript s;
  qftools::WriteEntityClassRecord(s, row, values);
  // The trailing word marks where the record must end. Tests ask the reader for it after the class
  // has been read.
  return s.Word("next");
}

}  // namespace

TEST_F(TemplateTest, AGameObjectAndAMainCharacterReadEveryFieldAndNoMore) {
  // Both classes are read through a game object pointer, so the shared fields are checked twice:
  // once where the record ends with them and once where more fields follow.
  const struct {
    const char* cls;
    int tokens;
  } rows[] = {{"Game Object", 46}, {"Main Character", 183}};
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.cls) + (binary ? " binary" : " text"));
      const qftools::WsEntityClassRow& row = Row(r.cls);
      const Values values = DistinctValues(row);
      // Two counts are compared with the literal: the one the schema row states, and the number of
      // tokens the writer really produces from the values. Either could drift alone when a field
      // is added.
      EXPECT_EQ(row.tokens, r.tokens);
      EXPECT_EQ(qftools::EntityClassRecord(row, values).values.TokenCount(), r.tokens);
      Reader reader(RecordThenNext(row, values), binary);
      auto* c = static_cast<CECGameObject*>(reader.parser.fGetNextEntityClass(1));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, 0);
      EXPECT_FALSE(c->classFlags.parseWarnings);
      // The token after the record is left for its reader.
      EXPECT_EQ(reader.Next(), "next");
      EXPECT_EQ(c->zipatoneLevel, (EPSEZipatoneLevel)K(row, "zipatoneLevel"));
      EXPECT_EQ(c->outlineThickness, K(row, "outlineThickness") + 0.5f);
      // A colour takes four tokens in a row, so with a field number of 20 red is 20 and alpha is
      // 23.
      const int colour = K(row, "envMapColour");
      EXPECT_EQ(c->envMapColour.r, colour);
      EXPECT_EQ(c->envMapColour.a, colour + 3);
      EXPECT_EQ(c->envMapTexture.resourceCrc, WordOf(K(row, "envMapTexture"), 0));
      // A deploy location beyond the known ones reads as invalid.
      const int deploy = K(row, "envMapTexture") + 1;
      // The texture's second token is the field number plus 1. It is kept while below
      // EFDEPLOYLOCATION_NOOF and becomes 0 otherwise, so the expected value follows the enum if
      // that grows.
      EXPECT_EQ((int)c->envMapTexture.deployLocation, deploy < EFDEPLOYLOCATION_NOOF ? deploy : 0);
      // Reading fills in the crc and the location only. The client pointer stays null until
      // resources are registered.
      EXPECT_EQ(c->envMapTexture.clientPtr, nullptr);
      EXPECT_EQ(c->bounceSound.assetCRC, WordOf(K(row, "bounceSound"), 0));
      EXPECT_EQ(c->bounceSound.attributeCRC, WordOf(K(row, "bounceSound"), 1));
      EXPECT_EQ(c->revolutionGraphicalEffect.nodeCrc, WordOf(K(row, "revolutionGraphicalEffect"), 0));
      EXPECT_EQ(c->meshLoader, (EPSECharacterMeshLoader)K(row, "meshLoader"));
      EXPECT_EQ(c->decalSystem.nodeCrc, WordOf(K(row, "decalSystem"), 0));
      EXPECT_EQ(c->levelObjectiveGroupID, (EPSELevelObjectiveGroupType)K(row, "levelObjectiveGroupID"));
      EXPECT_EQ(c->levelObjectivePSD.nodeIsLevelObjective, (char)K(row, "nodeIsLevelObjective"));
      // The token count tells the two rows apart, so the downcast happens only for the main
      // character's record.
      if (r.tokens == 183) {
        auto* m = static_cast<CECMainCharacter*>(c);
        EXPECT_EQ(m->footprintFrame[16], (unsigned char)K(row, "footprintFrameForWATERTRAIL"));
        EXPECT_EQ(m->footstepSoundDataTable.nodeCrc, WordOf(K(row, "footstepSoundDataTable"), 0));
        EXPECT_EQ(m->controller.nodeCrc, WordOf(K(row, "controller"), 0));
        EXPECT_EQ(m->flameEffect[3].nodeCrc, WordOf(K(row, "flameEffect3"), 0));
        EXPECT_EQ(m->flameEffectTextures[4].resourceCrc, WordOf(K(row, "flameEffectTexture5"), 0));
        // The right skidmark has to be reachable both by name and as index 1 of the array, with
        // the same crc.
        EXPECT_EQ(m->skidmarks[1].nodeCrc, m->rightSkidmark.nodeCrc);
        EXPECT_EQ(m->skyDivingCameraSpinAmount, K(row, "skyDivingCameraSpinAmount") + 0.5f);
        EXPECT_EQ(m->hitSpeech.attributeCRC, WordOf(K(row, "hitSpeech"), 1));
        EXPECT_EQ(m->hitSpeechChanceOfPlaying, (unsigned char)K(row, "hitSpeechChanceOfPlaying"));
        // The addresses are compared, not the values: both names must mean one byte, so that a
        // write through either is seen through the other.
        EXPECT_EQ(&m->mainCharacterPSD.hitSpeechChanceOfPlaying, &m->hitSpeechChanceOfPlaying);
      }
      c->Release();
    }
}

TEST_F(TemplateTest, VectorsFlagWordsAndActionListsTakeTheirTokenForms) {
  const qftools::WsEntityClassRow& row = Row("TestTemplate");
  EXPECT_EQ(row.tokens, 15);
  const struct {
    const char* what;
    // The game word is stored with its bits in reverse order: token bit 0 lands in bit 31 and
    // token bit 31 in bit 0. The two rows test both ends.
    uint32_t gameToken;
    // Each engine flag has a token of its own, and they fill the word from the top: alpha is
    // 0x80000000, beta 0x40000000, gamma 0x20000000. In the second row 2 clears alpha while 3 and
    // 1 set the others, which gives 0x60000000.
    int alpha, beta, gamma;
    uint32_t gameFlags, engineFlags;
  } rows[] = {
      {"game flag 00000001 is the first flag", 0x00000001u, 3, 2, 0, 0x80000000u, 0x80000000u},
      {"game flag 80000000 is the last bit", 0x80000000u, 2, 3, 1, 0x00000001u, 0x60000000u},
  };
  for (const auto& r : rows)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      Values v;
      v["position"].numbers = {5, 6, 7};
      v["gameFlags"].numbers = {(double)r.gameToken};
      v["engineFlags.alpha"].numbers = {(double)r.alpha};
      v["count"].numbers = {42};
      v["engineFlags.beta"].numbers = {(double)r.beta};
      v["engineFlags.gamma"].numbers = {(double)r.gamma};
      // A count of 0 is followed by no action tokens, and the list pointer is expected to stay
      // null instead of pointing at an empty list.
      v["actions"].numbers = {0};
      v["name"].text = "wxyz";
      Reader reader(RecordThenNext(row, v), binary);
      auto* c = static_cast<CECTestTemplate*>(reader.parser.fGetNextEntityClass(1));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(reader.parser.parseWarnings, 0);
      EXPECT_EQ(reader.Next(), "next");
      EXPECT_EQ(c->position[0], 5.0f);
      EXPECT_EQ(c->position[2], 7.0f);
      EXPECT_EQ(c->position[3], 1.0f);
      EXPECT_EQ(c->gameFlags.allBits, r.gameFlags);
      // An engine flag takes its token's lowest bit: 3 sets it, 2 clears it (over the default's gamma).
      EXPECT_EQ(c->engineFlags.allBits, r.engineFlags);
      EXPECT_EQ(c->count, 42);
      EXPECT_EQ(c->actions, nullptr);
      EXPECT_STREQ(c->name, "wxyz");
      c->Release();
    }
}

TEST_F(TemplateTest, ALongSpawnWorldIsCutToItsField) {
  const qftools::WsEntityClassRow& row = Row("Selectable Character");
  for (bool binary : {false, true}) {
    Values v;
    // Forty characters are more than the field holds. Thirty-one survive, and building a
    // std::string from the field also needs the terminating zero to be there.
    v["spawnWorld"].text = std::string(40, 'w');
    Reader reader(RecordThenNext(row, v), binary);
    auto* c = static_cast<CECSelectableCharacter*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->spawnWorld), std::string(31, 'w'));
    // Cutting a string is no parse warning, and the rest of the long token must not be left behind
    // for the next read.
    EXPECT_EQ(reader.parser.parseWarnings, 0);
    EXPECT_EQ(reader.Next(), "next");
    c->Release();
  }
}

TEST_F(TemplateTest, ATokenLongerThanTheLongTextFieldIsCutAndTheNextFieldReadsRight) {
  const qftools::WsEntityClassRow& row = Row("Test Forms");
  Values values;
  values["text"].text = std::string(200, 'w');
  values["after"].numbers = {5};
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    Reader reader(RecordThenNext(row, values), binary);
    // Both streams are captured because the message may go to either. They are collected before
    // the ASSERT below, since its early return would otherwise leave the capture running.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto* c = static_cast<CECTestForms*>(reader.parser.fGetNextEntityClass(1));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->text), std::string(127, 'w'));
    // The field behind the cut text still reads 5, so the surplus characters neither ran over into
    // it nor shifted the reader.
    EXPECT_EQ(c->after, 5);
    EXPECT_NE(log.find("'text'"), std::string::npos);
    EXPECT_EQ(reader.Next(), "next");
    c->Release();
  }
}

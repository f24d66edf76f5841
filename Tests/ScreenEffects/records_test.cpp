// The screen blur's and the heat haze's entity-class records: read whole in both forms, and a table
// of malformed records (cut short, a token of the wrong type, values out of range), each refused
// with a logged error and the class's defaults back.
#include <functional>

#include "../WorldRuntime/world_support.h"
#include "qexp_HeatHazeParticleEffect.h"
#include "qexp_ScreenBlurEffect.h"
#include "bDisplay/renderState.h"
#include "bKernel/crc.h"
#include "screenEffectWriter.h"

namespace {

using qftools::WorldScript;
using qftools::WsKind;
using qftools::WsToken;


/// The values cut at token `at`, or with it replaced by a word, or by an integer.
WorldScript Edited(const WorldScript& v, int at, int how, int64_t value = 0) {
  WorldScript s;
  for (size_t i = 0; i < v.Tokens().size(); ++i) {
    const WsToken& t = v.Tokens()[i];
    // With at -1 no token matches and the record is copied whole.
    if ((int)i == at && how == 0) break;
    if ((int)i == at && how == 1) {
      s.Word("oops");
    } else if ((int)i == at) {
      // The integer goes in whatever the kind of the token it replaces; the other tokens keep
      // their own kind.
      s.Int(value);
    } else if (t.kind == WsKind::Hex) {
      s.Hex((uint32_t)t.value);
    } else if (t.kind == WsKind::Float) {
      s.Float(t.f);
    } else {
      s.Int(t.value);
    }
  }
  // This word ends every script, so a record cut short has it standing where the next value is
  // expected.
  s.Word("next");
  return s;
}

class ScreenEffectRecords : public worldtest::HeapTest {};

TEST_F(ScreenEffectRecords, TheBlursRecordReadsWholeAndBadOnesAreRefused) {
  qftools::WsScreenBlurValues v;
  // The values differ from the class's defaults, such as alpha 0.5 and one layer, so a record that
  // was never read cannot pass for a whole one.
  v.textureCRC = 0xABCD, v.textureDeploy = 1, v.alpha = 0.7f, v.usePositionOffset = 1, v.positionOffset = 2.5f;
  v.numLayers = 3, v.alphaBlend = BDBLENDMODE_ADDITIVE, v.rotationSpeed = 0.25f, v.useWorldSpacePosition = 1;
  v.fadeOnTime = 0.5f, v.fadeOffTime = 1.5f;
  const WorldScript good = qftools::ScreenBlurValues(v);
  // The at column is the token's place in the record, counted from 0: 1 is the deploy location, 2
  // the alpha, 8 the layers and 9 the blend mode. Moving a field in the record means renumbering
  // these rows.
  const struct {
    const char* what;
    int at, how;
    int64_t value;
  } rows[] = {{"whole", -1, 0, 0},          {"cut short", 5, 0, 0},        {"a word for the alpha", 2, 1, 0},
              {"300 layers", 8, 2, 300},    {"blend mode 12", 9, 2, 12},    {"deploy location 99", 1, 2, 99},
              {"negative layers", 8, 2, -1}};
  // Every row runs in both forms, since text and binary have to refuse the same records.
  for (bool binary : {false, true})
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      CECScreenBlurEffect c;
      c.InitEntityClass();
      std::string log;
      int status = 0;
      const int refused = worldtest::ParseClassRecord(c, Edited(good, r.at, r.how, r.value), binary, &log, &status);
      EXPECT_EQ(refused, r.at >= 0);
      EXPECT_EQ(status == EFPARSESTATUS_FAILED, r.at >= 0);
      if (r.at >= 0) {
        EXPECT_NE(log.find("CECScreenBlurEffect::Parse: *** ERROR"), std::string::npos) << log;
        // Fields read before the bad token go back as well: with 300 layers the fault is at token
        // 8, after the good alpha 0.7 at token 2, yet the alpha is 0.5 again.
        EXPECT_EQ(c.alpha, 0.5f) << "the defaults back";
        EXPECT_EQ(c.numLayers, 1);
        EXPECT_EQ(c.texture.resourceCrc, 0u);
        continue;
      }
      EXPECT_EQ(c.texture.resourceCrc, 0xABCDu);
      EXPECT_EQ(c.alpha, 0.7f);
      EXPECT_EQ(c.usePositionOffset, 1);
      EXPECT_EQ(c.positionOffset, 2.5f);
      EXPECT_EQ(c.numLayers, 3);
      EXPECT_EQ(c.alphaBlend, BDBLENDMODE_ADDITIVE);
      EXPECT_EQ(c.rotationSpeed, 0.25f);
      EXPECT_EQ(c.useWorldSpacePosition, 1);
      EXPECT_EQ(c.fadeOffTime, 1.5f);
    }
}

TEST_F(ScreenEffectRecords, TheHazesRecordReadsWholeAndBadOnesAreRefused) {
  qftools::WsHeatHazeValues v;
  v.noofParticles = 40, v.particleSize = 2.5f, v.boundingBoxCRC = 0x1234, v.warpGridU = 4, v.warpGridV = 2;
  v.warpAmount = 0.05f, v.minDrift[1] = 0.5f, v.maxDrift[2] = -1.0f, v.flags = 1;
  const WorldScript good = qftools::HeatHazeValues(v);
  // The numbers are chosen by the fields' widths: 70000 does not fit the 16 bits of noofParticles,
  // whose largest is 65535, and 256 is one more than the 8 bits of a grid size hold. Cutting or
  // wrapping them silently would give a wrong haze, so they must be refused.
  const struct {
    const char* what;
    int at, how;
    int64_t value;
  } rows[] = {{"whole", -1, 0, 0},
              {"cut short", 12, 0, 0},
              {"a word for the size", 1, 1, 0},
              {"70000 particles", 0, 2, 70000},
              {"a grid of 256", 3, 2, 256},
              {"a negative grid", 4, 2, -3}};
  for (bool binary : {false, true})
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (binary ? " binary" : " text"));
      CECHeatHazeParticleEffect c;
      // A fresh object with its defaults set for each row, so nothing read by an earlier row can
      // satisfy the checks below.
      c.InitEntityClass();
      std::string log;
      int status = 0;
      const int refused = worldtest::ParseClassRecord(c, Edited(good, r.at, r.how, r.value), binary, &log, &status);
      EXPECT_EQ(refused, r.at >= 0);
      if (r.at >= 0) {
        EXPECT_NE(log.find("CECHeatHazeParticleEffect::Parse: *** ERROR"), std::string::npos) << log;
        EXPECT_EQ(c.noofParticles, 10) << "the defaults back";
        EXPECT_EQ(c.warpGridU, 3);
        continue;
      }
      EXPECT_EQ(c.noofParticles, 40);
      EXPECT_EQ(c.particleSize, 2.5f);
      EXPECT_EQ(c.boundingBox.nodeCrc, 0x1234u);
      EXPECT_EQ(c.warpGridU, 4);
      EXPECT_EQ(c.warpGridV, 2);
      // The script's drift arrays are in the order x, y, z, so entry 1 lands in the Y speed and
      // entry 2 in the Z speed.
      EXPECT_EQ(c.minDriftSpeedY, 0.5f);
      // A negative speed is a valid value, unlike a negative grid size.
      EXPECT_EQ(c.maxDriftSpeedZ, -1.0f);
      EXPECT_EQ(c.heatHazeFlags.bFadeWithHeight, 1u) << "the script's 1 is the first flag";
      EXPECT_EQ(c.heatHazeFlags.bWarpEachFrame, 0u);
    }
}

}  // namespace

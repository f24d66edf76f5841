// The lip sync of a spoken line: the mouth level from the track over time, the end of the track.
#include "../Files/discFixture.h"
#include "Game/CSpeechManager.h"
#include "bKernel/crc.h"
#include "bKernel/package.h"
#include "bSound/lipSync.h"
#include "lipSyncWriter.h"
#include "packageWriter.h"

namespace {

class LipSyncTrack : public discfix::DiscTest {};

TEST_F(LipSyncTrack, TheMouthFollowsTheLevelsUpToFullAtSixtyAndStopsAtTheEnd) {
  qftools::LipSyncDesc d;
  d.levels = {90, 6, 0, 3};
  std::vector<uint8_t> bytes =
      qftools::BuildPackage("lipsync_l1", {{"a_line", qftools::BuildLipSync(d), {qftools::Tag("LIPS")}}});
  _TBPackageIndex* p = bFixupPackage("lipsync_l1.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 1);
  // A face with a blended mouth: the mouth opens to four times the level, full from a quarter.
  const int mouth[12] = {0, 0, 9, 10, 11, 6, 0, 0, 0, 0, 0, 0};
  CCharacterExpression face;
  face.InitBlendMouth(mouth);
  CLipSync lips;
  lips.Start(bkStringCRC("a_line", 0), bkStringCRC("lipsync_l1", 0), &face);
  EXPECT_EQ(lips.m_characterExpression, &face);
  const float level[] = {1.0f, 0.1f, 0.0f, 0.05f}, aim[] = {1.0f, 0.4f, 0.0f, 0.2f};
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(lips.Update(1.0f), frame == 3 ? 1 : 0) << frame;
    EXPECT_FLOAT_EQ(lips.m_relativeVolume, level[frame]) << frame;
    if (frame < 3) { EXPECT_FLOAT_EQ(face.m_xMouthBlendModifier.m_valueAim, aim[frame]) << frame; }
  }
  EXPECT_FLOAT_EQ(face.m_xMouthBlendModifier.m_valueAim, 1.0f) << "the track ended: the mouth rests open";
  face.m_xMouthBlendModifier.m_valueAim = -1.0f;
  EXPECT_EQ(lips.Update(1.0f), 0);
  EXPECT_EQ(face.m_xMouthBlendModifier.m_valueAim, -1.0f) << "nothing past the end";
  lips.Stop();
  EXPECT_EQ(lips.m_characterExpression, nullptr);
  // A track that has not loaded yet moves nothing.
  face.m_xMouthBlendModifier.m_valueAim = -1.0f;
  CLipSync missing;
  missing.Start(bkStringCRC("not_loaded", 0), 0, &face);
  EXPECT_EQ(missing.Update(1.0f), 0);
  EXPECT_EQ(face.m_xMouthBlendModifier.m_valueAim, -1.0f);
  missing.Stop();
  bkClosePackage(p);
}

}  // namespace

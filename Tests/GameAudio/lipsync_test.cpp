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
  d.levels = {90, 30, 0, 60};
  std::vector<uint8_t> bytes =
      qftools::BuildPackage("lipsync_l1", {{"a_line", qftools::BuildLipSync(d), {qftools::Tag("LIPS")}}});
  _TBPackageIndex* p = bFixupPackage("lipsync_l1.gcp", 1, discfix::HeapCopy(bytes), (int)bytes.size());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(bLoadPackageResources(p, 1u << EBRESTYPE_LIPSYNC, 0, 0), 1);
  CCharacterExpression face;
  CLipSync lips;
  lips.Start(bkStringCRC("a_line", 0), bkStringCRC("lipsync_l1", 0), &face);
  EXPECT_EQ(face.m_boLipSyncing, 1);
  const float expected[] = {1.0f, 0.5f, 0.0f, 1.0f};
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(lips.Update(1.0f), frame == 3 ? 1 : 0) << frame;
    EXPECT_FLOAT_EQ(face.m_fLastLipSync, expected[frame]) << frame;
  }
  EXPECT_EQ(face.m_boLipSyncing, 0) << "the track ended";
  face.m_fLastLipSync = -1.0f;
  EXPECT_EQ(lips.Update(1.0f), 0);
  EXPECT_EQ(face.m_fLastLipSync, -1.0f) << "nothing past the end";
  lips.Stop();
  EXPECT_EQ(lips.m_characterExpression, nullptr);
  // A track that has not loaded yet moves nothing.
  CLipSync missing;
  missing.Start(bkStringCRC("not_loaded", 0), 0, &face);
  EXPECT_EQ(missing.Update(1.0f), 0);
  EXPECT_EQ(face.m_fLastLipSync, -1.0f);
  missing.Stop();
  bkClosePackage(p);
}

}  // namespace

// The shop's concept-art viewer: its fades and its quad.
#include "FrontEnd/CRefPointShopConceptViewer.h"
#include "feCore/CFTransform.h"
#include "shop_support.h"

namespace {

using shoptest::ShopTest;

// Checks the concept-art viewer on its own, without the shop mode: fades are started and stepped
// through Update, and the quad is read from the vertices that Render_Foreground fills. The current
// alpha links the two, since fades and SetVisible change it and drawing turns it into the vertex
// alpha.
class Viewer : public ShopTest {
 protected:
  CRefPointShopConceptViewer* NewViewer() {
    CRefPointShopConceptViewer* v = Add(new ("File", 0, 0x1001) CRefPointShopConceptViewer(), "ConceptRefPoint");
    v->InitNode();
    return v;
  }
  // Returns how many updates the fade needed, 0 if none was running, or -1 if it still runs after
  // 1000, which fails the frame checks.
  static int FramesUntilStill(CRefPointShopConceptViewer* v) {
    for (int f = 0; f < 1000; ++f) {
      if (v->m_eCurrentFade == ECONCEPTIMAGEFADE_NOOF) return f;
      v->Update();
    }
    return -1;
  }
};

TEST_F(Viewer, AFadeStartsOnlyWhenTheAlphaIsNotAlreadyThere) {
  struct Case {
    float alpha;
    EConceptImageFade fade;
    float alphaAfter;
    EConceptImageFade fadeAfter;
  } cases[] = {
      {127.0f, ECONCEPTIMAGEFADE_IN, 127.0f, ECONCEPTIMAGEFADE_NOOF},   // already in
      {60.0f, ECONCEPTIMAGEFADE_IN, 0.0f, ECONCEPTIMAGEFADE_IN},        // restarts from 0
      {0.0f, ECONCEPTIMAGEFADE_OUT, 0.0f, ECONCEPTIMAGEFADE_NOOF},      // already out
      {60.0f, ECONCEPTIMAGEFADE_OUT, 127.0f, ECONCEPTIMAGEFADE_OUT},    // restarts from 127
      {60.0f, ECONCEPTIMAGEFADE_NOOF, 60.0f, ECONCEPTIMAGEFADE_NOOF},   // any other value
  };
  for (const Case& c : cases) {
    CRefPointShopConceptViewer* v = NewViewer();
    v->m_fCurrentAlpha = c.alpha;
    v->StartConceptFade(c.fade);
    EXPECT_EQ(v->m_fCurrentAlpha, c.alphaAfter) << c.alpha << " " << c.fade;
    EXPECT_EQ(v->m_eCurrentFade, c.fadeAfter) << c.alpha << " " << c.fade;
  }
}

TEST_F(Viewer, AFullFadeTakesHalfASecondAndShowingAgainRestartsTheAlphaButKeepsTheFade) {
  SetRate(60);
  CRefPointShopConceptViewer* v = NewViewer();
  v->StartConceptFade(ECONCEPTIMAGEFADE_IN);
  // 15 frames at 60 Hz are 0.25 s, half of the fade, so the alpha is half of 127.
  for (int f = 0; f < 15; ++f) v->Update();
  EXPECT_NEAR(v->m_fCurrentAlpha, 63.5f, 0.01f);
  // The alpha drops to 0 but the fade keeps running, so the whole half second is needed again from
  // here.
  v->SetVisible(1);
  EXPECT_EQ(v->m_fCurrentAlpha, 0.0f);
  EXPECT_EQ(v->m_eCurrentFade, ECONCEPTIMAGEFADE_IN);
  EXPECT_NEAR(FramesUntilStill(v), 31, 1);  // 0.5 s at 60 Hz, ended on the frame it passes 127
  EXPECT_EQ(v->m_fCurrentAlpha, 127.0f);
  v->StartConceptFade(ECONCEPTIMAGEFADE_OUT);
  EXPECT_NEAR(FramesUntilStill(v), 31, 1);
  EXPECT_EQ(v->m_fCurrentAlpha, 0.0f);
}

TEST_F(Viewer, TheQuadIsCentredOnTheNodeAndDrawsWithoutAPicture) {
  CRefPointShopConceptViewer* v = NewViewer();
  v->transform->position[0] = 10.0f, v->transform->position[1] = 20.0f, v->transform->position[2] = 30.0f;
  v->Render_Foreground(nullptr);  // hidden: nothing is built
  // A built quad would have -58 here, so 0 shows that the hidden viewer left its vertices alone.
  EXPECT_EQ(v->m_axConceptVerts[0].x, 0.0f);
  v->SetVisible(1);
  // Set after SetVisible, which resets the alpha to 0. The fraction is cut off rather than
  // rounded, so 90.7 becomes 90.
  v->m_fCurrentAlpha = 90.7f;
  v->Render_Foreground(nullptr);  // stage 0 empty
  EXPECT_EQ(v->m_ucCurrentAlpha, 90);
  // The quad reaches 68 to each side and 51 up and down: x is 10 - 68 = -58 and 10 + 68 = 78, y is
  // 20 + 51 = 71 and 20 - 51 = -31. The corners run top then bottom, left side first.
  const float expected[4][4] = {{-58, 71, 0, 0}, {-58, -31, 0, 1}, {78, 71, 1, 0}, {78, -31, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    const _TBPrimVertex& p = v->m_axConceptVerts[i];
    EXPECT_EQ(p.x, expected[i][0]) << i;
    EXPECT_EQ(p.y, expected[i][1]) << i;
    EXPECT_EQ(p.z, 30.0f) << i;
    EXPECT_EQ(p.u, expected[i][2]) << i;
    EXPECT_EQ(p.v, expected[i][3]) << i;
    EXPECT_EQ(p.rgba[0], 127);
    EXPECT_EQ(p.rgba[3], 90);
  }
}

}  // namespace

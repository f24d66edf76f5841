// The spline tube's two script actions read from a script entry in both its forms, run on a tube and
// on a copy of their block as a replicated list holds it: the fade's aim and speed, and each texture
// index mapped to its layer's choice.
#include "Effects/FxSplineTube.h"
#include "script_support.h"

namespace {

using namespace gametest;
using qftools::WsActionEntry;

class TubeActions : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tube = AddBare(new ("File", 0, 0x1001) CFxSplineTube(), "tube");
  }
  /// Reads the entry in the form given and runs the block, or a copy of it.
  void RunForm(const WsActionEntry& entry, bool binary, bool copied) {
    BlockPtr b = Read(entry, binary);
    ASSERT_TRUE(b) << entry.action;
    if (!copied) return Run(b.get());
    CFActionListEntry* e = static_cast<CFActionListEntry*>(b.get());
    BlockPtr copy(e->simpleAction->actionFactory());
    static_cast<CFActionListEntry*>(copy.get())->simpleAction = e->simpleAction;
    copy->CopyParameters(b.get());
    Run(copy.get());
  }
  CFxSplineTube* tube = nullptr;
};

}  // namespace

TEST_F(TubeActions, TheFadeAndTheTextureChoiceReachTheTubeInBothFormsAndFromACopy) {
  const struct {
    const char* what;
    float from, alpha, time;
    float value, aim, speed;
  } fades[] = {
      {"hidden at once", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"from 0 in over 2 s", 0.0f, 1.0f, 2.0f, 0.0f, 1.0f, 0.5f},
      {"a negative time jumps", 1.0f, 0.5f, -1.0f, 0.5f, 0.5f, 0.0f},
  };
  const struct {
    int first, second;
    int index0, index1;
  } textures[] = {{0, 3, -1, 2}, {1, 0, 0, -1}, {7, 2, 4, 1}, {5, 255, 4, 4}};
  for (bool binary : {false, true}) {
    for (bool copied : {false, true}) {
      SCOPED_TRACE(testing::Message() << (binary ? "binary" : "text") << (copied ? ", copied" : ""));
      for (const auto& f : fades) {
        SCOPED_TRACE(f.what);
        tube->SetFade(f.from, 0.0f);
        RunForm(WsActionEntry("SetSplineTubeEffectAlpha").Set("effect", {Nd("tube")}).Set("alpha", {f.alpha}).Set("fadeTime", {f.time}),
                binary, copied);
        EXPECT_FLOAT_EQ(tube->m_xAlphaT.m_value, f.value);
        EXPECT_FLOAT_EQ(tube->m_xAlphaT.m_valueAim, f.aim);
        EXPECT_FLOAT_EQ(tube->m_xAlphaT.m_speed, f.speed);
      }
      for (const auto& t : textures) {
        SCOPED_TRACE(testing::Message() << t.first << ", " << t.second);
        RunForm(WsActionEntry("SetSplineTubeEffectTexture")
                    .Set("effect", {Nd("tube")})
                    .Set("textureIndex1", {(double)t.first})
                    .Set("textureIndex2", {(double)t.second}),
                binary, copied);
        EXPECT_EQ(tube->m_anTextureIndex[0], t.index0);
        EXPECT_EQ(tube->m_anTextureIndex[1], t.index1);
      }
    }
  }
}

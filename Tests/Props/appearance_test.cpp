// How a prop looks: the outline against its size on screen, the environment map by style, the tint
// transition, the camera and actor fades over frames, the combined alpha and the render lists it
// rebuilds.
#include <math.h>

#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "bActor/actorInstance.h"
#include "bMaths/matrix.h"
#include "prop_support.h"

namespace {

using namespace proptest;

// Each test makes a prop, sets class or global values, steps Update by hand and reads back what a
// renderer would use: pass slots, the shared environment matrix, tint bytes and alpha. Built
// prepares the props whose passes are under test, and Parms reaches the slots through the actor,
// so it needs an actor in place. Time comes from CFSystem::deltaTSeconds, which the timed tests
// set themselves, so a fade's length is a count of frames. The view, level and camera manager are
// shared, so a test that hangs a local object on them must unhook it before returning.
class Appearance : public PropTest {
 protected:
  /// A prop with an actor, its passes built from the class as set by `set`.
  template <class F>
  CPropBase* Built(const char* name, F set) {
    CPropBase* prop = Prop<CPropBase>(name);
    prop->actorResource = new ("File", 0, 0x1001) StillActor();
    // With radius 1 the size on screen is simply 1 / distance, which the outline rows rely on.
    prop->boundingRadius = 1.0f;
    set(Info(prop));
    // This comes last because the passes are chosen from the class values and stored through the
    // actor; a class field changed afterwards would not be in them.
    prop->BuildRenderPasses(level);
    return prop;
  }
  static CFRenderParms* Parms(CPropBase* prop) { return prop->actorResource->renderParms; }
};

TEST_F(Appearance, TheOutlineFollowsTheSizeOnScreenAndIsFullInACutscene) {
  CPropBase* prop = Built("outlined", [](CECPropBase* c) { c->outlineThickness = 0.5f; });
  ASSERT_NE(Parms(prop), nullptr);
  EXPECT_EQ(prop->m_nOutlineStage, 1);
  EXPECT_EQ(Parms(prop)->renderModes[0], BACTRENDERMODE_NORMAL);
  const struct Row {
    float size;
    float factor;  // 0: the outline removed
  } rows[] = {{0.019f, 0.0f}, {0.03125f, 3.71875f}, {0.0625f, 2.9375f}, {0.2f, 1.0f}, {0.3f, 1.0f}};
  // The size test measures the distance by the engine's approximate square root, which is exact at
  // distances that are powers of 2 (sizes 0.03125 and 0.0625) and a little long elsewhere, so the rows
  // between the bounds stand at those distances and none on the 0.02 threshold.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    Place(prop, 0, 0, 1.0f / r.size);  // radius 1 at distance 1 / size
    // Update consumes this request, so it has to be raised again for each row's new distance.
    prop->m_boForceLODUpdate = 1;
    prop->Update();
    EXPECT_EQ(prop->m_boForceLODUpdate, 0);
    if (r.factor == 0.0f) {
      EXPECT_EQ(prop->m_boOutlineOn, 0);
      EXPECT_EQ(Parms(prop)->renderModes[1], BACTRENDERMODE_NONE);
    } else {
      EXPECT_EQ(prop->m_boOutlineOn, 1);
      ASSERT_EQ(Parms(prop)->renderModes[1], BACTRENDERMODE_OUTLINED);
      const _TBActRenderMode_Outlined& o = Parms(prop)->renderParms[1].outlined;
      EXPECT_NEAR(o.thickness, 0.5f * r.factor, 1e-4f);
      EXPECT_EQ(o.a, 127);
      EXPECT_EQ(o.r + o.g + o.b, 0) << "black";
      EXPECT_EQ(o.alphaCtrlRef, 8u);
    }
  }
  // Distance 50 is size 0.02, where gameplay scaling would be near its thickest, about 4 times;
  // the cutscene must give the plain 0.5 instead.
  Place(prop, 0, 0, 1.0f / 0.02f);
  prop->PrepareForCutscene();
  prop->Update();
  EXPECT_NEAR(Parms(prop)->renderParms[1].outlined.thickness, 0.5f, 1e-6f) << "the authored thickness";
  prop->ExitCutscene();
  EXPECT_EQ(prop->m_boInCutscene, 0);
}

TEST_F(Appearance, PassesFollowTheClassAndAnEnvironmentMapWithoutATextureDrawsNone) {
  // A depth-only pass takes slot 0 and pushes the later ones up, so the alpha edge moves from
  // stage 0 to 1 and the outline from 1 to 2.
  const struct Row {
    const char* what;
    char zOnly, alphaEdge;
    unsigned char envMapAlpha;
    float outline;
    EBActRenderMode modes[3];
    int alphaEdgeStage, outlineStage;
  } rows[] = {
      {"depth only alone keeps the actor's passes", 1, 0, 0, 0.0f,
       {BACTRENDERMODE_NONE, BACTRENDERMODE_NONE, BACTRENDERMODE_NONE}, 0, 1},
      {"alpha edge replaces the normal pass", 0, 1, 0, 0.5f,
       {BACTRENDERMODE_ALPHAEDGE, BACTRENDERMODE_OUTLINED, BACTRENDERMODE_NONE}, 0, 1},
      {"depth only, then the alpha edge", 1, 1, 0, 0.5f,
       {BACTRENDERMODE_ZONLY, BACTRENDERMODE_ALPHAEDGE, BACTRENDERMODE_OUTLINED}, 1, 2},
      {"an environment map without a texture adds no pass", 0, 0, 128, 0.5f,
       {BACTRENDERMODE_NORMAL, BACTRENDERMODE_OUTLINED, BACTRENDERMODE_NONE}, 0, 1},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    char name[24];
    snprintf(name, sizeof name, "passes%d", n++);
    CPropBase* prop = Built(name, [&](CECPropBase* c) {
      c->zOnlyMode = r.zOnly, c->alphaEdge = r.alphaEdge, c->envMapAlpha = r.envMapAlpha, c->outlineThickness = r.outline;
    });
    // Missing parameters are accepted only for a row that expects no passes; the checks below
    // would read through the null pointer, so that row ends here.
    if (!Parms(prop)) {
      EXPECT_EQ(r.modes[0], BACTRENDERMODE_NONE) << "no parameters were made";
      continue;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Parms(prop)->renderModes[i], r.modes[i]) << "pass " << i;
    EXPECT_EQ(prop->m_nAlphaEdgeStage, r.alphaEdgeStage);
    EXPECT_EQ(prop->m_nOutlineStage, r.outlineStage);
    EXPECT_EQ(prop->m_pxEnvMapTextureResource, nullptr);
    // A builder that kept a reference of its own after handing the parameters over would leave 2
    // here.
    EXPECT_EQ(Parms(prop)->refCount, 1) << "the actor holds the only reference";
  }
}

TEST_F(Appearance, TheEnvironmentMatrixByStyle) {
  CPropBase* prop = Prop<CPropBase>("shiny");
  baInitEnvTextureMatrix();
  level->manageLights = EFLIGHTMANAGEMENT_FULL;
  level->globalLightingRig = nullptr;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) bViewInfo.invRotMatrix[i][j] = (i == j) ? 1.0f : 0.0f;
  // A pure identity would leave the reflection equal to the neutral matrix, and the comparison
  // below could not tell whether the multiplication had happened.
  bViewInfo.invRotMatrix[0][0] = 2.0f;
  const struct Row {
    EPSEEnvMapStyle style;
    int changed;
  } rows[] = {{EPSEENV_MAP_STYLE_NORMAL, 0},
              {EPSEENV_MAP_STYLE_SPECULAR, 0},  // no directional or spot light in the rig
              {EPSEENV_MAP_STYLE_REFLECTION, 1},
              {EPSEENV_MAP_STYLE_FAKE_CAMERA_MOVEMENT, 1},
              {EPSEENV_MAP_STYLE_IGNORE_CAMERA_ANGLE, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.style);
    // The matrix is global and a style that returns 1 leaves its result there, so each row starts
    // again from the neutral one.
    memcpy(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix));
    Info(prop)->envMapStyle = r.style;
    EXPECT_EQ(prop->CalculateEnvMapMatrix(), r.changed);
    if (!r.changed) {
      EXPECT_EQ(memcmp(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix)), 0) << "neutral";
    }
  }
  // The reflection is the neutral matrix turned by the view's inverse rotation.
  memcpy(bEnvTextureMatrix, bDefaultEnvTextureMatrix, sizeof(TBMatrix));
  Info(prop)->envMapStyle = EPSEENV_MAP_STYLE_REFLECTION;
  prop->CalculateEnvMapMatrix();
  TBMatrix expected;
  memcpy(expected, bDefaultEnvTextureMatrix, sizeof expected);
  // The product is written over its first operand. The comparison is byte for byte, so the
  // operands must stay in this order.
  bmGCMatMultiply44(expected, bViewInfo.invRotMatrix);
  EXPECT_EQ(memcmp(bEnvTextureMatrix, expected, sizeof expected), 0);
  prop->entityClass->Release();
  prop->entityClass = nullptr;
  EXPECT_EQ(prop->CalculateEnvMapMatrix(), 0) << "no class";
}

TEST_F(Appearance, AColourTransitionAtTwoPerSecondEndsAfterHalfASecondAndKeepsTheTintsAlpha) {
  CPropBase* prop = Prop<CPropBase>("tinted");
  prop->m_xEnvMapCol = TFColour{100, 50, 0, 33};
  // The target's alpha of 200 differs from the tint's 33, so copying the whole colour would show.
  TFColour target = {0, 100, 127, 200};
  prop->EnvMapColourFade(&target, 0.5f);
  // Progress grows by 0.1 / 0.5 = 0.2 a frame and reaches 1 on the fifth, when both the rate and
  // the progress go back to 0.
  CFSystem::deltaTSeconds = 0.1f;
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    prop->Update();
    EXPECT_EQ(prop->m_xEnvMapCol.a, 33) << "the alpha byte is never touched";
    if (frame < 5) {
      EXPECT_NE(prop->m_fEnvMapColDeltaT, 0.0f);
      EXPECT_GT(prop->m_xEnvMapCol.g, 50);
      EXPECT_LT(prop->m_xEnvMapCol.g, 100);
    }
  }
  EXPECT_EQ(prop->m_fEnvMapColDeltaT, 0.0f) << "done after 0.5 s";
  EXPECT_EQ(prop->m_fEnvMapColT, 0.0f);
  EXPECT_EQ(prop->m_xEnvMapCol.r, 0);
  EXPECT_EQ(prop->m_xEnvMapCol.g, 100);
  EXPECT_EQ(prop->m_xEnvMapCol.b, 127);
  prop->Update();
  EXPECT_EQ(prop->m_xEnvMapCol.g, 100) << "and stays";
}

TEST_F(Appearance, CameraFadesOverFrames) {
  CFSystem::deltaTSeconds = 0.05f;
  // The second row asks in frames 0 to 19, so the last request falls at 1.0 s; 0.5 s of hold and
  // 0.25 s of fading in make 1.75 s. The single request ends before the prop is faded and earns no
  // hold: 0.25 s out, 0.25 s back.
  const struct Row {
    const char* what;
    int requestFrames;   // frames (from 0) that ask for a fade-out of 0.25 s
    float fadedAt;       // seconds when FADED is first seen
    float visibleAgain;  // seconds when VISIBLE is seen again
  } rows[] = {
      {"one request fades out and straight back", 1, 0.25f, 0.5f},
      {"a request every frame holds it faded until 0.5 s after the last", 20, 0.25f, 1.0f + 0.5f + 0.25f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFadePropMesh fader;
    fader.Init(1.0f);
    float fadedAt = -1.0f, visibleAt = -1.0f;
    for (int frame = 0; frame < 100; ++frame) {
      if (frame < r.requestFrames) fader.FadeCameraAlpha(1, 0.25f);
      fader.Update();
      const float t = (frame + 1) * 0.05f;
      const EActorAlphaFadeState s = fader.m_xCameraAlphaData.xAlphaDate.eAlphaFadeState;
      if (s == EACTORALPHAFADESTATE_FADED && fadedAt < 0.0f) fadedAt = t;
      // The fader starts out visible, so VISIBLE counts only once FADED has been seen.
      if (s == EACTORALPHAFADESTATE_VISIBLE && fadedAt >= 0.0f && visibleAt < 0.0f) visibleAt = t;
    }
    // The tolerance is about half a frame, so the fade-out must end on the exact frame; the return
    // below may be one frame off.
    EXPECT_NEAR(fadedAt, r.fadedAt, 0.026f);
    EXPECT_NEAR(visibleAt, r.visibleAgain, 0.06f);
    EXPECT_FLOAT_EQ(fader.m_xCameraAlphaData.xAlphaDate.fCurrentAlpha, 1.0f);
  }
}

TEST_F(Appearance, TheCameraFadeNeverTakesAPropBelowItsFloorAndAnIgnoringCameraKeepsTheActorAlpha) {
  // The camera's alpha blends between a floor and the actor's alpha, the floor being the smaller
  // of 0.15 and that alpha. Actor 1 with camera 0.5 gives 0.15 + 0.85 * 0.5 = 0.575, while actor
  // 0.1 stays at 0.1 and is not raised to 0.15.
  const struct Row {
    float actor, camera;
    bool cameraIgnores;
    float drawn;
  } rows[] = {{0.1f, 0.0f, false, 0.1f}, {1.0f, 0.0f, false, 0.15f}, {1.0f, 0.5f, false, 0.575f},
              {0.8f, 0.0f, true, 0.8f}, {1.0f, 1.0f, false, 1.0f}};
  CCameraBaseNode camera;
  CIECCameraBase settings;
  camera.m_pxEntityInfo = &settings;
  level->m_pxCameraManager->m_pxActiveCamera = &camera;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.actor << " " << r.camera << " " << r.cameraIgnores);
    settings.ignoreCameraFade = r.cameraIgnores;
    CFadePropMesh fader;
    fader.Init(r.actor);
    fader.m_xCameraAlphaData.xAlphaDate.fCurrentAlpha = r.camera;
    EXPECT_FLOAT_EQ(fader.GetCalculatedActorAlpha(), r.drawn);
  }
  // The camera is a local, so the manager must let go of its address before the test returns.
  level->m_pxCameraManager->m_pxActiveCamera = nullptr;
}

TEST_F(Appearance, ActorFadesClampAndAChangeOfAlphaRebuildsTheRenderLists) {
  CPropBase* prop = Prop<CPropBase>("ghost");
  prop->actorResource = new ("File", 0, 0x1001) StillActor();
  prop->FadeMeshAlpha(0.5f, 1.0f);
  EXPECT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.eAlphaFadeState, EACTORALPHAFADESTATE_IDLE)
      << "a fader not yet initialised ignores requests";
  prop->m_pxFadeManager->Init(0.8f);
  prop->AlterMeshAlphaByAmount(0.5f, 0.1f);
  EXPECT_FLOAT_EQ(prop->m_pxFadeManager->m_xActorAlphaData.fAlphaChange, 0.2f) << "to 1.0, not 1.3";
  CFSystem::deltaTSeconds = 0.1f;
  prop->Update();
  EXPECT_FLOAT_EQ(prop->actorResource->fActorAlpha, 1.0f);
  EXPECT_EQ(prop->pollFlags.renderMidground, 1u);
  // Cleared so that the bit checked below can only come from this change of alpha.
  sector->dirtyNodePolls = 0;
  // A duration of zero takes full effect in the next Update, with no steps between.
  prop->FadeMeshAlpha(0.4f, 0.0f);
  prop->Update();
  EXPECT_FLOAT_EQ(prop->actorResource->fActorAlpha, 0.4f);
  EXPECT_EQ(prop->pollFlags.renderMidground, 0u) << "translucent: foreground only";
  // Node types are numbered from the top bit down, so type 0 would be bit 31.
  EXPECT_NE(sector->dirtyNodePolls & (1u << (31 - EFWORLDNODETYPE_SIMULATIONOBJECT)), 0u) << "the lists are rebuilt";
  // Above 0.999 counts as 1.
  prop->m_pxFadeManager->Init(0.9995f);
  prop->Update();
  EXPECT_EQ(prop->actorResource->fActorAlpha, 1.0f);
  EXPECT_EQ(prop->pollFlags.renderMidground, 1u);
}

}  // namespace

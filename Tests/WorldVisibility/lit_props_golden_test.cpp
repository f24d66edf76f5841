// Golden frames of a small world of props lit by a point light: three panels read from prop records,
// their actors loaded from a package built by the writers, drawn through the world's visibility and
// drawing passes with the world's lighting rig holding one point light; then the same with the light
// moved to the right. Set QF_REGEN_GOLDEN=1 to write the images afresh (then look at them before
// keeping them).
#include <string.h>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFLightingContext.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "packageWriter.h"
#include "actor_package_support.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "toolImage.h"
#include "visibility_support.h"
#include "worldScriptWriterNodes.h"

using namespace vistest;

namespace {

/// A square panel of 6 x 6 units facing -z (the camera), made of 4 x 4 quads so that the light's
/// fall-off shows from vertex to vertex.
qftools::ActorDesc Panel() {
  qftools::ActorDesc d;
  d.bounds[0] = d.bounds[2] = d.bounds[4] = -3;
  d.bounds[1] = d.bounds[3] = d.bounds[5] = 3;
  d.maxRadius = 4.3f;
  qftools::ActorNodeDesc n;
  n.name = "panel";
  n.type = BACTORNODETYPE_MESH;
  qftools::ActorMeshDesc& m = n.mesh;
  const int cells = 4;
  const float size = 6.0f, step = size / cells;
  for (int cy = 0; cy < cells; ++cy)
    for (int cx = 0; cx < cells; ++cx) {
      const uint16_t first = (uint16_t)m.vertices.size();
      for (int k = 0; k < 4; ++k) {
        qftools::ActorVertex v;
        v.pos[0] = -size / 2 + step * (float)(cx + (k >> 1));
        v.pos[1] = -size / 2 + step * (float)(cy + 1 - (k & 1));
        v.normal[0] = v.normal[1] = 0, v.normal[2] = -1;
        m.vertices.push_back(v);
      }
      AddStripQuad(m, first);
    }
  d.nodes.push_back(n);
  AddPoseSegment(d);
  return d;
}

class LitProps : public VisibilityTest {
 protected:
  void SetUp() override {
    VisibilityTest::SetUp();
    qftools::PackageFile f;
    f.name = "panel";
    f.data = qftools::BuildActor(Panel());
    f.tags = {qftools::Tag("ACTR")};
    package_ = OpenMemoryPackage({f});
    ASSERT_NE(package_, nullptr);

    context_ = new ("File", 0, 0x1001) CFLightingContext("CFLightingContext");
    world->SetLightingContext(context_);
    context_->fActivate();
    world->manageLights = EFLIGHTMANAGEMENT_FULL;
    world->maxActiveLights = 1;
    world->lightPool[0] = context_->AddLight(nullptr, 0, 1);
    main->ambientLightColour[0] = main->ambientLightColour[1] = 12, main->ambientLightColour[2] = 20;
    world->globalLightingRig = world->CreateLightingRig(1, 10);
  }
  void TearDown() override {
    world->SetLightingRig(nullptr);
    bkHeapFree(world->globalLightingRig);
    world->globalLightingRig = nullptr;
    for (CFWorldNodeProp* p : props_) p->actorResource->Unload();
    CloseMemoryPackage(package_);
    VisibilityTest::TearDown();
    world = nullptr;
  }
  /// A prop read from its record, its actor loaded from the package.
  CFWorldNodeProp* Prop(const char* name, float x, float y, float z) {
    CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), name, main, nullptr, x, y, z);
    qftools::PropRecordDesc d;
    d.lods = {{"panel", 0.0f}};
    d.isDynamicLit = 1;
    qftools::NodeRecordDesc r;
    r.placement.position[0] = x, r.placement.position[1] = y, r.placement.position[2] = z;
    qftools::WorldScript s;
    qftools::WriteNodeRecord(s, r);
    qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
    qftools::WritePropRecord(s, d);
    script_ = s.Text();
    world->fSetData(script_.data(), (unsigned int)script_.size());
    world->binaryFile = 0;
    prop->ParseNode(world);
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    EXPECT_NE(prop->actorResource, nullptr);
    if (!prop->actorResource) return prop;
    EXPECT_EQ(prop->actorResource->Load(package_), 1);
    prop->SetPollingFlags(prop->pollFlags.allFlags, 0xFFFFFFFFu);
    props_.push_back(prop);
    return prop;
  }
  void Draw(const char* name) {
    for (CFWorldNodeProp* p : props_) {
      p->Update();
      p->actorResource->actorFlags.prepOnce = 1;
    }
    bdFlip(16, 16, 24, 127, 0);
    bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
    bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    camera->SetClipPlanes(1.0f, 1000.0f);
    Look(0, 0, 0);
    world->worldFlags.usingWorldLighting = 0;
    world->TestVisibility();
    world->PrepForRender();
    world->RenderNodes();
    bdFlip(0, 0, 0, 127, 0);
    qftest::ExpectScreenshotGolden("WorldVisibility", name, dir());
  }
  _TBPackageIndex* package_ = nullptr;
  CFLightingContext* context_ = nullptr;
  std::vector<CFWorldNodeProp*> props_;
  std::string script_;
};

}  // namespace

TEST_F(LitProps, ThreePanelsUnderAPointLight) {
  CFWorldNodeProp* left = Prop("Left", -8, 0, 24);
  CFWorldNodeProp* middle = Prop("Middle", 0, 0, 24);
  CFWorldNodeProp* right = Prop("Right", 8, 0, 24);
  CFWorldNodeLight* lamp = Add(new ("File", 0, 0x1001) CFWorldNodeLight(), "Lamp", main, nullptr, -6, 2, 18);
  lamp->lightType = BLIGHTTYPE_POINT;
  lamp->attenuation = 0.05f;
  lamp->SetColour(127, 110, 76);
  lamp->lightGroups = 1;  // the world's selection finds it for the global rig
  Draw("lit_props");
  for (CFWorldNodeProp* p : {left, middle, right}) {
    EXPECT_FALSE(p->propFlags.actorChanged) << "bounds taken from the loaded actor";
    EXPECT_NE(p->visibilityResult, 0);
  }
  EXPECT_EQ(world->globalLightingRig->noofLights, 1);
  EXPECT_EQ(world->lightPool[0]->type, BLIGHTTYPE_POINT);
  // The light moves across to the right: the lit side follows it.
  lamp->transform->position[0] = 8.0f;
  Draw("lit_props_moved");
}

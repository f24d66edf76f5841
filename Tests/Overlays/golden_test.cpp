// A golden frame of an overlay set drawn flat on the screen: a texture box panel, a pie chart of two
// thirds, and a text whose middle word a colour command tints. Set QF_REGEN_GOLDEN=1 to write the
// image afresh (then look at it before keeping it).
#include <string.h>

#include "../Fonts/fontfix.h"
#include "../Textures/texfix.h"
#include "bDisplay/renderState.h"
#include "bKernel/stringTable.h"
#include "feCore/CFResource.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureBoxOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_PieChartOverlay.h"
#include "overlay_support.h"
#include "qfgolden.h"
#include "sdk/gx.h"
#include "stringTableWriter.h"

namespace overlaytest {
namespace {

// Builds one overlay set by hand, renders it between two flips and compares the screenshot with a
// stored image. The fixture makes the font, the textures and the shared vertex buffer, and Place
// gives each overlay its rectangle and priority. Overlays and textures are noted in pictures_ and
// textures_ so that TearDown can undo them in order: first the overlays let go of their resources,
// then the resource data is freed, and last the base class destroys the nodes and the heap.
class OverlayGolden : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    world->noofSharedVerts3D = 1024;
    // The buffer is created with the same count as noofSharedVerts3D, so the two numbers must
    // change together.
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 1024);
    font_ = new ("File", 0, 0x1001) CFResource(0, bkStringLwrCRC("font", 0), EFRESCLIENT_FONT);
    // The font is given just the characters of "ab cd ab"; a new character in the test's text has
    // to be added here.
    font_->fontPtr = fontfix::HeapFont(fontfix::Font16({'a', 'b', 'c', 'd', ' '}, 10));
    ASSERT_NE(font_->fontPtr, nullptr);
  }
  void TearDown() override {
    for (CFWorldNode* n : pictures_) n->UnregisterResourceClients();
    // The test body makes the table, so it is still null when a failed ASSERT in SetUp kept the
    // body from running.
    if (table_) {
      bDeleteStringTable(table_->stringTablePtr);
      table_->stringTablePtr = nullptr;
      table_->Release();
    }
    for (CFTextureResource* t : textures_) {
      bDeleteTexture(t->texturePtr);
      // The data is already freed, so the pointer is cleared before Release can let the resource
      // look at it.
      t->texturePtr = nullptr;
      t->Release();
    }
    bkHeapFree(font_->fontPtr);
    font_->fontPtr = nullptr;
    font_->Release();
    world->sharedVerts3D.Destroy();
    OverlayTest::TearDown();
  }
  CFTextureResource* Texture(const qftools::RgbaImage& image) {
    qftools::TextureDesc d;
    d.format = qftools::kTexRGBA8;
    d.frames.push_back(image);
    // The number counts from 1, so the panel's texture gets 1 and the gauge's gets 2.
    CFTextureResource* t = new ("File", 0, 0x1001) CFTextureResource(0, (unsigned int)textures_.size() + 1);
    t->texturePtr = texfix::HeapTexture(d);
    t->noofFrames = 1;
    textures_.push_back(t);
    return t;
  }
  template <class T>
  T* Place(T* o, const char* name, CFWorldNode* parent, float x, float y, float w, float h, int priority) {
    Add(o, name, parent);
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->renderPriority = (signed char)priority;
    o->transform->position[0] = x, o->transform->position[1] = y;
    o->size[0] = w, o->size[1] = h;
    o->pivot[0] = o->pivot[1] = 0.5f;
    // This takes the properties from the transform, so the position must be written before it.
    o->InitPropertiesFromTransform();
    o->dirtySize = 1;
    pictures_.push_back(o);
    return o;
  }
  CFResource* font_ = nullptr;
  CFStringTableResource* table_ = nullptr;
  std::vector<CFTextureResource*> textures_;
  std::vector<CFWorldNode*> pictures_;
};

TEST_F(OverlayGolden, APanelAGaugeAndATintedText) {
  CFWorldNodeOverlaySet* set = NewSet();
  // The panel: a frame texture whose border is light and whose inside is dark.
  qftools::RgbaImage frame = qftools::MakeImage(16, 16, 0x203050FFu);
  // The border is 4 texels wide on each side, which leaves an 8 by 8 inside.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x < 4 || y < 4 || x >= 12 || y >= 12) frame.Set(x, y, 0xC0C8E0FFu);
  CFWorldNodeTextureBoxOverlay* panel =
      Place(new ("File", 0, 0x1001) CFWorldNodeTextureBoxOverlay(), "panel", set, 0, 0, 400, 240, 10);
  // The field is set directly, so the overlay's reference is added by hand; the creation reference
  // stays with the fixture, which releases it in TearDown.
  panel->textureResource = Texture(frame);
  panel->textureResource->AddRef();
  panel->outlineThickness = 16.0f;
  // A quarter of the 16 texels is the 4-texel border, drawn 16 units thick on the panel.
  panel->outlineUV = 0.25f;
  panel->blendMode = 1;

  // The gauge: two thirds of a gradient picture.
  CFWorldNodePieChartOverlay* gauge =
      Place(new ("File", 0, 0x1001) CFWorldNodePieChartOverlay(), "gauge", set, -100, 20, 120, 120, 20);
  gauge->SetTexture(Texture(texfix::Pattern(32, 32)));
  gauge->blendMode = 1;
  CECPieChartOverlay* ec = new ("File", 0, 0x1001) CIECPieChartOverlay();
  // 240 of 360 degrees is the two thirds of the picture.
  ec->minAngle = 0.0f, ec->maxAngle = 240.0f;
  gauge->entityClass = ec;

  // The text: "ab cd ab" with "cd" in half-bright red by a colour command.
  CFWorldNodeStringOverlay* text =
      Place(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "text", set, 60, 20, 160, 40, 30);
  text->pivot[0] = 0.0f, text->pivot[1] = 0.0f;
  text->blendMode = 1;
  font_->AddRef();
  text->fontResource = font_;
  qftools::StringTableDesc desc;
  qftools::StringEntryDesc e;
  e.id = "SCORE";
  e.text = u"ab \uE000cd\uE001 ab";
  qftools::StringCommandDesc colour;
  colour.type = EBSTRINGCOMMAND_COLOUR;
  colour.params[0] = 128, colour.params[1] = 32, colour.params[2] = 32, colour.params[3] = 128;
  qftools::StringCommandDesc end;
  end.type = EBSTRINGCOMMAND_END;
  e.commands = {colour, end};
  desc.entries.push_back(e);
  std::vector<uint8_t> image = qftools::BuildStringTable(desc);
  void* block = fontfix::HeapImage(image);
  table_ = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("strings", 0));
  table_->stringTablePtr = bFixupStringTable((unsigned char*)block, (int)image.size());
  ASSERT_NE(table_->stringTablePtr, nullptr);
  text->SetString(table_, bkStringCRC("SCORE", 0), 0);
  text->textScaleX = text->textScaleY = 2.0f;

  // The set is fixed up once all three children are attached, since this is where its drawing ring
  // is built.
  Fixup(set);
  set->Update();
  bdFlip(16, 16, 24, 127, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 1, 0);
  bdSetRenderState(BDRENDERSTATE_BACKFACECULL, 0, 0);
  // Lower priorities are drawn first: the panel at 10, the gauge at 20 over it and the text at 30
  // on top.
  set->Render_Foreground(nullptr);
  bdFlip(0, 0, 0, 127, 0);
  qftest::ExpectScreenshotGolden("Overlays", "overlay_set", dir_);
}

}  // namespace
}  // namespace overlaytest

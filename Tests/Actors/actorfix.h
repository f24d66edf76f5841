// Fixtures of the actor tests: the kernel with the display open, actors built by the writer and
// loaded through an in-memory package (with their textures) or from a heap block of their own, and
// small builders of node trees, quads and frames.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "actorWriter.h"
#include "bActor/actor.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "host/plhost.h"
#include "packageWriter.h"
#include "qfgolden.h"
#include "qftest.h"
#include "sdk/gx.h"
#include "sdk/gxhost.h"
#include "textureWriter.h"

namespace actorfix {

using namespace qftools;

/// A node of kind type under parent.
inline ActorNodeDesc Node(const std::string& name, int parent, uint8_t type = 0) {
  ActorNodeDesc n;
  n.name = name;
  n.parent = parent;
  n.type = type;
  return n;
}

/// A vertex at (x, y, z) with uv and colour.
inline ActorVertex Vert(float x, float y, float z, float u = 0, float v = 0, uint32_t rgba = 0xFFFFFFFFu) {
  ActorVertex a;
  a.pos[0] = x, a.pos[1] = y, a.pos[2] = z;
  a.uv[0] = u, a.uv[1] = v;
  for (int i = 0; i < 4; ++i) a.rgba[i] = (uint8_t)(rgba >> (24 - 8 * i));
  return a;
}

/// Adds to mesh a quad (as a 4-vertex strip) from (x0, y0) to (x1, y1) at depth z in the batch list
/// part, its vertices appended; the primitive's flags as given.
inline void AddQuad(ActorMeshDesc& mesh, std::vector<ActorBatch>& part, uint32_t texture, float x0, float y0, float x1,
                    float y1, float z, uint32_t rgba = 0xFFFFFFFFu, uint8_t primFlags = 0) {
  const uint16_t first = (uint16_t)mesh.vertices.size();
  mesh.vertices.push_back(Vert(x0, y1, z, 0, 0, rgba));
  mesh.vertices.push_back(Vert(x0, y0, z, 0, 1, rgba));
  mesh.vertices.push_back(Vert(x1, y1, z, 1, 0, rgba));
  mesh.vertices.push_back(Vert(x1, y0, z, 1, 1, rgba));
  ActorPrim p;
  p.kind = 4;
  p.flags = primFlags;
  p.noofVertices = 4;
  p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
  ActorBatch b;
  b.texture1 = texture;
  b.prims.push_back(p);
  part.push_back(b);
}

/// A key at frame with the value.
inline ActorKey Key(uint16_t frame, float x, float y, float z, float w = 1) {
  ActorKey k;
  k.time = frame;
  k.v[0] = x, k.v[1] = y, k.v[2] = z, k.v[3] = w;
  return k;
}

/// The kernel with a 16 MB heap and the 640 x 512 display open, headless.
class ActorTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = qftest::StartHeadlessHost("actors");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    DeletePackages();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }

  /// Deletes the resources of every package Load made, and the packages.
  void DeletePackages() {
    for (_TBPackageIndex* p : packages_) {
      bDeletePackageResources(p->id, 0xFFFFFFFFu);
      bkClosePackage(p);
    }
    packages_.clear();
  }

  /// A texture file of w x h texels of one colour (RGBA8), named name.
  static PackageFile Texture(const std::string& name, uint32_t rrggbbaa, int w = 8, int h = 8, int frames = 1) {
    TextureDesc t;
    for (int f = 0; f < frames; ++f) t.frames.push_back(MakeImage(w, h, rrggbbaa));
    if (frames > 1) t.frameDelays.assign((size_t)frames, 100);
    PackageFile f;
    f.name = name;
    f.data = BuildTexture(t);
    f.tags = {Tag("TEXR")};
    return f;
  }

  /// The actor built from desc, loaded with the textures through an in-memory package (deleted at
  /// the end); NULL when refused. The log of the load goes to *log when given.
  _TBActor* Load(const ActorDesc& desc, const std::vector<PackageFile>& textures = {}, std::string* log = nullptr) {
    std::vector<PackageFile> files = textures;
    PackageFile a;
    a.name = "act";
    a.data = BuildActor(desc);
    a.tags = {Tag("ACTR")};
    files.push_back(a);
    const std::string name = "pkg" + std::to_string(packages_.size());
    std::vector<uint8_t> image = BuildPackage(name, files);
    unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    _TBPackageIndex* p = bFixupPackage((name + ".gcp").c_str(), 1, block, (int)image.size());
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    packages_.push_back(p);
    testing::internal::CaptureStderr();
    bLoadPackageResources(p, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    if (log) *log = out;
    _TBActor* actor =
        (_TBActor*)bkFindResourceByCRC(EBRESTYPE_ACTOR, bkStringCRC("act", 0), p->id, BRESOURCE_ANYGROUP, 1);
    if (!actor) ADD_FAILURE() << "the actor was not loaded: " << out;
    return actor;
  }

  /// The image in an engine heap block of its own (32-byte aligned) and fixed up; NULL when refused,
  /// the block then freed. The log goes to *log.
  static _TBActor* LoadAlone(const std::vector<uint8_t>& image, std::string* log = nullptr) {
    void* block = bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
    memcpy(block, image.data(), image.size());
    testing::internal::CaptureStderr();
    _TBActor* actor = bFixupActorImage(block, (int)image.size(), bkPackageID(0), "test");
    const std::string out = testing::internal::GetCapturedStderr();
    if (log) *log = out;
    if (!actor) bkHeapFree(block);
    return actor;
  }

  static uint32_t Pixel(int x, int y) {
    u32 c;
    GXPeekARGB((u16)x, (u16)y, &c);
    return c;
  }

  /// The frame buffer's w x h pixels from (x, y) as RGB.
  static qftest::Image Grab(int x0, int y0, int w, int h) {
    qftest::Image im;
    im.width = w;
    im.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = Pixel(x0 + x, y0 + y);
        im.rgb.push_back((uint8_t)(c >> 16));
        im.rgb.push_back((uint8_t)(c >> 8));
        im.rgb.push_back((uint8_t)c);
      }
    return im;
  }

  std::string dir_;
  std::vector<_TBPackageIndex*> packages_;
};

}  // namespace actorfix

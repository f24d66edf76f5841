// Video components: a picture written by the THP writer decodes back to its source within the JPEG
// tolerance, the stored form is the JPEG without its stuffing, and malformed components are refused
// without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <memory>

#include "movie_support.h"
#include "sdk/thp.h"

namespace {

using movietest::Untile;

// The JPEG tolerance at quality 90 with 4:2:0 sampling, in 8-bit RGB channel steps: on average
// within 3 (within 6 for a picture of one 16 x 16 block, where edges and noise weigh most), and no
// channel of any pixel off by more than 40.
const int kQuality = 90;
const int kMaxTolerance = 40;

struct Planes {
  explicit Planes(int w, int h) : w(w), h(h), y((size_t)w * h), u((size_t)w * h / 4), v((size_t)w * h / 4) {}
  int w, h;
  std::vector<uint8_t> y, u, v;
};

// The component in a heap block of exactly its size, so that any read past its end is caught.
s32 Decode(const std::vector<uint8_t>& component, Planes* p, u32 xSize, u32 ySize) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[component.size() + (component.empty() ? 1 : 0)]);
  if (!component.empty()) memcpy(exact.get(), component.data(), component.size());
  static uint8_t work[THP_WORK_SIZE];
  return THPVideoDecode(exact.get(), p->y.data(), p->u.data(), p->v.data(), work, (u32)component.size(), xSize,
                        ySize);
}

std::vector<uint8_t> Component(int w, int h, int seed) {
  std::vector<uint8_t> c;
  std::string error;
  EXPECT_TRUE(qftools::EncodeThpVideo(movietest::TestPicture(w, h, seed), kQuality, &c, &error)) << error;
  return c;
}

class ThpVideo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(THPInit()); }
};

TEST_F(ThpVideo, DecodesToTheSourceWithinJpegTolerance) {
  const struct {
    int w, h;
    double meanTolerance;
  } sizes[] = {{16, 16, 6.0}, {64, 48, 3.0}, {320, 240, 3.0}};
  for (const auto& s : sizes) {
    const int w = s.w, h = s.h;
    const qftools::ThpImage src = movietest::TestPicture(w, h, 3);
    std::vector<uint8_t> component;
    std::string error;
    ASSERT_TRUE(qftools::EncodeThpVideo(src, kQuality, &component, &error)) << error;
    Planes p(w, h);
    ASSERT_EQ(THP_OK, Decode(component, &p, w, h)) << w << "x" << h;
    const movietest::PictureError e = movietest::Compare(Untile(p.y.data(), w, h), Untile(p.u.data(), w / 2, h / 2),
                                                         Untile(p.v.data(), w / 2, h / 2), src);
    EXPECT_LE(e.meanAbs, s.meanTolerance) << w << "x" << h;
    EXPECT_LE(e.maxAbs, kMaxTolerance) << w << "x" << h;
  }
}

TEST_F(ThpVideo, PlanesAreI8Tiles) {
  // A picture whose luma rises by one every pixel to the right and 16 every row: in tiles, the
  // first tile's second row starts with the picture's second row.
  const int w = 32, h = 16;
  qftools::ThpImage img;
  img.width = w;
  img.height = h;
  img.rgb.resize((size_t)w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) img.rgb[((size_t)y * w + x) * 3 + k] = (uint8_t)(40 + x * 4 + y * 8);
  std::vector<uint8_t> component;
  std::string error;
  ASSERT_TRUE(qftools::EncodeThpVideo(img, 100, &component, &error)) << error;
  Planes p(w, h);
  ASSERT_EQ(THP_OK, Decode(component, &p, w, h));
  // Tile 0 holds rows 0-3 of columns 0-7; tile 1 the next eight columns.
  EXPECT_NEAR(p.y[0], 40, 3);
  EXPECT_NEAR(p.y[8], 48, 3);       // row 1, column 0
  EXPECT_NEAR(p.y[32], 72, 3);      // tile 1: row 0, column 8
  EXPECT_NEAR(p.y[4 * 32], 72, 3);  // tile 4 (second row of tiles): row 4, column 0
}

TEST_F(ThpVideo, StoredFormIsTheJpegWithoutStuffing) {
  std::vector<uint8_t> jpeg, thp;
  std::string error;
  ASSERT_TRUE(qftools::EncodeJpeg420(movietest::TestPicture(64, 64, 7), kQuality, &jpeg, &error)) << error;
  ASSERT_TRUE(qftools::JpegToThpVideo(jpeg, &thp, &error)) << error;
  // Find the scan of the stored form and stuff it again: the JPEG comes back byte for byte.
  size_t pos = 2;
  while (!(thp[pos] == 0xFF && thp[pos + 1] == 0xDA)) pos += 2 + ((size_t)thp[pos + 2] << 8 | thp[pos + 3]);
  pos += 2 + ((size_t)thp[pos + 2] << 8 | thp[pos + 3]);
  std::vector<uint8_t> restuffed(thp.begin(), thp.begin() + (ptrdiff_t)pos);
  size_t bareFF = 0;
  for (size_t i = pos; i + 2 < thp.size(); ++i) {
    restuffed.push_back(thp[i]);
    if (thp[i] == 0xFF) {
      restuffed.push_back(0x00);
      ++bareFF;
    }
  }
  restuffed.push_back(0xFF);
  restuffed.push_back(0xD9);
  EXPECT_GT(bareFF, 0u) << "the picture should put FF bytes in its scan";
  EXPECT_EQ(jpeg, restuffed);
  EXPECT_EQ(0xFF, thp[thp.size() - 2]);
  EXPECT_EQ(0xD9, thp[thp.size() - 1]);
}

TEST_F(ThpVideo, ZeroPaddingAfterEoiIsAccepted) {
  std::vector<uint8_t> c = Component(32, 32, 1);
  c.resize(c.size() + 3, 0);
  Planes p(32, 32);
  EXPECT_EQ(THP_OK, Decode(c, &p, 32, 32));
}

// Offset of the first byte of the segment with this marker.
size_t FindMarker(const std::vector<uint8_t>& c, uint8_t marker) {
  size_t pos = 2;
  while (pos + 4 <= c.size() && c[pos + 1] != marker) pos += 2 + ((size_t)c[pos + 2] << 8 | c[pos + 3]);
  return pos;
}

TEST_F(ThpVideo, MalformedComponentsAreRefused) {
  const std::vector<uint8_t> good = Component(32, 32, 2);
  const size_t sof = FindMarker(good, 0xC0), sos = FindMarker(good, 0xDA);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    u32 x, y;
    s32 expect;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, std::vector<uint8_t> d, s32 expect, u32 x = 32, u32 y = 32) {
    cases.push_back({name, std::move(d), x, y, expect});
  };
  add("empty", {}, THP_ERR_FORMAT);
  add("one byte", {0xFF}, THP_ERR_FORMAT);
  add("cut inside the tables", std::vector<uint8_t>(good.begin(), good.begin() + 40), THP_ERR_FORMAT);
  add("cut inside the scan", std::vector<uint8_t>(good.begin(), good.end() - 60), THP_ERR_DATA);
  add("cut before EOI", std::vector<uint8_t>(good.begin(), good.end() - 2), THP_ERR_DATA);
  {
    std::vector<uint8_t> d(good.begin(), good.end() - 60);
    d.push_back(0xFF);
    d.push_back(0xD9);
    add("scan too short for the picture", d, THP_ERR_DATA);
  }
  {
    std::vector<uint8_t> d(good.begin(), good.end() - 2);
    for (int i = 0; i < 40; ++i) d.push_back(0x5A);
    d.push_back(0xFF);
    d.push_back(0xD9);
    add("scan longer than the picture", d, THP_ERR_DATA);
  }
  {
    std::vector<uint8_t> d = good;
    d[0] = 0x00;
    add("no SOI", d, THP_ERR_FORMAT);
  }
  {
    std::vector<uint8_t> d = good;
    d[4] = 0xFF;
    d[5] = 0xF0;
    add("segment longer than the component", d, THP_ERR_FORMAT);
  }
  {
    std::vector<uint8_t> d = good;
    d[sof + 1] = 0xC2;
    add("progressive picture", d, THP_ERR_FORMAT);
  }
  {
    std::vector<uint8_t> d = good;
    d[sof + 4 + 7] = 0x11;
    add("4:4:4 sampling", d, THP_ERR_FORMAT);
  }
  {
    std::vector<uint8_t> d = good;
    const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x02};
    d.insert(d.begin() + (ptrdiff_t)sos, dri, dri + sizeof dri);
    add("restart interval", d, THP_ERR_FORMAT);
  }
  {
    std::vector<uint8_t> d(good.begin(), good.begin() + (ptrdiff_t)sos);
    d.push_back(0xFF);
    d.push_back(0xD9);
    add("no scan", d, THP_ERR_FORMAT);
  }
  add("movie wider than the picture", good, THP_ERR_SIZE, 48, 32);
  add("movie shorter than the picture", good, THP_ERR_SIZE, 32, 16);
  add("width not a multiple of 16", good, THP_ERR_BAD_ARGUMENT, 24, 32);
  add("zero height", good, THP_ERR_BAD_ARGUMENT, 32, 0);
  add("huge size", good, THP_ERR_BAD_ARGUMENT, 65536, 32);

  for (const Case& c : cases) {
    Planes p(std::max<u32>(c.x, 16), std::max<u32>(c.y, 16));
    EXPECT_EQ(c.expect, Decode(c.data, &p, c.x, c.y)) << c.name;
  }
}

TEST_F(ThpVideo, MissingPlanesAreRefused) {
  const std::vector<uint8_t> good = Component(16, 16, 0);
  std::vector<uint8_t> plane(256);
  EXPECT_EQ(THP_ERR_BAD_ARGUMENT,
            THPVideoDecode(good.data(), nullptr, plane.data(), plane.data(), nullptr, (u32)good.size(), 16, 16));
  EXPECT_EQ(THP_ERR_FORMAT,
            THPVideoDecode(nullptr, plane.data(), plane.data(), plane.data(), nullptr, 100, 16, 16));
}

}  // namespace

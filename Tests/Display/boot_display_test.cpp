// The real executable opens the display: its last headless frame, written as the screenshot, is the
// flip's clear colour over the whole 640 x 512 frame. The run's disc is an empty folder, so that the
// boot screens find no pictures to draw over it (each is skipped for want of its package).
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "qftest.h"

namespace {

TEST(DisplayBoot, TheScreenshotIsTheClearColourAt640x512) {
  const std::string dir = qftest::MakeTempDir("dispboot");
  ASSERT_EQ(mkdir((dir + "/disc").c_str(), 0755), 0);
  const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " + dir +
                          "/disc --frames 6 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  png_image img = {};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir + "/screenshot.png").c_str()));
  img.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 512u);
  size_t differ = 0;
  for (size_t i = 3; i < rgb.size(); ++i)
    if (rgb[i] != rgb[i % 3]) ++differ;
  EXPECT_EQ(differ, 0u) << "the frame is one colour";
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_NE(log.find("bStartDisplay: Set (640x512) 24 bpp 24 Z\n"), std::string::npos) << log;
}

TEST(DisplayBoot, TheEngineVariablesChooseTheVideoMode) {
  struct {
    const char* words;
    const char* log;
  } cases[] = {
      {"palmode=0", "bChooseDisplay: Unsupported Y-res (512), defaulting to max: 480\n"},
      {"palmode=0 yres=480 dispflags=64", "Anti alias mode used .... no alpha in EFB: RGB565\n"},
      {"xres=512 yres=448", "bStartDisplay: Set (512x448) 24 bpp 24 Z\n"},
  };
  for (auto c : cases) {
    const std::string dir = qftest::MakeTempDir("dispmode");
    const std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + dir + " --frames 2 " + c.words +
                            " 2>" + dir + "/stderr.txt";
    ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
    const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
    EXPECT_NE(log.find(c.log), std::string::npos) << c.words << "\n" << log;
  }
}

}  // namespace

// Boots the real executable headless and checks what it leaves in its output folder.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "qftest.h"

namespace {

// What one run leaves behind. The folder is kept so that a test can open further output, such as
// the screenshot.
struct BootRun {
  int status;
  std::string dir;
  std::string log;
  std::string err;
};

// The arguments are pasted into a shell command unquoted, so spaces split them into words.
// Standard error is redirected into the output folder, which therefore has to exist before the
// run.
BootRun Boot(const std::string& args) {
  BootRun r;
  r.dir = qftest::MakeTempDir("boot");
  std::string cmd = std::string(QF_GAME_EXE) + " --headless --out " + r.dir + " " + args + " 2>" + r.dir +
                    "/stderr.txt";
  r.status = qftest::Run(cmd);
  r.log = qftest::ReadFile(r.dir + "/debugLog.txt");
  r.err = qftest::ReadFile(r.dir + "/stderr.txt");
  return r;
}

// Reads the header alone, so a true result says nothing about the pixel data. On failure w and h
// are left untouched.
bool PngSize(const std::string& path, int* w, int* h) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this has to come before the reads. The file and
  // both structures are set earlier and unchanged since, so they can still be released after the
  // jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  *w = (int)png_get_image_width(png, info);
  *h = (int)png_get_image_height(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

TEST(Boot, RunsItsFramesAndShutsDownInOrder) {
  BootRun r = Boot("--frames 10");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string rule(41, '-');
  // A reverse search limited to position 0 matches only at the very start of the log.
  EXPECT_EQ(r.log.rfind("\n" + rule + "\n", 0), 0u) << r.log;
  const char* order[] = {"Corvid 125.0.201",
                         "Current time is",
                         "ARAM Initialised for",
                         "Available Memory",
                         "Allocating from",
                         "Digital AV Cable connected. Progressive display mode isn't available\n",
                         "bStartDisplay: Setting (640x512)",
                         "bStartDisplay: Set (640x512)",
                         "Resource list is clean\n"};
  size_t at = 0;
  for (const char* t : order) {
    // Each search starts at the previous hit, so a line that appears too early is reported as
    // missing.
    size_t p = r.log.find(t, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << t << "\n" << r.log;
    at = p;
  }
  EXPECT_EQ(r.log.find("RESOURCE LEAKS"), std::string::npos);
  EXPECT_NE(r.err.find("End of program"), std::string::npos);
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(r.dir + "/screenshot.png", &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 512);
}

TEST(Boot, TimeoutVariableEndsTheRun) {
  // No frame count is given, so the run has to end by the timeout.
  BootRun r = Boot("timeout=1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.log.find("Resource list is clean"), std::string::npos);
}

TEST(Boot, CommandLineWordsAreLogged) {
  BootRun r = Boot("--frames 2 fps=50 world=levels/w1");
  ASSERT_EQ(r.status, 0) << r.err;
  // The words are numbered from 0 without the --frames option and its value.
  EXPECT_NE(r.log.find("0: fps=50\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("1: world=levels/w1\n"), std::string::npos);
  EXPECT_NE(r.log.find("world 'w1' path 'levels\\'"), std::string::npos);
}

}  // namespace

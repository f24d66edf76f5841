// End to end: the executable boots headless on the sample disc with its stream package loaded at
// start-up, every stream record accepted; the run's mixed audio goes to the capture the host option
// names, and holds the disc's music once the front end plays it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <math.h>

#include <algorithm>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "qftest.h"

namespace {

TEST(StreamBoot, TheSampleDiscsStreamPackageLoadsAtStartUp) {
  const std::string dir = qftest::MakeTempDir("streamboot");
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames 60 'streampak=PACKAGES_GCN\\streams' 2>" + dir +
                          "/stderr.txt";
  EXPECT_EQ(qftest::Run(cmd), 0);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_NE(log.find("streampak=PACKAGES_GCN\\streams"), std::string::npos) << log;
  EXPECT_EQ(log.find("LoadStreamPackage: cannot open"), std::string::npos) << log;
  EXPECT_EQ(log.find("Audio stream"), std::string::npos) << "no record refused:\n" << log;
}

}  // namespace

namespace {

/// The 16-bit little-endian stereo samples of a WAV file written by the capture, with its rate.
struct Wav {
  unsigned rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

unsigned Le(const std::string& b, size_t at, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | (unsigned char)b[at + (size_t)i];
  return v;
}

Wav ReadWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") || bytes.compare(36, 4, "data"))
    return w;
  w.channels = Le(bytes, 22, 2);
  w.rate = Le(bytes, 24, 4);
  w.bits = Le(bytes, 34, 2);
  const size_t n = std::min<size_t>(Le(bytes, 40, 4), bytes.size() - 44) / 2;
  for (size_t i = 0; i < n; ++i) w.samples.push_back((int16_t)Le(bytes, 44 + i * 2, 2));
  return w;
}

TEST(StreamBoot, TheRunsMixedAudioGoesToTheCaptureThatTheHostOptionNames) {
  const std::string dir = qftest::MakeTempDir("streambootwav");
  {
    // A past the health screen's ignored input, so the logo movies and their sound come in the run.
    std::ofstream f(dir + "/input.txt");
    f << "150-160 A\n";
  }
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames 950 --input " + dir + "/input.txt --wav run.wav >" + dir +
                          "/stdout.txt 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  EXPECT_NE(qftest::ReadFile(dir + "/stdout.txt").find("audio: " + dir + "/run.wav"), std::string::npos);
  const Wav w = ReadWav(qftest::ReadFile(dir + "/run.wav"));
  EXPECT_EQ(w.channels, 2u);
  EXPECT_EQ(w.bits, 16u);
  ASSERT_EQ(w.rate, 32000u);
  // 950 frames at 50 a second are 19 s of output at the least (the clock also runs on while a load
  // holds a frame back).
  EXPECT_GE((double)w.samples.size() / 2 / w.rate, 18.9);
  double energy = 0;
  for (int16_t s : w.samples) energy += (double)s * s;
  EXPECT_GT(energy / (double)w.samples.size(), 1e4) << "the capture holds the movies' sound";
}

/// The power of one frequency in the left channel over [from, to) seconds (Goertzel), per sample.
double Power(const Wav& w, double from, double to, double hz) {
  const size_t a = (size_t)(from * w.rate), b = std::min((size_t)(to * w.rate), w.samples.size() / 2);
  if (b <= a) return 0;
  const double c = 2 * cos(2 * 3.14159265358979 * hz / w.rate);
  double s1 = 0, s2 = 0;
  for (size_t i = a; i < b; ++i) {
    const double s = w.samples[i * 2] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / ((double)(b - a) * (double)(b - a));
}

TEST(StreamBoot, TheFrontEndPlaysItsMusicGroupsTrackIntoTheCapture) {
  const std::string dir = qftest::MakeTempDir("streambootmusic");
  {
    std::ofstream f(dir + "/input.txt");
    f << "150-160 A\n";
  }
  // Past the logo movies and the memory-card pages (about 25 s) into the front end, whose music starts
  // with a fade of 1 s.
  const std::string cmd = "timeout 3000 " + std::string(QF_GAME_EXE) + " --headless --out " + dir + " --disc " +
                          QF_BINARY_DIR + "/disc --frames 1500 --input " + dir + "/input.txt --wav run.wav >" + dir +
                          "/stdout.txt 2>" + dir + "/stderr.txt";
  ASSERT_EQ(qftest::Run(cmd), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_NE(log.find("CGlobalData: pushing FullFrontEnd"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot open m_music"), std::string::npos) << "the music package is on the disc:\n" << log;
  EXPECT_EQ(log.find("cannot open m_fnd"), std::string::npos) << "the front end's music group is on the disc:\n" << log;
  EXPECT_EQ(log.find("is not in use"), std::string::npos) << "the music's stream buffer is freed once:\n" << log;
  const Wav w = ReadWav(qftest::ReadFile(dir + "/run.wav"));
  ASSERT_EQ(w.rate, 32000u);
  ASSERT_GE((double)w.samples.size() / 2 / w.rate, 29.5);
  // The front end's track "mu_frontend.wav" runs up and down an A minor chord, a quarter of its notes
  // on A (440 Hz); nothing plays at 1 kHz but the water loops' soft noise.
  const double a4 = Power(w, 26.5, 29.5, 440.0), other = Power(w, 26.5, 29.5, 1000.0);
  EXPECT_GT(a4, 1e3) << "the music sounds";
  EXPECT_GT(a4, 10 * other) << "and it is the front end's track";
}

TEST(StreamBoot, ACaptureNameOutsideTheOutputFolderIsABadHostOption) {
  const std::string dir = qftest::MakeTempDir("streambootwavbad");
  const std::string cmd = "timeout 60 " + std::string(QF_GAME_EXE) + " --headless --out " + dir +
                          " --wav ../escape.wav 2>" + dir + "/stderr.txt";
  EXPECT_EQ(WEXITSTATUS(qftest::Run(cmd)), 2);
  EXPECT_NE(qftest::ReadFile(dir + "/stderr.txt").find("--wav ../escape.wav: the name leaves the output folder"),
            std::string::npos);
}

}  // namespace

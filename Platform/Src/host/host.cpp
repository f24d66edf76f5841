// Host options, host files, the output folder, screenshots and the end of the process.
#include "host/plhost.h"
#include "host/plaudio.h"
#include "host/plpad.h"
#include "sdk/dvd.h"
#include "sdk/vi.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct HostState {
  int headless = -1;  // -1: decide from the environment
  std::string outDir = "out";
  std::string discDir;
  std::string inputScript;
  std::string cardDir[2];
  std::string wavName;  // the run's mixed audio goes to this file of the output folder when set
  std::atomic<u32> framesShown{0};
  u32 frameBudget = 0;
  std::vector<u32> shotFrames;  // frames written as frame_NNNNN.png when they are shown
  // The disc drive's state from a frame on: once that frame has been shown, the drive is put in it.
  struct DriveChange {
    u32 frame;
    s32 state;
  };
  std::vector<DriveChange> driveChanges;
  // The frame presented: the YUV handed over (empty for black), turned into RGB rows in `frame`
  // only when a screenshot asks for it.
  std::mutex frameLock;
  std::vector<u8> frameYuv;
  size_t frameStride = 0;
  bool frameConverted = true;
  std::vector<u8> frame;
  int frameW = 0, frameH = 0;
  // The last frame counted as shown within the run's frames (a blanked display presents black after
  // it, and the shutdown shows frames of its own), and its number.
  // While the frame presented is that frame (lastShownIsFrame) it is not copied again: it moves here
  // only when a later present that does not stand for it takes its place.
  std::vector<u8> lastShownYuv;  // as handed over (empty for black), converted only when written
  size_t lastShownStride = 0;
  int lastShownW = 0, lastShownH = 0;
  bool lastShownValid = false;
  bool lastShownIsFrame = false;
  u32 lastPresentedNumber = 0;  // the frame number at the last present
  bool outDirMade = false;
  // What the command line said, for the checks before the engine starts.
  bool outGiven = false, discGiven = false;
  bool help = false;
  std::string badOption;  // the first bad host option: its line of the message
  // What the run left, for the line printed when it ends.
  std::string debugLogPath;
  std::atomic<int> failed{0};
};

const char* const kUsage =
    "usage: quillfin [host options] [engine words]\n"
    "host options:\n"
    "  --window          show a window (the default where a display is available)\n"
    "  --headless        run without a window, on a virtual clock\n"
    "  --frames N        end the run after N frames have been shown (0: never)\n"
    "  --out DIR         output folder for the debug log, host files and screenshots (default out)\n"
    "  --disc DIR        the folder that stands for the game disc (default: disc beside the program)\n"
    "  --input FILE      a pad input script\n"
    "  --card-a DIR      the folder that stands for the memory card in slot A (default OUT/card-a)\n"
    "  --card-b DIR      the folder that stands for the memory card in slot B (default OUT/card-b)\n"
    "  --wav NAME        write the run's mixed audio to the WAV file NAME in the output folder\n"
    "  --shots N,N,...   write the frames shown as those numbers as frame_NNNNN.png in the output folder\n"
    "  --calendar YYYY-MM-DDTHH:MM:SS  start the calendar at that local time in place of the host's\n"
    "  --drive N=STATE,...  put the disc drive into STATE once frame N has been shown: cover-open,\n"
    "                    no-disc, wrong-disc, retry, fatal (disc errors 1 to 5) or ok\n"
    "  --help            print this and end\n"
    "Every other word is an engine variable, name=value or name: see the table of engine variables in\n"
    "README.md, section \"The command line\".\n";

// The close requests of the host: Ctrl-C or SIGTERM once ends the run through the engine's shutdown,
// a second time at once.
volatile sig_atomic_t gSignalled = 0;

void OnSignal(int sig) {
  if (gSignalled) {
    static const char kNow[] = "\nhost: stopped at once\n";
    ssize_t n = write(2, kNow, sizeof kNow - 1);
    (void)n;
    _exit(128 + sig);
  }
  gSignalled = sig;
  static const char kMsg[] = "\nhost: stopping (Ctrl-C again stops at once)\n";
  ssize_t n = write(2, kMsg, sizeof kMsg - 1);
  (void)n;
}

HostState& H() {
  static HostState* s = new HostState();
  return *s;
}

bool MakeDirs(const std::string& dir) {
  std::string part;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) part += dir[i];
  }
  return true;
}

// A host file name is kept inside the output folder: separators of either kind, no "..", no drive.
bool HostPath(const char* name, std::string* out) {
  std::string n(name ? name : "");
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.size() >= 2 && n[1] == ':') n = n.substr(2);
  while (!n.empty() && n[0] == '/') n.erase(0, 1);
  if (n.empty()) return false;
  size_t start = 0;
  while (start <= n.size()) {
    size_t end = n.find('/', start);
    if (end == std::string::npos) end = n.size();
    if (n.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  *out = H().outDir + "/" + n;
  return true;
}

}  // namespace

extern "C" {

int PLHostParseCommandLine(int* argc, char** argv) {
  HostState& h = H();
  h.badOption.clear();
  h.help = false;
  int out = 1;
  auto bad = [&](const std::string& line) {
    if (h.badOption.empty()) h.badOption = line;
  };
  for (int i = 1; i < *argc; ++i) {
    const char* a = argv[i];
    // A value is the next word, unless that word is itself a host option.
    auto value = [&](std::string* dst) {
      if (i + 1 >= *argc || !strncmp(argv[i + 1], "--", 2)) {
        bad(std::string(a) + ": needs a value");
        return false;
      }
      *dst = argv[++i];
      if (dst->empty()) {
        bad(std::string(a) + ": the value is empty");
        return false;
      }
      return true;
    };
    std::string v;
    if (!strcmp(a, "--window")) {
      h.headless = 0;
    } else if (!strcmp(a, "--headless")) {
      h.headless = 1;
    } else if (!strcmp(a, "--help")) {
      h.help = true;
    } else if (!strcmp(a, "--frames")) {
      if (value(&v)) {
        // A whole number, 0 or more, that fits the frame counter.
        bool digits = v.size() <= 10;
        for (char c : v) digits = digits && c >= '0' && c <= '9';
        unsigned long long n = digits ? strtoull(v.c_str(), nullptr, 10) : 0;
        if (!digits || n > 0xFFFFFFFFull)
          bad("--frames " + v + ": not a whole number from 0 to 4294967295");
        else
          h.frameBudget = (u32)n;
      }
    } else if (!strcmp(a, "--shots")) {
      if (value(&v)) {
        // Whole numbers from 1 up, parted by commas.
        std::vector<u32> frames;
        bool ok = !v.empty();
        size_t at = 0;
        while (ok && at <= v.size()) {
          const size_t comma = v.find(',', at);
          const std::string n = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
          bool digits = !n.empty() && n.size() <= 10;
          for (char c : n) digits = digits && c >= '0' && c <= '9';
          const unsigned long long f = digits ? strtoull(n.c_str(), nullptr, 10) : 0;
          ok = digits && f >= 1 && f <= 0xFFFFFFFFull;
          if (ok) frames.push_back((u32)f);
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
        if (!ok)
          bad("--shots " + v + ": not a list of frame numbers from 1 to 4294967295 parted by commas");
        else
          h.shotFrames = frames;
      }
    } else if (!strcmp(a, "--calendar")) {
      if (value(&v)) {
        // Two runs of one script then stamp their saves alike, whenever each was started.
        int year, month, day, hour, minute, second, end = 0;
        const bool ok = v.size() == 19 &&
                        sscanf(v.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                               &end) == 6 &&
                        end == 19 && year >= 2000 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                        day <= 31 && hour <= 23 && minute <= 59 && second <= 59 && hour >= 0 && minute >= 0 &&
                        second >= 0;
        if (!ok)
          bad("--calendar " + v + ": not a local time YYYY-MM-DDTHH:MM:SS from 2000 to 2099");
        else
          PLHostSetCalendar(year, month, day, hour, minute, second);
      }
    } else if (!strcmp(a, "--drive")) {
      if (value(&v)) {
        // FRAME=STATE items parted by commas, the frames from 1 up.
        static const struct {
          const char* name;
          s32 state;
        } kStates[] = {{"cover-open", DVD_STATE_COVER_OPEN}, {"no-disc", DVD_STATE_NO_DISK},
                       {"wrong-disc", DVD_STATE_WRONG_DISK}, {"retry", DVD_STATE_RETRY},
                       {"fatal", DVD_STATE_FATAL_ERROR},     {"ok", DVD_STATE_END}};
        std::vector<HostState::DriveChange> changes;
        bool ok = true;
        size_t at = 0;
        while (ok) {
          const size_t comma = v.find(',', at);
          const std::string item = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
          const size_t eq = item.find('=');
          const std::string n = item.substr(0, eq);
          bool digits = eq != std::string::npos && !n.empty() && n.size() <= 10;
          for (char c : n) digits = digits && c >= '0' && c <= '9';
          const unsigned long long f = digits ? strtoull(n.c_str(), nullptr, 10) : 0;
          ok = digits && f >= 1 && f <= 0xFFFFFFFFull;
          bool known = false;
          for (const auto& k : kStates)
            if (ok && item.compare(eq + 1, std::string::npos, k.name) == 0) {
              changes.push_back({(u32)f, k.state});
              known = true;
            }
          ok = ok && known;
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
        if (!ok)
          bad("--drive " + v +
              ": not a list of FRAME=STATE parted by commas (frames from 1 to 4294967295; states cover-open, "
              "no-disc, wrong-disc, retry, fatal, ok)");
        else
          h.driveChanges = changes;
      }
    } else if (!strcmp(a, "--out")) {
      if (value(&h.outDir)) {
        h.outDirMade = false;
        h.outGiven = true;
      }
    } else if (!strcmp(a, "--disc")) {
      if (value(&h.discDir)) h.discGiven = true;
    } else if (!strcmp(a, "--input")) {
      value(&h.inputScript);
    } else if (!strcmp(a, "--card-a")) {
      value(&h.cardDir[0]);
    } else if (!strcmp(a, "--card-b")) {
      value(&h.cardDir[1]);
    } else if (!strcmp(a, "--wav")) {
      std::string path;
      if (value(&h.wavName) && !HostPath(h.wavName.c_str(), &path)) {
        bad("--wav " + h.wavName + ": the name leaves the output folder");
        h.wavName.clear();
      }
    } else if (!strncmp(a, "--", 2)) {
      bad(std::string(a) + ": not a host option (engine words have no leading --)");
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  argv[out] = nullptr;
  PLClockSetVirtual(PLHostIsHeadless());
  if (!h.wavName.empty()) PLAudioStartCapture();
  return h.badOption.empty() ? 1 : 0;
}

const char* PLHostUsage(void) { return kUsage; }

namespace {

// A folder that the run can list and read.
bool CheckFolderReadable(const std::string& dir, std::string* why) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    *why = strerror(errno);
    return false;
  }
  closedir(d);
  return true;
}

// A folder that the run can create (with its parents) and write into.
bool CheckFolderWritable(const std::string& dir, std::string* why) {
  if (!MakeDirs(dir)) {
    *why = strerror(errno);
    return false;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    *why = strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = "not a folder";
    return false;
  }
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    *why = strerror(errno);
    return false;
  }
  return true;
}

[[noreturn]] void UsageExit(const std::string& line) {
  fprintf(stderr, "quillfin: %s\n%s", line.c_str(), kUsage);
  exit(2);
}

// The checks of what the host options name, before the engine starts: a problem with a value given on
// the command line is a bad option (status 2); one with a default is a run that cannot do its job.
void CheckHostFiles() {
  HostState& h = H();
  std::string why;
  if (!CheckFolderWritable(h.outDir, &why)) {
    if (h.outGiven) UsageExit("--out " + h.outDir + ": cannot be written (" + why + ")");
    fprintf(stderr, "host: the output folder %s cannot be written (%s)\n", h.outDir.c_str(), why.c_str());
    exit(1);
  }
  h.outDirMade = true;
  const std::string disc = PLHostDiscDir();
  if (!CheckFolderReadable(disc, &why)) {
    if (h.discGiven) UsageExit("--disc " + disc + ": cannot be read (" + why + ")");
    fprintf(stderr, "host: the disc folder %s cannot be read (%s); build the sample disc or give --disc DIR\n",
            disc.c_str(), why.c_str());
    exit(1);
  }
  for (int slot = 0; slot < 2; ++slot) {
    const std::string& dir = h.cardDir[slot];
    struct stat st;
    if (!dir.empty() && stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      UsageExit(std::string(slot ? "--card-b " : "--card-a ") + dir + ": not a folder");
  }
  if (!h.inputScript.empty()) {
    FILE* f = fopen(h.inputScript.c_str(), "rb");
    if (!f) UsageExit("--input " + h.inputScript + ": cannot be read (" + strerror(errno) + ")");
    fclose(f);
    // Read now, so that a script with bad lines stops the run before it starts; the pads keep it.
    if (!PLPadLoadScriptFile(h.inputScript.c_str()))
      UsageExit("--input " + h.inputScript + ": the script is refused (its faults are listed above)");
  }
}

// Writes the capture that --wav asked for; true when it was written. A capture that cannot be written
// is a run that has not done its job.
bool WriteAudioCapture(HostState& h) {
  if (h.wavName.empty()) return false;
  if (PLAudioStopCapture(h.wavName.c_str())) return true;
  fprintf(stderr, "host: cannot write the audio capture %s\n", h.wavName.c_str());
  PLHostFail();
  return false;
}

}  // namespace

void PLHostStart(int* argc, char** argv) {
  HostState& h = H();
  const int ok = PLHostParseCommandLine(argc, argv);
  if (h.help) {
    fputs(kUsage, stdout);
    exit(0);
  }
  if (!ok) UsageExit(h.badOption);
  CheckHostFiles();
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

int PLHostQuitRequested(void) {
  return PLHostFrameBudgetSpent() || gSignalled != 0 || PLVIWindowCloseRequested();
}

void PLHostFail(void) { H().failed = 1; }
int PLHostFailed(void) { return H().failed.load(); }

int PLHostIsHeadless(void) {
  HostState& h = H();
  if (h.headless < 0) {
#ifdef PL_HAVE_SDL2
    const char* d = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    h.headless = ((d && *d) || (w && *w)) ? 0 : 1;
#else
    h.headless = 1;
#endif
  }
  return h.headless;
}

const char* PLHostOutputDir(void) {
  HostState& h = H();
  if (!h.outDirMade) h.outDirMade = MakeDirs(h.outDir);
  return h.outDir.c_str();
}
// Without --disc the disc is the sample disc built beside the executable.
const char* PLHostDiscDir(void) {
  HostState& h = H();
  if (h.discDir.empty()) {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      exe[n] = 0;
      std::string dir(exe);
      size_t slash = dir.rfind('/');
      h.discDir = (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/disc";
    } else {
      h.discDir = "disc";
    }
  }
  return h.discDir.c_str();
}
const char* PLHostInputScript(void) { return H().inputScript.empty() ? nullptr : H().inputScript.c_str(); }
const char* PLHostCardDir(int slot) {
  if (slot < 0 || slot > 1 || H().cardDir[slot].empty()) return nullptr;
  return H().cardDir[slot].c_str();
}
void PLHostSetOutputDir(const char* dir) {
  H().outDir = dir ? dir : "out";
  H().outDirMade = false;
}
void PLHostSetDiscDir(const char* dir) { H().discDir = dir ? dir : ""; }

u32 PLHostFramesShown(void) { return H().framesShown.load(); }
void PLHostFrameShown(void) {
  HostState& h = H();
  const u32 shown = ++h.framesShown;
  for (const HostState::DriveChange& c : h.driveChanges)
    if (c.frame == shown) PLDVDSetDriveState(c.state);
}
void PLHostSetFrameBudget(u32 frames) { H().frameBudget = frames; }
int PLHostFrameBudgetSpent(void) {
  HostState& h = H();
  return h.frameBudget != 0 && h.framesShown.load() >= h.frameBudget;
}

int PLHostFileCreate(const char* name) {
  std::string path;
  if (!HostPath(name, &path)) return -1;
  PLHostOutputDir();
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) MakeDirs(path.substr(0, slash));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    // The output folder cannot take the run's files: the run has not done its job.
    fprintf(stderr, "host: cannot create %s (%s)\n", path.c_str(), strerror(errno));
    PLHostFail();
    return -1;
  }
  if (path == H().outDir + "/debugLog.txt") H().debugLogPath = path;
  return fd;
}

int PLHostFileWrite(int fd, const void* data, int bytes) {
  if (fd < 0 || bytes < 0) return -1;
  const char* p = (const char*)data;
  int done = 0;
  while (done < bytes) {
    ssize_t n = write(fd, p + done, (size_t)(bytes - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += (int)n;
  }
  return done;
}

int PLHostFileClose(int fd) { return fd < 0 ? -1 : close(fd); }

void* PLReserveFixed(uintptr_t address, size_t size, const char* what) {
  void* p = mmap((void*)address, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                 -1, 0);
  if (p == MAP_FAILED || p != (void*)address) {
    fprintf(stderr, "host: cannot reserve %zu bytes at 0x%08lx for %s (%s)\n", size, (unsigned long)address, what,
            strerror(errno));
    exit(70);
  }
  return p;
}

void PLHostSetPresentedFrame(const u8* yuv, size_t stride, int width, int height) {
  HostState& h = H();
  // Only the first present after a frame was counted is that frame: later presents with no new
  // frame shown (the display blanked) must not stand for it, and neither must the frames the
  // shutdown shows once the run's frames are spent.
  const u32 shown = h.framesShown.load();
  const bool newlyShown = shown != h.lastPresentedNumber;
  h.lastPresentedNumber = shown;
  {
    std::lock_guard<std::mutex> g(h.frameLock);
    const bool standsForShown = newlyShown && (h.frameBudget == 0 || shown <= h.frameBudget);
    if (h.lastShownIsFrame && !standsForShown) {
      // The frame presented so far is the last one shown: it is kept as that before it is replaced.
      h.lastShownYuv.swap(h.frameYuv);
      h.lastShownStride = h.frameStride;
      h.lastShownW = h.frameW;
      h.lastShownH = h.frameH;
      h.lastShownIsFrame = false;
    }
    if (yuv)
      h.frameYuv.assign(yuv, yuv + stride * height);
    else
      h.frameYuv.clear();
    h.frameStride = stride;
    h.frameW = width;
    h.frameH = height;
    h.frameConverted = false;
    if (standsForShown) {
      h.lastShownValid = true;
      h.lastShownIsFrame = true;
    }
  }
  if (!newlyShown) return;
  for (u32 f : h.shotFrames)
    if (f == shown) {
      char name[32];
      snprintf(name, sizeof name, "frame_%05u.png", shown);
      PLHostWriteScreenshot(name);
      break;
    }
}

int PLHostWritePNG(const char* path, const u8* rgb, int width, int height) {
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

namespace {

/// The presented frame, or with lastShown the last frame counted as shown (the presented one before
/// any was), into the output folder.
int WriteScreenshot(const char* name, bool lastShown) {
  HostState& h = H();
  std::string path;
  if (!HostPath(name, &path)) {
    fprintf(stderr, "host: the screenshot name %s is refused (it leaves the output folder)\n", name ? name : "");
    PLHostFail();
    return 0;
  }
  PLHostOutputDir();
  std::vector<u8> frame;
  int w, hgt;
  {
    std::lock_guard<std::mutex> g(h.frameLock);
    if (!h.frameConverted) {
      h.frame.resize((size_t)h.frameW * h.frameH * 3);
      PLVIConvertToRGB(h.frameYuv.empty() ? nullptr : h.frameYuv.data(), h.frameStride, h.frameW, h.frameH,
                       h.frame.data());
      h.frameConverted = true;
    }
    if (h.frame.empty()) {
      h.frameW = 640;
      h.frameH = 512;
      h.frame.assign((size_t)640 * 512 * 3, 0);
    }
    if (lastShown && h.lastShownValid && !h.lastShownIsFrame) {
      w = h.lastShownW;
      hgt = h.lastShownH;
      frame.resize((size_t)w * hgt * 3);
      PLVIConvertToRGB(h.lastShownYuv.empty() ? nullptr : h.lastShownYuv.data(), h.lastShownStride, w, hgt,
                       frame.data());
    } else {
      frame = h.frame;
      w = h.frameW;
      hgt = h.frameH;
    }
  }
  errno = 0;
  if (!PLHostWritePNG(path.c_str(), frame.data(), w, hgt)) {
    fprintf(stderr, "host: cannot write the screenshot %s (%s)\n", path.c_str(),
            errno ? strerror(errno) : "the image could not be encoded");
    PLHostFail();
    return 0;
  }
  return 1;
}

}  // namespace

int PLHostWriteScreenshot(const char* name) { return WriteScreenshot(name, false); }

void PLHostExit(int code) {
  HostState& h = H();
  if (PLHostIsHeadless()) {
    const std::string shot = h.outDir + "/screenshot.png";
    const bool shotWritten = WriteScreenshot("screenshot.png", true);
    // Where the run's output went, on the one line a user looks for.
    std::string line;
    if (!h.debugLogPath.empty()) line = "debug log: " + h.debugLogPath;
    if (shotWritten) line += (line.empty() ? "" : ", ") + std::string("screenshot: ") + shot;
    if (WriteAudioCapture(h)) line += (line.empty() ? "" : ", ") + std::string("audio: ") + h.outDir + "/" + h.wavName;
    if (!line.empty()) fprintf(stdout, "%s\n", line.c_str());
  } else {
    WriteAudioCapture(h);
  }
  if (code == 0 && h.failed.load()) code = 1;
  fflush(stdout);
  fflush(stderr);
  _exit(code);
}

}  // extern "C"

// Host options, host files, the output folder, screenshots and the end of the process.
#include "host/plhost.h"

#include <errno.h>
#include <fcntl.h>
#include <png.h>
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
  std::atomic<u32> framesShown{0};
  u32 frameBudget = 0;
  std::mutex frameLock;
  std::vector<u8> frame;
  int frameW = 0, frameH = 0;
  bool outDirMade = false;
};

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
  int out = 1, ok = 1;
  for (int i = 1; i < *argc; ++i) {
    const char* a = argv[i];
    auto value = [&](std::string* dst) {
      if (i + 1 >= *argc) {
        fprintf(stderr, "host: option %s needs a value\n", a);
        ok = 0;
        return;
      }
      *dst = argv[++i];
    };
    std::string v;
    if (!strcmp(a, "--window")) {
      h.headless = 0;
    } else if (!strcmp(a, "--headless")) {
      h.headless = 1;
    } else if (!strcmp(a, "--frames")) {
      value(&v);
      if (!v.empty()) h.frameBudget = (u32)strtoul(v.c_str(), nullptr, 10);
    } else if (!strcmp(a, "--out")) {
      value(&h.outDir);
      h.outDirMade = false;
    } else if (!strcmp(a, "--disc")) {
      value(&h.discDir);
    } else if (!strcmp(a, "--input")) {
      value(&h.inputScript);
    } else if (!strcmp(a, "--card-a")) {
      value(&h.cardDir[0]);
    } else if (!strcmp(a, "--card-b")) {
      value(&h.cardDir[1]);
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  argv[out] = nullptr;
  PLClockSetVirtual(PLHostIsHeadless());
  return ok;
}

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
void PLHostFrameShown(void) { H().framesShown++; }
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
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

void PLHostSetPresentedFrame(const u8* rgb, int width, int height) {
  HostState& h = H();
  std::lock_guard<std::mutex> g(h.frameLock);
  h.frame.assign(rgb, rgb + (size_t)width * height * 3);
  h.frameW = width;
  h.frameH = height;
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

int PLHostWriteScreenshot(const char* name) {
  HostState& h = H();
  std::string path;
  if (!HostPath(name, &path)) return 0;
  PLHostOutputDir();
  std::vector<u8> frame;
  int w, hgt;
  {
    std::lock_guard<std::mutex> g(h.frameLock);
    if (h.frame.empty()) {
      h.frameW = 640;
      h.frameH = 512;
      h.frame.assign((size_t)640 * 512 * 3, 0);
    }
    frame = h.frame;
    w = h.frameW;
    hgt = h.frameH;
  }
  return PLHostWritePNG(path.c_str(), frame.data(), w, hgt);
}

void PLHostExit(int code) {
  if (PLHostIsHeadless()) PLHostWriteScreenshot("screenshot.png");
  fflush(stdout);
  fflush(stderr);
  _exit(code);
}

}  // extern "C"

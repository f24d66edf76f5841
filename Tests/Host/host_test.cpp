// The host program as a user meets it: its options, its exit status and the line it ends with, the
// end of a run on Ctrl-C, SIGTERM and the window's close button, and runs that replay exactly on a
// host made hostile.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "qfcard.h"
#include "qflevelrun.h"
#include "qftest.h"

// Last: the X library's header defines short names that nothing above may see.
#include <X11/Xlib.h>

extern char** environ;

namespace {

struct Outcome {
  int status = -1;  // the exit status, or -1 when the program did not exit
  std::string out, err;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

void Replace(std::string* s, const std::string& from, const std::string& to) {
  for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
    s->replace(at, from.size(), to);
}

// Runs the program through the shell with `args`, its two streams kept apart.
Outcome RunGame(const std::string& args, const std::string& dir, const std::string& env = "") {
  Outcome o;
  const std::string cmd = env + " " + std::string(QF_GAME_EXE) + " " + args + " >" + dir + "/stdout.txt 2>" + dir +
                          "/stderr.txt";
  const int rc = system(cmd.c_str());
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  o.out = qftest::ReadFile(dir + "/stdout.txt");
  o.err = qftest::ReadFile(dir + "/stderr.txt");
  return o;
}

// --- host options and exit statuses ---------------------------------------------------------------------

struct CommandCase {
  const char* name;
  const char* args;  // {out}: a fresh output folder; {file}: a plain file; {tmp}: a scratch folder
  int status;
  const char* stream;  // "out" or "err": where the first line is looked for
  const char* firstLine;
  const char* setUp;  // folders made inside {out} before the run (a file name taken by a folder)
};

const CommandCase kCommands[] = {
    {"HelpPrintsTheUsage", "--help", 0, "out", "usage: quillfin [host options] [engine words]", ""},
    {"FramesNotANumber", "--headless --out {out} --frames abc", 2, "err",
     "quillfin: --frames abc: not a whole number from 0 to 4294967295", ""},
    {"FramesNegative", "--headless --out {out} --frames -5", 2, "err",
     "quillfin: --frames -5: not a whole number from 0 to 4294967295", ""},
    {"FramesTooLarge", "--headless --out {out} --frames 4294967296", 2, "err",
     "quillfin: --frames 4294967296: not a whole number from 0 to 4294967295", ""},
    {"FramesWithoutValue", "--headless --out {out} --frames", 2, "err", "quillfin: --frames: needs a value", ""},
    {"ValueThatIsAnOption", "--headless --frames --out {out}", 2, "err", "quillfin: --frames: needs a value", ""},
    {"UnknownOption", "--headless --out {out} --fram 10", 2, "err",
     "quillfin: --fram: not a host option (engine words have no leading --)", ""},
    {"OutWithoutValue", "--headless --out", 2, "err", "quillfin: --out: needs a value", ""},
    {"OutUnderAFile", "--headless --out {file}/sub", 2, "err", "quillfin: --out {file}/sub: cannot be written (Not a directory)",
     ""},
    {"DiscMissing", "--headless --out {out} --disc {tmp}/nodisc", 2, "err",
     "quillfin: --disc {tmp}/nodisc: cannot be read (No such file or directory)", ""},
    {"DiscWithoutValue", "--headless --out {out} --disc", 2, "err", "quillfin: --disc: needs a value", ""},
    {"InputMissing", "--headless --out {out} --input {tmp}/none.txt", 2, "err",
     "quillfin: --input {tmp}/none.txt: cannot be read (No such file or directory)", ""},
    {"InputRefused", "--headless --out {out} --input {tmp}/bad.txt", 2, "err",
     "input script {tmp}/bad.txt:1: bad number in 'bogus'", ""},
    {"CardAIsAFile", "--headless --out {out} --card-a {file}", 2, "err", "quillfin: --card-a {file}: not a folder", ""},
    {"CardBWithoutValue", "--headless --out {out} --card-b", 2, "err", "quillfin: --card-b: needs a value", ""},
    {"ShotsNotNumbers", "--headless --out {out} --shots 3,x", 2, "err",
     "quillfin: --shots 3,x: not a list of frame numbers from 1 to 4294967295 parted by commas", ""},
    {"ShotsFrameZero", "--headless --out {out} --shots 0", 2, "err",
     "quillfin: --shots 0: not a list of frame numbers from 1 to 4294967295 parted by commas", ""},
    {"ShotsEmptyItem", "--headless --out {out} --shots 3,,4", 2, "err",
     "quillfin: --shots 3,,4: not a list of frame numbers from 1 to 4294967295 parted by commas", ""},
    {"DriveUnknownState", "--headless --out {out} --drive 5=open", 2, "err",
     "quillfin: --drive 5=open: not a list of FRAME=STATE parted by commas (frames from 1 to 4294967295; states "
     "cover-open, no-disc, wrong-disc, retry, fatal, ok)",
     ""},
    {"DriveFrameZero", "--headless --out {out} --drive 0=cover-open", 2, "err",
     "quillfin: --drive 0=cover-open: not a list of FRAME=STATE parted by commas (frames from 1 to 4294967295; states "
     "cover-open, no-disc, wrong-disc, retry, fatal, ok)",
     ""},
    {"DriveWithoutState", "--headless --out {out} --drive 5=cover-open,9", 2, "err",
     "quillfin: --drive 5=cover-open,9: not a list of FRAME=STATE parted by commas (frames from 1 to 4294967295; "
     "states cover-open, no-disc, wrong-disc, retry, fatal, ok)",
     ""},
    {"CalendarNoMonth13", "--headless --out {out} --calendar 2026-13-01T10:00:00", 2, "err",
     "quillfin: --calendar 2026-13-01T10:00:00: not a local time YYYY-MM-DDTHH:MM:SS from 2000 to 2099", ""},
    {"CalendarWithoutSeconds", "--headless --out {out} --calendar 2026-01-01T10:00", 2, "err",
     "quillfin: --calendar 2026-01-01T10:00: not a local time YYYY-MM-DDTHH:MM:SS from 2000 to 2099", ""},
    {"CalendarRun", "--headless --out {out} --frames 2 --calendar 2026-01-01T10:00:00", 0, "out",
     "debug log: {out}/debugLog.txt, screenshot: {out}/screenshot.png", ""},
    {"NormalRun", "--headless --out {out} --frames 2", 0, "out",
     "debug log: {out}/debugLog.txt, screenshot: {out}/screenshot.png", ""},
    {"EngineWordsStayTheEngines", "--headless --out {out} --frames 2 -x fps=50", 0, "out",
     "debug log: {out}/debugLog.txt, screenshot: {out}/screenshot.png", ""},
    {"DebugLogCannotBeWritten", "--headless --out {out} --frames 2", 1, "err",
     "host: cannot create {out}/debugLog.txt (Is a directory)", "debugLog.txt"},
    {"ScreenshotCannotBeWritten", "--headless --out {out} --frames 2", 1, "out", "debug log: {out}/debugLog.txt",
     "screenshot.png"},
};

class HostCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(HostCommandLine, EndsWithItsStatusAndFirstLine) {
  const CommandCase& c = GetParam();
  const std::string tmp = qftest::MakeTempDir("host_cmd");
  const std::string out = tmp + "/out";
  const std::string file = tmp + "/plain.txt";
  std::ofstream(file) << "not a folder\n";
  std::ofstream(tmp + "/bad.txt") << "bogus line\n";
  if (c.setUp[0]) {
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((out + "/" + c.setUp).c_str(), 0777), 0);
  }
  std::string args = c.args, expected = c.firstLine;
  for (std::string* s : {&args, &expected}) {
    Replace(s, "{out}", out);
    Replace(s, "{file}", file);
    Replace(s, "{tmp}", tmp);
  }
  const Outcome o = RunGame(args, tmp);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_EQ(FirstLine(std::string(c.stream) == "out" ? o.out : o.err), expected) << o.out << o.err;
  // A bad option stops before the engine starts, and says how the program is used.
  if (c.status == 2) {
    EXPECT_NE(o.err.find("usage: quillfin [host options] [engine words]"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("Corvid"), std::string::npos) << o.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostCommandLine, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& i) { return std::string(i.param.name); });

TEST(HostCommandLine, HelpNamesEveryHostOptionAndPointsToTheEngineVariables) {
  const std::string tmp = qftest::MakeTempDir("host_help");
  const Outcome o = RunGame("--help", tmp);
  for (const char* opt : {"--window", "--headless", "--frames N", "--out DIR", "--disc DIR", "--input FILE",
                          "--card-a DIR", "--card-b DIR", "--shots N,N,...", "--drive N=STATE,...", "--help"})
    EXPECT_NE(o.out.find(opt), std::string::npos) << opt;
  EXPECT_NE(o.out.find("README.md"), std::string::npos);
  EXPECT_EQ(o.err, "");
}

// Without --disc the disc is the folder beside the program: a program with none there cannot run.
TEST(HostCommandLine, AMissingDefaultDiscIsLoggedWithItsPath) {
  const std::string tmp = qftest::MakeTempDir("host_nodisc");
  const std::string exe = tmp + "/quillfin";
  ASSERT_TRUE(link(QF_GAME_EXE, exe.c_str()) == 0 || symlink(QF_GAME_EXE, exe.c_str()) == 0);
  char real[4096];
  ASSERT_NE(realpath(exe.c_str(), real), nullptr);
  // A link made where a hard link cannot be resolves back beside the built disc: nothing to test then.
  if (std::string(real) != exe) GTEST_SKIP() << "no hard link to the program possible here";
  const std::string cmd = exe + " --headless --frames 2 --out " + tmp + "/out >" + tmp + "/stdout.txt 2>" + tmp +
                          "/stderr.txt";
  const int rc = system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
  EXPECT_EQ(FirstLine(qftest::ReadFile(tmp + "/stderr.txt")),
            "host: the disc folder " + tmp +
                "/disc cannot be read (No such file or directory); build the sample disc or give --disc DIR");
  unlink(exe.c_str());
}

// --- ending a run on a signal ---------------------------------------------------------------------------

// Starts the program with `args` (stdout and stderr into files in `dir`) and `extraEnv` added.
pid_t Spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> words = {QF_GAME_EXE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore(extraEnv);
  for (char** e = environ; *e; ++e) envStore.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, (dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Kills a program that a failed test left running.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    int st;
    if (pid > 0 && waitpid(pid, &st, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
  }
};

// Waits until `text` shows in the file; false if the program ended first (or after a minute, a hang).
bool WaitForText(pid_t pid, const std::string& path, const std::string& text,
                 std::chrono::seconds wait = std::chrono::minutes(1)) {
  const auto limit = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < limit) {
    if (qftest::ReadFile(path).find(text) != std::string::npos) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The exit status; a program still running after a minute (a run that does not end) is killed: -2.
int WaitExit(pid_t pid) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int st = 0;
  for (;;) {
    const pid_t got = waitpid(pid, &st, WNOHANG);
    if (got == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
    if (got < 0) return -1;
    if (std::chrono::steady_clock::now() >= limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A run without a frame budget ends only when asked: it must end through the engine's own shutdown.
void ExpectSignalEndsTheRun(int sig, const std::vector<std::string>& mode, const std::vector<std::string>& env) {
  const std::string dir = qftest::MakeTempDir("host_sig");
  std::vector<std::string> args = mode;
  args.insert(args.end(), {"--out", dir});
  const pid_t pid = Spawn(args, dir, env);
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  ASSERT_TRUE(WaitForText(pid, dir + "/stderr.txt", "bStartDisplay: Set")) << qftest::ReadFile(dir + "/stderr.txt");
  ASSERT_EQ(kill(pid, sig), 0);
  EXPECT_EQ(WaitExit(pid), 0) << qftest::ReadFile(dir + "/stderr.txt");
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_NE(log.find("Resource list is clean"), std::string::npos) << log;
  EXPECT_NE(qftest::ReadFile(dir + "/stderr.txt").find("End of program"), std::string::npos);
}

TEST(HostSignals, CtrlCEndsAHeadlessRunThroughTheShutdown) {
  ExpectSignalEndsTheRun(SIGINT, {"--headless"}, {});
  const std::string dir = qftest::MakeTempDir("host_sig_line");
  const pid_t pid = Spawn({"--headless", "--out", dir}, dir, {});
  ChildGuard guard{pid};
  ASSERT_TRUE(WaitForText(pid, dir + "/stderr.txt", "bStartDisplay: Set"));
  kill(pid, SIGINT);
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(qftest::ReadFile(dir + "/stdout.txt"),
            "debug log: " + dir + "/debugLog.txt, screenshot: " + dir + "/screenshot.png\n");
}

TEST(HostSignals, SigtermEndsAHeadlessRunThroughTheShutdown) { ExpectSignalEndsTheRun(SIGTERM, {"--headless"}, {}); }

[[noreturn]] void TwoCtrlCs() {
  std::string out = qftest::MakeTempDir("host_ctrlc");
  static char prog[] = "quillfin", headless[] = "--headless", outOption[] = "--out";
  char* argv[] = {prog, headless, outOption, out.data(), nullptr};
  int argc = 4;
  PLHostStart(&argc, argv);
  raise(SIGINT);
  if (!PLHostQuitRequested()) _exit(3);  // the first one only asks
  raise(SIGINT);
  _exit(4);
}

TEST(HostSignals, ASecondCtrlCEndsAtOnce) {
  EXPECT_EXIT(TwoCtrlCs(), ::testing::ExitedWithCode(128 + SIGINT), "stopped at once");
}

// --- a fatal error -----------------------------------------------------------------------------------------

[[noreturn]] void FatalErrorInAHeadlessRun() {
  qftest::StartHeadlessHost("host_fatal");
  PLHostSetFrameBudget(3);
  if (bkInit(nullptr, 8u << 20, 0) != 1) _exit(10);
  CFSystem* sys = new ("File", 0, 0x100D) CFSystem();
  sys->displayFlags = 4;
  if (sys->fStartup() != 1) _exit(11);
  fuFatalError("the %s is gone", "world");
}

// The fatal screen stays until the run is asked to end, and the run ends as a failure.
TEST(HostFatal, AFatalErrorEndsTheRunWithAFailureOnceItsFramesAreShown) {
  EXPECT_EXIT(FatalErrorInAHeadlessRun(), ::testing::ExitedWithCode(1), "fuFatalError: the world is gone");
}

// --- the window -----------------------------------------------------------------------------------------

// A virtual X server for the windowed tests, where one is installed (the package xvfb).
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    // The server picks a free display itself and writes its number once it is ready, so that tests
    // running side by side never share one.
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    char prog[] = "/usr/bin/Xvfb", displayfd[] = "-displayfd", screen[] = "-screen", zero[] = "0",
         size[] = "1024x768x24", nolisten[] = "-nolisten", tcp[] = "tcp";
    char* argv[] = {prog, displayfd, fd.data(), screen, zero, size, nolisten, tcp, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return;
    }
    display_ = ":" + number;
  }
  ~VirtualDisplay() { Stop(); }
  bool ok() const { return pid_ > 0; }
  const std::string& name() const { return display_; }

 private:
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string display_;
};

TEST(HostWindow, SigtermEndsAWindowedRunThroughTheShutdown) {
  VirtualDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no virtual X server (install the package xvfb to run the windowed tests)";
  ExpectSignalEndsTheRun(SIGTERM, {"--window"}, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"});
}

// What a window manager sends when the window's close button is pressed: the window system's
// "delete window" request, sent to the window with the given title. Through the X library that the
// window layer itself loads; true once sent. `seen`, when given, says what was found instead: no display,
// or the names of the top windows.
bool PressCloseButton(const std::string& display, const char* title, std::string* seen = nullptr) {
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  auto open = (Display * (*)(const char*)) dlsym(lib, "XOpenDisplay");
  auto root = (Window(*)(Display*))dlsym(lib, "XDefaultRootWindow");
  auto tree = (Status(*)(Display*, Window, Window*, Window*, Window**, unsigned*))dlsym(lib, "XQueryTree");
  auto name = (Status(*)(Display*, Window, char**))dlsym(lib, "XFetchName");
  auto atom = (Atom(*)(Display*, const char*, Bool))dlsym(lib, "XInternAtom");
  auto send = (Status(*)(Display*, Window, Bool, long, XEvent*))dlsym(lib, "XSendEvent");
  auto flush = (int (*)(Display*))dlsym(lib, "XFlush");
  auto release = (int (*)(void*))dlsym(lib, "XFree");
  auto closeDisplay = (int (*)(Display*))dlsym(lib, "XCloseDisplay");
  auto onError = (XErrorHandler(*)(XErrorHandler))dlsym(lib, "XSetErrorHandler");
  // A window that goes while it is looked at is an error the library would end this process for.
  if (onError) onError([](Display*, XErrorEvent*) { return 0; });
  bool sent = false;
  Display* d =
      open && root && tree && name && atom && send && flush && release && closeDisplay && onError ? open(display.c_str())
                                                                                                 : nullptr;
  if (seen) *seen = d ? "top windows:" : "the display " + display + " does not open";
  if (d) {
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    if (tree(d, root(d), &r, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !sent; ++i) {
        char* text = nullptr;
        const bool named = name(d, children[i], &text) && text;
        if (seen) *seen += std::string(" '") + (named ? text : "") + "'";
        if (named) {
          if (!strcmp(text, title)) {
            XEvent e;
            memset(&e, 0, sizeof e);
            e.xclient.type = ClientMessage;
            e.xclient.window = children[i];
            e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = (long)atom(d, "WM_DELETE_WINDOW", False);
            e.xclient.data.l[1] = CurrentTime;
            sent = send(d, children[i], False, NoEventMask, &e) != 0;
            flush(d);
          }
          release(text);
        }
      }
      if (children) release(children);
    }
    closeDisplay(d);
  }
  dlclose(lib);
  return sent;
}

TEST(HostWindow, TheCloseButtonEndsAWindowedRunThroughTheShutdown) {
  VirtualDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no virtual X server (install the package xvfb to run the windowed tests)";
  const std::string dir = qftest::MakeTempDir("host_close");
  const pid_t pid = Spawn({"--window", "--out", dir}, dir, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  ASSERT_TRUE(WaitForText(pid, dir + "/stderr.txt", "bStartDisplay: Set")) << qftest::ReadFile(dir + "/stderr.txt");
  // The window opens with the first frame shown.
  bool pressed = false;
  std::string seen;
  for (int i = 0; i < 3000 && !pressed; ++i) {
    pressed = PressCloseButton(x.name(), "Quillfin", &seen);
    if (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!pressed) {
    const std::string err = qftest::ReadFile(dir + "/stderr.txt");
    int st = 0;
    FAIL() << "the window never showed (" << seen << "); the game "
           << (waitpid(pid, &st, WNOHANG) == 0 ? "still runs" : "has ended") << "; the end of its output:\n"
           << err.substr(err.size() > 3000 ? err.size() - 3000 : 0);
  }
  // On a loaded machine a request sent while the window is still being set up can go unseen; a user
  // clicks again, and so does the test, once a second (a repeated request changes nothing).
  int status = -2;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < limit) {
    int st = 0;
    const pid_t got = waitpid(pid, &st, WNOHANG);
    if (got == pid) {
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
      break;
    }
    if (got < 0) {
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    PressCloseButton(x.name(), "Quillfin");
  }
  if (status == -2) status = WaitExit(pid);
  EXPECT_EQ(status, 0) << qftest::ReadFile(dir + "/stderr.txt");
  EXPECT_NE(qftest::ReadFile(dir + "/debugLog.txt").find("Resource list is clean"), std::string::npos);
}

// Sends a key's press, its release or both through the X server's test extension, as a user's key would
// arrive, to the window with the given title (given the keyboard focus first); true once sent.
bool SendKey(const std::string& display, const char* title, unsigned long keysym, bool down, bool up,
             std::chrono::milliseconds hold = std::chrono::milliseconds(60)) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  bool sent = false;
  if (x11 && xtst) {
    auto open = (Display * (*)(const char*)) dlsym(x11, "XOpenDisplay");
    auto root = (Window(*)(Display*))dlsym(x11, "XDefaultRootWindow");
    auto tree = (Status(*)(Display*, Window, Window*, Window*, Window**, unsigned*))dlsym(x11, "XQueryTree");
    auto name = (Status(*)(Display*, Window, char**))dlsym(x11, "XFetchName");
    auto focus = (int (*)(Display*, Window, int, Time))dlsym(x11, "XSetInputFocus");
    auto keycode = (KeyCode(*)(Display*, KeySym))dlsym(x11, "XKeysymToKeycode");
    auto sync = (int (*)(Display*, Bool))dlsym(x11, "XSync");
    auto release = (int (*)(void*))dlsym(x11, "XFree");
    auto closeDisplay = (int (*)(Display*))dlsym(x11, "XCloseDisplay");
    auto onError = (XErrorHandler(*)(XErrorHandler))dlsym(x11, "XSetErrorHandler");
    auto fake = (int (*)(Display*, unsigned, Bool, unsigned long))dlsym(xtst, "XTestFakeKeyEvent");
    if (onError) onError([](Display*, XErrorEvent*) { return 0; });
    Display* d = open && root && tree && name && focus && keycode && sync && release && closeDisplay && onError && fake
                     ? open(display.c_str())
                     : nullptr;
    if (d) {
      Window r, parent, *children = nullptr;
      unsigned n = 0;
      if (tree(d, root(d), &r, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !sent; ++i) {
          char* text = nullptr;
          if (name(d, children[i], &text) && text) {
            if (!strcmp(text, title)) {
              focus(d, children[i], RevertToParent, CurrentTime);
              const unsigned code = keycode(d, (KeySym)keysym);
              if (down) {
                fake(d, code, True, 0);
                sync(d, False);
              }
              if (down && up) std::this_thread::sleep_for(hold);
              if (up) {
                fake(d, code, False, 0);
                sync(d, False);
              }
              sent = code != 0;
            }
            release(text);
          }
        }
        if (children) release(children);
      }
      closeDisplay(d);
    }
  }
  if (xtst) dlclose(xtst);
  if (x11) dlclose(x11);
  return sent;
}

// Presses and releases a key, as a user's tap.
bool PressKey(const std::string& display, const char* title, unsigned long keysym) {
  return SendKey(display, title, keysym, true, true);
}

// Whether the text shows at least `count` times in the file.
bool Shows(const std::string& path, const std::string& text, int count) {
  const std::string file = qftest::ReadFile(path);
  int n = 0;
  for (size_t at = file.find(text); at != std::string::npos && n < count; at = file.find(text, at + 1)) ++n;
  return n >= count;
}

// The file's last lines: what a long windowed run shows of its end when it fails.
std::string LastLines(const std::string& path, int count = 60) {
  const std::string file = qftest::ReadFile(path);
  size_t at = file.size();
  for (int n = 0; n <= count && at != std::string::npos && at > 0; ++n) at = file.rfind('\n', at - 1);
  return at == std::string::npos ? file : file.substr(at + 1);
}

// Waits until the text shows `count` times in the file; false if the program ended first or the wait ran out.
bool WaitForCount(pid_t pid, const std::string& path, const std::string& text, int count, std::chrono::seconds wait) {
  const auto limit = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < limit) {
    if (Shows(path, text, count)) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Presses the key now and again until the text shows in the file; false when it never does.
bool PressUntil(pid_t pid, const std::string& display, unsigned long keysym, const std::string& path,
                const std::string& text) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < limit) {
    if (qftest::ReadFile(path).find(text) != std::string::npos) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;
    PressKey(display, "Quillfin", keysym);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  return false;
}

// A card folder holding one save in slot A's first file, as the card stamps the game's own files: a game
// that has reached the first playable level, with the Zs given.
std::string CardWithSave(const std::string& dir, int totalZs = 0) {
  const std::string card = dir + "/card";
  qftools::SaveSlotDesc slot;
  slot.used = 1;
  slot.levelName = "playground";
  slot.progress.loadingTransition = "L1 Loading TransWorld";
  slot.totalZs = totalZs;
  qftest::PutSaveOnCard(card, slot);
  return card;
}

// Why the windowed tests cannot run here (no virtual X server, or no X test extension to type the keys
// with), or nothing when they can.
std::string WindowedTestsCannotRun(const VirtualDisplay& x) {
  if (!x.ok()) return "no virtual X server (install the package xvfb to run the windowed tests)";
  void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!xtst) return "no X test extension library (the package libxtst6) to type the keys with";
  dlclose(xtst);
  return "";
}

const unsigned long kSpace = 0x20, kShift = 0xffe1, kH = 0x68, kF = 0x66;  // XK_space, XK_Shift_L, XK_h, XK_f
const char* const kFrontEnd = "CGameMode_FullFrontEnd: faded in, the front end is active";
const char* const kTransition = "CFMode_World::SetWorld: world 'L1 Loading TransWorld' path ''";
// Logged as the front end starts to load, before it fades in and takes keys: the keys that lead back to it
// are pressed until then, so none is left over for its menu.
const char* const kPushingFrontEnd = "CGlobalData: pushing FullFrontEnd";

// Starts the game in a window on the virtual display, slot A's card the folder given (none when empty).
pid_t SpawnWindowed(const VirtualDisplay& x, const std::string& dir, const std::string& card) {
  std::vector<std::string> args = {"--window", "--out", dir};
  if (!card.empty()) args.insert(args.end(), {"--card-a", card});
  return Spawn(args, dir, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"});
}

// Space past the health screen, which takes no key for its first second and a half.
bool PassTheHealthScreen(pid_t pid, const VirtualDisplay& x, const std::string& err) {
  return WaitForText(pid, err, "HealthScreen: fading in") &&
         PressUntil(pid, x.name(), kSpace, err, "HealthScreen: fading out");
}

// Presses the key now and again until the text shows `count` times in the file, a press every `every`;
// false when the program ends or three minutes pass first. For keys whose extra presses fall where they
// do nothing (on a page being left, a world being loaded).
bool PressUntilCount(pid_t pid, const std::string& display, unsigned long keysym, const std::string& path,
                     const std::string& text, int count, std::chrono::milliseconds every) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (std::chrono::steady_clock::now() < limit) {
    if (Shows(path, text, count)) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;
    PressKey(display, "Quillfin", keysym);
    std::this_thread::sleep_for(every);
  }
  return false;
}

// Presses the key once, held as long as a slow frame, and waits for the text to show `count` times;
// presses again only when a long wait has passed without it, so that no second press can reach what the
// first one opened (a menu's next bubble, a game's first shot).
bool PressOnceFor(pid_t pid, const std::string& display, unsigned long keysym, const std::string& path,
                  const std::string& text, int count = 1) {
  for (int tries = 0; tries < 4; ++tries) {
    SendKey(display, "Quillfin", keysym, true, true, std::chrono::milliseconds(150));
    if (WaitForCount(pid, path, text, count, std::chrono::seconds(15))) return true;
  }
  return false;
}

// Logged each time a bubble menu of the front end has opened (its bubbles in place) and takes keys.
const char* const kMenuOpen = "': open, its bubbles are in place";

// Taps the key to turn the ring, which has opened `opened` times in all, and waits for the turn: it takes
// under a second, and keys pressed while the ring turns are not read.
void TurnTheRing(pid_t pid, const std::string& display, const std::string& path, int opened, unsigned long keysym) {
  WaitForCount(pid, path, kMenuOpen, opened, std::chrono::minutes(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SendKey(display, "Quillfin", keysym, true, true, std::chrono::milliseconds(150));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
}

// As a new user tries it: the game in a window, the keyboard's Space (the pad's A) passes the health
// screen and answers the load page of a card holding a save; on the front end Space opens story mode at
// its continue and Space again goes on into the saved game's level.
TEST(HostWindow, KeysPassTheHealthScreenAnswerTheLoadPageAndContinueTheSavedGameInItsLevel) {
  VirtualDisplay x;
  const std::string cannot = WindowedTestsCannotRun(x);
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const std::string dir = qftest::MakeTempDir("host_keys");
  const std::string card = CardWithSave(dir);
  const pid_t pid = SpawnWindowed(x, dir, card);
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  const std::string err = dir + "/stderr.txt";
  ASSERT_TRUE(PassTheHealthScreen(pid, x, err)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "PauseMenu: page 5 opened")) << "the load page" << LastLines(err);
  ASSERT_TRUE(PressUntil(pid, x.name(), kSpace, err, "CLoadSaveManager: the save is loaded")) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, kFrontEnd, std::chrono::minutes(4))) << LastLines(err);
  ASSERT_TRUE(WaitForCount(pid, err, kMenuOpen, 1, std::chrono::minutes(1))) << LastLines(err);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, kMenuOpen, 2)) << "story mode" << LastLines(err);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, kTransition)) << "continue" << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "world 'playground': SUCCESS", std::chrono::minutes(2))) << LastLines(err);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0) << LastLines(err);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::LinesInOrder(log, {"CLoadSaveManager: the save is loaded", kFrontEnd,
                                         "world 'L1 Loading TransWorld': SUCCESS", "world 'playground': SUCCESS",
                                         "Resource list is clean"}));
}

// The front end's bubble menus from the keyboard, in a window: Space passes the health screen; on the
// front end H and F (the pad's right and left) turn the ring away and back onto story mode, and Space opens
// the story group and starts a new game, which fades through the transition world into the race.
TEST(HostWindow, KeysTurnTheFrontEndsRingOpenStoryModeAndStartANewGameIntoTheRace) {
  VirtualDisplay x;
  const std::string cannot = WindowedTestsCannotRun(x);
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const std::string dir = qftest::MakeTempDir("host_story");
  const pid_t pid = SpawnWindowed(x, dir, "");
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  const std::string err = dir + "/stderr.txt";
  ASSERT_TRUE(PassTheHealthScreen(pid, x, err)) << LastLines(err);
  // A windowed run keeps to the clock: the boot screens take half a minute, more on a loaded machine.
  ASSERT_TRUE(WaitForText(pid, err, "CGameMode_FullFrontEnd: faded in, the front end is active", std::chrono::minutes(4)))
      << qftest::ReadFile(err);
  TurnTheRing(pid, x.name(), err, 1, kH);
  TurnTheRing(pid, x.name(), err, 1, kF);
  // The first Space opens the story group at its new game (no save is resident), the next one starts it.
  ASSERT_TRUE(PressUntil(pid, x.name(), kSpace, err, "CFMode_World::SetWorld: world 'L1 Loading TransWorld'"))
      << qftest::ReadFile(err);
  ASSERT_TRUE(WaitForText(pid, err, "world 'QF 1_1_RACE': SUCCESS", std::chrono::minutes(2))) << qftest::ReadFile(err);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0) << qftest::ReadFile(err);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::LinesInOrder(log, {"CGameMode_FullFrontEnd: faded in, the front end is active",
                                         "world 'L1 Loading TransWorld': SUCCESS", "world 'QF 1_1_RACE': SUCCESS",
                                         "Resource list is clean"}));
}

// The whole game's first stages from the keyboard, in a window, on an empty card: Space passes the health
// screen, opens story mode and starts a new game; in the race Space (the throttle) and the right arrow
// (full right lock) are held through the lap; at the race's end Space is let go, and the right arrow held on
// walks the main character of the first level into its exit gate; then Space answers the save page (yes,
// the first file, make it, the saved message) until the transition is back at the front end.
TEST(HostWindow, KeysPlayANewGameThroughTheRaceAndTheFirstLevelToItsSaveAndBackToTheFrontEnd) {
  VirtualDisplay x;
  const std::string cannot = WindowedTestsCannotRun(x);
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const std::string dir = qftest::MakeTempDir("host_whole");
  const std::string card = dir + "/card";
  ASSERT_EQ(mkdir(card.c_str(), 0755), 0);
  const pid_t pid = SpawnWindowed(x, dir, card);
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  const std::string err = dir + "/stderr.txt";
  const unsigned long kRight = 0xff53;  // XK_Right
  const std::string frontEnd = kFrontEnd, transition = kTransition;
  ASSERT_TRUE(PassTheHealthScreen(pid, x, err)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, frontEnd, std::chrono::minutes(4))) << LastLines(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(PressUntil(pid, x.name(), kSpace, err, transition)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "world 'QF 1_1_RACE': SUCCESS", std::chrono::minutes(2))) << LastLines(err);
  ASSERT_TRUE(SendKey(x.name(), "Quillfin", kSpace, true, false));
  ASSERT_TRUE(SendKey(x.name(), "Quillfin", kRight, true, false));
  ASSERT_TRUE(WaitForText(pid, err, "CMainCharacterStateDrive: the race has ended", std::chrono::minutes(3)))
      << LastLines(err);
  SendKey(x.name(), "Quillfin", kSpace, false, true);
  // The race's end, then the gate: the second and third transitions.
  ASSERT_TRUE(WaitForCount(pid, err, transition, 3, std::chrono::minutes(3))) << LastLines(err);
  SendKey(x.name(), "Quillfin", kRight, false, true);
  ASSERT_TRUE(WaitForText(pid, err, "PauseMenu: page 16 opened", std::chrono::minutes(1))) << LastLines(err);
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kSpace, err, frontEnd, 2, std::chrono::milliseconds(700)))
      << LastLines(err);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0) << LastLines(err);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::LinesInOrder(log, {frontEnd, "world 'QF 1_1_RACE': SUCCESS", "CMainCharacterStateDrive: the race has ended",
                                         "world 'playground': SUCCESS", "PauseMenu: page 6 opened",
                                         "BGAMESAVE_SAVEINPROGRESS -> BGAMESAVE_SAVEOK", frontEnd, "Resource list is clean"}));
  EXPECT_NE(qftest::ReadFile(card + "/file000.gci"), "") << "the save on the card";
}

// The worlds' mini-game from the keyboard, in a window, on an empty card: H (the pad's right) turns the
// front end's ring to the worlds and Space opens them; H turns to the asteroids bubble and Space loads the
// mini-game through the transition; Space leaves its instructions and, pressed on and on, shoots each
// asteroid as it comes, and the game is won; Space leaves its results and the front end comes back at the
// worlds. There H and Space choose the same bubble again, Space leaves the instructions and with nothing
// pressed the asteroids strike the shield and the game is lost.
TEST(HostWindow, KeysTurnTheRingToTheAsteroidsBubbleWhoseMiniGameIsWonByPressesAndLostByNone) {
  VirtualDisplay x;
  const std::string cannot = WindowedTestsCannotRun(x);
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const std::string dir = qftest::MakeTempDir("host_asteroids");
  const std::string card = dir + "/card";
  ASSERT_EQ(mkdir(card.c_str(), 0755), 0);
  const pid_t pid = SpawnWindowed(x, dir, card);
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  const std::string err = dir + "/stderr.txt";
  const std::string loaded = "world 'mini-Asteroids World': SUCCESS";
  const std::string shown = "CGameMode_MiniGame: the instructions are shown";
  const std::string runs = "CGameMode_MiniGame: the instructions are left, the game runs";
  ASSERT_TRUE(PassTheHealthScreen(pid, x, err)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, kFrontEnd, std::chrono::minutes(4))) << LastLines(err);
  TurnTheRing(pid, x.name(), err, 1, kH);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, kMenuOpen, 2)) << "the worlds" << LastLines(err);
  TurnTheRing(pid, x.name(), err, 2, kH);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, kTransition)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, shown, std::chrono::minutes(2))) << LastLines(err);
  // The instructions take no key for their first second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, runs)) << LastLines(err);
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kSpace, err, "CAsteroidsController: the game is won", 1,
                              std::chrono::milliseconds(250)))
      << LastLines(err);
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kSpace, err, kPushingFrontEnd, 2, std::chrono::milliseconds(700)))
      << LastLines(err);
  // Back at the worlds, their ring at its first bubble; the same bubble again, and nothing pressed in play.
  TurnTheRing(pid, x.name(), err, 3, kH);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, loaded, 2)) << LastLines(err);
  ASSERT_TRUE(WaitForCount(pid, err, shown, 2, std::chrono::minutes(1))) << LastLines(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, runs, 2)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "CAsteroidsController: the game is lost", std::chrono::minutes(2)))
      << LastLines(err);
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kSpace, err, kPushingFrontEnd, 3, std::chrono::milliseconds(700)))
      << LastLines(err);
  ASSERT_TRUE(WaitForCount(pid, err, kFrontEnd, 3, std::chrono::minutes(2))) << LastLines(err);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0) << LastLines(err);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::LinesInOrder(
      log, {kFrontEnd, loaded, runs, "CAsteroidsController: the game is won", kFrontEnd, loaded, runs,
            "CAsteroidsController: the game is lost", kFrontEnd, "Resource list is clean"}));
  EXPECT_EQ(log.find("world 'QF 1_1_RACE'"), std::string::npos) << "the race was started on the way";
}

// The shop and the credits from the keyboard, in a window, on a card holding a save of 100 Zs: Space
// loads the save at boot; F (the pad's left) twice turns the ring past the credits to the shop and Space
// opens it; Space pours the Zs into the machine and leaves the prize's message; Left Shift (the pad's B)
// leaves the shop, which saves: Space answers the save page (yes, the file, write over it, the saved
// message) until the front end is back. F turns to the credits, Space plays them, and Left Shift skips
// them back to the front end.
TEST(HostWindow, KeysBuyAPrizeInTheShopSaveOnLeavingAndSkipTheCreditsByBack) {
  VirtualDisplay x;
  const std::string cannot = WindowedTestsCannotRun(x);
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const std::string dir = qftest::MakeTempDir("host_shop");
  const std::string card = CardWithSave(dir, 100);
  const std::string saved = qftest::ReadFile(card + "/file000.gci");
  ASSERT_FALSE(saved.empty());
  const pid_t pid = SpawnWindowed(x, dir, card);
  ASSERT_GT(pid, 0);
  ChildGuard guard{pid};
  const std::string err = dir + "/stderr.txt";
  ASSERT_TRUE(PassTheHealthScreen(pid, x, err)) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "PauseMenu: page 5 opened")) << "the load page" << LastLines(err);
  ASSERT_TRUE(PressUntil(pid, x.name(), kSpace, err, "CLoadSaveManager: the save is loaded")) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, kFrontEnd, std::chrono::minutes(4))) << LastLines(err);
  TurnTheRing(pid, x.name(), err, 1, kF);
  TurnTheRing(pid, x.name(), err, 1, kF);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, "world 'Full FrontEnd Shop World': SUCCESS")) << LastLines(err);
  // The machine is ready a second or two after the world is in.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, "CGameMode_Shop: prize ")) << LastLines(err);
  ASSERT_TRUE(WaitForText(pid, err, "PauseMenu: page 17 opened", std::chrono::seconds(30))) << LastLines(err);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  SendKey(x.name(), "Quillfin", kSpace, true, true, std::chrono::milliseconds(150));  // the prize's message
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kShift, err, "PauseMenu: page 16 opened")) << LastLines(err);
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kSpace, err, kPushingFrontEnd, 2, std::chrono::milliseconds(700)))
      << LastLines(err);
  TurnTheRing(pid, x.name(), err, 2, kF);
  ASSERT_TRUE(PressOnceFor(pid, x.name(), kSpace, err, "world 'Credits World': SUCCESS")) << LastLines(err);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ASSERT_TRUE(PressUntilCount(pid, x.name(), kShift, err, kPushingFrontEnd, 3, std::chrono::milliseconds(700)))
      << LastLines(err);
  ASSERT_TRUE(WaitForCount(pid, err, kFrontEnd, 3, std::chrono::minutes(2))) << LastLines(err);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid), 0) << LastLines(err);
  const std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  EXPECT_TRUE(qftest::LinesInOrder(
      log, {"CLoadSaveManager: the save is loaded", kFrontEnd, "world 'Full FrontEnd Shop World': SUCCESS",
            "CGameMode_Shop: prize ", "BGAMESAVE_SAVEINPROGRESS -> BGAMESAVE_SAVEOK", kFrontEnd,
            "world 'Credits World': SUCCESS", kFrontEnd, "Resource list is clean"}));
  EXPECT_NE(qftest::ReadFile(card + "/file000.gci"), saved) << "the shop's save";
}

// --- replays on a hostile host ----------------------------------------------------------------------------

struct Replay {
  std::string log, record, shot;
};

// The boot that loads the sample package, with an input script and the input recorder, on a host whose
// disc reader and threads pause at random (seed 0: no pauses).
Replay Boot(int seed) {
  const std::string dir = qftest::MakeTempDir("host_replay");
  std::ofstream(dir + "/input.txt") << "2-4 A\n3-6 stick=100,0\n5 START B\n10-20 X\n";
  const std::string env = seed ? "PL_TEST_DELAYS=" + std::to_string(seed) : "env -u PL_TEST_DELAYS";
  const Outcome o = RunGame("--headless --frames 40 --out " + dir + " --input " + dir +
                                "/input.txt package=sample mode=CInputRecorderMode",
                            dir, env);
  EXPECT_EQ(o.status, 0) << o.err;
  Replay r;
  // Every line but the date.
  std::string log = qftest::ReadFile(dir + "/debugLog.txt");
  const size_t date = log.find("Current time is");
  if (date != std::string::npos) log.erase(date, log.find('\n', date) - date);
  r.log = log;
  r.record = qftest::ReadFile(dir + "/inputrecord.txt");
  r.shot = qftest::ReadFile(dir + "/screenshot.png");
  return r;
}

TEST(HostReplay, AHostileHostChangesNothing) {
  const Replay calm = Boot(0);
  ASSERT_NE(calm.log.find("CFPackage::fFixup: sample loaded"), std::string::npos) << calm.log;
  ASSERT_FALSE(calm.record.empty());
  ASSERT_FALSE(calm.shot.empty());
  for (int seed : {1, 2, 3}) {
    const Replay hostile = Boot(seed);
    EXPECT_EQ(hostile.log, calm.log) << "seed " << seed;
    EXPECT_EQ(hostile.record, calm.record) << "seed " << seed;
    EXPECT_TRUE(hostile.shot == calm.shot) << "seed " << seed << ": the screenshots differ";
  }
}

}  // namespace

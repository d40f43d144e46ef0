// The demo program run end to end against the X server of the test (each
// case has a server of its own) in a scratch working folder.
// GoogleTest comes before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calvora/ui/demo/demo_main.h"
#include "calvora/ui/demo/x_capture.h"

namespace cvr::ui::demo {
namespace {

namespace fs = std::filesystem;

// FindTopLevel compares window titles with this exactly. It must stay equal to the name in the
// demo's entry descriptor, which DemoMain passes to Window::Create.
constexpr char kName[] = "calvora-ui-window-gl-demo";
constexpr char kLog[] = "calvora-ui-window-gl-demo.log";
constexpr uint32_t kClearColor = 0xEEEEEE;
constexpr uint32_t kStripColor = 0xF0F0F0;
// Screen coordinates of the window's expected place. The menu strip sits above the client, so the
// whole window is 20 + 1200 = 1220 rows high and client row 0 is row 20 of a default Shot.
constexpr int kLeft = 100, kTop = 100, kStrip = 20, kWidth = 1920, kHeight = 1200;
// Long enough for a slow software renderer; only failures wait this long.
constexpr auto kPatience = std::chrono::seconds(60);

// The third case fixes the clock's unit as well: 166667 ticks give 0.0166667 s only if
// kHostCounterFrequency is 10,000,000 per second.
TEST(ImGuiFrameDelta, FirstFrameIsASixtiethAndNoDeltaIsZero) {
  struct {
    uint64_t previous, now;
    float seconds;
  } cases[] = {
      {0, 123456789, 1.0f / 60.0f},        // the first frame: no time since boot
      {5000, 5000, 1e-6f},                 // two frames on one tick
      {5000, 5000 + 166667, 0.0166667f},   // 16.6667 ms
      {9000, 8000, 1.0f / 60.0f},          // a clock going back
  };
  for (const auto& c : cases) {
    // The tolerance is a tenth of the shortest step, so a delta of 0 in the second case would miss
    // 1e-6 by too much and fail.
    EXPECT_NEAR(ImGuiFrameDelta(c.previous, c.now), c.seconds, 1e-7f) << c.previous << " " << c.now;
  }
}

// Polls every 50 ms and tests the condition before the clock, so one that already holds returns
// without sleeping. Callers let the condition store what it looked at; after the return they hold
// the last value examined, whether the wait succeeded or not.
bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A file that does not exist yet reads as empty text, so a log can be polled before the program
// has created it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of the program in a folder of its own, killed if still running at
// the end of the test.
class DemoRun {
 public:
  // With terminal set, standard error is a terminal: a console is attached.
  DemoRun(std::vector<std::string> args, std::vector<std::string> env_changes = {}, bool terminal = false) {
    // The process id keeps test processes running side by side apart, the counter keeps runs
    // within one process apart. Whatever an earlier process with the same id left there is removed
    // first.
    dir_ = fs::temp_directory_path() / ("calvora-demo-" + std::to_string(getpid()) + "-" +
                                        std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    int terminal_fd = -1;
    if (terminal) {
      // O_NONBLOCK lets err() read what has arrived and return instead of waiting for more.
      // O_NOCTTY, here and below, keeps the terminal from becoming the test's controlling
      // terminal.
      terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
      EXPECT_GE(terminal_, 0);
      if (terminal_ >= 0 && grantpt(terminal_) == 0 && unlockpt(terminal_) == 0) {
        terminal_fd = open(ptsname(terminal_), O_RDWR | O_NOCTTY);
      }
      EXPECT_GE(terminal_fd, 0);
    }
    pid_ = fork();
    // In the child, a step that fails leaves through _exit, which skips the exit handlers and
    // buffered output inherited from the test process. WaitForExit then answers 127.
    if (pid_ == 0) {
      // This comes before the output files are opened, since their relative names must land in the
      // run's folder. A relative CALVORA_DEMO_PATH would be looked up from here too.
      if (chdir(dir_.c_str()) != 0) _exit(127);
      for (const auto& change : env_changes) {
        // NAME=value sets a variable and a bare NAME removes it: "DISPLAY" unsets the display,
        // while "MESA_GL_VERSION_OVERRIDE=4.3COMPAT" is split at its first equals sign.
        const size_t eq = change.find('=');
        if (eq == std::string::npos) {
          unsetenv(change.c_str());
        } else {
          setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
        }
      }
      if (!freopen("stdout.txt", "w", stdout)) _exit(127);
      if (terminal_fd >= 0 ? dup2(terminal_fd, STDERR_FILENO) < 0 : !freopen("stderr.txt", "w", stderr)) {
        _exit(127);
      }
      std::vector<char*> argv = {const_cast<char*>(CALVORA_DEMO_PATH)};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The child has its own copy. With this one closed, the terminal's far side closes when the
    // program ends, and reads from terminal_ then fail instead of finding it still open.
    if (terminal_fd >= 0) close(terminal_fd);
  }
  ~DemoRun() {
    // A process already reaped must not be signalled, because its id may belong to another process
    // by now. One that has ended but was not reaped still holds its id, so the kill does no harm
    // and waitpid collects it.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
    // A failed test keeps its folder, with the log, the output files and the pictures
    // KeepOnFailure put there.
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
  }

  const fs::path& dir() const { return dir_; }
  pid_t pid() const { return pid_; }
  std::string log() const { return ReadFile(dir_ / kLog); }
  std::string out() const { return ReadFile(dir_ / "stdout.txt"); }
  // What reached standard error so far.
  std::string err() {
    if (terminal_ < 0) return ReadFile(dir_ / "stderr.txt");
    char buffer[4096];
    // Reading takes the text out of the terminal, so it is gathered in terminal_text_ and later
    // calls still return the earlier part. The loop stops at end of file or an error, which
    // includes having nothing to read at the moment.
    for (ssize_t n; (n = read(terminal_, buffer, sizeof(buffer))) > 0;) terminal_text_.append(buffer, size_t(n));
    return terminal_text_;
  }

  bool WaitForLog(const std::string& text) {
    // The wait also ends when the program does, so a crash at start-up does not cost the full
    // minute. The log is then read once more, as the line may have been written between the last
    // look and the exit.
    return WaitFor([&] { return log().find(text) != std::string::npos || HasExited(); }) &&
           log().find(text) != std::string::npos;
  }
  // The exit code, or -1 when the program did not end in time.
  int WaitForExit() {
    if (!WaitFor([&] { return HasExited(); })) return -1;
    // Death by a signal is reported the way a shell does it: SIGKILL, number 9, gives 137.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

 private:
  bool HasExited() {
    // waitpid hands out the status a single time, so the result is kept and later calls do not ask
    // again. status_ means something only once exited_ is set.
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }

  static inline int counter_ = 0;
  fs::path dir_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  int terminal_ = -1;
  std::string terminal_text_;
};

// A running demo with its top-level window found on the test's display.
class DemoWindowTest : public ::testing::Test {
 protected:
  // A null name means the DISPLAY variable, which the program inherits as well, so both talk to
  // the same server. A failed open is reported by Start.
  void SetUp() override { display_ = XOpenDisplay(nullptr); }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  void Start(std::vector<std::string> args = {}) {
    ASSERT_NE(display_, nullptr) << "the tests run on an X server of their own";
    run_ = std::make_unique<DemoRun>(std::move(args));
    ASSERT_TRUE(run_->WaitForLog("Successfully created OpenGL context:")) << run_->log() << run_->err();
    // The assignment keeps the window's id for the rest of the test; 0 stands for not found yet.
    ASSERT_TRUE(WaitFor([&] { return (top_level_ = FindTopLevel()) != 0; }));
  }

  ::Window FindTopLevel() {
    ::Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    // Lists the direct children of the root window and no deeper, so a window that a window
    // manager had put inside a frame of its own would not be found by its title.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) && name) {
        if (std::string(name) == kName) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  Capture Shot(int x = kLeft, int y = kTop, int w = kWidth, int h = kStrip + kHeight) {
    Capture capture;
    EXPECT_TRUE(CaptureRoot(display_, x, y, w, h, &capture));
    return capture;
  }
  // Keeps the picture of a failing test next to its log.
  void KeepOnFailure(const Capture& capture, const char* name) {
    // Call this after the checks: it saves a picture only if something has already failed, which
    // is also when the run's folder is kept.
    if (::testing::Test::HasFailure()) SavePng(capture, (run_->dir() / name).string());
  }
  // Painted: most of the client shows the clear colour.
  bool Painted(const Capture& c) {
    // The bar is 1920 * 1200 / 4 = 576,000 pixels, which leaves ImGui's windows room to cover much
    // of the client.
    return c.CountColor(0, kStrip, kWidth, kHeight, kClearColor) > int64_t(kWidth) * kHeight / 4;
  }
  // The profiler's header covers the client's top-left corner.
  bool ProfilerShown(const Capture& c) {
    // One pixel of the 50 by 9 area in another colour is enough. An unpainted window would pass
    // too, so establish Painted before relying on this.
    return c.CountColor(10, kStrip + 10, 50, 9, kClearColor) < 50 * 9;
  }
  // The frame graph's panel, below the other views' few rows, between
  // ImGui's two windows.
  bool GraphShown(const Capture& c) {
    // More than half of the 320 by 60 area, 9,600 pixels, must be covered, so a little text
    // reaching into it does not count as the graph.
    return c.CountColor(320, kStrip + 160, 320, 60, kClearColor) < 320 * 60 / 2;
  }

  void Focus() {
    XSetInputFocus(display_, top_level_, RevertToParent, CurrentTime);
    // xdotool has a connection of its own. Without the round trip its keys could reach the server
    // before the focus request does.
    XSync(display_, False);
  }
  void Xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }
  // Asks the window to close as a window manager does, with a WM_PROTOCOLS message, and leaves the
  // closing to the program. With an empty event mask the server delivers it to the client that
  // created the window.
  void SendDeleteWindow() {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = top_level_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, top_level_, False, NoEventMask, &event);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  std::unique_ptr<DemoRun> run_;
  ::Window top_level_ = 0;
};

TEST_F(DemoWindowTest, OpensWithItsGeometryTitleClassAndGlLog) {
  Start();
  // The lines after the first reach the file a little later.
  for (const char* line : {"GL_VENDOR:", "GL_VERSION: 4.5", "GL_RENDERER:",
                           "GL_SHADING_LANGUAGE_VERSION:", "ARB_bindless_texture is not available"}) {
    EXPECT_TRUE(run_->WaitForLog(line)) << line;
  }
  const std::string log = run_->log();
  // Looked at after the expected lines have arrived, so the log searched covers the creation of
  // the context.
  for (const char* failure : {"Failed", "failed", "Unable"}) EXPECT_EQ(log.find(failure), std::string::npos) << log;

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display_, top_level_, &attributes));
  int x = 0, y = 0;
  ::Window child;
  // The attributes give a position relative to the parent window; translating the window's own
  // origin gives the place on the screen.
  XTranslateCoordinates(display_, top_level_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, kLeft);
  EXPECT_EQ(y, kTop);
  EXPECT_EQ(attributes.width, kWidth);
  EXPECT_EQ(attributes.height, kStrip + kHeight) << "the client below the menu strip";
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(display_, top_level_, &hint));
  EXPECT_STREQ(hint.res_class, "CalvoraWindowClass");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // The loop thread carries its name.
  bool named = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(run_->pid()) + "/task")) {
    // The kernel ends the name with a newline and keeps at most 15 characters of it; this one has
    // 10.
    named |= ReadFile(task.path() / "comm") == "Win32 Loop\n";
  }
  EXPECT_TRUE(named);
}

TEST_F(DemoWindowTest, PaintsMenusImGuiAndTheClearColourContinuously) {
  Start();
  Capture first;
  ASSERT_TRUE(WaitFor([&] {
    first = Shot();
    return Painted(first);
  }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Capture second = Shot();
  // The strip's own background, with text on it.
  EXPECT_GT(second.CountColor(0, 0, kWidth, kStrip, kStripColor), kWidth * kStrip / 2);
  // One pixel in another colour among the 80 * 20 = 1,600 is enough to show that text was drawn.
  EXPECT_LT(second.CountColor(0, 0, 80, kStrip, kStripColor), 80 * kStrip) << "the menu names";
  // ImGui's dark window backgrounds over the clear colour: the demo window
  // opens at (650, 20), 550 by 680.
  int64_t dark = 0;
  // In the picture the demo window covers columns 650 to 1199 and rows 40 to 719, the strip's 20
  // rows included. The scan stays inside that, at columns 660 to 1189 and rows 80 to 699, which
  // makes 530 * 620 pixels.
  for (int y = kStrip + 60; y < kStrip + 680; ++y) {
    for (int x = 660; x < 1190; ++x) {
      const uint32_t p = second.at(x, y);
      dark += ((p >> 16) & 0xFF) < 0x50 && ((p >> 8) & 0xFF) < 0x50 && (p & 0xFF) < 0x60;
    }
  }
  EXPECT_GT(dark, 530 * 620 / 2);
  EXPECT_FALSE(ProfilerShown(second));
  EXPECT_TRUE(WaitFor([&] { return Shot().pixels != first.pixels; })) << "painting goes on";
  KeepOnFailure(second, "screen.png");
}

TEST_F(DemoWindowTest, F3ShowsTheProfilerAndThreeMorePressesHideIt) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  Focus();
  // Timers, threads, the graph, hidden.
  struct {
    bool shown, graph;
  } presses[] = {{true, false}, {true, false}, {true, true}, {false, false}};
  for (const auto& press : presses) {
    Xdotool("key F3");
    Capture shot;
    // The program handles the key in its own time, so the picture is polled. Both conditions must
    // hold in the same picture, or two different frames could satisfy one each.
    EXPECT_TRUE(WaitFor([&] {
      shot = Shot();
      return ProfilerShown(shot) == press.shown && GraphShown(shot) == press.graph;
    })) << "expected shown " << press.shown << " graph " << press.graph;
    KeepOnFailure(shot, "screen.png");
  }
}

TEST_F(DemoWindowTest, ShowProfilerFlagShowsItFromTheFirstFrame) {
  Start({"--show_profiler"});
  Capture shot;
  ASSERT_TRUE(WaitFor([&] {
    shot = Shot();
    return Painted(shot);
  }));
  // Checked on the very picture that first counted as painted, with no key sent, so the display
  // must come from the flag alone.
  EXPECT_TRUE(ProfilerShown(shot));
  KeepOnFailure(shot, "screen.png");
}

enum class ClosePath { kFileClose, kFileCloseByKeys, kAltF4, kDeleteWindow, kDestroyedFromOutside };

class DemoCloseTest : public DemoWindowTest, public ::testing::WithParamInterface<ClosePath> {};

// The ways of closing must all end in the demo's on_closed listener. It logs the line, destroys
// the ImGui drawer, which writes imgui.ini, flushes the log and exits with 1. Waiting for the exit
// first means the log and the settings file are complete when they are checked.
TEST_P(DemoCloseTest, EndsWithOneLogsTheDeathAndWritesImGuiSettings) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  Focus();
  switch (GetParam()) {
    case ClosePath::kFileClose:
      // "File" at the strip's left, then "Close", the drop-down's first row.
      Xdotool("mousemove " + std::to_string(kLeft + 6) + " " + std::to_string(kTop + 8) + " click 1");
      // Gives the drop-down time to open; a click sent too early would land on the client instead
      // of on Close.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      Xdotool("mousemove " + std::to_string(kLeft + 12) + " " + std::to_string(kTop + kStrip + 10) +
              " click 1");
      break;
    case ClosePath::kFileCloseByKeys:
      // File opens with Close lit; Down wraps round to it.
      Xdotool("key alt+f Down Return");
      break;
    case ClosePath::kAltF4:
      Xdotool("key alt+F4");
      break;
    case ClosePath::kDestroyedFromOutside:
      // Unlike the delete message, windowclose destroys the window outright without asking the
      // program.
      Xdotool("windowclose " + std::to_string(top_level_));
      break;
    case ClosePath::kDeleteWindow:
      SendDeleteWindow();
      break;
  }
  EXPECT_EQ(run_->WaitForExit(), 1);
  EXPECT_NE(run_->log().find("User-initiated death!"), std::string::npos);
  EXPECT_TRUE(fs::exists(run_->dir() / "imgui.ini"));
}

INSTANTIATE_TEST_SUITE_P(Paths, DemoCloseTest,
                         ::testing::Values(ClosePath::kFileClose, ClosePath::kFileCloseByKeys,
                                           ClosePath::kAltF4, ClosePath::kDeleteWindow,
                                           ClosePath::kDestroyedFromOutside));

// The strip's titles with the fixed font: File from 0 to 40, Debug from 40
// to 86; the open or selected one is lit.
constexpr uint32_t kTitleLit = 0x3178C6;
constexpr int kDebugTitle = 40;

bool TitleLit(const Capture& c, int left) {
  // Samples 30 columns by 16 rows inside the title and wants more than 240 of the 480 pixels lit,
  // as the title's text takes some of them. For Debug that is columns 44 to 73, well within 40 to
  // 86.
  return c.CountColor(left + 4, 2, 30, kStrip - 4, kTitleLit) > 30 * (kStrip - 4) / 2;
}

TEST_F(DemoWindowTest, F10ThenRightSelectsDebugWhoseFirstItemShowsTheProfiler) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  Focus();
  Xdotool("key F10 Right");
  Capture shot;
  EXPECT_TRUE(WaitFor([&] {
    shot = Shot();
    return TitleLit(shot, kDebugTitle) && !TitleLit(shot, 0);
  }));
  EXPECT_FALSE(ProfilerShown(shot)) << "the keys went to the menus, not to the window";
  // Down goes to the first row, Toggle Profiler Display, and Return runs it. The wait below also
  // requires the title to go dark, which shows that the menu closed.
  Xdotool("key Down Return");
  EXPECT_TRUE(WaitFor([&] {
    shot = Shot();
    return ProfilerShown(shot) && !TitleLit(shot, kDebugTitle);
  }));
  KeepOnFailure(shot, "screen.png");
}

TEST_F(DemoWindowTest, OneClickSwitchesFromFileToDebug) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  Focus();
  const std::string strip_y = std::to_string(kTop + 8);
  Xdotool("mousemove " + std::to_string(kLeft + 6) + " " + strip_y + " click 1");
  // File must be seen open before the next click, or the test would not show that a single click
  // moves from one open menu to the other.
  ASSERT_TRUE(WaitFor([&] { return TitleLit(Shot(), 0); }));
  Xdotool("mousemove " + std::to_string(kLeft + kDebugTitle + 6) + " " + strip_y + " click 1");
  ASSERT_TRUE(WaitFor([&] { return TitleLit(Shot(), kDebugTitle); }));
  // Debug's first row, where the client would take the click if Debug
  // had closed.
  Xdotool("mousemove " + std::to_string(kLeft + kDebugTitle + 12) + " " +
          std::to_string(kTop + kStrip + 10) + " click 1");
  Capture shot;
  EXPECT_TRUE(WaitFor([&] {
    shot = Shot();
    return ProfilerShown(shot);
  }));
  KeepOnFailure(shot, "screen.png");
}

TEST_F(DemoWindowTest, ALostConnectionLogsAFatalLineAndEndsWithOne) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  // windowkill cuts the program's connection to the server, so no close event can reach it and the
  // normal closing path does not run.
  Xdotool("windowkill " + std::to_string(top_level_));
  EXPECT_EQ(run_->WaitForExit(), 1);
  const std::string log = run_->log();
  EXPECT_NE(log.find("X> "), std::string::npos) << log;
  EXPECT_NE(log.find("Lost the connection to the X server"), std::string::npos) << log;
  // Xlib's own handler for a broken connection prints a line starting with XIO; its absence shows
  // that the program's handling came first.
  EXPECT_EQ(run_->err().find("XIO"), std::string::npos) << run_->err();
}

// CPU seconds the process has used, all threads.
double CpuSeconds(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The second field is the command name in parentheses and may itself hold spaces or parentheses,
  // so counting starts after the last one. Skipping two characters lands on the state, field 3.
  // The process must not have been reaped yet: without any stat text substr would throw.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // State is field 3; user and system time are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  // The kernel counts in clock ticks: at 100 per second, 20 user and 10 system ticks make 0.3 s.
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// kUnmap takes the window off the screen; kIconifiedState leaves it mapped and just marks it
// hidden, so the program has to heed the property and not the map state alone.
enum class Hide { kUnmap, kIconifiedState };

class DemoHiddenTest : public DemoWindowTest, public ::testing::WithParamInterface<Hide> {
 protected:
  // A window manager's mark of an iconified window it keeps mapped.
  void SetHiddenState(bool hidden) {
    const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    if (hidden) {
      Atom value = XInternAtom(display_, "_NET_WM_STATE_HIDDEN", False);
      // Xlib takes 32-bit property data as an array of long, whatever the size of long, and an
      // Atom already has that size.
      XChangeProperty(display_, top_level_, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&value), 1);
    } else {
      XDeleteProperty(display_, top_level_, state);
    }
    XSync(display_, False);
  }
  bool Unmapped() {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, top_level_, &attributes) && attributes.map_state == IsUnmapped;
  }
};

TEST_P(DemoHiddenTest, PaintsNothingWhileHiddenAndAtOnceWhenShown) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Painted(Shot()); }));
  if (GetParam() == Hide::kUnmap) {
    Xdotool("windowunmap " + std::to_string(top_level_));
    ASSERT_TRUE(WaitFor([&] { return Unmapped(); }));
  } else {
    SetHiddenState(true);
  }
  // A frame under way when the window went may still finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Visible painting never rests, since a painted frame asks for the next one. Low use over these
  // seconds therefore shows that hiding broke that cycle.
  const double before = CpuSeconds(run_->pid());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double used = CpuSeconds(run_->pid()) - before;
  EXPECT_LT(used, 0.3) << "a tenth of a core at most over 3 s";

  // A window merely marked hidden still has its last frame on the screen, and that frame alone
  // would pass Painted. Comparing with this picture makes the final wait ask for a newly drawn
  // one.
  const Capture hidden = Shot();
  if (GetParam() == Hide::kUnmap) {
    Xdotool("windowmap " + std::to_string(top_level_));
  } else {
    SetHiddenState(false);
  }
  Capture shot;
  EXPECT_TRUE(WaitFor([&] {
    shot = Shot();
    return Painted(shot) && shot.pixels != hidden.pixels;
  })) << "painting resumes";
  KeepOnFailure(shot, "screen.png");
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoHiddenTest, ::testing::Values(Hide::kUnmap, Hide::kIconifiedState));

// Fatal texts reach standard error whether or not it is a terminal.
TEST(DemoProgram, FailuresAndInformationFlags) {
  constexpr char kGlFatal[] = "Ensure you have the latest drivers";
  struct {
    const char* what;
    std::vector<std::string> args;
    // Entries follow DemoRun's rule: a bare name is removed, NAME=value is set.
    std::vector<std::string> env;
    bool terminal;
    int exit_code;
    const char* in_log;     // or null
    const char* in_output;  // standard output and error, or null
  } cases[] = {
      {"no display", {}, {"DISPLAY"}, false, 1, "Failed to initialize main window",
       "Failed to initialize main window"},
      {"no display, on a terminal", {}, {"DISPLAY"}, true, 1, "Failed to initialize main window",
       "Failed to initialize main window"},
      {"GL 4.3", {}, {"MESA_GL_VERSION_OVERRIDE=4.3COMPAT"}, false, 1, "X> ", kGlFatal},
      {"GL 4.3, on a terminal", {}, {"MESA_GL_VERSION_OVERRIDE=4.3COMPAT"}, true, 1, "X> ", kGlFatal},
      {"version", {"--version"}, {}, false, 0, nullptr, "1.0"},
      {"help", {"--help"}, {}, false, 1, nullptr, "gl_debug"},
      {"help lists the base flags", {"--help"}, {}, false, 1, nullptr, "log_file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoRun run(c.args, c.env, c.terminal);
    // The exit is awaited before the log and output are read, so they hold all the program wrote
    // there.
    EXPECT_EQ(run.WaitForExit(), c.exit_code);
    if (c.in_log) {
      EXPECT_NE(run.log().find(c.in_log), std::string::npos) << run.log();
    }
    if (c.in_output) {
      EXPECT_NE((run.out() + run.err()).find(c.in_output), std::string::npos) << run.out() << run.err();
    }
  }
}

}  // namespace
}  // namespace cvr::ui::demo

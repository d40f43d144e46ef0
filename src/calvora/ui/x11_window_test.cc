// GoogleTest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include "calvora/ui/x11_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "calvora/ui/graphics_context.h"
#include "calvora/ui/menu_layout.h"

namespace cvr::ui {
namespace {

// Position is in root window coordinates, as GeometryOf fills it in. The defaulted comparison lets
// EXPECT_EQ check all four numbers at once.
struct Geometry {
  int x, y;
  unsigned width, height;
  bool operator==(const Geometry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages.
// Geometry{100, 100, 200, 150} prints as 200x150+100+100.
void PrintTo(const Geometry& g, std::ostream* os) {
  *os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// Runs a real window on its own loop thread while the test body stays on the GoogleTest thread.
// Tests reach the window in two ways: straight through WndProc or HandleXEvent inside OnLoop,
// where the listeners have run by the time the call returns, or through the X server from a second
// connection, where the effect arrives later and has to be awaited with Settle or Eventually.
class X11WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    loop_ = std::make_unique<X11Loop>();
    window_ = std::make_unique<X11Window>(loop_.get(), L"Test window");
    bool created = false;
    // Creation happens on the loop thread. The result can come back through a captured local
    // because PostAndWait does not return before the lambda has run.
    loop_->PostAndWait([&] { created = window_->OnCreate(); });
    ASSERT_TRUE(created);
    // Later expectations build on this size: the geometry test starts from 200x150, and the resize
    // test sends the same size to show that nothing is laid out again.
    window_->Resize(200, 150);
    // The events of the first map are drained here, before a test calls Record, so that they do
    // not show up in its expected lists.
    Settle();
    // A second client, as a desktop tool would be.
    other_ = ConnectToXServer();
    ASSERT_NE(other_, nullptr);
  }

  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, and then the second connection may
    // never have been opened.
    if (other_) XCloseDisplay(other_);
    // The window holds a raw pointer to the loop and is destroyed on the loop's thread, so it has
    // to go while the loop still exists.
    loop_->PostAndWait([&] { window_.reset(); });
    loop_.reset();
  }

  // Blocks until fn has run, so fn may capture the caller's locals by reference. Tests also pass
  // an empty function, just to wait for the loop thread to come round once more.
  void OnLoop(const std::function<void()>& fn) { loop_->PostAndWait(fn); }

  // Whether `holds`, checked on the loop thread, comes true within a few
  // seconds of X traffic.
  bool Eventually(const std::function<bool()>& holds) {
    // 500 tries with 10 ms between them give at least five seconds before giving up. A timeout
    // returns false and fails nothing by itself, so callers wrap the call in ASSERT_TRUE or
    // EXPECT_TRUE. Predicates may also store what they found in a captured local, as the menu
    // tests do with the drop-down's window.
    for (int i = 0; i < 500; ++i) {
      bool done = false;
      OnLoop([&] { done = holds(); });
      if (done) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Lets the server run the window's requests and the window handle the
  // events they cause (a map brings a focus request, which brings FocusIn).
  void Settle() {
    for (int round = 0; round < 3; ++round) {
      OnLoop([&] {
        // The False keeps the events that arrive during the sync in the queue. True would discard
        // them, and the window would never handle them.
        if (window_->x_display()) XSync(window_->x_display(), False);
      });
      // A separate trip, so that the loop gets a turn to handle what the sync brought in before
      // the next round.
      OnLoop([] {});
    }
  }

  Geometry GeometryOf(::Window window) {
    Settle();
    ::Window root, child;
    int x, y, root_x, root_y;
    unsigned width, height, border, depth;
    // The question goes through the second connection, so the answer is the server's view and not
    // what the window believes. The x and y from this call are relative to the parent window and
    // are not used.
    XGetGeometry(other_, window, &root, &x, &y, &width, &height, &border, &depth);
    // Translating the window's own origin gives its place on the screen, also for a child: a
    // client area below the menu strip of a window at (100, 100) comes out at y = 100 plus the
    // strip's height.
    XTranslateCoordinates(other_, window, root, 0, 0, &root_x, &root_y, &child);
    return {root_x, root_y, width, height};
  }

  // Sends a button press and release from the other client.
  void Click(::Window window, int x, int y) {
    // These events are made up and sent straight to the window. The real pointer does not move,
    // and x and y are relative to that window, so they may even lie outside it.
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event = {};
      event.xbutton.type = type;
      event.xbutton.window = window;
      event.xbutton.button = 1;
      event.xbutton.x = x;
      event.xbutton.y = y;
      event.xbutton.same_screen = True;
      // With an empty event mask the server delivers the event to the client that created the
      // window, whatever events that client selected.
      XSendEvent(other_, window, False, NoEventMask, &event);
    }
    // Makes sure the server has taken both events. It does not wait for the window to handle them;
    // callers poll for the effect.
    XSync(other_, False);
  }

  // Only builds the event; the caller sends it. The keycode comes from the server's current
  // keyboard map, and modifiers have to be given in state because no modifier key is really
  // pressed: Shift+A is XK_a with ShiftMask.
  XEvent KeyPressOf(::Window window, KeySym keysym, unsigned state) {
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.window = window;
    event.xkey.keycode = XKeysymToKeycode(other_, keysym);
    event.xkey.state = state;
    event.xkey.same_screen = True;
    return event;
  }

  // Sends the event twice from the other client: the first closes, the
  // second finds the window gone.
  void ExpectClosedOnceBy(XEvent event) {
    // Adds the listeners itself, so a test that uses this helper must not call Record as well, or
    // each event would be logged twice.
    Record();
    // The xany view overlays the key and client message variants, whose window field sits in the
    // same place, so one helper serves both kinds of event.
    XSendEvent(other_, event.xany.window, False, NoEventMask, &event);
    XSendEvent(other_, event.xany.window, False, NoEventMask, &event);
    XSync(other_, False);
    // A top_level() of 0 is the sign that the window is gone. The exact comparison below then also
    // catches a second closing or closed.
    ASSERT_TRUE(Eventually([&] { return window_->top_level() == 0; }));
    EXPECT_EQ(events_, (std::vector<std::string>{"closing", "closed"}));
  }

  // Records every listener call of the window as a short text.
  void Record() {
    // The lambdas keep the bare name pointer, which is fine for the string literals passed here
    // but would dangle for a temporary string.
    auto ui = [this](const char* name) {
      return [this, name](UIEvent*) { events_.push_back(name); };
    };
    window_->on_closing.AddListener(ui("closing"));
    window_->on_closed.AddListener(ui("closed"));
    window_->on_resize.AddListener(ui("resize"));
    window_->on_layout.AddListener(ui("layout"));
    window_->on_visible.AddListener(ui("visible"));
    window_->on_hidden.AddListener(ui("hidden"));
    window_->on_got_focus.AddListener(ui("got_focus"));
    window_->on_lost_focus.AddListener(ui("lost_focus"));
    window_->on_paint.AddListener(ui("paint"));
    // Logs name:code, such as key_down:65. handle_ is read when the event fires, so a test may
    // still change it after Record.
    auto key = [this](const char* name) {
      return [this, name](KeyEvent* e) {
        events_.push_back(std::string(name) + ":" + std::to_string(e->key_code()));
        e->set_handled(handle_);
      };
    };
    window_->on_key_down.AddListener(key("key_down"));
    window_->on_key_up.AddListener(key("key_up"));
    window_->on_key_char.AddListener(key("key_char"));
    // Logs name:button@x,y/dy. A left press at (10, 20) gives down:1@10,20/0, and a wheel step of
    // -120 at (30, 40) gives wheel:0@30,40/-120.
    auto mouse = [this](const char* name) {
      return [this, name](MouseEvent* e) {
        events_.push_back(std::string(name) + ":" + std::to_string(static_cast<int>(e->button())) +
                          "@" + std::to_string(e->x()) + "," + std::to_string(e->y()) + "/" +
                          std::to_string(e->dy()));
        e->set_handled(handle_);
      };
    };
    window_->on_mouse_down.AddListener(mouse("down"));
    window_->on_mouse_up.AddListener(mouse("up"));
    window_->on_mouse_move.AddListener(mouse("move"));
    window_->on_mouse_wheel.AddListener(mouse("wheel"));
  }

  std::unique_ptr<X11Loop> loop_;
  std::unique_ptr<X11Window> window_;
  // A connection of its own, used from the test thread and not shared with the window's loop.
  Display* other_ = nullptr;
  // No lock guards this. Tests read it inside OnLoop or after a call that waited for the loop
  // thread.
  std::vector<std::string> events_;
  // What the key and mouse listeners of Record pass to set_handled.
  bool handle_ = false;
};

// Records what a frame does with its context.
class RecordingContext : public GraphicsContext {
 public:
  // Log and flag are borrowed from the test and must outlive the context, which belongs to the
  // window once it is handed over.
  RecordingContext(Window* window, std::vector<std::string>* log, bool* deleted)
      : GraphicsContext(nullptr, window), log_(log), deleted_(deleted) {}
  // Reports through a bool outside the object, since the object itself can no longer be asked
  // after the window has deleted it.
  ~RecordingContext() override { *deleted_ = true; }
  // There is no drawer, so paint listeners in a test with this context must not draw.
  ImmediateDrawer* immediate_drawer() override { return nullptr; }
  // The answer steers the frame: when it is true, the frame neither makes the context current nor
  // clears it afterwards.
  bool is_current() override { return current_; }
  bool MakeCurrent() override {
    log_->push_back("make_current");
    current_ = true;
    return true;
  }
  void ClearCurrent() override {
    log_->push_back("clear_current");
    current_ = false;
  }
  void BeginSwap() override { log_->push_back("begin_swap"); }
  void EndSwap() override { log_->push_back("end_swap"); }

 private:
  std::vector<std::string>* log_;
  bool* deleted_;
  bool current_ = false;
};

TEST_F(X11WindowTest, InvalidatingPaintsOneFrameOnTheLoop) {
  bool deleted = false;
  auto context = std::make_unique<RecordingContext>(window_.get(), &events_, &deleted);
  // Kept because ownership moves to the window on the next line. The pointer stays good until the
  // window is closed at the end of the test.
  RecordingContext* frame_context = context.get();
  OnLoop([&] { window_->SetContext(std::move(context)); });
  auto step = [this](const char* name) { return [this, name](UIEvent*) { events_.push_back(name); }; };
  window_->on_painting.AddListener(step("painting"));
  window_->on_paint.AddListener(step("paint"));
  // Added after the paint recorder, so the nested message arrives in the middle of a frame. If it
  // were let through, this listener would call itself without end.
  window_->on_paint.AddListener([&](UIEvent*) {
    // A paint while one runs is dropped.
    window_->WndProc(window_->client(), kMsgPaint, 0, 0);
  });
  window_->on_painted.AddListener(step("painted"));
  const std::vector<std::string> frame = {"make_current", "begin_swap", "painting", "paint",
                                          "painted",      "end_swap",   "clear_current"};
  window_->Invalidate();
  // Compares with >= because the first map can cause a frame of its own; the exact check follows
  // once the log is cleared.
  ASSERT_TRUE(Eventually([&] { return events_.size() >= frame.size(); }));
  Settle();  // an Expose of the first map may ask for one more frame
  // Clearing the log and both calls to Invalidate share one loop task, so no frame can run between
  // them and split them into two.
  OnLoop([&] {
    events_.clear();
    window_->Invalidate();
    window_->Invalidate();  // one frame for both
  });
  ASSERT_TRUE(Eventually([&] { return events_.size() >= frame.size(); }));
  // Gives a surplus frame one more turn to show. It would turn the seven expected entries into
  // fourteen.
  OnLoop([] {});
  EXPECT_EQ(events_, frame);

  // A context that is current already stays current.
  OnLoop([&] {
    // Called before the log is cleared, because it logs make_current itself.
    frame_context->MakeCurrent();
    events_.clear();
    window_->WndProc(window_->client(), kMsgPaint, 0, 0);
  });
  // Neither make_current nor clear_current appears: a frame gives up only a context that it made
  // current itself.
  EXPECT_EQ(events_, (std::vector<std::string>{"begin_swap", "painting", "paint", "painted",
                                               "end_swap"}));
  // Closing has to delete the context within this call, as the flag is checked right after it.
  OnLoop([&] { window_->Close(); });
  EXPECT_TRUE(deleted);
}

// One message for WndProc, with the log entries and the answer expected from it. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct MessageCase {
  const char* name;
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
  std::vector<std::string> events;
  int64_t result = 0;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class WindowProcedureTest : public X11WindowTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(WindowProcedureTest, FiresTheListenersAndAnswers) {
  const MessageCase& c = GetParam();
  Record();
  // Starts away from 0, the answer most cases expect, so that a 0 has to come from WndProc.
  int64_t result = -1;
  OnLoop([&] { result = window_->WndProc(window_->client(), c.message, c.wparam, c.lparam); });
  EXPECT_EQ(events_, c.events);
  EXPECT_EQ(result, c.result);
}

// Travels in lparam and comes back in the log as @10,20.
constexpr int64_t kAt = PackPoint(10, 20);

// Buttons are logged as left 1, right 2, middle 3. An extra button's number sits in the upper 16
// bits of wparam: 1 << 16 is logged as button 4, 2 << 16 as 5, and 3 << 16 fires nothing. The
// wheel's step sits there too, as a signed 16-bit number: 0xFF88 is 65416 - 65536 = -120. Its
// point (130, 140), less the window's origin (100, 100), gives (30, 40).
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowProcedureTest,
    testing::Values(
        MessageCase{"move", kMsgMouseMove, 0, kAt, {"move:0@10,20/0"}},
        MessageCase{"left_down", kMsgLeftButtonDown, 0, kAt, {"down:1@10,20/0"}},
        MessageCase{"right_up", kMsgRightButtonUp, 0, kAt, {"up:2@10,20/0"}},
        MessageCase{"middle_down", kMsgMiddleButtonDown, 0, kAt, {"down:3@10,20/0"}},
        MessageCase{"x1_down", kMsgExtraButtonDown, 1 << 16, kAt, {"down:4@10,20/0"}},
        MessageCase{"x2_up", kMsgExtraButtonUp, 2 << 16, kAt, {"up:5@10,20/0"}},
        MessageCase{"x3_is_nothing", kMsgExtraButtonDown, 3 << 16, kAt, {}},
        // The wheel comes in screen coordinates; the window is at (100, 100).
        MessageCase{"wheel", kMsgMouseWheel, uint64_t{0xFF88} << 16, PackPoint(130, 140),
                    {"wheel:0@30,40/-120"}},
        MessageCase{"double_click_is_swallowed", kMsgLeftButtonDoubleClick, 0, kAt, {}},
        MessageCase{"horizontal_wheel_is_swallowed", kMsgMouseHorizontalWheel, 120 << 16, kAt, {}},
        MessageCase{"key_down", kMsgKeyDown, 0x41, 0, {"key_down:65"}},
        MessageCase{"key_up", kMsgKeyUp, 0x41, 0, {"key_up:65"}},
        MessageCase{"char", kMsgChar, 'a', 0, {"key_char:97"}},
        MessageCase{"system_key_has_no_listener", kMsgSysKeyDown, 0x46, kKeyAltDown, {}},
        MessageCase{"got_focus", kMsgSetFocus, 0, 0, {"got_focus"}},
        MessageCase{"lost_focus", kMsgKillFocus, 0, 0, {"lost_focus"}},
        MessageCase{"shown", kMsgShowWindow, 1, 0, {"visible"}},
        MessageCase{"hidden", kMsgShowWindow, 0, 0, {"hidden"}},
        MessageCase{"activated", kMsgActivateApp, 1, 0, {"visible"}},
        MessageCase{"same_size", kMsgSize, 0, 0, {"resize"}},
        MessageCase{"paint_without_context", kMsgPaint, 0, 0, {}},
        MessageCase{"erase", kMsgEraseBackground, 0, 0, {}},
        MessageCase{"tablet_query", kMsgTabletGestureQuery, 0, 0, {}, kTabletGestureFlags}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The offset makes an id that stands for neither the client nor the top-level window. Since
// kMsgClose is among the messages, the top-level window must also survive.
TEST_F(X11WindowTest, MessagesForAnotherWindowFireNothing) {
  Record();
  OnLoop([&] {
    for (uint32_t message : {kMsgLeftButtonDown, kMsgKeyDown, kMsgSetFocus, kMsgClose}) {
      window_->WndProc(window_->client() + 1000, message, 0x41, kAt);
    }
  });
  EXPECT_TRUE(events_.empty());
  EXPECT_NE(window_->top_level(), 0u);
}

TEST_F(X11WindowTest, HandledEventsStillReachEveryListener) {
  Record();
  handle_ = true;
  // Added after the listeners of Record, so it runs once the first one has marked the shared event
  // as handled. The log shows both that it still runs and that it sees the mark.
  window_->on_mouse_down.AddListener([&](MouseEvent* e) { events_.push_back(e->is_handled() ? "seen_handled" : "seen"); });
  OnLoop([&] { window_->WndProc(window_->client(), kMsgLeftButtonDown, 0, kAt); });
  EXPECT_EQ(events_, (std::vector<std::string>{"down:1@10,20/0", "seen_handled"}));
}

TEST_F(X11WindowTest, CloseFromAListenerClosesOnce) {
  Record();
  // Close is entered again while the first close is still announcing itself. A second pass would
  // log another closing, or recurse without end.
  window_->on_closing.AddListener([&](UIEvent*) { window_->Close(); });
  OnLoop([&] { window_->WndProc(window_->top_level(), kMsgClose, 0, 0); });
  EXPECT_EQ(events_, (std::vector<std::string>{"closing", "closed"}));
  EXPECT_EQ(window_->top_level(), 0u);
}

// The message with the current size gives the first resize alone. The change to 300x120 gives the
// layout and the second resize, both before Resize returns.
TEST_F(X11WindowTest, ResizeLaysOutOnlyOnANewSize) {
  Record();
  OnLoop([&] { window_->WndProc(window_->top_level(), kMsgSize, 0, PackPoint(200, 150)); });
  window_->Resize(300, 120);
  EXPECT_EQ(events_, (std::vector<std::string>{"resize", "layout", "resize"}));
  EXPECT_EQ(window_->width(), 300);
  EXPECT_EQ(window_->height(), 120);
}

TEST_F(X11WindowTest, TwoQuickClicksAreTwoDownUpPairs) {
  Record();
  OnLoop([&] {
    XEvent event = {};
    event.xbutton.window = window_->client();
    event.xbutton.button = 1;
    event.xbutton.x = 5;
    event.xbutton.y = 6;
    for (int i = 0; i < 4; ++i) {
      event.xbutton.type = i % 2 ? ButtonRelease : ButtonPress;
      // The X timestamps are in milliseconds, so the presses come at 30 and 90, close enough to
      // pass for a double click. A double-click message reaches no listener, so if the second
      // press became one, its down entry would be missing.
      event.xbutton.time += 30;
      window_->HandleXEvent(&event);
    }
  });
  EXPECT_EQ(events_, (std::vector<std::string>{"down:1@5,6/0", "up:1@5,6/0", "down:1@5,6/0",
                                               "up:1@5,6/0"}));
}

// Resize sets the client area, and the strip comes on top of it: the top-level window grows by
// kStripHeight while width() and height() keep reporting the client's size.
TEST_F(X11WindowTest, GeometryWithAndWithoutTheMenuStrip) {
  EXPECT_EQ(GeometryOf(window_->top_level()), (Geometry{100, 100, 200, 150}));
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{100, 100, 200, 150}));

  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  bar->AddChild(MenuItem::Create(MenuItem::Type::kPopup, L"&File"));
  window_->set_main_menu(std::move(bar));
  window_->OnMenuBarChanged();
  window_->Resize(640, 480);
  constexpr unsigned kStrip = menu_layout::kStripHeight;
  EXPECT_EQ(GeometryOf(window_->top_level()), (Geometry{100, 100, 640, 480 + kStrip}));
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{100, 100 + int{kStrip}, 640, 480}));
  EXPECT_EQ(GeometryOf(window_->menu_bar()->strip()), (Geometry{100, 100, 640, kStrip}));
  EXPECT_EQ(window_->width(), 640);
  EXPECT_EQ(window_->height(), 480);

  int32_t left = 0, top = 0, right = 10, bottom = 10;
  window_->AdjustWindowRect(&left, &top, &right, &bottom);
  // The rectangle goes in as a client area and comes out as the whole window, so the top edge
  // moves from 0 up by the strip's height.
  EXPECT_EQ(top, -int{kStrip});
  OnLoop([&] { window_->set_fullscreen(true); });
  // Fullscreen covers the whole screen and leaves no room for the strip. The numbers require the
  // tests to run on a 2560x1600 X screen.
  EXPECT_EQ(GeometryOf(window_->top_level()), (Geometry{0, 0, 2560, 1600}));
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{0, 0, 2560, 1600}));
  OnLoop([&] {
    window_->set_bordered(false);  // ignored while fullscreen
    window_->set_fullscreen(false);
  });
  EXPECT_TRUE(window_->is_bordered());
  // Leaving fullscreen brings back the earlier place and size, strip included.
  EXPECT_EQ(GeometryOf(window_->top_level()), (Geometry{100, 100, 640, 480 + kStrip}));
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{100, 100 + int{kStrip}, 640, 480}));

  // A bar given while fullscreen shows on leaving.
  OnLoop([&] { window_->set_fullscreen(true); });
  auto later = MenuItem::Create(MenuItem::Type::kNormal);
  later->AddChild(MenuItem::Create(MenuItem::Type::kPopup, L"&View"));
  window_->set_main_menu(std::move(later));
  window_->OnMenuBarChanged();
  OnLoop([&] { window_->set_fullscreen(false); });
  EXPECT_EQ(GeometryOf(window_->menu_bar()->strip()), (Geometry{100, 100, 640, kStrip}));
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{100, 100 + int{kStrip}, 640, 480}));

  // A bar replaced while shown goes: the client takes the strip's room.
  window_->set_main_menu(MenuItemPtr(nullptr, DeleteMenuItem));
  // The outer size stays as it was, so the height the strip had is added to the client's 480.
  EXPECT_EQ(GeometryOf(window_->client()), (Geometry{100, 100, 640, 480 + kStrip}));
  EXPECT_EQ(window_->height(), 480 + int{kStrip});
}

TEST_F(X11WindowTest, TitleAndClass) {
  OnLoop([&] { window_->set_title(L"Zoë"); });
  Settle();
  Atom utf8 = XInternAtom(other_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // The length of 64 counts 32-bit units, so up to 256 bytes are read. Asking for type UTF8_STRING
  // means that a title stored under another type yields no data.
  XGetWindowProperty(other_, window_->top_level(), XInternAtom(other_, "_NET_WM_NAME", False), 0,
                     64, False, utf8, &type, &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  // The letter ë is U+00EB, which is the two bytes C3 AB in UTF-8, so the three characters of the
  // title come back as four bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Zo\xC3\xAB");
  XFree(data);
  XClassHint hint;
  ASSERT_TRUE(XGetClassHint(other_, window_->top_level(), &hint));
  EXPECT_STREQ(hint.res_name, "calvora-ui-window-gl-demo");
  EXPECT_STREQ(hint.res_class, "CalvoraWindowClass");
  // XGetClassHint allocates both strings, and the caller has to free them.
  XFree(hint.res_name);
  XFree(hint.res_class);
}

TEST_F(X11WindowTest, DeleteWindowRequestClosesOnce) {
  XEvent event = {};
  // The message a window manager sends when the user closes a window. Format 32 is what makes the
  // server treat the data as the long values in data.l.
  event.xclient.type = ClientMessage;
  event.xclient.window = window_->top_level();
  event.xclient.message_type = XInternAtom(other_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(other_, "WM_DELETE_WINDOW", False));
  ExpectClosedOnceBy(event);
}

TEST_F(X11WindowTest, ADestroyByAnotherClientRunsTheClosePathOnce) {
  Record();
  // No close request comes first here: the window can learn of its end only from the server, after
  // its X window is already gone.
  XDestroyWindow(other_, window_->top_level());
  XSync(other_, False);
  ASSERT_TRUE(Eventually([&] { return window_->top_level() == 0; }));
  std::vector<std::string> closes;
  OnLoop([&] {
    for (const auto& event : events_) {
      // Matches both closing and closed, and leaves out focus or visibility events that the
      // destruction may bring along.
      if (event.find("clos") != std::string::npos) closes.push_back(event);
    }
  });
  EXPECT_EQ(closes, (std::vector<std::string>{"closing", "closed"}));
}

TEST_F(X11WindowTest, AltF4Closes) {
  ExpectClosedOnceBy(KeyPressOf(window_->top_level(), XK_F4, Mod1Mask));
}

TEST_F(X11WindowTest, KeysThroughTheServer) {
  Record();
  // Only presses are sent, so no key_up is expected. Num Lock is Mod2Mask here: with it, keypad 7
  // is key 103 with the character 55, which is '7'; without it, the same key is 36 and types
  // nothing.
  struct Case {
    KeySym keysym;
    unsigned state;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {XK_a, 0, {"key_down:65", "key_char:97"}},
      {XK_a, ShiftMask, {"key_down:65", "key_char:65"}},
      {XK_KP_7, Mod2Mask, {"key_down:103", "key_char:55"}},
      {XK_KP_7, 0, {"key_down:36"}},
      {XK_Return, 0, {"key_down:13", "key_char:13"}},
      {XK_f, Mod1Mask, {}},  // Alt keys belong to the system
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.keysym));
    OnLoop([&] { events_.clear(); });
    XEvent press = KeyPressOf(window_->client(), c.keysym, c.state);
    XSendEvent(other_, window_->client(), False, NoEventMask, &press);
    // The event must have reached the server before Settle starts, or the window's own sync could
    // finish without it.
    XSync(other_, False);
    Settle();
    OnLoop([] {});
    EXPECT_EQ(events_, c.events);
  }
}

TEST_F(X11WindowTest, MenuItemsClickedOnTheStrip) {
  std::vector<std::string> chosen;
  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  auto file = MenuItem::Create(MenuItem::Type::kPopup, L"&File");
  file->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Open", L"Ctrl+O",
                                  [&] { chosen.push_back("open"); }));
  file->AddChild(MenuItem::Create(MenuItem::Type::kSeparator));
  file->AddChild(MenuItem::Create(MenuItem::Type::kString, L"E&xit", L"",
                                  [&] { chosen.push_back("exit"); }));
  // The window takes over the bar below, so this borrowed pointer is how the test still reaches
  // the items.
  MenuItem* bar_item = bar.get();
  bar->AddChild(std::move(file));
  window_->set_main_menu(std::move(bar));
  window_->OnMenuBarChanged();

  // Added from this thread while attached: shows at once.
  auto edit = MenuItem::Create(MenuItem::Type::kPopup, L"&Edit");
  MenuItem* edit_item = edit.get();
  bar_item->AddChild(std::move(edit));
  edit_item->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Copy", L"",
                                       [&] { chosen.push_back("copy"); }));

  X11MenuBar* menus = window_->menu_bar();
  // Opens a title, clicks a row and waits until the drop-down is gone. Rows count separators, so
  // row 2 of File is Exit. An ASSERT in here leaves only the lambda, not the test.
  auto pick = [&](size_t bar_index, size_t row, const MenuItem& popup) {
    std::vector<int> edges;
    OnLoop([&] { edges = menus->StripEdges(); });
    // The edge after the title's left one must exist too, so two titles need at least three edges.
    ASSERT_GT(edges.size(), bar_index + 1);
    Click(menus->strip(), edges[bar_index] + 2, 5);
    ::Window drop_down = 0;
    ASSERT_TRUE(Eventually([&] { return (drop_down = menus->drop_down()) != 0; }));
    int y = menu_layout::DropDownRowTop(popup, row) + 3;
    Click(drop_down, 5, y);
    ASSERT_TRUE(Eventually([&] { return menus->drop_down() == 0; }));
  };
  pick(0, 2, *bar_item->child(0));
  pick(1, 0, *edit_item);
  pick(0, 0, *bar_item->child(0));
  EXPECT_EQ(chosen, (std::vector<std::string>{"exit", "copy", "open"}));
}

TEST_F(X11WindowTest, EscapeAndAClickOutsideCloseTheDropDown) {
  auto bar = MenuItem::Create(MenuItem::Type::kNormal);
  auto file = MenuItem::Create(MenuItem::Type::kPopup, L"&File");
  bool chosen = false;
  file->AddChild(MenuItem::Create(MenuItem::Type::kString, L"&Open", L"", [&] { chosen = true; }));
  bar->AddChild(std::move(file));
  window_->set_main_menu(std::move(bar));
  window_->OnMenuBarChanged();
  X11MenuBar* menus = window_->menu_bar();
  ::Window drop_down = 0;

  Click(menus->strip(), 2, 5);
  ASSERT_TRUE(Eventually([&] { return (drop_down = menus->drop_down()) != 0; }));
  XEvent key = KeyPressOf(drop_down, XK_Escape, 0);
  XSendEvent(other_, drop_down, False, NoEventMask, &key);
  XSync(other_, False);
  ASSERT_TRUE(Eventually([&] { return menus->drop_down() == 0; }));

  Click(menus->strip(), 2, 5);
  ASSERT_TRUE(Eventually([&] { return (drop_down = menus->drop_down()) != 0; }));
  // The negative x puts the point left of the drop-down although the event is sent to it, which is
  // how a click elsewhere looks to a window that holds a pointer grab.
  Click(drop_down, -40, 300);
  ASSERT_TRUE(Eventually([&] { return menus->drop_down() == 0; }));
  EXPECT_FALSE(chosen);
}


// A window with a nested menu, driven through the server as a user would:
// Edit holds Copy and Find, Find holds Next and Previous, and View holds
// Zoom.
class X11MenuTest : public X11WindowTest {
 protected:
  void SetUp() override {
    X11WindowTest::SetUp();
    // An ASSERT in the base SetUp returns only from that function. Without this check, the code
    // below could go on with a window that was never created.
    if (HasFatalFailure()) return;
    auto command = [this](const wchar_t* text, const char* name) {
      return MenuItem::Create(MenuItem::Type::kString, text, L"", [this, name] { chosen_.push_back(name); });
    };
    auto bar = MenuItem::Create(MenuItem::Type::kNormal);
    auto edit = MenuItem::Create(MenuItem::Type::kPopup, L"&Edit");
    edit->AddChild(command(L"&Copy", "copy"));
    auto find = MenuItem::Create(MenuItem::Type::kPopup, L"&Find");
    find->AddChild(command(L"&Next", "next"));
    find->AddChild(command(L"&Previous", "previous"));
    edit->AddChild(std::move(find));
    // Borrowed from the bar, which the window owns. Tests use it for row positions: child 0 is
    // Copy, child 1 is Find.
    edit_ = edit.get();
    bar->AddChild(std::move(edit));
    auto view = MenuItem::Create(MenuItem::Type::kPopup, L"&View");
    view->AddChild(command(L"&Zoom", "zoom"));
    bar->AddChild(std::move(view));
    window_->set_main_menu(std::move(bar));
    window_->OnMenuBarChanged();
    window_->Resize(200, 150);
    // Xdotool sends keys to whichever window has the focus, so the key tests depend on this one
    // having it.
    window_->set_focus(true);
    Settle();
    menus_ = window_->menu_bar();
  }

  void Xdotool(const std::string& args) {
    // Unlike XSendEvent, this goes through the server's real input path, with its grabs, focus and
    // hover. It needs xdotool on the PATH, and a nonzero exit status fails the test.
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  }
  // Moves the pointer to a point of an X window, and clicks there when asked.
  void PointAt(::Window window, int x, int y, bool click) {
    // Xdotool wants screen coordinates, so the window's origin is added: (5, 5) on a strip at
    // (100, 100) becomes 105 105.
    Geometry at = GeometryOf(window);
    Xdotool("mousemove " + std::to_string(at.x + x) + " " + std::to_string(at.y + y) + (click ? " click 1" : ""));
  }
  ::Window DropDown(size_t level) {
    ::Window window = 0;
    // Level 0 is the drop-down under the strip, level 1 the submenu beside it.
    OnLoop([&] { window = menus_->drop_down(level); });
    return window;
  }
  bool Closed() {
    bool closed = false;
    // Both conditions are needed, as a title can be selected with no drop-down open, for instance
    // after a tap of Alt. Eventually calls this from the loop thread, so the tests rely on
    // PostAndWait working from there too.
    OnLoop([&] { closed = !menus_->state().active() && menus_->open_levels() == 0; });
    return closed;
  }
  // The key events the window's listeners got, loop thread only.
  std::vector<std::string> KeyEvents() const {
    std::vector<std::string> keys;
    for (const auto& event : events_) {
      // With a start position of 0, rfind can match only at the beginning, so this tests for the
      // prefix.
      if (event.rfind("key_", 0) == 0) keys.push_back(event);
    }
    return keys;
  }

  X11MenuBar* menus_ = nullptr;
  MenuItem* edit_ = nullptr;
  std::vector<std::string> chosen_;
};

TEST_F(X11MenuTest, ANestedDropDownOpensOnHoverAndItsLeafRunsAndClosesAll) {
  PointAt(menus_->strip(), 5, 5, true);
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 1; }));
  // The pointer only rests on Find, without a click, so the second level has to open by hovering.
  PointAt(DropDown(0), 10, menu_layout::DropDownRowTop(*edit_, 1) + 5, false);
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 2; })) << "the submenu after a rest";
  const ::Window submenu = DropDown(1);
  // Beside Find's row, right of the first drop-down.
  const Geometry first = GeometryOf(DropDown(0));
  EXPECT_GT(GeometryOf(submenu).x, first.x + 40);
  EXPECT_EQ(GeometryOf(submenu).y, first.y + menu_layout::DropDownRowTop(*edit_, 1));
  PointAt(submenu, 10, menu_layout::DropDownRowTop(*edit_->child(1), 1) + 5, true);
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  // One more trip through the loop before chosen_ is read, in case the command runs after the
  // menus have closed.
  OnLoop([] {});
  EXPECT_EQ(chosen_, (std::vector<std::string>{"previous"}));
}

TEST_F(X11MenuTest, HoveringAnotherTitleWithADropDownOpenSwitchesToIt) {
  PointAt(menus_->strip(), 5, 5, true);
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 1; }));
  int view = 0;
  OnLoop([&] { view = menus_->StripEdges()[1]; });
  PointAt(menus_->strip(), view + 5, 5, false);
  // Still exactly one level: View's drop-down replaces Edit's and does not stack on it.
  ASSERT_TRUE(Eventually([&] { return menus_->state().title == 1 && menus_->open_levels() == 1; }));
  PointAt(DropDown(0), 10, 5, true);
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  OnLoop([] {});
  EXPECT_EQ(chosen_, (std::vector<std::string>{"zoom"}));
}

TEST_F(X11MenuTest, AnAltTapSelectsTheFirstTitleAndASecondLetsGo) {
  Xdotool("key alt");
  ASSERT_TRUE(Eventually([&] { return menus_->state().active(); }));
  OnLoop([&] { EXPECT_EQ(menus_->state().title, 0); });
  Xdotool("key alt");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  // Alt selects Edit, Down opens it with Copy as the current row, and Return runs that row.
  Xdotool("key alt Down Return");
  ASSERT_TRUE(Eventually([&] { return !chosen_.empty(); }));
  EXPECT_EQ(chosen_, (std::vector<std::string>{"copy"}));
}

TEST_F(X11MenuTest, KeysOpenTheSubmenuAndRunItsLeaf) {
  // Alt+E opens Edit on Copy, Down moves to Find and Right opens its submenu on Next. The Down
  // that follows moves on to Previous.
  Xdotool("key alt+e Down Right");
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 2; }));
  Xdotool("key Down Return");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  OnLoop([] {});
  EXPECT_EQ(chosen_, (std::vector<std::string>{"previous"}));
}

TEST_F(X11MenuTest, AClickOutsideClosesEveryLevel) {
  Xdotool("key alt+e Down Right");
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 2; }));
  // The window ends well before this point, so the click lands outside the strip and both
  // drop-downs.
  Xdotool("mousemove 900 900 click 1");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(X11MenuTest, TheKeysTheMenusTakeReachNoListener) {
  Record();
  // F10 selects the first title, Right goes on to View and Down opens it. One Escape closes the
  // drop-down and the next leaves the strip.
  Xdotool("key F10 Right Down Escape Escape");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  Xdotool("key alt+e Escape Escape");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  // A key held from before the menus took the keyboard is let go of in the
  // window, which saw it go down.
  Xdotool("keydown shift key F10 keyup shift key Escape");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  // The menus closed: keys go to the window again.
  Xdotool("key a");
  std::vector<std::string> keys;
  ASSERT_TRUE(Eventually([&] {
    keys = KeyEvents();
    return keys.size() >= 5;
  }));
  // The list is exact, so a key that leaked to the listeners from either of the first two runs
  // would stand in front of the Shift pair, and F10 or Escape would show between the others.
  EXPECT_EQ(keys, (std::vector<std::string>{"key_down:16", "key_up:16", "key_down:65", "key_char:97",
                                            "key_up:65"}));
}

TEST_F(X11MenuTest, AKeyHeldWhileTheMenusOpenIsReleasedToTheWindow) {
  Record();
  Xdotool("keydown a");
  ASSERT_TRUE(Eventually([&] { return KeyEvents().size() == 2; })) << "the press and its character";
  PointAt(menus_->strip(), 5, 5, true);
  ASSERT_TRUE(Eventually([&] { return menus_->open_levels() == 1; }));
  // The server repeats the held key; under the menus' grab the repeat
  // comes to the strip, as this one does.
  XEvent repeat = KeyPressOf(menus_->strip(), XK_a, 0);
  XSendEvent(other_, menus_->strip(), False, NoEventMask, &repeat);
  XSync(other_, False);
  Xdotool("keyup a");
  std::vector<std::string> keys;
  EXPECT_TRUE(Eventually([&] {
    keys = KeyEvents();
    return keys.size() >= 3;
  }));
  // The repeat adds no entry, but the release still arrives, so the listeners see a complete press
  // and release of the key.
  EXPECT_EQ(keys, (std::vector<std::string>{"key_down:65", "key_char:97", "key_up:65"}));
  OnLoop([&] { EXPECT_EQ(menus_->open_levels(), 1u) << "the repeat is no menu key"; });
  Xdotool("key Escape Escape");
  EXPECT_TRUE(Eventually([&] { return Closed(); }));
}

TEST_F(X11MenuTest, AKeyHeldAsTheMenusCloseIsReleasedWhereItsRepeatsWent) {
  Record();
  Xdotool("key F10");
  ASSERT_TRUE(Eventually([&] { return menus_->state().active(); }));
  // With just a title selected, one Escape closes the menus on its press, while the key is still
  // down. That press belonged to the menus and is not logged.
  Xdotool("keydown Escape");
  ASSERT_TRUE(Eventually([&] { return Closed(); }));
  // The held key's repeat, now that the menus let go of the keyboard.
  XEvent repeat = KeyPressOf(window_->top_level(), XK_Escape, 0);
  XSendEvent(other_, window_->top_level(), False, NoEventMask, &repeat);
  XSync(other_, False);
  Xdotool("keyup Escape");
  std::vector<std::string> keys;
  EXPECT_TRUE(Eventually([&] {
    keys = KeyEvents();
    return keys.size() >= 3;
  }));
  // The repeat is the first the window sees of this key, so it counts as a press, and the release
  // has to follow it there.
  EXPECT_EQ(keys, (std::vector<std::string>{"key_down:27", "key_char:27", "key_up:27"}));
}

TEST_F(X11MenuTest, AKeyLetGoOfElsewhereIsAMenuKeyAgain) {
  Record();
  Xdotool("keydown c");
  ASSERT_TRUE(Eventually([&] { return KeyEvents().size() == 2; }));
  // Another client takes the focus away; the release goes to nobody.
  XSetInputFocus(other_, None, RevertToNone, CurrentTime);
  XSync(other_, False);
  ASSERT_TRUE(Eventually([&] { return !window_->has_focus(); }));
  Xdotool("keyup c");
  XSetInputFocus(other_, window_->top_level(), RevertToParent, CurrentTime);
  XSync(other_, False);
  ASSERT_TRUE(Eventually([&] { return window_->has_focus(); }));
  // C has to pick Copy by its mnemonic. If the key still counted as held from before the menus
  // opened, this press would be taken for a repeat, which is no menu key, and nothing would be
  // chosen.
  Xdotool("key alt+e c");
  EXPECT_TRUE(Eventually([&] { return !chosen_.empty(); }));
  EXPECT_EQ(chosen_, (std::vector<std::string>{"copy"}));
}

}  // namespace
}  // namespace cvr::ui

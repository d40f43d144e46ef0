// GoogleTest before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include "calvora/ui/x11_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "calvora/ui/x11_loop.h"
#include "calvora/ui/x11_window.h"

namespace cvr::ui {
namespace {

// Mixes two characters of Latin-1 with one outside it. The literal is split because the hex escape
// would otherwise take the e as another digit.
const std::string kText = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // "Grüße €"

// A second X client with a window of its own.
class OtherClient {
 public:
  OtherClient() {
    display_ = ConnectToXServer();
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
  }
  ~OtherClient() {
    // The thread started by Own uses display_, so it must end before the connection closes. Its
    // polls last 10 ms at most, so it soon sees the flag.
    stop_ = true;
    if (server_.joinable()) server_.join();
    XCloseDisplay(display_);
  }

  // The conversion of CLIPBOARD to `target`, or "<none>".
  std::string Request(Atom target) {
    Atom property = XInternAtom(display_, "OTHER_CLIPBOARD", False);
    XConvertSelection(display_, clipboard_, target, property, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    // Bounded, so a silent owner fails the test instead of hanging it: 500 polls of 10 ms are
    // about 5 seconds.
    for (int i = 0; i < 500; ++i) {
      if (XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
        if (event.xselection.property == None) return "<none>";
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // 4096 counts 32-bit units, so of a longer text only the first 16 KiB come back.
        XGetWindowProperty(display_, window_, property, 0, 4096, True, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        std::string bytes;
        // Atoms come as an array of longs; their names are joined by spaces so that a test can
        // compare the reply as text.
        if (format == 32) {
          for (unsigned long a = 0; a < count; ++a) {
            char* name = XGetAtomName(display_, reinterpret_cast<Atom*>(data)[a]);
            bytes += std::string(a ? " " : "") + name;
            XFree(name);
          }
        } else {
          bytes.assign(reinterpret_cast<char*>(data), count);
        }
        XFree(data);
        return bytes;
      }
      pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    return "<timeout>";
  }

  // Owns CLIPBOARD and serves `text` as UTF8_STRING from a thread, or when
  // `incremental` only the marker of an incremental transfer of it.
  void Own(const std::string& text, bool incremental = false) {
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    // Waits until the server has made the change, so a test that reads the clipboard after Own
    // finds this owner.
    XSync(display_, False);
    // The thread copies the text and from here on takes the events of display_. Request must not
    // be called after Own, as both would read the same queue.
    server_ = std::thread([this, text, incremental] {
      while (!stop_) {
        // XNextEvent would block with nothing pending and keep stop_ from being seen.
        if (!XPending(display_)) {
          pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
          poll(&fd, 1, 10);
          continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply = {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = None;
        if (request.target == utf8_ && incremental) {
          // The INCR property holds a size, 11 bytes for kText, as one format 32 item, which Xlib
          // takes as a long. No chunks follow it.
          long size = static_cast<long>(text.size());
          XChangeProperty(display_, request.requestor, request.property,
                          XInternAtom(display_, "INCR", False), 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          reply.xselection.property = request.property;
        } else if (request.target == utf8_) {
          XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
          reply.xselection.property = request.property;
        } else if (request.target == targets_) {
          Atom offered[] = {targets_, utf8_};
          XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                          PropModeReplace, reinterpret_cast<unsigned char*>(offered), 2);
          reply.xselection.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
      }
    });
  }

 private:
  Display* display_;
  ::Window window_;
  Atom clipboard_, utf8_, targets_;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

class X11ClipboardTest : public testing::Test {
 protected:
  void SetUp() override {
    // Opened on the loop thread, which uses the connection from then on. The assert leaves only
    // the lambda, but GoogleTest skips the test body after a fatal failure in SetUp, so
    // clipboard() is not null there.
    loop_.PostAndWait([&] { ASSERT_NE(loop_.OpenDisplay(), nullptr); });
  }
  Clipboard* clipboard() { return loop_.clipboard(); }

  X11Loop loop_;
};

TEST_F(X11ClipboardTest, SetAndGetInProcess) {
  // Each flag starts as the opposite of what is expected, so a lambda that did not run fails the
  // test.
  bool has_before = true, set = false, has_after = false;
  std::string text;
  // All in one post, so the pump dispatches no X event in between: after SetText the answers must
  // come from the text kept in the process.
  loop_.PostAndWait([&] {
    has_before = clipboard()->HasText();
    set = clipboard()->SetText(kText);
    has_after = clipboard()->HasText();
    text = clipboard()->GetText();
  });
  EXPECT_FALSE(has_before);  // nobody owns it on a fresh server
  EXPECT_TRUE(set);
  EXPECT_TRUE(has_after);
  EXPECT_EQ(text, kText);
}

TEST_F(X11ClipboardTest, AnotherClientReadsOurs) {
  loop_.PostAndWait([&] { clipboard()->SetText(kText); });
  OtherClient other;
  // Used only to look up atoms. They are shared by the whole server, so the numbers hold for the
  // other client too.
  Display* probe = ConnectToXServer();
  EXPECT_EQ(other.Request(XInternAtom(probe, "UTF8_STRING", False)), kText);
  // ü and ß become the single bytes FC and DF, and the euro sign a question mark.
  EXPECT_EQ(other.Request(XA_STRING), "Gr\xFC\xDF" "e ?");  // Latin-1
  EXPECT_EQ(other.Request(XInternAtom(probe, "TARGETS", False)), "TARGETS UTF8_STRING STRING");
  EXPECT_EQ(other.Request(XInternAtom(probe, "image/png", False)), "<none>");
  XCloseDisplay(probe);
}

TEST_F(X11ClipboardTest, WeReadAnotherClients) {
  // Owning first makes the test go through the loss: until the SelectionClear is dispatched,
  // GetText still answers with this text.
  loop_.PostAndWait([&] { clipboard()->SetText("ours"); });
  OtherClient other;
  other.Own(kText);
  bool has = false;
  std::string text;
  // Our pump learns that we lost the selection, then asks the new owner.
  for (int i = 0; i < 100 && text != kText; ++i) {
    // Each round is a post of its own, which lets the pump take X events between two of them.
    loop_.PostAndWait([&] {
      has = clipboard()->HasText();
      text = clipboard()->GetText();
    });
  }
  EXPECT_TRUE(has);
  EXPECT_EQ(text, kText);
}

TEST_F(X11ClipboardTest, AnIncrementalTransferGivesNoText) {
  OtherClient other;
  other.Own(kText, /*incremental=*/true);
  // Not empty, so the check below proves that GetText's result was assigned.
  std::string text = "unchanged";
  testing::internal::CaptureStderr();
  loop_.PostAndWait([&] { text = clipboard()->GetText(); });
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "");
  EXPECT_NE(log.find("w> "), std::string::npos) << log;
}

// Texts too large for one request would need an incremental transfer.
TEST_F(X11ClipboardTest, ATextLargerThanOneRequestIsRefused) {
  size_t limit = 0;
  loop_.PostAndWait([&] { limit = MaxPropertyBytes(loop_.display()); });
  ASSERT_GT(limit, 0u);
  OtherClient other;
  Display* probe = ConnectToXServer();
  // The last size that fits and the first that does not.
  for (size_t size : {limit, limit + 1}) {
    SCOPED_TRACE(size - limit);
    loop_.PostAndWait([&] { clipboard()->SetText(std::string(size, 'x')); });
    std::string reply = other.Request(XInternAtom(probe, "UTF8_STRING", False));
    // The refusal text is six characters long, so six are compared in both cases.
    EXPECT_EQ(reply.substr(0, 6), size > limit ? "<none>" : "xxxxxx");
  }
  XCloseDisplay(probe);
}

TEST_F(X11ClipboardTest, ARequestorThatIsGoneDoesNotEndTheProcess) {
  ::Window ours = 0;
  loop_.PostAndWait([&] {
    loop_.clipboard()->SetText(kText);
    ours = loop_.clipboard()->window();
  });
  OtherClient other;
  Display* probe = ConnectToXServer();
  XEvent request = {};
  // Built by hand, because the server would reject an XConvertSelection that names a window that
  // does not exist.
  request.xselectionrequest.type = SelectionRequest;
  request.xselectionrequest.owner = ours;
  request.xselectionrequest.requestor = 0x3FFFFFF;  // no such window
  request.xselectionrequest.selection = XInternAtom(probe, "CLIPBOARD", False);
  request.xselectionrequest.target = XInternAtom(probe, "UTF8_STRING", False);
  request.xselectionrequest.property = XInternAtom(probe, "GONE", False);
  XSendEvent(probe, ours, False, NoEventMask, &request);
  // Makes sure the server has the event before this connection closes.
  XSync(probe, False);
  XCloseDisplay(probe);
  // The answer fails on the server; the pump goes on serving.
  for (int i = 0; i < 3; ++i) {
    // The XSync brings back the errors of what the loop has sent so far. One round may come before
    // the forged request is dispatched, hence several.
    loop_.PostAndWait([&] { XSync(loop_.display(), False); });
  }
  Display* names = ConnectToXServer();
  EXPECT_EQ(other.Request(XInternAtom(names, "UTF8_STRING", False)), kText);
  XCloseDisplay(names);
}

// A valid resource string wins, then the screen's size, then 96. 2540 pixels over 254 mm are 10
// inches, so 254 dpi; over 508 mm they give 127. A width of 0 mm gives no density, so the default
// stands.
TEST(DisplayDpiTest, FromResourcesScreenOrDefault) {
  struct Case {
    const char* xft;
    int pixels, mm;
    double dpi;
  };
  const Case cases[] = {
      {"120", 2560, 677, 120.0}, {"144.5", 0, 0, 144.5}, {nullptr, 2540, 254, 254.0},
      {"junk", 2540, 508, 127.0}, {"0", 0, 0, 96.0},     {nullptr, 1920, 0, 96.0},
      // Decimal only, finite and positive; anything else is as if unset.
      {"inf", 0, 0, 96.0},        {"nan", 2540, 254, 254.0}, {"0x60", 0, 0, 96.0},
      {"1e999", 0, 0, 96.0},      {"-120", 0, 0, 96.0},      {"1.5e2", 0, 0, 150.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xft ? c.xft : "(none)");
    EXPECT_DOUBLE_EQ(DpiFrom(c.xft, c.pixels, c.mm), c.dpi);
  }
}

}  // namespace
}  // namespace cvr::ui

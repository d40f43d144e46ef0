/*
 * Serves and reads the CLIPBOARD selection as text. SetText keeps the text in the process, and
 * Answer converts it when another client's SelectionRequest reaches HandleXEvent. HasText and
 * GetText answer from that text while owned_ is set; otherwise they run Convert, which asks the
 * owner and blocks the loop thread until a reply or a deadline. A loss of ownership shows only
 * once the pump has dispatched the SelectionClear.
 */
#include "calvora/ui/x11_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <vector>

#include "calvora/base/logging.h"
#include "calvora/base/string_util.h"

namespace cvr::ui {
namespace {

constexpr auto kAnswerTimeout = std::chrono::milliseconds(1000);

std::string Latin1ToUtf8(const std::string& text) {
  std::wstring wide(text.begin(), text.end());
  // The range constructor widens plain char, which may be signed, so 0xFC could turn negative.
  // Going through unsigned char gives 0xFC, the code point of ü.
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return WideToUtf8(wide);
}

std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  // The euro sign, 0x20AC, lies past 255 and becomes a question mark.
  for (wchar_t c : Utf8ToWide(text)) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

size_t MaxPropertyBytes(Display* display) {
  // Both calls count in units of four bytes, and the extended one answers 0 when the server has no
  // big requests. A limit of 65535 units gives 262140 - 28 = 262112 bytes.
  long units = XExtendedMaxRequestSize(display);
  if (units == 0) units = XMaxRequestSize(display);
  // A ChangeProperty request spends 24 bytes on its header, plus 4 for the
  // length of a big request.
  constexpr long kHeaderBytes = 28;
  return units * 4 > kHeaderBytes ? static_cast<size_t>(units * 4 - kHeaderBytes) : 0;
}

X11Clipboard::X11Clipboard(Display* display) : display_(display) {
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  property_ = XInternAtom(display_, "CALVORA_CLIPBOARD", False);
  incr_ = XInternAtom(display_, "INCR", False);
}

// The server drops the ownership with the window, so this must run before the connection closes.
X11Clipboard::~X11Clipboard() { XDestroyWindow(display_, window_); }

bool X11Clipboard::SetText(const std::string& text) {
  XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
  // XSetSelectionOwner reports no result, so the server is asked who owns the selection now.
  if (XGetSelectionOwner(display_, clipboard_) != window_) return false;
  owned_ = true;
  text_ = text;
  return true;
}

bool X11Clipboard::HasText() {
  // Asking ourselves through Convert would wait in vain: the answer would have to come from this
  // same thread's pump.
  if (owned_) return true;
  if (XGetSelectionOwner(display_, clipboard_) == None) return false;
  Atom type;
  std::string data;
  if (!Convert(targets_, &type, &data) || type != XA_ATOM) return false;
  // Format 32 properties come back as longs.
  const auto* atoms = reinterpret_cast<const long*>(data.data());
  for (size_t i = 0; i < data.size() / sizeof(long); ++i) {
    Atom target = static_cast<Atom>(atoms[i]);
    if (target == utf8_string_ || target == XA_STRING) return true;
  }
  return false;
}

std::string X11Clipboard::GetText() {
  if (owned_) return text_;
  if (XGetSelectionOwner(display_, clipboard_) == None) return {};
  Atom type;
  std::string data;
  for (Atom target : {utf8_string_, static_cast<Atom>(XA_STRING)}) {
    // Each target has its own wait. UTF8_STRING goes first because STRING loses what lies outside
    // Latin-1.
    if (!Convert(target, &type, &data)) continue;
    if (type == target) return target == XA_STRING ? Latin1ToUtf8(data) : data;
    // We read no incremental transfers; the marker is no text.
    if (type == incr_) {
      LogPrintf(LogLevel::Warning, "Clipboard text too large: its owner sends it incrementally");
      break;
    }
  }
  return {};
}

bool X11Clipboard::Convert(Atom target, Atom* type, std::string* data) {
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
  XFlush(display_);
  auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  XEvent event;
  // The queue is looked at before each poll, since Xlib may already have read the answer off the
  // socket, where poll cannot see it.
  while (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
    // Worked out anew each round: unrelated events wake poll early and must not extend the wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  if (event.xselection.property == None) return false;
  unsigned char* bytes = nullptr;
  unsigned long count = 0, after = 0;
  int format = 0;
  // The length counts 32-bit units, so at most 64 MiB are read. True deletes the property once it
  // is read to its end.
  if (XGetWindowProperty(display_, window_, property_, 0, 0x1000000, True, AnyPropertyType, type,
                         &format, &count, &after, &bytes) != Success) {
    return false;
  }
  // Three atoms of format 32 fill 24 bytes where a long has 8.
  size_t unit = format == 32 ? sizeof(long) : format / 8;
  data->assign(reinterpret_cast<const char*>(bytes), count * unit);
  if (bytes) XFree(bytes);
  return true;
}

void X11Clipboard::HandleXEvent(XEvent* event) {
  switch (event->type) {
    case SelectionClear:
      owned_ = false;
      text_.clear();
      break;
    case SelectionRequest:
      Answer(event->xselectionrequest);
      break;
    default:
      break;
  }
}

void X11Clipboard::Answer(const XSelectionRequestEvent& request) {
  XEvent reply = {};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Clients from before the property was required name none: use the target.
  Atom property = request.property != None ? request.property : request.target;
  // Stands as the refusal unless a branch below has stored the data.
  reply.xselection.property = None;
  if (owned_ && request.selection == clipboard_) {
    if (request.target == targets_) {
      std::vector<Atom> offered = {targets_, utf8_string_, XA_STRING};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()),
                      static_cast<int>(offered.size()));
      reply.xselection.property = property;
    } else if (request.target == utf8_string_ || request.target == XA_STRING) {
      std::string bytes = request.target == XA_STRING ? Utf8ToLatin1(text_) : text_;
      // Larger texts would need an incremental transfer, which we do not
      // offer: refuse rather than claim a text that never arrives.
      if (bytes.size() <= MaxPropertyBytes(display_)) {
        XChangeProperty(display_, request.requestor, property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        reply.xselection.property = property;
      }
    }
  }
  // Sent after the property is written, because the requestor reads it on this event. With no
  // event mask it goes to the client that created the requestor window.
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

}  // namespace cvr::ui

// The kit's three views and their input, drawn through the program's hooks.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "calvora/base/clock.h"
#include "calvora/base/profiler_kit.h"

namespace cvr::profiler_kit {
namespace {

constexpr int32_t kRow = 10;   // font 9 high and a pixel between rows
constexpr int32_t kChar = 6;   // glyph 5 wide and a pixel between them
constexpr int32_t kMargin = 10;
// The name takes 48 * 6 = 288 pixels and each value column 11 * 6 = 66.
constexpr int32_t kNameChars = 48;
constexpr int32_t kValueChars = 11;
constexpr int32_t kLaneLabel = 120;
constexpr int32_t kGraphHeight = 200;
constexpr int32_t kWheelScrollPixels = 40;
constexpr int32_t kWheelNotch = 120;
constexpr double kGraphCeilingMs = 100.0 / 3.0;  // two frames at 60 Hz
constexpr double kZoomStep = 1.25;
// From a zoom of 1, 31 notches reach about 1010 and the next one is held at this limit.
constexpr double kMaxZoom = 1024.0;

constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kDimText = 0xFFA0A0A0;
constexpr uint32_t kSpike = 0xFFFF3030;
// Dark on the spike's red box: white or red text there is hard to read.
constexpr uint32_t kSpikeText = 0xFF000000;
constexpr uint32_t kFrameLine = 0xFF40FF40;

// Input calls and Draw share this under its mutex. The scope pointers stay valid because the kit
// does not remove scopes.
struct ViewState {
  std::mutex mutex;
  bool modifier = false;
  int32_t mouse_x = -1;
  int32_t mouse_y = -1;
  bool left = false;
  bool right = false;
  const Scope* hovered = nullptr;  // found by the last Draw
  const Scope* pinned = nullptr;
  int32_t row_scroll = 0;    // timers view, rows
  int32_t time_scroll = 0;   // thread view, pixels
  double time_zoom = 1.0;    // thread view, 1 = the frame fills the width
  double graph_zoom = 1.0;   // graph view, 1 = kGraphCeilingMs at the top
};

ViewState& GetViewState() {
  static ViewState* state = new ViewState();
  return *state;
}

double TicksToMs(double ticks) { return ticks * 1000.0 / double(kHostCounterFrequency); }

// Notches down zoom out, up zoom in.
double Zoomed(double zoom, int32_t notches) {
  // The sign decides which loop runs. From 1.0, two notches up give 1.5625; three down from there
  // would give 0.8 and are held at 1.0.
  for (; notches > 0; --notches) zoom /= kZoomStep;
  for (; notches < 0; ++notches) zoom *= kZoomStep;
  return std::clamp(zoom, 1.0, kMaxZoom);
}

// Draws one frame of a view; keeps the hook and the look in one place.
class Painter {
 public:
  // Keeps references only, so the options and state must outlive it, and the state's mutex must be
  // held while it draws.
  Painter(DrawHooks& hooks, const DisplayOptions& options, const ViewState& state)
      : hooks_(hooks), options_(options), state_(state) {}

  void Text(int32_t x, int32_t y, uint32_t color, const std::string& text) {
    // Empty strings are not passed on, so the hook gets a length of at least 1 from here.
    if (!text.empty()) hooks_.Text(x, y, color, text.data(), int32_t(text.size()));
  }
  // The panel under a view, at the background opacity.
  void Panel(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The options hold just the alpha byte, which makes the panel black.
    hooks_.Box(x0, y0, x1, y1, options_.background_alpha, BoxType::kFlat);
  }
  // Rows and headers carry the text, so they take the foreground opacity.
  void Background(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb = 0x202020) {
    // The mask drops the colour's own alpha: kSpike with a foreground of 0xC0000000 becomes
    // 0xC0FF3030.
    hooks_.Box(x0, y0, x1, y1, options_.foreground_alpha | (rgb & 0xFFFFFF), BoxType::kFlat);
  }
  void Bar(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
    hooks_.Box(x0, y0, x1, y1, options_.foreground_alpha | (rgb & 0xFFFFFF), BoxType::kShaded);
  }
  void Line(const float* points, uint32_t color) { hooks_.Line2D(points, color); }

  bool MouseIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    // The right and bottom edges are excluded, so the mouse on a border between two rows hits one
    // of them.
    return state_.mouse_x >= x0 && state_.mouse_x < x1 && state_.mouse_y >= y0 &&
           state_.mouse_y < y1;
  }

  // A box of text lines next to the mouse, kept inside the target.
  void Tooltip(const std::vector<std::string>& lines, int32_t width, int32_t height) {
    size_t widest = 0;
    for (const auto& line : lines) widest = std::max(widest, line.size());
    // Two lines, the longer of 20 characters, make a box of 128 by 26 pixels.
    const int32_t w = int32_t(widest) * kChar + 8;
    const int32_t h = int32_t(lines.size()) * kRow + 6;
    int32_t x = std::min(state_.mouse_x + 12, width - w);
    int32_t y = std::min(state_.mouse_y + 12, height - h);
    // Done after the upper limit, so a box larger than the target starts at its top left corner
    // and loses its far end instead.
    x = std::max(x, 0);
    y = std::max(y, 0);
    hooks_.Box(x, y, x + w, y + h, 0xF0101010, BoxType::kFlat);
    for (size_t i = 0; i < lines.size(); ++i) Text(x + 4, y + 3 + int32_t(i) * kRow, kText, lines[i]);
  }

 private:
  DrawHooks& hooks_;
  const DisplayOptions& options_;
  const ViewState& state_;
};

std::string Ms(double ticks) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", TicksToMs(ticks));
  return text;
}

std::string Title(const char* view) {
  return std::string("Profiler: ") + view + (IsPaused() ? " (paused)" : "");
}

// The name and the timings must stay separate entries in this order, since DrawThreads takes only
// the second. The maximum covers the kept history, the calls the whole run.
std::vector<std::string> ScopeLines(const ScopeTimings& t) {
  return {t.category + " " + t.name,
          "time " + Ms(double(t.last_frame_ticks)) + " ms  average " + Ms(t.average_frame_ticks) +
              " ms  max " + Ms(double(t.history_max_ticks)) + " ms  calls " +
              std::to_string(t.total_calls)};
}

// The value is a plain function pointer, so its lambdas cannot capture anything.
struct Column {
  const char* title;
  bool max;  // the spike-marking "Max" column
  std::string (*value)(const ScopeTimings&);
};

// DrawTimers picks these by index, so the order here must match its four tests.
const Column kColumns[] = {
    {"Time", false, [](const ScopeTimings& t) { return Ms(double(t.last_frame_ticks)); }},
    {"Average", false, [](const ScopeTimings& t) { return Ms(t.average_frame_ticks); }},
    {"Max", true, [](const ScopeTimings& t) { return Ms(double(t.history_max_ticks)); }},
    {"Calls", false,
     [](const ScopeTimings& t) {
       // Whole calls per frame over the scope's recorded frames: 7 calls in 2 frames show as 3/f.
       return std::to_string(t.frames ? t.total_calls / t.frames : 0) + "/f";
     }},
};

// Runs with the view mutex held and takes the kit's mutex inside Snapshot; code holding the kit's
// mutex must not go the other way round.
void DrawTimers(Painter& p, ViewState& state, const DisplayOptions& options, int32_t width,
                int32_t height) {
  const uint32_t mask = TimerColumns();
  std::vector<const Column*> columns;
  if (mask & kColumnTime) columns.push_back(&kColumns[0]);
  if (mask & kColumnAverage) columns.push_back(&kColumns[1]);
  if (options.spikes_in_max_columns) columns.push_back(&kColumns[2]);
  if (mask & kColumnCalls) columns.push_back(&kColumns[3]);

  std::vector<ScopeTimings> rows;
  for (auto& t : Snapshot()) {
    // Scopes that never ran get no row.
    if (t.total_calls) rows.push_back(std::move(t));
  }
  const int32_t x0 = kMargin;
  const int32_t x1 = x0 + (kNameChars + kValueChars * int32_t(columns.size())) * kChar;
  int32_t y = kMargin;
  // A height of 100 leaves (100 - 10 - 10 - 10) / 10 = 7 rows below the header, and a very small
  // target none.
  const int32_t visible = std::max(0, (height - y - kRow - kMargin) / kRow);
  const int32_t shown = std::min(int32_t(rows.size()), visible);
  // Drawn first, as later boxes and text go on top of it.
  p.Panel(x0 - 4, y - 3, x1 + 2, y + (shown + 1) * kRow + 2);
  p.Background(x0 - 2, y - 1, x1, y + kRow, 0x404040);
  p.Text(x0, y, kText, Title("Timers"));
  for (size_t c = 0; c < columns.size(); ++c) {
    p.Text(x0 + (kNameChars + kValueChars * int32_t(c)) * kChar, y, kText, columns[c]->title);
  }
  y += kRow;
  // SetMousePosition does not know the number of rows, so the lower end of the table is enforced
  // here: 20 rows with 7 visible stop at 13.
  state.row_scroll = std::clamp(state.row_scroll, 0, std::max(0, int32_t(rows.size()) - visible));
  for (int32_t i = state.row_scroll; i < int32_t(rows.size()) && i < state.row_scroll + visible;
       ++i, y += kRow) {
    const ScopeTimings& t = rows[i];
    // Stripes follow the row's index in the table, not its place on screen, so a row keeps its
    // shade while scrolling.
    p.Background(x0 - 2, y, x1, y + kRow, t.scope == state.pinned ? 0x405070 : (i & 1) ? 0x303030 : 0x202020);
    p.Bar(x0, y, x0 + 5, y + 9, t.color);
    // 46 characters from an offset of 8 end at 284 pixels, just before the first value column at
    // 288.
    p.Text(x0 + 8, y, kText, t.name.substr(0, kNameChars - 2));
    // The average includes the last frame. After eight idle frames a call of 900 ticks averages
    // 100, and 900 is above 200, so it is marked.
    const bool spike = t.last_frame_ticks && double(t.last_frame_ticks) > 2.0 * t.average_frame_ticks;
    for (size_t c = 0; c < columns.size(); ++c) {
      const int32_t cx = x0 + (kNameChars + kValueChars * int32_t(c)) * kChar;
      if (columns[c]->max && spike) {
        // One character narrower than the column, which leaves a gap before the next value.
        p.Background(cx - 2, y, cx + (kValueChars - 1) * kChar, y + kRow, kSpike);
      }
      p.Text(cx, y, columns[c]->max && spike ? kSpikeText : kText, columns[c]->value(t));
    }
    if (p.MouseIn(x0 - 2, y, x1, y + kRow)) {
      // Kept for SetMouseButtons, which pins what the last drawing found here.
      state.hovered = t.scope;
      p.Tooltip(ScopeLines(t), width, height);
    }
  }
}

void DrawThreads(Painter& p, ViewState& state, int32_t width, int32_t height) {
  const Frame frame = LastFrame();
  // At least one tick, because the start and end are equal until a second flip and this is a
  // divisor below.
  const double frame_ticks = double(frame.end > frame.start ? frame.end - frame.start : 1);
  std::vector<int32_t> lane_heights;
  int32_t panel_bottom = kMargin + kRow + 4;
  for (const ThreadFrame& thread : frame.threads) {
    int32_t depth = 1;
    // The deepest span sets the lane's height: depth 2 needs 3 rows and 34 pixels. A thread
    // without spans still gets one row. Heights are gathered first because the panel under all
    // lanes is drawn before them.
    for (const Span& span : thread.spans) depth = std::max(depth, span.depth + 1);
    lane_heights.push_back(depth * kRow + 4);
    panel_bottom += lane_heights.back() + 2;
  }
  int32_t y = kMargin;
  p.Panel(kMargin - 4, y - 3, width - kMargin + 2, std::min(height, panel_bottom));
  p.Background(kMargin - 2, y - 1, width - kMargin, y + kRow, 0x404040);
  p.Text(kMargin, y, kText, Title("Threads") + "  frame " + Ms(frame_ticks) + " ms");
  y += kRow + 4;
  const int32_t area_x = kMargin + kLaneLabel;
  const int32_t area_w = std::max(1, width - area_x - kMargin);
  // At a width of 800 the area is 660 pixels wide, so with zoom 2 a frame of 100000 ticks gets
  // 0.0132 pixels per tick.
  const double pixels_per_tick = area_w * state.time_zoom / frame_ticks;
  const std::vector<ScopeTimings> timings = Snapshot();
  for (size_t lane = 0; lane < frame.threads.size(); ++lane) {
    const ThreadFrame& thread = frame.threads[lane];
    const int32_t lane_h = lane_heights[lane];
    // A lane that does not fit whole is left out, along with those after it.
    if (y + lane_h > height) break;
    p.Background(kMargin - 2, y, width - kMargin, y + lane_h);
    p.Text(kMargin, y + 2, kText, thread.name);
    for (const Span& span : thread.spans) {
      // For a span that began before the frame the minimum is its own start, so the offset is 0
      // and the unsigned subtraction cannot wrap.
      const double sx = area_x + double(span.start - std::min(span.start, frame.start)) * pixels_per_tick -
                        state.time_scroll;
      const double ex = sx + double(span.end - span.start) * pixels_per_tick;
      if (ex < area_x || sx > area_x + area_w) continue;
      const int32_t bx0 = int32_t(std::max(sx, double(area_x)));
      // Very short calls still get one pixel, so they can be seen and hovered.
      const int32_t bx1 = std::max(bx0 + 1, int32_t(std::min(ex, double(area_x + area_w))));
      const int32_t by = y + 2 + span.depth * kRow;
      p.Bar(bx0, by, bx1, by + kRow - 1, span.scope->color);
      // A bar of 50 pixels has room for 8 characters; one narrower than 8 pixels shows no name.
      const int32_t fit = (bx1 - bx0 - 2) / kChar;
      if (fit > 0) p.Text(bx0 + 1, by, kText, span.scope->name.substr(0, size_t(fit)));
      if (p.MouseIn(bx0, by, bx1, by + kRow)) {
        state.hovered = span.scope;
        std::vector<std::string> lines = {thread.name + ": " + span.scope->name,
                                          "this call " + Ms(double(span.end - span.start)) + " ms"};
        for (const auto& t : timings) {
          // Matched by pointer, as several scopes may carry the same name.
          if (t.scope == span.scope) lines.push_back(ScopeLines(t)[1]);
        }
        p.Tooltip(lines, width, height);
      }
    }
    y += lane_h + 2;
  }
}

void DrawGraph(Painter& p, ViewState& state, int32_t width, int32_t height) {
  const auto history = FrameHistory();
  uint64_t max_ticks = 0, sum = 0;
  for (uint64_t t : history) {
    max_ticks = std::max(max_ticks, t);
    sum += t;
  }
  int32_t y = kMargin;
  p.Panel(kMargin - 4, y - 3, width - kMargin + 2, std::min(height, y + kRow + 4 + kGraphHeight + kRow + 4));
  p.Background(kMargin - 2, y - 1, width - kMargin, y + kRow, 0x404040);
  p.Text(kMargin, y, kText,
         Title("Frame time") + "  last " + Ms(double(history[kHistoryFrames - 1])) + " ms  average " +
             Ms(double(sum) / kHistoryFrames) + " ms  max " + Ms(double(max_ticks)) + " ms");
  y += kRow + 4;
  // At least as wide as the number of points, which also keeps gw - 1 from being zero in the
  // divisions below.
  const int32_t gx = kMargin, gw = std::max(kHistoryFrames, width - 2 * kMargin);
  const int32_t gh = std::max(kRow, std::min(kGraphHeight, height - y - kMargin));
  p.Background(gx, y, gx + gw, y + gh);
  // Zooming in lowers the ceiling, so the lines grow taller: zoom 2 puts about 16.667 ms at the
  // top.
  const double ceiling_ms = kGraphCeilingMs / state.graph_zoom;
  p.Text(gx + 2, y + 1, kDimText, std::to_string(ceiling_ms).substr(0, 6) + " ms");

  auto plot = [&](const std::array<uint64_t, kHistoryFrames>& values, uint32_t color) {
    float points[kHistoryFrames * 2];
    for (int i = 0; i < kHistoryFrames; ++i) {
      // Frames longer than the ceiling run flat along the top edge instead of leaving the graph.
      const double share = std::clamp(TicksToMs(double(values[i])) / ceiling_ms, 0.0, 1.0);
      points[2 * i] = float(gx + double(i) * (gw - 1) / (kHistoryFrames - 1));
      // Screen y grows downwards, so a share of 0 lies on the bottom pixel row and 1 on the top
      // one.
      points[2 * i + 1] = float(y + gh - 1 - share * (gh - 1));
    }
    p.Line(points, color);
  };
  plot(history, kFrameLine);
  std::string pinned_name;
  if (state.pinned) {
    for (const auto& t : Snapshot()) {
      if (t.scope == state.pinned) {
        // Scope colours are given without alpha in places, so the line is made opaque here.
        plot(t.history, 0xFF000000 | t.color);
        pinned_name = t.name;
      }
    }
  }
  if (!pinned_name.empty()) p.Text(gx + 2, y + gh + 2, kDimText, pinned_name);
  if (p.MouseIn(gx, y, gx + gw, y + gh)) {
    // Reverses the x mapping of plot and rounds to the nearest point. At a width of 800, mouse x
    // 400 gives 390 * 127 / 779 = 63.58, so point 64, shown as frame -63.
    const int32_t i =
        std::clamp(int32_t(double(state.mouse_x - gx) * (kHistoryFrames - 1) / (gw - 1) + 0.5), 0,
                   kHistoryFrames - 1);
    p.Tooltip({"frame -" + std::to_string(kHistoryFrames - 1 - i) + ": " + Ms(double(history[i])) +
               " ms"},
              width, height);
  }
}

}  // namespace

void SetModifierKey(bool down) {
  ViewState& state = GetViewState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Applies to wheel input that follows, so the key state must be passed on before the wheel.
  state.modifier = down;
}

void SetMousePosition(int32_t x, int32_t y, int32_t wheel_delta) {
  ViewState& state = GetViewState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.mouse_x = x;
  state.mouse_y = y;
  // The position is already stored, so a plain move still updates what the next drawing hovers.
  if (!wheel_delta) return;
  // Whole notches; a fine-grained wheel still moves one.
  const int32_t notches = wheel_delta / kWheelNotch ? wheel_delta / kWheelNotch : (wheel_delta > 0 ? 1 : -1);
  switch (DisplayMode()) {
    case 1:
      // Only the upper end is limited here; DrawTimers limits the other.
      if (!state.modifier) state.row_scroll = std::max(0, state.row_scroll + notches);
      break;
    case 2:
      if (state.modifier) {
        state.time_zoom = Zoomed(state.time_zoom, notches);
      } else {
        state.time_scroll = std::max(0, state.time_scroll + notches * kWheelScrollPixels);
      }
      break;
    case 3:
      // Without the modifier the wheel does nothing here, as the graph does not scroll.
      if (state.modifier) state.graph_zoom = Zoomed(state.graph_zoom, notches);
      break;
    default:
      break;
  }
}

void SetMouseButtons(bool left, bool right) {
  ViewState& state = GetViewState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Acts on the press, not while the button is held, and a press over nothing keeps the current
  // pin.
  if (left && !state.left && state.hovered) state.pinned = state.hovered;
  // Comes after the left button, so pressing both in one call ends with nothing pinned.
  if (right && !state.right) state.pinned = nullptr;
  state.left = left;
  state.right = right;
}

void Draw(DrawHooks& hooks, int32_t width, int32_t height) {
  const int mode = DisplayMode();
  if (!mode) return;
  ViewState& state = GetViewState();
  // Held through all the hook calls, so a hook must not call the input functions or Draw: the
  // mutex is not recursive.
  std::lock_guard<std::mutex> lock(state.mutex);
  const DisplayOptions options = GetDisplayOptions();
  Painter painter(hooks, options, state);
  // The views set this only when the mouse is over something, so without the reset a click on
  // empty space would pin an earlier scope.
  state.hovered = nullptr;
  switch (mode) {
    case 1:
      DrawTimers(painter, state, options, width, height);
      break;
    case 2:
      DrawThreads(painter, state, width, height);
      break;
    default:
      DrawGraph(painter, state, width, height);
      break;
  }
}

}  // namespace cvr::profiler_kit

/*
 * Plays short scripts of input into the queue and compares what each frame would read from ImGui's
 * IO, written out as text. No real ImGui frame runs: a frame is StartFrame followed by TakeFrame,
 * which reads the IO and clears what lasts one frame. Two further tests drive the queue directly
 * to check its limits on waiting input and on characters.
 */
#include "calvora/ui/imgui_input_queue.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <sstream>
#include <string>
#include <vector>

namespace cvr::ui {
namespace {

// What a frame reads from the IO, then clears as ImGui's frame does.
std::string TakeFrame(ImGuiIO& io) {
  std::ostringstream out;
  out << "keys[";
  const char* gap = "";
  // Keys come out in index order, not in the order they were pressed.
  for (int i = 0; i < 512; ++i) {
    if (io.KeysDown[i]) {
      out << gap << i;
      gap = " ";
    }
  }
  out << "]";
  if (io.KeyShift) out << " shift";
  out << " buttons[" << (io.MouseDown[0] ? "L" : "") << (io.MouseDown[1] ? "R" : "") << "]";
  out << " at " << io.MousePos.x << "," << io.MousePos.y;
  if (io.InputQueueCharacters.Size) {
    out << " chars ";
    for (ImWchar c : io.InputQueueCharacters) out << char(c);
  }
  if (io.MouseWheel != 0) out << " wheel " << io.MouseWheel;
  // Only characters and wheel are used up by a frame; keys, buttons and position are states and
  // stay for the next one.
  io.InputQueueCharacters.resize(0);
  io.MouseWheel = 0;
  return out.str();
}

struct Case {
  const char* name;
  // "K65+" key 65 down, "K65-" up, "B0+" button 0 down, "M3,4" a move,
  // "W-1" a wheel notch, "Cx" the character x, "|" a frame.
  std::vector<std::string> steps;
  std::vector<std::string> frames;
};

class ImGuiInputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    // A new context puts the mouse at a far-off position that means none; the expected texts start
    // from 0,0.
    ImGui::GetIO().MousePos = ImVec2(0, 0);
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // Returns one text per "|", so steps after the last one show up nowhere. The number parsers stop
  // at the first character that does not fit: "65+" reads as 65 and "3,4" as 3, with the sign or
  // the part after the comma read separately.
  std::vector<std::string> Play(ImGuiInputQueue& queue, const std::vector<std::string>& steps) {
    ImGuiIO& io = ImGui::GetIO();
    std::vector<std::string> frames;
    for (const std::string& step : steps) {
      const std::string rest = step.substr(1);
      switch (step[0]) {
        case 'K':
          queue.Key(std::stoi(rest), step.back() == '+');
          break;
        case 'B':
          queue.Button(std::stoi(rest), step.back() == '+');
          break;
        case 'M':
          queue.Move(std::stof(rest), std::stof(rest.substr(rest.find(',') + 1)));
          break;
        case 'W':
          queue.Wheel(std::stof(rest));
          break;
        case 'C':
          queue.Character(uint16_t(rest[0]));
          break;
        case '|':
          queue.StartFrame();
          frames.push_back(TakeFrame(io));
          break;
      }
    }
    return frames;
  }
};

// In DragWithinAFrame the move to 50,50 waits because the button has just changed, and the release
// waits behind it. The first frame reads the press at 10,10, the second both the move and the
// release. In ClickWhereItHappened the second move changes nothing, so it does not wait.
TEST_F(ImGuiInputQueueTest, TapsSpreadOverTwoFramesPressFirst) {
  const Case cases[] = {
      {"KeyTap", {"K65+", "K65-", "|", "|"}, {"keys[65] buttons[] at 0,0", "keys[] buttons[] at 0,0"}},
      {"ShiftTap", {"K16+", "K16-", "|", "|"},
       {"keys[16] shift buttons[] at 0,0", "keys[] buttons[] at 0,0"}},
      {"ClickWhereItHappened", {"M30,40", "B0+", "M30,40", "B0-", "|", "|"},
       {"keys[] buttons[L] at 30,40", "keys[] buttons[] at 30,40"}},
      {"DragWithinAFrame", {"M10,10", "B0+", "M50,50", "B0-", "|", "|"},
       {"keys[] buttons[L] at 10,10", "keys[] buttons[] at 50,50"}},
      {"PressReleasePress", {"K65+", "K65-", "K65+", "|", "|", "|"},
       {"keys[65] buttons[] at 0,0", "keys[] buttons[] at 0,0", "keys[65] buttons[] at 0,0"}},
      {"OtherKeysDoNotWait", {"K65+", "K66+", "B1+", "|"}, {"keys[65 66] buttons[R] at 0,0"}},
      {"RepeatsDoNotWait", {"K65+", "|", "K65+", "K65+", "|", "K65-", "|"},
       {"keys[65] buttons[] at 0,0", "keys[65] buttons[] at 0,0", "keys[] buttons[] at 0,0"}},
      {"CharactersKeepTheirPlace", {"K8+", "K8-", "Cx", "|", "|"},
       {"keys[8] buttons[] at 0,0", "keys[] buttons[] at 0,0 chars x"}},
      {"WheelAndCharactersGoAtOnce", {"Ca", "W-1", "Cb", "|"}, {"keys[] buttons[] at 0,0 chars ab wheel -1"}},
      {"AKeyBeyondTheTableNeverWaits", {"K600+", "K600-", "K65+", "|"}, {"keys[65] buttons[] at 0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Key states outlast a script, so each case gets a new context, and its queue is made after
    // that because it points into the IO.
    TearDown();
    SetUp();
    ImGuiInputQueue queue(&ImGui::GetIO());
    EXPECT_EQ(Play(queue, c.steps), c.frames);
  }
}

TEST_F(ImGuiInputQueueTest, InputOfFramesThatNeverComeIsNotKeptForEver) {
  ImGuiInputQueue queue(&ImGui::GetIO());
  for (int i = 0; i < 300; ++i) {
    queue.Key(65, true);
    queue.Key(65, false);
  }
  queue.Key(66, true);
  // One tap a frame would take 300 frames; the queue holds far fewer.
  int frames = 0;
  // The cap ends the loop if key 66 never arrives.
  while (!ImGui::GetIO().KeysDown[66] && frames < 300) {
    queue.StartFrame();
    ++frames;
  }
  // At most 256 inputs wait. The first frame may let none in, as the key already changed since the
  // last frame; each later one lets in at least one, which makes 257.
  EXPECT_LE(frames, 257);
  EXPECT_FALSE(ImGui::GetIO().KeysDown[65]) << "the last release came before 66";
}

TEST_F(ImGuiInputQueueTest, SixteenCharactersWaitAtMostCountingThoseBehindATap) {
  ImGuiInputQueue queue(&ImGui::GetIO());
  queue.Key(65, true);
  queue.Key(65, false);  // waits, and the characters with it
  int accepted = 0;
  // The characters wait behind the release, outside the IO, yet count towards the 16: a to p are
  // taken, the last four refused.
  for (int i = 0; i < 20; ++i) accepted += queue.Character(uint16_t('a' + i));
  EXPECT_EQ(accepted, 16);
  queue.StartFrame();  // reads the press
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 0);
  // The release no longer clashes with a change, so it goes in and all the characters follow in
  // the same call.
  queue.StartFrame();
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 16);
}

}  // namespace
}  // namespace cvr::ui

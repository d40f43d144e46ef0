/*
 * Draws a table of named images at one to four times their 96 DPI size and saves each as a PNG.
 * Each table entry holds a Draw closure; factories such as Box and Arrow return closures that
 * carry their colours and multiply lengths by the scale s, so one entry serves all sizes.
 * WriteSkinImages makes the canvas, runs the closure on it and records the file name.
 */
#include "skin_images.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "canvas.h"

namespace vlq::resources {

namespace {

// Palette of the default skin.
const Rgba kFace = Hex(0x4a4a4a), kFaceLight = Hex(0x5c5c5c), kFaceDark = Hex(0x383838);
const Rgba kEdge = Hex(0x262626), kAccent = Hex(0x3c8ce6), kInk = Hex(0xf0f0f0);
// Alpha 235 is about 92 percent, so a little of what lies beneath a field or window shows through.
const Rgba kField = Hex(0x1c1c1c, 235), kWindow = Hex(0x2d2d2d, 245);

using Draw = std::function<void(Canvas&, float s)>;

// The name is the file name without DPI suffix and extension. The drawing must fill the canvas it
// is given, which is width and height times the scale.
struct SkinImage {
  const char* name;
  int width, height;  // At 96 DPI.
  Draw draw;
};

// Captures by value, since the closure runs long after the arguments are gone. The edge is painted
// over the fill and is s pixels thick: the 24 pixel button at scale 3 is a 72 pixel canvas with
// radius 12 and a 3 pixel edge.
Draw Box(Rgba top, Rgba bottom, Rgba edge, float radius) {
  return [=](Canvas& c, float s) {
    float w = float(c.width()), h = float(c.height());
    c.Fill(RoundedRect(0, 0, w, h, radius * s), VerticalGradient(0, h, top, bottom));
    c.Fill(Ring(0, 0, w, h, radius * s, s), edge);
  };
}

// Only the ring is painted, so the middle stays transparent.
Draw Frame(Rgba edge, float radius) {
  return [=](Canvas& c, float s) {
    c.Fill(Ring(0, 0, float(c.width()), float(c.height()), radius * s, s), edge);
  };
}

Draw Field(Rgba edge) {
  return [=](Canvas& c, float s) {
    float w = float(c.width()), h = float(c.height());
    c.Fill(RoundedRect(0, 0, w, h, 3 * s), kField);
    c.Fill(Ring(0, 0, w, h, 3 * s, s), edge);
  };
}

// Corners are in 96 DPI pixels of the image. The tip of arrow_left at (1.5, 5) lands on (3, 10) at
// scale 2.
Draw Arrow(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](Canvas& c, float s) { c.Fill(Triangle(ax * s, ay * s, bx * s, by * s, cx * s, cy * s), kInk); };
}

// Dark at the edge, fading out toward the inside.
Draw Fadeout(bool horizontal) {
  // Needs no scale, because the fade spans the canvas whatever its size.
  return [=](Canvas& c, float) {
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        // Runs from 0 to just below 1: over 16 columns the opacity falls from 1 to 1/16, so the
        // last column is still faintly tinted.
        float t = horizontal ? float(x) / float(c.width()) : float(y) / float(c.height());
        c.Blend(x, y, Hex(0x2d2d2d), 1 - t);
      }
  };
}

// Eight square frames of a ring of dots, one bright dot moving round.
Draw Spinner() {
  return [](Canvas& c, float s) {
    const int frames = 8;
    // Frames are as wide as the canvas is high, so the image must be eight times as wide as high,
    // as 112 x 14 is. This size is already scaled, which is why only the dot radius uses s.
    const float size = float(c.height());
    for (int f = 0; f < frames; ++f) {
      for (int d = 0; d < frames; ++d) {
        // Dots are 45 degrees apart, and as y grows downward the bright one moves clockwise from
        // frame to frame. At 14 pixels a dot reaches 4.48 + 1.3 = 5.78 from the centre, less than
        // the 7 available, so it stays out of the neighbouring frames.
        float angle = float(d) * 6.2831853f / frames;
        float cx = size * float(f) + size / 2 + std::cos(angle) * size * 0.32f;
        float cy = size / 2 + std::sin(angle) * size * 0.32f;
        c.Fill(Circle(cx, cy, 1.3f * s), d == f ? kInk : Hex(0x808080, 160));
      }
    }
  };
}

// The table is built on the first call, after the palette constants it copies have been set up.
// Both list item boxes pass an edge of alpha 0, which leaves their border invisible.
const std::vector<SkinImage>& Images() {
  static const std::vector<SkinImage> images = {
      {"button", 24, 24, Box(kFaceLight, kFace, kEdge, 4)},
      {"button_hovered", 24, 24, Box(Hex(0x6a6a6a), kFaceLight, kEdge, 4)},
      {"button_pressed", 24, 24, Box(kFaceDark, Hex(0x2e2e2e), kEdge, 4)},
      {"button_flat_hovered", 24, 24, Box(Hex(0xffffff, 40), Hex(0xffffff, 24), Hex(0xffffff, 60), 4)},
      {"frame", 16, 16, Frame(Hex(0x5a5a5a), 3)},
      {"focus", 12, 12, Frame(kAccent, 3)},
      {"field", 16, 16, Field(Hex(0x555555))},
      {"field_focused", 16, 16, Field(kAccent)},
      {"window", 32, 32, Box(kWindow, kWindow, Hex(0x555555), 6)},
      {"window_mover", 16, 16, Box(Hex(0x4e4e4e), Hex(0x3e3e3e), kEdge, 3)},
      {"window_mover_active", 16, 16, Box(Hex(0x3c6ea6), Hex(0x2c5a90), kEdge, 3)},
      {"tab", 16, 16, Box(kFace, kFaceDark, kEdge, 3)},
      {"tab_selected", 16, 16, Box(Hex(0x6a6a6a), kFace, kAccent, 3)},
      {"tooltip", 16, 16, Box(Hex(0x202020, 240), Hex(0x202020, 240), Hex(0x707070), 3)},
      {"list_item_hovered", 8, 8, Box(Hex(0xffffff, 30), Hex(0xffffff, 30), Hex(0xffffff, 0), 2)},
      {"list_item_selected", 8, 8, Box(Hex(0x3c8ce6, 140), Hex(0x3c8ce6, 140), Hex(0x3c8ce6, 0), 2)},
      {"scroll_bg", 8, 8, Box(Hex(0x202020), Hex(0x202020), Hex(0x202020), 3)},
      {"scroll_fg", 8, 8, Box(Hex(0x707070), Hex(0x606060), Hex(0x505050), 3)},
      {"checkbox", 16, 16, Field(Hex(0x707070))},
      {"checkbox_mark", 16, 16,
       [](Canvas& c, float s) {
         // One union rather than two fills, so the joint at (6.5, 11.5) is composited once and its
         // soft edge isn't doubled.
         c.Fill(Union(Segment(3.5f * s, 8 * s, 6.5f * s, 11.5f * s, 1.2f * s),
                      Segment(6.5f * s, 11.5f * s, 12.5f * s, 4.5f * s, 1.2f * s)),
                kInk);
       }},
      {"radio", 16, 16,
       [](Canvas& c, float s) {
         // The smaller disc on top leaves a rim one pixel wide at 96 DPI.
         c.Fill(Circle(8 * s, 8 * s, 7.5f * s), Hex(0x707070));
         c.Fill(Circle(8 * s, 8 * s, 6.5f * s), kField);
       }},
      {"radio_mark", 16, 16, [](Canvas& c, float s) { c.Fill(Circle(8 * s, 8 * s, 3.5f * s), kInk); }},
      {"knob", 12, 12,
       [](Canvas& c, float s) {
         c.Fill(Circle(6 * s, 6 * s, 5.5f * s), Hex(0x909090));
         c.Fill(Circle(6 * s, 6 * s, 4.5f * s), Hex(0x6a6a6a));
       }},
      {"arrow_left", 8, 10, Arrow(6, 1, 6, 9, 1.5f, 5)},
      {"arrow_right", 8, 10, Arrow(2, 1, 2, 9, 6.5f, 5)},
      {"arrow_up", 10, 8, Arrow(1, 6, 9, 6, 5, 1.5f)},
      {"arrow_down", 10, 8, Arrow(1, 2, 9, 2, 5, 6.5f)},
      {"close", 10, 10,
       [](Canvas& c, float s) {
         c.Fill(Union(Segment(2 * s, 2 * s, 8 * s, 8 * s, 0.9f * s), Segment(8 * s, 2 * s, 2 * s, 8 * s, 0.9f * s)),
                kInk);
       }},
      {"resizer", 12, 12,
       [](Canvas& c, float s) {
         // Three parallel diagonals toward the lower-right corner, from (8, 11)-(11, 8) out to (2,
         // 11)-(11, 2).
         for (int i = 0; i < 3; ++i)
           c.Fill(Segment((11 - 3 * float(i) - 3) * s, 11 * s, 11 * s, (11 - 3 * float(i) - 3) * s, 0.6f * s),
                  Hex(0xa0a0a0));
       }},
      {"fadeout_x", 16, 4, Fadeout(true)},
      {"fadeout_y", 4, 16, Fadeout(false)},
      {"spinner", 112, 14, Spinner()},
  };
  return images;
}

}  // namespace

bool WriteSkinImages(const std::string& root, const std::string& folder, std::vector<std::string>& written) {
  struct Variant {
    const char* suffix;
    int scale;
  };
  const Variant variants[] = {{"", 1}, {"@192", 2}, {"@288", 3}, {"@384", 4}};
  for (const SkinImage& image : Images()) {
    for (const Variant& variant : variants) {
      Canvas canvas(image.width * variant.scale, image.height * variant.scale);
      image.draw(canvas, float(variant.scale));
      std::string name = folder + "/" + image.name + variant.suffix + ".png";
      // Stops at the first failure; written then holds just the files finished before it. Names
      // are added without root, as the manifest lists them.
      if (!canvas.WritePng(root + "/" + name)) {
        fprintf(stderr, "cannot write %s\n", name.c_str());
        return false;
      }
      written.push_back(name);
    }
  }
  return true;
}

}  // namespace vlq::resources

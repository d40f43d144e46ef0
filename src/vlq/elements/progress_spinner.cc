/*
 * Plays a strip of square frames while the value is positive. SetValue starts or cancels one
 * delayed message, each message advances the frame and posts the next, and OnPaint picks the frame
 * to draw from the strip.
 */
#include "vlq/elements/progress_spinner.h"

#include "vlq/elements/widget_inflater.h"
#include "vlq/graphics/renderer.h"
#include "vlq/skin.h"

namespace vlq::elements {

namespace {
const NameId kSpinMessage(int32_t(1));
}

void ProgressSpinner::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  skins_dirty = true;
  Message* pending = GetMessageById(kSpinMessage);
  if (value <= 0) {
    if (pending) DeleteMessage(pending);
  } else if (!pending) {
    frame_ = 0;
    PostMessageDelayed(kSpinMessage, nullptr, kFrameMs);
  }
}

void ProgressSpinner::OnMessageReceived(Message*) {
  ++frame_;
  Invalidate();
  PostMessageDelayed(kSpinMessage, nullptr, kFrameMs);
}

void ProgressSpinner::OnPaint(const PaintParams&) {
  Skin* skin = GetSkin();
  if (value_ < 1 || foreground_ == NameId() || !skin) return;
  SkinElement* element = skin->GetSkinElement(foreground_);
  if (!element || !element->bitmap) return;
  int w = element->bitmap->width(), h = element->bitmap->height();
  // A strip narrower than it is tall holds no whole frame.
  int frames = h > 0 ? w / h : 0;
  if (frames <= 0) return;
  // A 320 x 32 strip has 10 frames, so counter 13 draws frame 3, from x 96.
  int frame = frame_ % frames;
  if (graphics::Renderer* renderer = graphics::GetRenderer()) {
    renderer->DrawBitmap(GetInnerRect(), Rect(h * frame, 0, h, h), element->bitmap);
  }
}

void ProgressSpinner::RegisterInflater() { RegisterWidgetInflater<ProgressSpinner>("ProgressSpinner", ValueType::Int, false); }

}  // namespace vlq::elements

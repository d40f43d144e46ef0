/*
 * Declares an element that animates itself through its own delayed messages, driven by the sign of
 * its integer value.
 */
#pragma once

#include "vlq/element.h"
#include "vlq/message_handler.h"

namespace vlq::elements {

// An animated strip of square frames, shown while its value is positive.
class ProgressSpinner : public Element, public MessageHandler {
 public:
  VLQ_TYPED_OBJECT(ProgressSpinner, Element)

  static constexpr uint32_t kFrameMs = 33;

  ProgressSpinner() { SetSkinBg(NameId("ProgressSpinner")); }

  int GetValue() const override { return value_; }
  void SetValue(int value) override;
  void OnMessageReceived(Message* message) override;
  void OnPaint(const PaintParams& params) override;
  int GetFrame() const { return frame_; }

  static void RegisterInflater();

 private:
  int value_ = 0;
  // Counts steps without wrapping; OnPaint reduces it by the frame count of the strip in use at
  // that moment.
  int frame_ = 0;
  NameId foreground_ = NameId("ProgressSpinner.fg");
};

}  // namespace vlq::elements

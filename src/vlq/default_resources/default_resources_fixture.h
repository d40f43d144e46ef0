#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "vlq/core_init.h"
#include "vlq/element.h"
#include "vlq/graphics/renderer.h"
#include "vlq/io/file_system.h"
#include "vlq/io/win32_res_file_system.h"
#include "vlq/language.h"
#include "vlq/skin.h"
#include "vlq/testing/recording_renderer.h"
#include "vlq/testing/test_elements.h"

namespace vlq::testing {

// Starts the toolkit as the host does, over the embedded default resources
// with the default language and skin; names the step that failed.
inline ::testing::AssertionResult StartOverDefaultResources(graphics::Renderer* renderer) {
  ResetElementStatics();
  io::AddFileSystem(std::make_unique<io::Win32ResFileSystem>("IDR_default_resources_"));
  if (!InitializeCore(renderer)) return ::testing::AssertionFailure() << "the core did not start";
  if (!GetLanguage()->Load()) return ::testing::AssertionFailure() << "the default language did not load";
  if (!GetSkin()->Load("default_skin/skin.qz.txt")) return ::testing::AssertionFailure() << "the skin did not load";
  if (!GetSkin()->ReloadBitmaps()) return ::testing::AssertionFailure() << "the skin's bitmaps did not load";
  return ::testing::AssertionSuccess();
}

inline void StopOverDefaultResources() {
  ShutdownCore();
  io::RemoveAllFileSystems();
  ResetElementStatics();
}

// Lays out and paints one frame of root; succeeds when something was drawn
// and no vertex left its batch's clip.
inline ::testing::AssertionResult PaintsInsideItsClip(Element& root, RecordingRenderer& renderer) {
  root.RefreshStates(true);
  root.RefreshSkins(true);
  root.UpdateTree();
  if (!GetSkin()->atlas().UpdateBitmaps()) return ::testing::AssertionFailure() << "the atlas did not update";
  renderer.batches.clear();
  renderer.BeginPaint(root.GetRect().w, root.GetRect().h);
  root.PaintTree(PaintParams{GetSkin()->GetDefaultTextColor()});
  renderer.EndPaint();
  size_t vertices = 0;
  for (const auto& batch : renderer.batches) {
    for (const auto& v : batch.vertices) {
      if (v.x < batch.clip.x || v.y < batch.clip.y || v.x > batch.clip.Right() || v.y > batch.clip.Bottom()) {
        return ::testing::AssertionFailure() << "a vertex at " << v.x << "," << v.y << " is outside its clip";
      }
      ++vertices;
    }
  }
  if (vertices == 0) return ::testing::AssertionFailure() << "nothing was drawn";
  return ::testing::AssertionSuccess();
}

}  // namespace vlq::testing

/*
 * Creates and destroys the toolkit's singletons. The element factory doubles as the mark that the
 * toolkit is started: ShutdownCore returns at once when there is none. The renderer is stored but
 * stays the caller's; the other objects are created here and deleted in ShutdownCore.
 */
#include "vlq/core_init.h"

#include "vlq/animation.h"
#include "vlq/element_animation_manager.h"
#include "vlq/element_factory.h"
#include "vlq/element_hooks.h"
#include "vlq/graphics/image_manager.h"
#include "vlq/graphics/renderer.h"
#include "vlq/language.h"
#include "vlq/skin.h"
#include "vlq/text/font.h"

namespace vlq {

namespace {
TooltipManager* tooltip_manager = nullptr;
}  // namespace

TooltipManager* GetTooltipManager() { return tooltip_manager; }

bool InitializeCore(graphics::Renderer* renderer) {
  graphics::SetRenderer(renderer);
  SetLanguage(new Language);
  text::SetFontManager(new text::FontManager);
  SetSkin(new Skin);
  SetElementFactory(new ElementFactory);
  auto* images = new graphics::ImageManager;
  // The image manager gets a pointer into the skin, so the skin is created before it and deleted
  // after it.
  images->SetDimensionConverter(&GetSkin()->GetDimensionConverter());
  graphics::SetImageManager(images);
  // The tooltip manager is optional: without a create hook the pointer stays null and shutdown
  // skips it.
  if (auto create = GetTooltipManagerHooks().create) tooltip_manager = create();
  ElementListenerGlobalLink::AddGlobalListener(&ElementAnimationManager::Get());
  RegisterAllInflaters();
  return true;
}

void ShutdownCore() {
  ElementFactory* factory = GetElementFactory();
  if (!factory) return;
  // Goes first, since stopping an animation still calls into elements.
  Animation::AbortAll();
  ElementListenerGlobalLink::RemoveGlobalListener(&ElementAnimationManager::Get());
  if (tooltip_manager) {
    if (auto destroy = GetTooltipManagerHooks().destroy) destroy(tooltip_manager);
    tooltip_manager = nullptr;
  }
  delete graphics::GetImageManager();
  graphics::SetImageManager(nullptr);
  SetElementFactory(nullptr);
  delete factory;
  delete GetSkin();
  SetSkin(nullptr);
  delete text::GetFontManager();
  text::SetFontManager(nullptr);
  delete GetLanguage();
  SetLanguage(nullptr);
  graphics::SetRenderer(nullptr);
}

}  // namespace vlq

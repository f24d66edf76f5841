// What the game's mode tests share: the mode stack's queue read back (the pushes asked for, whether a
// mode asked to be extracted), queued pushes dropped unpushed, and a small texture for packages.
#pragma once
#include <string>
#include <vector>

#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "textureWriter.h"
#include "packageWriter.h"

namespace modequeue {

/// The class names of the modes queued for pushing, in order.
inline std::vector<std::string> Queued(const CFModeStack* stack) {
  std::vector<std::string> names;
  for (int i = 0; i < stack->actionQueueSize; ++i)
    if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) names.push_back(stack->actionQueue[i].mode->className);
  return names;
}

/// Whether the mode has asked to be taken off the stack.
inline bool ExtractQueued(const CFModeStack* stack, const CFMode* mode) {
  for (int i = 0; i < stack->actionQueueSize; ++i)
    if (stack->actionQueue[i].action != EFMODESTACKACTIONTYPE_PUSH && stack->actionQueue[i].mode == mode) return true;
  return false;
}

/// Releases the modes queued for pushing and empties the queue: they are never pushed (a pushed boot
/// screen or movie would start loading or playing).
inline void DropQueuedPushes(CFModeStack* stack) {
  for (int i = 0; i < stack->actionQueueSize; ++i)
    if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) stack->actionQueue[i].mode->Release();
  stack->actionQueueSize = 0;
}

/// A package member: an 8 x 8 texture of one colour.
inline qftools::PackageFile Texture(const std::string& name, uint32_t rrggbbaa = 0x808080FFu) {
  qftools::TextureDesc d;
  d.format = qftools::kTexRGB565;
  d.frames.push_back(qftools::MakeImage(8, 8, rrggbbaa));
  return {name, qftools::BuildTexture(d), {qftools::Tag("TEXR")}};
}

}  // namespace modequeue

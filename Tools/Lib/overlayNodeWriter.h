// Nodes the sample disc's menu worlds (front end, language choice, shop, credits) share: the camera
// that makes itself the active one, a texture overlay of the world's package, a text line in the pause
// menu's font, a flat overlay set, and a gradient texture to show through them.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriter.h"

namespace qftools {

/// A camera at (x, y, z) that makes itself the active one on the level's first frame.
WsNode MenuWorldCameraNode(const char* name, float x, float y, float z, float farClip);
/// A texture overlay of the world's package at (x, y) from the screen's centre, w by h; an alpha
/// below 0 keeps the record's default.
WsNode OverlayPictureNode(const char* name, const char* texture, float x, float y, float w, float h, int alpha = -1);
/// The same with its texture record given whole (texture, deploy location, UVs, blend).
WsNode OverlayPictureNode(const char* name, const TextureOverlayRecordDesc& texture, float x, float y, float w, float h);
/// A line `width` wide in the pause menu's font, which its resident world keeps; its key is "NONE",
/// as the mode that shows it sets every text.
WsNode OverlayPauseFontTextNode(const char* name, float x, float y, float width);
/// A flat overlay set holding the overlays (overlays draw through their set).
WsNode OverlaySetNode(const char* name, std::vector<WsNode> overlays);

/// Which way a gradient texture runs from its first colour to its last.
enum class GradientAxis { kAcross, kDown, kDiagonal };
/// A w by h RGB5A3 texture blending the RGBA colour `from` into `to` along the axis.
PackageFile GradientTexture(const std::string& name, int w, int h, uint32_t from, uint32_t to, GradientAxis axis);

}  // namespace qftools

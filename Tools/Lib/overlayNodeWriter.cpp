// Nodes the sample disc's menu worlds share (see overlayNodeWriter.h).
#include "overlayNodeWriter.h"

#include "textureWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

// The name is used twice: as the node's own name and, hashed by StringLwrCRC, as the action's
// cameraNode. That is how the camera refers to itself, so renaming the returned node without
// rebuilding the action would break the link.
WsNode MenuWorldCameraNode(const char* name, float x, float y, float z, float farClip) {
  WsNode camera = SamplePlacedNode("camera", name, x, y, z);
  WriteCameraRecord(camera.kindData, 1.0f, 0.5f, farClip);
  camera.record.isStatic = 0;
  camera.record.actionListEnabled = 1;
  // Must equal the number of entries in the list written below, which is one.
  camera.record.actionCount = 1;
  WriteActionList(camera.record.actions, {SampleTimedEntry("faSetActiveCamera", 0)
                                              .Set("cameraNode", {(double)StringLwrCRC(name)})
                                              .Set("viewportNumber", {0})});
  return camera;
}

WsNode OverlayPictureNode(const char* name, const TextureOverlayRecordDesc& texture, float x, float y, float w, float h) {
  WsNode n;
  n.keyword = "textureoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  OverlayRecordDesc box;
  box.size[0] = w;
  box.size[1] = h;
  // The box goes into kindData before the texture record; both writers share that buffer, so the
  // order of the calls matters.
  WriteOverlayRecord(n.kindData, box);
  WriteTextureOverlayRecord(n.kindData, texture);
  return n;
}

WsNode OverlayPictureNode(const char* name, const char* texture, float x, float y, float w, float h, int alpha) {
  TextureOverlayRecordDesc t;
  t.texture = texture;
  t.textureDeployLocation = 1;  // the world's package
  // An alpha of 0 is a real value and is stored; only negative ones leave the record's default in
  // place.
  if (alpha >= 0) t.colour[3] = alpha;
  return OverlayPictureNode(name, t, x, y, w, h);
}

// Callers choose the width, but the height is fixed at 24. The font and the string table use
// deploy location 4, unlike the 1 used for pictures of the world's own package.
WsNode OverlayPauseFontTextNode(const char* name, float x, float y, float width) {
  WsNode n;
  n.keyword = "stringoverlay";
  n.name = name;
  n.record.isStatic = 0;
  n.record.placement.position[0] = x;
  n.record.placement.position[1] = y;
  OverlayRecordDesc box;
  box.size[0] = width;
  box.size[1] = 24.0f;
  WriteOverlayRecord(n.kindData, box);
  StringOverlayRecordDesc text;
  text.horzFormat = 1;
  text.vertFormat = 1;
  text.font = "pausefont";
  text.fontDeployLocation = 4;
  text.stringTable = "quillfinsavetext";
  text.stringTableDeployLocation = 4;
  text.key = "NONE";
  WriteStringOverlayRecord(n.kindData, text);
  return n;
}

WsNode OverlaySetNode(const char* name, std::vector<WsNode> overlays) {
  WsNode n;
  n.keyword = "overlayset";
  n.name = name;
  n.record.isStatic = 0;
  WriteOverlaySetRecord(n.kindData, OverlaySetRecordDesc());
  // The vector is taken by value and moved, so the nodes become children in the order given.
  n.children = std::move(overlays);
  return n;
}

PackageFile GradientTexture(const std::string& name, int w, int h, uint32_t from, uint32_t to, GradientAxis axis) {
  TextureDesc d;
  d.format = kTexRGB5A3;
  RgbaImage image = MakeImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The step along the axis and the axis's last step.
      const int at = axis == GradientAxis::kAcross ? x : axis == GradientAxis::kDown ? y : x + y;
      // On the diagonal the far corner is the last step: a 4 by 3 image has last = 5, which x = 3,
      // y = 2 reaches exactly.
      const int last = axis == GradientAxis::kAcross ? w - 1 : axis == GradientAxis::kDown ? h - 1 : w + h - 2;
      uint32_t c = 0;
      for (int k = 0; k < 4; ++k) {
        const int shift = 24 - 8 * k;
        const int a = (int)((from >> shift) & 0xFF), b = (int)((to >> shift) & 0xFF);
        // Signed arithmetic lets a channel fall as well as rise: from 255 to 0 with last = 4, step
        // 1 gives 255 - 63 = 192. An axis one pixel long has last = 0, and dividing by 1 instead
        // keeps the first colour.
        c |= (uint32_t)(a + (b - a) * at / (last > 0 ? last : 1)) << shift;
      }
      image.Set(x, y, c);
    }
  d.frames.push_back(image);
  return {name, BuildTexture(d), {Tag("TEXR")}};
}

}  // namespace qftools

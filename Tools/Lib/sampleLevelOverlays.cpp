// The effects' level's screen overlays and sprites (see sampleLevelOverlays.h).
#include "sampleLevelOverlays.h"

#include <map>
#include <string>

#include "burstEffectWriter.h"
#include "sampleLevelWorlds.h"
#include "worldScriptWriterEntityClasses.h"

namespace qftools {

namespace {

double Name(const char* name) { return (double)StringLwrCRC(name); }
constexpr int kDeployDont = 4;

/// A reference point of a game class with its tuning.
WsNode OverlayNode(const char* name, const char* className, const EntityClassRecordDesc& tuning, float x, float y,
                   float z) {
  WsNode n = SamplePlacedNode("refpoint", name, x, y, z);
  n.className = className;
  n.entityClass = tuning;
  n.record.isStatic = 0;
  return n;
}

/// Soft white puffs, a sixth of a metre across, added over the floor.
std::vector<WsNode> SpriteNodes() {
  std::map<std::string, WsFieldValue> v;
  v["texture"].numbers = {Name("fx_puff"), kDeployDont};
  v["blendMode"].numbers = {1};  // additive
  v["spriteSize"].numbers = {0.08};
  v["framesAcross"].numbers = {1};
  v["frameSize"].numbers = {0};
  std::vector<WsNode> nodes = {
      OverlayNode("SpriteManager", "CSpriteManager", SchemaClass("Ref Point Sprite Manager", {}), 0, 0, 0)};
  for (int i = 0; i < kSampleSpriteCount; ++i) {
    const std::string name = "Sprite" + std::to_string(i);
    nodes.push_back(OverlayNode(name.c_str(), "CRefPointSprite", SchemaClass("Ref Point Sprite", v),
                                -2.6f + 0.3f * (float)(i % 6), 0.25f + 0.3f * (float)(i / 6), 1.0f));
  }
  return nodes;
}

/// A light old film: a faint untextured brown tint (it names no texture), puffs and streaks for its
/// blemishes, and many of them.
WsNode OldFilmNode() {
  WorldScript s;
  s.Hex(0).Int(kDeployDont).Hex(0).Int(kDeployDont);  // brown and glow textures: none
  s.Int(4).Int(4).Int(30).Int(40);                    // flickers, glow and brown alphas
  for (const char* t : {"fx_puff", "fx_glow", "fx_puff"}) s.Hex(StringLwrCRC(t)).Int(kDeployDont);
  s.Hex(StringLwrCRC("fx_streak")).Int(kDeployDont);
  s.Float(0.3f).Float(1.5f).Int(55);
  return OverlayNode("OldFilm", "CFxOldFilm", WsPrivateClassRecord("Old Film Effect", 0xA7448515u, s), 0, 0, 0);
}

/// 150 faint specks in a box of 8 m ahead of the camera.
WsNode StarFieldNode() {
  WorldScript s;
  s.Float(8.0f).Int(150).Int(110);
  return OverlayNode("StarField", "CFxStarField", WsPrivateClassRecord("StarField Effect", 0x968987E1u, s), 0, 2, 0);
}

/// The halftone of the effects' level, its dots the glow texture's soft blobs.
WsNode ZipatoneNode() {
  WorldScript s;
  s.Hex(StringLwrCRC("fx_glow")).Int(kDeployDont).Int(0);
  return OverlayNode("Dots", "CFxZipatone", WsPrivateClassRecord("Zipatone Effect", 0x5228D6FFu, s), 0, 0, 0);
}

/// A caption drawn among the effects the halftone covers.
WsNode CaptionNode() {
  const WorldScript values =
      BurstEffectValues(BurstClass::Text, {{"string", {Name("residentstringtable"), (double)StringCRC("HUD_GATE")}}});
  return ScreenEffectNode("Caption", "CTextEffect", BurstEffectClass(BurstClass::Text, values), 0.0f, 1.2f, 2.0f);
}

}  // namespace

std::vector<WsNode> SampleOverlayNodes() {
  std::vector<WsNode> nodes = SpriteNodes();
  for (const WsNode& n : {OldFilmNode(), StarFieldNode(), ZipatoneNode(), CaptionNode()}) nodes.push_back(n);
  auto show = [](int frame, const char* node, int visible) {
    return SampleTimedEntry("faShowNode", frame).Set("nodeName", {Name(node)}).Set("visible", {(double)visible});
  };
  WsNode director = SamplePlacedNode("refpoint", "OverlayDirector", 0, 0, 0);
  GiveActions(director, {show(0, "OldFilm", 0), show(0, "StarField", 0), show(kSampleOverlaysOnFrame, "OldFilm", 1),
                         show(kSampleOverlaysOnFrame, "StarField", 1),
                         SampleTimedEntry("faSwitchOnEffect", kSampleCaptionFrame).Set("effect", {Name("Caption")})});
  nodes.push_back(director);
  return nodes;
}

}  // namespace qftools

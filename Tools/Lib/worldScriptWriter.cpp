// The world-script writer: text and binary forms of one token list, and the record writers.
#include "worldScriptWriter.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace qftools {

namespace {

// Comments and line ends have no binary form, so they must stay out of any count that tells a
// reader how many value tokens follow.
bool Counts(WsKind k) { return k != WsKind::Comment && k != WsKind::LineEnd; }

// Writes the low bytes of v, the highest of them first, and drops the rest. A negative value in a
// narrow type therefore comes out as two's complement: S16 -2 arrives as FFFFFFFE and is written
// FF FE.
void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back((uint8_t)(v >> (8 * i)));
}

std::string Quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

/// A word as the text form writes it: bare, unless a reader would not read it back as that one word (it
/// is empty, holds a separator, or starts a comment or a quoted string).
std::string TextWord(const std::string& w) {
  bool bare = !w.empty() && w[0] != '#' && w[0] != '"';
  // The cast makes bytes from 0x80 up negative whether plain char is signed or not, so a word with
  // such a byte is quoted, just like one with a blank or a control character below 32.
  for (char c : w) bare = bare && (signed char)c > 32;
  return bare ? w : Quoted(w);
}

// Ten floats with no count or flag before them; the caller must already have written the value
// that tells a reader a placement follows.
void WritePlacement(WorldScript& out, const WsPlacement& p) {
  for (float v : p.position) out.Float(v);
  for (float v : p.scale) out.Float(v);
  for (float v : p.orientation) out.Float(v);
}

}  // namespace

// Copies the tokens with their kinds, comments and line ends included. The other script must not
// be this one, since a vector may not insert a range of its own elements.
WorldScript& WorldScript::Append(const WorldScript& other) {
  tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end());
  return *this;
}

int WorldScript::TokenCount() const {
  int n = 0;
  for (const WsToken& t : tokens) n += Counts(t.kind);
  return n;
}

// Six decimals are tried first and kept if they read back as the same float: 0.5 stays "0.500000".
// 1e-7f would become "0.000000" and read back as 0, so it falls through to nine significant
// digits, "1.00000001e-07", which are enough for a finite float.
std::string WsFloatText(float f) {
  char text[64];
  snprintf(text, sizeof text, "%f", (double)f);
  if ((float)strtod(text, nullptr) == f) return text;
  snprintf(text, sizeof text, "%.9g", (double)f);
  return text;
}

std::string WorldScript::Text() const {
  std::string s;
  // The text form must begin with '#', so a heading is added unless the list's own comment
  // supplies it. The empty test comes first because tokens[0] does not exist in an empty list.
  if (tokens.empty() || tokens[0].kind != WsKind::Comment) s = "# world script\n";
  // True while nothing stands on the current line. It puts blanks only between tokens of one line,
  // and at the end it shows whether the last line still has to be closed.
  bool lineStart = true;
  for (const WsToken& t : tokens) {
    if (t.kind == WsKind::LineEnd) {
      s += '\n';
      lineStart = true;
      continue;
    }
    if (!lineStart) s += ' ';
    lineStart = false;
    char number[32];
    switch (t.kind) {
      case WsKind::Word: s += TextWord(t.text); break;
      case WsKind::String: s += Quoted(t.text); break;
      // The casts in these cases cut the value to the token's width, so the text shows the number
      // the binary form stores: a U8 given 300 is written as 44 in both, an S8 given 200 as -56.
      case WsKind::S8: snprintf(number, sizeof number, "%d", (int)(int8_t)t.value); s += number; break;
      case WsKind::U8: snprintf(number, sizeof number, "%d", (int)(uint8_t)t.value); s += number; break;
      case WsKind::S16: snprintf(number, sizeof number, "%d", (int)(int16_t)t.value); s += number; break;
      case WsKind::U16: snprintf(number, sizeof number, "%d", (int)(uint16_t)t.value); s += number; break;
      case WsKind::S32: snprintf(number, sizeof number, "%d", (int)(int32_t)t.value); s += number; break;
      // The digits are padded to eight because the source reader takes "0x" with eight digits as a
      // hexadecimal word.
      case WsKind::Hex: snprintf(number, sizeof number, "0x%.8x", (unsigned)(uint32_t)t.value); s += number; break;
      case WsKind::Float: s += WsFloatText(t.f); break;
      case WsKind::Comment:
        // The comment closes its own line, as tokens after it would otherwise become part of it. A
        // LineEnd token straight after a comment therefore gives an empty line.
        s += "#" + t.text + "\n";
        lineStart = true;
        break;
      case WsKind::LineEnd: break;
    }
  }
  if (!lineStart) s += '\n';
  return s;
}

// Each token becomes its type byte and payload with nothing between tokens, so a reader finds the
// next token only by knowing the payload size of each type.
std::vector<uint8_t> WorldScript::Binary() const {
  std::vector<uint8_t> out;
  for (const WsToken& t : tokens) {
    switch (t.kind) {
      case WsKind::S8: out.push_back(0); PutBE(out, (uint32_t)t.value, 1); break;
      case WsKind::U8: out.push_back(1); PutBE(out, (uint32_t)t.value, 1); break;
      case WsKind::S16: out.push_back(2); PutBE(out, (uint32_t)t.value, 2); break;
      case WsKind::U16: out.push_back(3); PutBE(out, (uint32_t)t.value, 2); break;
      case WsKind::S32: out.push_back(4); PutBE(out, (uint32_t)t.value, 4); break;
      case WsKind::Hex: out.push_back(5); PutBE(out, (uint32_t)t.value, 4); break;
      case WsKind::Float: {
        uint32_t bits;
        // Copies the float's bit pattern instead of converting its value: 1.0f gives 3F800000 and
        // so the bytes 06 3F 80 00 00.
        memcpy(&bits, &t.f, sizeof bits);
        out.push_back(6);
        PutBE(out, bits, 4);
        break;
      }
      case WsKind::Word:
      case WsKind::String:
        out.push_back(7);
        out.insert(out.end(), t.text.begin(), t.text.end());
        // The zero byte is the only mark of where the text ends, as no length is written; the text
        // itself must not contain one.
        out.push_back(0);
        break;
      case WsKind::Comment:
      case WsKind::LineEnd: break;
    }
  }
  return out;
}

// Leaves runtimeCRC at 0 and tokenCount at -1, so WriteEntityClassRecord counts the copied values
// itself.
EntityClassRecordDesc WsPrivateClassRecord(const char* name, uint32_t contentsCRC, const WorldScript& values) {
  EntityClassRecordDesc d;
  d.name = name;
  d.kind = 1;
  d.contentsCRC = contentsCRC;
  d.values = values;
  return d;
}

void WriteEntityClassRecord(WorldScript& out, const EntityClassRecordDesc& desc) {
  // The marker stands for the whole record: no kind, CRCs or count follow it. WriteWorld also uses
  // it to close the list of global classes.
  if (desc.none) {
    out.Word("<noentclass>");
    return;
  }
  out.Str(desc.name).Int(desc.kind).Hex(desc.runtimeCRC).Hex(desc.contentsCRC);
  // A tokenCount of 0 or more is written as given, even if it disagrees with the values, which are
  // appended in full either way. With -1, values of two integers and a line end give a count of 2.
  out.Int(desc.tokenCount >= 0 ? desc.tokenCount : desc.values.TokenCount());
  out.Append(desc.values);
}

// The record has no field names, so a reader relies on order alone. Optional parts are announced
// by a value written just before them: the transform kind, the action count, the attached flag and
// the offset flag. Moving or adding a field shifts whatever follows it.
void WriteNodeRecord(WorldScript& out, const NodeRecordDesc& d) {
  out.Int(d.transformKind);
  // Kinds other than 1 and 2 write the kind number alone; the placement and spline fields of the
  // description are then ignored.
  if (d.transformKind == 1) {
    WritePlacement(out, d.placement);
  } else if (d.transformKind == 2) {
    out.Hex(d.splineCRC).Float(d.splineInitialT);
  }
  out.Int(d.customBoundingBox);
  for (float v : d.bounds) out.Float(v);
  out.Int(d.enabled).Int(d.visible).Int(d.isStatic).Int(d.actionListEnabled);
  // The reader bit-reverses the word, so flag n is bit n here.
  out.Hex(d.furtherFlags);
  out.Int(d.timerActive).Float(d.nodeTimer).Int(d.nodeCounter).Int(d.portalTests).Hex(d.secondRoomCRC);
  out.Int(d.pauseWhenNotVisible).Int(d.pauseWhenRoomNotVisible).Int(d.pauseWhenSectorNotVisible);
  out.Int(d.pauseWhenRoomNotCurrent).Int(d.pauseWhenSectorNotCurrent).Int(d.pauseWhenNotLoaded);
  out.Int(d.ignorePortalVisibility);
  out.Int(d.actionCount);
  // The count is not compared with the script, so the caller must keep actionCount in step with
  // actions. With a count of 0 the actions are left out even if the script holds tokens.
  if (d.actionCount) out.Append(d.actions);
  out.Int(d.attached);
  if (d.attached) {
    out.Str(d.attachParent).Str(d.attachActorNode);
    out.Int(d.attachPosition).Int(d.attachOrientation).Int(d.attachScale).Int(d.attachHasOffset);
    if (d.attachHasOffset) WritePlacement(out, d.attachOffset);
  }
  out.LineEnd();
}

void WriteAdvancedRecord(WorldScript& out, const AdvancedRecordDesc& d) {
  // Each priority is written even when its given flag is 0, which keeps this part at eight
  // integers.
  for (int i = 0; i < 4; ++i) out.Int(d.priorityGiven[i]).Int(d.priority[i]);
  out.Hex(d.lightGroups).Hex(d.viewportFlags).Int(d.maxDistanceGiven).Float(d.maxDistance);
  WriteEntityClassRecord(out, d.renderStates);
  out.Int(d.hideWhenRoomNotCurrent);
  out.LineEnd();
}

void WriteSplineRecord(WorldScript& out, const SplineRecordDesc& d) {
  out.Float(d.length);
  WriteEntityClassRecord(out, d.knotClass);
  WriteEntityClassRecord(out, d.segmentClass);
  // A count other than kWsAutoCount replaces only the number; the knots that follow are still
  // those of the list. The marker is INT32_MIN, so 0 and small negative counts can be written as
  // they are.
  out.Int(d.knotCount != kWsAutoCount ? d.knotCount : (int64_t)d.knots.size());
  for (const WsSplineKnot& k : d.knots) {
    out.Float(k.position[0]).Float(k.position[1]).Float(k.position[2]);
    // Nothing announces these values, so they must fit what the class records written above lead a
    // reader to expect.
    out.Append(k.classValues);
  }
  out.Int(d.segmentCount != kWsAutoCount ? d.segmentCount : (int64_t)d.segments.size());
  for (const WsSplineSegment& g : d.segments) {
    out.Int(g.bezier).Int(g.entryKnot).Int(g.exitKnot);
    // The bezier flag decides the layout: a straight segment has the three floats of its delta, a
    // Bezier one the six of its two control points. The unused set is not written.
    if (!g.bezier) {
      for (float v : g.delta) out.Float(v);
    } else {
      for (float v : g.cp1) out.Float(v);
      for (float v : g.cp2) out.Float(v);
    }
    out.Float(g.length).Float(g.twist).Float(g.speed);
    out.Append(g.classValues);
  }
}

// Each point needs at least three coordinates, which is not checked. A single point gives one knot
// and no segment.
SplineRecordDesc WsStraightSpline(const std::vector<std::vector<float>>& points, float speed) {
  SplineRecordDesc d;
  for (const auto& p : points) {
    WsSplineKnot k;
    for (int i = 0; i < 3; ++i) k.position[i] = p[i];
    d.knots.push_back(k);
  }
  // Written as i + 1 < size because size() - 1 is unsigned and would wrap to a huge number for an
  // empty list.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    WsSplineSegment g;
    g.entryKnot = (int)i, g.exitKnot = (int)i + 1;
    float len2 = 0;
    for (int k = 0; k < 3; ++k) {
      g.delta[k] = points[i + 1][k] - points[i][k];
      len2 += g.delta[k] * g.delta[k];
    }
    // From (0, 0, 0) to (3, 0, 4) the delta is (3, 0, 4), len2 is 25 and the length 5, which is
    // also added to the length of the whole spline.
    g.length = sqrtf(len2);
    g.speed = speed;
    d.length += g.length;
    d.segments.push_back(g);
  }
  return d;
}

// The portal and sector lists follow their counts directly. The enter and exit scripts are written
// only with a nonzero count, which the caller must set, as it is not derived from the script.
void WriteRoomRecord(WorldScript& out, const RoomRecordDesc& d) {
  for (int c : d.ambient) out.Int(c);
  out.Int(d.localAmbient).Int(d.fogEnabled);
  for (int c : d.fog) out.Int(c);
  out.Float(d.fogNear).Float(d.fogFar).Float(d.fogFade).Int(d.localFog);
  for (int c : d.clear) out.Int(c);
  out.Int(0);
  out.Int(d.portalCount != kWsAutoCount ? d.portalCount : (int64_t)d.portals.size());
  for (uint32_t c : d.portals) out.Hex(c);
  out.Hex(d.simulationCRC);
  out.Int(d.sectorCount != kWsAutoCount ? d.sectorCount : (int64_t)d.sectors.size());
  for (uint32_t c : d.sectors) out.Hex(c);
  out.Int(d.enterCount);
  if (d.enterCount) out.Append(d.enterActions);
  out.Int(d.exitCount);
  if (d.exitCount) out.Append(d.exitActions);
}

void WritePortalRecord(WorldScript& out, const PortalRecordDesc& d) {
  for (float v : d.visibility) out.Float(v);
  for (float v : d.collision) out.Float(v);
  out.Int(d.plane);
  out.Int(d.transparentFromFront).Int(d.transparentFromRear).Int(d.passableFromFront).Int(d.passableFromRear);
  out.Hex(d.roomBehindCRC).Int(d.cantSeeBehind).Hex(d.roomInFrontCRC).Int(d.cantSeeInFront);
  out.Int(d.hasTransform);
  if (d.hasTransform) out.Hex(d.targetCRC);
  out.Int(d.eitherSideCantSee).Float(d.maxDistance).Float(d.fadeStart);
  // The colour has no flag of its own: the fade start written just before it is what shows whether
  // three more integers follow.
  if (d.fadeStart > 0) for (int c : d.fadeColour) out.Int(c);
}

void WriteCameraRecord(WorldScript& out, float fovRadians, float nearClip, float farClip) {
  out.Float(fovRadians).Float(nearClip).Float(farClip);
}

void WriteOverlayRecord(WorldScript& out, const OverlayRecordDesc& d) {
  // The priority is written even when the present flag is 0, so the fields after it keep their
  // place.
  out.Int(d.priorityPresent).Int(d.priority);
  WriteEntityClassRecord(out, d.renderStates);
  out.Float(d.size[0]).Float(d.size[1]).Float(d.pivot[0]).Float(d.pivot[1]);
  out.Int(d.setClipArea);
}

void WriteOverlaySetRecord(WorldScript& out, const OverlaySetRecordDesc& d) {
  out.Float(d.size[0]).Float(d.size[1]).Float(d.pivot[0]).Float(d.pivot[1]);
  out.Int(d.setClipArea).Int(d.mode);
}

void WriteStringOverlayRecord(WorldScript& out, const StringOverlayRecordDesc& d) {
  for (int c : d.colour) out.Int(c);
  out.Int(d.blendMode).Int(d.horzFormat).Int(d.vertFormat);
  out.Int(d.wrapText).Int(d.preallocate).Int(d.hasShadow).Float(d.lineSpacing).Int(d.maxStringLength);
  out.Float(d.shadowOffset).Float(d.textScale[0]).Float(d.textScale[1]).Float(d.characterSpacing);
  out.Str(d.font).Int(d.fontDeployLocation).Str(d.stringTable).Int(d.stringTableDeployLocation).Str(d.key);
  for (int c : d.shadowColour) out.Int(c);
}

void WriteTextureOverlayRecord(WorldScript& out, const TextureOverlayRecordDesc& d) {
  out.Str(d.texture).Int(d.textureDeployLocation);
  for (int c : d.colour) out.Int(c);
  out.Int(d.blendMode).Float(d.uMin).Float(d.uMax).Float(d.vMin).Float(d.vMax);
}

void WriteTextureBoxOverlayRecord(WorldScript& out, const TextureBoxOverlayRecordDesc& d) {
  out.Str(d.texture).Int(d.textureDeployLocation);
  for (int c : d.colour) out.Int(c);
  out.Int(d.blendMode).Float(d.outlineThickness).Float(d.outlineUV);
}

void WriteSkyBoxRecord(WorldScript& out, const SkyBoxRecordDesc& d) {
  out.Float(d.vMin).Float(d.vMax).Float(d.rotationTime);
  for (int c : d.colour) out.Int(c);
  out.Int(d.sun).Float(d.sunSize).Int(d.autoBearing).Float(d.sunBearing).Float(d.sunElevation);
  out.Int(d.glare);
  for (int c : d.glareColour) out.Int(c);
  out.Int(d.lensFlare).Int(d.deployLocation);
  // The six face CRCs and the two after them are written whatever the sun and lens-flare flags
  // say; a 0 holds the place of a missing texture.
  for (uint32_t t : d.textureCRCs) out.Hex(t);
  out.Hex(d.sunCRC).Hex(d.lensFlareCRC);
}

void WriteSplashRecord(WorldScript& out, const SplashRecordDesc& d) { out.Hex(d.splashCRC).Int(d.deployLocation); }

// Without an actor the record is just the 0 flag and the two camera floats. With one, a queue
// length of 0 also leaves out the animation-tree flag and the default animation.
void WriteMeshOverlayRecord(WorldScript& out, const MeshOverlayRecordDesc& d) {
  out.Int(d.hasActor);
  if (d.hasActor) {
    out.Int(d.queueLength);
    if (d.queueLength) out.Int(d.useAnimTree).Hex(d.defaultAnimCRC);
    out.Int(d.lodCount == kWsAutoCount ? (int64_t)d.lods.size() : d.lodCount).Int(d.deployLocation);
    for (const auto& lod : d.lods) out.Str(lod.first).Float(lod.second);
  }
  out.Float(d.cameraFOV).Float(d.cameraDistance);
}

// Decides the record layout in WriteNodeList, so a keyword added to or taken from this table
// changes what is written for nodes of that kind. The table must be in lower case, since the
// keyword is lowered before the comparison.
bool WsKeywordIsAdvanced(const std::string& keyword) {
  static const char* const kDrawn[] = {"prop",  "dynamic_light", "skybox", "spline", "refpoint", "simulation_object",
                                      "camera", "effect", "room", "portal", "sprite_batches", "group", "decalsystem",
                                      "overlayset", "splash", "advancednode"};
  std::string lower;
  // Folds A to Z by hand, so the result does not depend on the locale.
  for (char c : keyword) lower += (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* k : kDrawn)
    if (lower == k) return true;
  return false;
}

/// Every node of the list and of the lists beneath it: the nodes a sector's list links into it.
int64_t WsCountNodes(const std::vector<WsNode>& nodes) {
  // A list of two nodes, one of them with three childless children, gives 2 + 3 + 0 = 5.
  int64_t n = (int64_t)nodes.size();
  for (const WsNode& node : nodes) n += WsCountNodes(node.children);
  return n;
}

void WriteNodeList(WorldScript& out, const std::vector<WsNode>& nodes) {
  // Counts this level only; each nested list writes its own count when the function calls itself.
  out.Int((int64_t)nodes.size()).LineEnd();
  for (const WsNode& n : nodes) {
    out.Word(n.keyword).Str(n.name);
    WriteEntityClassRecord(out, n.entityClass);
    out.Str(n.className).LineEnd();
    std::string lower;
    for (char c : n.keyword) lower += (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // A dummy node goes straight from its class name to the child flag; its record, advanced and
    // kindData fields are ignored, but its children are still written.
    if (lower != "dummy") {
      WriteNodeRecord(out, n.record);
      if (WsKeywordIsAdvanced(n.keyword)) WriteAdvancedRecord(out, n.advanced);
      out.Append(n.kindData);
    }
    // Only a flag goes here, not the number of children. After a 1 the nested list starts with its
    // count; after a 0 the next node follows at once.
    out.Int(n.children.empty() ? 0 : 1).LineEnd();
    if (!n.children.empty()) WriteNodeList(out, n.children);
  }
}

// Writes the blocks in the fixed order header, world, sectors, global classes, end. The line ends
// only shape the text form and leave the binary form unchanged.
void WriteWorld(WorldScript& out, const WsWorld& w) {
  out.Int(w.version).Word(w.headerWord).Int(w.format).Int(w.memoryEstimate).LineEnd();
  const WsWorldBlock& b = w.world;
  out.Word("world").LineEnd();
  out.Int(b.heapPoolNodes).Int(b.poolSectorPackages).Int(b.individualPackages).Int(b.languagesAsPackages);
  out.Int(b.worldAllocation).Int(b.sectorAllocation).Str(b.worldGroup).Str(b.sectorGroup);
  out.Int(b.sectorSlots).Int(b.worldPackageKB).Int(b.sectorPackageKB).LineEnd();
  out.Int(b.sprites).Int(b.spriteEntries).Int(b.spriteBatches).Float(b.unitsPerMetre);
  out.Int(b.verts2D).Int(b.verts3D).Int(b.lightingRig).Str(b.audioPackage).Int(b.audioGroups);
  // With no audio groups nothing more is written about audio. Otherwise the create flag chooses
  // between the two heap numbers and the name of a group.
  if (b.audioGroups) {
    out.Int(b.createAudioGroup);
    if (b.createAudioGroup)
      out.Int(b.audioHeaps).Int(b.audioHeapKB);
    else
      out.Str(b.audioGroupName);
  }
  out.Int(0);  // render-callback lists
  for (float v : b.bounds) out.Float(v);
  out.Int(b.sectorCount != kWsAutoCount ? b.sectorCount : (int64_t)w.sectors.size()).LineEnd();
  for (const WsSector& s : w.sectors) {
    out.Word("sector").Str(s.name);
    WriteEntityClassRecord(out, s.entityClass);
    out.Str(s.className).LineEnd();
    for (int c : s.ambient) out.Int(c);
    out.Int(s.localAmbient).Int(s.fogEnabled);
    for (int c : s.fog) out.Int(c);
    out.Float(s.fogNear).Float(s.fogFar).Float(s.fogFade).Int(s.localFog);
    for (int c : s.clear) out.Int(c);
    out.Int(s.enabled).Int(s.visible).Int(s.packageNeeded).Int(s.alwaysLoaded).Int(s.alwaysVisible);
    out.Int(s.hideWhenNotLoaded).Int(s.pauseWhenNotLoaded).Int(s.pooled).Int(s.useReservedBlock).Int(s.customReservedBlock);
    if (s.customReservedBlock) out.Hex(s.reservedGroup);
    for (float v : s.bounds) out.Float(v);
    out.Int((int64_t)s.batches.size()).LineEnd();
    for (const WsSpriteBatch& batch : s.batches) {
      out.Int((int64_t)batch.sprites.size()).Hex(batch.textureCRC);
      // The deploy location is written only for a nonzero texture CRC, so a batch without a
      // texture is one integer shorter.
      if (batch.textureCRC) out.Int(batch.textureDeployLocation);
      out.Int(batch.alphaBlendMode).LineEnd();
      for (const WsSprite& sp : batch.sprites) {
        for (float v : sp.position) out.Float(v);
        out.Float(sp.width).Float(sp.height).Float(sp.angle).Int(sp.uFlip).Int(sp.vFlip);
        for (int c : sp.colour) out.Int(c);
        out.Float(sp.zBias).Hex(sp.crc).LineEnd();
      }
    }
    // The sector's node count is every node linked into it, nested ones too; the list that follows
    // counts its top level only.
    const int64_t count = s.nodeCount != kWsAutoCount ? s.nodeCount : WsCountNodes(s.nodes);
    out.Int(count).LineEnd();
    // With a count of 0 the list is left out entirely, its own leading 0 included. A forced count
    // of 0 therefore drops the nodes too.
    if (count) WriteNodeList(out, s.nodes);
  }
  if (!w.globalClasses.empty()) {
    out.Word("globalclasses").LineEnd();
    for (const EntityClassRecordDesc& c : w.globalClasses) WriteEntityClassRecord(out, c);
    EntityClassRecordDesc none;
    none.none = true;
    // The block has no count, so this "<noentclass>" marker is what ends it. An entry with none
    // set in globalClasses would end it early.
    WriteEntityClassRecord(out, none);
    out.LineEnd();
  }
  if (w.end) out.Word("end").LineEnd();
}

namespace {
// Unlike WriteEntityClassRecord it writes no name or kind, and an absent item leaves no marker at
// all: the class record at the head of the mesh has to tell a reader whether values follow.
void WriteNavItemValues(WorldScript& out, const NavItemValues& v) {
  if (!v.present) return;
  out.Hex(v.runtimeCRC).Hex(v.contentsCRC).Int(v.tokenCount >= 0 ? v.tokenCount : v.values.TokenCount());
  out.Append(v.values);
}
// Only kWsAutoCount selects the real size; a given 0 is written as 0.
int CountOr(int given, size_t real) { return given == kWsAutoCount ? (int)real : given; }
}  // namespace

void WriteNavMeshRecord(WorldScript& out, const NavMeshRecordDesc& d) {
  // Edges carry no soft flag in the record; the two counts divide the list, soft ones first. A 2
  // by 2 grid has 12 edges, 4 of them soft, which leaves 8 hard. The count below stops at 0 if
  // more soft edges are declared than exist.
  const int hard = (int)d.edges.size() - d.noofSoftEdges;
  // Two floats make one vertex, hence the halved size.
  out.Int(CountOr(d.vertCount, d.verts.size() / 2)).Int(CountOr(d.softCount, (size_t)d.noofSoftEdges));
  out.Int(CountOr(d.hardCount, (size_t)(hard > 0 ? hard : 0)));
  out.Int(CountOr(d.rectangleCount, d.rectangles.size())).Int(CountOr(d.triangleCount, d.triangles.size())).LineEnd();
  out.Float(d.maxEdgeHeight).Float(d.midEdgeHeight).Float(d.heuristicWeight).Float(d.boundaryWidth);
  out.Float(d.meshHeight).Float(d.meshDepth).Int(d.worldSpace).LineEnd();
  WriteEntityClassRecord(out, d.zoneClass);
  WriteEntityClassRecord(out, d.edgeClass);
  out.LineEnd();
  for (float v : d.verts) out.Float(v);
  out.LineEnd();
  // The order of this list must be kept, because side groups and links refer to an edge by its
  // index in it.
  for (const NavEdgeDesc& e : d.edges) {
    out.Int(e.end0).Int(e.end1).Int(e.sideCode).Float(e.height);
    WriteNavItemValues(out, e.classValues);
    out.LineEnd();
  }
  // Rectangles come before triangles. The numbers of corners and side groups are not written, so a
  // rectangle must have exactly four of each and a triangle three; only the edges within a group
  // are counted.
  for (const std::vector<NavZoneDesc>* list : {&d.rectangles, &d.triangles}) {
    for (const NavZoneDesc& z : *list) {
      for (int c : z.corners) out.Int(c);
      out.Float(z.costMultiplier).Float(z.yPos);
      for (const std::vector<int>& g : z.sideGroups) {
        out.Int((int)g.size());
        for (int e : g) out.Int(e);
      }
      WriteNavItemValues(out, z.classValues);
      out.LineEnd();
    }
  }
  out.Int(CountOr(d.linkCount, d.links.size()));
  for (const NavLinkDesc& l : d.links) out.Int(l.edge).Int(l.otherZone).Hex(l.otherMeshCRC);
  out.LineEnd();
}

namespace {
// The grid's edges before the soft ones are moved to the front: vertical edges (i, j) for i 0..nx,
// j 0..nz-1, then horizontal edges (i, j) for i 0..nx-1, j 0..nz.
int RawVertical(int nx, int i, int j) { return j * (nx + 1) + i; }
// Horizontal edges are numbered after the (nx + 1) * nz vertical ones. In a 2 by 2 grid the
// vertical ones are 0 to 5 and the horizontal ones 6 to 11.
int RawHorizontal(int nx, int nz, int i, int j) { return (nx + 1) * nz + j * nx + i; }
// An edge is soft when a rectangle lies on both sides of it, so the outermost columns and rows are
// hard. In a 2 by 2 grid raw edge 4 has i = 4 % 3 = 1 and is soft; raw edge 6 has j = 0 and is
// hard.
bool RawSoft(int nx, int nz, int raw) {
  const int verticals = (nx + 1) * nz;
  if (raw < verticals) {
    const int i = raw % (nx + 1);
    return i > 0 && i < nx;
  }
  const int j = (raw - verticals) / nx;
  return j > 0 && j < nz;
}
// Maps a raw edge number to its final index. The first pass numbers the soft edges and the second
// the hard ones, each in raw order. For 2 by 2 the soft raw edges 1, 4, 8 and 9 become 0 to 3, and
// raw edge 0 becomes 4.
std::vector<int> GridOrder(int nx, int nz) {
  const int total = (nx + 1) * nz + nx * (nz + 1);
  std::vector<int> order(total);
  int k = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < total; ++r)
      if (RawSoft(nx, nz, r) == (pass == 0)) order[r] = k++;
  return order;
}
}  // namespace

// Rebuilds the same order as NavMeshGrid, so nx and nz must be those the mesh was made with.
// Neighbours share an edge: in a 2 by 2 grid the right side of (0, 0) and the left side of (1, 0)
// are both raw edge 1, final index 0.
int NavGridEdge(int nx, int nz, int i, int j, int side) {
  const std::vector<int> order = GridOrder(nx, nz);
  switch (side) {
    case 0: return order[RawVertical(nx, i, j)];
    case 1: return order[RawHorizontal(nx, nz, i, j + 1)];
    case 2: return order[RawVertical(nx, i + 1, j)];
    // Side 3 and values outside 0 to 2 both end here.
    default: return order[RawHorizontal(nx, nz, i, j)];
  }
}

// Builds vertices, edges and rectangles that refer to each other by index, and leaves the counts
// on automatic. Classes, links and the height settings keep their defaults for the caller to fill
// in.
NavMeshRecordDesc NavMeshGrid(int nx, int nz, float size, float x0, float z0, float yPos) {
  NavMeshRecordDesc d;
  auto vert = [&](int i, int j) { return j * (nx + 1) + i; };
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      // x runs in the inner loop so that the pair lands at index j * (nx + 1) + i, the number
      // vert() gives for it.
      d.verts.push_back(x0 + i * size);
      d.verts.push_back(z0 + j * size);
    }
  const std::vector<int> order = GridOrder(nx, nz);
  const int total = (int)order.size();
  // Sized beforehand because the loop goes through raw numbers and stores each edge at its final
  // place, out of sequence.
  d.edges.resize(total);
  for (int r = 0; r < total; ++r) {
    NavEdgeDesc e;
    const int verticals = (nx + 1) * nz;
    if (r < verticals) {
      const int i = r % (nx + 1), j = r / (nx + 1);
      e.end0 = vert(i, j);
      e.end1 = vert(i, j + 1);
      e.sideCode = 0;
    } else {
      const int i = (r - verticals) % nx, j = (r - verticals) / nx;
      e.end0 = vert(i, j);
      e.end1 = vert(i + 1, j);
      e.sideCode = 1;
    }
    // Uses the same test as GridOrder, so the total equals the number of edges placed at the
    // front.
    if (RawSoft(nx, nz, r)) ++d.noofSoftEdges;
    d.edges[order[r]] = e;
  }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      NavZoneDesc z;
      // The corners go from the low x, low z one along the left side to high z, then across and
      // back down. The side groups below follow the same round, left, top, right, bottom, with one
      // edge each.
      z.corners = {vert(i, j), vert(i, j + 1), vert(i + 1, j + 1), vert(i + 1, j)};
      z.yPos = yPos;
      z.sideGroups = {{order[RawVertical(nx, i, j)]},
                      {order[RawHorizontal(nx, nz, i, j + 1)]},
                      {order[RawVertical(nx, i + 1, j)]},
                      {order[RawHorizontal(nx, nz, i, j)]}};
      d.rectangles.push_back(z);
    }
  return d;
}

}  // namespace qftools

// The text source of actors (see Data/README.md) and its compilation into package files.
#include <math.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "actorWriter.h"
#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

// Stops at the first value that cannot be read, with the reason left in why; values read before it
// stay in v, so callers drop the array on false. v needs room for n floats.
bool ReadFloats(std::istringstream& in, const char* field, float* v, int n, std::string* why) {
  for (int i = 0; i < n; ++i)
    if (!ReadSourceFloat(in, field, &v[i], why)) return false;
  return true;
}

/// Reads a colour written as one RRGGBBAA hexadecimal word.
bool ReadColour(std::istringstream& in, uint8_t* rgba, std::string* why) {
  std::string word;
  // The length and digit checks come before std::stoul, which would otherwise take a sign or a 0x
  // prefix and throw on a word without digits.
  if (!(in >> word) || word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return *why = "a colour is RRGGBBAA in hexadecimal", false;
  const unsigned long v = std::stoul(word, nullptr, 16);
  // The first pair of digits is the highest byte, so FF8000C0 gives 255, 128, 0, 192.
  for (int i = 0; i < 4; ++i) rgba[i] = (uint8_t)(v >> (24 - 8 * i));
  return true;
}

/// The batches of a mesh part by its name, or null.
std::vector<ActorBatch>* Part(ActorMeshDesc& mesh, const std::string& part) {
  // The pointer leads into the mesh passed in and holds only while that mesh stays where it is.
  return part == "solid" ? &mesh.solid : part == "colourkey" ? &mesh.colourKey : part == "alpha" ? &mesh.alpha : nullptr;
}

/// Adds the four corners (counter-clockwise seen from the front) as one strip of the batch list, in
/// the colour, lit from the front.
void AddFace(ActorMeshDesc& mesh, std::vector<ActorBatch>* batches, const float (*c)[3], const uint8_t* rgba) {
  // Two successive edges; for counter-clockwise corners their cross product points at the viewer.
  // Corners (0,0,0), (1,0,0), (1,1,0) give edges (1,0,0) and (0,1,0) and the normal (0,0,1). The
  // fourth corner has no say in it.
  const float a[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const float b[3] = {c[2][0] - c[1][0], c[2][1] - c[1][1], c[2][2] - c[1][2]};
  float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A face whose first three corners lie on one line has no length to divide by and gets a zero
  // normal.
  for (float& v : n) v = len > 0.0f ? v / len : 0.0f;
  // Indices count from the start of the node's vertices and are 16 bits wide, so the face and box
  // settings check the vertex total before they come here.
  const uint16_t first = (uint16_t)mesh.vertices.size();
  // A strip draws corners 0, 1, 3, 2 as the two triangles of the face.
  static const int kStrip[4] = {0, 1, 3, 2};
  for (int k = 0; k < 4; ++k) {
    ActorVertex v;
    for (int i = 0; i < 3; ++i) v.pos[i] = c[kStrip[k]][i], v.normal[i] = n[i];
    for (int i = 0; i < 4; ++i) v.rgba[i] = rgba[i];
    // In strip order the coordinates are (0,0), (0,1), (1,0), (1,1), which puts corner 2 of the
    // face at (1,1) and corner 3 at (1,0).
    v.uv[0] = (float)(k >> 1), v.uv[1] = (float)(k & 1);
    mesh.vertices.push_back(v);
  }
  ActorPrim p;
  p.kind = 4;
  p.noofVertices = 4;
  p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
  // The face joins the last batch already in the part, whichever setting made it; only an empty
  // part gets a fresh batch with default textures.
  if (batches->empty()) batches->push_back(ActorBatch());
  batches->back().prims.push_back(p);
}

/// The six faces of the box between the two corners, each its own shade of the colour (the top the
/// brightest) so that the box reads as solid without lights.
void AddBox(ActorMeshDesc& mesh, std::vector<ActorBatch>* batches, const float* lo, const float* hi,
            const uint8_t* rgba) {
  struct Side {
    int corners[4];  // bit 0: x high, bit 1: y high, bit 2: z high
    float shade;
  };
  // Each row is wound so that AddFace's normal points out of the box. The first, 2 6 7 3, runs
  // along z and then along x, and its cross product is +y. This holds only while lo is not above
  // hi on any axis.
  static const Side kSides[6] = {{{2, 6, 7, 3}, 1.0f},  {{0, 1, 5, 4}, 0.45f}, {{1, 3, 7, 5}, 0.8f},
                                 {{0, 4, 6, 2}, 0.7f},  {{4, 5, 7, 6}, 0.9f},  {{0, 2, 3, 1}, 0.6f}};
  for (const Side& s : kSides) {
    float c[4][3];
    for (int k = 0; k < 4; ++k) {
      const int bits = s.corners[k];
      c[k][0] = bits & 1 ? hi[0] : lo[0], c[k][1] = bits & 2 ? hi[1] : lo[1], c[k][2] = bits & 4 ? hi[2] : lo[2];
    }
    // Shades never exceed 1, so the products fit a byte; the cast drops the fraction, so 255 at
    // 0.7 becomes 178. Alpha is passed on unshaded.
    const uint8_t shaded[4] = {(uint8_t)(rgba[0] * s.shade), (uint8_t)(rgba[1] * s.shade), (uint8_t)(rgba[2] * s.shade),
                               rgba[3]};
    AddFace(mesh, batches, c, shaded);
  }
}

}  // namespace

// Everything is gathered in a local description that is copied to out at the very end, so a source
// that fails leaves out as it was. Names are looked up among those already defined, hence a node
// or segment must come before the settings that use it.
bool ParseActorSource(const std::string& text, ActorDesc* out, std::string* error) {
  ActorDesc d;
  bool displayList = true;
  // Names map to indices and not to pointers, because the node and segment vectors move their
  // elements as they grow.
  std::map<std::string, int> nodes, segments;
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* why) -> bool {
    if (key == "form") {
      std::string form;
      in >> form;
      if (form != "displaylist" && form != "vertexbuffer") return *why = "form is displaylist or vertexbuffer", false;
      // Each later quad, face or box copies this into its node's mesh, and the final value also
      // picks the vertex type after parsing, so form belongs ahead of the geometry.
      displayList = form == "displaylist";
      return true;
    }
    if (key == "node") {
      std::string name, parent;
      if (!(in >> name >> parent)) return *why = "node NAME PARENT", false;
      if (nodes.count(name)) return *why = "node " + name + " given twice", false;
      // Since the parent must already exist, its index is always lower than the child's and the
      // tree cannot hold a cycle.
      if (parent != "-" && !nodes.count(parent)) return *why = "unknown parent " + parent, false;
      ActorNodeDesc n;
      n.name = name;
      n.parent = parent == "-" ? -1 : nodes[parent];
      nodes[name] = (int)d.nodes.size();
      d.nodes.push_back(n);
      // The limit comes from BuildActor, which stores the node count in one byte. The node is
      // already added here, but a failure discards the whole description.
      return d.nodes.size() <= 255 || (*why = "more than 255 nodes", false);
    }
    if (key == "quad") {
      std::string node, texture, part;
      float r[5];
      if (!(in >> node >> texture >> part)) return *why = "quad NODE TEXTURE PART X0 Y0 X1 Y1 Z", false;
      if (!ReadFloats(in, "quad corners", r, 5, why)) return false;
      if (!nodes.count(node)) return *why = "unknown node " + node, false;
      ActorNodeDesc& n = d.nodes[(size_t)nodes[node]];
      n.type = 2;
      n.mesh.displayList = displayList;
      std::vector<ActorBatch>* batches = part == "solid" ? &n.mesh.solid : part == "colourkey" ? &n.mesh.colourKey
                                       : part == "alpha" ? &n.mesh.alpha : nullptr;
      if (!batches) return *why = "part is solid, colourkey or alpha", false;
      const uint16_t first = (uint16_t)n.mesh.vertices.size();
      // Corners in strip order: X0 Y0 X1 Y1 of 0 0 8 4 gives (0,4), (0,0), (8,4), (8,0). With the
      // coordinates below, the texture's second coordinate is 0 at Y1 and 1 at Y0.
      const float xs[4] = {r[0], r[0], r[2], r[2]}, ys[4] = {r[3], r[1], r[3], r[1]};
      for (int k = 0; k < 4; ++k) {
        ActorVertex v;
        v.pos[0] = xs[k], v.pos[1] = ys[k], v.pos[2] = r[4];
        v.uv[0] = (float)(k >> 1), v.uv[1] = (float)(k & 1);
        n.mesh.vertices.push_back(v);
      }
      ActorPrim p;
      p.kind = 4;
      p.noofVertices = 4;
      p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
      ActorBatch b;
      // A dash means no texture, stored as 0. Each quad opens a batch of its own, since the
      // texture belongs to the batch.
      b.texture1 = texture == "-" ? 0 : StringCRC(texture);
      b.prims = {p};
      batches->push_back(b);
      return true;
    }
    if (key == "face" || key == "box") {
      const bool box = key == "box";
      const char* usage = box ? "box NODE PART RRGGBBAA X0 Y0 Z0 X1 Y1 Z1" : "face NODE PART RRGGBBAA X Y Z X Y Z X Y Z X Y Z";
      std::string node, part;
      uint8_t rgba[4];
      // Sized for the twelve values of a face; a box fills only the first six.
      float r[12];
      if (!(in >> node >> part)) return *why = usage, false;
      if (!ReadColour(in, rgba, why) || !ReadFloats(in, box ? "box corners" : "face corners", r, box ? 6 : 12, why))
        return false;
      if (!nodes.count(node)) return *why = "unknown node " + node, false;
      ActorNodeDesc& n = d.nodes[(size_t)nodes[node]];
      std::vector<ActorBatch>* batches = Part(n.mesh, part);
      if (!batches) return *why = "part is solid, colourkey or alpha", false;
      // A box adds six faces of four vertices. The test runs before anything is added: 65511
      // vertices leave room for one more box, 65512 do not.
      if (n.mesh.vertices.size() + (box ? 24 : 4) > 65535) return *why = "more than 65535 vertices in a node", false;
      n.type = 2;
      n.mesh.displayList = displayList;
      if (box) {
        // The source may name any two opposite corners; sorting them per axis gives AddBox the
        // order its winding depends on.
        const float lo[3] = {std::min(r[0], r[3]), std::min(r[1], r[4]), std::min(r[2], r[5])};
        const float hi[3] = {std::max(r[0], r[3]), std::max(r[1], r[4]), std::max(r[2], r[5])};
        AddBox(n.mesh, batches, lo, hi, rgba);
      } else {
        // The twelve consecutive floats are viewed as four rows of x, y, z.
        AddFace(n.mesh, batches, reinterpret_cast<const float(*)[3]>(r), rgba);
      }
      return true;
    }
    if (key == "flags") {
      // Only the bits the writer and the loader leave to the actor's maker: 0x2000 (the resource
      // showing the actor sets its textures' frames; a translucent showing draws its alpha pass) and
      // 0x4000 (the light-map fix while it is drawn). The geometry and soft-skin bits are the writer's.
      constexpr uint32_t kMakersFlags = 0x2000 | 0x4000;
      std::string word;
      // At most eight digits keeps the value within 32 bits.
      if (!(in >> word) || word.empty() || word.size() > 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return *why = "flags is one word in hexadecimal", false;
      const uint32_t v = (uint32_t)std::stoul(word, nullptr, 16);
      if (v & ~kMakersFlags) return *why = "flags may hold only 2000 and 4000", false;
      // Repeated settings add up: 2000 followed by 4000 leaves 6000.
      d.flags |= v;
      return true;
    }
    if (key == "bounds") {
      float b[7];
      if (!ReadFloats(in, "bounds", b, 7, why)) return false;
      // Written as a negated comparison so that a radius that is not a number is refused along
      // with a negative one.
      if (b[0] > b[1] || b[2] > b[3] || b[4] > b[5] || !(b[6] >= 0.0f)) return *why = "bounds XMIN XMAX YMIN YMAX ZMIN ZMAX RADIUS", false;
      for (int i = 0; i < 6; ++i) d.bounds[i] = b[i];
      d.maxRadius = b[6];
      return true;
    }
    if (key == "segment") {
      ActorSegmentDesc s;
      if (!(in >> s.name >> s.type)) return *why = "segment NAME TYPE START END", false;
      if (!ReadSourceInt(in, "segment start", &s.startFrame, why) || !ReadSourceInt(in, "segment end", &s.endFrame, why))
        return false;
      if (s.type == "-") s.type.clear();
      // Equal start and end are accepted, which makes a segment of a single frame.
      if (s.endFrame < s.startFrame || s.startFrame < 0) return *why = "a segment ends before it starts", false;
      segments[s.name] = (int)d.segments.size();
      d.segments.push_back(s);
      return true;
    }
    if (key == "characteranims") {
      std::string pose;
      int frames;
      if (!(in >> pose)) return *why = "characteranims POSE FRAMES [LEAVE-OUT ...]", false;
      if (!ReadSourceInt(in, "characteranims frames", &frames, why)) return false;
      if (!segments.count(pose)) return *why = "unknown segment " + pose, false;
      // The upper limit is the 16-bit key time into which the held end key is written.
      if (frames < 1 || frames > 65535) return *why = "characteranims frames lie in 1 .. 65535", false;
      std::vector<std::string> leaveOut;
      for (std::string name; in >> name;) leaveOut.push_back(name);
      // The result can be ignored because the checks above rule out both of its failures, an
      // unknown pose and a frame count below 1. The pose's keys are copied now, so keys given to
      // it later do not reach the copies.
      AddCharacterAnimations(&d, pose, frames, leaveOut);
      // Re-indexes the whole list so that later key settings can name the segments just appended.
      for (size_t i = 0; i < d.segments.size(); ++i) segments[d.segments[i].name] = (int)i;
      return true;
    }
    if (key == "key") {
      std::string seg, node, channel;
      int frame;
      // Position and scale read three values and leave the fourth at 1; only orientation reads all
      // four.
      float v[4] = {0, 0, 0, 1};
      if (!(in >> seg >> node >> channel)) return *why = "key SEGMENT NODE CHANNEL FRAME VALUES", false;
      if (!ReadSourceInt(in, "key frame", &frame, why)) return false;
      if (!segments.count(seg) || !nodes.count(node)) return *why = "unknown segment or node", false;
      const bool rot = channel == "orientation";
      if (!ReadFloats(in, "key values", v, rot ? 4 : 3, why)) return false;
      ActorSegmentDesc& s = d.segments[(size_t)segments[seg]];
      const size_t at = (size_t)nodes[node];
      // The list grows just far enough for this node: a key for node 3 makes it four long.
      // BuildActor takes nodes past its end as having no tracks.
      if (s.anims.size() <= at) s.anims.resize(at + 1);
      std::vector<ActorKey>* track = channel == "position" ? &s.anims[at].position : channel == "scale" ? &s.anims[at].scale
                                     : rot ? &s.anims[at].orientation : nullptr;
      if (!track) return *why = "channel is position, scale or orientation", false;
      // Times must rise strictly within a track, so a second key on the same frame is refused. The
      // range test comes first because the time is narrowed to 16 bits below.
      if (frame < 0 || frame > 65535 || (!track->empty() && frame <= track->back().time)) return *why = "keys go forward in frames", false;
      ActorKey k;
      k.time = (uint16_t)frame;
      for (int i = 0; i < 4; ++i) k.v[i] = v[i];
      track->push_back(k);
      return true;
    }
    if (key == "event") {
      std::string node;
      ActorEventDesc e;
      if (!(in >> node)) return *why = "event NODE FRAME NAME [ARGUMENT]", false;
      if (!ReadSourceInt(in, "event frame", &e.frame, why)) return false;
      if (!(in >> e.name)) return *why = "event NODE FRAME NAME [ARGUMENT]", false;
      if (!nodes.count(node)) return *why = "unknown node " + node, false;
      // The argument is the rest of the line, inner spaces included; without one it stays empty.
      std::getline(in >> std::ws, e.argument);
      d.nodes[(size_t)nodes[node]].events.push_back(e);
      return true;
    }
    *why = "unknown setting " + key;
    return false;
  };
  if (!ReadSourceSettings(text, setting, error)) return false;
  if (d.nodes.empty()) {
    if (error) *error = "an actor needs a node";
    return false;
  }
  d.vertexType = displayList ? 13 : 0;
  *out = d;
  return true;
}

bool CompileActorSources(std::vector<PackageFile>* files, std::string* error) {
  // An empty result can only mean that parsing failed, since BuildActor's image always holds at
  // least the actor header.
  auto compile = [](const PackageFile& f, std::string* why) {
    ActorDesc d;
    if (!ParseActorSource(std::string(f.data.begin(), f.data.end()), &d, why)) return std::vector<uint8_t>();
    return BuildActor(d);
  };
  return CompileSources(files, ".actr.txt", "ACTR", compile, error);
}

}  // namespace qftools

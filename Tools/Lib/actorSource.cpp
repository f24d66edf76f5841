// The text source of actors (see Data/README.md) and its compilation into package files.
#include <map>
#include <sstream>

#include "actorWriter.h"
#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

bool ReadFloats(std::istringstream& in, const char* field, float* v, int n, std::string* why) {
  for (int i = 0; i < n; ++i)
    if (!ReadSourceFloat(in, field, &v[i], why)) return false;
  return true;
}

}  // namespace

bool ParseActorSource(const std::string& text, ActorDesc* out, std::string* error) {
  ActorDesc d;
  bool displayList = true;
  std::map<std::string, int> nodes, segments;
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* why) -> bool {
    if (key == "form") {
      std::string form;
      in >> form;
      if (form != "displaylist" && form != "vertexbuffer") return *why = "form is displaylist or vertexbuffer", false;
      displayList = form == "displaylist";
      return true;
    }
    if (key == "node") {
      std::string name, parent;
      if (!(in >> name >> parent)) return *why = "node NAME PARENT", false;
      if (nodes.count(name)) return *why = "node " + name + " given twice", false;
      if (parent != "-" && !nodes.count(parent)) return *why = "unknown parent " + parent, false;
      ActorNodeDesc n;
      n.name = name;
      n.parent = parent == "-" ? -1 : nodes[parent];
      nodes[name] = (int)d.nodes.size();
      d.nodes.push_back(n);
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
      b.texture1 = texture == "-" ? 0 : StringCRC(texture);
      b.prims = {p};
      batches->push_back(b);
      return true;
    }
    if (key == "segment") {
      ActorSegmentDesc s;
      if (!(in >> s.name >> s.type)) return *why = "segment NAME TYPE START END", false;
      if (!ReadSourceInt(in, "segment start", &s.startFrame, why) || !ReadSourceInt(in, "segment end", &s.endFrame, why))
        return false;
      if (s.type == "-") s.type.clear();
      if (s.endFrame < s.startFrame || s.startFrame < 0) return *why = "a segment ends before it starts", false;
      segments[s.name] = (int)d.segments.size();
      d.segments.push_back(s);
      return true;
    }
    if (key == "key") {
      std::string seg, node, channel;
      int frame;
      float v[4] = {0, 0, 0, 1};
      if (!(in >> seg >> node >> channel)) return *why = "key SEGMENT NODE CHANNEL FRAME VALUES", false;
      if (!ReadSourceInt(in, "key frame", &frame, why)) return false;
      if (!segments.count(seg) || !nodes.count(node)) return *why = "unknown segment or node", false;
      const bool rot = channel == "orientation";
      if (!ReadFloats(in, "key values", v, rot ? 4 : 3, why)) return false;
      ActorSegmentDesc& s = d.segments[(size_t)segments[seg]];
      const size_t at = (size_t)nodes[node];
      if (s.anims.size() <= at) s.anims.resize(at + 1);
      std::vector<ActorKey>* track = channel == "position" ? &s.anims[at].position : channel == "scale" ? &s.anims[at].scale
                                     : rot ? &s.anims[at].orientation : nullptr;
      if (!track) return *why = "channel is position, scale or orientation", false;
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
  auto compile = [](const PackageFile& f, std::string* why) {
    ActorDesc d;
    if (!ParseActorSource(std::string(f.data.begin(), f.data.end()), &d, why)) return std::vector<uint8_t>();
    return BuildActor(d);
  };
  return CompileSources(files, ".actr.txt", "ACTR", compile, error);
}

}  // namespace qftools

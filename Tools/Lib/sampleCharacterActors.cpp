// The sample levels' character pieces (see sampleCharacterActors.h).
#include "sampleCharacterActors.h"

#include "packageFolder.h"
#include <algorithm>

namespace qftools {

// The frame is cut to 16 bits, so it must lie within 0 to 65535. With x, y and z zero, the default
// w of 1 makes an orientation key that turns nothing.
ActorKey SampleActorKey(int frame, float x, float y, float z, float w) {
  ActorKey k;
  k.time = (uint16_t)frame;
  k.v[0] = x, k.v[1] = y, k.v[2] = z, k.v[3] = w;
  return k;
}

int SampleActorNodeIndex(const ActorDesc& d, const std::string& name) {
  for (size_t i = 0; i < d.nodes.size(); ++i)
    if (d.nodes[i].name == name) return (int)i;
  return -1;
}

// Without a "breathe" segment the result has its name and frames but no tracks, which
// SampleGunnerSwing detects by the size of anims.
ActorSegmentDesc SampleHeldPose(const ActorDesc& d, const char* name, int start, int end) {
  ActorSegmentDesc s;
  s.name = name;
  s.startFrame = start;
  s.endFrame = end;
  for (const ActorSegmentDesc& from : d.segments) {
    if (from.name != "breathe") continue;
    s.anims.resize(from.anims.size());
    auto hold = [start, end](const std::vector<ActorKey>& track, std::vector<ActorKey>* out) {
      if (track.empty()) return;
      // Two equal keys, one at each end, keep the value constant over the whole segment; a node
      // with no track stays without one.
      ActorKey a = track.front(), b = track.front();
      a.time = (uint16_t)start, b.time = (uint16_t)end;
      *out = {a, b};
    };
    for (size_t n = 0; n < from.anims.size(); ++n) {
      hold(from.anims[n].position, &s.anims[n].position);
      hold(from.anims[n].orientation, &s.anims[n].orientation);
    }
  }
  return s;
}

// The action is written out as script text, which the event carries as its argument.
ActorEventDesc SampleActionEvent(int frame, const WsActionEntry& entry) {
  WorldScript list;
  list.Int(124).Int(1);
  WriteActionEntry(list, entry, 124);
  ActorEventDesc e;
  e.frame = frame;
  e.name = entry.action;
  e.argument = list.Text();
  e.type = 1;  // an action list
  return e;
}

// An empty hero.actr.txt counts as missing, and the last one wins if several are listed. error
// must not be null.
bool SamplePlaygroundHeroSource(const std::vector<PackageFile>& files, std::string* source, std::string* error) {
  source->clear();
  for (const PackageFile& f : files)
    if (f.name == "hero.actr.txt") source->assign(f.data.begin(), f.data.end());
  if (source->empty()) return *error = "the playground has no hero.actr.txt", false;
  return true;
}

// The source keeps its full name through the gathering because "txt" names no resource type, so
// the other overload can find it. A playground string table that does not compile makes this fail
// too.
bool SamplePlaygroundHeroSource(const std::string& dataDir, std::string* source, std::string* error) {
  std::vector<PackageFile> files;
  return GatherPackageFolder(dataDir + "/packages/playground", true, &files, error) &&
         SamplePlaygroundHeroSource(files, source, error);
}

// Adds the node first, then builds both segments from the held pose and replaces the arm tracks.
// On false the node is already in d, but neither segment is.
bool SampleGunnerSwing(ActorDesc& d, int hips, int armr, int arml, int windUpStart, int windUpEnd, int swingStart,
                       int releaseFrame, int swingEnd, int* muzzleAt, std::string* error) {
  ActorNodeDesc muzzle;
  muzzle.name = "muzzle";
  muzzle.parent = hips;
  d.nodes.push_back(muzzle);
  const int at = (int)d.nodes.size() - 1;
  *muzzleAt = at;
  ActorSegmentDesc windUp = SampleHeldPose(d, "attack_start", windUpStart, windUpEnd);
  ActorSegmentDesc swing = SampleHeldPose(d, "attack", swingStart, swingEnd);
  // Tracks are indexed by node, so the pose must reach the arms before they are written: both arms
  // for the wind-up, the right one for the swing.
  if (windUp.anims.size() <= (size_t)std::max(armr, arml) || swing.anims.size() <= (size_t)armr)
    return *error = "the character's arms have no pose", false;
  const ActorKey up = SampleActorKey(0, 0.92388f, 0, 0, 0.38268f);  // raised: three eighths of a turn about x
  for (int arm : {armr, arml}) {
    ActorKey a = up, b = up;
    a.time = (uint16_t)windUpStart, b.time = (uint16_t)windUpEnd;
    windUp.anims[(size_t)arm].orientation = {a, b};
  }
  // The turn about x goes from 135 degrees at the start through 90 at the release to 0 at the end.
  // The first key equals the wind-up's pose, so the arm does not jump between the segments.
  swing.anims[(size_t)armr].orientation = {SampleActorKey(swingStart, 0.92388f, 0, 0, 0.38268f),
                                           SampleActorKey(releaseFrame, 0.70711f, 0, 0, 0.70711f),
                                           SampleActorKey(swingEnd, 0, 0, 0)};
  // The held pose comes from a segment made before the muzzle node was added, so the list is
  // lengthened to give that node a track.
  swing.anims.resize((size_t)at + 1);
  swing.anims[(size_t)at].position = {SampleActorKey(swingStart, 0, 20, -75), SampleActorKey(swingEnd, 0, 20, -75)};
  d.segments.push_back(windUp);
  d.segments.push_back(swing);
  return true;
}

}  // namespace qftools

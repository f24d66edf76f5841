// The sound-bank writer (see soundBankWriter.h).
#include "soundBankWriter.h"

#include <string.h>

#include <functional>
#include <map>
#include <sstream>

#include "packageWriter.h"
#include "toolImage.h"

namespace qftools {

namespace {

// Copying with memcpy is defined behaviour, unlike reading a float through an integer pointer;
// 1.0f comes out as 0x3F800000.
uint32_t FloatBits(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return v;
}

// The patches in an order where every sequence follows the bank's patches it references.
bool Order(const SoundBankDesc& d, std::vector<size_t>* order, std::string* error) {
  // If two patches share a name, the later index replaces the earlier one, so a reference by that
  // name leads the walk to the last of them.
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < d.patches.size(); ++i) byName[d.patches[i].name] = i;
  std::vector<int> mark(d.patches.size(), 0);  // 1 visiting, 2 placed
  // Walks depth first, so that a patch's references are placed before the patch itself. It is a
  // std::function because the lambda has to call itself by name.
  std::function<bool(size_t)> visit = [&](size_t i) {
    if (mark[i] == 2) return true;
    // A patch still marked 1 is on the path now being walked, so reaching it again closes a
    // circle; a sequence that refers to itself ends here too.
    if (mark[i] == 1) {
      if (error) *error = "patch references go round in a circle at " + d.patches[i].name;
      return false;
    }
    mark[i] = 1;
    for (const SoundTrackDesc& t : d.patches[i].tracks)
      for (const SoundSegmentDesc& s : t.segments)
        for (const SoundPatchRefDesc& r : s.refs)
          for (const std::string& name : r.patches) {
            auto it = byName.find(name);
            // A name outside this bank puts no constraint on the order and is no error;
            // BuildSoundBank still writes its CRC.
            if (it != byName.end() && !visit(it->second)) return false;
          }
    mark[i] = 2;
    // Placed after its references: with patch 0 a sequence that refers to patch 1, the order
    // becomes 1, 0.
    order->push_back(i);
    return true;
  };
  for (size_t i = 0; i < d.patches.size(); ++i)
    if (!visit(i)) return false;
  return true;
}

}  // namespace

// Works in two passes: the first counts the records of each region to find the start offsets, the
// second fills the regions through one cursor apiece. Both must skip the same things (parts of a
// sequence, tracks of a plain patch, absent envelopes), or the cursors would leave their regions.
// A bank without patches still gives 64 bytes, so an empty result means that the ordering failed.
std::vector<uint8_t> BuildSoundBank(const SoundBankDesc& desc, std::string* error) {
  std::vector<size_t> order;
  if (!Order(desc, &order, error)) return {};
  // Sizes of the regions, to place them before writing.
  size_t parts = 0, envelopes = 0, nodes = 0, tracks = 0, segments = 0, refBytes = 0;
  for (const SoundPatchDesc& p : desc.patches) {
    parts += p.sequence ? 0 : p.parts.size();
    // The conditional makes a temporary vector, empty for a sequence and a copy of the parts
    // otherwise; it lives until the loop ends, so the pointers into part stay good.
    for (const SoundPartDesc& part : p.sequence ? std::vector<SoundPartDesc>() : p.parts)
      for (const SoundEnvelopeDesc* e : {&part.volume, &part.pitch, &part.pan})
        if (e->present) {
          ++envelopes;
          nodes += e->nodes.size();
        }
    if (p.sequence) {
      tracks += p.tracks.size();
      for (const SoundTrackDesc& t : p.tracks) {
        segments += t.segments.size();
        for (const SoundSegmentDesc& s : t.segments)
          for (const SoundPatchRefDesc& r : s.refs) refBytes += 8 + 4 * r.patches.size();
      }
    }
  }
  const uint32_t patchAt = 64;
  // Regions follow one another without gaps: two patches and three parts put the parts at 64 + 2 *
  // 52 = 168 and the envelopes at 168 + 3 * 40 = 288.
  const uint32_t partAt = patchAt + 52 * (uint32_t)desc.patches.size();
  const uint32_t envAt = partAt + 40 * (uint32_t)parts;
  const uint32_t nodeAt = envAt + 20 * (uint32_t)envelopes;
  const uint32_t trackAt = nodeAt + 8 * (uint32_t)nodes;
  const uint32_t segAt = trackAt + 16 * (uint32_t)tracks;
  const uint32_t refAt = segAt + 20 * (uint32_t)segments;
  const uint32_t total = refAt + (uint32_t)refBytes;

  ImageWriter w;
  // The resource head fills the first 32 bytes and the eight words after it the next 32, which is
  // why the patches begin at 64.
  const std::vector<uint8_t> head = ResourceImage(desc.groupId);
  w.PutBytes(head.data(), head.size());
  w.Put32(total);
  w.Put32((uint32_t)desc.patches.size());
  w.Put32((uint32_t)parts);
  w.Put32((uint32_t)envelopes);
  // An empty region gets offset 0 instead of the place where it would start. Tracks, segments and
  // references have no header field: they are reached through the patch, track and segment
  // records.
  w.Put32(desc.patches.empty() ? 0 : patchAt);
  w.Put32(parts ? partAt : 0);
  w.Put32(envelopes ? envAt : 0);
  w.Put32(nodes ? nodeAt : 0);
  // Reserves the remaining bytes, since the Set calls below write at given offsets. Whatever they
  // leave alone stays 0, such as the offset of an absent envelope.
  w.PutZeros(total - 64);

  uint32_t part = partAt, env = envAt, node = nodeAt, track = trackAt, seg = segAt, ref = refAt;
  uint32_t at = patchAt;
  for (size_t i : order) {
    const SoundPatchDesc& p = desc.patches[i];
    // The head takes the first 32 bytes of the 52-byte patch record and carries the CRC of the
    // patch's name, the same value that a reference stores to name it.
    const std::vector<uint8_t> ph = ResourceImage(p.groupId, {}, 0, StringCRC(p.name));
    memcpy(w.Bytes().data() + at, ph.data(), ph.size());
    w.Set16(at + 32, 0);
    w.Set16(at + 34, p.sequence ? 1 : 0);
    const size_t count = p.sequence ? p.tracks.size() : p.parts.size();
    // Taken before the cursor moves, so it is the place where this patch's first part or track is
    // about to go; the half-word at 34 tells which of the two the list holds.
    w.Set32(at + 36, count ? (p.sequence ? track : part) : 0);
    w.Set32(at + 40, (uint32_t)count);
    w.Set32(at + 44, p.flags);
    w.Set16(at + 48, p.polyMode);
    w.Set16(at + 50, p.priority);
    at += 52;
    if (!p.sequence) {
      for (const SoundPartDesc& d : p.parts) {
        w.Set32(part, StringCRC(d.sample));
        const SoundEnvelopeDesc* envs[3] = {&d.volume, &d.pitch, &d.pan};
        for (int k = 0; k < 3; ++k) {
          if (!envs[k]->present) continue;
          const SoundEnvelopeDesc& e = *envs[k];
          w.Set32(part + 4 + 4 * k, env);
          w.Set32(env, FloatBits(e.lfoFrequency));
          w.Set32(env + 4, FloatBits(e.lfoAmplitude));
          w.Set32(env + 8, e.nodes.empty() ? 0 : node);
          w.Set32(env + 12, FloatBits(e.lfoDelay));
          w.Set16(env + 16, e.flags);
          w.Bytes()[env + 18] = (uint8_t)e.nodes.size();
          for (const auto& n : e.nodes) {
            w.Set32(node, FloatBits(n.first));
            w.Set32(node + 4, FloatBits(n.second));
            node += 8;
          }
          env += 20;
        }
        // The casts keep the bits of a negative value: a pitch of -1 is stored as 0xFFFF.
        w.Set16(part + 16, (uint16_t)d.masterVolume);
        w.Set16(part + 18, (uint16_t)d.masterPitch);
        w.Set16(part + 20, (uint16_t)d.masterPan);
        w.Set16(part + 22, d.flags);
        uint8_t* b = w.Bytes().data() + part;
        b[24] = d.varyVolume;
        b[25] = d.varyPitch;
        b[26] = d.varyPan;
        b[27] = d.varyVolumeFlags;
        b[28] = d.varyPitchFlags;
        b[29] = d.varyPanFlags;
        w.Set16(part + 30, (uint16_t)d.pitchRange);
        w.Set32(part + 32, FloatBits(d.baseDurationMS));
        w.Set32(part + 36, d.baseFrequency);
        part += 40;
      }
    } else {
      for (const SoundTrackDesc& t : p.tracks) {
        w.Set32(track, t.segments.empty() ? 0 : seg);
        w.Set32(track + 4, (uint32_t)t.segments.size());
        w.Set32(track + 8, FloatBits(t.startTime));
        w.Set16(track + 12, (uint16_t)t.masterVolume);
        track += 16;
        for (const SoundSegmentDesc& s : t.segments) {
          w.Set32(seg, FloatBits(s.startTime));
          w.Set32(seg + 4, (uint32_t)s.refs.size());
          w.Set32(seg + 8, s.refs.empty() ? 0 : ref);
          w.Set32(seg + 12, FloatBits(s.minDelay));
          w.Set32(seg + 16, FloatBits(s.maxDelay));
          seg += 20;
          for (const SoundPatchRefDesc& r : s.refs) {
            w.Set32(ref, FloatBits(r.delay));
            w.Set16(ref + 4, (uint16_t)r.numRandomDummies);
            w.Set16(ref + 6, (uint16_t)r.patches.size());
            // The CRCs of the names come straight after the 8-byte head, so reference records
            // differ in length and must be walked by their name counts: three names make 20 bytes.
            ref += 8;
            for (const std::string& name : r.patches) {
              w.Set32(ref, StringCRC(name));
              ref += 4;
            }
          }
        }
      }
    }
  }
  return w.Bytes();
}

// A setting applies to the patch, part, envelope, track or segment opened last, held as pointers
// into the growing vectors. Adding an element can move the others, so opening a patch clears the
// inner pointers, a part clears the envelope and a track clears the segment; a pointer kept longer
// would dangle or change the wrong object.
bool ParseSoundBankSource(const std::string& text, SoundBankDesc* desc, std::string* why) {
  SoundPatchDesc* patch = nullptr;
  SoundPartDesc* part = nullptr;
  SoundEnvelopeDesc* env = nullptr;
  SoundTrackDesc* track = nullptr;
  SoundSegmentDesc* segment = nullptr;
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* w) -> bool {
    if (key == "patch" || key == "sequence") {
      desc->patches.emplace_back();
      patch = &desc->patches.back();
      patch->sequence = key == "sequence";
      part = nullptr;
      env = nullptr;
      track = nullptr;
      segment = nullptr;
      if (!(in >> patch->name)) return false;
      std::string k;
      while (in >> k) {
        const std::string field = key + " " + k;
        bool ok;
        if (k == "group") ok = ReadSourceInt(in, field, &patch->groupId, w);
        else if (k == "priority") ok = ReadSourceInt(in, field, &patch->priority, w);
        else if (k == "poly") ok = ReadSourceInt(in, field, &patch->polyMode, w);
        else if (k == "flags") ok = ReadSourceInt(in, field, &patch->flags, w);
        else return *w = "unknown patch setting " + k, false;
        if (!ok) return false;
      }
      return true;
    }
    // The comma stores the message and then yields false. Past this line patch is not null, which
    // the settings below rely on.
    if (!patch) return *w = key + " before any patch", false;
    if (key == "part") {
      if (patch->sequence) return *w = "a sequence has tracks, not parts", false;
      patch->parts.emplace_back();
      part = &patch->parts.back();
      env = nullptr;
      if (!(in >> part->sample)) return false;
      std::string k;
      while (in >> k) {
        const std::string field = "part " + k;
        bool ok;
        if (k == "volume") ok = ReadSourceInt(in, field, &part->masterVolume, w);
        else if (k == "pitch") ok = ReadSourceInt(in, field, &part->masterPitch, w);
        else if (k == "pan") ok = ReadSourceInt(in, field, &part->masterPan, w);
        else if (k == "duration") ok = ReadSourceFloat(in, field, &part->baseDurationMS, w);
        else if (k == "frequency") ok = ReadSourceInt(in, field, &part->baseFrequency, w);
        else if (k == "range") ok = ReadSourceInt(in, field, &part->pitchRange, w);
        else if (k == "vary-volume") ok = ReadSourceInt(in, field, &part->varyVolume, w);
        else if (k == "vary-pitch") ok = ReadSourceInt(in, field, &part->varyPitch, w);
        else if (k == "vary-pan") ok = ReadSourceInt(in, field, &part->varyPan, w);
        else if (k == "flags") ok = ReadSourceInt(in, field, &part->flags, w);
        else return *w = "unknown part setting " + k, false;
        if (!ok) return false;
      }
      return true;
    }
    if (key == "envelope") {
      if (!part) return *w = "an envelope before any part", false;
      std::string which;
      in >> which;
      // env points inside the open part, and a second line for the same curve appends its nodes to
      // those of the first.
      env = which == "volume" ? &part->volume : which == "pitch" ? &part->pitch : which == "pan" ? &part->pan : nullptr;
      if (!env) return *w = "envelope volume, pitch or pan", false;
      env->present = true;
      env->flags |= 0x1000;
      // A line without points is accepted: the envelope is present with zero nodes, and
      // BuildSoundBank gives it node offset 0.
      while (SourceHasMore(in)) {
        float t, v;
        if (!ReadSourceFloat(in, "envelope time", &t, w) || !ReadSourceFloat(in, "envelope value", &v, w)) return false;
        env->nodes.push_back({t, v});
      }
      return true;
    }
    if (key == "lfo") {
      if (!env) return *w = "an lfo before any envelope", false;
      int wave = 0;
      if (!ReadSourceInt(in, "lfo wave", &wave, w, 0, 255) || !ReadSourceFloat(in, "lfo frequency", &env->lfoFrequency, w) ||
          !ReadSourceFloat(in, "lfo amplitude", &env->lfoAmplitude, w))
        return false;
      if (SourceHasMore(in) && !ReadSourceFloat(in, "lfo delay", &env->lfoDelay, w)) return false;
      // Replaces the wave in the low byte, turns the LFO on and keeps the rest: flags 0x1000 with
      // wave 2 become 0x1802.
      env->flags = (uint16_t)((env->flags & ~0xFFu) | 0x800u | (uint16_t)(wave & 0xFF));
      return true;
    }
    if (key == "track") {
      if (!patch->sequence) return *w = "tracks belong to sequences", false;
      patch->tracks.emplace_back();
      track = &patch->tracks.back();
      segment = nullptr;
      if (SourceHasMore(in) && !ReadSourceFloat(in, "track start", &track->startTime, w)) return false;
      if (SourceHasMore(in) && !ReadSourceInt(in, "track volume", &track->masterVolume, w)) return false;
      return true;
    }
    if (key == "segment") {
      if (!track) return *w = "a segment before any track", false;
      track->segments.emplace_back();
      segment = &track->segments.back();
      if (SourceHasMore(in) && !ReadSourceFloat(in, "segment start", &segment->startTime, w)) return false;
      if (SourceHasMore(in) && !ReadSourceFloat(in, "segment min delay", &segment->minDelay, w)) return false;
      if (SourceHasMore(in) && !ReadSourceFloat(in, "segment max delay", &segment->maxDelay, w)) return false;
      return true;
    }
    if (key == "ref") {
      if (!segment) return *w = "a reference before any segment", false;
      SoundPatchRefDesc r;
      if (!ReadSourceFloat(in, "ref delay", &r.delay, w) || !ReadSourceInt(in, "ref dummies", &r.numRandomDummies, w))
        return false;
      std::string name;
      while (in >> name) r.patches.push_back(name);
      segment->refs.push_back(r);
      return true;
    }
    *w = "unknown setting " + key;
    return false;
  };
  return ReadSourceSettings(text, setting, why);
}

bool CompileSoundBankSources(std::vector<PackageFile>* files, std::string* error) {
  // A parse failure gives an empty vector, the same sign BuildSoundBank uses for a circle of
  // references.
  auto compile = [](const PackageFile& f, std::string* why) {
    SoundBankDesc desc;
    if (!ParseSoundBankSource(std::string(f.data.begin(), f.data.end()), &desc, why)) return std::vector<uint8_t>();
    return BuildSoundBank(desc, why);
  };
  return CompileSources(files, ".sbnk.txt", "SBNK", compile, error);
}

}  // namespace qftools

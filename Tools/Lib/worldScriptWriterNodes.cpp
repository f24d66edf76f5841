// Records of the simple node kinds for the world-script writer.
#include "worldScriptWriterNodes.h"

namespace qftools {

// Writes the type-specific part of trigger, group, data-table, cell-array, prop, light and emitter
// records as a flat run of values. Position alone identifies a value, so the order of the calls is
// the format. Some values, such as a count, a switch or a type, decide how many others follow.
// Tables and cell arrays hand their embedded class records to the shared entity-class writer.
void WriteTriggerBoxRecord(WorldScript& out, const float min[3], const float max[3]) {
  for (int i = 0; i < 3; ++i) out.Float(min[i]);
  for (int i = 0; i < 3; ++i) out.Float(max[i]);
}

void WriteTriggerSphereRecord(WorldScript& out, float radius) { out.Float(radius); }

void WriteTriggerPlaneRecord(WorldScript& out, float uDim, float vDim, int plane) {
  out.Float(uDim).Float(vDim).Int(plane);
}

void WriteTriggerBeamRecord(WorldScript& out, const float vector[3], float radius) {
  for (int i = 0; i < 3; ++i) out.Float(vector[i]);
  out.Float(radius);
}

void WriteGroupRecord(WorldScript& out, int maxGroupItems, const std::vector<uint32_t>& members, int count) {
  // An explicit count replaces just the number written; the loop below still writes every member
  // given, so the two can differ on request.
  out.Int(maxGroupItems).Int(count != kWsAutoCount ? count : (int)members.size());
  for (uint32_t crc : members) out.Hex(crc);
}

void WriteDataTableRecord(WorldScript& out, const std::vector<EntityClassRecordDesc>& rows, int count) {
  // As with groups, an explicit count changes the number written and not how many rows follow.
  out.Int(count != kWsAutoCount ? count : (int)rows.size());
  for (const EntityClassRecordDesc& row : rows) WriteEntityClassRecord(out, row);
}

void WriteCellArrayRecord(WorldScript& out, const CellArrayRecordDesc& d) {
  out.Float(d.uCellSize).Float(d.vCellSize).Int(d.uCellMin).Int(d.uCellMax).Int(d.vCellMin).Int(d.vCellMax);
  EntityClassRecordDesc header = d.header;
  // The header names the cells' class but carries no values, so they are cleared on a copy and the
  // caller's description stays as it was.
  header.values = WorldScript();
  header.tokenCount = 0;
  WriteEntityClassRecord(out, header);
  for (const WsCell& c : d.cells) {
    for (int f : c.flags) out.Int(f);
    // A cell without a value block ends after its nine flags, with no placeholder for the CRCs or
    // the count.
    if (!c.valueBlock) continue;
    // A negative count means the number of tokens in the values; zero or more is written as given,
    // even if it differs.
    out.Hex(c.runtimeCRC).Hex(c.contentsCRC).Int(c.tokenCount >= 0 ? c.tokenCount : c.values.TokenCount());
    out.Append(c.values);
  }
}

void WritePropRecord(WorldScript& out, const PropRecordDesc& d) {
  out.Int(d.lightmapSplit).Int(d.useAnimTree).Int(d.animQueueLength).Int(d.hasMaxDistance);
  // The distance is present only when the switch just before it is nonzero, so a record without it
  // is one value shorter.
  if (d.hasMaxDistance) out.Float(d.maxDistance);
  // The LOD count comes before the actor's deploy location, and the mesh and distance pairs follow
  // both.
  out.Int(d.lodCount != kWsAutoCount ? d.lodCount : (int)d.lods.size()).Int(d.actorDeployLocation);
  for (const WsPropLod& lod : d.lods) out.Str(lod.mesh).Float(lod.distance);
  out.Str(d.animation).Int(d.animDeployLocation).Hex(d.defaultAnimCRC).Int(d.defaultAnimOfType);
  out.Int(d.castStencilShadow).Str(d.shadow).Int(d.shadowDeployLocation);
  out.Int(d.isDynamicLit).Int(d.maxLights).Int(d.overrideWorldLighting).Int(d.overrideAmbientLight);
  out.Int(d.motionBone).Int(d.noScale).Str(d.collision).Int(d.collisionDeployLocation);
  // Simulation objects clear plainProp because their object type comes directly after the
  // collision deploy location; an extra 0 here would be read in its place.
  if (d.plainProp) out.Int(0);
}

void WriteLightRecord(WorldScript& out, const LightRecordDesc& d) {
  for (int i = 0; i < 5; ++i) out.Int(0);
  out.Hex(d.areaOfEffectCRC);
  for (int c : d.colour) out.Int(c);
  out.Int(d.lightType);
  // The type decides the tail: two values for 1, one for 2, two for 3 and none for any other. A
  // default light, type 2, is 5 + 1 + 3 + 1 + 1 = 11 values.
  if (d.lightType == 1) out.Float(d.minRange).Float(d.maxRange);
  if (d.lightType == 2) out.Float(d.attenuation);
  if (d.lightType == 3) out.Float(d.attenuation).Float(d.coneAngle);
}

void WriteLightMatrixRecord(WorldScript& out, int deployLocation, const float box[6]) {
  out.Int(deployLocation);
  for (int i = 0; i < 6; ++i) out.Float(box[i]);
}

void WriteSoundEmitterRecord(WorldScript& out, const SoundEmitterRecordDesc& d) {
  out.Int(d.masterVolume);
  out.Float(d.minRange).Float(d.maxRange).Float(d.minDelay).Float(d.maxDelay).Float(d.minPitchShift).Float(d.maxPitchShift);
  out.Int(d.repeatCount).Str(d.sound).Int(d.positionalType).Int(d.bypassEffects);
}

void WriteAudioStreamEmitterRecord(WorldScript& out, const AudioStreamEmitterRecordDesc& d) {
  out.Int(d.volume).Int(d.subStream);
  out.Float(d.minRange).Float(d.maxRange).Float(d.minDelay).Float(d.maxDelay);
  out.Str(d.stream).Str(d.group).Int(d.positionalType);
  out.Int(d.shareStream).Int(d.findSharedStream).Int(d.looping).Int(d.preservePlayPosition);
}

}  // namespace qftools

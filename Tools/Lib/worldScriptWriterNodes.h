// Records of the simple node kinds for the world-script writer: the trigger volumes, groups, data
// tables and cell arrays (each after the common node record, and the group after the advanced one),
// the records of props, lights (after the advanced record) and light matrices, and the sound and
// audio-stream emitters.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "worldScriptWriter.h"

namespace qftools {

void WriteTriggerBoxRecord(WorldScript& out, const float min[3], const float max[3]);
void WriteTriggerSphereRecord(WorldScript& out, float radius);
void WriteTriggerPlaneRecord(WorldScript& out, float uDim, float vDim, int plane);
void WriteTriggerBeamRecord(WorldScript& out, const float vector[3], float radius);

/// A group: its capacity, the member count (kWsAutoCount: the names given) and the members' name CRCs.
void WriteGroupRecord(WorldScript& out, int maxGroupItems, const std::vector<uint32_t>& members,
                      int count = kWsAutoCount);
/// A data table: the row count (kWsAutoCount: the rows given) and one entity-class record per row.
void WriteDataTableRecord(WorldScript& out, const std::vector<EntityClassRecordDesc>& rows, int count = kWsAutoCount);

/// One cell: its nine flags (valid, then the neighbours from north clockwise) and, for a header class of
/// private instances (or one that is not found, with values), its value block.
struct WsCell {
  int flags[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  bool valueBlock = false;
  uint32_t runtimeCRC = 0, contentsCRC = 0;
  int tokenCount = -1;  // -1: the values' own count
  WorldScript values;
};
struct CellArrayRecordDesc {
  float uCellSize = 1, vCellSize = 1;
  int uCellMin = 0, uCellMax = 0, vCellMin = 0, vCellMax = 0;
  EntityClassRecordDesc header = AdvancedRecordDesc::NoEntityClass();  // written with no values
  std::vector<WsCell> cells;
};
void WriteCellArrayRecord(WorldScript& out, const CellArrayRecordDesc& desc);

/// A prop's own record; names "<nomesh>" for none.
struct WsPropLod {
  std::string mesh;
  float distance = 0.0f;
};
struct PropRecordDesc {
  int lightmapSplit = 0, useAnimTree = 0, animQueueLength = 0;
  int hasMaxDistance = 0;
  float maxDistance = 0.0f;
  std::vector<WsPropLod> lods;
  int lodCount = kWsAutoCount;
  int actorDeployLocation = 1;
  std::string animation = "<nomesh>";
  int animDeployLocation = 1;
  uint32_t defaultAnimCRC = 0;
  int defaultAnimOfType = 0;
  int castStencilShadow = 0;
  std::string shadow = "<nomesh>";
  int shadowDeployLocation = 1;
  int isDynamicLit = 0, maxLights = 3, overrideWorldLighting = 0, overrideAmbientLight = 0;
  int motionBone = 0, noScale = 0;
  std::string collision = "<nomesh>";
  int collisionDeployLocation = 1;
  bool plainProp = true;  // a plain prop's record ends in one more integer
};
void WritePropRecord(WorldScript& out, const PropRecordDesc& desc);

/// A light's own record: five unused integers, the area of effect, the colour, the type and its
/// parameters (directional: minimum and maximum range; point: attenuation; spot: attenuation and the
/// cone angle in radians).
struct LightRecordDesc {
  uint32_t areaOfEffectCRC = 0;
  int colour[3] = {255, 255, 255};
  int lightType = 2;
  float minRange = 0, maxRange = 0, attenuation = 0, coneAngle = 0;
};
void WriteLightRecord(WorldScript& out, const LightRecordDesc& desc);

/// A light matrix's own record: its deploy location and its box (x, y, z minimum, x, y, z maximum).
void WriteLightMatrixRecord(WorldScript& out, int deployLocation, const float box[6]);

/// A sound emitter's own record: the volume, the ranges, delays and pitch shifts, the repeats, the
/// sound's name, the positional type and the effects bypass.
struct SoundEmitterRecordDesc {
  int masterVolume = 100;
  float minRange = 100, maxRange = 200, minDelay = 0, maxDelay = 0, minPitchShift = 0, maxPitchShift = 0;
  int repeatCount = 0;
  std::string sound = "hum";
  int positionalType = 2;
  int bypassEffects = 0;
};
void WriteSoundEmitterRecord(WorldScript& out, const SoundEmitterRecordDesc& desc);

/// An audio-stream emitter's own record: the volume (0 to 255), the sub-stream, the ranges and
/// delays, the stream's and the group's names, the positional type and the four sharing, looping and
/// play-position flags.
struct AudioStreamEmitterRecordDesc {
  int volume = 255;
  int subStream = 0;
  float minRange = 10, maxRange = 50, minDelay = 0, maxDelay = 0;
  std::string stream = "waterfall";
  std::string group = "ambience";
  int positionalType = 3;
  int shareStream = 0, findSharedStream = 0, looping = 1, preservePlayPosition = 0;
};
void WriteAudioStreamEmitterRecord(WorldScript& out, const AudioStreamEmitterRecordDesc& desc);

}  // namespace qftools

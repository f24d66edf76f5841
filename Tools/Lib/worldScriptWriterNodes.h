// Records of the simple node kinds for the world-script writer: the trigger volumes, groups, data
// tables and cell arrays (each after the common node record, and the group after the advanced one).
#pragma once
#include <stdint.h>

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

}  // namespace qftools

// Records of the simple node kinds for the world-script writer.
#include "worldScriptWriterNodes.h"

namespace qftools {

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
  out.Int(maxGroupItems).Int(count != kWsAutoCount ? count : (int)members.size());
  for (uint32_t crc : members) out.Hex(crc);
}

void WriteDataTableRecord(WorldScript& out, const std::vector<EntityClassRecordDesc>& rows, int count) {
  out.Int(count != kWsAutoCount ? count : (int)rows.size());
  for (const EntityClassRecordDesc& row : rows) WriteEntityClassRecord(out, row);
}

void WriteCellArrayRecord(WorldScript& out, const CellArrayRecordDesc& d) {
  out.Float(d.uCellSize).Float(d.vCellSize).Int(d.uCellMin).Int(d.uCellMax).Int(d.vCellMin).Int(d.vCellMax);
  EntityClassRecordDesc header = d.header;
  header.values = WorldScript();
  header.tokenCount = 0;
  WriteEntityClassRecord(out, header);
  for (const WsCell& c : d.cells) {
    for (int f : c.flags) out.Int(f);
    if (!c.valueBlock) continue;
    out.Hex(c.runtimeCRC).Hex(c.contentsCRC).Int(c.tokenCount >= 0 ? c.tokenCount : c.values.TokenCount());
    out.Append(c.values);
  }
}

}  // namespace qftools

// The simulation node: the world node that owns one simulation world, read from its world-script
// record with the world's physical tuning and stepped once a frame at the end of its sector's update.
// Simulation objects, joints and collision nodes join the world of their nearest simulation ancestor,
// else that of the first simulation node of the world sector (frFindSimulationNode).
#pragma once
#include "bCollision/simulation.h"
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeSimulation : public CFWorldNode, public _TBSimulation {
 public:
  /// Type SIMULATION, sub-type 0, without the visibility test; no world until the record is read.
  CFWorldNodeSimulation();
  /// Deletes the world (when one was made), then the node.
  ~CFWorldNodeSimulation() override;
  /// The common record, then the 33 tuning rows; makes and tunes the world.
  void ParseNode(CFMode_World* world) override;
  /// The clone gets a world of its own with the same sizes and tuning.
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  /// Steps the world by the frame time, at most maxTimestep; the number of sub-steps run.
  virtual int SimulationStep();

  /// The node's world.
  _TBSimulation* Simulation() { return this; }
  /// 1 once the world exists (made by the record or by replication) and until it is deleted.
  int HasSimulation() const;

  float maxTimestep;  ///< seconds: the longest frame time given to one step
};

/// The simulation node a node under from joins: from itself or its nearest SIMULATION ancestor, else the
/// first simulation node of the world sector of sector (else of from's sector); null when there is none.
CFWorldNodeSimulation* frFindSimulationNode(CFWorldNode* from, CFWorldSector* sector = nullptr);

// The pieces the sample levels' own characters are built from: actors made from the playground
// character's source, with poses held over frames of their own and action events keyed on them.
#pragma once
#include <string>
#include <vector>

#include "actorWriter.h"
#include "packageWriter.h"
#include "worldScriptWriterActions.h"

namespace qftools {

/// A key of a track at the frame.
ActorKey SampleActorKey(int frame, float x, float y, float z, float w = 1.0f);
/// The index of the node called `name` in the actor, or -1.
int SampleActorNodeIndex(const ActorDesc& d, const std::string& name);
/// The standing pose held from start to end: each track of "breathe" at its first value.
ActorSegmentDesc SampleHeldPose(const ActorDesc& d, const char* name, int start, int end);
/// A gunner's swing on a character actor: a node "muzzle" under `hips` (its index in *muzzleAt), then the
/// segments "attack_start" (both arms raised, windUpStart..windUpEnd) and "attack" (the right arm swung
/// down through `releaseFrame`, the muzzle held before the chest). False with error set when the arms
/// have no pose.
bool SampleGunnerSwing(ActorDesc& d, int hips, int armr, int arml, int windUpStart, int windUpEnd, int swingStart,
                       int releaseFrame, int swingEnd, int* muzzleAt, std::string* error);
/// An animation event running the one action on the frame (an event fires in whatever segment plays
/// its frame, so each event's frame belongs to one segment).
ActorEventDesc SampleActionEvent(int frame, const WsActionEntry& entry);
/// The playground character's source "hero.actr.txt" among the gathered files. False with error set
/// when it is not there.
bool SamplePlaygroundHeroSource(const std::vector<PackageFile>& files, std::string* source, std::string* error);
/// The same, read from dataDir's packages/playground.
bool SamplePlaygroundHeroSource(const std::string& dataDir, std::string* source, std::string* error);

}  // namespace qftools

// Closed meshes for volume effects (tint volumes, sphere lights): a box and a sphere, each as a pair.
// The front mesh faces out and is drawn in the solid pass; the back mesh faces in (its winding
// reversed, so that the same culling keeps the far side) and is drawn in the alpha pass. The back
// mesh's vertices carry alpha 0: drawn into the alpha channel alone, they mark where nothing in the
// scene lies inside the volume.
#pragma once
#include "actorWriter.h"

namespace qftools {

/// A box about its origin of half-size h on each axis, facing out (front) or in (back), white.
ActorDesc VolumeBoxActor(float h, bool back);
/// A sphere about its origin of the radius, of `rings` bands from pole to pole and `segments` around,
/// facing out (front) or in (back), white.
ActorDesc VolumeSphereActor(float radius, int rings, int segments, bool back);

}  // namespace qftools

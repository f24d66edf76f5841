// A world that names entity classes once each with their defaults, for the tests and the benchmark
// that read every class of a schema through the world loader.
#pragma once
#include <vector>

#include "worldScriptWriter.h"
#include "worldScriptWriterEntityClasses.h"

namespace qftools {

/// One sector "World" whose nodes name each class once, with its defaults written out in full: each
/// render-state block as the render states of an advanced node "Drawn<n>", every other class as the
/// entity class of a plain node "Plain<n>" (n counts all the nodes from 0, blocks first).
WsWorld ClassCatalogueWorld(const std::vector<const WsEntityClassRow*>& renderStateBlocks,
                            const std::vector<const WsEntityClassRow*>& classes);

}  // namespace qftools

// A world naming classes once each (see the header).
#include "classCatalogueWorld.h"

#include <string>

namespace qftools {

// Builds a one-sector world by turning each row into a node, render-state blocks first and other
// classes after them. Every pointer is dereferenced, so none may be null.
WsWorld ClassCatalogueWorld(const std::vector<const WsEntityClassRow*>& renderStateBlocks,
                            const std::vector<const WsEntityClassRow*>& classes) {
  WsWorld w;
  WsSector main;
  main.name = "World";
  // Both loops share the counter: two blocks and one class give Drawn0, Drawn1 and Plain2.
  int n = 0;
  for (const WsEntityClassRow* row : renderStateBlocks) {
    WsNode node;
    node.keyword = "advancednode";
    node.name = "Drawn" + std::to_string(n++);
    node.advanced.renderStates = EntityClassRecord(*row, {});
    main.nodes.push_back(node);
  }
  for (const WsEntityClassRow* row : classes) {
    WsNode node;
    node.keyword = "node";
    node.name = "Plain" + std::to_string(n++);
    node.entityClass = EntityClassRecord(*row, {});
    main.nodes.push_back(node);
  }
  // The sector is copied here, so its nodes must be in place.
  w.sectors.push_back(main);
  return w;
}

}  // namespace qftools

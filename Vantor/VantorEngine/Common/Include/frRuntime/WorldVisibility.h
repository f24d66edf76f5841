// The draw entries of the world's visibility pass: one sortable element per node, pass and room view.
#pragma once
#include "bMaths/dataArray.h"

class CFFrustum;
class CFWorldNodeAdvanced;
struct TFRoomViewInfo;

/// The room-view index and the pass as a draw entry's context2 carries them.
inline unsigned int frDrawEntryContext2(int roomViewIndex, int pass) {
  return ((unsigned int)(roomViewIndex & 0xFF) << 24) | ((unsigned int)(pass & 0xFF) << 16);
}
inline int frDrawEntryRoomView(unsigned int context2) { return (signed char)(context2 >> 24); }
inline int frDrawEntryPass(unsigned int context2) { return (int)((context2 >> 16) & 0xFF); }

/// Appends one entry per render pass the node asks for (background, midground, foreground, extra);
/// entries beyond the list's capacity are dropped.
void AddNodeToVisibleList(TBDataArrayWide* visibleNodeList, CFWorldNodeAdvanced* node, char worldRoomViewIndex);
/// 1 when the node is visible and within its maximum distance (its entries appended when a list is
/// given), else 0.
int AddNodeToVisibleList_WithTest(TBDataArrayWide* visibleNodeList, CFWorldNodeAdvanced* node, float* cameraPos,
                                  CFFrustum const* cameraFrustum, TFRoomViewInfo const* roomView, char worldRoomViewIndex);

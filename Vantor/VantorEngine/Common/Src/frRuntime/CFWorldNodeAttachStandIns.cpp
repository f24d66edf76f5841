// STAND-INS for the parts of attachments and replication still to be built: resolving an
// attachment follows the parent node itself (following one node of a parent's actor needs the prop
// kinds), applying an attachment each frame and copying a node's data do nothing yet. Replaced by the
// full attachment and replication code.
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSectorStandIn.h"
#include "frRuntime/TFAttachmentInfo.h"

void CFWorldNode::FixupAttachment() {
  TFAttachmentInfo* info = attachmentInfo;
  if (!info) return;
  if (!info->attachParent) {
    CFMode_World* world = sector ? sector->world : nullptr;
    CFWorldNode* found = world ? world->FindNodeByCrc(info->attachCRC, nullptr, 1) : nullptr;
    if (!found || found == this) return;
    info->attachParent = found;
    TFAttachmentInfo* head = found->childAttachmentInfo;
    if (!head) {
      found->childAttachmentInfo = info;
      info->prev = info->next = info;
    } else {
      info->next = head;
      info->prev = head->prev;
      head->prev->next = info;
      head->prev = info;
    }
  }
  if (!info->attachTransform && info->attachParent->transform) {
    info->attachTransform = info->attachParent->transform;
    info->attachTransform->AddRef(EFREFTYPE_HARD);
  }
}

void CFWorldNode::UpdateAttachment() {}

void CFWorldNode::fReplicateNodeData(CFWorldNode*) {}

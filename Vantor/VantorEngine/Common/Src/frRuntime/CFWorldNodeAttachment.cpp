// Attachments of world nodes: making, resolving and breaking the records of the world's pool.
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSectorStandIn.h"
#include "frRuntime/TFAttachmentInfo.h"

namespace {

/// Puts the record at the tail of the parent's ring of child attachments (the head stays).
void JoinParentRing(CFWorldNode* parent, TFAttachmentInfo* info) {
  TFAttachmentInfo* head = parent->childAttachmentInfo;
  if (!head) {
    parent->childAttachmentInfo = info;
    info->prev = info->next = info;
    return;
  }
  info->next = head;
  info->prev = head->prev;
  head->prev->next = info;
  head->prev = info;
}

}  // namespace

void CFWorldNode::SetAttachmentOffset(CFTransform* offset) {
  if (!attachmentInfo || attachmentInfo->attachOffset == offset) return;
  if (offset) offset->AddRef(EFREFTYPE_HARD);
  if (attachmentInfo->attachOffset) attachmentInfo->attachOffset->Release(EFREFTYPE_HARD);
  attachmentInfo->attachOffset = offset;
}

void CFWorldNode::MakeAttachment(CFWorldNode* attachTo, unsigned int actorNodeCRC, unsigned int newFlags, CFTransform* offset) {
  if (attachmentInfo) BreakAttachment();
  CFMode_World* world = sector ? sector->world : nullptr;
  TFAttachmentInfo* info = world && attachTo ? world->fAllocateAttachmentInfo() : nullptr;
  if (!info) return;
  attachmentInfo = info;
  info->attachChild = this;
  info->attachParent = attachTo;
  info->attachCRC = attachTo->crc;
  info->attachFlags.allFlags = newFlags;
  info->attachMeshNodeCRC = actorNodeCRC;
  info->prev = info->next = info;
  SetAttachmentOffset(offset);
  JoinParentRing(attachTo, info);
  FixupAttachment();
}

void CFWorldNode::BreakAttachment() {
  TFAttachmentInfo* info = attachmentInfo;
  if (!info) return;
  if (info->attachTransform) info->attachTransform->Release(EFREFTYPE_HARD);
  if (info->attachOffset) info->attachOffset->Release(EFREFTYPE_HARD);
  info->attachTransform = info->attachOffset = nullptr;
  if (info->attachParent && info->attachParent->childAttachmentInfo == info)
    info->attachParent->childAttachmentInfo = info->next != info ? info->next : nullptr;
  info->prev->next = info->next;
  info->next->prev = info->prev;
  info->prev = info->next = info;
  CFMode_World* world = sector ? sector->world : nullptr;
  if (world)
    world->fFreeAttachmentInfo(info);
  else
    memset(info, 0, sizeof *info);
  attachmentInfo = nullptr;
}

void CFWorldNode::BreakChildAttachments() {
  while (childAttachmentInfo) {
    TFAttachmentInfo* head = childAttachmentInfo;
    if (head->attachChild) {
      head->attachChild->BreakAttachment();
    } else {
      childAttachmentInfo = head->next != head ? head->next : nullptr;
      head->prev->next = head->next;
      head->next->prev = head->prev;
    }
    if (childAttachmentInfo == head) break;  // a child that does not break its attachment
  }
}

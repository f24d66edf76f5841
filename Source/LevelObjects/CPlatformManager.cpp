// The platform register and its contact query.
#include "CPlatformManager.h"

#include <string.h>

#include "CPropPlatform.h"

// Answers whether a body is touching a platform by walking one intrusive list in order and
// stopping at the first match. The match is written into a contact record, and that same record
// carries the contact on to the platform when the caller asks for it. The list is the only state,
// so a platform takes part just while it is linked.
CPlatformManager::CPlatformManager() {}

CPlatformManager::~CPlatformManager() {
  // The platforms are not the manager's: they are unlinked, never deleted.
  m_axActivePlatforms.Clear(0);
}

int CPlatformManager::RegisterPlatform(CPropPlatform* i_pxPlatform) {
  if (!i_pxPlatform) return 0;
  m_axActivePlatforms.AddEntry(i_pxPlatform, 1);
  return 1;
}

int CPlatformManager::UnRegisterPlatform(CPropPlatform* i_pxPlatform) {
  if (!i_pxPlatform) return 0;
  // A platform that is unlinked or sits in another list is left as it is, and the call still
  // returns 1.
  if (i_pxPlatform->m_list == &m_axActivePlatforms) m_axActivePlatforms.SubEntry(i_pxPlatform);
  return 1;
}

int CPlatformManager::InContactWithPlatform(_TBBody* i_pxBody, CFTransform* i_pxNodeTransform,
                                            CPlatformData* o_xPlatformData, int i_boPreviouslyInContact,
                                            int i_boApplyContactIfOnPlatform, int i_boGetPlatformData) {
  if (!i_pxBody) return 0;
  Util_CListEntry* entry = m_axActivePlatforms.GetFirst();
  // The entry count ends the walk as well as a null link, so each platform is tested at most once.
  for (int n = m_axActivePlatforms.GetNumEntries(); n > 0 && entry; --n, entry = entry->m_next) {
    CPropPlatform* platform = static_cast<CPropPlatform*>(entry);
    if (platform->m_xPlatformFlags.boNoInteraction) continue;
    if (!platform->CheckContactWithBody(i_pxBody, i_pxNodeTransform) && !platform->CharacterStandsOn(i_pxBody)) continue;
    if (!i_boPreviouslyInContact) platform->InContactInit();
    // Without a caller's record the contact is still applied, through a record of our own.
    CPlatformData own;
    CPlatformData* data = o_xPlatformData ? o_xPlatformData : &own;
    // Without this request only the three pointers below are written, and the caller's position,
    // velocity and orientation keep their old values.
    if (i_boGetPlatformData) CalculatePlatformMovementData(platform, i_pxBody, i_pxNodeTransform, data);
    // Set here too because the calculation above may be skipped, while ApplyContactToPlatform
    // reads all three pointers.
    data->pxPlatform = platform;
    data->pxBody = i_pxBody;
    data->pxNodeTransform = i_pxNodeTransform;
    if (i_boApplyContactIfOnPlatform) ApplyContactToPlatform(data);
    return 1;
  }
  return 0;
}

void CPlatformManager::ApplyContactToPlatform(CPlatformData const* i_pxData) {
  if (!i_pxData || !i_pxData->pxPlatform) return;
  i_pxData->pxPlatform->ApplyContactFromBody(i_pxData->pxBody, i_pxData->pxNodeTransform);
}

void CPlatformManager::CalculatePlatformMovementData(CPropPlatform* i_pxPlatform, _TBBody* i_pxBody,
                                                     CFTransform* i_pxNodeTransform, CPlatformData* o_xPlatformData) {
  if (!i_pxPlatform || !o_xPlatformData) return;
  memcpy(o_xPlatformData->vPosition, i_pxPlatform->m_vNodePosition, sizeof(TBVector));
  i_pxPlatform->GetVelocity(o_xPlatformData->vVelocity, i_pxNodeTransform);
  i_pxPlatform->GetOrientation(o_xPlatformData->qOrientation);
  o_xPlatformData->pxPlatform = i_pxPlatform;
  o_xPlatformData->pxBody = i_pxBody;
  o_xPlatformData->pxNodeTransform = i_pxNodeTransform;
}

// The item list of a pause-menu page (see the header).
#include "CPauseOverlayMenu.h"

#include <math.h>

#include "CGameMode_FullFrontEnd.h"
#include "CGameMode_PauseMenu.h"
#include "CPauseMenuScreen.h"
#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "bKernel/stringTable.h"
#include "bMaths/scalar.h"
#include "bSound/wave.h"
#include "feCore/CFController.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "feCore/fChangeFactor.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFMode_World.h"
#include "qexp_PauseMenuGroup.h"

namespace {
const float kStartScale = 0.7f, kEndScale = 1.0f;
const float kScaleDurationMin = 1.0f, kScaleDurationMax = 1.5f, kScaleOffset = 0.1f;
const float kOrient = 30.0f;
// The four shades of the text, rows of the colour multipliers: A and B run along unselected text,
// C and D move along the selected text.
const float kColourMul[4][3] = {{0.25f, 0.6f, 0.9f}, {0.25f, 0.7f, 1.0f}, {0.25f, 0.3f, 1.0f}, {0.5f, 1.0f, 0.6f}};
// Radians added for one character and for one second. The first pair stands still in time; the
// second moves at 10 radians a second, about 0.63 seconds for a full cycle.
const float kPhaseCharacter[2] = {2.0f, -0.5f};
const float kPhaseTime[2] = {0.0f, 10.0f};
const unsigned int kPostUpdateBit = 0x40000000u;  // TFWorldPollFlags::postUpdate

// Brings an angle into the range from -pi up to pi. fmodf keeps the sign of its argument, so a
// negative remainder gets one more turn: 4.0 becomes -2.28 and -4.0 becomes 2.28.
float WrapAngle(float a) {
  const float pi = 3.14159265f;
  a = fmodf(a + pi, 2.0f * pi);
  if (a < 0.0f) a += 2.0f * pi;
  return a - pi;
}

CFWorldNodeTextureOverlay* BubbleOf(CFWorldNode* item) {
  return item && item->children ? dynamic_cast<CFWorldNodeTextureOverlay*>(item->children) : nullptr;
}
}  // namespace

CPauseOverlayMenu::CPauseOverlayMenu() {}

CPauseOverlayMenu::~CPauseOverlayMenu() {}

// An index outside the list gives null, which the dynamic casts in the callers pass on as "no
// item", so a selection that does not fit simply highlights nothing.
CFWorldNode* CPauseOverlayMenu::Member(int index) const {
  return nodePtrs && index >= 0 && index < firstFreeItem ? nodePtrs[index] : nullptr;
}

void CPauseOverlayMenu::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeGroup::PostLoadFixup(world, passNumber);
  if (passNumber != fFirstFixupPassNumber) return;
  m_pxEntityInfo = dynamic_cast<CECPauseMenuGroup*>(entityClass);
  m_nSelection = 0;
  for (int i = 0; i < firstFreeItem; ++i) {
    CFWorldNode* member = Member(i);
    if (CFWorldNodeStringOverlay* text = dynamic_cast<CFWorldNodeStringOverlay*>(member)) {
      // The menu itself is the callback's context, since the static callback needs its wobble
      // amount to judge how far an item is selected.
      text->postProcessVertsCallback = PostProcessStringVertsCallback;
      text->vertCallbackContext = this;
    }
    if (CFWorldNodeTextureOverlay* bubble = BubbleOf(member)) {
      // Each bubble squashes and stretches at its own pace, a little behind the one above it.
      const float s = bubble->properties[EFOVERLAYPROPERTY_SCALE_Y].value;
      // The scales are multiples of the bubble's own Y scale, so a bubble of scale 2 works between
      // 1.4 and 2.0. The start offset grows with the index: item 3 gets 0.3.
      const float duration = kScaleDurationMin + bmVanillaRandf() * (kScaleDurationMax - kScaleDurationMin);
      bubble->AlterScale(kStartScale * s, kEndScale * s, kEndScale * s, kStartScale * s, duration, i * kScaleOffset,
                         EFCHANGETYPE_EASEOUT, 2, 0);
      bubble->AlterToOrientation(bmVanillaRandfSigned() * kOrient, 0.0f, EFCHANGETYPE_NONE, 0);
      for (int p = EFOVERLAYPROPERTY_R; p <= EFOVERLAYPROPERTY_B; ++p) bubble->properties[p].flags &= ~FPROPERTY_COMPOSE;
    }
  }
}

void CPauseOverlayMenu::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                unsigned int localPackageCRC) {
  CFWorldNodeGroup::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  const CECPauseMenuGroup* info = dynamic_cast<const CECPauseMenuGroup*>(entityClass);
  if (!info) return;
  // The class's own clients are basic texture clients; texture overlays draw through full ones.
  const TFAssetRef* refs[2] = {&info->bubbleTextureUnselected, &info->bubbleTextureSelected};
  // A slot that is already filled is skipped, so a second call takes no further reference. A zero
  // CRC leaves the slot null, and SetOverlaySelected then keeps the bubble's present texture.
  for (int i = 0; i < 2; ++i)
    if (!m_apxBubbleTextures[i] && refs[i]->resourceCrc)
      m_apxBubbleTextures[i] = frRegisterOverlayTexture(this, worldPtr, globalPackageCRC, localPackageCRC, refs[i]->resourceCrc,
                                                        refs[i]->deployLocation);
}

void CPauseOverlayMenu::UnregisterResourceClients() {
  // The slots are emptied after the release because RegisterResourceClients fills only null ones.
  for (CFTextureResource*& texture : m_apxBubbleTextures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  CFWorldNodeGroup::UnregisterResourceClients();
}

void CPauseOverlayMenu::SetPostUpdate(int on) {
  // The node's type and the world's sector polls are marked for recomputing with it.
  SetPollingFlags(on ? kPostUpdateBit : 0u, kPostUpdateBit);
}

// The current overlay is forgotten first, so that UpdateCurrentSelection does not deselect an item
// of an earlier use. Without a controller the list does not start polling. The callback, its
// context and the pointer are not set here.
void CPauseOverlayMenu::Initialise(CPauseMenuScreen* i_pxParent, CFController* i_pxController, unsigned int i_unSelection) {
  m_pxCurrentOverlay = nullptr;
  m_nSelection = (int)i_unSelection;
  m_pxParent = i_pxParent;
  m_pxController = i_pxController;
  if (!i_pxController) {
    if (i_pxParent) i_pxParent->CloseMenu(0);
    return;
  }
  ResetAllSelections();
  UpdateCurrentSelection(1);
  SetPostUpdate(1);
}

// Only the polling stops; page, controller and selection keep their values until the next
// Initialise.
void CPauseOverlayMenu::DeInitialise() { SetPostUpdate(0); }

// Steps at most once round the list. With four members, going forward from 3 tries 0, then 1 if 0
// is disabled. Coming back to the start ends the search, so the selection may stay unchanged,
// which PostUpdate checks for.
void CPauseOverlayMenu::FindNextItem(int boPrevious) {
  const int n = firstFreeItem;
  if (n > 0) {
    const int start = m_nSelection;
    int i = start;
    for (int k = 0; k < n; ++k) {
      i = boPrevious ? (i <= 0 ? n - 1 : i - 1) : (i >= n - 1 ? 0 : i + 1);
      if (i == start) break;
      CFWorldNode* member = Member(i);
      if (member && member->nodeFlags.enabled) break;
    }
    m_nSelection = i;
  }
  if (g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->ResetAttractTimer();
}

// Moves the highlight from the old overlay to the member at m_nSelection. The argument is ignored:
// the pointer jumps to the item's height with a duration of 0. With no overlay at that index the
// pointer stays where it was.
void CPauseOverlayMenu::UpdateCurrentSelection(int) {
  if (m_pxCurrentOverlay) SetOverlaySelected(m_pxCurrentOverlay, 0);
  m_pxCurrentOverlay = dynamic_cast<CFWorldNodeOverlay*>(Member(m_nSelection));
  if (!m_pxCurrentOverlay) return;
  SetOverlaySelected(m_pxCurrentOverlay, 1);
  if (m_pxPointer)
    m_pxPointer->AlterToPositionY(m_pxCurrentOverlay->properties[EFOVERLAYPROPERTY_POS_Y].value, 0.0f,
                                  EFCHANGETYPE_NONE, 0);
}

void CPauseOverlayMenu::ResetAllSelections() {
  for (int i = 0; i < firstFreeItem; ++i)
    if (CFWorldNodeOverlay* item = dynamic_cast<CFWorldNodeOverlay*>(Member(i))) SetOverlaySelected(item, 0);
}

void CPauseOverlayMenu::SetLocked(int i_boLocked) {
  // The flag has to be set before the redraw, because SetOverlaySelected reads it to choose
  // texture and wave.
  m_boLocked = i_boLocked;
  if (m_pxCurrentOverlay) SetOverlaySelected(m_pxCurrentOverlay, !i_boLocked);
}

_TBStringCommand* CPauseOverlayMenu::ItemWaveCommand(CFWorldNodeStringOverlay* item) {
  // The leading command character picks a command of the item's own entry: only a wave command that
  // the table really holds at that index is used, so a string table cannot send the list outside it.
  if (!item || !item->stringTableEntry || !item->stringTableResource) return nullptr;
  // The item's text is its entry's (the shown copy is filled in when the text is laid out).
  const unsigned short* text = item->stringTableEntry->string;
  if (!text) text = item->strPtr;
  if (!text) return nullptr;
  const unsigned short c = text[0];
  if (c < 0xE000 || c > 0xE100) return nullptr;
  const _TBStringTable* table = item->stringTableResource->stringTablePtr;
  if (!table) return nullptr;
  // The entry's commands lie inside the table's one command array. The character counts from the
  // entry's first command: if that is command 12 of the table, 0xE002 picks command 14, which must
  // still be below noofCommands.
  _TBStringCommand* first = item->stringTableEntry->commands;
  _TBStringCommand* all = table->commands;
  if (!first || !all || first < all) return nullptr;
  const long index = (long)(first - all) + (long)(c - 0xE000);
  if (index < 0 || index >= (long)table->noofCommands) return nullptr;
  _TBStringCommand* command = all + index;
  return command->commandType == EBSTRINGCOMMAND_WAVE ? command : nullptr;
}

// Runs for the list's overlays on every validated PostUpdate, so it must be cheap to repeat and
// must give the state for the present m_fSelectionT. While the list is locked, a selected item is
// drawn like an unselected one.
void CPauseOverlayMenu::SetOverlaySelected(CFWorldNodeOverlay* item, int selected) {
  CFWorldNodeStringOverlay* text = dynamic_cast<CFWorldNodeStringOverlay*>(item);
  if (!text) return;
  if (CFWorldNodeTextureOverlay* bubble = BubbleOf(text)) {
    CFTextureResource* texture = m_apxBubbleTextures[selected && !m_boLocked ? 1 : 0];
    if (texture && bubble->textureResource != texture) bubble->SetTexture(texture);
    bubble->ShowNode(text->nodeFlags.visible);
  }
  _TBStringCommand* wave = ItemWaveCommand(text);
  if (!wave) return;
  const float wobble = m_pxEntityInfo ? m_pxEntityInfo->textWobbleAmount : 40.0f;
  float amplitude;
  // m_fSelectionT falls from 1 to 0 after a change, so the new item's wave grows: with wobble 40,
  // text scale 1 and a value of 0.25 the amplitude is 30.
  if (selected && !m_boLocked)
    amplitude = wobble * (1.0f - m_fSelectionT) * text->textScaleY;
  else {
    // Taking the smaller value lets the wave of the item just left die down, while an item at
    // amplitude 0 stays still when m_fSelectionT jumps back to 1.
    const float settled = wobble * m_fSelectionT;
    const float current = (float)wave->waveParms.amplitude;
    amplitude = (current < settled ? current : settled) * text->textScaleY;
  }
  // The amplitude is stored in an unsigned char, so it is limited to 0 to 255 before the cast. It
  // is written into the string table's command, so items that share an entry share the wave.
  if (amplitude < 0.0f) amplitude = 0.0f;
  if (amplitude > 255.0f) amplitude = 255.0f;
  wave->waveParms.amplitude = (unsigned char)(int)amplitude;
}

void CPauseOverlayMenu::PostProcessStringVertsCallback(CFWorldNodeStringOverlay* overlay, void* context,
                                                       _TBPrimVertex* verts, int count) {
  // The colour is taken from vertex 4, so at least five vertices are needed.
  if (!overlay || !verts || count <= 4) return;
  const CPauseOverlayMenu* menu = static_cast<const CPauseOverlayMenu*>(context);
  const unsigned char* base = verts[4].rgba;
  float shade[4][3];
  // The shades and the alpha are worked out before the loop, whose first step overwrites the
  // vertex that base points to.
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 3; ++c) shade[s][c] = base[c] * kColourMul[s][c];
  const unsigned char alpha = base[3];
  // t is 0 for unselected colours and 1 for selected ones, read back from the wave's amplitude so
  // that colour and wave change together. Text without a wave command keeps the unselected
  // colours.
  float t = 0.0f;
  if (const _TBStringCommand* wave = ItemWaveCommand(overlay)) {
    const float wobble = menu && menu->m_pxEntityInfo ? menu->m_pxEntityInfo->textWobbleAmount : 40.0f;
    const float full = wobble * overlay->textScaleY;
    if (full != 0.0f) t = wave->waveParms.amplitude / full;
  }
  const float time = CFSystem::timeRunningSeconds;
  const int glyphs = count / 8;
  // A glyph has eight vertices. Colour i goes to vertex 4 of glyph i and vertex 5 of the glyph
  // before it, so neighbours meet in the same colour. The extra step closes the last glyph: 16
  // vertices give 4, then 12 and 5, then 13.
  for (int i = 0; i <= glyphs; ++i) {
    const float s1 = (sinf(WrapAngle(i * kPhaseCharacter[0] + time * kPhaseTime[0])) + 1.0f) * 0.5f;
    const float s2 = (sinf(WrapAngle(time * kPhaseTime[1] + i * kPhaseCharacter[1])) + 1.0f) * 0.5f;
    unsigned char rgba[4];
    for (int c = 0; c < 3; ++c) {
      const float ab = shade[0][c] + (shade[1][c] - shade[0][c]) * s1;
      const float cd = shade[2][c] + (shade[3][c] - shade[2][c]) * s2;
      rgba[c] = (unsigned char)(int)(ab + (cd - ab) * t);
    }
    rgba[3] = alpha;
    if (i < glyphs) memcpy(verts[8 * i + 4].rgba, rgba, 4);
    if (i > 0 && 8 * (i - 1) + 5 < count) memcpy(verts[8 * (i - 1) + 5].rgba, rgba, 4);
  }
}

void CPauseOverlayMenu::PostUpdate() {
  CFWorldNodeGroup::PostUpdate();
  if (!g_globalData.m_boControllerValidated) return;
  // At 5 per second the change from old to new item takes 0.2 seconds. This and the redraw come
  // before the lock test, so a locked list still settles.
  m_fSelectionT -= PAUSE_MENU_SELECTION_DELTA_T * CFSystem::deltaTSeconds;
  if (m_fSelectionT < 0.0f) m_fSelectionT = 0.0f;
  for (int i = 0; i < firstFreeItem; ++i)
    if (CFWorldNodeOverlay* item = dynamic_cast<CFWorldNodeOverlay*>(Member(i))) SetOverlaySelected(item, i == m_nSelection);
  if (m_boLocked) return;
  const CFController* c = m_pxController;
  const int before = m_nSelection;
  if ((PauseChannelPressed(c, EPAUSECHANNEL_VERTICAL1) || PauseChannelPressed(c, EPAUSECHANNEL_VERTICAL2)) &&
      firstFreeItem > 1) {
    // The two vertical channels have opposite signs: a positive first or a negative second one
    // means the previous item.
    FindNextItem(PauseChannelValue(c, EPAUSECHANNEL_VERTICAL1) > 0 || PauseChannelValue(c, EPAUSECHANNEL_VERTICAL2) < 0);
    if (g_globalData.m_pxGameOptions) bsSetGlobalSampleVolume(g_globalData.m_pxGameOptions->m_xCurrentOptions.m_nSFXVolume);
    if (g_globalData.m_pxPauseMenu) g_globalData.m_pxPauseMenu->PlayFrontEndSound(EFRONTENDSOUND_NAVIGATE);
  }
  if (m_nSelection != before) {
    // Set before UpdateCurrentSelection, which draws with it: the new item starts without a wave
    // and the old one fades from its present amplitude.
    m_fSelectionT = 1.0f;
    UpdateCurrentSelection(0);
    Callback(EMENUCALLBACKREASON_CHANGED);
    CGameMode_PauseMenu* pause = g_globalData.m_pxPauseMenu;
    CFWorldNodeTextureOverlay* bubble = BubbleOf(Member(m_nSelection));
    if (pause && pause->m_pxBubbles && m_boUseSelectionBubbles && bubble) {
      float corners[4][4];
      bubble->GetCorners(corners);
      float x = 0.0f, y = 0.0f;
      // The mean of the four corners is the bubble's centre, where the selection bubbles start.
      for (int k = 0; k < 4; ++k) x += corners[k][0] * 0.25f, y += corners[k][1] * 0.25f;
      pause->StartSelectionBubbles(x, y);
    }
  }
  // Tested after navigation, so a choice made in the same update as a move reports the new item.
  if (PauseChannelPressed(c, EPAUSECHANNEL_ACCEPT)) Callback(EMENUCALLBACKREASON_SELECT);
  if (PauseChannelPressed(c, EPAUSECHANNEL_BACK)) Callback(EMENUCALLBACKREASON_BACK);
}

// The scrolling credits overlay (see the header).
#include "CGameCreditsOverlay.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "CGameMode_Credits.h"
#include "Game/CGlobalData.h"
#include "Game/UtilNodes.h"
#include "qexp_GameCreditsOverlay.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/stringTable.h"
#include "bDisplay/font.h"
#include "bInput/input.h"
#include "feCore/CFController.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTextureResource.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/CFWorldSector.h"

// --- Tuning ---
static const float CREDITS_FIRST_ENTRY_DELAY = 1.0f;
// The width and height in use for an image whose entry has no TS command.
static const int CREDITS_DEFAULT_IMAGE_SIZE = 32;
static const unsigned char CREDITS_DEFAULT_COLOUR = 127;
// Room for a header line or image name after narrowing, including the ending zero, so longer names
// are cut at 63 characters.
static const int CREDITS_NAME_LENGTH = 64;
static const int CREDITS_ARGUMENT_LENGTH = 64;

/// The 16-bit text as 8-bit characters, bounded and always ended.
static void Narrow(char* to, int size, const unsigned short* from) {
  // A null text gives an empty string. Characters above 255 lose their high byte, so this suits
  // plain image names and counts but not translated text.
  int i = 0;
  for (; from && from[i] && i < size - 1; ++i) to[i] = (char)(from[i] & 0xFF);
  to[i] = 0;
}

CGameCreditsOverlay::CGameCreditsOverlay()
    : m_fCurrentTime(0.0f),
      m_apxTextureList{},
      m_nNumTextures(0),
      m_ucStartIndex(0),
      m_apxStrings{},
      m_apxTextures{},
      m_pxCurrentString(nullptr),
      m_nCurrentStringNumber(0),
      m_fNextTargetTime(0.0f),
      m_fNextOffsetX(0.0f),
      m_fNextOffsetY(0.0f),
      m_nNextTexture(-1),
      m_nNextTextureWidth(-1),
      m_nNextTextureHeight(-1),
      m_ucEndReached(0),
      m_acNextColour{CREDITS_DEFAULT_COLOUR, CREDITS_DEFAULT_COLOUR, CREDITS_DEFAULT_COLOUR, CREDITS_DEFAULT_COLOUR},
      m_ucDisplayNextString(1),
      m_eCurrentState(EGAMECREDITSTATE_IDLE),
      m_eCurrentStyle(EGAMECREDITSSTYLE_STATIC),
      m_eNextStyle(EGAMECREDITSSTYLE_STATIC),
      m_cNumActiveStrings(0),
      m_cCurrentGroupSize(0),
      m_cFreeHeadIndex(0),
      m_cFreeTailIndex(GAMECREDITS_NOOF_STRINGS - 1),
      m_cActiveHeadIndex(0),
      m_cActiveTailIndex(0),
      m_cFreeTextureHeadIndex(0),
      m_cFreeTextureTailIndex(GAMECREDITS_NOOF_TEXTURES - 1),
      m_cActiveTextureHeadIndex(0),
      m_cActiveTextureTailIndex(0),
      m_cNumActiveTextures(0),
      m_ucInited(0),
      m_pxStringTable(nullptr),
      m_pxController(nullptr) {}

// Gives null when the entity class is missing or of another kind. PostLoadFixup then leaves the
// templates, string table and controller unset.
const CECGameCreditsOverlay* CGameCreditsOverlay::Settings() const {
  return entityClass ? dynamic_cast<const CECGameCreditsOverlay*>(entityClass) : nullptr;
}

void CGameCreditsOverlay::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeOverlaySet::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECGameCreditsOverlay* s = Settings();
  if (!s) return;
  // Slot 0 of each ring is the template overlay itself; Init fills the other slots with copies of
  // it.
  m_apxStrings[0] = dynamic_cast<CFWorldNodeStringOverlay*>(s->creditsReplicateString.Node());
  m_apxTextures[0] = dynamic_cast<CFWorldNodeTextureOverlay*>(s->creditsReplicateTexture.Node());
  m_pxStringTable = dynamic_cast<CFStringTableResource*>(s->creditsStringTable.clientPtr);
  CFWorldNodeController* pad = dynamic_cast<CFWorldNodeController*>(s->controller.Node());
  m_pxController = pad ? pad->controller : nullptr;
}

// --- Set-up ---

void CGameCreditsOverlay::Init() {
  // Starts at 1 because slot 0 holds the template, so the last fixup pass must have run before
  // this. A copy that cannot be made leaves a null slot, which the code using the rings tests for.
  for (int i = 1; i < GAMECREDITS_NOOF_STRINGS; ++i)
    m_apxStrings[i] = m_apxStrings[0] ? dynamic_cast<CFWorldNodeStringOverlay*>(m_apxStrings[0]->ReplicateNode(
                                            this, sector, EFWORLDNODEATTACH_CHILD, "CopyOf%s", 0, 0))
                                      : nullptr;
  for (int i = 1; i < GAMECREDITS_NOOF_TEXTURES; ++i)
    m_apxTextures[i] = m_apxTextures[0] ? dynamic_cast<CFWorldNodeTextureOverlay*>(m_apxTextures[0]->ReplicateNode(
                                              this, sector, EFWORLDNODEATTACH_CHILD, "CopyOf%s", 0, 0))
                                        : nullptr;
  if (!m_apxStrings[0] || !m_apxTextures[0])
    bkPrintf("CGameCreditsOverlay::Init: *** WARNING a template overlay is missing: its ring shows nothing\n");
  m_ucInited = 1;
  m_ucEndReached = 0;
  m_nNextTextureWidth = m_nNextTextureHeight = -1;
  // Update does nothing beyond the base class's update in this state; Start is what sets the
  // credits running.
  m_eCurrentState = EGAMECREDITSTATE_WAITINGPACKAGELOAD;
  m_eCurrentStyle = m_eNextStyle = EGAMECREDITSSTYLE_STATIC;
}

// Moves an overlay to its resting position in zero time. Released lines and images return here,
// and a scrolling one sets off from here when it is used again.
static void Park(CFWorldNodeOverlay* o) {
  if (o) o->AlterToPosition(0.0f, GAMECREDITS_PARK_Y, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
}

void CGameCreditsOverlay::Start() {
  m_eCurrentState = EGAMECREDITSTATE_RUNNING;
  m_fCurrentTime = 0.0f;
  m_pxCurrentString = m_pxStringTable && m_pxStringTable->stringTablePtr && m_pxStringTable->stringTablePtr->noofStrings
                          ? (_TBStringTableString*)m_pxStringTable->stringTablePtr->strings
                          : nullptr;
  // Reads the image list and leaves m_pxCurrentString on the first real credits entry, or null
  // when the table ends before that.
  ProcessCreditsHeader();
  ShowNode(1);
  EnableNode(1);
  for (CFWorldNodeOverlay* o : m_apxStrings)
    if (o) o->ShowNode(1), o->EnableNode(1), Park(o);
  for (CFWorldNodeOverlay* o : m_apxTextures)
    if (o) o->ShowNode(1), o->EnableNode(1), Park(o);
  m_fNextTargetTime = CREDITS_FIRST_ENTRY_DELAY;
  // All slots are free again. New lines are taken at the free head and released ones go back at
  // the free tail, while the active head marks the oldest line in use. The active head and tail
  // are equal when the ring is empty and again when it is full, so the active count is what tells
  // the two apart.
  m_cFreeHeadIndex = 0, m_cFreeTailIndex = GAMECREDITS_NOOF_STRINGS - 1;
  m_cActiveHeadIndex = m_cActiveTailIndex = 0;
  m_cNumActiveStrings = 0;
  m_cFreeTextureHeadIndex = 0, m_cFreeTextureTailIndex = GAMECREDITS_NOOF_TEXTURES - 1;
  m_cActiveTextureHeadIndex = m_cActiveTextureTailIndex = 0;
  m_cNumActiveTextures = 0;
  m_nNextTexture = -1;
  m_nNextTextureWidth = m_nNextTextureHeight = -1;
  // Counts entries from the first one after the header, for the log messages.
  m_nCurrentStringNumber = 0;
  m_ucEndReached = 0;
}

void CGameCreditsOverlay::Stop(int) {
  // Going idle first makes Update return early from the next frame on. Both the back button and
  // the E command end here.
  m_eCurrentState = EGAMECREDITSTATE_IDLE;
  if (CGameMode_Credits* credits = g_globalData.m_pxGameCredits) credits->ReturnToFrontEnd();
}

// The entries lie one after another in the table. In a table of 5, the entry at index 3 leads to
// index 4, and index 4 leads to null.
_TBStringTableString* CGameCreditsOverlay::NextEntry(_TBStringTableString* entry) const {
  const _TBStringTable* table = m_pxStringTable ? m_pxStringTable->stringTablePtr : nullptr;
  if (!entry || !table) return nullptr;
  _TBStringTableString* first = (_TBStringTableString*)table->strings;
  return entry + 1 < first + table->noofStrings ? entry + 1 : nullptr;
}

// An entry's commands are the text in its first extra column. Null means there are none, and
// ProcessCommands then uses its defaults.
const char* CGameCreditsOverlay::CommandsOf(const _TBStringTableString* entry, const CFStringTableResource* table) {
  if (!entry || !table || !table->stringTablePtr || table->stringTablePtr->noofExtraColumns < 1) return nullptr;
  const TBPtr32<char>* columns = entry->extraColumns;
  return columns ? (const char*)columns[0] : nullptr;
}

// Entry 1 holds the image count in parentheses and the image names follow it. With "IMAGES(3)" in
// entry 1, entries 2 to 4 are read as names and the credits begin at entry 5.
void CGameCreditsOverlay::ProcessCreditsHeader() {
  if (!m_pxCurrentString) return;
  // Entry 0 is the header's title line.
  m_pxCurrentString = NextEntry(m_pxCurrentString);
  ++m_ucStartIndex;
  if (!m_pxCurrentString) return;
  char text[CREDITS_NAME_LENGTH];
  Narrow(text, sizeof text, m_pxCurrentString->string);
  int count = 0;
  const char* open = strchr(text, '(');
  if (!open || sscanf(open + 1, "%d", &count) != 1) {
    bkPrintf("CGameCreditsOverlay: *** WARNING the image count \"%s\" cannot be read: no images\n", text);
    count = 0;
  }
  // The count comes from the table, so it is bounded before it drives the loop that fills
  // m_apxTextureList.
  if (count < 0 || count > GAMECREDITS_NOOF_TEXTURES) {
    const int kept = count < 0 ? 0 : GAMECREDITS_NOOF_TEXTURES;
    bkPrintf("CGameCreditsOverlay: *** WARNING the header names %d images; %d kept\n", count, kept);
    count = kept;
  }
  m_pxCurrentString = NextEntry(m_pxCurrentString);
  ++m_ucStartIndex;
  m_nNumTextures = 0;
  const unsigned int packageCRC = sector ? bkStringLwrCRC(sector->packageName, 0) : 0;
  CFMode* owner = sector ? (CFMode*)sector->world : nullptr;
  for (int i = 0; i < count && m_pxCurrentString; ++i) {
    Narrow(text, sizeof text, m_pxCurrentString->string);
    CFTextureResource* texture = feResourceHandler ? new ("File", 0, 0x1001) CFTextureResource(packageCRC, text) : nullptr;
    // A texture that cannot be made still takes up a slot as null, so the numbers used by the T
    // command keep matching the order of the names.
    m_apxTextureList[m_nNumTextures++] =
        texture ? static_cast<CFTextureResource*>(feResourceHandler->RegisterClient(texture, owner, 0)) : nullptr;
    m_pxCurrentString = NextEntry(m_pxCurrentString);
    ++m_ucStartIndex;
  }
}

// --- The frame ---

void CGameCreditsOverlay::Update() {
  CFWorldNodeOverlaySet::Update();
  if (m_eCurrentState != EGAMECREDITSTATE_RUNNING) return;
  CFController* pad = m_pxController;
  const int back = EPSEFRONT_END_CONTROLLER_ACTIONS_BACK;
  // The input count and both pointers are checked before the edge is read, so a missing or smaller
  // controller just means no way out by button.
  if (pad && pad->channels && pad->fNoofInputs > back && pad->channels[back] && pad->channels[back]->edge) {
    Stop(1);
    return;
  }
  m_fCurrentTime += CFSystem::deltaTSeconds;
  // Finished lines and images are released before new entries are read, so their slots can be used
  // again in the same frame.
  ResetFinishedStrings();
  ResetFinishedTextures();
  if (m_fCurrentTime < m_fNextTargetTime) return;
  // A style change waits until the old style is done. A static group has just been released,
  // because its time is up, while scrolling lines must all have left first. The switch uses up
  // this frame, and the next entry is read in a later one.
  if (m_eNextStyle == m_eCurrentStyle)
    ProcessStrings();
  else if (m_eCurrentStyle == EGAMECREDITSSTYLE_STATIC || m_cNumActiveStrings == 0)
    m_eCurrentStyle = m_eNextStyle;
}

// Shows one group: entries are taken until one carries a delay, the table ends, the ring is full
// or the end command is met. Static lines are laid out together afterwards, since their positions
// depend on the size of the group.
void CGameCreditsOverlay::ProcessStrings() {
  if (!m_pxCurrentString || m_cNumActiveStrings >= GAMECREDITS_NOOF_STRINGS) return;
  m_cCurrentGroupSize = 0;
  int zeroDelay = 1;
  while (zeroDelay && m_pxCurrentString) {
    if (m_cNumActiveStrings >= GAMECREDITS_NOOF_STRINGS) {
      // The rest of the group waits for lines to be released.
      bkPrintf("CGameCreditsOverlay: the group fills the %d lines; entry %d goes on in a later frame\n",
               GAMECREDITS_NOOF_STRINGS, m_nCurrentStringNumber);
      m_fNextTargetTime = m_fCurrentTime;
      break;
    }
    // The commands must be read before the text is placed, as they set its colour and offset and
    // decide whether it is shown at all.
    zeroDelay = ProcessCommands(CommandsOf(m_pxCurrentString, m_pxStringTable));
    if (m_ucDisplayNextString) {
      if (CFWorldNodeStringOverlay* s = m_apxStrings[m_cFreeHeadIndex]) {
        s->SetString((unsigned short*)m_pxCurrentString->string);
        s->AlterToColour(m_acNextColour[0], m_acNextColour[1], m_acNextColour[2], m_acNextColour[3], 0.0f, FPROPERTY_STYLE_LINEAR);
        // Scrolling lines start from the same parked height and get the same target and time, so
        // they keep the spacing that their delays gave them. Static lines are placed at the end of
        // this method.
        if (m_eCurrentStyle == EGAMECREDITSSTYLE_SCROLLING)
          s->AlterToPosition(m_fNextOffsetX, GAMECREDITS_SCROLL_END_Y, GAMECREDITS_SCROLL_TIME, FPROPERTY_STYLE_LINEAR, 0);
      }
      // The counts and indices move on even when the slot is null, so the rings stay in step and
      // the timing is unchanged.
      ++m_cNumActiveStrings;
      m_cActiveTailIndex = (signed char)IncrementListIndex(m_cActiveTailIndex);
      m_cFreeHeadIndex = (signed char)IncrementListIndex(m_cFreeHeadIndex);
    }
    if (m_nNextTexture > -1) {
      CreateTexture(m_nNextTexture);
      m_nNextTexture = -1;
      m_nNextTextureWidth = m_nNextTextureHeight = -1;
    }
    // Moves on before the end test, so the entry carrying the E command is used up before Stop.
    m_pxCurrentString = NextEntry(m_pxCurrentString);
    ++m_nCurrentStringNumber;
    if (m_ucEndReached) {
      m_ucEndReached = 0;
      Stop(0);
      break;
    }
  }
  if (m_eCurrentStyle != EGAMECREDITSSTYLE_STATIC) return;
  // Entries that carry only commands were taken off the group size again, and the active count
  // bounds it so that no unused slot is placed.
  const int n = m_cCurrentGroupSize < m_cNumActiveStrings ? m_cCurrentGroupSize : m_cNumActiveStrings;
  CFWorldNodeStringOverlay* first = m_apxStrings[m_cActiveHeadIndex];
  // Without a font the line height is 0, and the lines of the group all land on the same height.
  const _TBFont* font = first && first->fontResource ? ((CFResource*)first->fontResource)->fontPtr : nullptr;
  const float h = font ? font->lineHeight * first->textScaleY : 0.0f;
  // Centres the group around the offset by whole lines. With 5 lines of height 20 the heights are
  // 40, 20, 0, -20 and -40; with 4 lines they are 40, 20, 0 and -20.
  float y = (float)(n / 2) * h;
  int index = m_cActiveHeadIndex;
  for (int i = 0; i < n; ++i, y -= h, index = IncrementListIndex(index))
    if (CFWorldNodeStringOverlay* s = m_apxStrings[index])
      s->AlterToPosition(m_fNextOffsetX, y + m_fNextOffsetY, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
}

/// The text between the parentheses that follow at, into args; the position after ')' or null when
/// the parentheses are missing or the arguments too long.
static const char* Arguments(const char* at, char* args, int size) {
  if (*at != '(') return nullptr;
  const char* close = strchr(at + 1, ')');
  // One byte is kept for the ending zero, so 63 characters fit a buffer of 64 and 64 do not.
  if (!close || close - at - 1 >= size) return nullptr;
  memcpy(args, at + 1, (size_t)(close - at - 1));
  args[close - at - 1] = 0;
  return close + 1;
}

// Reads commands such as "T(2) TS(64,32) O(10,20) G(3)": image 2 at 64 by 32, offset by 10 and 20,
// with no text and a wait of 3 seconds. The result is 1 when there is no delay, which lets
// ProcessStrings go on with the same group.
int CGameCreditsOverlay::ProcessCommands(const char* i_acData) {
  // Offset, colour, size and visibility start afresh for each entry. m_eNextStyle is not reset, so
  // a style holds until another command changes it.
  m_fNextOffsetX = m_fNextOffsetY = 0.0f;
  for (unsigned char& c : m_acNextColour) c = CREDITS_DEFAULT_COLOUR;
  m_nNextTextureWidth = m_nNextTextureHeight = CREDITS_DEFAULT_IMAGE_SIZE;
  m_ucDisplayNextString = 1;
  int delay = 0;
  if (m_eCurrentStyle == EGAMECREDITSSTYLE_STATIC) ++m_cCurrentGroupSize;
  // Takes back the line counted just above. The test of m_ucDisplayNextString makes this happen
  // once, even when an entry has both T and TS.
  const auto hideText = [this] {
    if (m_ucDisplayNextString && m_eCurrentStyle == EGAMECREDITSSTYLE_STATIC) --m_cCurrentGroupSize;
    m_ucDisplayNextString = 0;
  };
  const char* p = i_acData;
  while (p && *p) {
    if (isspace((unsigned char)*p)) {
      ++p;
      continue;
    }
    const char letter = (char)toupper((unsigned char)*p);
    const char second = p[1] ? (char)toupper((unsigned char)p[1]) : 0;
    int nameLength = 1;
    // The two-letter names have to be recognised first, or "TS(64,32)" would be taken as a T with
    // its parentheses missing.
    if ((letter == 'T' && second == 'S') || (letter == 'S' && (second == 'C' || second == 'T'))) nameLength = 2;
    char args[CREDITS_ARGUMENT_LENGTH];
    const char* next = Arguments(p + nameLength, args, sizeof args);
    int a[4] = {0, 0, 0, 0};
    float f[2] = {0.0f, 0.0f};
    int ok = next != nullptr;
    if (ok) {
      // Two-letter commands are mapped to lower-case labels: t for TS, c for SC and s for ST.
      // Single letters are already upper case, so the two sets cannot clash.
      switch (nameLength == 2 ? (letter == 'T' ? 't' : second == 'C' ? 'c' : 's') : letter) {
        // The delay is in whole seconds; "G(1.5)" reads as 1.
        case 'G': ok = sscanf(args, "%d", &a[0]) == 1; if (ok) delay = a[0]; break;
        case 'O': ok = sscanf(args, "%f,%f", &f[0], &f[1]) == 2; if (ok) m_fNextOffsetX = f[0], m_fNextOffsetY = f[1]; break;
        case 'C':
          ok = sscanf(args, "%d,%d,%d,%d", &a[0], &a[1], &a[2], &a[3]) == 4;
          if (ok)
            for (int k = 0; k < 4; ++k) m_acNextColour[k] = (unsigned char)(a[k] & 0xFF);
          break;
        // The number is not checked here; CreateTexture ignores one that is not in the list.
        case 'T': ok = sscanf(args, "%d", &a[0]) == 1; if (ok) m_nNextTexture = a[0], hideText(); break;
        case 't':
          ok = sscanf(args, "%d,%d", &a[0], &a[1]) == 2;
          if (ok) m_nNextTextureWidth = a[0], m_nNextTextureHeight = a[1], hideText();
          break;
        // The parentheses are needed even without arguments, as in "SC()", because Arguments
        // rejects a name that is not followed by '('.
        case 'c': m_eNextStyle = EGAMECREDITSSTYLE_SCROLLING, hideText(); break;
        case 's': m_eNextStyle = EGAMECREDITSSTYLE_STATIC, hideText(); break;
        case 'E': m_ucEndReached = 1, hideText(); break;
        default: ok = 0; break;
      }
    }
    // Commands before the malformed one keep their effect, including a delay already read.
    if (!ok) {
      bkPrintf("CGameCreditsOverlay: *** WARNING entry %d: the command at \"%.16s\" is malformed: the rest is ignored\n",
               m_nCurrentStringNumber, p);
      break;
    }
    p = next;
  }
  m_fNextTargetTime = m_fCurrentTime + (float)delay;
  return delay == 0;
}

// Puts image id of the header's list into the next free overlay. ProcessCommands must have run for
// this entry, since the offset and size come from it.
void CGameCreditsOverlay::CreateTexture(int id) {
  if (id < 0 || id >= m_nNumTextures || m_cNumActiveTextures >= GAMECREDITS_NOOF_TEXTURES) return;
  if (CFWorldNodeTextureOverlay* t = m_apxTextures[m_cFreeTextureHeadIndex]) {
    t->SetTexture(m_apxTextureList[id]);
    // The scale is the wanted size divided by the overlay's own: 64 wanted on a width of 128 gives
    // 0.5. A size of 0 keeps scale 1 instead of dividing by zero.
    const float sx = t->size[0] > 0.0f ? (float)m_nNextTextureWidth / t->size[0] : 1.0f;
    const float sy = t->size[1] > 0.0f ? (float)m_nNextTextureHeight / t->size[1] : 1.0f;
    if (m_eCurrentStyle == EGAMECREDITSSTYLE_STATIC) {
      t->AlterToPosition(m_fNextOffsetX, m_fNextOffsetY, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
      t->AlterToScale(sx, sy, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
    } else {
      t->AlterToPosition(m_fNextOffsetX, GAMECREDITS_SCROLL_END_Y, GAMECREDITS_SCROLL_TIME, FPROPERTY_STYLE_LINEAR, 0);
      if (m_nNextTextureHeight != -1) t->AlterToScale(sx, sy, 0.0f, FPROPERTY_STYLE_LINEAR, 0);
    }
  }
  m_cActiveTextureTailIndex = (signed char)IncrementTextureIndex(m_cActiveTextureTailIndex);
  m_cFreeTextureHeadIndex = (signed char)IncrementTextureIndex(m_cFreeTextureHeadIndex);
  ++m_cNumActiveTextures;
}

static float PositionY(const CFWorldNodeOverlay* o) { return o ? o->properties[EFOVERLAYPROPERTY_POS_Y].value : 0.0f; }

void CGameCreditsOverlay::ResetFinishedStrings() {
  if (m_eCurrentStyle == EGAMECREDITSSTYLE_SCROLLING) {
    // Lines scroll at one speed, so the oldest passes the top first.
    while (m_cNumActiveStrings > 0) {
      CFWorldNodeStringOverlay* s = m_apxStrings[m_cActiveHeadIndex];
      // An empty slot counts as finished; otherwise it would stay at the head and block the lines
      // behind it.
      if (s && PositionY(s) < GAMECREDITS_RECYCLE_Y) break;
      Park(s);
      --m_cNumActiveStrings;
      m_cActiveHeadIndex = (signed char)IncrementListIndex(m_cActiveHeadIndex);
      m_cFreeTailIndex = (signed char)IncrementListIndex(m_cFreeTailIndex);
    }
    return;
  }
  // This is the same time test that Update makes, so a static group stays up until the frame in
  // which the next entry may be read.
  if (m_fCurrentTime < m_fNextTargetTime) return;
  for (; m_cNumActiveStrings > 0; --m_cNumActiveStrings) {
    Park(m_apxStrings[m_cActiveHeadIndex]);
    m_cActiveHeadIndex = (signed char)IncrementListIndex(m_cActiveHeadIndex);
    m_cFreeTailIndex = (signed char)IncrementListIndex(m_cFreeTailIndex);
  }
}

void CGameCreditsOverlay::ResetFinishedTextures() {
  if (m_eCurrentStyle == EGAMECREDITSSTYLE_SCROLLING) {
    int index = m_cActiveTextureHeadIndex;
    for (int i = 0; i < m_cNumActiveTextures; ++i, index = IncrementTextureIndex(index))
      if (m_apxTextures[index]) SetVisibleNodeAndPollFlags(m_apxTextures[index], 1);
    // Images are released oldest first, as the lines are, and stop at the first one that has not
    // yet reached the recycling height.
    while (m_cNumActiveTextures > 0) {
      CFWorldNodeTextureOverlay* t = m_apxTextures[m_cActiveTextureHeadIndex];
      if (t && PositionY(t) < GAMECREDITS_RECYCLE_Y) break;
      Park(t);
      --m_cNumActiveTextures;
      m_cActiveTextureHeadIndex = (signed char)IncrementTextureIndex(m_cActiveTextureHeadIndex);
      m_cFreeTextureTailIndex = (signed char)IncrementTextureIndex(m_cFreeTextureTailIndex);
    }
    return;
  }
  // Static images share the target time with the lines, so both disappear together.
  if (m_fCurrentTime < m_fNextTargetTime) return;
  for (; m_cNumActiveTextures > 0; --m_cNumActiveTextures) {
    Park(m_apxTextures[m_cActiveTextureHeadIndex]);
    m_cActiveTextureHeadIndex = (signed char)IncrementTextureIndex(m_cActiveTextureHeadIndex);
    m_cFreeTextureTailIndex = (signed char)IncrementTextureIndex(m_cFreeTextureTailIndex);
  }
}

// The new node is idle, with empty slots, until fixup, Init and Start have run in that order.
CFWorldNode* NodeFactory_CGameCreditsOverlay() { return new ("File", 0, 0x1001) CGameCreditsOverlay(); }

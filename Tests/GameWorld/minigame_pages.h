// A mini-game overlay set as a world gives it: its eleven texts (the continue prompt optional), its
// own string table with a "PERCENT" format, and a points line whose entry is the points format. The
// helpers read back what the pages show.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiniGames/CMiniGameOverlaySet.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "stringTableWriter.h"

#define MINIGAME_PAGES_POINTS_KEY "MINIGAME_POINTS"

struct MiniGamePages {
  /// The set with its texts; the table's formats are given (an empty one is left out of the table).
  void Build(bool continuePrompt = true, const std::u16string& percent = u"%d%%",
             const std::u16string& points = u"%d Zs") {
    set = new ("File", 0, 0x1001) CMiniGameOverlaySet();
    qftools::StringTableDesc desc;
    auto add = [&desc](const char* id, const std::u16string& text) {
      if (text.empty()) return;
      qftools::StringEntryDesc e;
      e.id = id;
      e.text = text;
      desc.entries.push_back(e);
    };
    add("PERCENT", percent);
    add(MINIGAME_PAGES_POINTS_KEY, points);
    add("UNUSED", u"-");
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("minigames", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    EXPECT_NE(table->stringTablePtr, nullptr);
    table->AddRef();  // the set's reference
    set->m_pxStringTable = table;
    set->m_pxInstructions = Text();
    set->m_pxResultsTitle = Text();
    for (int i = 0; i < MINIGAME_OVERLAY_RESULT_ROWS; ++i) {
      set->m_pxResultsItems[i] = Text();
      set->m_pxResultsValues[i] = Text();
    }
    set->m_pxScoreText = Text();
    set->m_pxScoreText->SetString(table, bkStringCRC(MINIGAME_PAGES_POINTS_KEY, 0), 0);
    set->m_pxBottomAwaitsText = Text();
    if (continuePrompt) set->m_pxContinueText = Text();
  }
  void Destroy() {
    delete set;
    set = nullptr;
    for (CFWorldNodeStringOverlay* t : texts) delete t;
    texts.clear();
    if (table) {
      bDeleteStringTable(table->stringTablePtr);
      table->stringTablePtr = nullptr;
      table->Release();
      table = nullptr;
    }
  }
  CFWorldNodeStringOverlay* Text() {
    CFWorldNodeStringOverlay* t = new ("File", 0, 0x1001) CFWorldNodeStringOverlay();
    t->ShowNode(0);
    texts.push_back(t);
    return t;
  }

  static std::string Narrow(const unsigned short* s) {
    std::string out;
    for (; s && *s; ++s) out += (char)*s;
    return out;
  }
  static bool Visible(const CFWorldNodeStringOverlay* t) { return t && t->nodeFlags.visible; }
  /// A filled row shows the label's key and the value text ("" for a row without a shown value).
  bool ShowsRow(const char* key, const std::string& value) const {
    for (unsigned int i = 0; i < set->m_un32NumResultsItems && i < MINIGAME_OVERLAY_RESULT_ROWS; ++i) {
      const CFWorldNodeStringOverlay* label = set->m_pxResultsItems[i];
      const CFWorldNodeStringOverlay* v = set->m_pxResultsValues[i];
      if (!Visible(label) || label->stringID != bkStringCRC(key, 0)) continue;
      if (value.empty() ? !Visible(v) : Visible(v) && Narrow(v->strPtr) == value) return true;
    }
    return false;
  }
  /// The points line shows the points through its format; for 0 it is hidden.
  bool ShowsZPoints(int points) const {
    if (!points) return !Visible(set->m_pxScoreText);
    return Visible(set->m_pxScoreText) && Narrow(set->m_pxScoreText->strPtr) == std::to_string(points) + " Zs";
  }
  bool ShowsCarryOn(const char* key) const {
    return Visible(set->m_pxBottomAwaitsText) && set->m_pxBottomAwaitsText->stringID == bkStringCRC(key, 0);
  }

  CMiniGameOverlaySet* set = nullptr;
  CFStringTableResource* table = nullptr;
  std::vector<CFWorldNodeStringOverlay*> texts;
};

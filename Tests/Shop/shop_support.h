// The shop and credits tests' world: the overlay tests' world with the engine's node classes (for the
// overlay copies), a pad whose channels the test sets, and a credits table built by the string-table
// writer from (text, command) rows after its image header.
#pragma once
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "bInput/input.h"
#include "bKernel/stringTable.h"
#include "feCore/CFController.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFStringTableResource.h"
#include "frRuntime/CFWorldNodeController.h"
#include "stringTableWriter.h"

namespace shoptest {

struct Row {
  std::u16string text;
  std::string commands;  // "-": the entry has no command column
};

class ShopTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    SetRate(50);
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    controller = new ("File", 0, 0x1001) CFController();
    for (int i = 0; i < kChannels; ++i) channelPtrs[i] = &channels[i];
    controller->channels = channelPtrs;
    controller->fNoofInputs = kChannels;
  }
  void TearDown() override {
    if (table) {
      bDeleteStringTable(table->stringTablePtr);
      table->stringTablePtr = nullptr;
      table->Release();
      table = nullptr;
    }
    controller->channels = nullptr;
    controller->fNoofInputs = 0;
    delete controller;
    noofRegisteredClasses = 0;
    OverlayTest::TearDown();
  }
  static void SetRate(int hz) {
    CFSystem::deltaTSeconds = 1.0f / (float)hz;
    CFSystem::deltaT60ths = 60.0f / (float)hz;
  }
  /// A pad node of the world whose controller is the test's.
  CFWorldNodeController* NewPad(const char* name) {
    CFWorldNodeController* pad = Add(new ("File", 0, 0x1001) CFWorldNodeController(), name);
    pad->controller = controller;
    return pad;
  }
  void Press(int channel, int value = 32760) {
    ClearInput();
    channels[channel].edge = 2;
    channels[channel].value = value;
  }
  void ClearInput() {
    for (_TBIInputChannel& c : channels) c.edge = 0, c.value = 0;
  }
  /// A credits table: the header naming the images, then the rows.
  CFStringTableResource* CreditsTable(const std::vector<std::string>& images, const std::vector<Row>& rows,
                                      const std::string& countText = "") {
    qftools::StringTableDesc desc;
    desc.noofExtraColumns = 1;
    auto add = [&desc](const std::u16string& text, const std::string& commands) {
      qftools::StringEntryDesc e;
      e.id = "E" + std::to_string(desc.entries.size());
      e.text = text;
      if (commands != "-") e.extra = {commands};
      desc.entries.push_back(e);
    };
    add(u"TEXTURE_HEADER", "-");
    std::string count = countText.empty() ? "(" + std::to_string(images.size()) + ")" : countText;
    add(std::u16string(count.begin(), count.end()), "-");
    for (const std::string& name : images) add(std::u16string(name.begin(), name.end()), "-");
    for (const Row& r : rows) add(r.text, r.commands);
    std::vector<uint8_t> image = qftools::BuildStringTable(desc);
    unsigned char* block = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Test", 0, 0x2001);
    memcpy(block, image.data(), image.size());
    table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringCRC("credits", 0));
    table->stringTablePtr = bFixupStringTable(block, (int)image.size());
    EXPECT_NE(table->stringTablePtr, nullptr);
    return table;
  }

  static const int kChannels = 8;
  CFController* controller = nullptr;
  _TBIInputChannel channels[kChannels] = {};
  _TBIInputChannel* channelPtrs[kChannels] = {};
  CFStringTableResource* table = nullptr;
};

}  // namespace shoptest

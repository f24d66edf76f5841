// The presentation classes as a whole: each class's identity, parent chain and record length in one
// table, checked together with the gameplay classes' table for ids and names; then the defaults,
// token orders, blends and registrations that single overlay, screen-effect and band classes depart by.
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>

#include "class_rows.h"
#include "ec_support.h"
#include "EntityClasses/FallingLeavesEffectClass.h"
#include "qexp_BandInstrumentOverlaySetDrums.h"
#include "qexp_BandInstrumentOverlaySetHarp.h"
#include "qexp_CircularStringOverlay.h"
#include "qexp_ControllerHelpOverlayRef.h"
#include "qexp_FullFrontEndOverlay.h"
#include "qexp_GameCreditsOverlay.h"
#include "qexp_GroupFrontEndMenu.h"
#include "qexp_MiniGameOverlaySet.h"
#include "qexp_OldFilmEffect.h"
#include "qexp_PieChartOverlay.h"
#include "qexp_PropLockedFrontendMenuBubble.h"
#include "qexp_PulsingOverlay.h"
#include "qexp_PulsingStringOverlay.h"
#include "qexp_RefPointDPDReticule.h"
#include "qexp_RefPointFlyingReticule.h"
#include "qexp_RevolutionBumpEffect.h"
#include "qexp_RevolutionControlHelpOverlaySet.h"
#include "qexp_RevolutionRefractionEffect.h"
#include "qexp_SwipeEffect.h"
#include "qexp_TextEffect.h"
#include "qexp_VariableCounterOverlay.h"
#include "qexp_VariableInfoOverlay.h"
#include "qexp_VariableStringHUDOverlay.h"
#include "qexp_VariableSwitchOverlay.h"
#include "qexp_VariableZPickupHUDOverlay.h"
#include "qexp_WorldNodeTextHolderRefPoint.h"
#include "qexp_ZipatoneEffectLevel2.h"
#include "qexp_ZipatoneEffectLevel1.h"

using namespace ectest;

namespace {

using ectest::ClassRow;

// The rows come from included files, so the same lists drive both the per-class checks and the
// check over all ids. A new class needs its row in one of these three tables, or the test for
// unlisted ids fails.
const ClassRow kPresentation[] = {
#include "presentationClassRows.inc"
};
const ClassRow kKinds[] = {
#include "kindClassRows.inc"
};
const ClassRow kGameplay[] = {
#include "gameplayClassRows.inc"
};

/// A script of the given tokens followed by the word "next".
qftools::WorldScript Tokens(const std::function<void(qftools::WorldScript&)>& put) {
  // These are bare field tokens without a record header, meant for calling Parse on an instance
  // directly.
  qftools::WorldScript s;
  put(s);
  return s.Word("next");
}

// Sums the client counts over all of the handler's entries. Callers compare the sum before and
// after a call, so clients that already exist do not matter.
int ClientsRegistered() {
  int n = 0;
  for (int count : feResourceHandler->resourceClients) n += count;
  return n;
}

/// What the log gains while the function runs.
std::string LogOf(const std::function<void()>& run) {
  // GoogleTest allows only one capture per stream at a time, so the function passed in must not
  // start one itself. The result puts all of stdout before all of stderr, whatever order the lines
  // were written in.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run();
  return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
}

}  // namespace

TEST_F(EntityClassTest, EveryPresentationClassHasItsIdentityChainAndRecordLength) {
  for (const ClassRow& r : kPresentation) {
    SCOPED_TRACE(r.display);
    CFEntityClass* c = fGlobalEntityClasses[r.id];
    // ASSERT ends the whole test here, as a null instance would be dereferenced in the next line.
    // The EXPECT checks let the remaining rows still run.
    ASSERT_NE(c, nullptr) << "no factory at the id";
    EXPECT_STREQ(c->classIdent, r.display);
    // The class crc is taken over the lowercased name, while the runtime crc below hashes its name
    // with bkStringCRC. The two functions are not interchangeable.
    EXPECT_EQ(c->classCrc, bkStringLwrCRC(r.display, 0));
    EXPECT_EQ(c->classEnum, r.id);
    EXPECT_EQ(c->classContentsCrc, r.contents);
    // A row names its runtime class where it can, and the crc is computed from that name. A row
    // with a null name gives the crc itself.
    EXPECT_EQ(c->runtimeCRC, r.runtimeClass ? bkStringCRC(r.runtimeClass, 0) : r.runtimeCrc);
    std::vector<int> chain;
    // Every possible id is asked, not only the expected parents, so an ancestor too many fails as
    // well as a missing one. The loop yields ascending ids, hence the sort of the expected list
    // before the vectors are compared.
    for (int id = 0; id < EFENTITYCLASSID_NOOF; ++id)
      if (c->HasParentClass((EFEntityClassId)id)) chain.push_back(id);
    std::vector<int> expected = r.ancestors;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chain, expected);
    // The writer keeps its own schema, looked up here by display name. Its token count must agree
    // with the table's before a record written from it proves anything about the class.
    const qftools::WsEntityClassRow* row = qftools::WsFindEntityClassRow(r.display);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->tokens, r.tokens);
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      CFEntityClass* read = ReadWholeRecord(*row, binary, r.checked);
      ASSERT_NE(read, nullptr);
      // The class is chosen from the record alone, so its id shows that the record's name led to
      // the right factory.
      EXPECT_EQ(read->classEnum, r.id);
      read->Release();
    }
  }
}

TEST_F(EntityClassTest, NoTwoClassesShareAnIdOrANameAndTheLeavesStandAtTheirSecondId) {
  // Every class the three tables list, which are every id below the leaves' second one (the writer's
  // rows name exactly the listed ones).
  std::set<int> ids;
  // The set holds crcs of lowercased names, so names that differ only in case, or whose crcs
  // collide, count as duplicates too.
  std::set<unsigned int> names;
  std::vector<const ClassRow*> rows;
  for (const ClassRow& r : kPresentation) rows.push_back(&r);
  for (const ClassRow& r : kGameplay) rows.push_back(&r);
  for (const ClassRow& r : kKinds) rows.push_back(&r);
  for (const ClassRow* row : rows) {
    const ClassRow& r = *row;
      // insert reports false in second when the value was already there, so the message names the
      // later of the two rows that clash.
      EXPECT_TRUE(ids.insert(r.id).second) << r.display << ": the id is another class's";
      EXPECT_TRUE(names.insert(bkStringLwrCRC(r.display, 0)).second) << r.display << ": the name is another's";
      EXPECT_NE(fGlobalEntityClassFactories[r.id], nullptr) << r.display;
    }
  // Together with the check of each schema row below, equal sizes mean that the tables and the
  // schema list exactly the same ids.
  EXPECT_EQ(ids.size(), qftools::WsEntityClassSchema().size());
  EXPECT_EQ(ids.count(EFENTITYCLASSID_NULL), 0u);
  // The largest id is read from the end of the ordered set. With 0 absent, the maximum below the
  // leaves' id and no gap between, the ids are exactly 1 up to that one.
  EXPECT_LT(*ids.rbegin(), (int)EFENTITYCLASSID_AUTUMN_LEAVES);
  for (int id = 1; id < EFENTITYCLASSID_AUTUMN_LEAVES; ++id) EXPECT_EQ(ids.count(id), 1u) << "no class listed at " << id;
  for (const qftools::WsEntityClassRow& row : qftools::WsEntityClassSchema()) EXPECT_EQ(ids.count(row.classId), 1u) << row.display;
  // The falling leaves' second id makes the falling-leaves class; its key finds that id.
  ASSERT_NE(fGlobalEntityClasses[EFENTITYCLASSID_AUTUMN_LEAVES], nullptr);
  // This entry's classEnum differs from its index in the table. Code that walks the table must not
  // assume the two are equal at the second id.
  EXPECT_EQ(fGlobalEntityClasses[EFENTITYCLASSID_AUTUMN_LEAVES]->classEnum, EFENTITYCLASSID_FALLING_LEAVES_EFFECT);
  EXPECT_EQ(bkStringLwrCRC("Autumn Leaves", 0), 0xFFCEC12Eu);
  bool found = false;
  // The list is searched for the key's crc, and found stays false when no entry has it. If several
  // did, the last one would decide.
  for (const TFEntityClassCRC& e : fGlobalEntityClassCRCs)
    if (e.crc == 0xFFCEC12Eu) found = e.classId == EFENTITYCLASSID_AUTUMN_LEAVES;
  EXPECT_TRUE(found);
}

TEST_F(EntityClassTest, TheEngineOverlaysDefaultsBlendsAndTexts) {
  auto* pie = Fresh<CECPieChartOverlay>("PieChartOverlay");
  auto* circle = Fresh<CECCircularStringOverlay>("CircularStringOverlay");
  EXPECT_EQ(pie->minAngle, 0.0f);
  EXPECT_EQ(pie->maxAngle, 360.0f);
  EXPECT_EQ(circle->rotateSpeed, 0.5f);
  EXPECT_EQ(circle->angle, 180.0f);
  // Both classes have the same contents crc although they are different classes, so that crc alone
  // cannot identify a class.
  EXPECT_EQ(pie->classContentsCrc, circle->classContentsCrc);
  pie->Release();
  circle->Release();

  auto* a = Fresh<CECWorldNodeTextHolderRefPoint>("WorldNodeTextHolderRefPoint");
  auto* b = Fresh<CECWorldNodeTextHolderRefPoint>("WorldNodeTextHolderRefPoint");
  auto* out = Fresh<CECWorldNodeTextHolderRefPoint>("WorldNodeTextHolderRefPoint");
  strcpy(a->text, "first");
  strcpy(b->text, "second");
  // The target and the first source hold the same text, so the later check shows that the second
  // source's text was not taken over at one half.
  strcpy(out->text, "first");
  a->textColour = {0, 0, 0, 0};
  b->textColour = {127, 127, 127, 127};
  out->BlendValues(a, b, 0.5f);
  // Half of 127 is 63.5, and each colour channel drops the fraction to give 63.
  EXPECT_EQ(std::vector<int>({out->textColour.r, out->textColour.g, out->textColour.b, out->textColour.a}),
            std::vector<int>({63, 63, 63, 63}));
  EXPECT_STREQ(out->text, "first");
  for (auto* c : {a, b, out}) c->Release();

  // The limit is tested from both sides: 127 characters fit and log nothing, while 200 are cut to
  // 127 with a message. The field keeps one more place for the terminating zero.
  const struct {
    const char* name;
    std::string text;
    std::string kept;
    bool logged;
  } texts[] = {
      {"an empty quoted token", "", "", false},
      {"a short text", "Press A", "Press A", false},
      {"127 characters", std::string(127, 'x'), std::string(127, 'x'), false},
      {"200 characters", std::string(200, 'y'), std::string(127, 'y'), true},
  };
  for (const auto& t : texts)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (binary ? " binary" : " text"));
      // The colour follows the text in the record, so reading 1, 2, 3, 4 after a text of 200
      // characters shows that the cut consumed the whole token.
      Reader reader(Tokens([&](qftools::WorldScript& s) { s.Str(t.text).Int(1).Int(2).Int(3).Int(4); }), binary);
      auto* c = Fresh<CECWorldNodeTextHolderRefPoint>("WorldNodeTextHolderRefPoint");
      // The old text makes the empty token meaningful: it has to overwrite what is there, not
      // leave the field alone.
      strcpy(c->text, "old");
      const std::string log = LogOf([&] { c->Parse(&reader.parser); });
      EXPECT_EQ(std::string(c->text), t.kept);
      EXPECT_EQ(std::vector<int>({c->textColour.r, c->textColour.g, c->textColour.b, c->textColour.a}),
                std::vector<int>({1, 2, 3, 4}));
      EXPECT_EQ(reader.Next(), "next");
      // Comparing the two truth values fails both when an expected message is missing and when a
      // text that fits logs one.
      EXPECT_EQ(log.find("cut to 127") != std::string::npos, t.logged) << log;
      c->Release();
    }
}

TEST_F(EntityClassTest, FactoryDefaultsOfTheScreenEffectAndShaderClasses) {
  auto* z0 = Fresh<CECZipatoneEffect>("Zipatone Effect");
  auto* z1 = Fresh<CECZipatoneEffectLevel1>("Zipatone Effect Level 1");
  auto* z2 = Fresh<CECZipatoneEffectLevel2>("Zipatone Effect Level 2");
  // The derived classes are held through the base type, as they differ from it only in default
  // values. Level 1 shares the base's level but has its own dot texture; level 2 changes both.
  const struct {
    CECZipatoneEffect* c;
    unsigned int dot;
    EPSEZipatoneLevel level;
  } zipatones[] = {
      {z0, 0x4E9136FEu, EPSEZIPATONE_LEVEL_1ST_LEVEL},
      {z1, 0x6EEA9A0Eu, EPSEZIPATONE_LEVEL_1ST_LEVEL},
      {z2, 0x948E434Eu, EPSEZIPATONE_LEVEL_2ND_LEVEL},
  };
  for (const auto& z : zipatones) {
    SCOPED_TRACE(z.c->classIdent);
    EXPECT_EQ(z.c->dotTexture.resourceCrc, z.dot);
    EXPECT_EQ(z.c->dotTexture.deployLocation, EFDEPLOYLOCATION_DONT);
    EXPECT_EQ(z.c->level, z.level);
    // The texture reference takes two tokens, crc and location, and the level takes one. A derived
    // class that added a field would raise this count.
    EXPECT_EQ(Row(z.c->classIdent).tokens, 3) << "the zipatone's two fields and no more";
    z.c->Release();
  }
  auto* graphical = Fresh<CECRevolutionGraphicalEffect>("Revolution Graphical Effect");
  auto* bump = Fresh<CECRevolutionBumpEffect>("Revolution Bump Effect");
  auto* refraction = Fresh<CECRevolutionRefractionEffect>("Revolution Refraction Effect");
  EXPECT_EQ(graphical->requiresTextureCallbacks, 0);
  // Of these three effects just the bump effect asks for texture callbacks; neither the general
  // effect nor the refraction one has the flag set.
  EXPECT_EQ(bump->requiresTextureCallbacks, 1);
  EXPECT_EQ(refraction->requiresTextureCallbacks, 0);
  // The float array is copied into a vector because comparing arrays directly would compare
  // addresses.
  EXPECT_EQ(std::vector<float>(bump->lightDirection, bump->lightDirection + 4), (std::vector<float>{0, 1, 0, 1}));
  EXPECT_EQ(bump->lightColour.r, 150);
  EXPECT_EQ(bump->lightDiffuseMaterialColour.a, 255);
  EXPECT_EQ(bump->defaultBumpMap.resourceCrc, 0xFC98592Au);
  // The explicit vector type supplies the common base pointer that a bare braced list of three
  // class types could not deduce.
  for (CFEntityClass* c : std::vector<CFEntityClass*>{graphical, bump, refraction}) c->Release();
}

TEST_F(EntityClassTest, BlendingTwoSwipesMovesOnlyTheOffsetsTileColourTrailDelayAndFade) {
  auto* a = Fresh<CECSwipeEffect>("Swipe Effect");
  auto* b = Fresh<CECSwipeEffect>("Swipe Effect");
  auto* out = Fresh<CECSwipeEffect>("Swipe Effect");
  // Only the three spatial components are set. The fourth is left at its default, as it is in the
  // target.
  for (float* v : {a->outerNodeOffset, a->innerNodeOffset}) v[0] = v[1] = v[2] = 0.0f;
  for (float* v : {b->outerNodeOffset, b->innerNodeOffset}) v[0] = v[1] = v[2] = 10.0f;
  a->vTile = 1.0f, b->vTile = 3.0f;
  a->vertexColour = {0, 0, 0, 0}, b->vertexColour = {100, 100, 100, 100};
  a->trailLength = 10, b->trailLength = 20;
  a->addPointDelay = 0.0f, b->addPointDelay = 2.0f;
  a->fadeOffTime = 0.0f, b->fadeOffTime = 4.0f;
  // The sources are made to differ in each field that must stay put, so taking a value from either
  // one would be visible wherever the target holds a third value.
  for (CECSwipeEffect* c : {a, b}) {
    c->prop.nodeCrc = c == a ? 1u : 2u;
    c->texture.resourceCrc = c == a ? 3u : 4u;
    c->alphaBlendMode = c == a ? EPSEALPHABLENDMODE_BLEND : EPSEALPHABLENDMODE_MULTIPLY;
    c->useLocalSpace = c->innerAlphaZero = c == a ? 0 : 1;
  }
  // The value 9 occurs in neither source, so finding it afterwards proves that these references
  // were not written at all.
  out->prop.nodeCrc = 9u;
  out->texture.resourceCrc = 9u;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->outerNodeOffset[1], 5.0f);
  EXPECT_EQ(out->innerNodeOffset[2], 5.0f);
  EXPECT_EQ(out->vTile, 2.0f);
  EXPECT_EQ(out->vertexColour.g, 50);
  // The length is a whole number that blends: 10 and 20 give 15. The colour channels behave
  // likewise, 0 and 100 giving 50.
  EXPECT_EQ(out->trailLength, 15);
  EXPECT_EQ(out->addPointDelay, 1.0f);
  EXPECT_EQ(out->fadeOffTime, 2.0f);
  EXPECT_EQ(out->prop.nodeCrc, 9u) << "the target's own";
  EXPECT_EQ(out->texture.resourceCrc, 9u);
  // The target was never given a blend mode, so this is its factory default. It is neither the
  // first source's BLEND nor the second's MULTIPLY.
  EXPECT_EQ(out->alphaBlendMode, EPSEALPHABLENDMODE_ADDITIVE);
  EXPECT_EQ(out->useLocalSpace, 0);
  EXPECT_EQ(out->interpolateExtraPoints, 1);
  for (auto* c : {a, b, out}) c->Release();
}

TEST_F(Registration, FactoryMadeClassesRegisterTheirDefaultTexturesAndZeroCrcsNothing) {
  // An empty list is a real expectation here: registering such a class must leave the number of
  // clients unchanged.
  const struct {
    const char* display;
    std::vector<unsigned int> textures;  // basic texture clients, looked up first among shared ones
  } rows[] = {
      {"Old Film Effect", {0x2B69D284u, 0x679AF501u, 0x8489B5CBu, 0x2E0D0BCCu, 0x2ACC167Bu, 0x59DA3914u}},
      {"Revolution Control Help Overlay Set", {0xF1CA615Fu, 0x9E155A49u}},
      {"Ref Point DPD Reticule", {0xEC3C3087u, 0xB604E791u}},
      {"Ref Point Flying Reticule", {0x4A43EC75u}},
      {"Controller Help Overlay Ref", {}},
      {"Band Instrument OverlaySet Trombone", {}},
      {"Swipe Effect", {}},
      // The outside mesh has a CRC but is its node's to register; the locked bubble's three textures do.
      {"Prop FrontEnd Menu Bubble", {}},
      {"Prop Locked Frontend Menu Bubble", {0xD0DC641Du, 0xB2D6245Fu, 0x23EFEC5Bu}},
      {"Pause Menu Group", {0x370F248Cu, 0xF93A79E2u}},
      // Sound fields are hex words, strings asset attributes: neither registers.
      {"Variable Overlay Set", {}},
      {"Variable Switch Overlay", {}},
      {"Text Effect", {}},
      {"Screen Blur Effect", {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.display);
    CFEntityClass* c = Fresh<CFEntityClass>(r.display);
    ASSERT_NE(c, nullptr);
    // The difference is measured per class, so a client that a row failed to remove would not be
    // counted against the next row.
    const int before = ClientsRegistered();
    c->RegisterResourceClients(nullptr, 0, 0);
    EXPECT_EQ(ClientsRegistered() - before, (int)r.textures.size());
    // The count alone would accept clients for the wrong textures, so each crc is looked up too.
    // After unregistering, the same lookup must find nothing.
    for (unsigned int crc : r.textures) EXPECT_NE(Texture(crc, 1), nullptr) << std::hex << crc;
    c->UnregisterResourceClients();
    for (unsigned int crc : r.textures) EXPECT_EQ(Texture(crc, 1), nullptr) << std::hex << crc;
    c->Release();
  }
  // The controller help's page textures register, whatever its page flags say, only when they have a CRC.
  for (int used : {0, 1}) {
    auto* help = Fresh<CECControllerHelpOverlayRef>("Controller Help Overlay Ref");
    help->page1 = help->page2 = help->page3 = (char)used;
    const int before = ClientsRegistered();
    help->RegisterResourceClients(nullptr, 0, 0);
    // All page textures have a zero crc by default, so neither value of the page flags leads to a
    // registration.
    EXPECT_EQ(ClientsRegistered(), before) << used;
    // Registration reads the crc at the moment it is called, so a crc set later needs a new round.
    // The earlier call is undone first to keep the calls paired.
    help->page2Data.texture.resourceCrc = 0x123u;
    help->UnregisterResourceClients();
    help->RegisterResourceClients(nullptr, 0, 0);
    // The second page's texture gets its client in both rounds of the loop, with the page flag at
    // 0 and at 1.
    EXPECT_NE(help->page2Data.texture.clientPtr, nullptr);
    help->Release();
  }
}

TEST_F(Registration, TheSwitchsTexturesAreFullTexturesAndTheTextEffectsFiveTexturesBasicOnes) {
  auto* sw = Fresh<CECVariableSwitchOverlay>("Variable Switch Overlay");
  // Different non-zero crcs are needed, because a zero crc registers nothing and equal ones could
  // not show that both textures are handled.
  sw->onTexture.resourceCrc = 0x51u;
  sw->offTexture.resourceCrc = 0x52u;
  sw->RegisterResourceClients(nullptr, 0, 0);
  for (TFAssetRef* t : {&sw->onTexture, &sw->offTexture}) {
    ASSERT_NE(t->clientPtr, nullptr);
    EXPECT_EQ(t->clientPtr->clientType, EFRESCLIENT_TEXTURE);
    // The helper finds basic texture clients only. A null result beside a valid client pointer
    // shows that the switch uses the other kind.
    EXPECT_EQ(Texture(t->resourceCrc, 1), nullptr) << "a texture resource client, not a basic resource";
  }
  sw->UnregisterResourceClients();
  // Unregistering also clears the pointer, so the reference does not keep an address of a client
  // it no longer owns.
  EXPECT_EQ(sw->onTexture.clientPtr, nullptr);
  sw->Release();

  auto* text = Fresh<CECTextEffect>("Text Effect");
  TFAssetRef* textures[] = {&text->flashBackgroundTexture, &text->flashForegroundTexture, &text->spriteTexture,
                            &text->sparkleTexture, &text->blobTexture};
  // The crcs run from 0x60 to 0x64, one for each texture, so that a field missed by the
  // registration fails under its own index.
  for (int i = 0; i < 5; ++i) textures[i]->resourceCrc = 0x60u + i;
  // The string gets a non-zero crc on purpose. Otherwise the count of 5 could not show that
  // strings are left out, as a zero crc registers nothing anyway.
  text->string.assetCRC = 0x70u;
  const int before = ClientsRegistered();
  text->RegisterResourceClients(nullptr, 0, 0);
  EXPECT_EQ(ClientsRegistered() - before, 5) << "the string registers nothing";
  for (int i = 0; i < 5; ++i) EXPECT_NE(Texture(0x60u + i, 1), nullptr) << i;
  text->Release();
}

TEST_F(Registration, TheCreditsKeepAStringTableOfTheirOwn) {
  auto* one = Fresh<CECGameCreditsOverlay>("Game Credits Overlay");
  auto* two = Fresh<CECGameCreditsOverlay>("Game Credits Overlay");
  // The default is stored as a number, and the next line ties it to the table's name by hashing
  // that name.
  EXPECT_EQ(one->creditsStringTable.resourceCrc, 0x5FA92A0Du);
  EXPECT_EQ(bkStringLwrCRC("gamecreditsstringtable", 0), 0x5FA92A0Du);
  one->RegisterResourceClients(nullptr, 0, 0);
  two->RegisterResourceClients(nullptr, 0, 0);
  ASSERT_NE(one->creditsStringTable.clientPtr, nullptr);
  EXPECT_EQ(one->creditsStringTable.clientPtr->clientType, EFRESCLIENT_STRINGTABLE);
  // Both overlays ask for the same crc, so distinct pointers mean that each made its own client
  // and did not look for an existing one.
  EXPECT_NE(one->creditsStringTable.clientPtr, two->creditsStringTable.clientPtr) << "never shared";
  one->Release();
  two->Release();
}

TEST_F(EntityClassTest, TheControllerHelpReadsItsFlagsThenEachPageAfterItsFlagThenTheBackIcon) {
  const qftools::WsEntityClassRow& row = Row("Controller Help Overlay Ref");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // After two flags each page takes 27 tokens: its flag, the texture's two, then four groups of
    // six. The icon position comes last, so the record has 84 tokens and a slip in any page moves
    // everything behind it.
    Reader reader(Tokens([](qftools::WorldScript& s) {
                    s.Int(1).Int(1);
                    for (int page = 1; page <= 3; ++page) {
                      // Only the second page's flag is 1, so a flag read for the wrong page shows
                      // up in the three checks below.
                      s.Int(page == 2);
                      s.Hex(0x100u * page).Int(0);
                      // The numbers encode their place: the string crc is 0x10 times the page plus
                      // the group, so page 2, group 4 gives 0x24. The position holds page, group
                      // and 9, so page 3, group 2 gives 3, 2, 9.
                      for (int k = 1; k <= 4; ++k) s.Int(1).Hex(0x10u * page + k).Hex(0).Float(page).Float(k).Float(9.0f);
                    }
                    s.Int(3);
                  }),
                  binary);
    auto* c = Fresh<CECControllerHelpOverlayRef>(row.display);
    c->Parse(&reader.parser);
    EXPECT_EQ(reader.Next(), "next");
    EXPECT_EQ(c->enabled, 1);
    EXPECT_EQ(c->autoEnableAtStartup, 1);
    EXPECT_EQ(c->page1, 0);
    EXPECT_EQ(c->page2, 1);
    EXPECT_EQ(c->page3, 0);
    EXPECT_EQ(c->page3Data.texture.resourceCrc, 0x300u);
    EXPECT_EQ(c->page2Data.string4.assetCRC, 0x24u);
    // Three floats come from the record and the fourth component is set to 1 by the reading.
    EXPECT_EQ(std::vector<float>(c->page3Data.helpString2Pos, c->page3Data.helpString2Pos + 4),
              (std::vector<float>{3, 2, 9, 1}));
    EXPECT_EQ(c->backIconPosition, 3);
    c->Release();
  }
  // Blending: the twelve positions as vectors, the back icon as a signed byte, the flags not at all.
  auto* a = Fresh<CECControllerHelpOverlayRef>(row.display);
  auto* b = Fresh<CECControllerHelpOverlayRef>(row.display);
  auto* out = Fresh<CECControllerHelpOverlayRef>(row.display);
  // Halfway between -3 and 2 lies -0.5, which becomes 0 because the conversion drops the fraction
  // towards zero. Rounding down would give -1, and an unsigned byte would not hold the -3.
  a->backIconPosition = -3, b->backIconPosition = 2;
  b->page1Data.helpString1Pos[0] = 4.0f;
  // The flag is set in the second source only, so a target that still reads 0 has not taken it
  // over.
  b->enabled = 1;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->page1Data.helpString1Pos[0], 2.0f);
  EXPECT_EQ(out->backIconPosition, 0) << "-0.5 truncated";
  EXPECT_EQ(out->enabled, 0);
  for (auto* c : {a, b, out}) c->Release();
}

TEST_F(EntityClassTest, TheMiniGameSetAndTheDrumsBlendOnlyTheirFloats) {
  auto* a = Fresh<CECMiniGameOverlaySet>("Mini Game Overlay Set");
  auto* b = Fresh<CECMiniGameOverlaySet>("Mini Game Overlay Set");
  auto* out = Fresh<CECMiniGameOverlaySet>("Mini Game Overlay Set");
  a->pauseTimeBeforeExit = 0.0f, b->pauseTimeBeforeExit = 1.0f;
  // A node reference has no halfway value, so blending leaves it alone: the target keeps its zero
  // crc although the second source names a node.
  b->resultName[2].nodeCrc = 5u;
  out->BlendValues(a, b, 0.5f);
  EXPECT_EQ(out->pauseTimeBeforeExit, 0.5f);
  EXPECT_EQ(out->resultName3.nodeCrc, 0u);
  for (auto* c : {a, b, out}) c->Release();

  auto* d = Fresh<CECBandInstrumentOverlaySetDrums>("Band Instrument OverlaySet Drums");
  auto* e = Fresh<CECBandInstrumentOverlaySetDrums>("Band Instrument OverlaySet Drums");
  auto* f = Fresh<CECBandInstrumentOverlaySetDrums>("Band Instrument OverlaySet Drums");
  // The default of 5 is checked on every cymbal before the second source gets 7, since the
  // expected 6 depends on both. The loop also makes sure that no cymbal is skipped by the blend.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d->cymbal[i].maxRotation, 5.0f);
    e->cymbal[i].maxRotation = 7.0f;
  }
  e->snare.on.nodeCrc = 8u;
  e->stringOverlay.nodeCrc = 8u;
  f->BlendValues(d, e, 0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f->cymbal[i].maxRotation, 6.0f);
  EXPECT_EQ(f->snare.on.nodeCrc, 0u);
  EXPECT_EQ(f->stringOverlay.nodeCrc, 0u);
  for (auto* c : {d, e, f}) c->Release();
}

TEST_F(EntityClassTest, TheDrumsRecordHoldsTwentyTwoReferencesAndTheHarpIsItsParentsRecord) {
  EXPECT_EQ(Row("Band Instrument OverlaySet Harp").tokens, 2);
  // Equal slots, not merely equal counts, show that the harp adds no field of its own and reuses
  // its parent's record.
  EXPECT_EQ(Row("Band Instrument OverlaySet Harp").slots, Row("Band Instrument OverlaySet").slots);
  // Each of the drums' references (two of the parent, twelve of the cymbals, eight of the drums) has a field.
  const qftools::WsEntityClassRow& row = Row("Band Instrument OverlaySet Drums");
  // The 22 references are two inherited ones, three cymbals with four each and four drums with two
  // each. The other 3 tokens are the cymbals' maxRotation floats.
  ASSERT_EQ(row.tokens, 22 + 3);
  Values values = DistinctValues(row);
  int references = 0;
  // The values are bound by reference, so the assignment below changes the map itself. The three
  // rotations keep their numbers, being floats.
  for (auto& [name, v] : values)
    if (name.find("maxRotation") == std::string::npos) {
      // Each reference gets the crc of its own name, n0 to n21. The values are stored as doubles,
      // which hold any 32-bit number exactly.
      v.numbers = {(double)bkStringLwrCRC(("n" + std::to_string(references++)).c_str(), 0)};
    }
  EXPECT_EQ(references, 22);
  qftools::WorldScript s;
  qftools::WriteEntityClassRecord(s, row, values);
  Reader reader(s.Word("next"), false);
  auto* c = static_cast<CECBandInstrumentOverlaySetDrums*>(reader.parser.fGetNextEntityClass(1));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(reader.Next(), "next");
  // The set drops repeated values. Reaching 22 therefore means that no reference was read into two
  // fields and none was lost, and the missing 0 means that no field was left at an empty
  // reference.
  std::set<unsigned int> crcs = {c->stringOverlay.nodeCrc, c->dPDPointer.nodeCrc};
  for (const auto& cymbal : c->cymbal)
    for (const TFWorldNodeRef* r : {&cymbal.off, &cymbal.base, &cymbal.top, &cymbal.flash}) crcs.insert(r->nodeCrc);
  for (const auto& drum : c->drum)
    for (const TFWorldNodeRef* r : {&drum.off, &drum.on}) crcs.insert(r->nodeCrc);
  EXPECT_EQ(crcs.size(), 22u) << "every reference read into its own field";
  EXPECT_EQ(crcs.count(0u), 0u);
  c->Release();
}

TEST_F(EntityClassTest, TheHudClassesDefaultsAndBlends) {
  auto* info = Fresh<CECVariableInfoOverlay>("Variable Info Overlay");
  EXPECT_EQ(info->variableType, 70);
  EXPECT_EQ(info->displayForTime, 7.5f);
  EXPECT_EQ(info->quickInfoString.nodeCrc, 0xCD5C89E4u);
  EXPECT_EQ(info->quickInfoString.nodePtr, nullptr) << "resolved at fix-up";
  auto* copy = Fresh<CECVariableInfoOverlay>("Variable Info Overlay");
  // The type is first moved away from the default. Without that the copy would already hold 70 and
  // the check would pass even if nothing were copied.
  copy->variableType = 3;
  copy->CopyEntityClass(info);
  EXPECT_EQ(copy->variableType, 70);
  for (auto* c : {info, copy}) c->Release();
  auto* sw = Fresh<CECVariableSwitchOverlay>("Variable Switch Overlay");
  EXPECT_EQ(sw->switchType, EPSESWITCH_TYPE_SWITCH_STRING);
  // The string table is given by default but the string within it is not: the first crc names the
  // resident table, the second is 0.
  for (const TFAssetAttribute* a : {&sw->onString, &sw->offString}) {
    EXPECT_EQ(a->assetCRC, bkStringLwrCRC("residentstringtable", 0));
    EXPECT_EQ(a->attributeCRC, 0u);
  }
  sw->Release();

  // A counter blends its own floats, the texture overlay's fade speed and the set's floats, not its modes.
  auto* a = Fresh<CECVariableCounterOverlay>("Variable Counter Overlay");
  auto* b = Fresh<CECVariableCounterOverlay>("Variable Counter Overlay");
  auto* out = Fresh<CECVariableCounterOverlay>("Variable Counter Overlay");
  // Only the second source is changed, so the expected values are halfway between the defaults and
  // these: a gap of 5 and one of 7 give 6, and an on-screen time of 10 and one of 20 give 15.
  b->minXScale = 1.6f, b->maxXScale = 2.1f, b->minYScale = 1.6f, b->maxYScale = 2.1f;
  b->gapBetweenItems = 7.0f, b->verticalDisplacement = 3.0f, b->fadeSpeed = 1.75f, b->onScreenTime = 20.0f;
  b->counterType = EPSEOVERLAY_COUNTER_MODE_ALTERNATIVE, b->style = EPSEOVERLAY_COUNTER_STYLE_BOB;
  b->useTexturePage = 0, b->bitCheck = 10;
  out->BlendValues(a, b, 0.5f);
  // These two results have no exact binary form, so they are compared with a tolerance. The values
  // below are exact and can use EXPECT_EQ.
  EXPECT_FLOAT_EQ(out->minXScale, 1.1f);
  EXPECT_FLOAT_EQ(out->maxYScale, 1.6f);
  EXPECT_EQ(out->gapBetweenItems, 6.0f);
  EXPECT_EQ(out->verticalDisplacement, 4.0f);
  EXPECT_EQ(out->fadeSpeed, 1.25f);
  EXPECT_EQ(out->onScreenTime, 15.0f);
  EXPECT_EQ(out->bitCheck, 5);
  // The second source had other modes and the texture page switched off, yet the target still
  // shows its defaults.
  EXPECT_EQ(out->counterType, EPSEOVERLAY_COUNTER_MODE_LINE);
  EXPECT_EQ(out->style, EPSEOVERLAY_COUNTER_STYLE_NONE);
  EXPECT_EQ(out->useTexturePage, 1);
  for (auto* c : {a, b, out}) c->Release();
  // The HUD string and the Z pickup have no float of their own: only the inherited ones move.
  auto* hudA = Fresh<CECVariableStringHUDOverlay>("Variable String HUD Overlay");
  auto* hudB = Fresh<CECVariableStringHUDOverlay>("Variable String HUD Overlay");
  auto* zA = Fresh<CECVariableZPickupHUDOverlay>("Variable Z Pickup HUD Overlay");
  auto* zB = Fresh<CECVariableZPickupHUDOverlay>("Variable Z Pickup HUD Overlay");
  hudB->rotation = 10.0f, hudB->displayObjectiveGroup = EPSELEVEL_OBJECTIVE_GROUP_TYPE_LEVEL1_NITRO_BOOST;
  hudB->startsActivated = 1;
  zB->rotation = 10.0f, zB->bubblePopStringSet.nodeCrc = 4u;
  // The target is also the first source here. That works because a blended field is written from
  // its own two values, and a field that takes no part simply keeps what the first source had.
  hudA->BlendValues(hudA, hudB, 0.5f);
  zA->BlendValues(zA, zB, 0.5f);
  EXPECT_EQ(hudA->rotation, 5.0f);
  EXPECT_EQ(hudA->displayObjectiveGroup, EPSELEVEL_OBJECTIVE_GROUP_TYPE_LEVEL1_ENGINE_PARTS);
  EXPECT_EQ(hudA->startsActivated, 0);
  EXPECT_EQ(zA->rotation, 5.0f);
  EXPECT_EQ(zA->bubblePopStringSet.nodeCrc, 0u);
  for (CFEntityClass* c : std::vector<CFEntityClass*>{hudA, hudB, zA, zB}) c->Release();
}

TEST_F(EntityClassTest, TheFrontEndClassesDefaultsOffsetAndBlends) {
  auto* locked = Fresh<CECPropLockedFrontendMenuBubble>("Prop Locked Frontend Menu Bubble");
  EXPECT_EQ(locked->insideReplaceTexture.resourceCrc, 0xD0DC641Du);
  // The inside replacement is the one texture without a default crc, which is why three textures
  // and not four register for this class.
  EXPECT_EQ(locked->insideReplaceWithTexture.resourceCrc, 0u);
  EXPECT_EQ(locked->outsideReplaceTexture.resourceCrc, 0xB2D6245Fu);
  EXPECT_EQ(locked->outsideReplaceWithTexture.resourceCrc, 0x23EFEC5Bu);
  EXPECT_EQ(locked->outsideMesh.resourceCrc, 0xDC0E0F20u);
  EXPECT_EQ(std::vector<int>({locked->lockedColour.r, locked->lockedColour.g, locked->lockedColour.b, locked->lockedColour.a}),
            std::vector<int>({255, 255, 255, 255}));
  locked->Release();

  // A parsed menu offset has 1 as its fourth component, whatever the class held.
  const qftools::WsEntityClassRow& row = Row("Group FrontEnd Menu");
  for (bool binary : {false, true}) {
    Values v;
    // Only three numbers are supplied for the offset, so the 1 expected in the fourth place must
    // come from the reading and not from the record.
    v["menuOffset"].numbers = {1.0, 2.0, 3.0};
    qftools::WorldScript s;
    qftools::WriteEntityClassRecord(s, row, v);
    Reader reader(s.Word("next"), binary);
    auto* menu = static_cast<CECGroupFrontEndMenu*>(reader.parser.fGetNextEntityClass(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::vector<float>(menu->menuOffset, menu->menuOffset + 4), (std::vector<float>{1, 2, 3, 1}));
    menu->Release();
  }

  // The last row tells truncation from rounding down: -3 and 0 give -1.5, which becomes -1 and not
  // -2. The first row shows that negative alphas are kept as signed numbers until the blend.
  const struct {
    int a, b, blended;
  } alphas[] = {{-10, 10, 0}, {10, 70, 40}, {-3, 0, -1}};
  for (const auto& r : alphas) {
    auto* a = Fresh<CECFullFrontEndOverlay>("FullFrontEndOverlay");
    auto* b = Fresh<CECFullFrontEndOverlay>("FullFrontEndOverlay");
    a->minAlpha = (short)r.a, b->minAlpha = (short)r.b;
    a->BlendValues(a, b, 0.5f);
    EXPECT_EQ(a->minAlpha, r.blended) << r.a << " " << r.b;
    a->Release();
    b->Release();
  }
  // The pulsing overlays' fade is a byte truncated back.
  const auto fade = [](CFEntityClass* c) -> unsigned char& {
    if (auto* picture = dynamic_cast<CECPulsingOverlay*>(c)) return picture->alphaFade;
    return dynamic_cast<CECPulsingStringOverlay*>(c)->alphaFade;
  };
  for (const char* name : {"Pulsing Overlay", "Pulsing String Overlay"}) {
    CFEntityClass* a = Fresh<CFEntityClass>(name);
    CFEntityClass* b = Fresh<CFEntityClass>(name);
    EXPECT_EQ(fade(a), 2);
    // The default 2 and this 3 give 2.5, stored as 2. A result rounded half up would read 3, the
    // second source's own value.
    fade(b) = 3;
    a->BlendValues(a, b, 0.5f);
    EXPECT_EQ(fade(a), 2) << name;
    a->Release();
    b->Release();
  }
}

TEST_F(EntityClassTest, TheGamesDescriptorsGiveEveryIdOneFactory) {
  // The classes as the game adds them: the generated ones and the falling leaves' second id. No add
  // is refused and every id makes a class of its own id.
  frShutdownEntityClassTables();
  frClearEntityClassDescriptors();
  // The two calls report through the log, so an empty log is the evidence that no descriptor was
  // refused.
  const std::string log = LogOf([] {
    GameAddEntityClassDescriptors();
    GameAddFallingLeavesEntityClassAlias();
  });
  EXPECT_EQ(log, "");
  // The tables are built only after all descriptors have been added. A failure ends the test, as
  // the loop below reads the table.
  ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
  std::set<unsigned int> names;
  // The loop stops before the leaves' second id because its entry carries the first id in
  // classEnum and would fail the comparison. It is checked separately at the end.
  for (int id = 1; id < EFENTITYCLASSID_AUTUMN_LEAVES; ++id) {
    CFEntityClass* c = fGlobalEntityClasses[id];
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->classEnum, id);
    EXPECT_TRUE(names.insert(c->classCrc).second) << c->classIdent;
  }
  EXPECT_EQ(fGlobalEntityClasses[EFENTITYCLASSID_AUTUMN_LEAVES]->classEnum, EFENTITYCLASSID_FALLING_LEAVES_EFFECT);
}

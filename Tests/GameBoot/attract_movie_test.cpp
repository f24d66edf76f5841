// The attract mode on a real movie: its own quit test reads the pads at every pass, so a button held
// when the movie starts stops it at the first pass (the player's own quit buttons, which ignore a
// button held from the start, are off), a button pressed later stops it there, and with none the
// movie plays to its end; the callback runs once whichever way it ends.
#include <filesystem>

#include "../Movie/player_support.h"
#include "FrontEnd/CGameMode_Attract.h"
#include "sdk/vi.h"

namespace {

using namespace playertest;

class AttractMovie : public PlayerTest {};

}  // namespace

TEST_F(AttractMovie, AButtonHeldAtTheStartStopsItAtTheFirstQuitTest) {
  // 40 pictures at 25 per second: two retraces each.
  const TestMovie movie = MakeMovie(40, 25.0f, false);
  std::filesystem::create_directories(disc_ + "/videogcn");
  PutFile("videogcn/Attract.thp", movie.file);
  const struct {
    const char* script;
    unsigned int atMost, atLeast;  // retraces the play takes
  } cases[] = {
      {"0- A\n", 4, 1},         // held from the start: the first pass's quit test stops it
      {"0- START\n", 4, 1},
      {"0- pad=0 L\n", 4, 1},   // a trigger counts as well
      {"15- B\n", 36, 28},      // pressed at the 15th picture shown (30 retraces): stopped there
      {"0- pad=1 device=standard A\n", 90, 79},  // only the first pad counts: played whole
      {"", 90, 79},             // nothing held: played whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script[0] ? c.script : "nothing held");
    if (c.script[0])
      ASSERT_EQ(PLPadSetScript(c.script, "test"), 1);
    else
      PLPadClearScript();
    static int s_calls;
    s_calls = 0;
    CGameMode_Attract* attract = new ("File", 0, 0x1001) CGameMode_Attract(nullptr);
    attract->m_pfnCallback = [](void*) { ++s_calls; };
    const u32 before = VIGetRetraceCount();
    attract->Pushed(nullptr);
    const u32 took = VIGetRetraceCount() - before;
    EXPECT_LE(took, c.atMost);
    EXPECT_GE(took, c.atLeast);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(bVideoInfo, nullptr) << "the player has let go";
    attract->Release();
  }
}

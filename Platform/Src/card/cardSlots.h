// The state of the two slots, shared by the CARD library (card.cpp) and the host controls
// (cardHost.cpp). Every access holds the card lock.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cardImage.h"
#include "sdk/os.h"

namespace plcard {

struct Fault {
  int op;
  u32 at;  // the operation count of that kind at which it fires
  s32 result;
};

struct Slot {
  bool inited = false;
  std::string dir;     // the card's folder; meaningful while present
  bool present = false;
  bool descOk = false;
  bool mounted = false;
  bool detachPending = false;
  Desc desc;
  Entry files[CARD_MAX_FILE];
  CARDCallback detach = nullptr;
  // The operation in flight.
  bool busy = false;
  bool opLost = false;  // the card was pulled while it was in flight
  int op = 0;
  s32 failWith = 0;  // a fault's result, 0 for none
  std::function<s32()> work;
  CARDCallback callback = nullptr;
  OSAlarm alarm{};
  s32 xferred = 0;
  u32 counts[PL_CARD_OP_KINDS] = {};
  std::vector<Fault> faults;
};

struct Card {
  std::recursive_mutex lock;
  Slot slots[2];
  char gameName[4] = {0, 0, 0, 0};
  char company[2] = {0, 0};
};

Card& C();
/// The slot's folder when no card was put in by a test: the host option's, else the output folder's.
std::string DefaultDir(int slot);
/// Puts the card of dir into the slot (reading its description), counts and faults cleared.
void InsertLocked(int chan, const std::string& dir);
/// The slot, its default card put in on first use; NULL for a bad channel.
Slot* Get(s32 chan);
bool Usable(const Slot& s);
/// Makes the slot's completion run at the next alarm poll.
void Schedule(Slot& s);
s32 FreeBlocks(const Slot& s);
/// The file number of the name (of this program's files only, with thisGame), or -1.
s32 FindFile(const Slot& s, const char* fileName, bool thisGame);
/// Creates a file of size bytes holding data; its file number, or a CARD result below 0.
s32 CreateFile(Slot& s, s32 chan, const std::string& name, const u8 game[4], const u8 company[2], u32 size,
               const void* data, u32 dataBytes, CARDFileInfo* info);

}  // namespace plcard

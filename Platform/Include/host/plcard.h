// Host side of the memory cards: what is in each slot, and the faults tests inject.
//
// Each slot holds a card that is a host folder (the "--card-a DIR" and "--card-b DIR" options;
// without them "card-a" and "card-b" in the run's output folder). The folder holds:
//   card.txt          the card's description, "key value" lines ('#' starts a comment):
//                       megabits N        size: 4, 8, 16, 32, 64 or 128 (N x 131072 bytes)
//                       sector-size N     8192 on the cards the console sells; 8192 to 131072
//                       state WORD        ok, repairable (the file system is damaged and a check
//                                         mends it), broken (a check cannot mend it), encoding
//                                         (formatted for another region), wrongdevice (not a card)
//   fileNNN.gci       one file of the card each (NNN its file number, 000 to 126): a 64-byte
//                     big-endian status block, then the file's sectors.
//                       0 game code (4)  4 company (2)  6 0xFF  7 banner format  8 file name (32)
//                       40 time (seconds)  44 icon address  48 icon formats (16 bits)
//                       50 icon speeds (16 bits)  52 permission  53 copy count  54 first block
//                       56 length in sectors (16 bits)  58 0xFFFF  60 comment address
// A folder without card.txt is a new formatted 4-megabit card. A card.txt that cannot be read is
// logged and the slot reads as empty. Every change replaces one host file whole (a new file is
// written and synced, then renamed over the old one), so a card pulled or a program killed at any
// moment leaves every file as it was before or after one operation.
#pragma once
#include "sdk/card.h"

#ifdef __cplusplus
extern "C" {
#endif

enum PLCardState {
  PL_CARD_STATE_OK = 0,
  PL_CARD_STATE_REPAIRABLE = 1,
  PL_CARD_STATE_BROKEN = 2,
  PL_CARD_STATE_ENCODING = 3,
  PL_CARD_STATE_WRONGDEVICE = 4,
};

// Operations that faults are counted by.
enum PLCardOp {
  PL_CARD_OP_ANY = 0,
  PL_CARD_OP_MOUNT = 1,
  PL_CARD_OP_CHECK = 2,
  PL_CARD_OP_FORMAT = 3,
  PL_CARD_OP_CREATE = 4,
  PL_CARD_OP_READ = 5,
  PL_CARD_OP_WRITE = 6,
  PL_CARD_OP_SETSTATUS = 7,
  PL_CARD_OP_DELETE = 8,
  PL_CARD_OP_RENAME = 9,
  PL_CARD_OP_KINDS = 10,
};

/// Makes a new formatted, empty card image in dir (created when missing; files in it removed).
/// 1 on success.
int PLCardMakeImage(const char* dir, int megabits, int sectorSize);
/// Puts the card of folder dir into the slot (NULL: the slot's default folder); a card already in
/// the slot is pulled first.
void PLCardInsert(int slot, const char* dir);
/// Takes the card out: an operation in flight ends with NOCARD and the detach callback of a
/// mounted card runs, both at the next completion point.
void PLCardPull(int slot);
/// The folder of the card in the slot, or NULL when the slot is empty.
const char* PLCardFolder(int slot);
/// Rewrites the card's state in its description.
void PLCardSetState(int slot, int state);
/// Uses up the card's free space with one file of another program, leaving leaveBytes (rounded
/// down to sectors) free. 1 on success.
int PLCardFill(int slot, u32 leaveBytes);
/// Writes a file straight onto the card in the slot, as another program could have: stat gives its
/// name, game code, company, addresses and formats; data is length bytes (rounded up to sectors with
/// zeros). Returns the file number, or -1.
s32 PLCardPutFile(int slot, const CARDStat* stat, const void* data, u32 length);
/// Reads a file of the card back: its status and up to size bytes of its sectors. Returns the
/// file's length, or -1 when no file of that name (and game code, when gameName is not NULL) exists.
s32 PLCardGetFile(int slot, const char* fileName, const char* gameName, CARDStat* stat, void* data, u32 size);

/// The n-th operation of the kind (counting from 1, from this call on) fails with result and
/// changes nothing; result NOCARD pulls the card at that moment instead.
void PLCardFailOperation(int slot, int op, u32 n, s32 result);
/// Operations of the kind accepted since the card was inserted.
u32 PLCardOperations(int slot, int op);
/// The game code and company that new files get (default: the disc's).
void PLCardSetGameCode(const char* gameName, const char* company);
/// Back to a fresh start: both slots hold their default folders' cards, faults and counts cleared.
void PLCardResetHost(void);

#ifdef __cplusplus
}
#endif

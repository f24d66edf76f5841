// The memory card's host folder: its description "card.txt" and a card file read back. The first
// byte of an input chooses which of the two the rest is; the other is a sound one.
#include "cardImage.h"
#include "fuzzSupport.h"
#include "saveFileWriter.h"

namespace {

std::string Folder() { return qffuzz::DiscDir() + "/card"; }

void Put(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = fopen((Folder() + "/" + name).c_str(), "wb");
  if (!f) return;
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("desc", std::string(1, '\0') + "# memory card image\nmegabits 16\nsector-size 8192\nstate ok\n");
  // A card file as the stand-in keeps it: the 64-byte status block, then the data.
  std::vector<uint8_t> file(1 + plcard::kEntryBytes + 8192, 0);
  file[0] = 1;
  memcpy(&file[1], "GQFP", 4);
  memcpy(&file[5], "QZ", 2);
  file[7] = 0xFF;
  memcpy(&file[9], "save", 4);
  file[1 + 56] = 0x00;
  file[1 + 57] = 0x05;  // first block
  file[1 + 59] = 0x01;  // one block
  file[1 + 60] = 0x00;
  file[1 + 61] = 0x00;
  file[1 + 62] = 0x20;  // length 8192
  seeds.Add("file", file);
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (size < 1) return;
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  std::filesystem::create_directories(Folder(), ec);
  static const char kDesc[] = "megabits 4\nsector-size 8192\nstate ok\n";
  if (data[0] & 1)
    Put("file000.gci", data + 1, size - 1);
  else
    Put("card.txt", data + 1, size - 1);
  if (data[0] & 1) Put("card.txt", (const uint8_t*)kDesc, sizeof kDesc - 1);
  plcard::Desc desc;
  if (!plcard::ReadDesc(Folder(), &desc)) return;
  static plcard::Entry files[CARD_MAX_FILE];
  plcard::ScanFiles(Folder(), desc, files);
  for (int i = 0; i < CARD_MAX_FILE; ++i) {
    if (!files[i].used || files[i].stat.length > (1u << 24)) continue;
    std::vector<u8> out(files[i].stat.length);
    plcard::ReadData(Folder(), i, desc, 0, files[i].stat.length, out.data());
  }
}

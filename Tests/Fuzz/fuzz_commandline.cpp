// The command line: the host's options taken out, the rest kept by the engine and read as its
// environment variables. An input is the words, one a line.
#include "bKernel/kernel.h"
#include "feCore/CFEnvironmentVars.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("vars", std::string("heapsize=4096\n-lang=fr\nfontbuffersize = 512\n"));
  seeds.Add("host", std::string("--frames\n10\n--headless\nname=\"two words\"\n"));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"quillfin"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += (char)data[i];
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int argc = (int)words.size();
  PLHostParseCommandLine(&argc, argv.data());
  // The host's folders are this run's again, whatever the words named.
  static char prog[] = "fuzz", headless[] = "--headless";
  char* reset[] = {prog, headless, nullptr};
  int resetCount = 2;
  PLHostParseCommandLine(&resetCount, reset);
  PLHostSetOutputDir(qffuzz::DiscDir().c_str());
  PLHostSetDiscDir(qffuzz::DiscDir().c_str());
  bInitCommandLine(argc, argv.data());
  {
    CFEnvironmentVars vars;
    vars.fFromCommandLine();
    int counter = 0;
    while (vars.FindVarVal("heapsize", &counter)) {
    }
    vars.Free();
  }
  bShutdownCommandLine();
}

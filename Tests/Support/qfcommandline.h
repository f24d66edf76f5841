// Sets the program's command line for a test: the words after the program name.
#pragma once
#include <string>
#include <vector>

#include "bKernel/kernel.h"

namespace qftest {

class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> words) : store_(std::move(words)) {
    store_.insert(store_.begin(), "quillfin");
    for (auto& w : store_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    bInitCommandLine((int)store_.size(), argv_.data());
  }

 private:
  std::vector<std::string> store_;
  std::vector<char*> argv_;
};

}  // namespace qftest

// The audio stream handler (minimal until it is built: it logs the stream packages it is asked for).
#pragma once

class CFStreamHandler {
 public:
  void fInitialise() {}
  void fUpdate() {}
  int LoadStreamPackage(const char* name);
};

extern CFStreamHandler* feStreamHandler;

// STAND-IN for the text holder's entity class, until the engine's overlay classes are built: the class
// with its text and colour, read as its record has them, not registered in the class tables. Replaced
// by the generated CECWorldNodeTextHolderRefPoint.
#pragma once
#include <string.h>

#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"

class CECWorldNodeTextHolderRefPoint : public CFEntityClass {
 public:
  CECWorldNodeTextHolderRefPoint() {
    classIdent = "WorldNodeTextHolderRefPoint";
    classContentsCrc = 0x94DB4909u;
    classEnum = 31;
    InitEntityClass();
  }
  int Parse(CFWorldFileParser* parser) override {
    parser->fGetNextToken(text, sizeof text);
    for (unsigned char& c : colour) c = (unsigned char)parser->fGetNextInt();
    return 0;
  }
  void InitEntityClass() override {
    text[0] = 0;
    memset(colour, 127, sizeof colour);
  }
  char text[128];
  unsigned char colour[4];
};

// The user context a game prop gives its body: the prop and a flag word (0: the prop stands for the
// body). Code that meets a body reaches its game object through it; a body without a context has none.
#pragma once

class CPropBase;

struct TPropBodyContext {
  CPropBase* pxProp;
  int nFlag;
};

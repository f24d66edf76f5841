// The message manager: one per game world, it hands out in turn the floating texts of the level's
// overlay set of hit strings, so that objects can show (and take back) their hit and score texts.
#pragma once

class CFWorldNode;
class CFWorldNodeOverlaySet;
class COverlayFloatingText;

class CMessageManager {
 public:
  CMessageManager() {}
  virtual ~CMessageManager() {}
  /// Finds the overlay set of that name in the current level; its first floating text is handed out
  /// first. Without the set no message is shown.
  void Init(const char* i_sStringOverlaySet);
  /// Takes the set's floating texts (none for null): the second half of Init.
  void UseMessageOverlaySet(CFWorldNodeOverlaySet* i_pxSet);
  /// Shows the message at start (+ offset when given) on the next floating text and returns that text
  /// (null without a start or a text). A previous text of the same parent fades out within 0.5 s.
  /// i_fTime is not used: each text shows for its own time.
  COverlayFloatingText* AddOverideMessage(unsigned short* i_sMessage, float i_fTime, float (*i_pvStartPos)[3],
                                          float (*i_pvOffset)[3], unsigned int i_unParentCRC,
                                          COverlayFloatingText* i_pxFloatingText);
  /// 1 when the text still belongs to the parent and starts hiding, else 0.
  int RemoveMessage(unsigned int i_unParentCRC, COverlayFloatingText* i_pxFloatingText);

  CFWorldNodeOverlaySet* m_pxMessageOverlaySet = nullptr;
  COverlayFloatingText* m_pxFirstMessageStringOverlay = nullptr;
  COverlayFloatingText* m_pxCurrentMessageStringOverlay = nullptr;

 private:
  /// The first floating text of the sibling ring from node on (node itself included); other children
  /// are passed over, each logged once. Null when the ring has none.
  COverlayFloatingText* FloatingTextFrom(CFWorldNode* node);
  int m_boOtherChildLogged = 0;
};

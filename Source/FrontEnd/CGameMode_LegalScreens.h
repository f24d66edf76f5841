// The second boot mode: the legal picture for at least five seconds and until the game is ready to
// start. The end of its fade-in starts the game's resident services on the first boot; its pop
// pushes the logo movies.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "bDisplay/primitive.h"
#include "feCore/CFMode.h"

class CFPackage;
class CFTextureResource;

enum ELicenseScreenStates {
  ELICENSESCREENSTATE_FADINGIN = 0,
  ELICENSESCREENSTATE_ONSCREEN = 1,
  ELICENSESCREENSTATE_FADINGOUT = 2,
  ELICENSESCREENSTATE_NOOF = 3,
};

class CGameMode_LegalScreens : public CFMode {
 public:
  CGameMode_LegalScreens();
  ~CGameMode_LegalScreens() override;
  /// Asks for the screen's package and blacks the screen at once.
  void Pushed(void* context) override;
  /// Gives the package back and, unless a reset is in progress, pushes the logo movies.
  void PostPop(void* context) override;
  /// Waits for a validated controller and the package, sets the screen up, then runs its states.
  void Update() override;
  /// The picture over the whole screen (not over a world named on the command line).
  void Render() override;
  /// The fade-in's end (COMPLETED) starts the game's resident services unless the game was ever reset.
  static void LegalFadeCallback(EScreenFadeReason reason, void* context);

  int m_boPauseMenuLoaded;
  int m_boResourcesSetup;
  CFPackage* m_pxLegalScreenPackage;
  CFTextureResource* m_pxLegalScreenTexture;
  _TBPrimVertex m_axLegalVerts[4];
  EFadeType m_eFadeType;
  ELicenseScreenStates m_eCurrentState;
  float m_fCurrentTime;
  int m_boPopMode;
  /// 0 while a world named on the command line shows through in place of the picture.
  int m_boPictureShown;

 protected:
  void InitLicenseScreens();
  void UpdateLicenseScreens();
};

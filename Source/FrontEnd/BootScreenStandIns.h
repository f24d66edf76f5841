// STAND-INS until the front end's boot screens land: the health-warning and legal screens with their
// timings and packages, drawing nothing. Replaced by the front end's own two mode classes.
#pragma once
#include "GameModeStandIns.h"
#include "feCore/CFMode.h"

class CFPackage;
class CFTextureResource;

enum EBootScreenState {
  EBOOTSCREEN_FADINGIN = 0,
  EBOOTSCREEN_ONSCREEN = 1,
  EBOOTSCREEN_FADINGOUT = 2,
  EBOOTSCREEN_NOOF = 3,
};

class CGameModeBootScreenStandIn : public CFMode {
 public:
  CGameModeBootScreenStandIn(const char* name, const char* packageName, const char* const* textureNames,
                             int noofTextures);
  ~CGameModeBootScreenStandIn() override;
  void Pushed(void* context) override;
  void Update() override;

  int m_boPauseMenuLoaded;
  int m_boResourcesSetup;
  CFPackage* m_pxPackage;
  CFTextureResource* m_apxTextures[2];
  EBootScreenState m_eCurrentState;
  float m_fCurrentTime;
  int m_boPopMode;

 protected:
  virtual void StartFadeIn();
  virtual void UpdateScreen() = 0;
  /// Gives the package back; 1 when the next boot mode may be pushed.
  int FinishPostPop();

  const char* m_szPackageName;
  const char* const* m_aszTextureNames;
  int m_nNoofTextures;
};

class CGameMode_HealthScreen : public CGameModeBootScreenStandIn {
 public:
  CGameMode_HealthScreen();
  void PostPop(void* context) override;
  int m_boContinueAvailable;

 protected:
  void UpdateScreen() override;
};

class CGameMode_LegalScreens : public CGameModeBootScreenStandIn {
 public:
  CGameMode_LegalScreens();
  void PostPop(void* context) override;
  static void LegalFadeCallback(EScreenFadeReason reason, void* context);

 protected:
  void StartFadeIn() override;
  void UpdateScreen() override;
};

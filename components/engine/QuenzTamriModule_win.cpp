// Quenz_Tamri.dll stand-in: the player's peer-to-peer engine. It loads and registers one
// key of its own; the engine's work comes with the player.

#include "KeyModule_win.h"

extern const wchar_t kModuleKey[] = L"Quenz_Tamri.Engine";
extern const wchar_t kModuleDescription[] = L"Quenz_Tamri peer-to-peer engine";
extern const wchar_t kStandInName[] = L"Quenz_Tamri";

// d3dx9_30.dll stand-in for the Direct3D extension library that the player needs. The
// client loads it from the program folder and has it register itself; this one registers
// one harmless key of its own. Wine has a builtin library of the same name, which the
// test prefix overrides so that the file in the program folder is the one loaded.

#include "KeyModule_win.h"

extern const wchar_t kModuleKey[] = L"PelboTamrix.D3DX9_30";
extern const wchar_t kModuleDescription[] = L"Direct3D extension library stand-in";
extern const wchar_t kStandInName[] = L"d3dx9_30";

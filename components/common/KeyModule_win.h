#pragma once
// The entry points of a stand-in module whose registration is one key of its own under
// HKEY_CLASSES_ROOT (common/KeyModule_win.cpp). Each such module defines these three.

extern const wchar_t kModuleKey[];          // the key it registers
extern const wchar_t kModuleDescription[];  // the key's default value
extern const wchar_t kStandInName[];        // what PelboStandIn answers

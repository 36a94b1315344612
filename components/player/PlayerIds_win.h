#pragma once
// GUIDs of the player's type library that only the player itself needs.

#include <windows.h>

namespace tamriplayer {

// Dispatch interface of the player window (_DTamriPlayer).
constexpr GUID kWindowDispatchId = {
    0x58F05D6E, 0x87A7, 0x49F4, {0xA9, 0xCE, 0x07, 0xCF, 0xC9, 0xB2, 0x10, 0x67}};
// Dispatch interface of the automation object (_DKvPlayer).
constexpr GUID kCoreDispatchId = {
    0x1C43E955, 0xB8C8, 0x4068, {0xAE, 0xEF, 0x74, 0x99, 0x57, 0xCD, 0x04, 0x87}};
// Class of the automation object in the type library (not creatable).
constexpr GUID kCoreClassId = {
    0xB1D1093B, 0x336F, 0x4FED, {0x9C, 0xE8, 0x3E, 0x98, 0x20, 0x14, 0x0A, 0x12}};
// Dispatch interface of the event-source control (_DKvPlayerSource).
constexpr GUID kSourceDispatchId = {
    0x3C7880D4, 0xBE9F, 0x473F, {0x80, 0x6A, 0x37, 0x8C, 0x9D, 0xF2, 0x68, 0x7F}};

}  // namespace tamriplayer

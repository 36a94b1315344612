#pragma once
// Dialog templates as plain data: read from the bytes of a dialog resource (the classic
// and the extended layout), and written back. The dialog functions of the platform cannot
// create controls whose class is a "{CLSID}" string; the dialog takes such items out of
// an in-memory copy and hosts the controls itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace framework {

// A name or an ordinal, as templates store menus, classes and titles.
struct TemplateName {
    enum class Kind { None, Ordinal, Text };
    Kind kind = Kind::None;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogTemplateItem {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;  // 16 bits in the classic layout
    TemplateName windowClass;
    TemplateName title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = true;
    uint16_t version = 1;  // extended layout only
    uint32_t helpId = 0;   // extended layout only
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::u16string title;
    // Present when the style has DS_SETFONT; weight, italic and charset only in the
    // extended layout.
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string typeface;
    std::vector<DialogTemplateItem> items;
};

constexpr uint32_t kTemplateSetFont = 0x40;  // DS_SETFONT

// False when the bytes are not a whole template (every count and string is checked
// against the size).
bool ParseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out);
// The bytes of a template, DWORD-aligned as the platform expects them.
std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog);

// Whether an item's class names a COM class ("{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}").
bool IsClassIdItem(const DialogTemplateItem& item);

// Splits the items whose class is a class id off the template: they are returned, in
// template order, and `dialog` keeps the others.
std::vector<DialogTemplateItem> TakeClassIdItems(DialogTemplate& dialog);

}  // namespace framework

/*
 * Builds in-memory dialog templates for the tests. Control fills one item and Template wraps the
 * items in a fixed 200 by 120 dialog frame, then turns it into bytes through WriteDialogTemplate.
 * ClassName makes the text form of a template name, which is used for both the class and the
 * title.
 */
#pragma once
// In-memory dialog templates for the framework tests.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/DialogTemplate.h"

namespace framework {
namespace testing_templates {

inline TemplateName ClassName(const std::u16string& name) {
    TemplateName result;
    result.kind = TemplateName::Kind::Text;
    result.text = name;
    return result;
}

inline DialogTemplateItem Control(uint32_t id, const std::u16string& windowClass, uint32_t style,
                                  int16_t x, int16_t y, int16_t cx, int16_t cy,
                                  std::vector<uint8_t> data = {}) {
    DialogTemplateItem item;
    item.id = id;
    item.windowClass = ClassName(windowClass);
    item.title = ClassName(u"item");
    // WS_CHILD is always added, so callers pass only the styles that differ between controls.
    item.style = WS_CHILD | style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.creationData = std::move(data);
    return item;
}

inline std::vector<uint8_t> Template(std::vector<DialogTemplateItem> items,
                                     uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU) {
    DialogTemplate dialog;
    // DS_SETFONT is added to whatever style the caller passes, to match the point size, weight and
    // typeface set below.
    dialog.style = style | DS_SETFONT;
    dialog.exStyle = WS_EX_CONTROLPARENT;
    dialog.x = 10;
    dialog.y = 10;
    dialog.cx = 200;
    dialog.cy = 120;
    dialog.title = u"test";
    dialog.pointSize = 8;
    dialog.weight = FW_NORMAL;
    dialog.typeface = u"MS Shell Dlg";
    dialog.items = std::move(items);
    return WriteDialogTemplate(dialog);
}

}  // namespace testing_templates
}  // namespace framework

/*
 * Tests the reading and writing of dialog templates in both layouts, classic and extended.
 * MainLike builds a four-item template that mixes class-id names, an ordinal class, a text class
 * and creation data of odd and even sizes. WriteDialogTemplate turns it into bytes,
 * ParseDialogTemplate reads them back, and ExpectSameTemplate compares the result field by field.
 * Further tests check how TakeClassIdItems splits the items, that truncated or overlong data is
 * refused, and what counts as a class-id name for IsClassIdItem.
 */
#include "framework/DialogTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace framework {
namespace {

TemplateName Text(const std::u16string& text) {
    TemplateName name;
    name.kind = TemplateName::Kind::Text;
    name.text = text;
    return name;
}

TemplateName Ordinal(uint16_t ordinal) {
    TemplateName name;
    name.kind = TemplateName::Kind::Ordinal;
    name.ordinal = ordinal;
    return name;
}

// Every field gets a distinct nonzero value, with a negative y and a non-ASCII title. A round trip
// that drops a field, mixes up the sign or garbles UTF-16 text then shows up as a mismatch.
DialogTemplateItem Item(uint32_t id, TemplateName windowClass, std::vector<uint8_t> data = {}) {
    DialogTemplateItem item;
    item.id = id;
    item.style = 0x50000000;
    item.exStyle = 0x4;
    item.helpId = 7;
    item.x = 113;
    item.y = -5;
    item.cx = 60;
    item.cy = 25;
    item.windowClass = std::move(windowClass);
    item.title = Text(u"标题");
    item.creationData = std::move(data);
    return item;
}

// The help id, weight and charset stay at zero for the classic layout, since it has nowhere to
// store them.
DialogTemplate MainLike(bool extended) {
    DialogTemplate dialog;
    dialog.extended = extended;
    dialog.helpId = extended ? 3 : 0;
    dialog.style = 0x84CA0048;
    dialog.exStyle = 0x00010080;
    dialog.cx = 725;
    dialog.cy = 321;
    dialog.title = u"Pelbo-Tamrix客户端";
    dialog.pointSize = 8;
    dialog.weight = extended ? 400 : 0;
    dialog.charset = extended ? 1 : 0;
    dialog.typeface = u"MS Shell Dlg";
    dialog.items.push_back(Item(1012, Text(u"{C728DAB8-FDF5-4CD7-89DD-879D25794C77}"),
                                {1, 2, 3, 4, 5}));  // odd size: the next item is padded
    dialog.items.push_back(Item(1002, Ordinal(0x0082)));
    dialog.items.push_back(Item(1001, Text(u"{8821A59C-A115-430B-9F0D-089DB4F8B7F3}")));
    // The last item carries one byte of data, 9. EveryCutShortTemplateIsRefused relies on that
    // byte being last.
    dialog.items.push_back(Item(1015, Text(u"Static"), {9}));
    return dialog;
}

// Compares the kind, the ordinal and the text, so a name must match even in the field its kind
// does not use.
void ExpectSameName(const TemplateName& a, const TemplateName& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.ordinal, b.ordinal);
    EXPECT_EQ(a.text, b.text);
}

void ExpectSameTemplate(const DialogTemplate& a, const DialogTemplate& b) {
    EXPECT_EQ(a.extended, b.extended);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.exStyle, b.exStyle);
    EXPECT_EQ(a.helpId, b.helpId);
    EXPECT_EQ(a.cx, b.cx);
    EXPECT_EQ(a.cy, b.cy);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.pointSize, b.pointSize);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.charset, b.charset);
    EXPECT_EQ(a.typeface, b.typeface);
    ExpectSameName(a.menu, b.menu);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        SCOPED_TRACE(i);
        const DialogTemplateItem& x = a.items[i];
        const DialogTemplateItem& y = b.items[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.style, y.style);
        EXPECT_EQ(x.exStyle, y.exStyle);
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.y, y.y);
        EXPECT_EQ(x.cx, y.cx);
        EXPECT_EQ(x.cy, y.cy);
        ExpectSameName(x.windowClass, y.windowClass);
        ExpectSameName(x.title, y.title);
        EXPECT_EQ(x.creationData, y.creationData);
    }
}

TEST(DialogTemplate, BothLayoutsSurviveWritingAndReading) {
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "classic");
        DialogTemplate original = MainLike(extended);
        original.menu = Ordinal(5);
        if (!extended) original.helpId = 0;
        // The whole template must come out padded to a multiple of four bytes.
        std::vector<uint8_t> bytes = WriteDialogTemplate(original);
        EXPECT_EQ(bytes.size() % 4, 0u);
        DialogTemplate read;
        ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), read));
        if (!extended) {
            // The classic layout has no help ids, weights or charsets.
            for (DialogTemplateItem& item : original.items) item.helpId = 0;
        }
        ExpectSameTemplate(original, read);
    }
}

// With no items, only the header is written, so the leading bytes can be compared against a fixed
// expected layout.
TEST(DialogTemplate, ExtendedHeaderIsLaidOutAsThePlatformReadsIt) {
    DialogTemplate dialog = MainLike(true);
    dialog.items.clear();
    std::vector<uint8_t> bytes = WriteDialogTemplate(dialog);
    const std::vector<uint8_t> head = {1, 0,    0xFF, 0xFF, 3, 0, 0, 0, 0x80, 0,    1, 0,    0x48,
                                       0, 0xCA, 0x84, 0,    0, 0, 0, 0, 0,    0xD5, 2, 0x41, 1};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
}

TEST(DialogTemplate, ClassIdItemsAreTakenOutInOrderAndTheRestStays) {
    DialogTemplate dialog = MainLike(true);
    // Items whose class is braced class-id text are taken out in template order, keeping their
    // creation data. The rest stay in their own order and still round-trip.
    std::vector<DialogTemplateItem> taken = TakeClassIdItems(dialog);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].id, 1012u);
    EXPECT_EQ(taken[0].creationData, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(taken[1].id, 1001u);
    ASSERT_EQ(dialog.items.size(), 2u);
    EXPECT_EQ(dialog.items[0].id, 1002u);
    EXPECT_EQ(dialog.items[1].id, 1015u);

    std::vector<uint8_t> bytes = WriteDialogTemplate(dialog);
    DialogTemplate read;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), read));
    ExpectSameTemplate(dialog, read);
}

TEST(DialogTemplate, EveryCutShortTemplateIsRefused) {
    std::vector<uint8_t> bytes = WriteDialogTemplate(MainLike(true));
    DialogTemplate read;
    // The last item's padding is optional; anything shorter than its data is not.
    const size_t whole = bytes.size() - 1;
    ASSERT_EQ(bytes[whole - 1], 9);  // the last byte of the last item's data
    for (size_t size = 0; size < whole; ++size) {
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), size, read)) << size;
    }
    EXPECT_TRUE(ParseDialogTemplate(bytes.data(), whole, read));
    EXPECT_FALSE(ParseDialogTemplate(nullptr, 0, read));
}

TEST(DialogTemplate, CreationDataLongerThanTheTemplateIsRefused) {
    DialogTemplate dialog = MainLike(true);
    // Only the first item is kept, the one with the five data bytes 1 to 5.
    dialog.items.resize(1);
    std::vector<uint8_t> bytes = WriteDialogTemplate(dialog);
    // The item's data count sits right before its five bytes of data.
    const std::vector<uint8_t> countAndData = {5, 0, 1, 2, 3, 4, 5};
    // Searches for the 16-bit count 5 (little-endian 5, 0) right before the data bytes, to find
    // where the count sits.
    auto found = std::search(bytes.begin(), bytes.end(), countAndData.begin(), countAndData.end());
    ASSERT_NE(found, bytes.end());
    const size_t countAt = static_cast<size_t>(found - bytes.begin());
    // The count becomes 255, far more than the bytes left, so the parser must refuse it rather
    // than read past the end.
    bytes[countAt] = 0xFF;
    DialogTemplate read;
    EXPECT_FALSE(ParseDialogTemplate(bytes.data(), bytes.size(), read));
}

TEST(DialogTemplate, ClassIdNames) {
    struct Case {
        const char* name;
        TemplateName windowClass;
        bool classId;
    } cases[] = {
        {"upper case", Text(u"{C728DAB8-FDF5-4CD7-89DD-879D25794C77}"), true},
        {"lower case", Text(u"{c728dab8-fdf5-4cd7-89dd-879d25794c77}"), true},
        {"no braces", Text(u"C728DAB8-FDF5-4CD7-89DD-879D25794C77"), false},
        {"dash misplaced", Text(u"{C728DAB8F-DF5-4CD7-89DD-879D25794C77}"), false},
        {"not hex", Text(u"{G728DAB8-FDF5-4CD7-89DD-879D25794C77}"), false},
        {"one short", Text(u"{C728DAB8-FDF5-4CD7-89DD-879D25794C7}"), false},
        {"window class", Text(u"Static"), false},
        {"ordinal class", Ordinal(0x0080), false},
    };
    // Based on these cases, a class-id name is text with braces around an 8-4-4-4-12 group of hex
    // digits in either case; an ordinal class never counts.
    for (const Case& c : cases) {
        DialogTemplateItem item;
        item.windowClass = c.windowClass;
        EXPECT_EQ(IsClassIdItem(item), c.classId) << c.name;
    }
}

}  // namespace
}  // namespace framework

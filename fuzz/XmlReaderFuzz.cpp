// The XML reader on arbitrary text: load, a full walk with every query, path selection.
// The first line of the input is taken as a path to select when it starts with "/".

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Text.h"
#include "formats/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string path = "//update";
    if (!bytes.empty() && bytes[0] == '/') {
        std::size_t end = bytes.find('\n');
        path = bytes.substr(0, end);
        bytes = end == std::string::npos ? std::string() : bytes.substr(end + 1);
    }
    std::wstring text = platform::FromUtf8(bytes);
    std::wstring widePath = platform::FromUtf8(path);

    formats::XmlReader reader;
    if (!reader.LoadXml(text)) return 0;
    int steps = 0;
    while (reader.Read() && ++steps < 100000) {
        reader.Name();
        reader.Value();
        reader.NodeType();
        reader.HasChildren();
        reader.Depth();
        if (reader.HasAttributes()) {
            for (bool ok = reader.MoveToFirstAttribute(); ok; ok = reader.MoveToNextAttribute()) {
                reader.Name();
                reader.Value();
            }
            reader.MoveToAttribute(L"id");
        }
        if (steps % 7 == 0) reader.ReadString();
        if (steps % 11 == 0) reader.SkipTo(reader.Depth() - 1);
    }
    for (bool ok = reader.SelectFirst(widePath); ok; ok = reader.SelectNext()) {
        reader.Name();
        reader.Value();
        reader.Read();
    }
    reader.SelectSingle(widePath);
    return 0;
}

#pragma once
// Records what the skin set asks of the windowing system. Bitmaps are numbered in load
// order (1, 2, ...); their sizes come from the file name.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "skin/SkinPlatform.h"

namespace skin {

struct RecordedCopy {
    DeviceContext dc = nullptr;
    BitmapHandle bitmap = nullptr;
    BlitOp op;
};

class FakeSkinPlatform final : public ISkinPlatform {
public:
    std::map<std::wstring, Size> sizes;  // by file name; others are 10 x 10
    std::set<std::wstring> unloadable;   // file names that are not bitmaps
    std::vector<std::wstring> loaded;    // paths, in order
    std::vector<BitmapHandle> grayed, released;
    std::vector<RecordedCopy> copies;
    int sizingFrame = 4;
    int quitPosts = 0;

    BitmapHandle LoadBitmapFile(const std::wstring& path) override {
        loaded.push_back(path);
        std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        if (unloadable.count(name)) return nullptr;
        BitmapHandle handle = reinterpret_cast<BitmapHandle>(m_next++);
        m_names[handle] = name;
        return handle;
    }
    Size BitmapSize(BitmapHandle bitmap) override {
        auto it = sizes.find(m_names.at(bitmap));
        return it == sizes.end() ? Size{10, 10} : it->second;
    }
    void TurnGray(BitmapHandle bitmap) override { grayed.push_back(bitmap); }
    void ReleaseBitmap(BitmapHandle bitmap) override { released.push_back(bitmap); }
    void Copy(DeviceContext dc, BitmapHandle bitmap, const BlitOp& op) override {
        copies.push_back({dc, bitmap, op});
    }
    int SizingFrameWidth() override { return sizingFrame; }
    void PostQuit() override { ++quitPosts; }

    const std::wstring& NameOf(BitmapHandle bitmap) const { return m_names.at(bitmap); }

private:
    std::uintptr_t m_next = 1;
    std::map<BitmapHandle, std::wstring> m_names;
};

}  // namespace skin

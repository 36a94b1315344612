#pragma once
// A records folder for the crash tests: "<temp>\pelbo-crash-<process>-<n>\Crashes", of
// which neither level exists at first, removed with everything in it at the end.

#include <windows.h>

#include <string>
#include <vector>

namespace app::crashtest {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::wstring& Records() const { return m_records; }
    std::wstring PathOf(const std::wstring& name) const { return m_records + L"\\" + name; }

    // Creates the folder and a file in it with the given bytes and last write time.
    void Put(const std::wstring& name, const std::string& bytes, const SYSTEMTIME& written);
    bool Has(const std::wstring& name) const;
    std::string Read(const std::wstring& name) const;
    // Names of the files in the folder that match `pattern`, sorted.
    std::vector<std::wstring> Names(const wchar_t* pattern = L"*") const;

private:
    std::wstring m_root;
    std::wstring m_records;
};

// UTF-16 text as the record writes it: code page 936.
std::string ToGbk(const std::wstring& text);

}  // namespace app::crashtest

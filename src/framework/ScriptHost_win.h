#pragma once
// A script engine of the system (JScript) hosted in the program, with named objects the
// scripts see as globals. The client uses it to run the guide page's own script where the
// hosted browser cannot show the page.

#include <windows.h>
#include <activscp.h>

#include <map>
#include <string>

#include "platform/ComPtr_win.h"

namespace framework {

class CScriptHost {
public:
    CScriptHost();
    ~CScriptHost();
    CScriptHost(const CScriptHost&) = delete;
    CScriptHost& operator=(const CScriptHost&) = delete;

    // Starts the engine of `language`; false when the system has none.
    bool Start(const wchar_t* language = L"JScript");
    // A global the scripts see under `name`; call before Run.
    bool AddObject(const std::wstring& name, IDispatch* object);
    // Runs the text; false with the engine's description in `error` on a script error.
    bool Run(const std::wstring& code, std::wstring* error = nullptr);
    void Close();

private:
    class Site;
    Site* m_site = nullptr;  // one reference of ours
    platform::ComPtr<IActiveScript> m_engine;
    platform::ComPtr<IActiveScriptParse> m_parse;
};

}  // namespace framework

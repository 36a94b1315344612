#pragma once
// Windows tests' handle on the demo update service (update_service.py): started as a
// Unix process from inside Wine on a free loopback port, in a scratch folder of its own,
// and told to end when the owner goes.

#include <cstdint>
#include <string>

namespace testsupport {

class DemoUpdateService {
public:
    DemoUpdateService() = default;
    ~DemoUpdateService() { Stop(); }
    DemoUpdateService(const DemoUpdateService&) = delete;
    DemoUpdateService& operator=(const DemoUpdateService&) = delete;

    // Starts the service with a catalogue (JSON text; empty: its demo catalogue, whose
    // packages are the stand-in package of the build's "packages" folder) and start-up switches
    // (JSON object text; empty: none), on `port` (0: a free one). False with Error() when it
    // did not come up.
    bool Start(const std::string& catalogueJson = {}, const std::string& switchesJson = {},
               uint16_t port = 0);
    void Stop();

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::wstring Url(const std::wstring& path) const;
    // Changes switches at run time (POST /_control with a JSON object).
    bool Control(const std::string& json);
    // The request log: one JSON line (UTF-8) per request so far.
    std::string Log() const;
    // The service's scratch folder (with a trailing backslash).
    const std::wstring& Folder() const { return m_folder; }
    const std::wstring& Error() const { return m_error; }

private:
    uint16_t m_port = 0;
    std::wstring m_folder;
    std::wstring m_error;
};

// The release signature of a package file made with the build's demo key, as the demo
// service signs what it offers (base64; empty when the key or the file cannot be read).
std::wstring SignWithDemoKey(const std::wstring& path, const std::wstring& id,
                             const std::wstring& name, const std::wstring& version);

}  // namespace testsupport

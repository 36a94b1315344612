#pragma once
// What every HTTP transport of the program must do when it opens an address, as one table
// of cases run against the scripted fake and against WinINet with the demo update
// service, so that the fake cannot drift.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/tests/ContractCase.h"

namespace platform::contract {

struct HttpSite {
    IHttpTransport& transport;
    std::wstring fileUrl;  // a file of `fileSize` bytes
    uint32_t fileSize;
    std::wstring missingUrl;  // an address on the same host where nothing is
};

struct HttpTransportCase {
    const char* name;
    void (*run)(HttpSite& site);
};

const std::vector<HttpTransportCase>& HttpTransportCases();

inline void PrintTo(const HttpTransportCase& item, std::ostream* out) { *out << item.name; }

}  // namespace platform::contract

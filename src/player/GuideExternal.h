#pragma once
// What the guide page may ask of the client through its external object, with the
// arguments already checked and turned into plain values.

#include <cstdint>
#include <string>

namespace player {

// The external object's methods in the order of their dispatch ids (1 to 10).
enum GuideExternalId : std::int32_t {
    kExtFireEvent = 1,
    kExtFireEvent2,
    kExtFireEvent3,
    kExtGetPelboVersion,
    kExtGetAllReservation,
    kExtSendReservation,
    kExtDeleteReservation,
    kExtGetCookie,
    kExtSetCookie,
    kExtDelCookie,
};

struct GuidePlayRequest {
    std::wstring address;
    std::wstring kind;
    std::int32_t number = 0;
    std::wstring name;
    std::wstring parameters[4];
    std::wstring extras[2];
};

class IGuideExternal {
public:
    virtual ~IGuideExternal() = default;
    // The three play requests: only the fields their callers give are filled.
    virtual std::int32_t FireEvent(const GuidePlayRequest& request) = 0;
    virtual std::int32_t FireEvent2(const GuidePlayRequest& request) = 0;
    virtual std::int32_t FireEvent3(const GuidePlayRequest& request) = 0;
    virtual std::wstring GetPelboVersion() = 0;
    virtual std::wstring GetAllReservation(const std::wstring& listKey) = 0;
    virtual std::int32_t SendReservation(const std::wstring& listKey, const std::wstring& rid,
                                         const std::wstring& rchannel, const std::wstring& rtitle,
                                         const std::wstring& rstarttime,
                                         const std::wstring& rmediaid) = 0;
    virtual std::int32_t DeleteReservation(const std::wstring& listKey,
                                           const std::wstring& rid) = 0;
    virtual std::wstring GetCookie(const std::wstring& name) = 0;
    virtual std::int32_t SetCookie(const std::wstring& name, const std::wstring& value) = 0;
    virtual std::int32_t DelCookie(const std::wstring& name) = 0;
};

}  // namespace player

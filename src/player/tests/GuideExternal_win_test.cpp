#include "player/GuideExternal_win.h"

#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "platform/ComPtr_win.h"

namespace player {
namespace {

class RecordingExternal final : public IGuideExternal {
public:
    std::vector<std::wstring> calls;
    GuidePlayRequest lastRequest;
    std::int32_t answer = 1;

    std::int32_t FireEvent(const GuidePlayRequest& r) override { return Play(L"FireEvent", r); }
    std::int32_t FireEvent2(const GuidePlayRequest& r) override { return Play(L"FireEvent2", r); }
    std::int32_t FireEvent3(const GuidePlayRequest& r) override { return Play(L"FireEvent3", r); }
    std::wstring GetPelboVersion() override {
        calls.push_back(L"version");
        return L"1.0.0.7";
    }
    std::wstring GetAllReservation(const std::wstring& key) override {
        calls.push_back(L"all " + key);
        return L"[{\"rid\":\"1\"}]";
    }
    std::int32_t SendReservation(const std::wstring& key, const std::wstring& rid,
                                 const std::wstring& channel, const std::wstring& title,
                                 const std::wstring& start, const std::wstring& media) override {
        calls.push_back(L"send " + key + L"|" + rid + L"|" + channel + L"|" + title + L"|" + start +
                        L"|" + media);
        return answer;
    }
    std::int32_t DeleteReservation(const std::wstring& key, const std::wstring& rid) override {
        calls.push_back(L"delete " + key + L"|" + rid);
        return answer;
    }
    std::wstring GetCookie(const std::wstring& name) override {
        calls.push_back(L"get " + name);
        return L"v=" + name;
    }
    std::int32_t SetCookie(const std::wstring& name, const std::wstring& value) override {
        calls.push_back(L"set " + name + L"=" + value);
        return answer;
    }
    std::int32_t DelCookie(const std::wstring& name) override {
        calls.push_back(L"del " + name);
        return answer;
    }

private:
    std::int32_t Play(const wchar_t* name, const GuidePlayRequest& request) {
        calls.push_back(name);
        lastRequest = request;
        return answer;
    }
};

framework::Variant Text(const std::wstring& text) { return framework::Variant(text); }
framework::Variant Number(long value) { return framework::Variant(value); }
framework::Variant Null() {
    framework::Variant value;
    V_VT(value.Put()) = VT_NULL;
    return value;
}
framework::Variant Double(double number) {
    framework::Variant value;
    VARIANT* raw = value.Put();
    V_VT(raw) = VT_R8;
    V_R8(raw) = number;
    return value;
}

class GuideExternalTest : public ::testing::Test {
protected:
    void SetUp() override { *m_object.Put() = new CGuideExternal(&m_target); }

    DISPID IdOf(const wchar_t* name) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        m_lastHr = m_object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        return id;
    }

    // Calls the method with its arguments in declared order, as a script does.
    HRESULT Call(const wchar_t* name, std::vector<framework::Variant> args,
                 framework::Variant* result = nullptr, UINT* argumentError = nullptr,
                 WORD flags = DISPATCH_METHOD) {
        std::vector<VARIANT> stored;
        for (auto it = args.rbegin(); it != args.rend(); ++it) stored.push_back(it->Get());
        DISPPARAMS params = {stored.empty() ? nullptr : stored.data(), nullptr,
                             static_cast<UINT>(stored.size()), 0};
        framework::Variant ignored;
        return m_object->Invoke(IdOf(name), IID_NULL, 0, flags, &params,
                                (result ? result : &ignored)->Put(), nullptr, argumentError);
    }

    RecordingExternal m_target;
    platform::ComPtr<CGuideExternal> m_object;
    HRESULT m_lastHr = S_OK;
};

TEST_F(GuideExternalTest, NamesHaveTheirIdsInOrder) {
    const wchar_t* names[] = {L"FireEvent",         L"FireEvent2",        L"FireEvent3",
                              L"GetPelboVersion",   L"GetAllReservation", L"SendReservation",
                              L"DeleteReservation", L"getCookie",         L"setCookie",
                              L"delCookie"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(IdOf(names[i]), i + 1) << i;
        EXPECT_EQ(m_lastHr, S_OK);
    }
    EXPECT_EQ(IdOf(L"GETCOOKIE"), kExtGetCookie);
    IdOf(L"eval");
    EXPECT_EQ(m_lastHr, DISP_E_UNKNOWNNAME);
}

TEST_F(GuideExternalTest, EveryArgumentIsCoercedToItsType) {
    // A by-reference text, as a script engine may pass a variable.
    BSTR kind = SysAllocString(L"vod");
    framework::Variant byRef;
    V_VT(byRef.Put()) = VT_BSTR | VT_BYREF;
    V_BSTRREF(const_cast<VARIANT*>(&byRef.Get())) = &kind;
    m_target.answer = 1;
    framework::Variant result;
    ASSERT_EQ(Call(L"FireEvent3",
                   {Text(L"pelbo://vod/9"), byRef, Text(L"42"), Null(), Number(7),
                    framework::Variant(), Double(2.5), Text(L"p4"), Text(L"  e1 "), Null()},
                   &result),
              S_OK);
    SysFreeString(kind);
    ASSERT_EQ(m_target.calls, std::vector<std::wstring>{L"FireEvent3"});
    const GuidePlayRequest& r = m_target.lastRequest;
    EXPECT_EQ(r.address, L"pelbo://vod/9");
    EXPECT_EQ(r.kind, L"vod");
    EXPECT_EQ(r.number, 42);
    EXPECT_EQ(r.name, L"");
    EXPECT_EQ(r.parameters[0], L"7");
    EXPECT_EQ(r.parameters[1], L"");
    EXPECT_EQ(r.parameters[2], L"2.5");
    EXPECT_EQ(r.parameters[3], L"p4");
    EXPECT_EQ(r.extras[0], L"  e1 ");
    EXPECT_EQ(r.extras[1], L"");
    EXPECT_EQ(result.Type(), VT_I4);
    EXPECT_EQ(V_I4(&result.Get()), 1);
}

TEST_F(GuideExternalTest, AWrongArgumentCountCallsNothing) {
    struct Case {
        const wchar_t* name;
        size_t count;
    } cases[] = {{L"FireEvent", 3},       {L"FireEvent", 5},         {L"FireEvent2", 4},
                 {L"FireEvent3", 8},      {L"GetPelboVersion", 1},   {L"GetAllReservation", 1},
                 {L"SendReservation", 5}, {L"DeleteReservation", 3}, {L"getCookie", 0},
                 {L"setCookie", 1},       {L"delCookie", 2}};
    for (const Case& c : cases) {
        std::vector<framework::Variant> args(c.count, Text(L"1"));
        EXPECT_EQ(Call(c.name, args), DISP_E_BADPARAMCOUNT) << c.name << " " << c.count;
    }
    EXPECT_TRUE(m_target.calls.empty());
}

TEST_F(GuideExternalTest, ANumberThatIsNotOneIsRefusedWithItsPosition) {
    UINT argumentError = 99;
    EXPECT_EQ(Call(L"FireEvent", {Text(L"a"), Text(L"p2p"), Text(L"abc"), Text(L"n")}, nullptr,
                   &argumentError),
              DISP_E_TYPEMISMATCH);
    // The third declared argument sits second in the call's array of four.
    EXPECT_EQ(argumentError, 1u);
    EXPECT_TRUE(m_target.calls.empty());
}

TEST_F(GuideExternalTest, TextResultsAndTheStoreAnswerReachThePage) {
    framework::Variant result;
    ASSERT_EQ(Call(L"getCookie", {Text(L"uid")}, &result), S_OK);
    ASSERT_EQ(result.Type(), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&result.Get()), L"v=uid");

    ASSERT_EQ(Call(L"GetAllReservation", {Text(L"list"), Null()}, &result), S_OK);
    ASSERT_EQ(result.Type(), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&result.Get()), L"[{\"rid\":\"1\"}]");

    ASSERT_EQ(Call(L"GetPelboVersion", {}, &result), S_OK);
    EXPECT_STREQ(V_BSTR(&result.Get()), L"1.0.0.7");

    // A refused write is reported as the store reported it.
    m_target.answer = 0;
    ASSERT_EQ(Call(L"setCookie", {Text(L"uid"), Number(5)}, &result), S_OK);
    EXPECT_EQ(V_I4(&result.Get()), 0);
    ASSERT_EQ(
        Call(L"SendReservation",
             {Text(L"k"), Text(L"r"), Text(L"c"), Text(L"t"), Text(L"s"), Text(L"m")}, &result),
        S_OK);
    EXPECT_EQ(m_target.calls.back(), L"send k|r|c|t|s|m");
}

TEST_F(GuideExternalTest, NamedArgumentsPutsAndADetachedObjectCallNothing) {
    framework::Variant arg = Text(L"x");
    VARIANT stored = arg.Get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&stored, &named, 1, 1};
    framework::Variant result;
    EXPECT_EQ(m_object->Invoke(kExtGetCookie, IID_NULL, 0, DISPATCH_METHOD, &params, result.Put(),
                               nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    EXPECT_EQ(Call(L"getCookie", {Text(L"x")}, nullptr, nullptr, DISPATCH_PROPERTYPUT),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        m_object->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &params, result.Put(), nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    m_object->Detach();
    EXPECT_EQ(Call(L"getCookie", {Text(L"x")}), E_UNEXPECTED);
    EXPECT_TRUE(m_target.calls.empty());
}

TEST_F(GuideExternalTest, QueryInterfaceClearsItsOutPointer) {
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(m_object->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_object->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

}  // namespace
}  // namespace player

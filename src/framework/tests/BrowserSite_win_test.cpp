/*
 * Tests the document host handler of CBrowserSite on its own, with no container and no browser.
 * The site is built with a null container and the recording owner, and each test calls the
 * IDocHostUIHandler it hands out through InternalQueryInterface. The owner gives fixed answers,
 * except its external object, which a test sets and clears.
 */
#include "framework/BrowserHost_win.h"

#include <gtest/gtest.h>

#include <string>

namespace framework {
namespace {

class RecordingOwner final : public IBrowserOwner {
public:
    // Not owned here: ExternalObject adds a reference before handing it out, and the caller
    // releases that one.
    IDispatch* external = nullptr;
    IDispatch* ExternalObject() override {
        if (external) external->AddRef();
        return external;
    }
    std::wstring OptionKeyPath() override { return L"Software\\Orvex\\Zereru\\Config\\Embed"; }
    bool OnBeforeNavigate(const std::wstring&, bool) override { return false; }
    bool OnNavigateComplete(const std::wstring&, bool) override { return false; }
    void OnDocumentComplete(const std::wstring&, bool) override {}
    void OnNavigateError(const std::wstring&, bool, std::int32_t) override {}
    bool OnNewWindow(const std::wstring&) override { return true; }
    void OnElementClick(const std::wstring&, IElementAttributes&) override {}
};

class BrowserSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_site = new CBrowserSite(nullptr, &m_owner);
        ASSERT_EQ(m_site->InternalQueryInterface(IID_IDocHostUIHandler,
                                                 reinterpret_cast<void**>(m_handler.Put())),
                  S_OK);
    }
    // The handler's reference goes first, then the site's own reference from its creation.
    void TearDown() override {
        m_handler.Reset();
        m_site->InternalRelease();
    }

    RecordingOwner m_owner;
    CBrowserSite* m_site = nullptr;
    platform::ComPtr<IDocHostUIHandler> m_handler;
};

TEST_F(BrowserSiteTest, F5IsTakenAndOtherKeysGoToThePage) {
    MSG f5 = {nullptr, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    MSG f5Up = {nullptr, WM_KEYUP, VK_F5, 0, 0, {0, 0}};
    MSG enter = {nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    // S_OK tells the browser the site took the key. Only the F5 key-down is taken; the key-up,
    // other keys and a null message get S_FALSE and reach the page.
    EXPECT_EQ(m_handler->TranslateAccelerator(&f5, nullptr, 0), S_OK);
    EXPECT_EQ(m_handler->TranslateAccelerator(&f5Up, nullptr, 0), S_FALSE);
    EXPECT_EQ(m_handler->TranslateAccelerator(&enter, nullptr, 0), S_FALSE);
    EXPECT_EQ(m_handler->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);
}

TEST_F(BrowserSiteTest, ThePageHasNoContextMenu) {
    POINT point = {10, 10};
    // S_OK means the menu was dealt with, so the browser shows none of its own.
    EXPECT_EQ(m_handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &point, nullptr, nullptr), S_OK);
}

TEST_F(BrowserSiteTest, TheOptionKeyIsHandedOverInTaskMemory) {
    // A null out pointer is refused before anything is allocated.
    EXPECT_EQ(m_handler->GetOptionKeyPath(nullptr, 0), E_INVALIDARG);
    LPOLESTR key = nullptr;
    ASSERT_EQ(m_handler->GetOptionKeyPath(&key, 0), S_OK);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, L"Software\\Orvex\\Zereru\\Config\\Embed");
    CoTaskMemFree(key);

    // Texts are measured up to 256 characters.
    LPOLESTR copy = nullptr;
    // A 300-character text comes back cut to its first 256 characters.
    ASSERT_EQ(CopyToTaskMemory(std::wstring(300, L'k'), &copy), S_OK);
    EXPECT_EQ(wcslen(copy), 256u);
    CoTaskMemFree(copy);
}

TEST_F(BrowserSiteTest, TheExternalObjectIsTheOwnersWithAReference) {
    IDispatch* external = nullptr;
    // With no external object from the owner the answer is S_FALSE and the out pointer is set to
    // null.
    EXPECT_EQ(m_handler->GetExternal(&external), S_FALSE);
    EXPECT_EQ(external, nullptr);

    // Any automation object serves: the site's own ambient properties will do.
    platform::ComPtr<IDispatch> object;
    ASSERT_EQ(m_site->InternalQueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.Put())),
              S_OK);
    m_owner.external = object.Get();
    ASSERT_EQ(m_handler->GetExternal(&external), S_OK);
    EXPECT_EQ(external, object.Get());
    external->Release();

    // After Detach the site no longer asks its owner, so the answer is S_FALSE even though the
    // owner still has an object.
    m_site->Detach();
    EXPECT_EQ(m_handler->GetExternal(&external), S_FALSE);
    m_owner.external = nullptr;
    EXPECT_EQ(m_handler->GetExternal(nullptr), E_POINTER);
}

}  // namespace
}  // namespace framework

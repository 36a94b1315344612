#include "player/GuardedGuideCalls.h"

#include <gtest/gtest.h>

namespace player {
namespace {

class CountingCalls final : public IGuideExternal {
public:
    int calls = 0;
    std::int32_t FireEvent(const GuidePlayRequest&) override { return ++calls, 1; }
    std::int32_t FireEvent2(const GuidePlayRequest&) override { return ++calls, 1; }
    std::int32_t FireEvent3(const GuidePlayRequest&) override { return ++calls, 1; }
    std::wstring GetPelboVersion() override { return ++calls, L"1.0"; }
    std::wstring GetAllReservation(const std::wstring&) override { return ++calls, L"[]"; }
    std::int32_t SendReservation(const std::wstring&, const std::wstring&, const std::wstring&,
                                 const std::wstring&, const std::wstring&,
                                 const std::wstring&) override {
        return ++calls, 1;
    }
    std::int32_t DeleteReservation(const std::wstring&, const std::wstring&) override {
        return ++calls, 1;
    }
    std::wstring GetCookie(const std::wstring&) override { return ++calls, L"v"; }
    std::int32_t SetCookie(const std::wstring&, const std::wstring&) override { return ++calls, 1; }
    std::int32_t DelCookie(const std::wstring&) override { return ++calls, 1; }
};

// Every call once; the sum of what the numeric calls answered and whether any text came.
struct Answers {
    int numbers = 0;
    bool anyText = false;
};

Answers CallEverything(IGuideExternal& calls) {
    Answers answers;
    GuidePlayRequest request;
    answers.numbers +=
        calls.FireEvent(request) + calls.FireEvent2(request) + calls.FireEvent3(request) +
        calls.SendReservation(L"k", L"r", L"c", L"t", L"s", L"m") +
        calls.DeleteReservation(L"k", L"r") + calls.SetCookie(L"n", L"v") + calls.DelCookie(L"n");
    const std::wstring texts =
        calls.GetPelboVersion() + calls.GetAllReservation(L"k") + calls.GetCookie(L"n");
    answers.anyText = !texts.empty();
    return answers;
}

TEST(GuardedGuideCalls, AnOpenGatePassesEveryCall) {
    CountingCalls target;
    GuardedGuideCalls guarded([&]() -> IGuideExternal* { return &target; });
    const Answers answers = CallEverything(guarded);
    EXPECT_EQ(target.calls, 10);
    EXPECT_EQ(answers.numbers, 7);
    EXPECT_TRUE(answers.anyText);
}

TEST(GuardedGuideCalls, AClosedGateRefusesEveryCall) {
    CountingCalls target;
    GuardedGuideCalls guarded([]() -> IGuideExternal* { return nullptr; });
    const Answers answers = CallEverything(guarded);
    EXPECT_EQ(target.calls, 0);
    EXPECT_EQ(answers.numbers, 0);
    EXPECT_FALSE(answers.anyText);
}

}  // namespace
}  // namespace player

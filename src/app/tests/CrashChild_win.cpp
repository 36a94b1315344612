// The program that the crash guard tests run: it holds the guard as the client does and
// then fails in the way its first argument names.

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "app/CrashGuard_win.h"
#include "app/tests/CrashChild_win.h"

namespace app::crashchild {

// A base whose constructor reaches its own pure function through a pointer the compiler
// cannot see through, as a call from a base constructor or destructor does in real code.
// The classes have external linkage: in an unnamed namespace the compiler would know every
// override and call Circle::Draw directly.
class Shape {
public:
    Shape();
    virtual ~Shape() = default;
    virtual void Draw() = 0;
};

Shape* volatile g_constructing = nullptr;

__attribute__((noinline)) void DrawConstructing() { g_constructing->Draw(); }

Shape::Shape() {
    g_constructing = this;
    DrawConstructing();
}

class Circle : public Shape {
public:
    void Draw() override {}
};

}  // namespace app::crashchild

namespace {

app::CrashGuard theCrashGuard;

using namespace app::crashchild;

void AccessViolationOnWorker() {
    std::thread worker([] {
        volatile int* volatile target = nullptr;
        *target = 1;
    });
    worker.join();
}

void DivideByZero() {
    volatile int dividend = 1;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

void PureCall() { Circle circle; }

// Never reached; it keeps the compiler from seeing that the recursion never ends.
volatile int g_deepest = -1;

__attribute__((noinline)) int Recurse(int depth) {
    if (depth == g_deepest) return 0;
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

void EscapedExceptionOnWorker() {
    std::thread worker([] { throw std::runtime_error("escaped"); });
    worker.join();
}

unsigned InvalidParameter() {
    char* volatile destination = nullptr;
    const errno_t result = strcpy_s(destination, 4, "x");
    return result == EINVAL ? kExitInvalidParameterRefused : kExitInvalidParameterAccepted;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || !app::CrashGuard::SetRecordFolder(argv[2])) return kExitBadArguments;
    const std::wstring_view mode = argv[1];
    if (mode == kAccessViolationOnWorker) {
        AccessViolationOnWorker();
    } else if (mode == kDivideByZero) {
        DivideByZero();
    } else if (mode == kPureCall) {
        PureCall();
    } else if (mode == kStackOverflow) {
        return Recurse(0);
    } else if (mode == kEscapedExceptionOnWorker) {
        EscapedExceptionOnWorker();
    } else if (mode == kInvalidParameter) {
        return static_cast<int>(InvalidParameter());
    } else {
        return kExitBadArguments;
    }
    return kExitSurvived;
}

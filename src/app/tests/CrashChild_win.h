#pragma once
// What the crash guard tests and their child program agree on: the child's way to fail
// (its first argument), and the exit codes with which it ends when it does not crash.
// Its second argument is the folder for crash records.

namespace app::crashchild {

constexpr const wchar_t* kAccessViolationOnWorker = L"access-violation-on-worker";
constexpr const wchar_t* kDivideByZero = L"divide-by-zero";
constexpr const wchar_t* kPureCall = L"pure-call";
constexpr const wchar_t* kStackOverflow = L"stack-overflow";
constexpr const wchar_t* kEscapedExceptionOnWorker = L"escaped-exception-on-worker";
constexpr const wchar_t* kInvalidParameter = L"invalid-parameter";

constexpr unsigned kExitBadArguments = 2;
// The way to fail did not end the process.
constexpr unsigned kExitSurvived = 40;
// The run-time function given an invalid argument returned EINVAL.
constexpr unsigned kExitInvalidParameterRefused = 41;
// It returned something else.
constexpr unsigned kExitInvalidParameterAccepted = 42;

}  // namespace app::crashchild

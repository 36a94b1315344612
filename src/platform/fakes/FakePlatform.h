#pragma once
// One fake of every platform service, wired together (the profile files live in the fake
// file system), and the bundle that logic under test receives.

#include "platform/Platform.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeFileSystem.h"
#include "platform/fakes/FakeMessageBox.h"
#include "platform/fakes/FakeProfileFiles.h"
#include "platform/fakes/FakeRegistry.h"
#include "platform/fakes/FakeStringTable.h"

namespace platform {

class FakePlatform {
public:
    FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    Platform& Services() { return m_services; }

    FakeRegistry& Registry() { return m_registry; }
    FakeProfileFiles& Profiles() { return m_profiles; }
    FakeFileSystem& Files() { return m_files; }
    FakeClock& Clock() { return m_clock; }
    FakeMessageBox& Messages() { return m_messages; }
    FakeStringTable& Strings() { return m_strings; }

private:
    FakeRegistry m_registry;
    FakeFileSystem m_files;
    FakeProfileFiles m_profiles;
    FakeClock m_clock;
    FakeMessageBox m_messages;
    FakeStringTable m_strings;
    Platform m_services;
};

}  // namespace platform

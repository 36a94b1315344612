/*
 * Wires the fakes so profile files live in the fake file system.
 */
#include "platform/fakes/FakePlatform.h"

namespace platform {

FakePlatform::FakePlatform()
    : m_profiles(&m_files), m_services{m_registry, m_profiles, m_files,
                                       m_clock,    m_messages, m_strings} {}

}  // namespace platform

#pragma once
// Owner of one COM interface pointer; every Release in the program goes through it.

#include <unknwn.h>

#include <utility>

namespace platform {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->AddRef();
    }
    ComPtr& operator=(const ComPtr& other) {
        if (this != &other) {
            if (other.m_ptr) other.m_ptr->AddRef();
            Reset();
            m_ptr = other.m_ptr;
        }
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For functions that hand out a new reference: releases what was held first.
    T** Put() {
        Reset();
        return &m_ptr;
    }
    void Reset() {
        if (T* p = std::exchange(m_ptr, nullptr)) p->Release();
    }

private:
    T* m_ptr = nullptr;
};

}  // namespace platform

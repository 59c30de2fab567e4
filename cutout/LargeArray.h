// Arrays of a picture's size: whole pages from the kernel, asking for huge pages so that touching
// hundreds of megabytes costs few page faults; they arrive filled with zeros.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace cutout {

// Zero-filled memory of at least bytes (also for 0), or null when there is none.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

template <class T> class LargeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    LargeArray() = default;
    // Check the result with operator bool: empty when the memory could not be had.
    explicit LargeArray(std::size_t n) : m_p(static_cast<T*>(AllocateLarge(n * sizeof(T)))), m_n(m_p ? n : 0)
    {
    }
    ~LargeArray() { reset(); }
    LargeArray(LargeArray&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)), m_n(std::exchange(o.m_n, 0)) {}
    LargeArray& operator=(LargeArray&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
            m_n = std::exchange(o.m_n, 0);
        }
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    void reset()
    {
        if (m_p)
            FreeLarge(m_p, m_n * sizeof(T));
        m_p = nullptr;
        m_n = 0;
    }
    T* get() const { return m_p; }
    std::size_t size() const { return m_n; }
    explicit operator bool() const { return m_p != nullptr; }
    T& operator[](std::size_t i) const { return m_p[i]; }

private:
    T* m_p = nullptr;
    std::size_t m_n = 0;
};

// A growing array on LargeArray storage; grows by doubling. push_back throws std::bad_alloc.
template <class T> class LargeVector {
public:
    void reserve(std::size_t n)
    {
        if (n > m_data.size())
            Regrow(n);
    }
    void push_back(const T& v)
    {
        if (m_size == m_data.size())
            Regrow(m_size ? 2 * m_size : 64);
        m_data[m_size++] = v;
    }
    void resize(std::size_t n) // shrinking only
    {
        if (n < m_size)
            m_size = n;
    }
    // n elements whose values the caller writes before reading them.
    void resize_for_overwrite(std::size_t n)
    {
        reserve(n);
        m_size = n;
    }
    void swap(LargeVector& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
    }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    void Regrow(std::size_t n)
    {
        LargeArray<T> bigger(n);
        if (!bigger)
            throw std::bad_alloc();
        for (std::size_t i = 0; i < m_size; ++i)
            bigger[i] = m_data[i];
        m_data = std::move(bigger);
    }

    LargeArray<T> m_data;
    std::size_t m_size = 0;
};

} // namespace cutout

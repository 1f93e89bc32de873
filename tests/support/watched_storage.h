#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace vesk::test {

// Room for one object that tells whether anything wrote into it after it was destroyed: the
// destroyed object's bytes are overwritten with a pattern, and a later write (a coroutine that
// resumed into the object and set a member) changes it. Without a sanitizer a write into freed
// memory shows nothing; here it fails the test, and a read of a virtual function through the
// pattern crashes it.
template<typename T>
class WatchedStorage {
public:
    WatchedStorage() = default;
    ~WatchedStorage()
    {
        if (m_object)
            m_object->~T();
    }
    WatchedStorage(const WatchedStorage &) = delete;
    WatchedStorage &operator=(const WatchedStorage &) = delete;

    template<typename... Args>
    T &emplace(Args &&...args)
    {
        m_object = new (m_bytes) T(std::forward<Args>(args)...);
        return *m_object;
    }

    T *get() const { return m_object; }

    void destroy()
    {
        m_object->~T();
        m_object = nullptr;
        std::fill(std::begin(m_bytes), std::end(m_bytes), kPattern);
    }

    // True once destroyed, while nothing has written into the object's bytes since.
    bool untouchedSinceDestroyed() const
    {
        return !m_object
            && std::all_of(std::begin(m_bytes), std::end(m_bytes), [](std::byte b) { return b == kPattern; });
    }

private:
    static constexpr std::byte kPattern{0xA5};
    alignas(T) std::byte m_bytes[sizeof(T)];
    T *m_object = nullptr;
};

} // namespace vesk::test

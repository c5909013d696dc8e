#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace files {

// An allocator that leaves a byte added by resize as it is instead of zeroing
// it: a file is read straight into the room that resize makes, and the read
// overwrites every byte that is kept, so that a large file's bytes are not
// written twice, once as zeros and once as read.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };

    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept  // NOLINT(google-explicit-constructor): allocators convert
    {
    }

    template <class U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// The bytes of a file read whole.
using Bytes = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

}  // namespace files

// Owns one CoreFoundation reference and releases it.
#pragma once

#include <new>
#include <utility>

#include "au_platform.h"

template <typename Ref>
class CFObject {
public:
    CFObject() = default;
    // Takes over a reference from a Create call; throws bad_alloc for null.
    static CFObject Created(Ref ref) {
        if (ref == nullptr) throw std::bad_alloc();
        return CFObject(ref);
    }
    // Adds a reference of our own.
    static CFObject Retained(Ref ref) {
        if (ref) CFRetain(ref);
        return CFObject(ref);
    }
    ~CFObject() { reset(); }
    CFObject(CFObject&& other) noexcept : mRef(std::exchange(other.mRef, nullptr)) {}
    CFObject& operator=(CFObject&& other) noexcept {
        if (this != &other) {
            reset();
            mRef = std::exchange(other.mRef, nullptr);
        }
        return *this;
    }
    Ref get() const { return mRef; }
    Ref release() { return std::exchange(mRef, nullptr); }
    void reset() {
        if (mRef) CFRelease(mRef);
        mRef = nullptr;
    }

private:
    explicit CFObject(Ref ref) : mRef(ref) {}
    Ref mRef = nullptr;
};

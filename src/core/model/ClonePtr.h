#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace TarelBarcode::Core {

// An owning pointer to a polymorphic model record that copies deeply, so that
// documents, groups and barcodes stay plain copyable values.
// Needs `std::unique_ptr<T> CloneOf(const T&)` found by ADL.
template <class T>
class ClonePtr {
public:
    ClonePtr() = default;
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ClonePtr(std::unique_ptr<U> p) : p_(std::move(p))
    {}
    ClonePtr(const ClonePtr& other) : p_(other.p_ ? CloneOf(*other.p_) : nullptr) {}
    ClonePtr(ClonePtr&&) noexcept = default;
    ClonePtr& operator=(const ClonePtr& other)
    {
        if (this != &other) p_ = other.p_ ? CloneOf(*other.p_) : nullptr;
        return *this;
    }
    ClonePtr& operator=(ClonePtr&&) noexcept = default;

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    std::unique_ptr<T> release() { return std::move(p_); }
    void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

private:
    std::unique_ptr<T> p_;
};

}  // namespace TarelBarcode::Core

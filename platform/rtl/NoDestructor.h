#pragma once
// A static object that is built on its first use and never destroyed. The destructors of other static
// objects may still reach it whatever their order, and so may the objects a library releases when the
// process ends with the library still loaded (glibc keeps a library loaded to the end once a
// thread-local object of it was built, whatever dlclose asks): a registry those objects leave on
// destruction must outlive them. Its storage is static, so what it holds stays reachable.
#include <new>
#include <utility>

namespace rtl {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  T& operator*() { return *Get(); }
  T* operator->() { return Get(); }

 private:
  T* Get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace rtl

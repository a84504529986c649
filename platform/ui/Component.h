#pragma once
// Components owned by name: the owner frees what it owns, and finds it by name.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace ui {

class EComponentError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EComponentError"; }
};

class TComponent;

// The plain event of every component: who raised it.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

class TComponent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The component's name; unique (case-insensitively) among the owner's components.
  const std::string& Name() const { return name_; }
  // Renames the component; raises EComponentError on a duplicate or malformed name.
  void SetName(const std::string& name);
  // The component that frees this one.
  TComponent* Owner() const { return owner_; }
  // Number of components this one owns, and the i-th of them in creation order.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  // The owned component with this name (case-insensitive), or nullptr.
  TComponent* FindComponent(const std::string& name) const;
  // FindComponent cast to T; nullptr when missing or of another class.
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }
  // The class name as the original code tests it ("TEdit", "TF_Erro", ...).
  virtual std::string ClassName() const { return "TComponent"; }

  // Free integer the screens use to mark components.
  int Tag = 0;

  // Runs the destruction handlers (once) and deletes the component; use it instead of delete.
  void Free();
  // Called once right after the most derived constructor by ui::Create (fires OnCreate on forms).
  virtual void AfterConstruction() {}
  // True once destruction has started (handlers may test it).
  bool Destroying() const { return destroying_; }

  // Moves ownership: removes from the old owner and adds to this one.
  void InsertComponent(TComponent* c);
  // Removes an owned component without freeing it.
  void RemoveComponent(TComponent* c);
  // Frees every owned component, last created first.
  void DestroyComponents();

 protected:
  // Runs before any destructor: forms fire OnDestroy here while derived members still exist.
  virtual void BeforeDestruction() {}
  // Lets derived classes run BeforeDestruction exactly once.
  void RunBeforeDestruction();

 private:
  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
  bool beforeDone_ = false;
};

// Creates a component of class T owned by owner, then runs its AfterConstruction (OnCreate).
template <class T, class... A>
T* Create(TComponent* owner, A&&... args) {
  T* c = new T(owner, std::forward<A>(args)...);
  try {
    c->AfterConstruction();
  } catch (...) {
    c->Free();
    throw;
  }
  return c;
}

// Binds a derived handler after the one already bound: the base runs first, then the derived.
template <class... A>
void Chain(std::function<void(A...)>& event, std::type_identity_t<std::function<void(A...)>> derived) {
  auto base = event;
  event = [base, derived](A... args) {
    if (base) base(args...);
    if (derived) derived(args...);
  };
}

// Compares two component names as the platform does: ASCII case-insensitive.
bool SameName(const std::string& a, const std::string& b);

}  // namespace ui

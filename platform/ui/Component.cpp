/*
 * Keeps the ownership tree: a component joins its owner's list when constructed and leaves it when
 * destroyed, and the owner frees whatever is still listed. Names are checked against the owner's
 * list, so uniqueness holds among siblings, not across the tree. Free runs the destruction hook
 * before the delete, while the derived object is still whole.
 */
#include "platform/ui/Component.h"

#include <algorithm>
#include <cctype>

namespace ui {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

// An empty name skips the checks, so unnamed siblings may coexist. Changing only the case passes,
// as "edit1" to "Edit1", because FindComponent then returns this component itself.
void TComponent::SetName(const std::string& name) {
  if (SameName(name, name_) && name == name_) return;
  if (!name.empty()) {
    bool valid = std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_';
    for (char ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') valid = false;
    if (!valid) throw EComponentError("\"" + name + "\" não é um nome de componente válido");
    if (owner_) {
      TComponent* other = owner_->FindComponent(name);
      if (other && other != this) throw EComponentError("Um componente chamado " + name + " já existe");
    }
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::RunBeforeDestruction() {
  if (beforeDone_) return;
  beforeDone_ = true;
  BeforeDestruction();
}

void TComponent::Free() {
  RunBeforeDestruction();
  delete this;
}

void TComponent::InsertComponent(TComponent* c) {
  if (c->owner_ == this) return;
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("Um componente chamado " + c->name_ + " já existe");
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
  c->owner_ = nullptr;
}

// The child is unlinked before Free, so its destructor does not call back into this list. The loop
// rereads the list, so a child may free a sibling meanwhile.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    c->owner_ = nullptr;
    c->Free();
  }
}

}  // namespace ui

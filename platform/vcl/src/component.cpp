/*
 * Ownership tree and removal notices between components. An owner lists its components, tells them
 * and itself when one arrives or leaves, and deletes those still listed when it is destroyed.
 * Components without a common owner can link through FreeNotification, which records both sides so
 * that either one's destruction informs the other. Pointers to other components are meant to be
 * cleared in Notification on opRemove.
 */
#include "vcl/component.h"

#include <algorithm>

#include "vcl/exception.h"
#include "vcl/sysutils.h"

namespace {

bool IsIdentifier(const UnicodeString& name) {
  const std::u16string& s = name.u16();
  // The empty name is valid, so a component can be unnamed. Otherwise Edit1 passes and 1Edit
  // fails.
  if (s.empty()) return true;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  // This runs before the derived constructors, so those receiving opInsert must not use the new
  // component as its derived class yet.
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  state_ << csDestroying;
  // Owned components go first, while this component is still linked to its owner and to those
  // awaiting notice.
  DestroyComponents();
  // Tell those who asked, then leave the owner (which tells its components).
  const std::vector<TComponent*> notifies = freeNotifies_;
  // The loop runs over the copy because a notified component may call RemoveFreeNotification,
  // which edits this list.
  freeNotifies_.clear();
  for (TComponent* c : notifies) {
    auto& back = c->freeNotifies_;
    // The back link is erased before the notice, so the receiver keeps no pointer to this
    // component in its own list.
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    c->Notification(this, opRemove);
  }
  // If the owner is doing the deleting, it has already detached this component, so owner_ is null
  // and no second notice is sent.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(const UnicodeString& name) {
  if (name == name_) return;
  if (!IsIdentifier(name)) throw EComponentError(u"'" + name + u"' is not a valid component name");
  if (!name.IsEmpty() && owner_ != nullptr) {
    TComponent* other = owner_->FindComponent(name);
    // The lookup ignores case, so a component finds itself when only the case of its name changes,
    // as from edit1 to Edit1; that must not count as a clash.
    if (other != nullptr && other != this)
      throw EComponentError(u"A component named " + name + u" already exists");
  }
  name_ = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& list = owner_->components_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const {
  if (name.IsEmpty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  // Checked before leaving the old owner, so a name clash throws with both owners unchanged.
  if (!component->name_.IsEmpty() && FindComponent(component->name_) != nullptr)
    throw EComponentError(u"A component named " + component->name_ + u" already exists");
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  for (TComponent* c : components_)
    if (c != component) c->Notification(component, opInsert);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->owner_ != this) return;
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  // The component is already detached when the notices go out. It is not deleted, so the caller
  // becomes responsible for it.
  component->owner_ = nullptr;
  NotifyRemoval(component);
}

void TComponent::NotifyRemoval(TComponent* component) {
  // Copy: a notified component may itself go away.
  const std::vector<TComponent*> siblings = components_;
  // A component that an earlier notice removed or deleted is no longer in components_, and its
  // copied pointer is skipped without being dereferenced.
  for (TComponent* c : siblings)
    if (std::find(components_.begin(), components_.end(), c) != components_.end()) c->Notification(component, opRemove);
  Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
  // Goes from the newest to the oldest and reads the list afresh on each pass, since destroying
  // one component may remove others.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // Detaching first sends opRemove while the component is still whole.
    RemoveComponent(last);
    // Called before delete because a virtual call from the base destructor would no longer reach
    // the derived class.
    last->BeforeDestruction();
    delete last;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // Checking one side is enough to prevent duplicates, because links are added and removed on both
  // sides together.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  auto& back = component->freeNotifies_;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* /*component*/, TOperation /*operation*/) {}

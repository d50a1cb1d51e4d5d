// TComponent: Name, Owner and the owned components in creation order.
// Destroying a component destroys the components it owns, last created first;
// a component destroyed earlier leaves its owner's list at once.
#pragma once

#include <memory>
#include <vector>

#include "vcl/object.h"
#include "vcl/types.h"

enum TComponentStateValue { csLoading, csReading, csWriting, csDestroying, csDesigning };
typedef Set<TComponentStateValue> TComponentState;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  UnicodeString ClassName() const override { return u"TComponent"; }

  const UnicodeString& Name() const { return name_; }
  // Throws EComponentError for a name that is not an identifier or that a
  // sibling (same owner) already carries (case-insensitive). "" is allowed.
  virtual void SetName(const UnicodeString& name);
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;  // throws EListError when out of range
  int ComponentIndex() const;               // position in the owner's list, -1 without owner
  TComponent* FindComponent(const UnicodeString& name) const;  // case-insensitive
  NativeInt Tag() const { return tag_; }
  void SetTag(NativeInt tag) { tag_ = tag; }
  TComponentState ComponentState() const { return state_; }

  void InsertComponent(TComponent* component);  // takes ownership (leaves the old owner)
  void RemoveComponent(TComponent* component);  // gives up ownership, does not destroy
  void DestroyComponents();
  // Asks to be told (Notification with opRemove) when component is destroyed,
  // across owners.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Expires when this component is destroyed; lets the stand-ins notice a
  // component that a handler destroyed.
  std::weak_ptr<void> Liveness() const { return alive_; }

 protected:
  // Told when a component owned by the same owner (or one asked for with
  // FreeNotification) is inserted or removed.
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void NotifyRemoval(TComponent* component);

  UnicodeString name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  NativeInt tag_ = 0;
  TComponentState state_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

/*
 * Connects a dataset to the links through which controls follow it. A source registers with its
 * dataset and a link with its source, and both sides of each connection must change together.
 * State changes travel from the dataset through UpdateLinkStates to each link, which compares them
 * with what it last reported. Requests to edit go the other way, from link to source to dataset.
 */
#include "data/TDataSource.h"

#include <algorithm>

#include "data/TDataSet.h"

namespace data {

TDataSource::TDataSource(components::TComponent* owner) : components::TComponent(owner) {}

TDataSource::~TDataSource() {
  if (dataSet_ != nullptr) dataSet_->DetachDataSource(this);
  dataSet_ = nullptr;
  // Links outlive their source only as detached links.
  const std::vector<TDataLink*> links = links_;
  links_.clear();
  // Every link is cut loose before the first one reacts, so no reaction can reach this source
  // through another link.
  for (TDataLink* link : links) link->dataSource_ = nullptr;
  for (TDataLink* link : links) link->UpdateState();
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) dataSet_->DetachDataSource(this);
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) dataSet_->AttachDataSource(this);
  UpdateLinkStates();
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateLinkStates();
}

TDataSetState TDataSource::State() const {
  // A disabled source reports inactive, so turning Enabled off looks to its links like a closed
  // dataset.
  if (dataSet_ == nullptr || !enabled_) return TDataSetState::dsInactive;
  return dataSet_->State();
}

void TDataSource::Edit() {
  // State() gives dsBrowse only with a dataset attached and the source enabled, so dataSet_ needs
  // no check of its own.
  if (autoEdit_ && State() == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::UpdateLinkStates() {
  const std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) link->UpdateState();
}

TDataLink::~TDataLink() {
  if (dataSource_ != nullptr) {
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  if (dataSource_ != nullptr) {
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  dataSource_ = source;
  if (dataSource_ != nullptr) dataSource_->links_.push_back(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const {
  return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
  return dataSource_ != nullptr && dataSource_->State() != TDataSetState::dsInactive;
}

bool TDataLink::Editing() const {
  if (dataSource_ == nullptr) return false;
  const TDataSetState state = dataSource_->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

bool TDataLink::Edit() {
  if (dataSource_ != nullptr && !Editing()) dataSource_->Edit();
  // Asks again instead of assuming success: with autoEdit_ off, the source leaves the dataset in
  // browse state and this returns false.
  return Editing();
}

void TDataLink::UpdateState() {
  const bool active = Active();
  const bool editing = Editing();
  if (active != active_) {
    // The new value is stored before the call, so an UpdateState made from inside ActiveChanged
    // does not report the same change again.
    active_ = active;
    ActiveChanged();
  }
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

}  // namespace data

/*
 * Holds, for one undo step, the former state of what the step changes in a document, and exchanges
 * that state with the document's on undo and redo. The Keep calls arrive while the step is open,
 * each ahead of its change, and the first one for a piece wins. A record's former bytes sit in the
 * flat links, the map of single records, a list image or a list's removals, and the Keep calls
 * move them between these as kinds of change mix on one list. DropUnchanged then trims the step
 * against the document, after which SwapWith can run again and again, turning the kept state from
 * before to after and back.
 */
#include "document_changes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {

// The first step gets 1, so 0 is free to mean no step.
uint64_t DocumentChanges::NextSerial() {
  static uint64_t last = 0;
  return ++last;
}

// When there is no record the old body stays in place unread: `held` decides whether it counts.
void DocumentChanges::FillLink(KeptLink& into, std::optional<RecordBytes> now) {
  into.held = now.has_value();
  into.odd = -1;
  if (!now) return;
  if (now->size() == into.body.size()) {
    std::copy(now->begin(), now->end(), into.body.begin());
    return;
  }
  // The index is taken before the append, so it is that of the new body.
  into.odd = static_cast<int32_t>(oddLinks_.size());
  oddLinks_.emplace_back(now->begin(), now->end());
}

// Removals of the same list are turned into a list image first, so that the lookup in lists_ below
// finds the image and does not keep the record a second time.
void DocumentChanges::KeepRecord(EXTAG storedTag, const StoreKey& key, std::optional<RecordBytes> now,
                                 const RecordStore& records) {
  if (!removals_.empty()) KeepRemovalsWhole(storedTag, key.group, key.sub, records);
  // Only a link record whose number fits KeptLink's int32_t goes into the flat list; an entry
  // record with another sub or index goes on to the maps.
  if (storedTag == kTagEntry && key.sub == 0 && key.index == 0 && key.group > 0 && key.group <= INT32_MAX) {
    const auto number = static_cast<int32_t>(key.group);
    // A number already marked has its first bytes in links_, and those must stay.
    if (!linkNumbers_.Mark(number)) return;
    KeptLink& link = links_.emplace_back();
    link.number = number;
    FillLink(link, now);
    return;
  }
  // With an image kept from index 3, a record at index 5 is covered by it, while one at index 1
  // still has to be kept alone.
  if (!lists_.empty()) {
    const auto list = lists_.find({storedTag, key.group, key.sub});
    if (list != lists_.end() && key.index >= list->second.From()) return;
  }
  // A new slot starts as nullopt, which stands for a record that did not exist; undo then erases
  // it.
  auto [it, first] = records_.try_emplace({storedTag, key});
  if (first && now) it->second = Bytes(now->begin(), now->end());
}

// Widens an existing image downwards instead of taking it anew: with one kept from 4 and a call
// for 2, only the records at 2 and 3 are read now, and the old image is appended behind them.
void DocumentChanges::KeepList(EXTAG storedTag, int64_t group, int64_t sub, int64_t from,
                               const RecordStore& records) {
  if (!removals_.empty()) KeepRemovalsWhole(storedTag, group, sub, records);
  const auto [list, first] = lists_.try_emplace({storedTag, group, sub});
  if (!first && list->second.From() <= from) return;
  // The records from `from` up to those kept already, as they are now.
  const int64_t to = first ? INT64_MAX : list->second.From();
  ListImage now = records.ImageOfList(storedTag, group, sub, from, to);
  // A record there kept one by one holds what the list had before the step:
  // the image takes it in place of what the list holds now.
  const auto kept = records_.lower_bound({storedTag, StoreKey{group, sub, from}});
  // The map is ordered by tag and key, so the single records of this list from `from` on lie side
  // by side.
  auto keptEnd = kept;
  while (keptEnd != records_.end() && keptEnd->first.first == storedTag && keptEnd->first.second.group == group &&
         keptEnd->first.second.sub == sub && keptEnd->first.second.index < to)
    ++keptEnd;
  if (kept == keptEnd) {
    if (!first) now.Append(list->second);
    list->second = std::move(now);
    return;
  }
  // Merges two runs in index order. If the list now holds 2, 3 and 5, and the step kept old bytes
  // for 3 and 4 and nullopt for 5, the result is 2 as it is now, 3 and 4 as they were, and no 5,
  // which the step itself had made.
  ListImage before(from);
  auto one = kept;
  for (size_t i = 0; i < now.Size() || one != keptEnd;) {
    if (one == keptEnd || (i < now.Size() && now.Index(i) < one->first.second.index)) {
      before.Add(now.Index(i), now.Bytes(i));
      ++i;
      continue;
    }
    if (i < now.Size() && now.Index(i) == one->first.second.index) ++i;  // the kept record stands for it
    if (one->second) before.Add(one->first.second.index, *one->second);
    ++one;
  }
  // The merged records leave the map, or SwapWith would exchange them twice, once alone and once
  // within the image.
  records_.erase(kept, keptEnd);
  // The earlier image starts at `to`, above each index merged here, so appending it keeps the
  // order.
  if (!first) before.Append(list->second);
  list->second = std::move(before);
}

// Answers true without storing anything; the caller's KeepRemoved does that. Single records kept
// below `from` do not stand in the way, as the removal does not move them.
bool DocumentChanges::KeepsRemovalsFrom(EXTAG storedTag, int64_t group, int64_t sub, int64_t from,
                                        const RecordStore& records) {
  if (const auto list = lists_.find({storedTag, group, sub}); list != lists_.end()) {
    if (list->second.From() > from) KeepList(storedTag, group, sub, from, records);
    return false;
  }
  // A record of the list from `from` on kept one by one: the list is kept
  // whole from there, with it.
  const auto kept = records_.lower_bound({storedTag, StoreKey{group, sub, from}});
  // The first kept record at or after `from` is enough to tell whether the list has one there.
  if (kept != records_.end() && kept->first.first == storedTag && kept->first.second.group == group &&
      kept->first.second.sub == sub) {
    KeepList(storedTag, group, sub, from, records);
    return false;
  }
  return true;
}

// An empty removal is not stored, which lets KeepRemovalsWhole read the front of each one.
void DocumentChanges::KeepRemoved(EXTAG storedTag, int64_t group, int64_t sub, RecordStore::IndexedRecords removed) {
  if (!removed.empty()) removals_[{storedTag, group, sub}].removals.push_back(std::move(removed));
}

// Rebuilds the list as it was before the first removal, from its present state and the records
// taken out. It must run before the next change to the list, because it reads the list as the
// removals left it.
void DocumentChanges::KeepRemovalsWhole(EXTAG storedTag, int64_t group, int64_t sub, const RecordStore& records) {
  const auto found = removals_.find({storedTag, group, sub});
  if (found == removals_.end()) return;
  Removals kept = std::move(found->second);
  removals_.erase(found);
  int64_t from = INT64_MAX;
  // Each removal lists its records by rising index, so its front is its lowest.
  for (const RecordStore::IndexedRecords& removal : kept.removals) from = std::min(from, removal.front().first);
  // The list's run from `from` as it is now, each removal put back in it,
  // the last first; then the records past the run, which did not move.
  const ListImage now = records.ImageOfList(storedTag, group, sub, from);
  std::vector<Bytes> run;
  size_t past = 0;
  // The run ends at the first gap: from 2, with records at 2, 3 and 7, it holds two records and
  // `past` stops at the one at 7.
  for (; past < now.Size() && now.Index(past) == from + static_cast<int64_t>(past); ++past) {
    const RecordBytes bytes = now.Bytes(past);
    run.emplace_back(bytes.begin(), bytes.end());
  }
  // Indexes are those just before each removal, hence last removal first and, within one, lowest
  // index first. If 2 and 4 went from a list of 0 to 5, the run holds the old 3 and 5; the old 2
  // goes in at place 0, then the old 4 at place 2, giving 2, 3, 4, 5.
  for (auto removal = kept.removals.rbegin(); removal != kept.removals.rend(); ++removal)
    for (auto& [index, bytes] : *removal) {
      const auto at = static_cast<size_t>(index - from);
      if (at > run.size()) throw std::logic_error("stand-in: a removal kept past the end of its list");
      run.insert(run.begin() + static_cast<std::ptrdiff_t>(at), std::move(bytes));
    }
  ListImage before(from);
  for (size_t i = 0; i < run.size(); ++i) before.Add(from + static_cast<int64_t>(i), run[i]);
  for (; past < now.Size(); ++past) before.Add(now.Index(past), now.Bytes(past));
  lists_.insert_or_assign({storedTag, group, sub}, std::move(before));
}

// Does not look for an earlier block of the same cell, so it relies on being called once per cell
// and step. The size is added before the block is moved away.
void DocumentChanges::KeepCell(const CellKey& cell, PackedCell before) {
  cellBytes_ += sizeof cell + sizeof before.count + before.size;
  cells_.emplace_back(cell, std::move(before));
}

void DocumentChanges::KeepNextNumber(int32_t now) {
  if (!nextNumber_) nextNumber_ = now;
}

// A kept nullopt is a value of its own: the measure had no key, and undo takes the key away again.
void DocumentChanges::KeepKey(int16_t measure, std::optional<uint16_t> now) { keys_.try_emplace(measure, now); }

void DocumentChanges::KeepOwnTime(StaffMeasure at, std::optional<StaffTime> now) { ownTimes_.try_emplace(at, now); }

void DocumentChanges::KeepFonts(const std::vector<std::u16string>& now) {
  if (!fonts_) fonts_ = now;
}

// Copies what `now` points to, since DocumentData::SetCopy erases that object right after this
// call.
void DocumentChanges::KeepCopy(int32_t entry, const PastedCopy* now) {
  copies_.try_emplace(entry, now ? std::optional<PastedCopy>(*now) : std::nullopt);
}

void DocumentChanges::KeepShapeIdentity(int64_t number, uint32_t now) { shapeIdentities_.try_emplace(number, now); }

// A step holding only the next number, copies or shape identities answers false. Before
// DropUnchanged has run, pieces written back as they were still count.
bool DocumentChanges::ChangesDocument() const {
  return !records_.empty() || !lists_.empty() || !removals_.empty() || !links_.empty() || !cells_.empty() || !keys_.empty() || !ownTimes_.empty() || fonts_.has_value();
}

void DocumentChanges::DropUnchanged(const DocumentData& data) {
  std::erase_if(records_, [&data](const auto& kept) {
    const auto& [address, body] = kept;
    const std::optional<RecordBytes> now = data.records.Find(address.first, address.second);
    // With either side missing, the record is unchanged only if both are.
    if (!body || !now) return !body && !now;
    return std::equal(body->begin(), body->end(), now->begin(), now->end());
  });
  std::erase_if(lists_, [&data](const auto& kept) {
    const auto& [tag, group, sub] = kept.first;
    return data.records.ListIs(tag, group, sub, kept.second);
  });
  // The links that stay are rebuilt together with their odd bodies, whose indexes shift: if the
  // body at 0 is dropped, the one at 1 moves to 0 and its link must follow.
  std::vector<KeptLink> links;
  std::vector<Bytes> oddLinks;
  for (KeptLink& link : links_) {
    const std::optional<RecordBytes> now = data.records.Find(kTagEntry, StoreKey{link.number, 0, 0});
    bool same = link.held == now.has_value();
    if (same && now) {
      if (link.odd >= 0) {
        const Bytes& body = oddLinks_[static_cast<size_t>(link.odd)];
        same = std::equal(body.begin(), body.end(), now->begin(), now->end());
      } else {
        same = std::equal(link.body.begin(), link.body.end(), now->begin(), now->end());
      }
    }
    if (same) continue;
    if (link.odd >= 0) {
      oddLinks.push_back(std::move(oddLinks_[static_cast<size_t>(link.odd)]));
      link.odd = static_cast<int32_t>(oddLinks.size() - 1);
    }
    links.push_back(link);
  }
  links_ = std::move(links);
  oddLinks_ = std::move(oddLinks);
  linkNumbers_.Clear();
  std::erase_if(cells_, [&data](const auto& kept) { return data.pool.CellIs(kept.first, kept.second); });
  // Counted afresh from the cells that are left.
  cellBytes_ = 0;
  for (const auto& [cell, packed] : cells_) cellBytes_ += sizeof cell + sizeof packed.count + packed.size;
  if (nextNumber_ && *nextNumber_ == data.pool.NextNumber()) nextNumber_.reset();
  std::erase_if(keys_, [&data](const auto& kept) { return data.Key(kept.first) == kept.second; });
  std::erase_if(ownTimes_, [&data](const auto& kept) { return data.OwnTime(kept.first) == kept.second; });
  if (fonts_ && *fonts_ == data.Fonts()) fonts_.reset();
  std::erase_if(copies_, [&data](const auto& kept) {
    const PastedCopy* now = data.AsCopy(kept.first);
    return kept.second ? now != nullptr && *now == *kept.second : now == nullptr;
  });
  std::erase_if(shapeIdentities_,
                [&data](const auto& kept) { return data.records.ShapeIdentity(kept.first) == kept.second; });
}

// Adds up contents and keys, not the containers' own overhead, so it is a measure of size rather
// than exact memory use.
size_t DocumentChanges::KeptBytes() const {
  size_t bytes = 0;
  for (const auto& [address, body] : records_) bytes += sizeof address + (body ? body->size() : 0);
  for (const auto& [list, image] : lists_) bytes += sizeof list + image.KeptBytes();
  for (const auto& [list, kept] : removals_) {
    bytes += sizeof list;
    for (const RecordStore::IndexedRecords& removal : kept.removals)
      for (const auto& [index, body] : removal) bytes += sizeof index + body.size();
  }
  bytes += links_.size() * sizeof(KeptLink);
  for (const Bytes& body : oddLinks_) bytes += body.size();
  bytes += cellBytes_;
  if (nextNumber_) bytes += sizeof *nextNumber_;
  bytes += keys_.size() * (sizeof(int16_t) + sizeof(uint16_t));
  bytes += ownTimes_.size() * (sizeof(StaffMeasure) + sizeof(StaffTime));
  if (fonts_)
    for (const std::u16string& name : *fonts_) bytes += name.size() * sizeof(char16_t);
  for (const auto& [entry, copy] : copies_)
    bytes += sizeof entry + (copy ? sizeof copy->origin + sizeof copy->pasted + copy->shapes.size() * sizeof(uint32_t) : 0);
  bytes += shapeIdentities_.size() * (sizeof(int64_t) + sizeof(uint32_t));
  return bytes;
}

// Is its own inverse: a second call restores both sides. It belongs after the step has closed,
// because the document's setters report to whatever recorder is attached.
void DocumentChanges::SwapWith(DocumentData& data) {
  // A shape's identity first: a shape record that comes back finds it, and
  // one that leaves takes none the step keeps.
  for (auto& [number, kept] : shapeIdentities_) {
    const uint32_t now = data.records.ShapeIdentity(number);
    data.records.SetShapeIdentity(number, kept);
    kept = now;
  }
  for (auto& [address, kept] : records_) {
    const auto& [tag, key] = address;
    std::optional<Bytes> now;
    // The document's bytes are copied out before Put or Erase changes the record they belong to.
    if (const auto bytes = data.records.Find(tag, key)) now = Bytes(bytes->begin(), bytes->end());
    if (kept)
      data.records.Put(tag, key, std::move(*kept));
    else
      data.records.Erase(tag, key);
    kept = std::move(now);
  }
  for (auto& [list, image] : lists_) {
    const auto& [tag, group, sub] = list;
    data.records.ExchangeList(tag, group, sub, image);
  }
  for (auto& [list, kept] : removals_) {
    const auto& [tag, group, sub] = list;
    // Undo puts the last removal back first, redo repeats them in their order. If index 2 was
    // removed twice from a, b, c, d, taking c and then d, undo inserts d at 2 and then c at 2.
    if (kept.undone) {
      for (RecordStore::IndexedRecords& removal : kept.removals) data.records.TakeOutOfList(tag, group, sub, removal);
    } else {
      for (auto removal = kept.removals.rbegin(); removal != kept.removals.rend(); ++removal)
        data.records.PutBackIntoList(tag, group, sub, *removal);
    }
    kept.undone = !kept.undone;
  }
  for (KeptLink& link : links_) {
    const StoreKey key{link.number, 0, 0};
    KeptLink now;
    now.number = link.number;
    // FillLink may grow oddLinks_ here; the kept body is reached by index afterwards, so a
    // reallocation does no harm.
    FillLink(now, data.records.Find(kTagEntry, key));
    if (!link.held)
      data.records.Erase(kTagEntry, key);
    else if (link.odd >= 0)
      data.records.Put(kTagEntry, key, std::move(oddLinks_[static_cast<size_t>(link.odd)]));
    else
      data.records.Put(kTagEntry, key, RecordBytes(link.body));
    link = now;
  }
  if (!cells_.empty()) {
    data.pool.ExchangeCells(cells_);
    // The blocks now held are the document's former ones, with sizes of their own.
    cellBytes_ = 0;
    for (const auto& [cell, packed] : cells_) cellBytes_ += sizeof cell + sizeof packed.count + packed.size;
  }
  if (nextNumber_) {
    const int32_t now = data.pool.NextNumber();
    data.pool.SetNextNumber(*nextNumber_);
    nextNumber_ = now;
  }
  for (auto& [measure, kept] : keys_) {
    const std::optional<uint16_t> now = data.Key(measure);
    data.SetKey(measure, kept);
    kept = now;
  }
  for (auto& [at, kept] : ownTimes_) {
    const std::optional<StaffTime> now = data.OwnTime(at);
    data.SetOwnTime(at, kept);
    kept = now;
  }
  if (fonts_) {
    std::vector<std::u16string> now = data.Fonts();
    data.SetFonts(std::move(*fonts_));
    fonts_ = std::move(now);
  }
  for (auto& [entry, kept] : copies_) {
    const PastedCopy* held = data.AsCopy(entry);
    // Copied before SetCopy, which erases the object `held` points to.
    std::optional<PastedCopy> now = held ? std::optional<PastedCopy>(*held) : std::nullopt;
    data.SetCopy(entry, std::move(kept));
    kept = std::move(now);
  }
}

}  // namespace finale_standin::detail

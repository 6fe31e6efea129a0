/*
 * Keeps two views of a directory, the one a running program sees and the one on the disk, with
 * lists of the name changes and writes that part them. Apply changes the seen view and adds to the
 * lists, and flushes bring the disk up to date and shorten them. A cut is a list of fates matched
 * by index to UnflushedChanges, the name changes first and then the writes. ForEachDiskAfterCut
 * and ForSampledDisksAfterCut make such lists, and AfterCut and KeyAfterCut turn one into files or
 * into a hash.
 */
#include "support/disk_model.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace dockward::test {

namespace {

// The bytes of a write that its fate keeps, [first, second).
std::pair<std::size_t, std::size_t> KeptPart(Fate fate, std::size_t width) {
  // Of 20 bytes split at 8, the first part is [0, 8) and the last [8, 20). A lost write and one
  // that left its size alone both keep no bytes; FatedEnd tells them apart.
  switch (fate.kind) {
  case Fate::Kind::kKept:
    return {0, width};
  case Fate::Kind::kFirstPart:
    return {0, fate.split};
  case Fate::Kind::kLastPart:
    return {fate.split, width};
  case Fate::Kind::kLost:
  case Fate::Kind::kSizeOnly:
    break;
  }
  return {0, 0};
}

// Where the file ends at least once the write has its fate.
std::size_t FatedEnd(std::size_t offset, std::size_t width, Fate fate) {
  // For 20 bytes at 100 split at 8, the first part ends at 108 and the last part at 120. The 0 of
  // a lost write never wins the max that callers take with the file's size, so that size stands.
  switch (fate.kind) {
  case Fate::Kind::kLost:
    return 0;
  case Fate::Kind::kFirstPart:
    return offset + fate.split;
  case Fate::Kind::kKept:
  case Fate::Kind::kSizeOnly:
  case Fate::Kind::kLastPart:
    break;
  }
  return offset + width;
}

// What the write leaves, with its fate, in the bytes of window, which begin at window_offset
// of the file.
void StoreInWindow(Bytes& window, std::size_t window_offset, std::size_t offset, const Bytes& bytes,
                   Fate fate) {
  const auto [first, second] = KeptPart(fate, bytes.size());
  // Cuts the kept bytes down to the window; where the two do not meet, from is not below to and
  // nothing is stored. In a window of 20 bytes at 100, a kept write of 20 bytes at 110 puts its
  // first 10 bytes in window[10] to window[19].
  const std::size_t from = std::max(offset + first, window_offset);
  const std::size_t to = std::min(offset + second, window_offset + window.size());
  for (std::size_t at = from; at < to; ++at) {
    window[at - window_offset] = bytes[at - offset];
  }
}

void StoreAsFated(Bytes& file, std::size_t offset, const Bytes& bytes, Fate fate) {
  // The file grows here but never shrinks, and the added bytes are zero. Those zeros are what a
  // size-only fate leaves past the old end, and what stands before a torn last part there.
  file.resize(std::max(file.size(), FatedEnd(offset, bytes.size(), fate)));
  const auto [first, second] = KeptPart(fate, bytes.size());
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(first),
            bytes.begin() + static_cast<std::ptrdiff_t>(second),
            file.begin() + static_cast<std::ptrdiff_t>(offset + first));
}

std::string FateText(Fate fate, std::size_t width) {
  switch (fate.kind) {
  case Fate::Kind::kLost:
    return "lost";
  case Fate::Kind::kKept:
    return "kept";
  case Fate::Kind::kSizeOnly:
    return "its size kept, its bytes zero";
  case Fate::Kind::kFirstPart:
    return "torn, its first " + CountOfBytes(fate.split) + " kept";
  case Fate::Kind::kLastPart:
    return "torn, its last " + CountOfBytes(width - fate.split) + " kept";
  }
  return {};
}

// The files that the names surviving the cut reach.
std::set<int> ReachedInodes(const DiskModel& model, std::span<const Fate> fates) {
  // Only the fates of the name changes are read, so callers may ask before they have set those of
  // the writes.
  std::set<int> reached;
  for (const auto& [name, inode] : model.NamesAfterCut(fates)) {
    reached.insert(inode);
  }
  return reached;
}

Fate RandomFate(const Unflushed& change, std::mt19937& random) {
  const std::vector<Fate> fates = FatesOf(change);
  return fates[random() % fates.size()];
}

} // namespace

DiskModel::DiskModel(const Files& files) {
  for (const auto& [name, bytes] : files) {
    // Numbers run from 0 in the order of the names, so two models made from the same files agree
    // on them, as ReplayCalls needs.
    names_on_disk_[name] = static_cast<int>(inodes_.size());
    inodes_.push_back({bytes, std::nullopt, std::nullopt, {}});
  }
  names_seen_ = names_on_disk_;
}

void DiskModel::Apply(const DiskChange& change) {
  switch (change.kind) {
  case DiskChange::Kind::kCreate: {
    // Inodes are never taken out of the vector, so the numbers held by open handles and logged
    // changes stay valid. A name created again after its removal gets a new, empty file.
    const int inode = static_cast<int>(inodes_.size());
    inodes_.push_back({});
    names_seen_[change.name] = inode;
    name_changes_.push_back({change.name, inode});
    return;
  }
  case DiskChange::Kind::kRemove:
    // Only the name goes. The file's writes stay listed, since a cut may lose the removal and
    // leave the old name reaching them.
    names_seen_.erase(change.name);
    name_changes_.push_back({change.name, std::nullopt});
    return;
  case DiskChange::Kind::kWrite: {
    Inode& inode = inodes_[Index(change.inode)];
    // The first write after a flush copies the bytes on the disk, which from then on stay as they
    // were until the next flush of the file.
    if (!inode.seen) {
      inode.seen = inode.on_disk;
    }
    const std::size_t end = change.offset + change.bytes.size();
    const bool overlaps = AddUnflushed(inode, change.offset, end);
    // Whether the write extends the file is judged against the size the program sees, so it must
    // be settled before StoreAsFated below grows that content.
    writes_.push_back({change.inode, change.name, change.offset, change.bytes,
                       end > inode.seen->size(), overlaps});
    StoreAsFated(*inode.seen, change.offset, change.bytes, {Fate::Kind::kKept});
    return;
  }
  case DiskChange::Kind::kFlush: {
    Inode& inode = inodes_[Index(change.inode)];
    // The cached hash has to go with the old bytes, or KeyAfterCut would go on using it. The names
    // are left alone: a flushed file can still be lost while its creation is not on the disk.
    if (inode.seen) {
      inode.on_disk = std::move(*inode.seen);
      inode.seen.reset();
      inode.on_disk_hash.reset();
      inode.unflushed.clear();
    }
    std::erase_if(writes_, [&](const Write& write) { return write.inode == change.inode; });
    return;
  }
  case DiskChange::Kind::kFlushDirectory:
    // Only names reach the disk here; writes to the files stay unflushed.
    names_on_disk_ = names_seen_;
    name_changes_.clear();
    return;
  }
}

// The spans held in unflushed neither overlap nor touch, so only the last one that starts at or
// before offset and those after it need a look.
bool DiskModel::AddUnflushed(Inode& inode, std::size_t offset, std::size_t end) {
  auto after = inode.unflushed.upper_bound(offset);
  // Touching spans are joined but do not overlap. With [0, 10) held, adding [10, 20) returns false
  // and leaves [0, 20); adding [15, 30) next returns true and leaves [0, 30).
  const bool overlaps = (after != inode.unflushed.begin() && std::prev(after)->second > offset) ||
                        (after != inode.unflushed.end() && after->first < end);
  if (after != inode.unflushed.begin() && std::prev(after)->second >= offset) {
    // Stepping back lets the loop below take in the earlier span too, along with its end if that
    // lies further on.
    --after;
    offset = after->first;
  }
  while (after != inode.unflushed.end() && after->first <= end) {
    end = std::max(end, after->second);
    after = inode.unflushed.erase(after);
  }
  inode.unflushed[offset] = end;
  return overlaps;
}

// The reference points into the model and is good only until the next Apply, which can move the
// inodes or replace their bytes.
const Bytes& DiskModel::Content(int inode) const {
  const Inode& file = inodes_[Index(inode)];
  return file.seen ? *file.seen : file.on_disk;
}

std::size_t DiskModel::OnDiskHash(const Inode& inode) const {
  if (!inode.on_disk_hash) {
    // Kept because KeyAfterCut needs it again for each list of fates, while the bytes on the disk
    // change only when the file is flushed.
    inode.on_disk_hash = HashOf(inode.on_disk);
  }
  return *inode.on_disk_hash;
}

std::optional<int> DiskModel::Find(const std::string& name) const {
  const auto found = names_seen_.find(name);
  return found == names_seen_.end() ? std::nullopt : std::optional<int>(found->second);
}

std::vector<std::string> DiskModel::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : names_seen_) {
    names.push_back(entry.first);
  }
  return names;
}

Files DiskModel::Seen() const {
  Files files;
  for (const auto& [name, inode] : names_seen_) {
    files[name] = Content(inode);
  }
  return files;
}

std::vector<Unflushed> DiskModel::UnflushedChanges() const {
  std::vector<Unflushed> changes;
  for (const NameChange& change : name_changes_) {
    // DescribeCut tells a removal from a creation by this -1.
    changes.push_back({true, change.name, change.inode.value_or(-1), 0, 0, false});
  }
  for (const Write& write : writes_) {
    changes.push_back(
        {false, write.name, write.inode, write.offset, write.bytes.size(), write.extends});
  }
  return changes;
}

std::map<std::string, int> DiskModel::NamesAfterCut(std::span<const Fate> fates) const {
  std::map<std::string, int> names = names_on_disk_;
  for (std::size_t i = 0; i < name_changes_.size(); ++i) {
    // Changes are made oldest first, so the last one kept for a name decides. Where a new file was
    // created and then removed, losing only the removal leaves the name on the disk; losing only
    // the creation leaves the erase nothing to do.
    if (fates[i].kind == Fate::Kind::kLost) {
      continue;
    }
    if (name_changes_[i].inode) {
      names[name_changes_[i].name] = *name_changes_[i].inode;
    } else {
      names.erase(name_changes_[i].name);
    }
  }
  return names;
}

Files DiskModel::AfterCut(std::span<const Fate> fates) const {
  if (fates.size() != name_changes_.size() + writes_.size()) {
    throw std::logic_error("one fate for each unflushed change");
  }
  Files files;
  for (const auto& [name, inode] : NamesAfterCut(fates)) {
    // Starts from the bytes on the disk, not those the program sees, and lays the writes over them
    // in the order made, so that a later one covers an earlier one.
    Bytes bytes = inodes_[Index(inode)].on_disk;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      const Write& write = writes_[i];
      if (write.inode == inode) {
        StoreAsFated(bytes, write.offset, write.bytes, fates[name_changes_.size() + i]);
      }
    }
    files[name] = std::move(bytes);
  }
  return files;
}

std::size_t DiskModel::HashOf(const Bytes& bytes) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Bytes DiskModel::FatedRange(std::size_t write, std::span<const Fate> write_fates) const {
  const Write& range = writes_[write];
  const Bytes& on_disk = inodes_[Index(range.inode)].on_disk;
  Bytes bytes(range.bytes.size());
  // Bytes past the end of the file on the disk stay zero, as they do when a write makes the file
  // longer.
  for (std::size_t i = 0; i < bytes.size() && range.offset + i < on_disk.size(); ++i) {
    bytes[i] = on_disk[range.offset + i];
  }
  // Alone in its range, a write is all that the fates can put there; else each write there, in
  // the order made, over what the earlier ones left.
  if (!range.overlaps) {
    StoreInWindow(bytes, range.offset, range.offset, range.bytes, write_fates[write]);
    return bytes;
  }
  for (std::size_t i = 0; i < writes_.size(); ++i) {
    if (writes_[i].inode == range.inode) {
      StoreInWindow(bytes, range.offset, writes_[i].offset, writes_[i].bytes, write_fates[i]);
    }
  }
  return bytes;
}

std::size_t DiskModel::KeyAfterCut(std::span<const Fate> fates) const {
  const std::span<const Fate> write_fates = fates.subspan(name_changes_.size());
  const auto mix = [](std::size_t key, std::size_t value) {
    constexpr auto kMultiplier = static_cast<std::size_t>(0x9E3779B97F4A7C15U);
    // The order of the values counts. The multiplier is odd, so the unsigned product loses
    // nothing: two keys that differ still differ after the same value is mixed in.
    return (key ^ value) * kMultiplier;
  };
  std::size_t key = 0;
  for (const auto& [name, inode] : NamesAfterCut(fates)) {
    const Inode& file = inodes_[Index(inode)];
    std::size_t size = file.on_disk.size();
    key = mix(mix(key, std::hash<std::string>()(name)), OnDiskHash(file));
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      if (writes_[i].inode == inode) {
        key = mix(key, HashOf(FatedRange(i, write_fates)));
        // The size must be mixed in as well, since FatedRange cannot show it. For 20 bytes written
        // at the end of a 100-byte file, a lost write and a size-only one both give 20 zero bytes,
        // but the sizes are 100 and 120.
        size = std::max(size, FatedEnd(writes_[i].offset, writes_[i].bytes.size(), write_fates[i]));
      }
    }
    key = mix(key, size);
  }
  return key;
}

std::vector<Fate> FatesOf(const Unflushed& change) {
  std::vector<Fate> fates = {{Fate::Kind::kLost}, {Fate::Kind::kKept}};
  if (change.of_name) {
    return fates;
  }
  if (change.extends) {
    fates.push_back({Fate::Kind::kSizeOnly});
  }
  if (change.width < 2) {
    return fates;
  }
  // The set drops splits that coincide: a width of 2 gives 1 alone, 3 gives 1 and 2, and 20 gives
  // 1, 10 and 19. A 20-byte write so has 8 fates, or 9 if it extends the file.
  const std::set<std::size_t> splits = {1, change.width / 2, change.width - 1};
  for (const std::size_t split : splits) {
    fates.push_back({Fate::Kind::kFirstPart, split});
    fates.push_back({Fate::Kind::kLastPart, split});
  }
  return fates;
}

std::size_t CountCombinationsAfterCut(const DiskModel& model, std::size_t at_most) {
  std::size_t count = 1;
  for (const Unflushed& change : model.UnflushedChanges()) {
    count *= FatesOf(change).size();
    // Leaving early keeps the product from overflowing, as each further write can multiply it by
    // up to 9.
    if (count > at_most) {
      return at_most + 1;
    }
  }
  return count;
}

void ForEachDiskAfterCut(const DiskModel& model, const DiskVisitor& visit) {
  const std::vector<Unflushed> changes = model.UnflushedChanges();
  const auto names = static_cast<std::size_t>(
      std::count_if(changes.begin(), changes.end(), [](const Unflushed& c) { return c.of_name; }));
  std::vector<Fate> fates(changes.size());
  // Bit i of kept is the fate of name change i: of two changes, 2 (binary 10) loses the first and
  // keeps the second. Each name change doubles the rounds, and their number must stay below the
  // bits in a size_t.
  for (std::size_t kept = 0; kept < (std::size_t{1} << names); ++kept) {
    for (std::size_t i = 0; i < names; ++i) {
      fates[i] = {(kept >> i & 1) != 0 ? Fate::Kind::kKept : Fate::Kind::kLost};
    }
    const std::set<int> reached = ReachedInodes(model, fates);
    // Each write in turn through its fates, the later ones first.
    const std::function<void(std::size_t)> fate_writes = [&](std::size_t at) {
      if (at == changes.size()) {
        // The same vector serves every visit, so a visitor that wants the fates later must copy
        // them.
        visit(model, fates);
        return;
      }
      // The file is gone whatever becomes of this write, so going through its fates would only
      // show the same disk again.
      if (!reached.contains(changes[at].inode)) {
        fates[at] = {Fate::Kind::kLost};
        fate_writes(at + 1);
        return;
      }
      for (const Fate fate : FatesOf(changes[at])) {
        fates[at] = fate;
        fate_writes(at + 1);
      }
    };
    fate_writes(names);
  }
}

void ForSampledDisksAfterCut(const DiskModel& model, std::mt19937& random, int count,
                             const DiskVisitor& visit) {
  const std::vector<Unflushed> changes = model.UnflushedChanges();
  for (const Fate::Kind every : {Fate::Kind::kLost, Fate::Kind::kKept}) {
    const std::vector<Fate> fates(changes.size(), {every});
    visit(model, fates);
  }
  std::vector<Fate> fates(changes.size());
  for (int sample = 0; sample < count; ++sample) {
    // The names draw their fates first, because they settle which files are reached and so which
    // writes draw one at all. The loop can stop at the first write, as the name changes lead the
    // list.
    for (std::size_t i = 0; i < changes.size() && changes[i].of_name; ++i) {
      fates[i] = RandomFate(changes[i], random);
    }
    const std::set<int> reached = ReachedInodes(model, fates);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (!changes[i].of_name) {
        fates[i] = reached.contains(changes[i].inode) ? RandomFate(changes[i], random)
                                                      : Fate{Fate::Kind::kLost};
      }
    }
    visit(model, fates);
  }
}

std::string CountOfBytes(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string DescribeCut(std::span<const Unflushed> changes, std::span<const Fate> fates) {
  std::string text;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Unflushed& change = changes[i];
    // A torn write gives "  the write of 20 bytes at 100 of cxdata.dat: torn, its first 10 bytes
    // kept". The fates must be as many as the changes and in the same order.
    const std::string what =
        change.of_name ? (change.inode >= 0 ? "the creation of " : "the removal of ") + change.name
                       : "the write of " + CountOfBytes(change.width) + " at " +
                             std::to_string(change.offset) + " of " + change.name;
    text += "  " + what + ": " + FateText(fates[i], change.width) + "\n";
  }
  return text.empty() ? "  everything on the disk\n" : text;
}

} // namespace dockward::test

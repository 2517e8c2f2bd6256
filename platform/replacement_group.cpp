// The group's list names each target with the old file kept for it (or none where the
// target did not exist). It is made and flushed before the first rename, and its removal,
// after the last rename, is the moment the group is in place: a list whose writer has ended
// (it no longer holds the list's lock) means a group stopped part way, whose old files go
// back. A list that writer did not finish (empty, or without its last line end) was cut
// before any file of the group was touched, and only goes.
#include "platform/replacement_group.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/group_list_lock.hpp"
#include "platform/path.hpp"
#include "platform/replacement_names.hpp"
#include "platform/write_fault.hpp"

namespace platform {
namespace {

// A list longer than this is no list of ours.
constexpr std::size_t kMaxGroupListBytes = std::size_t{1} << 16;
// Names tried for a list or an old file before giving up: a name is taken only by what a
// killed writer of the same process number left.
constexpr int kNameAttempts = 100;

struct GroupMember {
  std::string target;  // absolute, so that the list holds in any working folder
  std::string old;     // empty where the target did not exist
};

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

bool RegularFileAt(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : mDescriptor(descriptor) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return mDescriptor; }
  // 0, or the system's error number of the close.
  int Close() {
    const int error = mDescriptor >= 0 && close(mDescriptor) != 0 ? errno : 0;
    mDescriptor = -1;
    return error;
  }
  void Reset(int descriptor) {
    Close();
    mDescriptor = descriptor;
  }

 private:
  int mDescriptor;
};

// Links each target that exists to its old file's name; the system's error number, or 0.
// Only the links made name their old file.
int KeepOldFiles(std::vector<GroupMember>& members) {
  for (GroupMember& member : members) {
    if (!RegularFileAt(member.target)) continue;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
      member.old = ReplacementName(member.target, kOldFileKind);
      error = link(member.target.c_str(), member.old.c_str()) == 0 ? 0 : errno;
    }
    if (error == 0) continue;
    member.old.clear();
    return error;
  }
  return 0;
}

// Makes the list under a name of its own, locked for as long as list stays open, then
// writes and flushes it; the system's error number, or 0. path names the list once made.
int WriteGroupList(const std::vector<GroupMember>& members, Descriptor& list, std::string& path) {
  std::string text;
  for (const GroupMember& member : members) text += member.target + "\t" + member.old + "\n";
  int error = EEXIST;
  std::string name;
  for (int attempt = 0; attempt < kNameAttempts && (error == EEXIST || error == EAGAIN);
       ++attempt) {
    name = ReplacementName(members.front().target, kGroupListKind);
    if ((error = InjectedWriteFault(WriteStep::kOpen, name)) != 0) return error;
    list.Reset(open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (list.Get() < 0) {
      error = errno;
      continue;
    }
    // A cleaner that found the list still empty holds its lock, and removes it. Where the
    // file system keeps no locks, the list goes without one and its name tells its writer.
    struct stat info {};
    const bool lost = LockWriterList(list.Get()) == EAGAIN ||
                      (fstat(list.Get(), &info) == 0 && info.st_nlink == 0);
    error = lost ? EAGAIN : 0;
  }
  if (error != 0) {
    list.Close();
    return error;
  }
  path = name;
  std::string_view rest = text;
  error = InjectedWriteFault(WriteStep::kWrite, path);
  while (!rest.empty() && error == 0) {
    const ssize_t count = write(list.Get(), rest.data(), rest.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) error = count < 0 ? errno : ENOSPC;
    if (count > 0) rest.remove_prefix(static_cast<std::size_t>(count));
  }
  if (error == 0) error = InjectedWriteFault(WriteStep::kSync, path);
  if (error == 0 && fsync(list.Get()) != 0) error = errno;
  if (error != 0) {
    unlink(path.c_str());
    path.clear();
    list.Close();
  }
  return error;
}

enum class ListState { kRead, kUnfinished, kUnreadable };

// The members of the list open at descriptor; kUnfinished for a list its writer did not
// write to its end.
ListState ReadGroupList(int descriptor, std::vector<GroupMember>& members) {
  members.clear();
  struct stat info {};
  std::string text;
  bool whole = false;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= kMaxGroupListBytes) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t count =
          pread(descriptor, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    whole = done == text.size();
  }
  if (!whole) return ListState::kUnreadable;
  if (text.empty() || text.back() != '\n') return ListState::kUnfinished;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(line.size() + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) return ListState::kUnreadable;
    members.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  return ListState::kRead;
}

// A list found in a folder, opened to judge its writer and read it; for a claim, for
// writing where the folder lets us.
struct FoundList {
  FoundList(const std::string& listPath, const ReplacementWriter& owner, bool claim)
      : path(listPath) {
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    if (claim) descriptor.Reset(open(path.c_str(), O_RDWR | kFlags));
    if (descriptor.Get() < 0) descriptor.Reset(open(path.c_str(), O_RDONLY | kFlags));
    if (descriptor.Get() < 0) {
      // Gone since the folder was listed; or kept from us, and then only its name tells.
      const bool gone = errno == ENOENT;
      writer = gone                ? ListWriter::kRemoved
               : WriterGone(owner) ? ListWriter::kEnded
                                   : ListWriter::kRunning;
      return;
    }
    writer = JudgeListWriter(descriptor.Get(), owner, claim);
    if (writer == ListWriter::kEnded) state = ReadGroupList(descriptor.Get(), members);
  }
  std::string path;
  Descriptor descriptor;
  ListWriter writer = ListWriter::kRunning;
  ListState state = ListState::kUnreadable;
  std::vector<GroupMember> members;
};

// The group lists of the folder, with the process numbers their names record.
std::vector<std::pair<std::string, ReplacementWriter>> GroupLists(const std::string& folder) {
  std::vector<std::pair<std::string, ReplacementWriter>> lists;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return lists;
  while (const dirent* entry = readdir(listing)) {
    const std::optional<ReplacementEntry> ours = ParseReplacementName(entry->d_name);
    if (ours && ours->kind == kGroupListKind)
      lists.emplace_back(JoinPath(folder, entry->d_name), ours->owner);
  }
  closedir(listing);
  return lists;
}

// The name of the file a list is named after: the first of its group.
std::string FirstFileOf(const std::string& list) {
  return ParseReplacementName(FileName(list))->target;
}

// Every target back as it was: its old file in its place, or no file where there was none.
// False when one could not be put back.
bool PutBack(const std::vector<GroupMember>& members) {
  bool back = true;
  for (const GroupMember& member : members) {
    if (member.old.empty()) {
      if (unlink(member.target.c_str()) != 0 && errno != ENOENT) back = false;
    } else if (RegularFileAt(member.old)) {
      if (std::rename(member.old.c_str(), member.target.c_str()) != 0) back = false;
    }
  }
  return back;
}

// A stopped group's list: its old files go back, then the list goes. A list that cannot be
// read is left for a person to look at rather than guessed from, and one whose files could
// not all go back stays to tell that the group is mixed; so does a live writer's list. True
// when the list is gone.
bool RollBackStoppedGroup(const std::string& path, const ReplacementWriter& owner) {
  const FoundList list(path, owner, true);
  if (list.writer != ListWriter::kEnded) return list.writer == ListWriter::kRemoved;
  if (list.state == ListState::kUnreadable) return false;
  const bool back = PutBack(list.members);
  for (const GroupMember& member : list.members) (void)SyncFolder(FolderOf(member.target));
  return back && unlink(list.path.c_str()) == 0;
}

// After a group was put in place whole, what stopped groups of the same files left is
// stale: a list that cannot be read and is named after one of the files, or one whose every
// file is among them, goes, with the old files it names, and then what else its writer
// left. A stopped group that also changed other files keeps its list.
void SupersedeStoppedGroups(const std::string& folder, const std::vector<GroupMember>& placed) {
  const auto isPlaced = [&](const std::string& target, bool byName) {
    return std::any_of(placed.begin(), placed.end(), [&](const GroupMember& member) {
      return byName ? FileName(member.target) == target : member.target == target;
    });
  };
  bool removed = false;
  for (const auto& [path, owner] : GroupLists(folder)) {
    const FoundList list(path, owner, true);
    if (list.writer != ListWriter::kEnded || list.state == ListState::kUnfinished) continue;
    const bool superseded =
        list.state == ListState::kUnreadable
            ? isPlaced(FirstFileOf(path), true)
            : std::all_of(list.members.begin(), list.members.end(), [&](const GroupMember& member) {
                return isPlaced(member.target, false);
              });
    if (!superseded) continue;
    for (const GroupMember& member : list.members)
      if (!member.old.empty() && RegularFileAt(member.old)) unlink(member.old.c_str());
    removed = unlink(path.c_str()) == 0 || removed;
  }
  if (!removed) return;
  (void)SyncFolder(folder);
  RemoveStaleReplacements(folder);
}

}  // namespace

bool CommitTogether(std::span<FileReplacement* const> files) {
  int error = 0;
  for (FileReplacement* file : files)
    if (error == 0 && !file->Finish()) error = file->Error() != 0 ? file->Error() : EBADF;
  std::vector<GroupMember> members;
  for (const FileReplacement* file : files) {
    const bool listable = file->mPath.find_first_of("\t\n") == std::string::npos;
    if (error == 0 && !listable) error = EINVAL;
    members.push_back({Absolute(file->mPath), ""});
  }
  const auto fail = [&](int reason) {
    for (FileReplacement* file : files) file->Fail(reason);
    return false;
  };
  if (error != 0 || files.empty()) return files.empty() || fail(error);

  // The old files stay beside, under names of their own, until the group is in place.
  error = KeepOldFiles(members);
  Descriptor lock;
  std::string list;
  if (error == 0) error = WriteGroupList(members, lock, list);
  if (error == 0) error = SyncFolder(FolderOf(list));
  std::size_t placed = 0;
  for (; error == 0 && placed < members.size(); ++placed) {
    FileReplacement& file = *files[placed];
    error = InjectedWriteFault(WriteStep::kRename, file.mPath);
    if (error == 0 && std::rename(file.mTemporary.c_str(), members[placed].target.c_str()) != 0)
      error = errno;
    if (error == 0) file.mTemporary.clear();
    if (error != 0) break;
  }
  if (error == 0)
    for (const GroupMember& member : members)
      if (error == 0) error = SyncFolder(FolderOf(member.target));
  if (error != 0) {
    (void)PutBack(std::vector<GroupMember>(members.begin(), members.begin() + placed));
    for (std::size_t i = placed; i < members.size(); ++i)
      if (!members[i].old.empty()) unlink(members[i].old.c_str());
    if (!list.empty()) unlink(list.c_str());
    return fail(error);
  }
  // The moment the group is in place; the old files are only clutter after it. The list
  // goes before its lock, so that no one finds it without its writer.
  unlink(list.c_str());
  lock.Close();
  (void)SyncFolder(FolderOf(list));
  for (const GroupMember& member : members)
    if (!member.old.empty()) unlink(member.old.c_str());
  SupersedeStoppedGroups(FolderOf(list), members);
  return true;
}

void RemoveStaleReplacements(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  std::vector<std::pair<std::string, ReplacementWriter>> lists;
  std::vector<std::pair<std::string, ReplacementWriter>> leftovers;
  while (const dirent* entry = readdir(listing)) {
    const std::optional<ReplacementEntry> ours = ParseReplacementName(entry->d_name);
    // A list is judged by its writer's lock; the other files by its process number.
    if (!ours || (ours->kind != kGroupListKind && !WriterGone(ours->owner))) continue;
    (ours->kind == kGroupListKind ? lists : leftovers)
        .emplace_back(JoinPath(folder, entry->d_name), ours->owner);
  }
  closedir(listing);
  // The stopped groups first: their old files go back before the rest is removed. The
  // files of a writer whose list stays are kept with it, the old ones among them being
  // all that is left of what its group replaced.
  std::vector<ReplacementWriter> kept;
  for (const auto& [list, owner] : lists)
    if (!RollBackStoppedGroup(list, owner)) kept.push_back(owner);
  for (const auto& [file, owner] : leftovers)
    if (std::find(kept.begin(), kept.end(), owner) == kept.end()) unlink(file.c_str());
}

std::string StoppedGroupList(const std::string& path) {
  const std::string target = Absolute(path);
  const std::string name = FileName(path);
  for (const auto& [found, owner] : GroupLists(FolderOf(path))) {
    const FoundList list(found, owner, false);
    if (list.writer != ListWriter::kEnded || list.state == ListState::kUnfinished) continue;
    // A list is named after the group's first file, so one that cannot be read still
    // tells that file.
    if (FirstFileOf(found) == name) return found;
    if (std::any_of(list.members.begin(), list.members.end(),
                    [&](const GroupMember& member) { return member.target == target; }))
      return found;
  }
  return {};
}

bool InStoppedGroup(const std::string& path) {
  return !StoppedGroupList(path).empty();
}

}  // namespace platform

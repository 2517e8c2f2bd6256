// Open-file-description locks: they belong to the descriptor, not the process, so a thread
// of the writer's own process that judges the list through a descriptor of its own sees the
// writer's lock as any other process does, and a fork keeps no lock alive past its parent
// unless it holds the descriptor.
#include "platform/group_list_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/replacement_names.hpp"

namespace platform {
namespace {

// The whole file, for a lock of kind type.
struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

bool HeldByAnother(int error) {
  return error == EAGAIN || error == EACCES;
}

}  // namespace

int LockWriterList(int descriptor) {
  struct flock lock = WholeFile(F_WRLCK);
  if (fcntl(descriptor, F_OFD_SETLK, &lock) == 0) return 0;
  return HeldByAnother(errno) ? EAGAIN : errno;
}

ListWriter JudgeListWriter(int descriptor, const ReplacementWriter& owner, bool claim) {
  // A list that could only be opened for reading is claimed with a shared lock, which still
  // keeps its writer and any cleaner that would change it away.
  const int mode = fcntl(descriptor, F_GETFL);
  const bool writable = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
  struct flock lock = WholeFile(claim && writable ? F_WRLCK : F_RDLCK);
  const bool judged = fcntl(descriptor, claim ? F_OFD_SETLK : F_OFD_GETLK, &lock) == 0;
  if (!judged && HeldByAnother(errno)) return ListWriter::kRunning;
  if (judged && !claim && lock.l_type != F_UNLCK) return ListWriter::kRunning;
  if (!judged && !WriterGone(owner)) return ListWriter::kRunning;
  // The writer removes its list before it lets go of the lock, and a cleaner before it
  // closes it.
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || info.st_nlink == 0) return ListWriter::kRemoved;
  return ListWriter::kEnded;
}

}  // namespace platform

// Whether the writer of a group's list still runs, told by a lock it holds on the list for
// as long as it commits. The system lets go of the lock when the writer ends, however it
// ends; its process number, by contrast, may already belong to another process, even one of
// this program (every start in a container gets the same one).
#pragma once

#include "platform/replacement_names.hpp"

namespace platform {

// Takes the writer's lock on a list it has just made, open for writing; 0, EAGAIN when
// another process holds the lock (a cleaner judging the list while it was still empty), or
// the system's error number where the file system keeps no locks.
[[nodiscard]] int LockWriterList(int descriptor);

enum class ListWriter {
  kRunning,  // it holds its lock (where there are no locks: WriterGone says no)
  kEnded,    // it is gone and the list is still in its folder
  kRemoved,  // the list has left its folder since it was opened
};

// Judges the writer of the list open at descriptor. With claim, a list whose writer has
// ended is locked by the caller until the descriptor is closed, so that neither a writer
// that has just made it nor another cleaner goes on with it meanwhile. Where the file
// system keeps no locks, the number the list's name records (owner) decides, as WriterGone.
[[nodiscard]] ListWriter JudgeListWriter(int descriptor, const ReplacementWriter& owner,
                                         bool claim);

}  // namespace platform

// Files that belong together replaced as one: each is written whole beside its target
// first, and only when all are complete do they take their places. A list of what the
// group changes is kept beside the first file until the last is in place, locked by its
// writer meanwhile, and the old files beside their new ones, so that a failed rename puts
// back those already placed and a writer killed part way leaves what the next writer in the
// folder puts back.
#pragma once

#include <span>
#include <string>

#include "platform/file_replacement.hpp"

namespace platform {

// Puts every file, each opened and written, in the place of its target; false when any
// cannot be flushed or put there, and then every target is as it was before. The files'
// Error() tells the first failure. The files sit in one folder, where the group's list is.
// A group put in place whole supersedes what earlier groups of the same files that were
// stopped part way and could not be put back left: their lists and old files go.
[[nodiscard]] bool CommitTogether(std::span<FileReplacement* const> files);

// Clears from folder what writers that have ended left: the new files they did not put in
// place, the old files of groups that were put in place whole, and, where a group stopped
// part way, its old files put back. Files of live writers are kept, and so are the list
// and the files of a stopped group that cannot be read or put back whole. A list's writer
// is alive while it holds the list's lock; the other files' writers are judged by the
// process number their names carry (WriterGone).
void RemoveStaleReplacements(const std::string& folder);

// Whether path belongs to a group that a writer which has ended left part way and that is
// still not put back (its list could not be read, or its old files could not go back):
// the files of that group may be some new and some old. StoppedGroupList names that
// group's list, for a person to look at, or is empty.
[[nodiscard]] std::string StoppedGroupList(const std::string& path);
[[nodiscard]] bool InStoppedGroup(const std::string& path);

}  // namespace platform

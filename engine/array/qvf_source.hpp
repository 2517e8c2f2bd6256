// What a QVF file records of the data file (cell or image file) its planes were read from,
// and of the call file beside it its calls came from: the digest of each file's size and of
// its first and last bytes (platform/file_ends_digest.hpp), which hold the scan's own header
// (its date and time among it) and the first and last cells. These survive a plain copy of the
// group's folder, which file times do not. The digest lies in header bytes that earlier versions
// wrote as 0 and never read, so files of either version stay readable by the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/array/qvf_header.hpp"

// The digest of the data file at path and its call file (CallFilePath) as they are now; none
// when the data file cannot be read.
std::optional<std::uint32_t> DataFileDigest(const std::string& path);

// Records the digest (none: nothing recorded) in the header.
void RecordQvfSource(QvfHeader& header, const std::optional<std::uint32_t>& digest);

// Why the QVF file of header is not to be taken for the data file at dataPath as it is now,
// as the line the log shows; empty when it is. A file written before the record is taken
// as it always was: nothing tells which scan it was made from, and reading its data file
// again would lose the normalised and modelled values it holds. No data file that can be
// read (a QVF file named directly, a data file gone) leaves nothing to judge by: empty.
std::string QvfSourceChange(const QvfHeader& header, const std::string& qvfPath,
                            const std::string& dataPath);

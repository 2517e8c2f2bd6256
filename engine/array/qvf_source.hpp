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

// What the header's sourceRecorded says: the digest is of the data file and its call file,
// or of those and the baseline array's (baselinePath) that its normalised intensities were
// mapped onto, so that another scan of the baseline is a change of this file too.
inline constexpr std::uint8_t kQvfSourceOwn = 1;
inline constexpr std::uint8_t kQvfSourceWithBaseline = 2;

// Records, for intensities just normalised against the baseline array's data file, the
// digest of the data file with the baseline's; the data file's alone when the baseline's
// cannot be read.
void RecordNormalisedQvfSource(QvfHeader& header, const std::string& baselinePath);

// Why the QVF file of header is not to be taken for the data file at dataPath (and the
// baseline it was normalised against, where it records it) as it is now,
// as the line the log shows; empty when it is. A file written before the record is taken
// as it always was: nothing tells which scan it was made from, and reading its data file
// again would lose the normalised and modelled values it holds. No data file that can be
// read (a QVF file named directly, a data file gone) leaves nothing to judge by: empty.
std::string QvfSourceChange(const QvfHeader& header, const std::string& qvfPath,
                            const std::string& dataPath);

// Names that arrive from outside (the network, a pupil's typing) and become file or folder names.
#pragma once

#include <QString>

#include <optional>

namespace safename {

// The name itself when it is a bare file name: not empty, not "." or "..", no folder part of either
// slash kind, no control characters. Anything else is refused (nullopt).
std::optional<QString> bareFileName(const QString &name);

// Longest store name in bytes of the file system's encoding: a record's file name holds two of them,
// and the lock file and the hidden name of a rewrite add to it, all within the 255 bytes a name may take.
constexpr int kMaxStoreNameBytes = 100;

// A name for a folder or file of the results store made from a pupil's entry (class, first name,
// surname): blanks around it removed, slashes and control characters replaced by "_", and a name
// that would be empty, "." or ".." becomes "_". A name longer than kMaxStoreNameBytes is cut and
// ends in "~" and a digest of the whole entry, so two long names never meet in one file. Any other
// text stays as the pupil typed it.
QString storeName(const QString &entry);

// The store name of a class folder: as storeName, and every "." becomes "_", since folders with a
// dot in their name are not classes to the journal.
QString classStoreName(const QString &klass);

// Text from outside (the network, a file) made safe to show as one line: CR, LF and tab become "\r",
// "\n" and "\t", other control characters "\xNN", so nothing can start a line of its own.
QString printable(const QString &text);

} // namespace safename

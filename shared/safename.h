// Names that arrive from outside (the network, a pupil's typing) and become file or folder names.
#pragma once

#include <QString>

#include <optional>

namespace safename {

// The name itself when it is a bare file name: not empty, not "." or "..", no folder part of either
// slash kind, no control characters. Anything else is refused (nullopt).
std::optional<QString> bareFileName(const QString &name);

// A bare file name (as above) of a result file: ending in ".rst" in any letter case, not starting with ".".
std::optional<QString> resultFileName(const QString &name);

// A name for a folder or file of the results store made from a pupil's entry (class, first name,
// surname): blanks around it removed, slashes and control characters replaced by "_", and a name
// that would be empty, "." or ".." becomes "_". Any other text stays as the pupil typed it.
QString storeName(const QString &entry);

} // namespace safename

#pragma once
// Makes sure a folder exists before files are written into it.
#include "platform/Error.h"

#include <QString>

inline const QString CreateDirectoryErrorDomain = QStringLiteral("CreateDirectoryErrorDomain");
enum CreateDirectoryErrorCode {
    CreateDirectoryNotAFolder = 1,   // a plain file (or something else) stands at the path
    CreateDirectoryFailed = 2,       // the folder or one of its parents could not be made
};

// Creates the folder with every missing parent when nothing exists at path; an existing folder is
// left as it is. Returns false (and fills error) when a file that is not a folder stands at the
// path or the folder cannot be made, so that callers do not go on to write into it.
bool createDirectoryIfNeeded(const QString &path, kit::Error *error = nullptr);

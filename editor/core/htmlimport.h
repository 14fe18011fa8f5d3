// Taking a ready-made HTML page in as a question text: its links re-pointed into the test's resource
// folder and the pictures they name copied there.
#pragma once

#include "shared/ttest.h"

#include <QString>
#include <QStringList>

namespace editor {

// Largest page taken as a question text; a question page is a few kilobytes.
inline constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;

// Text of a file from elsewhere: UTF-8 when it starts with the byte-order mark or is valid UTF-8
// holding more than ASCII, else CP1251.
QString decodeText(const QByteArray &bytes);
// The stored page is CP1251: a character without a byte there becomes a character reference "&#N;".
QString toCodePage(const QString &line);
// Percent escapes decoded as the bytes of a UTF-8 name, or of a CP1251 one when they are no UTF-8.
QString percentDecoded(const QString &text);

// Copies the file at source into the resource folder under `wanted` (a bare name) when that name is
// free there and in the code page, else under "f" + counter + the wanted name from its first "." on.
// Returns the name it got, empty when it could not be copied; counter moves past the numbers used.
QString copyIntoResourceFolder(const QString &source, const QString &wanted, const QString &folder, qint32 &counter);

struct HtmlImport
{
    QStringList lines;   // the page, links re-pointed, ready to be stored as the question text
    qint32 counter = 0;  // the test's resource counter after the import
    QStringList missing; // links whose file could not be found or copied, as written in the page
};

// Reads the page (UTF-8 when it is, else CP1251; characters outside CP1251 become "&#N;", a UTF-8
// charset in a META tag becomes windows-1251) and re-points the links of its nine attribute forms to
// resourceFolderName + "/" + file name, copying each file into testsFolder/resourceFolderName
// (created when missing). A name taken in the folder gets "f" + counter + the name from its first "."
// on. Web links and anchors are left as they stand; a file that cannot be found or copied leaves its
// link as written and is listed in missing. Throws UserError naming the page when it cannot be read
// or is larger than kMaxPageBytes, or the folder when it cannot be created.
HtmlImport importHtml(const QString &pagePath, const QString &testsFolder, const QString &resourceFolderName,
                      qint32 counter, const ProgressSink &progress = {});

} // namespace editor

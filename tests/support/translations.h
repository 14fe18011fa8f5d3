// Checks that a language file holds a text for every key a program looks up. Keys written as literals
// are found in the sources; keys that re-captioning builds from object names are caught by running a
// window's LLang under lang::setKeyObserver and passing what it saw to missingKeys.
#pragma once

#include "shared/ini.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace translations {

// Keys that source files look up by a literal (files named in skippedFiles left out): the first argument of LangText, and the key argument of
// the re-captioning steps that take an explicit key.
inline QStringList keysInSources(const QStringList &folders, const QStringList &skippedFiles = {})
{
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?:\bLangText\s*\(|\.(?:caption|hint|windowCaption)\s*\([^;"]*?,)\s*(?:QStringLiteral\s*\(\s*|u)?"((?:[^"\\]|\\.)*)")re"));
    QSet<QString> seen;
    QStringList keys;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (skippedFiles.contains(QFileInfo(file).fileName()))
                continue;
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &m : lookup.globalMatch(text)) {
                const QString key = m.captured(1);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    keys.append(key);
                }
            }
        }
    }
    return keys;
}

// The keys of the list that the language file's [lang] section lacks (compared without letter case).
inline QStringList missingKeys(const QStringList &keys, const QString &languageFile)
{
    const IniSnapshot file(languageFile);
    QStringList missing;
    for (const QString &key : keys)
        if (!file.contains(QStringLiteral("lang"), key))
            missing.append(key);
    return missing;
}

} // namespace translations

// Language files: the text lookup every window and message uses, the language list and the current language.
#pragma once

#include "ini.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace lang {

// The language needing no file: its texts are the defaults built into the programs.
QString builtInLanguage(); // "Русский"

// Each program sets these once at start: the folder its language files live in, and the language
// read from its settings. Setting the language also puts Qt's own texts into its locale (the file's
// QtLocale, "ru" for the built-in language).
void setLanguageFolder(const QString &folder);
QString languageFolder();
void setCurrentLanguage(const QString &name);
QString currentLanguage();
// <language folder>/<current language>.lng
QString languageFilePath();
// The locale numbers are shown in: the current language file's QtLocale, Russian for the built-in
// language, the C locale for a file that names none.
QLocale locale();

// Languages offered in a folder: every "*.lng" file, named by the text before the first "." of its file
// name, each name once, sorted without letter case.
QStringList availableLanguages(const QString &folder);

// Makes `name` the current language, stores it in the program's settings through `store`, and
// re-captions at once through `recaption`. An empty name changes nothing.
void switchLanguage(const QString &name, const std::function<void(const QString &)> &store,
                    const std::function<void()> &recaption);

// The current language file as it is now, for a run of lookups with nothing changing between them
// (re-captioning a set of windows). Answers exactly as LangText would.
class Snapshot
{
public:
    Snapshot();

    QString text(const QString &key, const QString &defaultText) const;
    // The built-in language is in use: what its file (if any) lacks is the text built into the programs.
    bool builtInTexts() const { return m_builtIn; }

private:
    IniSnapshot m_file;
    bool m_builtIn = false;
};

// Sees every key looked up, for checks that a translation is complete. Returns the previous observer.
using KeyObserver = std::function<void(const QString &key)>;
KeyObserver setKeyObserver(KeyObserver observer);
// Sees every key looked up with the text the lookup gave, for gathering a language's texts.
using TextObserver = std::function<void(const QString &key, const QString &text)>;
TextObserver setTextObserver(TextObserver observer);

} // namespace lang

// The text for key in the current language file (section [lang], key compared without letter case).
// A key that is present wins even when its text is empty; a missing file, section or key gives defaultText.
// The file is read afresh each time, so an edit on disk shows at the next lookup.
QString LangText(const QString &key, const QString &defaultText = {});

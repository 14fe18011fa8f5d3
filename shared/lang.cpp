/*
 * Looks up interface texts by key in the "lang" section of the current language's .lng file,
 * falling back to the text the caller passes. The folder, current language and two observers live
 * in one process-wide State guarded by a mutex; each observer is copied out under the lock and
 * called after it is released, so an observer may call back into these functions without deadlock.
 * LangText reads the language file at every call, while Snapshot reads it once for a batch of
 * lookups. Changing the language also swaps the translator for Qt's own texts, which happens only
 * on the application's thread.
 */
#include "lang.h"

#include "cp1251.h"
#include "usererror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QThread>
#include <QTranslator>

#include <algorithm>

namespace lang {
namespace {

const QString kSection = QStringLiteral("lang");

// Results are filed on a worker thread that looks texts up too, so the state is read and changed
// under a lock.
struct State
{
    QMutex mutex;
    QString folder;
    QString current = builtInLanguage();
    KeyObserver observer;
    TextObserver textObserver;
};

State &state()
{
    // A function-local static is initialised on first use and, by the language rules, safely when
    // two threads reach it at once.
    static State s;
    return s;
}

void observe(const QString &key)
{
    State &s = state();
    KeyObserver observer;
    {
        const QMutexLocker lock(&s.mutex);
        // A copy is taken so the call below runs without holding the lock.
        observer = s.observer;
    }
    if (observer)
        observer(key);
}

// A language file that exists but cannot be read is treated like a missing one: the built-in texts
// stand, and the program stays usable.
IniSnapshot readLanguageFile()
{
    try {
        return IniSnapshot(languageFilePath());
    } catch (const UserError &e) {
        qWarning("%s", e.what());
        return {};
    }
}

QString lookup(const IniSnapshot &file, const QString &key, const QString &defaultText)
{
    // The key is reported before the file is consulted, so keys are seen whether or not the file
    // has them.
    observe(key);
    QString text = file.value(kSection, key, defaultText);
    TextObserver textObserver;
    {
        State &s = state();
        const QMutexLocker lock(&s.mutex);
        textObserver = s.textObserver;
    }
    if (textObserver)
        textObserver(key, text);
    return text;
}

} // namespace

QString builtInLanguage()
{
    return QStringLiteral("Русский");
}

void setLanguageFolder(const QString &folder)
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    s.folder = folder;
}

QString languageFolder()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return s.folder;
}

namespace {

// Qt's own texts (the Yes and No of a message box, a file dialog's buttons) in the language's
// locale, which its file names under QtLocale; the built-in language is Russian.
void followQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Translators may only be installed from the application's thread; a call from elsewhere
    // leaves Qt's texts as they are.
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QTranslator *installed = nullptr;
    // Only one translator is installed at a time: the previous one is removed and freed before a
    // new one is sought.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const bool builtIn = cp1251::equalsIgnoreCase(currentLanguage(), builtInLanguage());
    // The built-in language defaults to "ru"; any other language without a QtLocale key gets no
    // translator and keeps Qt's untranslated texts.
    const QString locale = LangText(QStringLiteral("QtLocale"), builtIn ? QStringLiteral("ru") : QString());
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        installed = translator.release();
}

} // namespace

void setCurrentLanguage(const QString &name)
{
    {
        State &s = state();
        const QMutexLocker lock(&s.mutex);
        s.current = name;
    }
    followQtTranslations();
}

QString currentLanguage()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return s.current;
}

QString languageFilePath()
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    return QDir(s.folder).filePath(s.current + QStringLiteral(".lng"));
}

QLocale locale()
{
    const bool builtIn = cp1251::equalsIgnoreCase(currentLanguage(), builtInLanguage());
    const QString name = LangText(QStringLiteral("QtLocale"), builtIn ? QStringLiteral("ru") : QString()).trimmed();
    // A missing or blank QtLocale in a non-built-in language gives the C locale.
    return name.isEmpty() ? QLocale::c() : QLocale(name);
}

QStringList availableLanguages(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.lng")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    QStringList names;
    for (const QString &file : dir.entryList()) {
        // The language name is the file name up to its first dot, so "English.v2.lng" lists as
        // "English".
        const QString name = file.left(file.indexOf(u'.'));
        // A name differing only in letter case from one already listed is skipped, so the first
        // file found wins.
        if (!name.isEmpty() && !std::any_of(names.cbegin(), names.cend(),
                                            [&](const QString &n) { return cp1251::equalsIgnoreCase(n, name); }))
            names.append(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return cp1251::toUpper(a) < cp1251::toUpper(b); });
    return names;
}

void switchLanguage(const QString &name, const std::function<void(const QString &)> &store,
                    const std::function<void()> &recaption)
{
    if (name.isEmpty())
        return;
    // Stored before switching, then recaptioned last, so windows are recaptioned with the new
    // language already current.
    store(name);
    setCurrentLanguage(name);
    recaption();
}

Snapshot::Snapshot()
    : m_file(readLanguageFile()), m_builtIn(cp1251::equalsIgnoreCase(currentLanguage(), builtInLanguage()))
{}

QString Snapshot::text(const QString &key, const QString &defaultText) const
{
    return lookup(m_file, key, defaultText);
}

KeyObserver setKeyObserver(KeyObserver observer)
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    // Swapping hands the previous observer back to the caller, who can restore it later.
    std::swap(s.observer, observer);
    return observer;
}

TextObserver setTextObserver(TextObserver observer)
{
    State &s = state();
    const QMutexLocker lock(&s.mutex);
    std::swap(s.textObserver, observer);
    return observer;
}

} // namespace lang

QString LangText(const QString &key, const QString &defaultText)
{
    // Reads the file afresh for every text; a missing or unreadable file yields defaultText.
    return lang::lookup(lang::readLanguageFile(), key, defaultText);
}

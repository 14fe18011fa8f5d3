// Language lookups, the language list and switching.
#include "shared/lang.h"
#include "shared/textfile.h"

#include <QtTest>

namespace {

// Lines are written with textfile::writeLines.
void writeLng(const QString &path, const QStringList &lines)
{
    textfile::writeLines(path, lines);
}

} // namespace

class TstLang : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void lookup_data();
    void lookup();
    void editOnDiskIsSeenAtNextLookup();
    void snapshotAnswersLikeLookups();
    void unreadableFileGivesBuiltInTexts();
    void languageList();
    void switchingStoresAndRecaptions();
    void observerSeesEveryKey();
    void qtTextsFollowTheLanguage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstLang::init()
{
    // Each test function and each data row gets an empty language folder, with English as the
    // current language, so languageFilePath points into that folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    lang::setLanguageFolder(m_dir->path());
    lang::setCurrentLanguage(QStringLiteral("English"));
}

void TstLang::lookup_data()
{
    QTest::addColumn<QStringList>("file"); // empty: no file at all
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");

    // The lines include an empty text, a text with '=' after the first one, and a key in a section
    // other than [lang].
    const QStringList english{QStringLiteral("[lang]"),
                              QStringLiteral("Question=Question"),
                              QStringLiteral("frmRegbtnOk=OK"),
                              QStringLiteral("msgWait="),
                              QStringLiteral("PrT=Test accepted! Pupil -> a=b"),
                              QStringLiteral("[other]"),
                              QStringLiteral("Complit=Done elsewhere")};
    QTest::newRow("no file") << QStringList{} << QStringLiteral("Question") << QStringLiteral("Вопрос")
                             << QStringLiteral("Вопрос");
    QTest::newRow("present key") << english << QStringLiteral("Question") << QStringLiteral("Вопрос")
                                 << QStringLiteral("Question");
    QTest::newRow("key without letter case")
        << english << QStringLiteral("FRMREGBTNOK") << QStringLiteral("ОК") << QStringLiteral("OK");
    QTest::newRow("missing key") << english << QStringLiteral("ResTrue") << QStringLiteral("верно")
                                 << QStringLiteral("верно");
    // An empty text that is present returns empty, not the default.
    QTest::newRow("present empty text wins")
        << english << QStringLiteral("msgWait") << QStringLiteral("Ждите") << QString();
    QTest::newRow("text after the first =")
        << english << QStringLiteral("PrT") << QString() << QStringLiteral("Test accepted! Pupil -> a=b");
    QTest::newRow("other sections are not read")
        << english << QStringLiteral("Complit") << QStringLiteral("Выполнено") << QStringLiteral("Выполнено");
    // Keys outside a [lang] section are not read, so the default is returned.
    QTest::newRow("no [lang] section") << QStringList{QStringLiteral("Question=Q")} << QStringLiteral("Question")
                                       << QStringLiteral("Вопрос") << QStringLiteral("Вопрос");
    QTest::newRow("empty default") << english << QStringLiteral("hdef1") << QString() << QString();
}

void TstLang::lookup()
{
    QFETCH(QStringList, file);
    QFETCH(QString, key);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);
    // For the "no file" row, nothing is written, since init gives an empty folder.
    if (!file.isEmpty())
        writeLng(lang::languageFilePath(), file);
    QCOMPARE(LangText(key, defaultText), expected);
    // A new Snapshot must answer the same as LangText for every row.
    QCOMPARE(lang::Snapshot().text(key, defaultText), expected);
}

void TstLang::editOnDiskIsSeenAtNextLookup()
{
    const QString path = lang::languageFilePath();
    // The first lookup runs with no file present. The lookups that follow must see each edit
    // without any reload call.
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Вопрос"));
    writeLng(path, {QStringLiteral("[lang]"), QStringLiteral("Question=Task")});
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Task"));
    // Same size, same second: still seen.
    writeLng(path, {QStringLiteral("[lang]"), QStringLiteral("Question=Item")});
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Item"));
    // After the file is removed, lookups return to the defaults.
    QFile::remove(path);
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Вопрос"));
}

void TstLang::snapshotAnswersLikeLookups()
{
    writeLng(lang::languageFilePath(), {QStringLiteral("[lang]"), QStringLiteral("Question=Task")});
    // Taken between the two writes, this snapshot must keep answering "Task" after the file
    // changes.
    const lang::Snapshot before;
    writeLng(lang::languageFilePath(), {QStringLiteral("[lang]"), QStringLiteral("Question=Item")});
    QCOMPARE(before.text(QStringLiteral("Question"), {}), QStringLiteral("Task"));
    QCOMPARE(lang::Snapshot().text(QStringLiteral("Question"), {}), QStringLiteral("Item"));
}

void TstLang::unreadableFileGivesBuiltInTexts()
{
    // A folder where the file should be cannot be read, whoever runs the program.
    QVERIFY(QDir().mkdir(lang::languageFilePath()));
    // ignoreMessage also makes the test fail if no matching warning is emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("English.lng")));
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Вопрос"));
}

void TstLang::languageList()
{
    QCOMPARE(lang::availableLanguages(m_dir->path()), QStringList{});
    // Of these names, notes.txt and Deutsch.LNG are expected to be left out of the list, and
    // English.old.lng to collapse to English.
    for (const char *name : {"English.lng", "Українська.lng", "English.old.lng", "notes.txt", "Deutsch.LNG"})
        writeLng(m_dir->filePath(QString::fromUtf8(name)), {QStringLiteral("[lang]")});
    // A folder whose name ends in ".lng" must not be listed.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Folder.lng")));
    // The name is the text before the first "."; a second file of the same name is listed once.
    QCOMPARE(lang::availableLanguages(m_dir->path()),
             (QStringList{QStringLiteral("English"), QStringLiteral("Українська")}));

    // A file listed by its short name is looked up as that name plus ".lng".
    QFile::remove(m_dir->filePath(QStringLiteral("English.lng")));
    // English is still listed through English.old.lng, but its lookups read English.lng, which is
    // gone, so the default comes back.
    writeLng(m_dir->filePath(QStringLiteral("English.old.lng")),
             {QStringLiteral("[lang]"), QStringLiteral("Question=Old")});
    QCOMPARE(lang::availableLanguages(m_dir->path()),
             (QStringList{QStringLiteral("English"), QStringLiteral("Українська")}));
    QCOMPARE(LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")), QStringLiteral("Вопрос"));
}

void TstLang::switchingStoresAndRecaptions()
{
    writeLng(m_dir->filePath(QStringLiteral("Українська.lng")),
             {QStringLiteral("[lang]"), QStringLiteral("Question=Питання")});
    QStringList stored;
    QString seenByRecaption;
    const auto store = [&](const QString &name) { stored << name; };
    // The recaption callback reads a text during the switch. This shows that the new language is
    // already current when it runs.
    const auto recaption = [&] { seenByRecaption = LangText(QStringLiteral("Question"), QStringLiteral("Вопрос")); };

    lang::switchLanguage(QStringLiteral("Українська"), store, recaption);
    // store is called once, with the picked name.
    QCOMPARE(stored, QStringList{QStringLiteral("Українська")});
    QCOMPARE(lang::currentLanguage(), QStringLiteral("Українська"));
    QCOMPARE(seenByRecaption, QStringLiteral("Питання"));

    // An empty name calls neither store nor recaption, and the current language stays.
    lang::switchLanguage(QString(), store, recaption); // nothing picked: nothing changes
    QCOMPARE(stored.size(), 1);
    QCOMPARE(lang::currentLanguage(), QStringLiteral("Українська"));
}

void TstLang::observerSeesEveryKey()
{
    QStringList keys;
    // The observer receives the key of every LangText call and every Snapshot lookup.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    LangText(QStringLiteral("Question"));
    lang::Snapshot().text(QStringLiteral("frmReg"), {});
    // An empty function removes the observer, and the test requires the call to return true. The
    // lookup after it must not be recorded.
    QVERIFY(lang::setKeyObserver({}));
    LangText(QStringLiteral("notSeen"));
    QCOMPARE(keys, (QStringList{QStringLiteral("Question"), QStringLiteral("frmReg")}));
}

// The buttons of Qt's own boxes speak the language in use.
void TstLang::qtTextsFollowTheLanguage()
{
    // This is Qt's own "&Yes" button text, read through the translation context QPlatformTheme.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    // The QtLocale key in the language file picks the Qt translation. English gives "en".
    writeLng(m_dir->filePath(QStringLiteral("English.lng")), {QStringLiteral("[lang]"), QStringLiteral("QtLocale=en")});
    lang::setCurrentLanguage(lang::builtInLanguage());
    // The built-in language gives the Russian Qt texts.
    QCOMPARE(yes(), QStringLiteral("&Да"));
    lang::setCurrentLanguage(QStringLiteral("English"));
    QCOMPARE(yes(), QStringLiteral("&Yes"));
    writeLng(m_dir->filePath(QStringLiteral("Deutsch.lng")), {QStringLiteral("[lang]"), QStringLiteral("QtLocale=de")});
    lang::setCurrentLanguage(QStringLiteral("Deutsch"));
    QCOMPARE(yes(), QStringLiteral("&Ja"));
    // Switching back to the built-in language must restore the Russian texts after German was
    // loaded.
    lang::setCurrentLanguage(lang::builtInLanguage());
    QCOMPARE(yes(), QStringLiteral("&Да"));
}

QTEST_GUILESS_MAIN(TstLang)
#include "tst_lang.moc"

// The first-run setup window driven offscreen by object names: when it is needed, its three pages and
// what each "Next >" requires, the word processor proposed, the language choice and what is written.
#include "server/ui/adjustwindow.h"

#include "../support/translations.h"
#include "shared/ini.h"
#include "shared/lang.h"
#include "shared/textfile.h"
#include "shared/ui/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace server;

// Each test builds Tfrmadjust on a fresh temporary root that holds config.ini and any .lng files.
class TstAdjust : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void needed_data();
    void needed();
    void untouchedScalePageWritesTheDefaultScale();
    void nextWaitsForEachPagesEntries();
    void wordProcessorProposed_data();
    void wordProcessorProposed();
    void languageChoiceRecaptionsAndIsStored();
    void builtInLanguageOfferedWithoutFiles();

private:
    void writeConfig(const QStringList &lines);
    // The "<missing>" default tells an absent key apart from one stored empty.
    QString setting(const QString &section, const QString &key) const;
    // Chooses the combo entry by its text and fails if that text is not offered.
    void choose(Tfrmadjust &w, const QString &language);
    void next(Tfrmadjust &w)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> m_root;
    // Holds PATH as it was at init; wordProcessorProposed overwrites it and cleanup puts it back.
    QByteArray m_path;
};

void TstAdjust::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    lang::setLanguageFolder(m_root->path());
    // Russian is made current for each test; cleanup resets it because
    // languageChoiceRecaptionsAndIsStored switches to English.
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    m_path = qgetenv("PATH");
    // Paired with ui::scripted::end in cleanup; fileNext below depends on this scripted mode.
    ui::scripted::begin();
}

void TstAdjust::cleanup()
{
    qputenv("PATH", m_path);
    lang::setCurrentLanguage(QStringLiteral("Русский"));
    ui::scripted::end();
}

void TstAdjust::writeConfig(const QStringList &lines)
{
    textfile::writeLines(m_root->filePath(QStringLiteral("config.ini")), lines);
}

QString TstAdjust::setting(const QString &section, const QString &key) const
{
    return IniFile(m_root->filePath(QStringLiteral("config.ini"))).read(section, key, QStringLiteral("<missing>"));
}

void TstAdjust::choose(Tfrmadjust &w, const QString &language)
{
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cmblang"));
    const int index = list->findText(language);
    QVERIFY(index >= 0);
    list->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, so it is emitted here by hand to run the
    // window's language handling.
    emit list->activated(index);
}

// Setup is needed unless both the language and the word processor path are stored non-empty; a
// missing settings file also counts as needed.
void TstAdjust::needed_data()
{
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<bool>("needed");
    QTest::newRow("no settings file") << QStringList{} << true;
    QTest::newRow("both set") << QStringList{QStringLiteral("[language]"), QStringLiteral("lang=English"),
                                             QStringLiteral("[PO]"), QStringLiteral("PathWord=/usr/bin/lowriter")}
                              << false;
    QTest::newRow("no word processor") << QStringList{QStringLiteral("[language]"), QStringLiteral("lang=English")}
                                       << true;
    QTest::newRow("empty word processor") << QStringList{QStringLiteral("[language]"), QStringLiteral("lang=English"),
                                                         QStringLiteral("[PO]"), QStringLiteral("PathWord=")}
                                          << true;
    QTest::newRow("empty language") << QStringList{QStringLiteral("[language]"), QStringLiteral("lang="),
                                                   QStringLiteral("[PO]"), QStringLiteral("PathWord=/x")}
                                    << true;
}

void TstAdjust::needed()
{
    QFETCH(QStringList, config);
    QFETCH(bool, needed);
    // An empty row writes no file at all, which is the "no settings file" case.
    if (!config.isEmpty())
        writeConfig(config);
    QCOMPARE(Tfrmadjust::needed(m_root->path()), needed);
}

void TstAdjust::untouchedScalePageWritesTheDefaultScale()
{
    Tfrmadjust w(m_root->path());
    w.show();
    // Page 0 needs a language, and page 1 needs a port and a word processor path.
    choose(w, QStringLiteral("Русский"));
    next(w);
    QCOMPARE(w.page(), 1);
    w.findChild<QLineEdit *>(QStringLiteral("txtport"))->setText(QStringLiteral("2001"));
    w.findChild<QLineEdit *>(QStringLiteral("txtpword"))->setText(QStringLiteral("/opt/writer/bin/writer"));
    next(w);
    QCOMPARE(w.page(), 2);
    // The help button shows on the scale page; nextWaitsForEachPagesEntries checks that it is not
    // visible on page 0.
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btnhelp"))->isVisible());
    QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("lstball"))->currentRow(), 0);
    // Next on the last page closes the dialog as Accepted.
    next(w);
    QCOMPARE(w.result(), int(QDialog::Accepted));

    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), QStringLiteral("Русский"));
    QCOMPARE(setting(QStringLiteral("PO"), QStringLiteral("PathWord")), QStringLiteral("/opt/writer/bin/writer"));
    QCOMPARE(setting(QStringLiteral("server"), QStringLiteral("port")), QStringLiteral("2001"));
    QCOMPARE(setting(QStringLiteral("ball"), QStringLiteral("count")), QStringLiteral("5"));
    QCOMPARE(setting(QStringLiteral("ball"), QStringLiteral("sball")), QStringLiteral("0"));
    QStringList bounds;
    for (int k = 1; k <= 6; ++k)
        bounds << setting(QStringLiteral("ball"), QString::number(k));
    // With count 5, the default bounds step by 20 (20, 40, 60, 80, 100), and no sixth key exists.
    QCOMPARE(bounds, (QStringList{QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("60"),
                                  QStringLiteral("80"), QStringLiteral("100"), QStringLiteral("<missing>")}));
    // Once language and PathWord are written, the window is no longer needed.
    QVERIFY(!Tfrmadjust::needed(m_root->path()));
}

void TstAdjust::nextWaitsForEachPagesEntries()
{
    // Only PathWord is stored, so page 1 should show it prefilled while the port field stays
    // empty.
    writeConfig({QStringLiteral("[PO]"), QStringLiteral("PathWord=/stored/writer")});
    Tfrmadjust w(m_root->path());
    w.show();
    next(w); // no language chosen yet
    QCOMPARE(w.page(), 0);
    // Passes whether the button was explicitly hidden or just not shown.
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btnhelp"))->isHidden() ||
            !w.findChild<QPushButton *>(QStringLiteral("btnhelp"))->isVisible());

    choose(w, QStringLiteral("Русский"));
    next(w);
    QCOMPARE(w.page(), 1);
    auto *port = w.findChild<QLineEdit *>(QStringLiteral("txtport"));
    auto *path = w.findChild<QLineEdit *>(QStringLiteral("txtpword"));
    QCOMPARE(port->text(), QString()); // no port stored
    QCOMPARE(path->text(), QStringLiteral("/stored/writer"));
    // Next with an empty port leaves the window on page 1.
    next(w);
    QCOMPARE(w.page(), 1);
    QTest::keyClicks(port, QStringLiteral("12ab"));
    QCOMPARE(port->text(), QStringLiteral("12")); // only a port number can be typed
    // The port now holds "12" but the path is empty, so Next still stays on page 1 and no port has
    // been written.
    path->clear();
    next(w);
    QCOMPARE(w.page(), 1);
    QCOMPARE(setting(QStringLiteral("server"), QStringLiteral("port")), QStringLiteral("<missing>"));

    // "..." puts the chosen file into the field; a cancelled dialog leaves it.
    ui::scripted::fileNext(QStringLiteral("/usr/bin/chosen-writer"));
    // btnbrw opens the scripted file dialog, which returns the path queued by fileNext.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnbrw")), Qt::LeftButton);
    QCOMPARE(path->text(), QStringLiteral("/usr/bin/chosen-writer"));
    // An empty string stands for a cancelled dialog.
    ui::scripted::fileNext(QString());
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnbrw")), Qt::LeftButton);
    QCOMPARE(path->text(), QStringLiteral("/usr/bin/chosen-writer"));

    // Escape does not pass the window.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    // With port 12 and the chosen path filled in, Next reaches page 2.
    next(w);
    QCOMPARE(w.page(), 2);
}

void TstAdjust::wordProcessorProposed_data()
{
    QTest::addColumn<QString>("program"); // on the search path
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("proposed"); // "<dir>" stands for the search path's folder
    QTest::newRow("writer found") << QStringLiteral("lowriter") << QString() << QStringLiteral("<dir>/lowriter");
    QTest::newRow("another writer found") << QStringLiteral("abiword") << QString() << QStringLiteral("<dir>/abiword");
    QTest::newRow("stored path wins") << QStringLiteral("lowriter") << QStringLiteral("/home/t/writer")
                                      << QStringLiteral("/home/t/writer");
    QTest::newRow("nothing found") << QString() << QString() << QString();
}

void TstAdjust::wordProcessorProposed()
{
    QFETCH(QString, program);
    QFETCH(QString, stored);
    QFETCH(QString, proposed);
    // The fake program is a shell script in a temporary folder, marked executable for its owner.
    QTemporaryDir bin;
    if (!program.isEmpty()) {
        QFile exe(bin.filePath(program));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\n");
        exe.close();
        exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // PATH is reduced to that one folder, so only the fake program can be found there.
    qputenv("PATH", QFile::encodeName(bin.path()));
    if (!stored.isEmpty())
        writeConfig({QStringLiteral("[PO]"), QStringLiteral("PathWord=") + stored});

    Tfrmadjust w(m_root->path());
    w.show();
    choose(w, QStringLiteral("Русский"));
    next(w);
    // "<dir>" becomes the temporary folder, so "<dir>/lowriter" is expected as that folder plus
    // "/lowriter"; an empty expectation stays empty.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtpword"))->text(),
             QString(proposed).replace(QStringLiteral("<dir>"), bin.path()));
}

void TstAdjust::languageChoiceRecaptionsAndIsStored()
{
    // Copying English.lng into the root offers a second language beside the built-in one.
    QVERIFY(QFile::copy(QStringLiteral(SOURCE_DIR "/data/lang/server/English.lng"),
                        m_root->filePath(QStringLiteral("English.lng"))));
    Tfrmadjust w(m_root->path());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Adjust"));
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cmblang"));
    // Two entries are offered, the built-in Русский and English from the file, and none is
    // selected yet.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentIndex(), -1);

    QStringList keys;
    // Records every translation key looked up while the window recaptions itself.
    lang::setKeyObserver([&](const QString &key) { keys << key; });
    choose(w, QStringLiteral("English"));
    // The observer captures the local list by reference, so it is cleared before that list is used
    // further.
    lang::setKeyObserver({});
    // Choosing a language stores it at once and makes it the current language.
    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), QStringLiteral("English"));
    QCOMPARE(lang::currentLanguage(), QStringLiteral("English"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Setup"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnokball"))->text(), QStringLiteral("Apply"));
    QCOMPARE(w.findChild<QAbstractButton *>(QStringLiteral("chksball"))->text(), QStringLiteral("Strict marking"));
    // Keys from other pages, such as btnNext and Label4, are looked up too, so every page is
    // recaptioned, not just the visible one.
    QVERIFY(keys.contains(QStringLiteral("frmadjustbtnNext")));
    QVERIFY(keys.contains(QStringLiteral("frmadjustLabel4")));
    // Each key looked up must exist in the English file; any missing ones are listed on failure.
    const QStringList missing =
        translations::missingKeys(keys, QStringLiteral(SOURCE_DIR "/data/lang/server/English.lng"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

    // And back to the built-in language: Russian on every page, also where the window's first texts
    // were English, and with no Русский.lng in the root.
    choose(w, QStringLiteral("Русский"));
    // Switching back to Russian recaptions every page even though no Русский.lng exists in the
    // root.
    QCOMPARE(w.windowTitle(), QStringLiteral("Настройка"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnNext"))->text(), QStringLiteral("Далее >"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Порт:"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("Путь к текстовому редактору:"));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnokball"))->text(), QStringLiteral("Принять"));
    QCOMPARE(w.findChild<QAbstractButton *>(QStringLiteral("chksball"))->text(), QStringLiteral("Строгая оценка"));
    QCOMPARE(setting(QStringLiteral("language"), QStringLiteral("lang")), QStringLiteral("Русский"));
}

void TstAdjust::builtInLanguageOfferedWithoutFiles()
{
    // With no .lng files in the root, only the built-in language is offered; the window need not
    // be shown for this.
    Tfrmadjust w(m_root->path());
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cmblang"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->itemText(0), QStringLiteral("Русский"));
}

QTEST_MAIN(TstAdjust)
#include "tst_adjust.moc"

// Every window of the four programs in one language: English leaves no Cyrillic in a caption, label,
// button, menu, column or title, Russian no stray Latin words; and both language files of each program
// carry every key its windows look up.
#include "../support/translations.h"

#include "client/ui/program.h"
#include "client/ui/regwindow.h"
#include "editor/ui/mainwindow.h"
#include "editor/ui/testproperties.h"

#include "journal/ui/mainwindow.h"
#include "server/ui/adjustwindow.h"
#include "server/ui/mainwindow.h"
#include "server/ui/updatewindow.h"
#include "shared/config.h"
#include "shared/lang.h"
#include "shared/ttest.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kLanguages = QStringLiteral(SOURCE_DIR "/data/lang/");

// The windows of one program, made as the program makes them, and its re-captioning run.
struct Program
{
    std::shared_ptr<void> root; // declared first, so it goes after the windows
    QList<QWidget *> windows;
    std::function<void()> recaption;
    std::vector<std::shared_ptr<void>> owned;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

Program makeProgram(const QString &name, const QString &root)
{
    Program p;
    if (name == u"server") {
        config::RootConfig(root).setServerPort(freePort());
        auto form = std::make_shared<server::TForm1>(root);
        auto setup = std::make_shared<server::Tfrmadjust>(root);
        p.owned = {form, setup};
        p.windows = {form.get(), setup.get()};
        auto *f = form.get();
        auto *a = setup.get();
        p.recaption = [f, a] {
            f->LLang();
            ui::Recaptioner r;
            a->LLang(r);
            // The update window re-captions itself when it is shown.
            for (server::TfrmUpd *update : f->findChildren<server::TfrmUpd *>())
                update->LLang(r);
        };
    } else if (name == u"client") {
        auto program = std::make_shared<client::PupilProgram>(root);
        p.owned = {program};
        client::TfrmReg *reg = &program->reg();
        p.windows = {reg};
        p.recaption = [reg] { reg->LLang(); };
    } else if (name == u"editor") {
        QDir(root).mkpath(u"Quirnel"_s);
        QDir(root).mkpath(u"Tests"_s);
        auto form = std::make_shared<editor::TForm1>(editor::EditorPaths{root + u"/Quirnel"_s, root});
        p.owned = {form};
        p.windows = {form.get()};
        auto *f = form.get();
        // The test-properties dialog re-captions itself each time it is shown for a test.
        auto test = std::make_shared<TTest>();
        p.owned.push_back(test);
        p.recaption = [f, t = test.get()] {
            f->LLang();
            f->frmPTest()->showFor(t, 3);
            f->frmPTest()->hide();
        };
    } else {
        QDir(root).mkpath(u"Pupils"_s);
        auto form = std::make_shared<journal::TForm1>(journal::JournalPaths{root + u"/Pupils"_s, root});
        p.owned = {form};
        p.windows = {form.get()};
        auto *f = form.get();
        p.recaption = [f] { f->LLang(); };
    }
    return p;
}

// "where: text" of every caption a person reads: window titles, labels, buttons, group boxes, tabs,
// list columns and menu items, of the windows and of every window they own.
QStringList shownTexts(const QList<QWidget *> &windows)
{
    QStringList out;
    const auto add = [&](const QObject *o, const QString &text) {
        if (!text.trimmed().isEmpty())
            out << o->objectName() + u": "_s + text;
    };
    const auto addMenu = [&](auto &self, const QList<QAction *> &actions) -> void {
        for (const QAction *a : actions) {
            if (a->isSeparator())
                continue;
            add(a, a->text());
            if (a->menu())
                self(self, a->menu()->actions());
        }
    };
    for (QWidget *window : windows) {
        QList<QWidget *> widgets{window};
        widgets += window->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets)) {
            if (w->isWindow())
                add(w, w->windowTitle());
            if (auto *l = qobject_cast<QLabel *>(w))
                add(l, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                add(b, b->text());
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                add(g, g->title());
            else if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    add(t, t->tabText(i));
            else if (auto *tree = qobject_cast<QTreeWidget *>(w))
                for (int i = 0; i < tree->columnCount(); ++i)
                    add(tree, tree->headerItem()->text(i));
            if (qobject_cast<QMenuBar *>(w) || qobject_cast<QMenu *>(w))
                addMenu(addMenu, w->actions());
        }
    }
    out.removeDuplicates();
    return out;
}

// Names and marks that stand in every language: the programs' own names, the office programs the
// texts name, file formats, "OK", "E-mail", key names, the close glyph "X".
bool keptInEveryLanguage(const QString &word)
{
    static const QStringList kept{u"OK"_s,      u"E"_s,      u"mail"_s,        u"IP"_s,   u"MS"_s,       u"Word"_s,
                                  u"Excel"_s,   u"HTML"_s,   u"XML"_s,         u"GIFT"_s, u"Moodle"_s,   u"PDF"_s,
                                  u"CSV"_s,     u"xlsx"_s,   u"odt"_s,         u"csv"_s,  u"Velorium"_s, u"English"_s,
                                  u"B"_s,       u"I"_s,      u"U"_s,           u"S"_s,    u"Tavolt"_s,   u"Quirnel"_s,
                                  u"Jorvane"_s, u"Client"_s, u"LibreOffice"_s, u"X"_s,    u"Enter"_s};
    return kept.contains(word);
}

} // namespace

class TstWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init() { ui::scripted::begin(); }
    void cleanup() { ui::scripted::end(); }
    void eachLanguageIsWhole_data();
    void eachLanguageIsWhole();
};

void TstWindowLanguage::eachLanguageIsWhole_data()
{
    QTest::addColumn<QString>("program");
    for (const char *name : {"server", "client", "editor", "journal"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstWindowLanguage::eachLanguageIsWhole()
{
    QFETCH(QString, program);
    const QString folder = kLanguages + program;
    QTemporaryDir noFiles;
    // Each pass starts the program's windows in a language, as the program does at its start.
    const auto start = [&](const QString &languageFolder, const QString &language) {
        lang::setLanguageFolder(languageFolder);
        lang::setCurrentLanguage(language);
        auto root = std::make_shared<QTemporaryDir>();
        Program p = makeProgram(program, root->path());
        p.root = root;
        lang::setLanguageFolder(languageFolder);
        lang::setCurrentLanguage(language);
        return p;
    };

    // The built-in texts, as the windows look them up with no language file at all.
    QMap<QString, QString> builtIn;
    {
        Program p = start(noFiles.path(), lang::builtInLanguage());
        lang::setTextObserver([&](const QString &key, const QString &text) { builtIn.insert(key, text); });
        p.recaption();
        lang::setTextObserver({});
    }
    QVERIFY(!builtIn.isEmpty());
    // For whoever adds a window: the built-in texts of its keys, to copy into the Russian file.
    if (const QString dump = qEnvironmentVariable("VELORIUM_DUMP_TEXTS"); !dump.isEmpty()) {
        QFile out(dump + u'/' + program + u".texts"_s);
        if (out.open(QIODevice::WriteOnly))
            for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it)
                out.write((it.key() + u'=' + it.value() + u'\n').toUtf8());
    }
    for (const QString &file : {u"English.lng"_s, u"Русский.lng"_s}) {
        const QStringList missing = translations::missingKeys(builtIn.keys(), folder + u'/' + file);
        QVERIFY2(missing.isEmpty(), qPrintable(u"%1/%2 lacks: %3"_s.arg(program, file, missing.join(u", "_s))));
    }

    static const QRegularExpression cyrillic(u"[\\x{0400}-\\x{04FF}]"_s);
    static const QRegularExpression latinWord(u"[A-Za-z]+"_s);
    const QStringList languageNames = lang::availableLanguages(folder);
    const auto textOf = [](const QString &shown) { return shown.mid(shown.indexOf(u": "_s) + 2); };

    QStringList russianLeft;
    {
        Program p = start(folder, u"English"_s);
        p.recaption();
        for (const QString &shown : shownTexts(p.windows))
            if (textOf(shown).contains(cyrillic) && !languageNames.contains(textOf(shown)))
                russianLeft << shown;
    }
    QVERIFY2(russianLeft.isEmpty(), qPrintable(u"English %1: "_s.arg(program) + russianLeft.join(u" | "_s)));

    QStringList englishLeft;
    {
        Program p = start(folder, u"Русский"_s);
        p.recaption();
        for (const QString &shown : shownTexts(p.windows)) {
            if (languageNames.contains(textOf(shown)))
                continue;
            for (const QRegularExpressionMatch &m : latinWord.globalMatch(textOf(shown)))
                if (!keptInEveryLanguage(m.captured())) {
                    englishLeft << shown;
                    break;
                }
        }
    }
    QVERIFY2(englishLeft.isEmpty(), qPrintable(u"Russian %1: "_s.arg(program) + englishLeft.join(u" | "_s)));
    lang::setLanguageFolder(noFiles.path());
    lang::setCurrentLanguage(lang::builtInLanguage());
}

QTEST_MAIN(TstWindowLanguage)
#include "tst_windowlanguage.moc"

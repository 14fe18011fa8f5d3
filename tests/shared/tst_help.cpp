// The help pages shipped in data/help and the help window that opens them at a context number.
#include "shared/lang.h"
#include "shared/ui/help.h"

#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

namespace {

// Used only as the source for copyTree. Each test opens pages from a copy under a temporary
// folder, never from this folder itself.
const QString kHelpSource = QStringLiteral(SOURCE_DIR "/data/help");
// Given to lang::setLanguageFolder in initTestCase, so the language names used by the rows
// ("English", "Deutsch") are looked up in this folder.
const QString kServerLanguages = QStringLiteral(SOURCE_DIR "/data/lang/server");

// Copies every file under from to the same relative path under to, creating folders as needed. It
// returns false at the first mkpath or copy that fails, which can leave a partial copy.
// QFile::copy does not overwrite, so the target must not already hold these files.
bool copyTree(const QString &from, const QString &to)
{
    // Only files are listed, and subfolders are recreated from each file's path, so an empty
    // source folder is not copied.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // For from/ru/index.html, relativeFilePath gives "ru/index.html", so the target becomes
        // to/ru/index.html.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A file that cannot be opened gives an empty string rather than an error, so the checks on its
// contents fail instead of the run stopping.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Top of the line that holds the named anchor, in document coordinates; -1 when there is no such anchor.
qreal anchorTop(QTextDocument *document, const QString &name)
{
    // Blocks and their fragments are walked in document order, and the first fragment whose format
    // carries the anchor name decides the result.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().anchorNames().contains(name))
                continue;
            // The returned rectangle is discarded. The call is there so the block has lines and a
            // position before block.layout() is read below.
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            // lineForTextPosition takes a position inside the block, hence the fragment's document
            // position minus the block's start.
            const QTextLine line = block.layout()->lineForTextPosition(fragment.position() - block.position());
            // The layout's y is the block's top in the document and line.y() is the line's offset
            // within the block, so their sum is the line's top in document coordinates.
            return block.layout()->position().y() + line.y();
        }
    }
    // The callers check top > 0, so a missing anchor makes the test fail rather than pass with a
    // zero position.
    return -1;
}

QTextBrowser *helpBrowser(QWidget *window)
{
    // findChild searches all descendants and returns null when no QTextBrowser has that object
    // name. Callers that do not check the result would crash instead of failing.
    return window->findChild<QTextBrowser *>(QStringLiteral("txtHelp"));
}

} // namespace

class TstHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void opensSectionOfContext_data();
    void opensSectionOfContext();
    void englishFallsBackToRussian();
    void showingAgainReturnsToSection();
    void missingPageShowsItsPath();

private:
    // One folder for the whole class: it is filled once in initTestCase and removed with the test
    // object.
    QTemporaryDir m_root;
};

void TstHelp::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The pages land in m_root/help, so m_root.path() is the root that helpPage, helpUrl and
    // showHelp receive.
    QVERIFY(copyTree(kHelpSource, m_root.filePath(QStringLiteral("help"))));
    lang::setLanguageFolder(kServerLanguages);
}

void TstHelp::cleanup()
{
    // Runs after every test function, so a language set by one row or test does not carry over to
    // the next.
    lang::setCurrentLanguage(lang::builtInLanguage());
}

void TstHelp::opensSectionOfContext_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("caption");
    // Each entry gives a language name, the help folder expected for it and the window caption
    // expected under it.
    const struct
    {
        const char *tag;
        const char *language;
        const char *folder;
        const char *caption;
    } languages[] = {{"russian", "Русский", "ru", "Справка"},
                     {"english", "English", "en", "Help"},
                     {"no-pages", "Deutsch", "ru", "Справка"}};
    // Three languages times contexts 1 to 7 give 21 rows, tagged like "english-4".
    for (const auto &l : languages)
        for (int context = 1; context <= 7; ++context)
            QTest::addRow("%s-%d", l.tag, context) << QString::fromUtf8(l.language) << context
                                                   << QString::fromLatin1(l.folder) << QString::fromUtf8(l.caption);
}

void TstHelp::opensSectionOfContext()
{
    QFETCH(QString, language);
    QFETCH(int, context);
    QFETCH(QString, folder);
    QFETCH(QString, caption);
    // Context 3, for example, becomes the anchor "context3".
    const QString anchor = QStringLiteral("context%1").arg(context);
    const QString page = m_root.filePath(QStringLiteral("help/%1/index.html").arg(folder));

    // The page is resolved before any window exists, so a wrong folder shows up here and not as a
    // blank window.
    QCOMPARE(ui::helpPage(m_root.path(), language), page);
    const QUrl url = ui::helpUrl(m_root.path(), language, context);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), page);
    QCOMPARE(url.fragment(), anchor);

    // The page declares its encoding and names the section exactly once.
    const QString html = readUtf8(page);
    QVERIFY(html.contains(QStringLiteral("charset=\"utf-8\""), Qt::CaseInsensitive));
    // Exactly one occurrence is required: a second anchor of the same name would make the section
    // the view jumps to ambiguous.
    QCOMPARE(html.count(QStringLiteral("name=\"%1\"").arg(anchor)), 1);
    // The capture takes the text up to the next '<', so a heading with markup inside its anchor
    // leaves the title empty and fails the next check.
    const QRegularExpression heading(QStringLiteral("<a name=\"%1\">([^<]+)</a>").arg(anchor));
    const QString title = heading.match(html).captured(1);
    QVERIFY2(!title.isEmpty(), "the section's anchor carries its heading");

    // The language is set before showHelp, because the caption and the folder checked below follow
    // the current language.
    lang::setCurrentLanguage(language);
    ui::HelpWindow *window = ui::showHelp(m_root.path(), context);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("frmHelp"));
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(window->isVisible());
    QTextBrowser *browser = helpBrowser(window);
    QVERIFY(browser);
    QCOMPARE(browser->source(), url);
    // Read as UTF-8: the heading shows as written.
    QVERIFY2(browser->toPlainText().contains(title), qPrintable(title));

    // The section's heading stands at the top of the view, or inside it when the page cannot scroll further.
    const qreal top = anchorTop(browser->document(), anchor);
    QVERIFY(top > 0);
    const QScrollBar *bar = browser->verticalScrollBar();
    // A value above zero shows that the jump to the anchor happened, since context sections do not
    // start at the top.
    QVERIFY2(bar->value() > 0, "the view scrolled away from the contents at the top");
    // One pixel of slack below the bar value covers rounding between the layout's qreal positions
    // and the scroll bar's whole pixels.
    QVERIFY2(top >= bar->value() - 1 && top < bar->value() + browser->viewport()->height(),
             qPrintable(QStringLiteral("anchor at %1, view from %2").arg(top).arg(bar->value())));
    // When the bar is at its maximum, the page cannot scroll further and the heading may sit lower
    // in the view. Only below the maximum must it stand at the top.
    if (bar->value() < bar->maximum())
        QVERIFY(qAbs(top - bar->value()) <= 1);
}

void TstHelp::englishFallsBackToRussian()
{
    // This root holds only the ru pages, so no en folder exists for English.
    QTemporaryDir root;
    QVERIFY(copyTree(kHelpSource + QStringLiteral("/ru"), root.filePath(QStringLiteral("help/ru"))));
    const QString russian = root.filePath(QStringLiteral("help/ru/index.html"));
    QCOMPARE(ui::helpPage(root.path(), QStringLiteral("English")), russian);

    lang::setCurrentLanguage(QStringLiteral("English"));
    // showHelp's result is not checked here, so a null window would crash rather than fail.
    QTextBrowser *browser = helpBrowser(ui::showHelp(root.path(), 4));
    QCOMPARE(browser->source().toLocalFile(), russian);
    QCOMPARE(browser->source().fragment(), QStringLiteral("context4"));
}

void TstHelp::showingAgainReturnsToSection()
{
    ui::HelpWindow *first = ui::showHelp(m_root.path(), 5);
    QTextBrowser *browser = helpBrowser(first);
    // The section's scroll position is remembered. The bar is then reset to 0 after closing, so
    // that only a new jump by showHelp can bring it back.
    const int sectionTop = browser->verticalScrollBar()->value();
    QVERIFY(sectionTop > 0);
    first->close();
    browser->verticalScrollBar()->setValue(0);

    // One window per process: F1 again brings the same window back at the section.
    ui::HelpWindow *again = ui::showHelp(m_root.path(), 5);
    QCOMPARE(again, first);
    QVERIFY(again->isVisible());
    QCOMPARE(browser->verticalScrollBar()->value(), sectionTop);
    // Every top-level widget is counted that is a HelpWindow, including hidden ones, so a second
    // window would be caught even if it were not shown.
    int helpWindows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<ui::HelpWindow *>(widget) ? 1 : 0;
    QCOMPARE(helpWindows, 1);
}

void TstHelp::missingPageShowsItsPath()
{
    // The source and text of a real page are kept, so they can be compared once the missing-page
    // message has replaced them.
    QTextBrowser *browser = helpBrowser(ui::showHelp(m_root.path(), 3));
    const QUrl shown = browser->source();
    const QString pageText = browser->toPlainText();

    // This root has no help folder at all, so the page for the current language cannot be found.
    QTemporaryDir empty;
    ui::showHelp(empty.path(), 3);
    // The message is expected to show the path with the platform's separators, for example
    // backslashes on Windows.
    const QString missing = QDir::toNativeSeparators(empty.filePath(QStringLiteral("help/ru/index.html")));
    QVERIFY2(browser->toPlainText().contains(missing), qPrintable(browser->toPlainText()));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Страница справки не найдена")));

    // The page that was shown before the message comes back in full, not the message.
    ui::showHelp(m_root.path(), 3);
    // The same browser is reused, so after the message it must load the page again and jump back
    // to the section.
    QCOMPARE(browser->source(), shown);
    QCOMPARE(browser->toPlainText(), pageText);
    QVERIFY(browser->verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TstHelp)
#include "tst_help.moc"

// The editor's text tools as data: reading attributes back from a page, the code view's colouring,
// the nine positions, the palette's geometry and colours, and the editor's folders.
#include "editor/core/markup.h"
#include "editor/core/pagetools.h"
#include "editor/core/paths.h"

#include <QtTest>

using namespace editor;

using Spans = QList<MarkupSpan>;
// Registers MarkupState with the meta-type system so it can be a column type for addColumn, QFETCH
// and QTEST.
Q_DECLARE_METATYPE(MarkupState)

class TstPageTools : public QObject
{
    Q_OBJECT

private slots:
    void attributes_data();
    void attributes();
    void colouring_data();
    void colouring();
    void positions();
    void paletteCells_data();
    void paletteCells();
    void paletteHitTest();
    void rootOfTheProgramFolder_data();
    void rootOfTheProgramFolder();
    void removeFolderKeepsWhatLinksPointTo();
};

// The rows show how attributeValue reads a value. A quoted value ends at the closing quote or the
// line's end; an unquoted one ends at a blank or «>». Tag and attribute must match in case, and an
// attribute without «=» gives an empty value.
void TstPageTools::attributes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::newRow("quoted") << QStringLiteral("<BODY BGCOLOR=\"#FFFFCC\">") << QStringLiteral("BODY")
                            << QStringLiteral("BGCOLOR") << QStringLiteral("#FFFFCC");
    QTest::newRow("unquoted to the blank") << QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP>") << QStringLiteral("TD")
                                           << QStringLiteral("ALIGN") << QStringLiteral("RIGHT");
    // VALIGN yields TOP and ALIGN yields RIGHT in the same line, so ALIGN is not matched inside
    // VALIGN.
    QTest::newRow("unquoted to the bracket") << QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP>") << QStringLiteral("TD")
                                             << QStringLiteral("VALIGN") << QStringLiteral("TOP");
    QTest::newRow("ALIGN before VALIGN") << QStringLiteral("<TD ALIGN=\"LEFT\" VALIGN=\"BOTTOM\">")
                                         << QStringLiteral("TD") << QStringLiteral("ALIGN") << QStringLiteral("LEFT");
    // The attribute exists, but on another tag, so the result is an empty QString.
    QTest::newRow("no such tag") << QStringLiteral("<P BGCOLOR=\"#000000\">") << QStringLiteral("BODY")
                                 << QStringLiteral("BGCOLOR") << QString();
    QTest::newRow("letter case counts") << QStringLiteral("<body bgcolor=\"#000000\">") << QStringLiteral("BODY")
                                        << QStringLiteral("BGCOLOR") << QString();
    QTest::newRow("no closing quote") << QStringLiteral("<BODY BGCOLOR=\"#00") << QStringLiteral("BODY")
                                      << QStringLiteral("BGCOLOR") << QStringLiteral("#00");
    QTest::newRow("no equals sign") << QStringLiteral("<BODY BGCOLOR>") << QStringLiteral("BODY")
                                    << QStringLiteral("BGCOLOR") << QString();
}

void TstPageTools::attributes()
{
    QFETCH(QString, line);
    QFETCH(QString, tag);
    QFETCH(QString, attribute);
    QTEST(attributeValue(line, tag, attribute), "value");
}

// Each span is {start, length, state}. In a<TD X="1">b, {1,7} covers <TD X=" (indices 1 to 7, the
// opening quote included), {8,1} the 1, and {9,2} the closing ">.
void TstPageTools::colouring_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<MarkupState>("from");
    QTest::addColumn<Spans>("spans");
    QTest::addColumn<MarkupState>("to");
    const auto tag = MarkupState::Tag;
    const auto quoted = MarkupState::Quoted;
    QTest::newRow("text only") << QStringLiteral("plain") << MarkupState::Text << Spans{} << MarkupState::Text;
    QTest::newRow("tag with a value, quotes in the tag's colour")
        << QStringLiteral("a<TD X=\"1\">b") << MarkupState::Text << Spans{{1, 7, tag}, {8, 1, quoted}, {9, 2, tag}}
        << MarkupState::Text;
    // Braces are coloured like angle brackets: {x} is one tag span from 0 with length 3.
    QTest::newRow("braces are tags too") << QStringLiteral("{x}y") << MarkupState::Text << Spans{{0, 3, tag}}
                                         << MarkupState::Text;
    // The state carries from line to line. An unclosed tag ends the line in Tag, and the next
    // line, started in Tag, colours up to and including «>» (10 characters) before going back to
    // Text.
    QTest::newRow("a tag goes on to the next line")
        << QStringLiteral("<TABLE") << MarkupState::Text << Spans{{0, 6, tag}} << MarkupState::Tag;
    QTest::newRow("and ends there") << QStringLiteral(" BORDER=0>x") << MarkupState::Tag << Spans{{0, 10, tag}}
                                    << MarkupState::Text;
    // Started inside a quoted value, "more" is quoted up to the quote, then the closing "> is tag
    // colour.
    QTest::newRow("a value goes on over lines")
        << QStringLiteral("more\">") << MarkupState::Quoted << Spans{{0, 4, quoted}, {4, 2, tag}} << MarkupState::Text;
    // A «>» inside quotes does not end the tag: <A T=" is 6 characters, a>b 3 quoted, and "> 2
    // more.
    QTest::newRow("a bracket inside a value") << QStringLiteral("<A T=\"a>b\">") << MarkupState::Text
                                              << Spans{{0, 6, tag}, {6, 3, quoted}, {9, 2, tag}} << MarkupState::Text;
}

void TstPageTools::colouring()
{
    QFETCH(QString, line);
    QFETCH(MarkupState, from);
    // The end state comes back through the pointer. It starts as Text only so that it has a value
    // before the call.
    MarkupState to = MarkupState::Text;
    QTEST(markupSpans(line, from, &to), "spans");
    QTEST(to, "to");
}

// kPagePositions is laid out row by row. Index i has column i%3 and row i/3; for example, i=5 is
// column 2, row 1, RIGHT and CENTER, button btnCR. pagePosition maps the two words back to the
// index.
void TstPageTools::positions()
{
    const QStringList names{QStringLiteral("btnLT"), QStringLiteral("btnCT"), QStringLiteral("btnRT"),
                            QStringLiteral("btnCL"), QStringLiteral("btnCA"), QStringLiteral("btnCR"),
                            QStringLiteral("btnLB"), QStringLiteral("btnCB"), QStringLiteral("btnRB")};
    const QStringList hs{QStringLiteral("LEFT"), QStringLiteral("CENTER"), QStringLiteral("RIGHT")};
    const QStringList vs{QStringLiteral("TOP"), QStringLiteral("CENTER"), QStringLiteral("BOTTOM")};
    for (int i = 0; i < 9; ++i) {
        const PagePosition &p = kPagePositions[std::size_t(i)];
        QCOMPARE(QString::fromLatin1(p.button), names[i]);
        QCOMPARE(QString::fromLatin1(p.horizontal), hs[i % 3]);
        QCOMPARE(QString::fromLatin1(p.vertical), vs[i / 3]);
        QCOMPARE(p.column, i % 3);
        QCOMPARE(p.row, i / 3);
        QCOMPARE(pagePosition(hs[i % 3], vs[i / 3]), std::optional<int>(i));
    }
    // Unknown words and lower-case words both give nullopt, since the words are matched exactly.
    QCOMPARE(pagePosition(QStringLiteral("MIDDLE"), QStringLiteral("CENTER")), std::nullopt);
    QCOMPARE(pagePosition(QStringLiteral("right"), QStringLiteral("bottom")), std::nullopt);
}

// Rows and columns count from 1. The square's corner is at 6+18×(column−1), 6+18×(row−1), with
// side 12; column 8 gives 6+18×7=132 and row 5 gives 6+18×4=78.
void TstPageTools::paletteCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("square");
    QTest::addColumn<QString>("colour");
    QTest::newRow("1,1") << 1 << 1 << QRect(6, 6, 12, 12) << QStringLiteral("#000000");
    QTest::newRow("1,8") << 1 << 8 << QRect(132, 6, 12, 12) << QStringLiteral("#333333");
    QTest::newRow("2,2") << 2 << 2 << QRect(24, 24, 12, 12) << QStringLiteral("#ff6600");
    QTest::newRow("3,6") << 3 << 6 << QRect(96, 42, 12, 12) << QStringLiteral("#3366ff");
    QTest::newRow("4,2") << 4 << 2 << QRect(24, 60, 12, 12) << QStringLiteral("#ffcc00");
    QTest::newRow("4,8") << 4 << 8 << QRect(132, 60, 12, 12) << QStringLiteral("#c0c0c0");
    QTest::newRow("5,1") << 5 << 1 << QRect(6, 78, 12, 12) << QStringLiteral("#ff99cc");
    QTest::newRow("5,8") << 5 << 8 << QRect(132, 78, 12, 12) << QStringLiteral("#ffffff");
}

void TstPageTools::paletteCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QRect, square);
    QCOMPARE(palette::square(row, column), square);
    const TColor c = palette::colour(row, column);
    // The colour is written as lower-case #rrggbb from its three channels.
    QTEST(QString::asprintf("#%02x%02x%02x", config::red(c), config::green(c), config::blue(c)), "colour");
    // The 18 × 18 cell holds the square in its middle and fits the panel.
    const QRect cell = palette::cell(row, column);
    QCOMPARE(cell.size(), QSize(18, 18));
    // Equal centres with sides 18 and 12 mean the cell starts 3 pixels before its square on each
    // axis.
    QCOMPARE(cell.center(), square.center());
    QVERIFY(QRect(QPoint(0, 0), palette::kSize).contains(cell));
}

void TstPageTools::paletteHitTest()
{
    // The top-left corner, centre and bottom-right corner of every cell, for all rows and columns
    // up to kRows and kColumns, must map back to that cell.
    for (int row = 1; row <= palette::kRows; ++row)
        for (int column = 1; column <= palette::kColumns; ++column) {
            const QRect cell = palette::cell(row, column);
            for (const QPoint p : {cell.topLeft(), cell.center(), cell.bottomRight()})
                QCOMPARE(palette::cellAt(p), (std::optional<std::pair<int, int>>{{row, column}}));
        }
    // Outside the 8 × 5 grid: the panel's margin and its right and bottom strips.
    for (const QPoint p : {QPoint(1, 1), QPoint(148, 40), QPoint(40, 95), QPoint(-1, 10)})
        QCOMPARE(palette::cellAt(p), std::nullopt);
}

// root is the parent of the program folder only when the program folder's last name is exactly the
// one in the first row. A parent of that name higher up does not matter, a longer name does not
// count, and an empty root stands for the current folder.
void TstPageTools::rootOfTheProgramFolder_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("root"); // empty: the current folder
    QTest::newRow("installed") << QStringLiteral("/home/t/Velorium/Quirnel") << QStringLiteral("/home/t/Velorium");
    QTest::newRow("trailing slash") << QStringLiteral("/home/t/Velorium/Quirnel/")
                                    << QStringLiteral("/home/t/Velorium");
    QTest::newRow("Quirnel higher up too")
        << QStringLiteral("/home/Quirnel/school/Quirnel") << QStringLiteral("/home/Quirnel/school");
    QTest::newRow("not in a Quirnel folder") << QStringLiteral("/work/build/editor") << QString();
    QTest::newRow("a folder only named like it") << QStringLiteral("/opt/QuirnelOld") << QString();
}

void TstPageTools::rootOfTheProgramFolder()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, root);
    const EditorPaths paths = EditorPaths::forProgramFolder(programFolder);
    // With no matching folder the paths fall back to QDir::currentPath().
    QCOMPARE(paths.root, root.isEmpty() ? QDir::currentPath() : root);
    QCOMPARE(paths.testsFolder(), paths.root + QStringLiteral("/Tests"));
    QCOMPARE(paths.previewPage(), paths.root + QStringLiteral("/Tests/temp.htm"));
    // The start page is built from the cleaned program folder, so a trailing slash does not double
    // the separator.
    QCOMPARE(paths.startPage(), QDir::cleanPath(programFolder) + QStringLiteral("/temp.htm"));
}

// The folder holds nested subfolders, a file link to keep.gif outside it and a folder link to the
// temporary root. The folder is gone afterwards while keep.gif remains, so links are removed
// without being followed.
void TstPageTools::removeFolderKeepsWhatLinksPointTo()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Tests/temp.files"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub/deeper")));
    QFile outside(dir.filePath(QStringLiteral("keep.gif")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep.gif")), folder + QStringLiteral("/link.gif")));
    // sub/up points at the folder holding everything else, so following it would reach keep.gif
    // and the Tests folder itself.
    QVERIFY(QFile::link(dir.path(), folder + QStringLiteral("/sub/up")));
    QFile inside(folder + QStringLiteral("/sub/deeper/f1.gif"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();

    removeFolder(folder);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keep.gif"))));
    // Calling it on a folder that no longer exists must return without failing.
    removeFolder(folder); // not there: nothing to do
}

// No widgets are used, so a core application is enough to run these slots.
QTEST_GUILESS_MAIN(TstPageTools)
#include "tst_pagetools.moc"

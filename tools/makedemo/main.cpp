// Writes the demo library into a root: three small tests covering every kind of answer, their
// pictures and the library index, stored the way the editor stores them.
#include "pelmor/pelmor.h"
#include "shared/testdoc.h"
#include "shared/testfile.h"
#include "shared/ttest.h"
#include "shared/usererror.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

namespace {

// One demo question before store turns it into the stored form; which fields count depends on
// kind: options and right for Choice, left and pairs for Matching, expected with keyWords and
// caseMatters for Typed.
struct Question
{
    explicit Question(const QString &words, const QString &file = {}) : text(words), picture(file) {}

    QString text;    // the question in plain words; the page is built around it
    QString picture; // file name in the resource folder, or empty
    // Choice unless a question sets Matching or Typed.
    testdoc::AnswerKind kind = testdoc::AnswerKind::Choice;
    QStringList options;
    // Zero-based positions in options: f1's {0} marks "3/8", and h1's {1, 2} marks "<b>" and
    // "<strong>".
    QList<int> right;
    // Given matched by position, left[i] with pairs[i]; pairs becomes the stored right column.
    QStringList left, pairs;
    QString expected;
    bool keyWords = false;
    bool caseMatters = false;
    // Where the editor's text tools put a text without a picture on its page.
    QString horizontal = QStringLiteral("LEFT");
    QString vertical = QStringLiteral("TOP");
    TColor pageColor = config::rgb(0xFF, 0xFF, 0xFF);
};

// A text alone is written in the editor's rich-text editor; a page with a picture comes from outside
// (an imported page), as the editor would mark it.
QStringList page(const QString &stem, const Question &q)
{
    // A text-only page goes through pelmor::RTFtoHTML with the question's alignment and page
    // colour; the fonts set here (Times New Roman 12 by default, Arial 14 in navy for the text)
    // are what it converts.
    if (q.picture.isEmpty()) {
        QTextDocument rich;
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(12);
        rich.setDefaultFont(font);
        QTextCharFormat format;
        format.setFontFamilies({QStringLiteral("Arial")});
        format.setFontPointSize(14);
        format.setForeground(QColor(0x00, 0x00, 0x80));
        QTextCursor(&rich).insertText(q.text, format);
        return pelmor::RTFtoHTML(rich, q.horizontal, q.vertical, q.pageColor);
    }
    // A picture page is fixed HTML declaring windows-1251. The text is HTML-escaped, so any "<"
    // becomes "&lt;", and the picture is referred to by the relative path
    // resource-folder-name/file.
    return {QStringLiteral("<HTML>"),
            QStringLiteral("<HEAD>"),
            QStringLiteral("<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"),
            QStringLiteral("</HEAD>"),
            QStringLiteral("<BODY>"),
            QStringLiteral("<P><FONT face=Arial size=4>%1</FONT></P>").arg(q.text.toHtmlEscaped()),
            QStringLiteral("<P><IMG src=\"%1\"></P>").arg(testfile::resourceFolderName(stem) + u'/' + q.picture),
            QStringLiteral("</BODY>"),
            QStringLiteral("</HTML>")};
}

// Stores question n as the editor does: the old section goes, then the text and the keys in order.
void store(TTest &t, const QString &stem, int n, const Question &q)
{
    testdoc::StoredQuestion stored;
    stored.text = page(stem, q);
    stored.kind = q.kind;
    // Options are numbered from 1 in the stored text: h1 stores "1. <i>", "2. <b>" and so on,
    // while rightPositions stays zero-based.
    for (int i = 1; i <= q.options.size(); ++i)
        stored.options << QStringLiteral("%1. %2").arg(i).arg(q.options[i - 1]);
    stored.rightPositions = q.right;
    stored.left = q.left;
    stored.right = q.pairs;
    stored.expected = q.expected;
    stored.keyWords = q.keyWords;
    stored.caseMatters = q.caseMatters;
    // A page counts as imported from outside exactly when it has a picture.
    stored.external = !q.picture.isEmpty();
    testdoc::writeQuestion(t, n, stored);
}

// Questions are stored as 1 to N in list order, then the header is written, then the whole test is
// saved under the tests folder with the file name derived from the stem. A dynamicCount above 0
// makes a Dynamic test that shows that many questions; 0 keeps the header's default type.
void writeTest(const QString &tests, const testfile::TestName &name, const QList<Question> &questions,
               int dynamicCount = 0)
{
    const QString stem = testfile::makeStem(name);
    TTest t;
    for (int n = 1; n <= questions.size(); ++n)
        store(t, stem, n, questions[n - 1]);
    // Only the count is set here; every other header field keeps its default unless changed below.
    testdoc::TestHeader header{.questionCount = int(questions.size())};
    if (dynamicCount > 0) {
        header.type = testdoc::TestType::Dynamic;
        header.shownCount = dynamicCount;
    }
    testdoc::writeHeader(t, header);
    testfile::save(QDir(tests).filePath(testfile::testFileName(stem)), t);
}

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void savePicture(const QString &folder, const QString &name, const QImage &image)
{
    // A failed mkpath is not reported here; it shows up as the save failure below.
    QDir().mkpath(folder);
    if (!image.save(QDir(folder).filePath(name)))
        throw UserError(QStringLiteral("Не удаётся записать рисунок %1").arg(QDir(folder).filePath(name)));
}

// Draws parts equal slices clockwise from twelve o'clock, the first shaded ones blue and the rest
// grey. Qt angles are sixteenths of a degree, counterclockwise positive: with 8 parts, slice i
// starts at 90° − 45°·i and spans −45°, so pie(8, 3) shades from twelve to about half past four.
QImage pie(int parts, int shaded)
{
    QImage image = canvas(160, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(10, 10, 140, 140);
    for (int i = 0; i < parts; ++i) {
        p.setBrush(i < shaded ? QColor(0x11, 0x88, 0xFF) : QColor(0xEE, 0xEE, 0xEE));
        p.setPen(QPen(Qt::black, 2));
        p.drawPie(r, 90 * 16 - i * 360 * 16 / parts, -360 * 16 / parts);
    }
    return image;
}

QImage tagPicture()
{
    QImage image = canvas(220, 90);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x11, 0x88, 0xFF), 3));
    p.drawRoundedRect(QRectF(6, 6, 208, 78), 10, 10);
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 22, QFont::Bold));
    // Drawn as plain characters, not as markup.
    p.drawText(QRectF(6, 6, 208, 78), Qt::AlignCenter, QStringLiteral("<b>…</b>"));
    return image;
}

QImage globe()
{
    QImage image = canvas(160, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x4F, 0xA7, 0xFF));
    p.setPen(QPen(Qt::darkBlue, 2));
    p.drawEllipse(QRectF(10, 10, 140, 140));
    p.setBrush(QColor(0x6C, 0xC0, 0x4A));
    p.drawEllipse(QRectF(40, 40, 50, 35));
    p.drawEllipse(QRectF(85, 85, 40, 45));
    return image;
}

void makeDemo(const QString &root)
{
    const QString tests = testfile::testsFolder(root);
    // The Quirnel folder is created beside the tests folder; nothing is written into it here.
    if (!QDir().mkpath(tests) || !QDir().mkpath(QDir(root).filePath(QStringLiteral("Quirnel"))))
        throw UserError(QStringLiteral("Не удаётся создать папки в %1").arg(root));

    // The first part lists the subject folders; geography leaves it empty and sits at the
    // library's top level.
    const testfile::TestName html{{QStringLiteral("Информатика")}, QStringLiteral("Основы HTML"), QStringLiteral("1")};
    Question h1{QStringLiteral("Какой тег делает текст полужирным?"), QStringLiteral("tag.png")};
    h1.options = {QStringLiteral("<i>"), QStringLiteral("<b>"), QStringLiteral("<strong>"), QStringLiteral("<u>")};
    h1.right = {1, 2};
    Question h2{QStringLiteral("Сопоставьте тег и его назначение.")};
    h2.kind = testdoc::AnswerKind::Matching;
    h2.left = {QStringLiteral("<p>"), QStringLiteral("<img>"), QStringLiteral("<a>")};
    h2.pairs = {QStringLiteral("абзац"), QStringLiteral("рисунок"), QStringLiteral("ссылка")};
    Question h3{QStringLiteral("Как называется язык разметки веб-страниц? Ответ введите латинскими буквами.")};
    h3.kind = testdoc::AnswerKind::Typed;
    h3.expected = QStringLiteral("HTML");
    // Each picture is saved after its test, into the resource folder named from the same stem that
    // page() used for the IMG src.
    writeTest(tests, html, {h1, h2, h3});
    savePicture(QDir(tests).filePath(testfile::resourceFolderName(testfile::makeStem(html))), QStringLiteral("tag.png"),
                tagPicture());

    const testfile::TestName fractions{{QStringLiteral("Математика")}, QStringLiteral("Дроби"), QStringLiteral("3")};
    Question f1{QStringLiteral("Какая часть круга закрашена?"), QStringLiteral("pie 3 of 8.png")};
    f1.options = {QStringLiteral("3/8"), QStringLiteral("5/8"), QStringLiteral("3/5"), QStringLiteral("1/3")};
    f1.right = {0};
    Question f2{QStringLiteral("Сократите дробь 6/8. Запишите ответ в виде a/b.")};
    f2.kind = testdoc::AnswerKind::Typed;
    f2.expected = QStringLiteral("3/4");
    Question f3{QStringLiteral("Сопоставьте дробь и десятичную запись.")};
    f3.kind = testdoc::AnswerKind::Matching;
    f3.left = {QStringLiteral("1/2"), QStringLiteral("1/4"), QStringLiteral("3/4"), QStringLiteral("1/5")};
    f3.pairs = {QStringLiteral("0,5"), QStringLiteral("0,25"), QStringLiteral("0,75"), QStringLiteral("0,2")};
    Question f4{QStringLiteral("Какая дробь больше половины?")};
    f4.options = {QStringLiteral("2/5"), QStringLiteral("3/7"), QStringLiteral("5/9"), QStringLiteral("1/3")};
    f4.right = {2};
    // The fractions test is Dynamic and shows three of its four questions.
    writeTest(tests, fractions, {f1, f2, f3, f4}, 3);
    savePicture(QDir(tests).filePath(testfile::resourceFolderName(testfile::makeStem(fractions))),
                QStringLiteral("pie 3 of 8.png"), pie(8, 3));

    const testfile::TestName geography{{}, QStringLiteral("География"), QStringLiteral("2")};
    Question g1{QStringLiteral("Какие из этих рек текут в России?"), QStringLiteral("globe.png")};
    g1.options = {QStringLiteral("Волга"), QStringLiteral("Амазонка"), QStringLiteral("Лена"), QStringLiteral("Нил")};
    g1.right = {0, 2};
    Question g2{QStringLiteral("Назовите самое глубокое озеро мира.")};
    g2.kind = testdoc::AnswerKind::Typed;
    g2.expected = QStringLiteral("БАЙКАЛ");
    g2.keyWords = true;
    // The only text page with non-default alignment and page colour: centred both ways on pale
    // blue.
    g2.horizontal = QStringLiteral("CENTER");
    g2.vertical = QStringLiteral("CENTER");
    g2.pageColor = config::rgb(0xE8, 0xF4, 0xFF);
    writeTest(tests, geography, {g1, g2});
    savePicture(QDir(tests).filePath(testfile::resourceFolderName(testfile::makeStem(geography))),
                QStringLiteral("globe.png"), globe());

    using testfile::LibraryNode;
    // The index is written by hand: one folder per subject holding the file named
    // title(number).tst, with the geography test at the top level.
    testfile::writeLibrary(
        testfile::libraryIndexPath(root),
        {LibraryNode{QStringLiteral("Информатика"), {LibraryNode{QStringLiteral("Основы HTML(1).tst"), {}}}},
         LibraryNode{QStringLiteral("Математика"), {LibraryNode{QStringLiteral("Дроби(3).tst"), {}}}},
         LibraryNode{QStringLiteral("География(2).tst"), {}}});
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the QGuiApplication is made; offscreen lets painting and fonts work
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedemo ROOT\n");
        return 2;
    }
    try {
        makeDemo(QString::fromLocal8Bit(argv[1]));
    } catch (const UserError &e) {
        std::fprintf(stderr, "makedemo: %s\n", e.what());
        // Exit codes: 2 for wrong usage, 1 when a folder or file cannot be written.
        return 1;
    }
    std::printf("demo library written to %s\n", argv[1]);
    return 0;
}

// The HTML code view's colouring: how much it adds to showing a question text of 100 to 10,000 lines,
// and what one typed character costs in the longest, side by side with the same view uncoloured.
#include "editor/ui/pagewidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QString page(int lines)
{
    QStringList out{QStringLiteral(
        "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"></HEAD>")};
    for (int i = 1; i < lines; ++i)
        out << QStringLiteral("<P STYLE=\"margin-top:0; margin-bottom:0; white-space:pre-wrap\"><SPAN "
                              "STYLE=\"font-family:'Arial'; "
                              "font-size:14pt; color:#000080\">Строка %1 вопроса &amp; ответа</SPAN></P>")
                   .arg(i);
    return out.join(u'\n');
}

// The code view as the editor has it, shown, coloured or not.
std::unique_ptr<QPlainTextEdit> codeView(bool coloured)
{
    auto view = std::make_unique<QPlainTextEdit>();
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->resize(800, 600);
    view->show();
    if (coloured)
        new editor::MarkupHighlighter(view->document());
    return view;
}

// Milliseconds for one showing of the text, the median of five.
double show(const QString &text, bool coloured)
{
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        const auto view = codeView(coloured);
        QElapsedTimer clock;
        clock.start();
        view->setPlainText(text);
        QCoreApplication::processEvents();
        view->grab();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds for typing one character in the middle of the text, the median of 50. A letter recolours
// its line; a quote that opens a value recolours every line up to the next closing quote.
double typeOne(const QString &text, bool coloured, const QString &character)
{
    const auto view = codeView(coloured);
    view->setPlainText(text);
    QCoreApplication::processEvents();
    QTextCursor cursor(view->document()->findBlockByNumber(view->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 20);
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        cursor.insertText(character);
        QCoreApplication::processEvents();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%8s %14s %14s %7s\n", "lines", "plain ms", "coloured ms", "ratio");
    for (const int lines : {100, 1000, 10000}) {
        const QString text = page(lines);
        const double plain = show(text, false);
        const double coloured = show(text, true);
        std::printf("%8d %14.1f %14.1f %7.2f\n", lines, plain, coloured, coloured / plain);
    }
    const QString longest = page(10000);
    for (const QString &character : {QStringLiteral("x"), QStringLiteral("\"")}) {
        const double plain = typeOne(longest, false, character);
        const double coloured = typeOne(longest, true, character);
        std::printf("%s typed in the middle of 10000 lines: plain %.2f ms, coloured %.2f ms, ratio %.2f\n",
                    qPrintable(character), plain, coloured, coloured / plain);
    }
    return 0;
}

// Reading written reports back as other programs see them: the parts of a zip through unzip, the
// paragraphs, table and styles of an ODF text, the cells of a workbook, and the text lines, word
// boxes and pixels of a PDF through poppler's tools.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace reporttest {

// The program's output, or empty when it is missing or fails.
inline QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

inline QStringList missingTools(const QStringList &tools)
{
    QStringList missing;
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

inline QByteArray unzipPart(const QString &archive, const QString &part)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, part});
}

// A style's properties, every *-properties element of it merged.
using Properties = QHash<QString, QString>;

struct OdtCell
{
    QString text;
    QString cellStyle;
    QString paragraphStyle;
};

struct OdtDocument
{
    QStringList paragraphs; // outside the table, blanks of text:s written out
    QStringList paragraphStyles;
    QStringList columnStyles;
    QList<QList<OdtCell>> rows;
    QHash<QString, Properties> styles; // automatic styles of content.xml by name
    bool wellFormed = false;

    QList<QStringList> texts() const
    {
        QList<QStringList> out;
        for (const auto &row : rows) {
            QStringList cells;
            for (const OdtCell &cell : row)
                cells << cell.text;
            out << cells;
        }
        return out;
    }
};

inline OdtDocument readOdt(const QString &path)
{
    OdtDocument doc;
    QXmlStreamReader xml(unzipPart(path, QStringLiteral("content.xml")));
    QString styleName;
    QString text;
    QString paragraphStyle;
    QString cellStyle;
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.qualifiedName().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.isStartElement()) {
            if (name == u"style:style")
                styleName = attributes.value(QStringLiteral("style:name")).toString();
            else if (name.endsWith(u"-properties"))
                for (const QXmlStreamAttribute &a : attributes)
                    doc.styles[styleName][a.qualifiedName().toString()] = a.value().toString();
            else if (name == u"table:table")
                inTable = true;
            else if (name == u"table:table-column")
                doc.columnStyles << attributes.value(QStringLiteral("table:style-name")).toString();
            else if (name == u"table:table-row")
                doc.rows.append(QList<OdtCell>());
            else if (name == u"table:table-cell")
                cellStyle = attributes.value(QStringLiteral("table:style-name")).toString();
            else if (name == u"text:p") {
                text.clear();
                paragraphStyle = attributes.value(QStringLiteral("text:style-name")).toString();
            } else if (name == u"text:s")
                text += QString(attributes.hasAttribute(QStringLiteral("text:c"))
                                    ? attributes.value(QStringLiteral("text:c")).toInt()
                                    : 1,
                                u' ');
        } else if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            if (name == u"table:table")
                inTable = false;
            else if (name == u"text:p" && inTable)
                doc.rows.last().append({text, cellStyle, paragraphStyle});
            else if (name == u"text:p") {
                doc.paragraphs << text;
                doc.paragraphStyles << paragraphStyle;
            }
        }
    }
    doc.wellFormed = !xml.hasError() && !doc.paragraphs.isEmpty();
    return doc;
}

// The cells of a worksheet by row, each row as long as its last cell, and the sheet's range.
struct Sheet
{
    QString dimension; // "A1:C32"
    QList<QStringList> rows;
};

// sheetNumber: the worksheet's number in the package, from 1.
inline Sheet readXlsx(const QString &path, int sheetNumber = 1)
{
    QStringList shared;
    QXmlStreamReader strings(unzipPart(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();

    Sheet sheet;
    QXmlStreamReader xml(unzipPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber)));
    QString type;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"dimension") {
            sheet.dimension = xml.attributes().value(QStringLiteral("ref")).toString();
        } else if (xml.name() == u"c") {
            const QString ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
            qsizetype letters = 0;
            column = 0;
            while (letters < ref.size() && ref[letters].isUpper())
                column = column * 26 + (ref[letters++].unicode() - u'A' + 1);
            --column;
            const int row = ref.mid(letters).toInt() - 1;
            while (sheet.rows.size() <= row)
                sheet.rows.append(QStringList());
        } else if (xml.name() == u"v") {
            QStringList &cells = sheet.rows.last();
            while (cells.size() <= column)
                cells << QString();
            const QString value = xml.readElementText();
            cells[column] = type == u"s" ? shared.value(value.toInt()) : QStringLiteral("<%1:%2>").arg(type, value);
        }
    }
    return sheet;
}

// A word of a PDF page with its box in points from the page's top left.
struct PdfWord
{
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline QList<PdfWord> pdfWords(const QString &path)
{
    QList<PdfWord> words;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    int page = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"page")
            ++page;
        if (xml.isStartElement() && xml.name() == u"word") {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord word{page,
                         {},
                         a.value(QStringLiteral("xMin")).toDouble(),
                         a.value(QStringLiteral("yMin")).toDouble(),
                         a.value(QStringLiteral("xMax")).toDouble(),
                         a.value(QStringLiteral("yMax")).toDouble()};
            word.text = xml.readElementText();
            words << word;
        }
    }
    return words;
}

// The text of the pages line by line: words whose boxes share a baseline, left to right, joined by one blank.
inline QStringList pdfLines(const QList<PdfWord> &words)
{
    QList<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.yMax - b.yMax) > 2)
            return a.yMax < b.yMax;
        return a.xMin < b.xMin;
    });
    QStringList lines;
    const PdfWord *previous = nullptr;
    for (const PdfWord &word : sorted) {
        if (previous && previous->page == word.page && std::abs(previous->yMax - word.yMax) <= 2)
            lines.last() += u' ' + word.text;
        else
            lines << word.text;
        previous = &word;
    }
    return lines;
}

inline const PdfWord *findWord(const QList<PdfWord> &words, const QString &text)
{
    const auto it = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord &w) { return w.text == text; });
    return it == words.cend() ? nullptr : &*it;
}

// The first page at four pixels to the point.
constexpr int kPixelsPerPoint = 4;
inline QImage pdfPage(const QString &path)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(72 * kPixelsPerPoint), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The shade of the cell a word stands in: a point inside the cell's left padding, level with the word.
inline int greyLeftOf(const QImage &page, const PdfWord &word)
{
    return qGray(
        page.pixel(int((word.xMin - 3) * kPixelsPerPoint), int((word.yMin + word.yMax) / 2 * kPixelsPerPoint)));
}

// The darkest grey on the line level with the word from x0 to x1 (points): a border crossing it is dark.
inline int darkestBetween(const QImage &page, const PdfWord &word, double x0, double x1)
{
    int darkest = 255;
    const int y = int((word.yMin + word.yMax) / 2 * kPixelsPerPoint);
    for (int x = int(x0 * kPixelsPerPoint); x <= int(x1 * kPixelsPerPoint); ++x)
        darkest = std::min(darkest, qGray(page.pixel(x, y)));
    return darkest;
}

} // namespace reporttest

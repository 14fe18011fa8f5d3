/*
 * Shows one class's gradebook in a read-only table and saves it as a workbook or CSV, or saves
 * every class of the store into one workbook. showClass refills the class box from the store and
 * calls cmbClassChange, which builds the Gradebook into m_book through the core. showGrid then
 * turns the core's lines of cells into table items, and the last line goes to the note label under
 * the table. retranslate refreshes m_texts before redrawing, so the headings and note follow the
 * current language. Every save asks for a file through fileToSave and ends with tellSaved; errors
 * inside ui::guarded end the action and are shown to the teacher.
 */
#include "journal/ui/gradebookwindow.h"

#include "journal/core/report.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/ui/dialogs.h"
#include "shared/usererror.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace journal {
namespace {

// The window's first size; the teacher can resize it afterwards.
constexpr QSize kStartSize{760, 460};

} // namespace

// Made a separate top-level window (Qt::Window) though the main window is its parent, so it is
// shown and moved on its own but destroyed with its parent. retranslate runs last, once every
// widget it captions exists, and draws the still empty grid.
TfrmGradebook::TfrmGradebook(const QString &root, QWidget *parent) : QWidget(parent, Qt::Window), m_root(root)
{
    setObjectName(QStringLiteral("frmGradebook"));
    resize(kStartSize);
    lblClass = new QLabel(this);
    cmbClass = new QComboBox(this);
    cmbClass->setObjectName(QStringLiteral("cmbClass"));
    cmbClass->setMinimumWidth(120);
    tblGrid = new QTableWidget(this);
    tblGrid->setObjectName(QStringLiteral("tblGrid"));
    // The grid is for reading only: cells cannot be edited in place.
    tblGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The core's cells carry their own heading rows, so Qt's headers are hidden.
    tblGrid->horizontalHeader()->hide();
    tblGrid->verticalHeader()->hide();
    // Rows a little taller than one line of the grid's font: a 16-pixel line gives 22-pixel rows.
    tblGrid->verticalHeader()->setDefaultSectionSize(tblGrid->fontMetrics().height() + 6);
    lblNote = new QLabel(this);
    lblNote->setTextFormat(Qt::PlainText); // pupils' names, as they registered
    lblNote->setWordWrap(true);
    btnXlsx = new QPushButton(this);
    btnXlsx->setObjectName(QStringLiteral("btnXlsx"));
    btnCsv = new QPushButton(this);
    btnCsv->setObjectName(QStringLiteral("btnCsv"));
    btnAllXlsx = new QPushButton(this);
    btnAllXlsx->setObjectName(QStringLiteral("btnAllXlsx"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblClass);
    top->addWidget(cmbClass);
    top->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnXlsx);
    buttons->addWidget(btnCsv);
    buttons->addWidget(btnAllXlsx);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tblGrid, 1);
    layout->addWidget(lblNote);
    layout->addLayout(buttons);

    connect(cmbClass, &QComboBox::currentIndexChanged, this, &TfrmGradebook::cmbClassChange);
    connect(btnXlsx, &QPushButton::clicked, this, &TfrmGradebook::btnXlsxClick);
    connect(btnCsv, &QPushButton::clicked, this, &TfrmGradebook::btnCsvClick);
    connect(btnAllXlsx, &QPushButton::clicked, this, &TfrmGradebook::btnAllXlsxClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    retranslate();
}

void TfrmGradebook::retranslate()
{
    // The texts are looked up before the grid is redrawn, because gradebookCells uses them for
    // headings and the note.
    m_texts = GradebookTexts::lookUp();
    setWindowTitle(LangText(QStringLiteral("gbTitle"), QStringLiteral("Журнал класса")));
    lblClass->setText(m_texts.classLabel);
    btnXlsx->setText(LangText(QStringLiteral("gbSaveXlsx"), QStringLiteral("Сохранить в книгу (.xlsx)")));
    btnCsv->setText(LangText(QStringLiteral("gbSaveCsv"), QStringLiteral("Сохранить в CSV")));
    btnAllXlsx->setText(LangText(QStringLiteral("gbSaveAll"), QStringLiteral("Все классы в книгу (.xlsx)")));
    btnClose->setText(LangText(QStringLiteral("anClose"), QStringLiteral("Закрыть")));
    // Redraws the book already loaded with the new texts; nothing is read from the store again.
    showGrid();
}

void TfrmGradebook::showClass(const QString &klass)
{
    ui::guarded(this, [&] {
        {
            // Refilling the box would fire currentIndexChanged for each intermediate state;
            // blocked, the book is built once, by the call below, for the final choice.
            const QSignalBlocker quiet(cmbClass);
            cmbClass->clear();
            cmbClass->addItems(results::listClasses(m_root));
            // findText gives -1 for a class not listed or an empty name, and max turns that into
            // 0, the first class. With no classes at all the index stays -1.
            cmbClass->setCurrentIndex(std::max(0, int(cmbClass->findText(klass))));
        }
        // Called even when the index did not change, so every request rebuilds the grid from the
        // store.
        cmbClassChange(cmbClass->currentIndex());
        if (!isVisible()) {
            // Only the first showing is centred on the main window; a window already open keeps
            // its place.
            if (QWidget *main = parentWidget())
                move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
            show();
        }
        raise();
        activateWindow();
    });
}

void TfrmGradebook::cmbClassChange(int index)
{
    // The old book is dropped first, so a failed build leaves no grid from the previous class and
    // the single-class save buttons do nothing.
    m_book.reset();
    // A class removed meanwhile is an error shown; the grid stays empty.
    if (index >= 0)
        ui::guarded(this, [&] { m_book = makeGradebook(m_root, cmbClass->itemText(index)); });
    // An index of -1 (an empty box) reaches here with no book and shows an empty grid.
    showGrid();
}

void TfrmGradebook::showGrid()
{
    // clear removes the items but keeps the row count, so the rows are also set to zero.
    tblGrid->clear();
    tblGrid->setRowCount(0);
    lblNote->clear();
    if (!m_book)
        return;
    const QList<QStringList> cells = gradebookCells(*m_book, m_texts);
    // The note under the grid is its last line.
    const qsizetype rows = cells.size() - 1;
    // All lines but the last become rows: 12 lines give 11 table rows and one note line.
    tblGrid->setRowCount(int(rows));
    // Two columns more than m_book->columns; each line still places only as many cells as it has.
    tblGrid->setColumnCount(int(m_book->columns.size()) + 2);
    // The line right after the headings and the pupils' rows: with h heading rows and 25 pupils it
    // is line h + 25, counting from 0.
    const qsizetype meansRow = kGradebookHeaderRows + m_book->rows.size();
    for (qsizetype r = 0; r < rows; ++r)
        for (qsizetype c = 0; c < cells[r].size(); ++c) {
            auto *item = new QTableWidgetItem(cells[r][c]);
            // Bold for the heading lines, that line of means, and the last cell of every line.
            if (r < kGradebookHeaderRows || r == meansRow || c == cells[r].size() - 1) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // Every column but the first is centred.
            if (c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            tblGrid->setItem(int(r), int(c), item);
        }
    tblGrid->resizeColumnsToContents();
    // The first cell of the last line, then each of the book's notes, one per line; value(0) gives
    // an empty string when that line has no cells.
    lblNote->setText((QStringList{cells.last().value(0)} + m_book->notes).join(u'\n'));
}

QString TfrmGradebook::fileToSave(const QString &baseName, const QString &extension)
{
    // The reports folder is made before the dialog so the dialog can open inside it; mkpath does
    // nothing when it already exists.
    const QString folder = reportsFolder(m_root);
    QDir().mkpath(folder);
    QString path =
        ui::saveFileName(this, LangText(QStringLiteral("gbTitle"), QStringLiteral("Журнал класса")),
                         QDir(folder).filePath(baseName + u'.' + extension), QStringLiteral("*.") + extension);
    // A name left without the extension, or with another one, gets it appended: "class5" becomes
    // "class5.csv" and "book.txt" becomes "book.txt.csv"; "BOOK.XLSX" is kept, since case is
    // ignored.
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += u'.' + extension;
    return path;
}

void TfrmGradebook::tellSaved(const QString &path)
{
    ui::information(this, {},
                    LangText(QStringLiteral("gbSaved"), QStringLiteral("Журнал сохранён в файле:")) + u' ' +
                        QDir::toNativeSeparators(path));
}

void TfrmGradebook::btnXlsxClick()
{
    // Nothing to save while no class is loaded.
    if (!m_book)
        return;
    ui::guarded(this, [&] {
        const QString path = fileToSave(m_book->klass, QStringLiteral("xlsx"));
        if (path.isEmpty())
            return;
        // One class is passed as a one-book list to the same writer the all-classes save uses.
        writeGradebookXlsx({*m_book}, m_texts, path);
        tellSaved(path);
    });
}

void TfrmGradebook::btnCsvClick()
{
    if (!m_book)
        return;
    ui::guarded(this, [&] {
        const QString path = fileToSave(m_book->klass, QStringLiteral("csv"));
        if (path.isEmpty())
            return;
        writeGradebookCsv(*m_book, m_texts, path);
        tellSaved(path);
    });
}

void TfrmGradebook::btnAllXlsxClick()
{
    // Every class listed in the store is built before the dialog opens, not only the one on
    // screen; a failure on any class ends the save before a file is asked for.
    ui::guarded(this, [&] {
        QList<Gradebook> books;
        for (const QString &klass : results::listClasses(m_root))
            books.append(makeGradebook(m_root, klass));
        // A store with no classes ends here, with no dialog and no message.
        if (books.isEmpty())
            return;
        const QString path =
            fileToSave(LangText(QStringLiteral("gbTitle"), QStringLiteral("Журнал класса")), QStringLiteral("xlsx"));
        if (path.isEmpty())
            return;
        writeGradebookXlsx(books, m_texts, path);
        tellSaved(path);
    });
}

} // namespace journal

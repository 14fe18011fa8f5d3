// The gradebook window: a class of the store chosen in a box, its grid of marks with the means, and
// the grid saved as a workbook or CSV, or every class as one workbook. The grid is the core's
// (gradebook.h); the window shows it and asks where to save.
#pragma once

#include "journal/core/gradebook.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace journal {

class TfrmGradebook : public QWidget
{
    Q_OBJECT
public:
    TfrmGradebook(const QString &root, QWidget *parent);

    // Lists the store's classes afresh and shows the class (the first one when it is not listed).
    void showClass(const QString &klass);
    const std::optional<Gradebook> &gradebook() const { return m_book; }
    void retranslate();

    void cmbClassChange(int index);
    void btnXlsxClick();
    void btnCsvClick();
    void btnAllXlsxClick();

    QLabel *lblClass;
    QComboBox *cmbClass;
    QTableWidget *tblGrid;
    QLabel *lblNote;
    QPushButton *btnXlsx;
    QPushButton *btnCsv;
    QPushButton *btnAllXlsx;
    QPushButton *btnClose;

private:
    void showGrid();
    // The file the teacher names for the extension, with the extension added when left out; empty
    // when the dialog is cancelled.
    QString fileToSave(const QString &baseName, const QString &extension);
    void tellSaved(const QString &path);

    QString m_root;
    std::optional<Gradebook> m_book;
    GradebookTexts m_texts;
};

} // namespace journal

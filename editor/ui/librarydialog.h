// The library dialog: the tree of categories and tests of tests.lst, where a test is saved under a
// name and variant or opened, and where categories are added and tests and categories deleted.
#pragma once

#include "editor/core/library.h"

#include <QDialog>

#include <QStringList>

#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class BitmapButton;
class Label;
class Recaptioner;
} // namespace ui

namespace editor {

class TfrmSLT : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Save, Open };

    // Saves the editor's test as a stem; returns the files that could not be copied or deleted, or
    // throws UserError when the test could not be written.
    using SaveTest = std::function<QStringList(const QString &stem)>;
    // Opens the test of a stem; false when it has no questions (the dialog then stays open).
    using OpenTest = std::function<bool(const QString &stem)>;

    TfrmSLT(const QString &indexPath, const QString &testsFolder, QWidget *parent = nullptr);

    // Loads the tree and shows the dialog in a mode, without blocking; the name and variant fields are
    // filled as given (an imported test's). In save mode the category path given (a question bank's)
    // is selected, its missing categories made; they go again when the dialog is cancelled.
    void showFor(Mode mode, const QString &name = {}, const QString &variant = {}, const QStringList &categories = {});
    void setActions(SaveTest save, OpenTest open);
    Mode mode() const { return m_mode; }
    void LLang(ui::Recaptioner &r);

    // The library path of a node: the texts from the top joined by "&&".
    static QString pathOf(const QTreeWidgetItem *item);
    static bool isTest(const QTreeWidgetItem *item);

    void btnADClick();
    void btnASDClick();
    void btnDDClick();
    void btnSTClick();

    QTreeWidget *TV1;
    ui::Label *lblSD;
    ui::BitmapButton *btnAD;
    ui::BitmapButton *btnASD;
    ui::BitmapButton *btnDD;
    ui::Label *Label1;
    QLineEdit *txtNT;
    ui::Label *Label2;
    QLineEdit *txtVar;
    ui::Label *Label3;
    ui::BitmapButton *btnST;
    ui::BitmapButton *btnCnl;
    ui::BitmapButton *btnHelp;

signals:
    // Saving wrote a test, with these problems (files not copied or not deleted).
    void saved(const QStringList &problems);

protected:
    void done(int result) override;

private:
    // The index read again and shown.
    void loadTree();
    // The tree shown anew from the library.
    void fillTree();
    Library::Address addressOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemAt(const Library::Address &address) const;
    QTreeWidgetItem *addNode(const QString &text, bool test, QTreeWidgetItem *parent, int index);
    // A new category's name from an input box; empty when none or refused.
    QString askCategory(const QString &captionKey, const QString &caption, const QString &promptKey,
                        const QString &prompt);
    void save();
    void open();
    void placeIn(const QStringList &categories);

    QString m_testsFolder;
    Library m_index;
    Mode m_mode = Mode::Save;
    SaveTest m_save;
    OpenTest m_open;
};

} // namespace editor

/*
 * Runs the library dialog, which shows the categories and tests held by a Library index as a tree
 * and either saves the editor's test into it or opens one from it. showFor sets the mode and
 * captions, reads the index again into the tree and, in save mode, makes and selects a category
 * path. Clicks then change the index and the tree side by side, so every tree node keeps the same
 * address as its entry in the index and addressOf and itemAt can convert between the two. Writing
 * and reading tests go through the SaveTest and OpenTest callbacks from setActions. done settles
 * the added categories and writes the index back at every closing.
 */
#include "editor/ui/librarydialog.h"

#include "editor/core/paths.h"

#include "shared/lang.h"
#include "shared/testfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace editor {

namespace {

// Data role under which addNode stores whether an item is a test. It sits past Qt::UserRole; an
// item without it reads as a category in isTest, because an invalid QVariant converts to false.
constexpr int kTestRole = Qt::UserRole + 1;

// Caption of the dialog in save mode. It is set in the constructor and again by showFor at every
// showing, so a caption from a newly loaded language reaches the window.
QString saveCaption()
{
    return LangText(QStringLiteral("frmSLTSave"), QStringLiteral("Сохранение теста ..."));
}

// Caption of the dialog in open mode; only showFor uses it.
QString openCaption()
{
    return LangText(QStringLiteral("frmSLTOpen"), QStringLiteral("Открытие теста ..."));
}

} // namespace

// Builds and wires the controls only. The index gets its file and folder here, but loadTree reads
// its contents, which happens each time showFor runs.
TfrmSLT::TfrmSLT(const QString &indexPath, const QString &testsFolder, QWidget *parent)
    : QDialog(parent), m_testsFolder(testsFolder), m_index(indexPath, testsFolder)
{
    setObjectName(QStringLiteral("frmSLT"));
    setWindowTitle(saveCaption());
    // ui::named sets each control's object name, and LLang uses that name as the key when it
    // re-captions buttons and labels.
    TV1 = ui::named(new QTreeWidget(this), QStringLiteral("TV1"));
    TV1->setHeaderHidden(true);
    lblSD = ui::named(new ui::Label(QStringLiteral("Выберте категорию:"), this), QStringLiteral("lblSD"));
    btnAD = ui::named(new ui::BitmapButton(QStringLiteral("Директория"), this), QStringLiteral("btnAD"));
    btnASD = ui::named(new ui::BitmapButton(QStringLiteral("Поддиректория"), this), QStringLiteral("btnASD"));
    btnDD = ui::named(new ui::BitmapButton(QStringLiteral("Удалить"), this), QStringLiteral("btnDD"));
    btnAD->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnASD->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    btnDD->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Label1 = ui::named(new ui::Label(QStringLiteral("Название теста:"), this), QStringLiteral("Label1"));
    txtNT = ui::named(new QLineEdit(this), QStringLiteral("txtNT"));
    Label2 = ui::named(new ui::Label(QStringLiteral("Вариант:"), this), QStringLiteral("Label2"));
    txtVar = ui::named(new QLineEdit(this), QStringLiteral("txtVar"));
    txtVar->setMaximumWidth(60);
    Label3 = ui::named(new ui::Label(QStringLiteral("В"), this), QStringLiteral("Label3"));
    btnST = ui::named(new ui::BitmapButton(QStringLiteral("Сохранить"), this), QStringLiteral("btnST"));
    // As the default button it is pressed by Enter in the name and variant fields, so Enter saves
    // or opens as the mode says.
    btnST->setDefault(true);
    btnCnl = ui::named(new ui::BitmapButton(QStringLiteral("Отмена"), this), QStringLiteral("btnCnl"));
    btnHelp = ui::named(new ui::BitmapButton(QStringLiteral("Справка"), this), QStringLiteral("btnHelp"));

    auto *tree = new QVBoxLayout;
    tree->addWidget(lblSD);
    tree->addWidget(TV1, 1);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(btnAD);
    treeButtons->addWidget(btnASD);
    treeButtons->addWidget(btnDD);
    tree->addLayout(treeButtons);
    auto *fields = new QVBoxLayout;
    fields->addWidget(Label1);
    fields->addWidget(txtNT);
    auto *variant = new QHBoxLayout;
    variant->addWidget(Label2);
    variant->addWidget(txtVar);
    variant->addWidget(Label3);
    variant->addStretch();
    fields->addLayout(variant);
    auto *actions = new QHBoxLayout;
    actions->addWidget(btnHelp);
    actions->addStretch();
    actions->addWidget(btnST);
    actions->addWidget(btnCnl);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tree, 1);
    layout->addLayout(fields);
    layout->addLayout(actions);
    resize(420, 480);

    // Clicking a test copies its name and variant into the fields, so saving over that test needs
    // only the button. parseStem splits the node's text, which save writes in the form
    // name(variant). Clicking a category leaves the fields as the teacher typed them.
    connect(TV1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!isTest(item))
            return;
        const testfile::TestName name = testfile::parseStem(item->text(0));
        txtNT->setText(name.name);
        txtVar->setText(name.variant);
    });
    // Only category items swap between the open and closed folder icons as they expand or
    // collapse; test items keep the file icon that addNode gave them.
    const auto folderIcon = [this](QTreeWidgetItem *item, bool open) {
        if (!isTest(item))
            item->setIcon(0, style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    };
    connect(TV1, &QTreeWidget::itemExpanded, this, [folderIcon](QTreeWidgetItem *item) { folderIcon(item, true); });
    connect(TV1, &QTreeWidget::itemCollapsed, this, [folderIcon](QTreeWidgetItem *item) { folderIcon(item, false); });
    connect(btnAD, &QPushButton::clicked, this, &TfrmSLT::btnADClick);
    connect(btnASD, &QPushButton::clicked, this, &TfrmSLT::btnASDClick);
    connect(btnDD, &QPushButton::clicked, this, &TfrmSLT::btnDDClick);
    connect(btnST, &QPushButton::clicked, this, &TfrmSLT::btnSTClick);
    connect(btnCnl, &QPushButton::clicked, this, &QDialog::reject);
    // QFileInfo::absolutePath gives the folder that holds the tests folder, and that folder goes
    // to ui::showHelp.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ui::showHelp(QFileInfo(m_testsFolder).absolutePath(), 3); });
}

// Must run before a save or an open. An empty SaveTest leaves the problem list empty and saving
// goes on. An empty OpenTest counts as a test without questions, so the dialog stays open.
void TfrmSLT::setActions(SaveTest save, OpenTest open)
{
    m_save = std::move(save);
    m_open = std::move(open);
}

// Re-captions every owned speed button, bitmap button and label, each keyed by its object name.
// btnST's text depends on the mode and is set again by showFor at the next showing.
void TfrmSLT::LLang(ui::Recaptioner &r)
{
    r.owned(this, ui::Kind::SpeedButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::BitmapButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
}

// Non-blocking: the outcome reaches the editor through the callbacks, the saved signal and done,
// not through a return value.
void TfrmSLT::showFor(Mode mode, const QString &name, const QString &variant, const QStringList &categories)
{
    m_mode = mode;
    txtNT->setText(name);
    txtVar->setText(variant);
    if (mode == Mode::Save) {
        setWindowTitle(saveCaption());
        btnST->setText(LangText(QStringLiteral("frmSLTbtnSTSave"), QStringLiteral("Сохранить")));
        btnST->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    } else {
        setWindowTitle(openCaption());
        btnST->setText(LangText(QStringLiteral("frmSLTbtnSTOpen"), QStringLiteral("Открыть")));
        btnST->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    }
    // The index is read again at every showing, so the tree starts from what the last closing
    // wrote.
    loadTree();
    if (mode == Mode::Save)
        placeIn(categories);
    // The main window takes no input while the dialog is open, whichever way it closes.
    setWindowModality(Qt::WindowModal);
    // Non-blocking; raise brings an already open dialog back to the front.
    show();
    raise();
}

// Accepts null, so a missing selection counts as not being a test.
bool TfrmSLT::isTest(const QTreeWidgetItem *item)
{
    return item && item->data(0, kTestRole).toBool();
}

// Walks up to the root and prepends each text. For example, a test Alg(1) under category Math
// under School gives School&&Math&&Alg(1).
QString TfrmSLT::pathOf(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(QStringLiteral("&&"));
}

// An index of -1 appends at the end of the level; any other value inserts before that row. A null
// parent puts the item on the top level.
QTreeWidgetItem *TfrmSLT::addNode(const QString &text, bool test, QTreeWidgetItem *parent, int index)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kTestRole, test);
    item->setIcon(0, style()->standardIcon(test ? QStyle::SP_FileIcon : QStyle::SP_DirClosedIcon));
    if (parent)
        parent->insertChild(index < 0 ? parent->childCount() : index, item);
    else
        TV1->insertTopLevelItem(index < 0 ? TV1->topLevelItemCount() : index, item);
    return item;
}

// Collects the row of each ancestor from the top down. For example, the second child of the first
// top-level item gives [0, 1]. A null item gives an empty address, which btnADClick and
// btnASDClick treat as the top level.
Library::Address TfrmSLT::addressOf(const QTreeWidgetItem *item) const
{
    Library::Address address;
    for (; item; item = item->parent())
        address.prepend(item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                                       : TV1->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
    return address;
}

// The reverse of addressOf: it follows the rows from the top down, and an empty address gives
// nullptr. The result is right only while the tree mirrors the index, which fillTree and the
// paired insert and addNode calls keep true.
QTreeWidgetItem *TfrmSLT::itemAt(const Library::Address &address) const
{
    QTreeWidgetItem *item = nullptr;
    for (const int row : address)
        item = item ? item->child(row) : TV1->topLevelItem(row);
    return item;
}

void TfrmSLT::loadTree()
{
    try {
        m_index.load();
    } catch (const UserError &e) {
        // An unreadable index is said so and left as it is.
        ui::error(this, e.message() + u'\n' +
                            LangText(QStringLiteral("msgIndexKept"),
                                     QStringLiteral("Список тестов не будет изменён, пока файл не исправлен:")) +
                            u' ' + QDir::toNativeSeparators(m_index.indexPath()));
    }
    // The tree is filled even after a failed load, showing whatever nodes the index still holds.
    fillTree();
}

void TfrmSLT::fillTree()
{
    // clear deletes every item, so pointers to old items, such as a former current item, are no
    // longer valid.
    TV1->clear();
    // Declared as a std::function rather than auto so that the lambda can call itself through the
    // captured reference.
    const std::function<void(const QList<testfile::LibraryNode> &, QTreeWidgetItem *)> add =
        [&](const QList<testfile::LibraryNode> &level, QTreeWidgetItem *parent) {
            for (const testfile::LibraryNode &node : level)
                add(node.children, addNode(Library::shownText(node), node.isTest(), parent, -1));
        };
    add(m_index.nodes(), nullptr);
}

// The index makes the missing categories of the path and returns the address of the deepest one.
// The tree is rebuilt rather than patched because several levels may be new. When the index
// returns no address, the tree is shown with nothing selected.
void TfrmSLT::placeIn(const QStringList &categories)
{
    const std::optional<Library::Address> place = m_index.placeIn(categories);
    fillTree();
    if (!place)
        return;
    QTreeWidgetItem *parent = itemAt(*place);
    // Expands every ancestor of the placed category so that the selection can be seen; the
    // category itself stays collapsed.
    for (QTreeWidgetItem *up = parent->parent(); up; up = up->parent())
        up->setExpanded(true);
    TV1->setCurrentItem(parent);
}

void TfrmSLT::done(int result)
{
    // Categories made only to place a test that was not saved go again, unless something went into them.
    if (result == QDialog::Rejected) {
        // The tree is rebuilt so that the dropped categories also leave the view.
        m_index.dropAdded();
        fillTree();
    }
    // Whatever remains now counts as kept, so a later cancel drops only the categories made by a
    // later placeIn.
    m_index.keepAdded();
    // The tree goes back to the index at every closing, categories without tests included.
    ui::guarded(this, [&] { m_index.write(); });
    // Runs after the index write. Both accept from save and reject from the cancel button arrive
    // here.
    QDialog::done(result);
}

QString TfrmSLT::askCategory(const QString &captionKey, const QString &caption, const QString &promptKey,
                             const QString &prompt)
{
    // Trims the name, so a name of only spaces counts as no name.
    const QString name = ui::askText(this, LangText(captionKey, caption), LangText(promptKey, prompt)).trimmed();
    if (name.isEmpty())
        return {};
    // checkCategoryName returns a message for a name it refuses and an empty string for a name it
    // accepts.
    if (const QString wrong = checkCategoryName(name); !wrong.isEmpty()) {
        ui::information(this, {}, wrong);
        return {};
    }
    return name;
}

// Adds a category at the end of the selected node's own level. For example, if the selection is at
// [0, 2], the parent is [0] and the new category becomes the last child of the first top-level
// item. With nothing selected, it goes to the end of the top level. The new item is not selected.
void TfrmSLT::btnADClick()
{
    const QString name = askCategory(QStringLiteral("crdir"), QStringLiteral("Создание директории ..."),
                                     QStringLiteral("ennamdir"), QStringLiteral("Введите название директории:"));
    if (name.isEmpty())
        return;
    QTreeWidgetItem *selected = TV1->currentItem();
    Library::Address parent = addressOf(selected);
    if (!parent.isEmpty())
        parent.removeLast();
    m_index.insert(parent, -1, name, false);
    addNode(name, false, selected ? selected->parent() : nullptr, -1);
}

// Adds the category as the first child of the selection, or first on the top level when nothing is
// selected, then expands the parent and selects the new item so a further subcategory can follow
// at once.
void TfrmSLT::btnASDClick()
{
    const QString name = askCategory(QStringLiteral("crsubdir"), QStringLiteral("Создание поддиректории ..."),
                                     QStringLiteral("ennamsubdir"), QStringLiteral("Введите название поддиректории:"));
    if (name.isEmpty())
        return;
    QTreeWidgetItem *selected = TV1->currentItem();
    m_index.insert(addressOf(selected), 0, name, false);
    QTreeWidgetItem *node = addNode(name, false, selected, 0);
    if (selected)
        selected->setExpanded(true);
    TV1->setCurrentItem(node);
}

// Deletes the selected test or category together with everything under it, after the teacher
// confirms.
void TfrmSLT::btnDDClick()
{
    QTreeWidgetItem *selected = TV1->currentItem();
    if (!selected) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgSelPr"), QStringLiteral("Выберите тест или директорию!")));
        return;
    }
    const bool test = isTest(selected);
    const QString question =
        test ? LangText(QStringLiteral("msgYDel"), QStringLiteral("Вы действительно хотите удалить выделенный тест?"))
             : LangText(QStringLiteral("msgYDelDir"),
                        QStringLiteral("Вы действительно хотите удалить выделенную директорию?"));
    if (!ui::askYesNo(this, {}, question))
        return;
    QStringList problems;
    try {
        // The index is changed first. If it throws, the tree item stays, so the tree and the index
        // still match.
        problems = m_index.remove(addressOf(selected));
    } catch (const UserError &e) {
        ui::error(this, e.message());
        return;
    }
    // Each problem is shown in its own message, and the node still leaves the tree.
    for (const QString &problem : problems)
        ui::error(this, problem);
    // Deleting the item also removes its children from the tree.
    delete selected;
}

// Does nothing without a selection or with an empty item text, so in save mode the target category
// or test must be chosen first.
void TfrmSLT::btnSTClick()
{
    QTreeWidgetItem *selected = TV1->currentItem();
    if (!selected || selected->text(0).isEmpty())
        return;
    if (m_mode == Mode::Open)
        open();
    else
        save();
}

void TfrmSLT::open()
{
    QTreeWidgetItem *selected = TV1->currentItem();
    if (!isTest(selected)) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgSelPr"), QStringLiteral("Выберете предмет и название теста!")));
        return;
    }
    bool hasQuestions = false;
    // A UserError from the callback goes through ui::guarded and leaves hasQuestions false. The
    // dialog therefore stays open both on failure and for a test without questions.
    ui::guarded(this, [&] { hasQuestions = m_open && m_open(pathOf(selected)); });
    if (hasQuestions)
        accept();
}

// Checks the fields, asks before replacing an existing file, writes through the callback and then
// adds the new test's node.
void TfrmSLT::save()
{
    const QString name = txtNT->text().trimmed();
    const QString variant = txtVar->text().trimmed();
    if (name.isEmpty() || variant.isEmpty()) {
        ui::information(this, {},
                        LangText(QStringLiteral("msgEnrNV"),
                                 QStringLiteral("Ведите имя, вариант теста и выберите его директорию!")));
        return;
    }
    if (const QString wrong = checkTestName(name, variant); !wrong.isEmpty()) {
        ui::information(this, {}, wrong);
        return;
    }
    QTreeWidgetItem *selected = TV1->currentItem();
    // targetStem builds the file stem from the selected node's path. It is also told whether that
    // node is a test or a category, since a selected test stands for its own level rather than a
    // category to place into.
    const QString stem = targetStem(pathOf(selected), isTest(selected), name, variant);
    const bool exists = QFileInfo::exists(QDir(m_testsFolder).filePath(testfile::testFileName(stem)));
    if (exists && !ui::askYesNo(this, {},
                                LangText(QStringLiteral("msgYT"),
                                         QStringLiteral("Тест с таким названием уже существует. Заменить его?"))))
        return;
    QStringList problems;
    try {
        // A UserError keeps the dialog open and leaves the index untouched.
        problems = m_save ? m_save(stem) : QStringList{};
    } catch (const UserError &e) {
        ui::error(this, e.message());
        return;
    }
    // Only a newly created file gets a node; replacing a test leaves the tree as it was. A
    // selected test gets the new one appended to its own level. For example, from [1, 0] the place
    // becomes [1] and the new test becomes the last child of the second top-level item. A selected
    // category gets it as its first child.
    if (!exists) {
        const QString text = name + u'(' + variant + u')';
        Library::Address place = addressOf(selected);
        if (isTest(selected)) {
            place.removeLast();
            m_index.insert(place, -1, text, true);
            addNode(text, true, selected->parent(), -1);
        } else {
            m_index.insert(place, 0, text, true);
            addNode(text, true, selected, 0);
        }
    }
    // accept runs done, which writes the index, before saved lets the editor report the problems.
    accept();
    emit saved(problems);
}

} // namespace editor

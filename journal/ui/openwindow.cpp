/*
 * A non-modal dialog that shows the store's classes, their dates and each date's topics as a
 * three-level tree, rebuilt from results::storeTree every time the dialog is shown. Loading a
 * topic-level node, by button or double-click, emits topicChosen with class, date and topic. The
 * tree watches the Delete key. A press on a date removes it at once, while a class is remembered
 * on press and removed only on release. The store is changed first, and a tree node is deleted
 * only once its entry is gone, so the tree never drops an entry the store still holds.
 */
#include "journal/ui/openwindow.h"

#include "journal/core/browser.h"

#include "shared/lang.h"
#include "shared/results.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/llang.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace journal {
namespace {

constexpr QSize kDialogSize{340, 430};

// Counts ancestors, so a class node is 0, a date 1 and a topic 2; the Delete handling,
// double-click and icons all branch on this depth.
int levelOf(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

QPixmap classPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A folder: the class's folder in the store.
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), 1));
    p.setBrush(QColor(0xf5, 0xc4, 0x42));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 10), 1, 1);
    p.setBrush(QColor(0xfb, 0xdc, 0x7a));
    p.drawRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
    return picture;
}

QPixmap datePicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // A calendar leaf.
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xd0, 0x30, 0x30));
    p.setPen(QColor(0x40, 0x40, 0x40));
    for (int y : {8, 11})
        for (int x : {4, 7, 10})
            p.drawPoint(x, y);
    return picture;
}

QPixmap topicPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // A sheet of the test with its lines.
    p.setPen(QColor(0x1e, 0x3c, 0x8c));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
    p.setPen(QColor(0x50, 0x78, 0xc8));
    for (int y : {4, 7, 10})
        p.drawLine(5, y, 11, y);
    return picture;
}

} // namespace

// Built once, on the first call. The level is clamped, so anything deeper than 2 gets the topic
// picture and anything below 0 gets the class picture.
QIcon nodePicture(int level)
{
    static const QIcon pictures[3] = {QIcon(classPicture()), QIcon(datePicture()), QIcon(topicPicture())};
    return pictures[qBound(0, level, 2)];
}

TfrmOpen::TfrmOpen(const QString &root, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_root(root)
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Загрузить класс..."));
    setModal(false);

    Label1 = ui::named(new ui::Label(QStringLiteral("Выберите тему тестирования:"), this), QStringLiteral("Label1"));
    TV1 = ui::named(new QTreeWidget(this), QStringLiteral("TV1"));
    TV1->setHeaderHidden(true);
    TV1->setColumnCount(1);
    TV1->setSelectionMode(QAbstractItemView::SingleSelection);
    TV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV1->installEventFilter(this);
    btnLoad = ui::named(new ui::Button(QStringLiteral("Загрузить"), this), QStringLiteral("btnLoad"));
    btnLoad->setDefault(true);
    btnClose = ui::named(new ui::Button(QStringLiteral("Отменить"), this), QStringLiteral("btnClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TV1);
    layout->addLayout(buttons);
    setFixedSize(kDialogSize);

    connect(btnLoad, &QPushButton::clicked, this, &TfrmOpen::btnLoadClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmOpen::btnCloseClick);
    connect(TV1, &QTreeWidget::itemDoubleClicked, this, &TfrmOpen::TV1DblClick);
}

void TfrmOpen::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmOpen"));
    r.caption(btnLoad, QStringLiteral("frmOpenbtnLoad"));
    r.caption(btnClose, QStringLiteral("frmOpenbtnClose"));
    r.caption(Label1, QStringLiteral("frmOpenLabel1"));
}

void TfrmOpen::showEvent(QShowEvent *event)
{
    // Centres the dialog on the main window's frame: with the parent's centre at (500,400) and a
    // 340 by 430 frame, the top-left lands at (330,185).
    if (QWidget *main = parentWidget())
        move(main->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    QDialog::showEvent(event);
    // Rebuilding on every show picks up dates and topics filed since the dialog was last open.
    ui::guarded(this, [&] { buildTree(); });
}

void TfrmOpen::buildTree()
{
    // TV1->clear() deletes every item, so the remembered class is dropped first rather than left
    // pointing at a freed node.
    m_classStroke = nullptr;
    TV1->clear();
    for (const results::TreeClass &klass : results::storeTree(m_root)) {
        auto *classNode = new QTreeWidgetItem(TV1, {klass.name});
        for (const results::TreeDate &date : klass.dates) {
            auto *dateNode = new QTreeWidgetItem(classNode, {date.date});
            for (const QString &topic : date.topics)
                new QTreeWidgetItem(dateNode, {topic});
        }
    }
    // A second pass over every node sets its icon by depth once the whole tree exists.
    for (QTreeWidgetItemIterator it(TV1); *it; ++it)
        (*it)->setIcon(0, nodePicture(levelOf(*it)));
}

QStringList TfrmOpen::selectedPath() const
{
    const QList<QTreeWidgetItem *> selected = TV1->selectedItems();
    QStringList path;
    // Climbs from the selected node to its root, prepending each text, so a topic yields [class,
    // date, topic]; with nothing selected value(0) is null and the path stays empty.
    for (const QTreeWidgetItem *node = selected.value(0); node; node = node->parent())
        path.prepend(node->text(0));
    return path;
}

void TfrmOpen::btnLoadClick()
{
    const QStringList path = selectedPath();
    // Only a topic gives three parts; a selected class or date does nothing.
    if (path.size() == 3)
        emit topicChosen(path[0], path[1], path[2]);
}

void TfrmOpen::btnCloseClick()
{
    close();
}

void TfrmOpen::TV1DblClick(QTreeWidgetItem *item)
{
    // Double-clicking a class or date only expands it; a topic loads only when it is also the
    // selected item, since btnLoadClick reads the selection.
    if (item && levelOf(item) == 2 && item->isSelected())
        btnLoadClick();
}

bool TfrmOpen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TV1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeats are skipped, so holding Delete cannot fire removals again. Press and
        // release of Delete are both consumed and never reach the tree.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                TV1KeyDown();
            else
                TV1KeyUp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOpen::TV1KeyDown()
{
    // A date is removed on the press itself. A class is only marked here; TV1KeyUp removes it if
    // the same class is still selected when Delete is released.
    m_classStroke = nullptr;
    QTreeWidgetItem *node = TV1->selectedItems().value(0);
    if (!node)
        return;
    switch (levelOf(node)) {
    case 0:
        m_classStroke = node;
        break;
    case 1:
        ui::guarded(this, [&] { removeDate(node); });
        break;
    default:
        break;
    }
}

void TfrmOpen::TV1KeyUp()
{
    QTreeWidgetItem *node = TV1->selectedItems().value(0);
    // The mark is cleared whether or not it matches, so a later release can never act on an old
    // press.
    const bool sameClass = node && node == m_classStroke;
    m_classStroke = nullptr;
    if (sameClass)
        ui::guarded(this, [&] { removeClass(node); });
}

void TfrmOpen::showDirNotEmpty()
{
    ui::information(this, {},
                    LangText(QStringLiteral("msgdeldir"),
                             QStringLiteral("Удалите сначала все результаты тестирования в этой директории!")));
}

void TfrmOpen::removeDate(QTreeWidgetItem *node)
{
    // The node is deleted both after a removal and when the store no longer lists the date; a date
    // holding results stays, and the teacher is told.
    switch (removeEmptyDate(m_root, node->parent()->text(0), node->text(0))) {
    case DateRemoval::HasResults:
        showDirNotEmpty();
        return;
    case DateRemoval::Removed:
    case DateRemoval::NotListed:
        delete node;
        return;
    }
}

void TfrmOpen::removeClass(QTreeWidgetItem *node)
{
    const QString klass = node->text(0);
    // Children are dates the tree already shows, and each date holds results, so the class is
    // refused without asking the store.
    if (node->childCount() > 0) {
        showDirNotEmpty();
        return;
    }
    const ClassContents contents = classContents(m_root, klass);
    // A date filed since the tree was built holds results too.
    if (contents.dates > 0) {
        showDirNotEmpty();
        return;
    }
    // Leftover files that are not dates need a yes from the teacher, asked with the class name on
    // its own line after the message.
    if (!contents.empty() &&
        !ui::askYesNo(this, windowTitle(),
                      LangText(QStringLiteral("msgDelClassFiles"),
                               QStringLiteral("В папке класса остались файлы (записи учеников, карточки, "
                                              "фотографии). Удалить класс вместе с ними?")) +
                          QStringLiteral("\r\n") + klass))
        return;
    try {
        results::removeClass(m_root, klass);
    } catch (const UserError &e) {
        ui::error(this, e.message());
    }
    // The node goes only if the class folder is really gone, so a failed removal reported above
    // leaves it in the tree.
    if (!QFileInfo::exists(results::classFolder(m_root, klass)))
        delete node;
}

} // namespace journal

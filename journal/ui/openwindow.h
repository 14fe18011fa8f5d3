// The open dialog: the results store as a tree of classes, dates and topics, built afresh at each
// showing; a topic is chosen for loading, and the Delete key removes an empty date or class.
#pragma once

#include <QDialog>
#include <QIcon>

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class Button;
class Label;
class Recaptioner;
} // namespace ui

namespace journal {

// The tree's node pictures by level: a class, a date, a topic (the topic menu shows the last too).
QIcon nodePicture(int level);

class TfrmOpen : public QDialog
{
    Q_OBJECT
public:
    TfrmOpen(const QString &root, QWidget *parent);

    void LLang(ui::Recaptioner &r);
    // Clears the tree and fills it from the store as it is now.
    void buildTree();
    // The selected node's texts from its class down: class, date, topic.
    QStringList selectedPath() const;

    void btnLoadClick();
    void btnCloseClick();

    ui::Label *Label1;
    QTreeWidget *TV1;
    ui::Button *btnLoad;
    ui::Button *btnClose;

signals:
    // A topic node was chosen to load; the main window loads it and closes the dialog.
    void topicChosen(const QString &klass, const QString &date, const QString &topic);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TV1DblClick(QTreeWidgetItem *item);
    void TV1KeyDown();
    void TV1KeyUp();
    void removeDate(QTreeWidgetItem *node);
    void removeClass(QTreeWidgetItem *node);
    void showDirNotEmpty();

    QString m_root;
    // The class node the Delete key went down on; its release removes only that node, so a stroke that
    // removed a class's last date never removes the class too.
    QTreeWidgetItem *m_classStroke = nullptr;
};

} // namespace journal

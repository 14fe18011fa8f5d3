/*
 * Builds the about box: a bold, enlarged product line, the program name taken from the identity
 * text, a description and the version, centered in one column above a centered OK button.
 * programName picks the name out of the identity, falling back to the editor's built-in name, and
 * the dialog is fixed at the size its layout asks for.
 */
#include "about.h"

#include "shared/lang.h"
#include "shared/ui/controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orlam {

QString programName(const QString &identity)
{
    // Only the first "# - " counts: "server# - Сервер" gives "Сервер".
    static const QString separator = QStringLiteral("# - ");
    const qsizetype at = identity.indexOf(separator);
    // No separator: the whole text, trimmed, is the name.
    if (at < 0)
        return identity.trimmed();
    const QString name = identity.mid(at + separator.size()).trimmed();
    // An empty name gets the built-in one only for the tag "edit"; any other tag with an empty
    // name returns an empty string.
    if (name.isEmpty() && identity.left(at) == QStringLiteral("edit"))
        return LangText(QStringLiteral("orlamEditor"), QStringLiteral("Редактор тестов"));
    return name;
}

TfrmAbout::TfrmAbout(const QString &identity, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(LangText(QStringLiteral("orlamAbout"), QStringLiteral("О программе")));

    auto *lblProduct = ui::named(new ui::Label(QStringLiteral("Velorium"), this), QStringLiteral("lblProduct"));
    QFont large = lblProduct->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.6);
    lblProduct->setFont(large);
    auto *lblProgram = ui::named(new ui::Label(programName(identity), this), QStringLiteral("lblProgram"));
    auto *lblDescription = ui::named(
        new ui::Label(LangText(QStringLiteral("orlamDescription"), QStringLiteral("Система тестирования учащихся")),
                      this),
        QStringLiteral("lblDescription"));
    // VELORIUM_VERSION is joined to the literal at compile time, so it must be defined as a string
    // literal when building.
    auto *lblVersion = ui::named(new ui::Label(LangText(QStringLiteral("orlamVersion"), QStringLiteral("Версия")) +
                                                   QStringLiteral(" " VELORIUM_VERSION),
                                               this),
                                 QStringLiteral("lblVersion"));
    auto *btnOK = ui::named(new ui::Button(LangText(QStringLiteral("orlamOK"), QStringLiteral("ОК")), this),
                            QStringLiteral("btnOK"));
    // As the default button, Enter accepts the dialog.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {lblProduct, lblProgram, lblDescription, lblVersion}) {
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace orlam

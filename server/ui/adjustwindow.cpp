/*
 * Runs the first-run setup as a stack of three pages driven by one Next button: page 0 picks the
 * language, page 1 the port and the word processor's path, page 2 the mark scale. Each click of
 * Next checks the page shown, writes what it holds into the root's config through m_config and
 * moves on. The last click writes the scale and accepts the dialog. Choosing a language switches
 * the texts at once and re-captions the window through LLang, which also puts in Russian texts for
 * the built-in language once a choice has been made.
 */
#include "server/ui/adjustwindow.h"

#include "server/ui/markpage.h"

#include "shared/lang.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/help.h"
#include "shared/ui/llang.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace server {

// The names are tried in this order and the first one found wins, so a system with both lowriter
// and soffice gets lowriter's path.
QString proposedWordProcessor()
{
    for (const char *name : {"lowriter", "libreoffice", "soffice", "abiword"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    // Empty when none is found; page 1 then stays open until a path is typed, since Next there
    // refuses an empty path.
    return {};
}

// Reads the settings afresh on each call. It is true when the language is unset or the word
// processor path is empty, so settings with a language but no path still bring the window up.
bool Tfrmadjust::needed(const QString &root)
{
    const config::RootConfig settings(root);
    return !settings.hasLanguage() || settings.wordProcessorPath().isEmpty();
}

// All three pages are built up front and page 0 is shown first. With CustomizeWindowHint and only
// WindowTitleHint, the frame shows a title but no close button, so with reject doing nothing the
// window can only be finished.
Tfrmadjust::Tfrmadjust(const QString &root, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_root(root), m_config(root)
{
    setObjectName(QStringLiteral("frmadjust"));
    setWindowTitle(QStringLiteral("Adjust"));
    setModal(true);

    pages = new QStackedWidget(this);

    auto *pnlang = ui::named(new QWidget(pages), QStringLiteral("pnlang"));
    auto *langLayout = new QVBoxLayout(pnlang);
    langLayout->addWidget(
        ui::named(new ui::Label(QStringLiteral("Choose a language:"), pnlang), QStringLiteral("Label1")));
    cmblang = ui::named(new QComboBox(pnlang), QStringLiteral("cmblang"));
    QStringList languages = lang::availableLanguages(m_root);
    // The built-in texts are a language of their own, so the window can always be passed.
    if (!languages.contains(lang::builtInLanguage()))
        languages.prepend(lang::builtInLanguage());
    cmblang->addItems(languages);
    // No language is preselected, so Next on page 0 does nothing until one is picked, as the index
    // stays -1.
    cmblang->setCurrentIndex(-1);
    langLayout->addWidget(cmblang);
    langLayout->addStretch();

    auto *pnadjust = ui::named(new QWidget(pages), QStringLiteral("pnadjust"));
    auto *adjustLayout = new QGridLayout(pnadjust);
    adjustLayout->addWidget(ui::named(new ui::Label(QStringLiteral("Port:"), pnadjust), QStringLiteral("Label2")), 0,
                            0);
    txtport = ui::named(new QLineEdit(pnadjust), QStringLiteral("txtport"));
    // The validator keeps the number within 1..65535 but still lets an empty field through, and
    // Next checks for that.
    txtport->setValidator(new QIntValidator(1, 65535, txtport));
    txtport->setMaximumWidth(90);
    adjustLayout->addWidget(txtport, 0, 1, Qt::AlignLeft);
    adjustLayout->addWidget(
        ui::named(new ui::Label(QStringLiteral("Path of MS Word:"), pnadjust), QStringLiteral("Label3")), 1, 0);
    txtpword = ui::named(new QLineEdit(pnadjust), QStringLiteral("txtpword"));
    txtpword->setMinimumWidth(300);
    adjustLayout->addWidget(txtpword, 1, 1);
    auto *btnbrw = ui::named(new ui::Button(QStringLiteral("..."), pnadjust), QStringLiteral("btnbrw"));
    btnbrw->setMaximumWidth(32);
    adjustLayout->addWidget(btnbrw, 1, 2);
    adjustLayout->setRowStretch(2, 1);

    auto *page3 = new QWidget(pages);
    auto *ballLayout = new QVBoxLayout(page3);
    ballLayout->addWidget(ui::named(new ui::Label(QStringLiteral("Система оценки:"), page3), QStringLiteral("Label4")));
    pnball = new MarkScalePage(page3);
    ballLayout->addWidget(pnball, 1);

    pages->addWidget(pnlang);
    pages->addWidget(pnadjust);
    pages->addWidget(page3);

    btnNext = ui::named(new ui::Button(QStringLiteral("Next >"), this), QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnNext);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // Every bound starts at 0 with mark 1 being edited, until page 3 spreads the default scale.
    MarkScale zero;
    zero.bounds = QList<int>(MarkScale::defaultScale().count(), 0);
    pnball->load(zero);

    connect(cmblang, &QComboBox::activated, this, &Tfrmadjust::cmblangChange);
    connect(btnbrw, &QPushButton::clicked, this, &Tfrmadjust::btnbrwClick);
    connect(btnNext, &QPushButton::clicked, this, &Tfrmadjust::btnNextClick);
    // Opens the same help topic number as the mark page of the main window's settings panel.
    connect(pnball, &MarkScalePage::helpRequested, this, [this] { ui::showHelp(m_root, 7); });

    // Captions are applied once here, while no language has been chosen in this window, so the
    // Russian block in LLang is skipped.
    ui::Recaptioner r;
    LLang(r);
    resize(440, 300);
}

int Tfrmadjust::page() const
{
    return pages->currentIndex();
}

// Switches the interface language as soon as an item is activated. switchLanguage stores the name
// through the first callback and re-captions through the second. m_languageChosen is set before
// the switch, so LLang, run from inside it, already applies the Russian texts when the built-in
// language is picked.
void Tfrmadjust::cmblangChange(int index)
{
    // An activation with a negative index has nothing to switch to.
    if (index < 0)
        return;
    const QString name = cmblang->itemText(index);
    m_languageChosen = true;
    ui::guarded(this, [&] {
        lang::switchLanguage(
            name, [this](const QString &n) { m_config.setLanguage(n); },
            [this] {
                ui::Recaptioner r;
                LLang(r);
            });
    });
}

// The dialog's title is Label3's current caption, so it follows the chosen language. It opens in
// the folder of the path typed so far, and an empty result (a cancelled dialog) keeps that path.
void Tfrmadjust::btnbrwClick()
{
    const auto *label = findChild<QLabel *>(QStringLiteral("Label3"));
    const QString chosen = ui::openFileName(this, label ? label->text() : QString(),
                                            QFileInfo(txtpword->text()).absolutePath(), QString());
    if (!chosen.isEmpty())
        txtpword->setText(chosen);
}

// A page is left only when it holds what it needs; an unfinished page returns from the lambda
// without moving on, so the same page stays shown.
void Tfrmadjust::btnNextClick()
{
    ui::guarded(this, [&] {
        switch (page()) {
        case 0:
            if (cmblang->currentIndex() < 0)
                return;
            // The proposed writer is set first and a stored path then replaces it, so a path
            // already in the settings wins, and an empty stored one keeps the proposal.
            txtpword->setText(proposedWordProcessor());
            if (const QString stored = m_config.wordProcessorPath(); !stored.isEmpty())
                txtpword->setText(stored);
            txtport->setText(m_config.serverPortText());
            pages->setCurrentIndex(1);
            break;
        case 1: {
            const QString port = txtport->text().trimmed();
            const QString path = txtpword->text();
            // An empty port or an empty path keeps page 1 open and writes nothing.
            if (port.isEmpty() || path.isEmpty())
                return;
            m_config.setWordProcessorPath(path);
            m_config.setServerPort(port.toInt());
            pages->setCurrentIndex(2);
            // This is the step that spreads the default scale over the all-zero bounds loaded in
            // the constructor, so page 2 opens showing that scale.
            pnball->btnokballClick();
            break;
        }
        default:
            // Any click on page 2 writes the scale the page shows and ends the dialog with accept.
            pnball->scale().write(m_config);
            accept();
        }
    });
}

// Re-captions the owned buttons, bitmap buttons and labels by their object names. Then, for the
// built-in language and only after a choice, it sets the Russian texts through r.text, so a
// language file's text under the same key still takes their place.
void Tfrmadjust::LLang(ui::Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmadjust"));
    r.owned(this, ui::Kind::Button, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::BitmapButton, ui::Part::Caption, ui::KeyForm::Name);
    r.owned(this, ui::Kind::Label, ui::Part::Caption, ui::KeyForm::Name);
    r.caption(findChild<QObject *>(QStringLiteral("chksball")), QStringLiteral("frmadjustchksball"));
    // The window opens in English, before any language is chosen; the built-in language is Russian, so
    // choosing it turns every page Russian at once, with or without its language file.
    if (!r.builtInTexts() || !m_languageChosen)
        return;
    // Each pair is a control's object name and its Russian caption. The empty name stands for the
    // window itself, whose key is then just frmadjust.
    static const std::pair<const char *, const char *> kRussian[] = {
        {"", "Настройка"},      {"Label1", "Выберите язык:"},
        {"Label2", "Порт:"},    {"Label3", "Путь к текстовому редактору:"},
        {"btnNext", "Далее >"},
    };
    for (const auto &[name, text] : kRussian) {
        // A name not found among the window's children is skipped.
        QObject *control = *name ? findChild<QObject *>(QString::fromLatin1(name)) : this;
        if (control)
            ui::setCaption(control,
                           r.text(QStringLiteral("frmadjust") + QString::fromLatin1(name), QString::fromUtf8(text)));
    }
}

} // namespace server

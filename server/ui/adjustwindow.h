// The first-run setup: a three-page window shown before the server's main window while the root's
// settings lack the interface language or the word processor's path. It asks for the language, the
// port, the word processor and the mark scale, and writes them into the root's config.ini.
#pragma once

#include "shared/config.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace ui {
class Button;
class Recaptioner;
} // namespace ui

namespace server {

class MarkScalePage;

// The word processor proposed when the settings name none: the first of the usual writer programs
// found on the search path; empty when there is none.
QString proposedWordProcessor();

class Tfrmadjust : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmadjust(const QString &root, QWidget *parent = nullptr);

    // The settings lack [language] lang or [PO] PathWord (missing or empty).
    static bool needed(const QString &root);

    int page() const; // 0 .. 2
    void LLang(ui::Recaptioner &r);

    void btnNextClick();
    void btnbrwClick();
    void cmblangChange(int index);

protected:
    // The window is passed by finishing it; Escape does not close it.
    void reject() override {}

private:
    QString m_root;
    config::RootConfig m_config;
    bool m_languageChosen = false; // the built-in language then has its Russian texts here too
    QStackedWidget *pages;
    QComboBox *cmblang;
    QLineEdit *txtport;
    QLineEdit *txtpword;
    MarkScalePage *pnball;
    ui::Button *btnNext;
};

} // namespace server

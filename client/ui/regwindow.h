// The pupil program's registration window: the pupil's entries, the status panel of the connection,
// the options panel (server, interface language, colour scheme) and the program's end.
#pragma once

#include "client/core/discovery.h"

#include "shared/config.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QStackedWidget;

namespace ui {
class BitmapButton;
class Button;
class GroupBox;
class Label;
class LabeledEdit;
class Recaptioner;
class SpeedButton;
} // namespace ui

namespace client {

using SchemeColors = std::array<TColor, config::ClientConfig::kColorCount>;

// The colour picker: three 20 × 20 cells side by side, one swatch per scheme, the chosen cell raised.
class ColourPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ColourPicker(QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int scheme);

signals:
    void pressedAt(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_selected = 0;
};

class TfrmReg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSchemeCount = 3;

    // clientFolder: the program's folder, holding config.ini and the language files.
    explicit TfrmReg(const QString &clientFolder, QWidget *parent = nullptr);

    // The pupil's entries as shown; the class is always upper case.
    QString firstName() const;
    QString surname() const;
    QString klass() const;
    QString variant() const;
    // Fills the four entries, as a continued test registers with the names it saved.
    void setEntries(const QString &firstName, const QString &surname, const QString &klass, const QString &variant);

    // Where to connect: the host as typed in the options, the port last read or confirmed.
    QString host() const;
    quint16 port() const { return m_port; }

    // The five colours of the scheme in use (0x00BBGGRR) and its number.
    const SchemeColors &colors() const { return m_colors; }
    int colorScheme() const { return m_scheme; }
    static SchemeColors schemeColors(int scheme);

    // The status panel over the entries.
    void showStatus(const QString &text);
    void showProgress(int percent);
    void hideStatus();
    QString statusText() const;

    // The options panel on its colour page, on top of every other window, for the test window's menu.
    void openColoursFromTest();

    // The connection has ended, from either side: the pupil is told, the window closes and finished()
    // follows. Only the first call counts.
    void connectionEnded();

    // Finding servers on the local network ([Connected] discovery). The window makes its own finder
    // on first use; a test gives one (the window takes it). No finder is used while discovery is off.
    void setServerFinder(ServerFinder *finder);
    bool discoveryOn() const;
    // The connection to the saved address could not be made (a QAbstractSocket::SocketError). When
    // the search then finds exactly one other server, the pupil is offered it; yes saves it and
    // registers there.
    void serverUnreachable(int socketError);

    // While it answers true, closing this window only hides it (the test window is in use).
    std::function<bool()> testRunning;
    // Asked before the pupil's close ends the program; false keeps it open.
    std::function<bool()> confirmClose;

    // Re-captioning of the program's other windows, run after this window's own.
    void addRecaptioner(std::function<void(ui::Recaptioner &)> recaption)
    {
        m_otherWindows.append(std::move(recaption));
    }
    // This window's texts from the current language.
    void LLang(ui::Recaptioner &r);
    // Every window of the program, in one run.
    void LLang();

signals:
    // OK with all four entries filled and fit to send.
    void registerRequested();
    void coloursChanged();
    void aboutRequested();
    // The pupil closes the program: the connection is to be closed.
    void closeRequested();
    // The program is over.
    void finished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Page { Server, Language, Colour };

    QWidget *buildEntries();
    QWidget *buildOptions();
    void showPage(Page page);
    void readColours();
    void writeColours();
    void centre();

    void btnOkClick();
    void btnOptClick();
    void btnOokClick();
    void btnClsClick();
    void btnOk2Click();
    void cmbLangChange(const QString &name);
    void picClMouseDown(int x);
    void btnFindClick();
    ServerFinder *finder();
    void serversFound(const QList<FoundServer> &servers, const QString &problem);
    void chooseServer(int row);
    void offerServer(const QList<FoundServer> &servers);

    QString m_folder;
    config::ClientConfig m_config;
    quint16 m_port = 1001;
    SchemeColors m_colors{};
    int m_scheme = 0;
    bool m_firstShow = true;
    bool m_closing = false;
    bool m_ending = false;
    bool m_ended = false;
    QList<std::function<void(ui::Recaptioner &)>> m_otherWindows;
    ServerFinder *m_finder = nullptr;
    QList<FoundServer> m_servers;
    bool m_listing = false;  // the search fills the options panel's list
    bool m_offering = false; // the search may offer a server in place of the dead saved one
    bool m_filledBySearch = false;

    ui::GroupBox *RegBox1;
    ui::LabeledEdit *txtName;
    ui::LabeledEdit *txtFam;
    ui::LabeledEdit *txtKlass;
    ui::LabeledEdit *txtVar;
    QFrame *msgB;
    QLabel *msgText;
    QProgressBar *PB1;
    QWidget *pnOpt;
    QStackedWidget *pages;
    ui::SpeedButton *btnServer;
    ui::SpeedButton *btnLang;
    ui::SpeedButton *btnColor;
    ui::LabeledEdit *txtHost;
    QLineEdit *txtPort;
    ui::BitmapButton *btnFind;
    QListWidget *lstServers;
    QLabel *lblFound;
    QComboBox *cmbLang;
    ColourPicker *picCl;
    ui::BitmapButton *btnOok;
    ui::BitmapButton *btnCls;
    ui::BitmapButton *btnOk2;
};

} // namespace client

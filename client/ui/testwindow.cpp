/*
 * Runs the pupil's test window: one question at a time, the answer controls for its kind, a
 * per-question countdown, an idle picture and, at the end, a sending panel. start and resume both
 * go through begin, which makes a fresh run and resets every send and timer state; ShowQuestion
 * then fills the choice list, the two matching lists or the line edit and writes the question's
 * page to a file for the browser. btnAnswClick is reached by the answer label, by a timeout or by
 * resume; it hands a PupilAnswer to the run and either shows the next question or calls
 * startSending. startSending disables the window and emits finished, and the send timer adds dots
 * until it calls onSendResult with the result file path.
 */
#include "client/ui/testwindow.h"

#include "client/ui/pictures.h"
#include "client/ui/regwindow.h"
#include "shared/cp1251.h"
#include "shared/lang.h"
#include "shared/results.h"
#include "shared/textfile.h"
#include "shared/ui/controls.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/drawplayer.h"
#include "shared/ui/llang.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace client {
namespace {

// The sending panel keeps this fixed size and is centred with centredPanel both by startSending
// and by layOut.
constexpr QSize kSendPanelSize{380, 72};

// Sets both WindowText and Text so the same call colours labels and editable widgets.
void setTextColour(QWidget *widget, TColor colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, draw::toQColor(colour));
    p.setColor(QPalette::Text, draw::toQColor(colour));
    widget->setPalette(p);
}

void setBaseColour(QWidget *widget, TColor colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, draw::toQColor(colour));
    widget->setPalette(p);
}

// Any key not matched below, including "HintSee", gets the general hint text.
QString hintText(const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (k == u"Answ"_s)
        return LangText(u"Answ"_s, u"Для того, чтобы ответить на вопрос, поставте флажок на нужный ответ(ы) и нажмите "
                                   u"\"Ответить\""_s);
    if (k == u"bAnsw"_s)
        return LangText(u"bAnsw"_s, u"Нажмите эту кнопку, чтобы ответить на вопрос"_s);
    if (k == u"eansw"_s)
        return LangText(u"eansw"_s, u"Напишите в это поле ответ и нажмите на кнопку \"Ответить\""_s);
    if (k == u"esootn"_s)
        return LangText(u"esootn"_s,
                        u"Выделите слово в правом списке и поставьте его напротив нужного слова в левом списке"_s);
    return LangText(u"HintSee"_s, u"Здесь вы можете видеть подсказки"_s);
}

} // namespace

// Only stores the values and schedules a repaint; paintEvent draws the bar from them.
void TimeBar::setElapsed(int elapsed, TColor colour0)
{
    m_elapsed = elapsed;
    m_colour0 = colour0;
    update();
}

void TimeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    draw::playDrawing(p, timeBar(rect(), m_elapsed, m_colour0));
}

// Scheme 0 colours are used until setColours; the minimum size equals the start size, so the
// window never shrinks below it.
TfrmTest::TfrmTest(const QString &clientFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_folder(clientFolder), m_colours(TfrmReg::schemeColors(0))
{
    setObjectName(u"frmTest"_s);
    setWindowTitle(u"Тестирование..."_s);
    setMouseTracking(true);
    build();
    resize(kTestStartClientSize);
    setMinimumSize(kTestStartClientSize);
}

TfrmTest::~TfrmTest() = default;

void TfrmTest::build()
{
    lblCap = ui::named(new ui::Label(this), u"lblCap"_s);
    // The test's name comes from the server: as rich text it could name files to be read as pictures.
    lblCap->setTextFormat(Qt::PlainText);
    QFont capFont(u"Courier New"_s);
    capFont.setPixelSize(16);
    capFont.setBold(true);
    lblCap->setFont(capFont);
    // Watching the caption lets eventFilter drag this frameless window by it.
    lblCap->installEventFilter(this);

    QFont bold = font();
    bold.setBold(true);
    lblQues = ui::named(new ui::Label(u"Вопрос №1:"_s, this), u"lblQues"_s);
    lblQues->setFont(bold);

    txtVpr = ui::named(new PageBrowser(this), u"txtVpr"_s);
    txtVpr->setOpenLinks(false);
    imgtime = ui::named(new TimeBar(this), u"imgtime"_s);

    lblTime = ui::named(new ui::Label(u"0 : 0"_s, this), u"lblTime"_s);
    lblTime->setFont(bold);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setFixedSize(49, 20);

    lblAVO = ui::named(new ui::Label(u"Всего вопросов: 00; Отвечено на 00 вопросов"_s, this), u"lblAVO"_s);
    lblAVO->setFont(bold);
    lblAnsw = ui::named(new ui::Label(u"Ответы:"_s, this), u"lblAnsw"_s);
    lblAnsw->setFont(bold);

    lstOtv = ui::named(new QListWidget(this), u"lstOtv"_s);
    lstOtv->setFrameShape(QFrame::NoFrame);
    // A double-click toggles the tick, so an option can be chosen without hitting the check box.
    connect(lstOtv, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    lstLOtv = ui::named(new QListWidget(this), u"lstLOtv"_s);
    lstROtv = ui::named(new QListWidget(this), u"lstROtv"_s);
    // Clicking a right-column word selects the left row with the same index, showing which pair it
    // forms.
    connect(lstROtv, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lstLOtv->setCurrentRow(lstROtv->row(item)); });

    btnUO = ui::named(new ui::SpeedButton(this), u"btnUO"_s);
    btnUO->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnUO->setToolTip(u"Перенести ответ выше"_s);
    btnDO = ui::named(new ui::SpeedButton(this), u"btnDO"_s);
    btnDO->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnDO->setToolTip(u"Перенести ответ ниже"_s);
    connect(btnUO, &QToolButton::clicked, this, [this] { moveRight(-1); });
    connect(btnDO, &QToolButton::clicked, this, [this] { moveRight(1); });

    txtEOtv = ui::named(new QLineEdit(this), u"txtEOtv"_s);
    // For a question that is not case sensitive the typed text is kept upper case; the cursor is
    // put back because setText moves it to the end. setText does not emit textEdited, so this does
    // not run again for its own change.
    connect(txtEOtv, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_run || m_run->question().caseSensitive)
            return;
        const QString upper = cp1251::toUpper(text);
        // Skipping unchanged text avoids resetting the line edit on every keystroke.
        if (upper == text)
            return;
        const int cursor = txtEOtv->cursorPosition();
        txtEOtv->setText(upper);
        txtEOtv->setCursorPosition(cursor);
    });

    // The answer "button" is a label; its click is taken on mouse release in eventFilter.
    btnAnsw = ui::named(new ui::Label(u"Ответить"_s, this), u"btnAnsw"_s);
    btnAnsw->setFont(bold);
    btnAnsw->setCursor(Qt::PointingHandCursor);
    lblHelp = ui::named(new ui::Label(u"Здесь вы можете видеть подсказки"_s, this), u"lblHelp"_s);

    picCWin = ui::named(new ui::Label(this), u"picCWin"_s);
    picCWin->setToolTip(u"Выход"_s);
    picFWin = ui::named(new ui::Label(this), u"picFWin"_s);
    picAbout = ui::named(new ui::Label(this), u"picAbout"_s);
    picAbout->setFixedSize(kIdlePictureSize);
    for (QWidget *w : {picCWin, picFWin})
        w->setFixedSize(kNormalHalf.size());

    pmAO = ui::named(new QMenu(this), u"pmAO"_s);
    auto *mnuOpt = ui::named(new ui::MenuItem(u"Настройки"_s, pmAO), u"mnuOpt"_s);
    auto *mnuAbout = ui::named(new ui::MenuItem(u"О программе"_s, pmAO), u"mnuAbout"_s);
    pmAO->addAction(mnuOpt);
    pmAO->addSeparator();
    pmAO->addAction(mnuAbout);
    connect(mnuOpt, &QAction::triggered, this, [this] {
        if (onOptions)
            onOptions();
    });
    connect(mnuAbout, &QAction::triggered, this, [this] {
        if (onAbout)
            onAbout();
    });

    // Hover hints, the drag, and the close, full-screen and menu clicks of these widgets all go
    // through eventFilter.
    for (QWidget *w :
         std::initializer_list<QWidget *>{lstOtv, lstLOtv, lstROtv, txtEOtv, btnAnsw, picCWin, picFWin, picAbout})
        w->installEventFilter(this);

    pnSend = ui::named(new QFrame(this), u"pnSend"_s);
    static_cast<QFrame *>(pnSend)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(pnSend)->setFrameShadow(QFrame::Raised);
    pnSend->setAutoFillBackground(true);
    pnSend->setFixedSize(kSendPanelSize);
    auto *sendLayout = new QHBoxLayout(pnSend);
    auto *server = new QLabel(pnSend);
    server->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    auto *separator = new QFrame(pnSend);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    lblSend = ui::named(new ui::Label(u"Подождите, идёт отправка результатов "_s, pnSend), u"lblSend"_s);
    lblSend->setWordWrap(true);
    sendLayout->addWidget(server);
    sendLayout->addWidget(separator);
    sendLayout->addWidget(lblSend, 1);
    pnSend->hide();
    // The original sending text is kept so a new round or a language change can reset the label
    // after dots were added.
    m_sendCaption = lblSend->text();

    Timer1 = ui::named(new QTimer(this), u"Timer1"_s);
    Timer1->setInterval(QuestionTimer::kIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmTest::Timer1Timer);
    tmrAbout = ui::named(new QTimer(this), u"tmrAbout"_s);
    connect(tmrAbout, &QTimer::timeout, this, &TfrmTest::tmrAboutTimer);
    tmrSend = ui::named(new QTimer(this), u"tmrSend"_s);
    tmrSend->setInterval(SendTimer::kIntervalMs);
    connect(tmrSend, &QTimer::timeout, this, &TfrmTest::tmrSendTimer);

    imgtime->setElapsed(0, m_colours[0]);
}

QString TfrmTest::resultPath() const
{
    return QDir(m_folder).filePath(results::resultFileName(m_firstName, m_surname));
}

// Divides by the time divisor with integer division, never below 1 ms: 1000 ms with divisor 4
// gives 250; with divisor 5000 it gives 0, raised to 1.
int TfrmTest::interval(int ms) const
{
    return qMax(1, ms / m_timeDivisor);
}

void TfrmTest::setTimeDivisor(int divisor)
{
    // A divisor below 1 is stored as 1. The idle timer is retimed only while running, since its
    // next delay otherwise comes from the idle steps.
    m_timeDivisor = qMax(1, divisor);
    Timer1->setInterval(interval(QuestionTimer::kIntervalMs));
    tmrSend->setInterval(interval(SendTimer::kIntervalMs));
    if (tmrAbout->isActive())
        tmrAbout->setInterval(interval(IdlePicture::kIdleIntervalMs));
}

void TfrmTest::start(const TTest &test, const wire::TestHeader &header, const QString &firstName,
                     const QString &surname, RandomSource random)
{
    // The same source serves the run and the later shuffling of the right matching column.
    ui::guarded(this, [&] { begin(test, header, firstName, surname, random, random); });
}

// Rebuilds an interrupted run: the run gets replayedRandom(order, random), the saved answers are
// fed in, then either sending starts or the current question is shown with its clock moved on by
// the saved seconds.
void TfrmTest::resume(const TTest &test, const wire::TestHeader &header, const QString &firstName,
                      const QString &surname, const QList<int> &order, const QList<PupilAnswer> &answers,
                      qint64 elapsedSeconds, RandomSource random)
{
    ui::guarded(this, [&] {
        begin(test, header, firstName, surname, random, replayedRandom(order, random));
        // Feeding stops at the first answer the run refuses; later saved answers are not applied.
        for (const PupilAnswer &a : answers)
            if (!m_run->answer(a))
                break;
        if (m_run->isFinished()) {
            showCounters();
            startSending();
            return;
        }
        showCounters();
        ShowQuestion();
        if (!m_questionTimer.hasLimit())
            return;
        m_questionTimer.restart();
        lblTime->setText(m_questionTimer.startLabel());
        // The minutes the program was down count like any others: killing it never wins time.
        std::optional<QuestionTick> last;
        // tick is called once per saved second, stopping early when the clock returns nothing or
        // runs out; with elapsedSeconds 0 the clock keeps its start label.
        for (qint64 s = 0; s < elapsedSeconds; ++s) {
            last = m_questionTimer.tick();
            if (!last || last->timedOut)
                break;
        }
        // Only the last tick's label, colour and bar are shown. When time ran out the current
        // question is answered at once with whatever the controls hold.
        if (last) {
            lblTime->setText(last->label);
            setTextColour(lblTime, last->labelColour);
            imgtime->setElapsed(last->elapsed, m_colours[0]);
            if (last->timedOut) {
                Timer1->stop();
                btnAnswClick();
            }
        }
    });
}

void TfrmTest::setConnectionNote(const QString &note)
{
    m_connectionNote = note;
    showCaption();
}

QString TfrmTest::caption() const
{
    return lblCap->text();
}

void TfrmTest::showCaption()
{
    // With a run the caption is the title, plus the note in parentheses when the note is not
    // empty, e.g. "T   (N)"; without a run it is just the note.
    lblCap->setText(m_run ? m_run->title() +
                                (m_connectionNote.isEmpty() ? QString() : u"   ("_s + m_connectionNote + u')')
                          : m_connectionNote);
    lblCap->adjustSize();
}

// Resets everything a previous test left: the run is replaced, sending is cleared, the panel is
// hidden and every direct child is enabled again after startSending disabled them.
void TfrmTest::begin(const TTest &test, const wire::TestHeader &header, const QString &firstName,
                     const QString &surname, RandomSource random, RandomSource runRandom)
{
    {
        auto run = std::make_unique<TestRun>(test, header, runRandom);
        m_run = std::move(run);
        m_random = std::move(random);
        m_firstName = firstName;
        m_surname = surname;
        m_sending = false;
        m_sendTimer = SendTimer();
        tmrSend->stop();
        pnSend->hide();
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->setEnabled(true);

        showCaption();
        // The clock comes from the header's minutes; without a limit Timer1 stays stopped and the
        // time label keeps its text.
        m_questionTimer = QuestionTimer(header.minutes);
        showCounters();
        lstOtv->clear();
        ShowQuestion();

        if (m_questionTimer.hasLimit()) {
            m_questionTimer.restart();
            Timer1->start(interval(QuestionTimer::kIntervalMs));
            lblTime->setText(m_questionTimer.startLabel());
        } else {
            Timer1->stop();
        }
        setTextColour(lblTime, kTimeYellow);
        imgtime->setElapsed(0, m_colours[0]);

        // A new test never starts full screen or on top; the window returns to its start size,
        // centred on the available area.
        m_fullScreen = false;
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        resize(kTestStartClientSize);
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        // Layout runs after show, so the controls are placed at the size the window really has.
        layOut();
        raise();
        activateWindow();
    }
}

void TfrmTest::showCounters()
{
    // Without a run the counter labels keep their previous text.
    if (!m_run)
        return;
    lblQues->setText(LangText(u"Question"_s, u"Вопрос"_s) + u" №"_s + QString::number(m_run->ordinal()));
    lblAVO->setText(LangText(u"AllQuestion"_s, u"Всего вопросов"_s) + u": "_s +
                    QString::number(m_run->questionsToAsk()) + u"; "_s + LangText(u"Answers"_s, u"Ответов"_s) + u' ' +
                    QString::number(m_run->answered()));
}

void TfrmTest::setAnswerHeading()
{
    if (!m_run)
        return;
    switch (m_kind) {
    case AnswerKind::Choice:
        // A question with one right option gets the singular heading, any other the plural.
        lblAnsw->setText(m_run->question().oneRightOption ? LangText(u"tquest11"_s, u"Выберите правильный ответ:"_s)
                                                          : LangText(u"tquest12"_s, u"Выберите правильные ответы:"_s));
        break;
    case AnswerKind::Matching:
        lblAnsw->setText(LangText(u"tquest2"_s, u"Соотнесите следующие варианты:"_s));
        break;
    case AnswerKind::Typed:
        lblAnsw->setText(LangText(u"tquest3"_s, u"Введите ответ:"_s));
        break;
    }
}

void TfrmTest::ShowQuestion()
{
    // Needs a run: this is called only after begin has made one.
    const Question &q = m_run->question();
    // A question the test lacks is shown as an empty page without answers rather than leaving the
    // previous question's page and options to be answered again: the run judges it as empty anyway.
    m_kind = q.present ? q.kind : AnswerKind::Choice;
    // Every answer control is emptied so nothing from the previous question can be sent again.
    lstOtv->clear();
    lstLOtv->clear();
    lstROtv->clear();
    txtEOtv->clear();

    switch (m_kind) {
    case AnswerKind::Choice:
        for (const QString &option : q.options) {
            auto *item = new QListWidgetItem(option, lstOtv);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        break;
    case AnswerKind::Matching:
        lstLOtv->addItems(q.left);
        // The right column is shuffled afresh each time a matching question is shown.
        lstROtv->addItems(shuffleRightColumn(q.right, m_random));
        break;
    case AnswerKind::Typed:
        break;
    }
    setAnswerHeading();
    lstOtv->setVisible(m_kind == AnswerKind::Choice);
    for (QWidget *w : std::initializer_list<QWidget *>{lstLOtv, lstROtv, btnUO, btnDO})
        w->setVisible(m_kind == AnswerKind::Matching);
    txtEOtv->setVisible(m_kind == AnswerKind::Typed);
    // Layout depends on m_kind, so it runs after the kind and the visibility are set.
    layOut();
    showHint(kindHint());

    // Every question overwrites the same page in the program's Tests folder, which is created when
    // missing; a question the test lacks gets an empty HTML page.
    const QString tests = QDir(m_folder).filePath(u"Tests"_s);
    QDir().mkpath(tests);
    const QString page = QDir(tests).filePath(u"temp.htm"_s);
    textfile::writeLines(page, q.present ? q.text : QStringList{u"<html><body></body></html>"_s});
    txtVpr->showPage(page);

    // The read error is reported after the page is shown.
    if (!q.readError.isEmpty())
        ui::error(this, q.readError);
}

// lblTime and picAbout report their actual size, as their sizes are fixed; the other labels report
// the size their text needs. layoutTestWindow turns these into one rectangle per control.
void TfrmTest::layOut()
{
    TestControlSizes sizes;
    lblCap->adjustSize();
    sizes.lblCap = lblCap->sizeHint();
    sizes.lblQues = lblQues->sizeHint();
    sizes.lblTime = lblTime->size();
    sizes.lblAVO = lblAVO->sizeHint();
    sizes.lblAnsw = lblAnsw->sizeHint();
    sizes.lblHelp = lblHelp->sizeHint();
    sizes.btnAnsw = btnAnsw->sizeHint();
    sizes.picAbout = picAbout->size();
    sizes.txtEOtvHeight = txtEOtv->sizeHint().height();
    m_layout = layoutTestWindow(size(), m_kind, sizes);

    const std::pair<QWidget *, QRect> places[] = {
        {lblCap, m_layout.lblCap},   {lblQues, m_layout.lblQues}, {lblTime, m_layout.lblTime},
        {picCWin, m_layout.picCWin}, {picFWin, m_layout.picFWin}, {txtVpr, m_layout.txtVpr},
        {imgtime, m_layout.imgtime}, {lblAVO, m_layout.lblAVO},   {lblAnsw, m_layout.lblAnsw},
        {lstOtv, m_layout.lstOtv},   {lstLOtv, m_layout.lstLOtv}, {lstROtv, m_layout.lstROtv},
        {btnUO, m_layout.btnUO},     {btnDO, m_layout.btnDO},     {txtEOtv, m_layout.txtEOtv},
        {btnAnsw, m_layout.btnAnsw}, {lblHelp, m_layout.lblHelp}, {picAbout, m_layout.picAbout},
    };
    for (const auto &[widget, rect] : places)
        widget->setGeometry(rect);
    // The sending panel is recentred only while shown; startSending centres it when it appears.
    if (pnSend->isVisible())
        pnSend->move(centredPanel(size(), pnSend->size()));
    imgtime->update();
    update();
}

void TfrmTest::setColours(const SchemeColors &colours)
{
    m_colours = colours;
    applyColours();
    // repaint, unlike update, paints at once.
    repaint();
}

void TfrmTest::applyColours()
{
    // Colour 0 fills the answer controls and the time bar; colour 4 is the text of the labels and
    // of the answer label.
    for (QWidget *w : std::initializer_list<QWidget *>{lstOtv, lstLOtv, lstROtv, txtEOtv})
        setBaseColour(w, m_colours[0]);
    for (QWidget *w : std::initializer_list<QWidget *>{lblQues, lblAVO, lblAnsw, lblHelp, lblCap, btnAnsw})
        setTextColour(w, m_colours[4]);
    imgtime->setElapsed(imgtime->elapsed(), m_colours[0]);
    // Window-button pictures are tinted by the scheme, so they are loaded again on each colour
    // change.
    loadWindowButtons();
    update();
}

void TfrmTest::loadWindowButtons()
{
    m_closePicture = loadPicture(m_folder, Picture::CloseWin, m_colours);
    // The full-screen picture depends on m_fullScreen; the show at the end of picFWinClick runs
    // showEvent, which loads it again for the new state.
    m_fullPicture = loadPicture(m_folder, fullScreenButtonPicture(m_fullScreen), m_colours);
    drawWindowButtons(false, false);
}

void TfrmTest::drawWindowButtons(bool closeHover, bool fullHover)
{
    const auto half = [](const QImage &picture, bool hover) {
        // A picture that failed to load leaves the button empty.
        return picture.isNull() ? QPixmap() : QPixmap::fromImage(windowButtonHalf(picture, hover));
    };
    picCWin->setPixmap(half(m_closePicture, closeHover));
    picFWin->setPixmap(half(m_fullPicture, fullHover));
}

void TfrmTest::setIdlePicture(Picture picture)
{
    const QImage image = loadPicture(m_folder, picture, m_colours);
    picAbout->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfrmTest::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing reapplies colours and reloads pictures; the idle timer starts only if not
    // already running, with its first delay from m_idle.start().
    applyColours();
    if (!tmrAbout->isActive())
        tmrAbout->start(interval(m_idle.start()));
}

void TfrmTest::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void TfrmTest::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    draw::playDrawing(p, paintTestWindow(size(), m_layout, m_colours));
}

QString TfrmTest::kindHint() const
{
    switch (m_kind) {
    case AnswerKind::Choice:
        return hintText("Answ");
    case AnswerKind::Matching:
        return hintText("esootn");
    case AnswerKind::Typed:
        return hintText("eansw");
    }
    // Returns empty only for a kind outside the three handled above.
    return {};
}

void TfrmTest::showHint(const QString &text)
{
    // The line is as wide as its text, whatever the language: a longer hint is never cut.
    lblHelp->setText(text);
    lblHelp->resize(lblHelp->sizeHint().width(), lblHelp->height());
}

// Moving over the window's own background clears hover on the window buttons and shows the general
// hint; entering a watched child brings its hint back.
void TfrmTest::mouseMoveEvent(QMouseEvent *event)
{
    drawWindowButtons(false, false);
    showHint(hintText("HintSee"));
    QWidget::mouseMoveEvent(event);
}

void TfrmTest::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Returning true consumes the event so the child never sees it; every other case goes to
// QWidget::eventFilter.
bool TfrmTest::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter) {
        if (watched == picCWin || watched == picFWin)
            drawWindowButtons(watched == picCWin, watched == picFWin);
        else if (watched == lstOtv || watched == txtEOtv || watched == lstLOtv || watched == lstROtv)
            showHint(kindHint());
        else if (watched == btnAnsw) {
            showHint(hintText("bAnsw"));
            // The answer label turns white while hovered; Leave restores colour 4.
            setTextColour(btnAnsw, 0xFFFFFF);
        }
    } else if (type == QEvent::Leave) {
        if (watched == picCWin || watched == picFWin)
            drawWindowButtons(false, false);
        else if (watched == btnAnsw)
            setTextColour(btnAnsw, m_colours[4]);
    } else if (type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Dragging starts only with the left button and never in full screen; m_grab is the press
        // point in the caption's own coordinates.
        if (watched == lblCap && mouse->button() == Qt::LeftButton && !m_fullScreen) {
            m_dragging = true;
            m_grab = mouse->position().toPoint();
            return true;
        }
        if (watched == picCWin) {
            picCWinMouseDown();
            return true;
        }
        if (watched == picAbout) {
            pmAO->popup(mapToGlobal(picAbout->pos()));
            return true;
        }
    } else if (type == QEvent::MouseMove && watched == lblCap) {
        if (m_dragging)
            move(pos() + static_cast<QMouseEvent *>(event)->position().toPoint() - m_grab);
        drawWindowButtons(false, false);
    } else if (type == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the widget, after the pointer left it, is not treated as a click.
        const bool inside = static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
        if (watched == lblCap) {
            m_dragging = false;
            return true;
        }
        // The answer and full-screen controls act on release, while the close picture acts on
        // press.
        if (watched == btnAnsw && inside && mouse->button() == Qt::LeftButton) {
            btnAnswClick();
            return true;
        }
        if (watched == picFWin && inside && mouse->button() == Qt::LeftButton) {
            picFWinClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the selected right-column word one row and keeps the left selection on the same row. With
// three items and row 2, step 1 gives target 3, which is out of range, so nothing moves; no
// selection also does nothing.
void TfrmTest::moveRight(int step)
{
    const int row = lstROtv->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= lstROtv->count())
        return;
    QListWidgetItem *item = lstROtv->takeItem(row);
    lstROtv->insertItem(target, item);
    lstROtv->setCurrentRow(target);
    lstLOtv->setCurrentRow(target);
}

void TfrmTest::picFWinClick()
{
    // Changing window flags hides a shown window, so it is hidden first and shown again at the
    // end.
    hide();
    if (!m_fullScreen) {
        // Without a screen a 1024×768 area is assumed.
        const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setGeometry(1, 1, screen.width(), screen.height());
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        resize(kTestMinimumOuterSize);
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    m_fullScreen = !m_fullScreen;
    show();
    layOut();
    // The page is reloaded so it is laid out again at the new size.
    txtVpr->reload();
}

void TfrmTest::picCWinMouseDown()
{
    const bool yes =
        ui::askYesNo(this, u"Выход ..."_s,
                     LangText(u"msgClose"_s, u"Вы ответили не на все вопросы! Вы действительно хотите выйти?"_s));
    // Choosing no leaves the test running untouched.
    if (!yes)
        return;
    Timer1->stop();
    m_questionTimer.stop();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    hide();
    close();
    // onLeave runs after the window is closed and only when it is set.
    if (onLeave)
        onLeave();
}

void TfrmTest::Timer1Timer()
{
    const std::optional<QuestionTick> tick = m_questionTimer.tick();
    // No tick means the clock has stopped, so the Qt timer is stopped too.
    if (!tick) {
        Timer1->stop();
        return;
    }
    lblTime->setText(tick->label);
    setTextColour(lblTime, tick->labelColour);
    imgtime->setElapsed(tick->elapsed, m_colours[0]);
    // Timeout submits whatever the controls hold now.
    if (tick->timedOut) {
        Timer1->stop();
        btnAnswClick();
    }
}

void TfrmTest::tmrAboutTimer()
{
    const IdleStep step = m_idle.tick();
    setIdlePicture(step.picture);
    // Each idle step picks the picture and the delay before the next step, scaled by the time
    // divisor.
    tmrAbout->setInterval(interval(step.nextIntervalMs));
}

void TfrmTest::btnAnswClick()
{
    // Ignored without a run and while results are being sent, so a late timeout cannot answer
    // twice.
    if (!m_run || m_sending)
        return;
    ui::guarded(this, [&] {
        setTextColour(lblTime, kTimeYellow);

        PupilAnswer pupil;
        switch (m_kind) {
        case AnswerKind::Choice:
            for (int i = 0; i < lstOtv->count(); ++i)
                if (lstOtv->item(i)->checkState() == Qt::Checked)
                    pupil.ticked.append(i);
            break;
        case AnswerKind::Matching:
            for (int i = 0; i < lstROtv->count(); ++i)
                pupil.rightOrder.append(lstROtv->item(i)->text());
            break;
        case AnswerKind::Typed:
            pupil.typed = txtEOtv->text();
            break;
        }
        const std::optional<AnswerOutcome> outcome = m_run->answer(pupil);
        // A refused answer changes nothing: the question, the controls and the clock stay as they
        // are.
        if (!outcome)
            return;

        // The idle picture reacts to the answer's score and the idle timer restarts from that
        // step's delay.
        const IdleStep feedback = m_idle.feedback(outcome->score);
        setIdlePicture(feedback.picture);
        tmrAbout->start(interval(feedback.nextIntervalMs));

        txtEOtv->clear();
        lstLOtv->clear();
        lstROtv->clear();

        // The last answer reports progress, updates the counters and starts sending instead of
        // showing another question.
        if (outcome->finished) {
            if (onProgress)
                onProgress(outcome->answered, outcome->total);
            showCounters();
            startSending();
            return;
        }

        showCounters();
        lstOtv->clear();
        ShowQuestion();
        // With a limit, each new question gets a full clock and an empty bar.
        if (m_questionTimer.hasLimit()) {
            lblTime->setText(m_questionTimer.startLabel());
            m_questionTimer.restart();
            imgtime->setElapsed(0, m_colours[0]);
            Timer1->start(interval(QuestionTimer::kIntervalMs));
        }
        if (onProgress)
            onProgress(outcome->answered, outcome->total);
        update();
    });
}

// Stops the question clock, finishes the run and disables every direct child except the sending
// panel before the dots start. finished is emitted only after the panel is shown.
void TfrmTest::startSending()
{
    m_sending = true;
    Timer1->stop();
    m_questionTimer.stop();

    const std::optional<FinalResult> result = m_run->finish();

    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != pnSend)
            w->setEnabled(false);
    lblSend->setText(m_sendCaption);
    pnSend->move(centredPanel(size(), pnSend->size()));
    pnSend->show();
    pnSend->raise();
    m_sendTimer.start();
    tmrSend->start(interval(SendTimer::kIntervalMs));
    update();

    emit finished(*result);
}

void TfrmTest::uploadRefused()
{
    // Only a finished run has anything to send.
    if (!m_run || !m_run->isFinished())
        return;
    // After an upload the panel reads "sent"; the new round starts from the sending text again.
    if (!m_sendTimer.isRunning())
        lblSend->setText(m_sendCaption);
    // Restarting the send timer begins a fresh round of dots; the Qt timer is started only if it
    // has stopped.
    m_sendTimer.start();
    if (!tmrSend->isActive())
        tmrSend->start(interval(SendTimer::kIntervalMs));
}

void TfrmTest::tmrSendTimer()
{
    const std::optional<SendTimer::Action> action = m_sendTimer.tick();
    // No action means the send timer is not running, so the Qt timer stops.
    if (!action) {
        tmrSend->stop();
        return;
    }
    if (*action == SendTimer::Action::AppendDot) {
        lblSend->setText(lblSend->text() + u'.');
        return;
    }
    // When the dots are done the timer stops before the result file's path is handed to
    // onSendResult, and the window then shows the completed text and hides.
    tmrSend->stop();
    ui::guarded(this, [&] {
        if (onSendResult)
            onSendResult(resultPath());
    });
    lblSend->setText(LangText(u"scompl"_s, u"Отправка завершена!!!"_s));
    hide();
}

void TfrmTest::LLang(ui::Recaptioner &r)
{
    r.caption(lblAnsw, u"frmTestlblAnsw"_s);
    r.hint(picCWin, u"frmTestpicCWin"_s);
    r.caption(btnAnsw, u"frmTestbtnAnsw"_s);
    // While sending, the label keeps its dots and the stored caption is left alone. Otherwise the
    // label is reset to the stored text before recaptioning, and the translated result becomes the
    // new stored caption.
    if (!m_sending) {
        lblSend->setText(m_sendCaption);
        r.caption(lblSend, u"frmTestlblSend"_s);
        m_sendCaption = lblSend->text();
    }
    // While a question is shown its own heading stays, in the new language.
    if (m_run && !m_run->isFinished()) {
        setAnswerHeading();
        showCounters();
    }
    // New texts change label widths, so the controls are placed again.
    layOut();
}

} // namespace client
